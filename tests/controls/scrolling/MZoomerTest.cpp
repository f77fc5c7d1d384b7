/*
 * Drives MZoomer, whose scroll bar and zoom-in, zoom-out and default buttons control a view start
 * and length inside a range. A table of steps checks that each zoom keeps the view inside the
 * range and at or above the minimum page size. It also checks that the bar's position and page
 * size and the buttons' enabled states mirror the view. Further cases cover notifications from
 * user actions, other range scales, bound variables, XML and saved state, with NotifyCounter
 * counting notifications once events are delivered.
 */
#include "controls/scrolling/MZoomer.h"

#include "controls/basic/MButton.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <functional>

using namespace test;

namespace {

// 2^30 − 1. A fraction f of the range shows on the bar as int(f × BarMaximum) for the position,
// and as that product rounded for the page size.
constexpr int32_t BarMaximum = 1073741823;

// A horizontal zoomer with all three buttons over the range 0..1 with a
// minimum page size of 0.1, filling a shown window.
class MZoomerTest : public ControlWindowTest {
protected:
    MZoomerTest() : window(MakeWindow("w", MPoint(300, 40)))
    {
        zoomer = new MZoomer(window.get(), MString("zoomer"), MScrollBar::Horizontal, 7, 0.0, 1.0, 0.1);
        window->SetLayout(zoomer);
        ShowWindow(window.get());
        counter = std::make_unique<NotifyCounter>(zoomer);
    }
    int32_t Notifications()
    {
        // Pending events are delivered first, so the count includes notifications raised by clicks
        // and bar moves.
        Deliver();
        return counter->count;
    }

    std::unique_ptr<MControl> window;
    MZoomer* zoomer = nullptr;
    std::unique_ptr<NotifyCounter> counter;
};

TEST_F(MZoomerTest, StepsClampTheViewAndShowItOnTheBarAndTheButtons)
{
    struct Case {
        const char* what;
        std::function<void(MZoomer*)> act;
        double start, length;
        bool zoomIn, zoomOut;
    };
    // Steps run in order on one zoomer, each starting from the previous state. Zoom in keeps the
    // centre and scales the length by 0.8: 1 becomes 0.8 starting at 0.1, then 0.64 starting at
    // 0.18. Zoom out divides by 0.8. ZoomInAt(0) keeps 0 fixed. A start of 0.95 with length 0.2 is
    // pulled back to 0.8, −3 is raised to 0, and a length of 0.01 is raised to the minimum 0.1.
    const Case cases[] = {
        {"full view", [](MZoomer*) {}, 0.0, 1.0, true, false},
        {"zoom in", [](MZoomer* z) { z->ZoomIn(); }, 0.1, 0.8, true, true},
        {"zoom in again", [](MZoomer* z) { z->ZoomIn(); }, 0.18, 0.64, true, true},
        {"zoom out", [](MZoomer* z) { z->ZoomOut(); }, 0.1, 0.8, true, true},
        {"zoom out to the range", [](MZoomer* z) { z->ZoomOut(); }, 0.0, 1.0, true, false},
        {"zoom out at the limit", [](MZoomer* z) { z->ZoomOut(); }, 0.0, 1.0, true, false},
        {"zoom in at 0", [](MZoomer* z) { z->ZoomInAt(0.0); }, 0.0, 0.8, true, true},
        {"zoom out at 0", [](MZoomer* z) { z->ZoomOutAt(0.0); }, 0.0, 1.0, true, false},
        {"start beyond the end", [](MZoomer* z) { z->SetRangeAndView(0, 1, 0.95, 0.2); }, 0.8, 0.2, true,
         true},
        {"start below the range", [](MZoomer* z) { z->SetViewStart(-3); }, 0.0, 0.2, true, true},
        {"length below the minimum", [](MZoomer* z) { z->SetViewLength(0.01); }, 0.0, 0.1, false, true},
        {"default", [](MZoomer* z) { z->ZoomDefault(); }, 0.0, 1.0, true, false},
    };
    for (const Case& c : cases) {
        c.act(zoomer);
        EXPECT_NEAR(zoomer->GetViewStart(), c.start, 1e-12) << c.what;
        EXPECT_NEAR(zoomer->GetViewLength(), c.length, 1e-12) << c.what;
        EXPECT_EQ(zoomer->GetZoomInButton()->IsEnabled(), c.zoomIn) << c.what;
        EXPECT_EQ(zoomer->GetZoomOutButton()->IsEnabled(), c.zoomOut) << c.what;
        // The default button is enabled exactly when zoom out is, that is, whenever the view is
        // shorter than the range.
        EXPECT_EQ(zoomer->GetDefaultButton()->IsEnabled(), c.zoomOut) << c.what;
        MScrollBar* bar = zoomer->GetScrollBar();
        EXPECT_EQ(bar->GetPosition(), int32_t(c.start * BarMaximum)) << c.what;
        EXPECT_EQ(bar->GetPageSize(), int32_t(c.length * BarMaximum + 0.5)) << c.what;
        EXPECT_TRUE(bar->IsEnabled()) << c.what;
    }
}

// 0.8 to the tenth power is about 0.107 and to the eleventh about 0.086. So the eleventh step is
// clamped to 0.1, later steps leave it there, and zoom in is disabled.
TEST_F(MZoomerTest, RepeatedZoomInStopsAtTheMinimumPageSize)
{
    for (int i = 0; i < 40; ++i) {
        zoomer->ZoomIn();
        EXPECT_GE(zoomer->GetViewLength(), 0.1);
    }
    EXPECT_DOUBLE_EQ(zoomer->GetViewLength(), 0.1);
    EXPECT_FALSE(zoomer->GetZoomInButton()->IsEnabled());
    EXPECT_LE(zoomer->GetViewStart() + zoomer->GetViewLength(), 1.0);
}

TEST_F(MZoomerTest, UserActionsNotifyAndChangesByCodeDoNot)
{
    // Changes made by calling the zoomer send no notification; only the clicks below notify.
    zoomer->SetViewLength(0.5);
    zoomer->ZoomInAt(0.3);
    zoomer->SetRangeAndView(0, 1, 0.2, 0.4);
    EXPECT_EQ(Notifications(), 0);

    // The buttons' clicks run the zoom steps.
    zoomer->GetZoomInButton()->Click(0, 0);
    Deliver();
    EXPECT_EQ(Notifications(), 1);
    EXPECT_NEAR(zoomer->GetViewLength(), 0.32, 1e-12);
    zoomer->GetDefaultButton()->Click(0, 0);
    Deliver();
    EXPECT_EQ(Notifications(), 2);
    EXPECT_DOUBLE_EQ(zoomer->GetViewLength(), 1.0);
}

TEST_F(MZoomerTest, TheBarMovesTheViewByItsStepsOf2To30)
{
    zoomer->SetViewLength(0.2);
    // 536870912 is 2^29, half the bar's scale, which the view reads as a start of 0.5; moving the
    // bar as a user would notifies once.
    zoomer->GetScrollBar()->SetPosition(536870912, true);
    Deliver();
    EXPECT_DOUBLE_EQ(zoomer->GetViewStart(), 0.5);
    EXPECT_EQ(counter->count, 1);
    // The bar's last position clamps to the end of the range.
    zoomer->GetScrollBar()->GoToEnd();
    Deliver();
    EXPECT_NEAR(zoomer->GetViewStart(), 0.8, 1e-9);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPosition(), int32_t(0.8 * BarMaximum));
}

TEST_F(MZoomerTest, OtherRangesScaleToTheBarsResolution)
{
    // For range 2..4 and start 3, the fraction (3 − 2) / 2 = 0.5 gives position int(536870911.5) =
    // 536870911; the increase is 0.15 of the 0.5 view length over the span of 2, in bar units.
    zoomer->SetRangeAndView(2, 4, 3, 0.5);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPosition(), 536870911);
    EXPECT_EQ(zoomer->GetScrollBar()->GetIncrease(), int32_t(0.15 * 0.5 / 2 * BarMaximum));

    // A degenerate span scales by 1, and the minimum page size wins over the span.
    zoomer->SetRangeAndView(5, 5, 7, 0.0);
    EXPECT_DOUBLE_EQ(zoomer->GetViewLength(), 0.1);
    EXPECT_DOUBLE_EQ(zoomer->GetViewStart(), 5.0);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPosition(), 0);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPageSize(), int32_t(0.1 * BarMaximum + 0.5));
    EXPECT_FALSE(zoomer->GetZoomInButton()->IsEnabled());
    EXPECT_FALSE(zoomer->GetZoomOutButton()->IsEnabled());

    // A huge range clamps the bar's integers instead of overflowing them.
    zoomer->SetRangeAndView(0, 1e-10, 0, 1e-10);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPosition(), 0);
    EXPECT_EQ(zoomer->GetScrollBar()->GetPageSize(), BarMaximum);
}

TEST_F(MZoomerTest, BoundVariablesFollowEveryUpdate)
{
    double start = -1, end = -1;
    // Binding writes the current start and end (start + length) at once and again after each later
    // change, none of which notifies. For example, ZoomOutAt(0) gives 0.25 / 0.8 = 0.3125, and a
    // start of 0.5 then gives an end of 0.8125.
    zoomer->BindViewVariables(&start, &end);
    EXPECT_EQ(start, 0.0);
    EXPECT_EQ(end, 1.0);
    zoomer->SetViewLength(0.25);
    EXPECT_DOUBLE_EQ(end, 0.25);
    zoomer->ZoomOutAt(0.0);
    EXPECT_DOUBLE_EQ(end, 0.3125);
    zoomer->SetViewStart(0.5);
    EXPECT_DOUBLE_EQ(start, 0.5);
    EXPECT_DOUBLE_EQ(end, 0.8125);
    EXPECT_EQ(Notifications(), 0);

    // Unbinding with null stops the writes, so start keeps 0.5.
    zoomer->BindViewVariables(nullptr, nullptr);
    zoomer->SetViewStart(0.1);
    EXPECT_DOUBLE_EQ(start, 0.5);
}

TEST_F(MZoomerTest, XmlBuildsAllButtonsAndIgnoresValuesThatAreNotFinite)
{
    auto* loaded = new MZoomer(window.get(), MString("xml"));
    MXMLItem item(MString("zoomer"));
    item.SetAttribute(MString("vertical"), MString("0"));
    item.SetAttribute(MString("mmin"), MString("0"));
    item.SetAttribute(MString("mmax"), MString("1e999"));
    item.SetAttribute(MString("pagesize"), MString("0.5"));
    item.SetAttribute(MString("position"), MString("nan"));
    item.SetAttribute(MString("minpagesize"), MString("1e999"));
    // Finite values are used and the others ignored. mmax and minpagesize of 1e999 are not finite,
    // and position is NaN, so the maximum stays 1, the minimum page size 0.1 and the start 0,
    // while pagesize 0.5 is used; vertical="0" gives a horizontal bar.
    loaded->LoadXmlAttributes(item);
    EXPECT_TRUE(loaded->GetScrollBar()->IsHorizontal());
    ASSERT_NE(loaded->GetZoomInButton(), nullptr);
    ASSERT_NE(loaded->GetZoomOutButton(), nullptr);
    ASSERT_NE(loaded->GetDefaultButton(), nullptr);
    EXPECT_EQ(loaded->GetRangeMaximum(), 1.0);
    EXPECT_EQ(loaded->GetMinimumPageSize(), 0.1);
    EXPECT_EQ(loaded->GetViewStart(), 0.0);
    EXPECT_EQ(loaded->GetViewLength(), 0.5);
    EXPECT_EQ(loaded->GetScrollBar()->GetPageSize(), int32_t(0.5 * BarMaximum + 0.5));

    auto* vertical = new MZoomer(window.get(), MString("v"));
    MXMLItem empty(MString("zoomer"));
    // Without a vertical attribute, the loaded zoomer's bar is vertical.
    vertical->LoadXmlAttributes(empty);
    EXPECT_FALSE(vertical->GetScrollBar()->IsHorizontal());
}

TEST_F(MZoomerTest, StateRoundTripsWithoutNotifying)
{
    // Saved state carries both the range and the view and restores them exactly; pos is written as
    // "1.5".
    zoomer->SetRangeAndView(-2, 6, 1.5, 2.25);
    MXMLItem saved(MString("state"));
    ASSERT_TRUE(zoomer->SaveState(saved));
    EXPECT_EQ(saved.GetAttribute(MString("pos")).ToUTF8(), "1.5");

    zoomer->SetRangeAndView(0, 1, 0, 1);
    zoomer->LoadState(saved);
    EXPECT_EQ(zoomer->GetRangeMinimum(), -2.0);
    EXPECT_EQ(zoomer->GetRangeMaximum(), 6.0);
    EXPECT_EQ(zoomer->GetViewStart(), 1.5);
    EXPECT_EQ(zoomer->GetViewLength(), 2.25);

    saved.SetAttribute(MString("pos"), MString("1e999"));
    saved.SetAttribute(MString("pagesize"), MString("-1e999"));
    // An infinite pos and pagesize are ignored, leaving the restored view in place, and neither
    // load notifies.
    zoomer->LoadState(saved);
    EXPECT_EQ(zoomer->GetViewStart(), 1.5);
    EXPECT_EQ(zoomer->GetViewLength(), 2.25);
    EXPECT_EQ(Notifications(), 0);
}

TEST_F(MZoomerTest, DocumentsItself)
{
    MXMLItem doc(MString("doc"));
    // The generated doc names the control by the translated "Zoomer" and holds a controlitem whose
    // text describes the plus button.
    zoomer->GenerateDoc(doc);
    EXPECT_TRUE(zoomer->HasUsageHelp());
    EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), Translated("Zoomer"));
    ASSERT_TRUE(doc.HasSubItem(MString("controlitem")));
    EXPECT_EQ(doc.GetSubItem()->GetText().ToUTF8(), "<control>Plus (+) button</control> zooms-in.");
}

} // namespace
