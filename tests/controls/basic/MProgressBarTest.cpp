/*
 * Tests a progress bar in two settings. On the recording window system it checks which rectangles
 * a value or range change invalidates; with the font engine it checks the percentage text and the
 * position passed to the style, as well as XML loading, documentation and the labelled bar helper.
 * The invalidation fixture settles after each change by running the timer, painting and clearing
 * the record, so each InvalidatedBy call sees only its own change. The text percentage rounds the
 * position half up, while an invalidation strip uses the column the position truncates to.
 */
#include "controls/basic/MProgressBar.h"

#include "foundation/xml/MXMLItem.h"
#include "graphics/font/MFontEngine.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "tests/support/ui/UiTestSupport.h"
#include "ui/control/MControlContent.h"
#include "ui/layout/MLayout.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using namespace test;

namespace {

// A bar 101 pixels wide at (10, 10) of a window on the recording window
// system, shown and painted, so that each change hands its own invalidation
// to the window system at the next tick.
class MProgressBarInvalidation : public UiTest {
protected:
    MProgressBarInvalidation()
    {
        window = MakeWindow("w", MPoint(300, 100));
        bar = new MProgressBar(window.get(), MString("bar"), 0.0, 1.0);
        // The bar spans columns 10 to 110, one pixel per percent, so 0.4151 falls in column 10 +
        // 41 = 51.
        PlaceOverlayAt(bar, MPoint(10, 10), MPoint(101, 10));
        window->Show();
        Settle();
    }
    void Settle()
    {
        // The timer passes pending invalidations to the window system; painting and clearing then
        // leave the record empty.
        windows.OnTimer();
        window->PerformPaintDispatch();
        windowSystem->Clear();
    }
    // The rectangles handed to the window system for a change, in window
    // coordinates with right and bottom exclusive.
    std::vector<std::string> InvalidatedBy(double value)
    {
        // The tick must follow SetValue, since invalidations reach the window system only then.
        bar->SetValue(value);
        windows.OnTimer();
        std::vector<std::string> rects;
        for (const MRect& r : windowSystem->invalidations)
            rects.push_back(Text(r));
        Settle();
        return rects;
    }

    std::unique_ptr<MControl> window;
    MProgressBar* bar = nullptr;
};

TEST_F(MProgressBarInvalidation, WholeBarWhenThePercentageChangesElseTheCrossedStrip)
{
    // The whole bar: left 10, and right 10 + 101, exclusive.
    const std::string whole = "(10,10,111,20)";
    struct Case {
        double from, to;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {0.421, 0.424, {"(52,10,53,20)"}}, // 42% both: the strip of column 42
        {0.424, 0.426, {whole}}, // 42% to 43%
        {0.4249, 0.4151, {"(51,10,53,20)"}}, // columns 42 and 41, put in order
        {0.4151, 0.4249, {"(51,10,53,20)"}},
        {0.5, 0.5, {}}, // the same value repaints nothing
        {0.3, -0.1, {whole}},
    };
    // Each case first settles at from, so only the step to to is recorded.
    for (const Case& c : cases) {
        bar->SetValue(c.from);
        Settle();
        EXPECT_THAT(InvalidatedBy(c.to), testing::ElementsAreArray(c.want)) << c.from << " to " << c.to;
    }

    // Far and undefined positions: the strip stays inside the bar.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Starting at 0% makes the NaN step, also 0%, invalidate only column 10.
    bar->SetValue(0.0);
    Settle();
    EXPECT_THAT(InvalidatedBy(nan), testing::ElementsAre("(10,10,11,20)")) << "NaN counts as 0%";
    EXPECT_TRUE(std::isnan(bar->GetValue()));
    EXPECT_THAT(InvalidatedBy(nan), testing::ElementsAre("(10,10,11,20)")) << "a NaN is always stored";
    // A saturated percentage differs from the NaN's 0%, so the whole bar is invalidated.
    EXPECT_THAT(InvalidatedBy(1e300), testing::ElementsAre(whole));
    // 1e300 and 2e300 both saturate the percentage, and both columns clamp to the last one, x 110.
    EXPECT_THAT(InvalidatedBy(2e300), testing::ElementsAre("(110,10,111,20)"))
        << "both ends at the last column";
    EXPECT_THAT(InvalidatedBy(-1e300), testing::ElementsAre(whole));
}

TEST_F(MProgressBarInvalidation, RangeAndAddValue)
{
    // Range 10 to 20 with value 15 gives (15 - 10) / 10 = 0.5.
    bar->SetRange(10, 20, 15);
    EXPECT_EQ(bar->GetPosition(), 0.5);
    EXPECT_EQ(bar->AddValue(2.5), 17.5) << "the value after the change";
    EXPECT_EQ(bar->GetValue(), 17.5);
    // (25 - 10) / 10 = 1.5: positions outside the range are kept.
    EXPECT_EQ(bar->GetPositionOf(25), 1.5) << "not clamped";
    bar->SetRange(3, 3, -100);
    // A range of zero width has no share to compute and reports 1.0 whatever the value.
    EXPECT_EQ(bar->GetPosition(), 1.0) << "an empty range is complete";
    Settle();
    bar->SetRange(0, 10, 5);
    windows.OnTimer();
    // Going from 100% in the empty range to 50% invalidates the whole bar once.
    ASSERT_EQ(windowSystem->invalidations.size(), 1u);
    EXPECT_EQ(Text(windowSystem->invalidations[0]), "(10,10,111,20)");
}

// The bar paints its percentage text: the font engine is needed.
class MProgressBarTest : public ControlWindowTest {
protected:
    // Started before any bar paints its text.
    MProgressBarTest() { MInitFontEngine(); }
};

TEST_F(MProgressBarTest, PaintsThePercentageOverTheStylesBar)
{
    auto window = MakeWindow("w", MPoint(300, 100));
    auto* bar = new MProgressBar(window.get(), MString("bar"), 0.0, 1.0);
    EXPECT_EQ(bar->GetControlType(), int32_t(MControlType::ProgressBar));
    EXPECT_EQ(bar->GetGrowAxes(), 1);
    EXPECT_FALSE(bar->GetFlag(MControl::FlagTabStop));
    EXPECT_TRUE(bar->GetFlag(MControl::FlagPassMouseToParent));
    bar->SetOverlayControl(true);
    // A 120 x 20 bar, whose text is centred in the client rectangle (2,2,117,17).
    bar->SetSize(MPoint(120, 20));
    ShowWindow(window.get());

    struct Case {
        double minimum, maximum, value;
        const char* percent;
        int32_t stylePercent;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The 1e300 cases show the percentage saturating at the int32 limits rather than overflowing.
    const Case cases[] = {
        {0, 1, 0.424, "42%", 42},
        {0, 1, 0.425, "43%", 43}, // half up
        {0, 1, -0.1, "-10%", -10},
        {5, 5, 123, "100%", 100}, // an empty range
        {0, 1, nan, "0%", 0},
        {0, 1, 1e300, "2147483647%", 2147483647},
        {0, 1, -1e300, "-2147483648%", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        bar->SetRange(c.minimum, c.maximum, c.value);
        style->log.clear();
        const std::vector<std::string> paint = PaintRecorded(bar);
        const std::string joined = testing::PrintToString(paint);
        // Centred on one line (text flags 0x19) in the client rectangle.
        EXPECT_NE(joined.find(std::string("AlignedTextOut (2,2,117,17) ") + c.percent + " 25 "),
                  std::string::npos)
            << c.value << ": " << joined;
        // The style receives the same whole percentage as the text, in one PaintProgressBar call
        // per paint.
        EXPECT_THAT(style->Calls("PaintProgressBar"),
                    testing::ElementsAre("PaintProgressBar " + std::to_string(c.stylePercent) + " bar"))
            << "the style paints the bar from its position";
    }
}

TEST_F(MProgressBarTest, XmlAndDocumentation)
{
    auto window = MakeWindow("w", MPoint(300, 100));
    auto* bar = new MProgressBar(window.get(), MString("bar"), 0.0, 100.0);
    EXPECT_EQ(bar->GetValue(), 0.0) << "starts at the minimum";
    MXMLItem item(nullptr, MString("progressbar"));
    item.SetAttribute(MString("min"), MString("10"));
    item.SetAttribute(MString("max"), MString("20.5"));
    item.SetAttribute(MString("value"), MString("30"));
    // The value 30 lies past max 20.5 and is kept, giving a position of (30 - 10) / (20.5 - 10) =
    // 20 / 10.5, about 1.905.
    bar->LoadXmlAttributes(item);
    EXPECT_EQ(bar->GetValue(), 30.0) << "stored unclamped";
    EXPECT_DOUBLE_EQ(bar->GetPosition(), 20.0 / 10.5);

    MXMLItem doc(nullptr, MString("doc"));
    bar->GenerateDoc(doc);
    EXPECT_TRUE(bar->HasUsageHelp());
    EXPECT_EQ(doc.GetAttribute(MString("controlname")).ToUTF8(), "Progress-bar");
    EXPECT_EQ(
        doc.GetAttribute(MString("control")).ToUTF8(),
        "Progressbar shows state during a time consuming operation. The operation shall finish when the "
        "percentage reaches 100%.");
}

TEST_F(MProgressBarTest, LabelledBarRunsFromZeroToHundredBesideItsLabel)
{
    auto window = MakeWindow("w", MPoint(300, 100));
    // The helper adds a label and a bar to the window's layout as one row, the bar spanning 0 to
    // 100.
    MProgressBar* bar = window->AddLabelledProgressBar(MString("Files"), MString("files"));
    EXPECT_EQ(bar->GetParent(), window.get());
    EXPECT_EQ(bar->GetValue(), 0.0);
    EXPECT_EQ(bar->GetPositionOf(100), 1.0);
    bar->SetValue(25);
    EXPECT_EQ(bar->GetPosition(), 0.25);

    MControl* label = bar->GetLinkedControl();
    ASSERT_NE(label, nullptr);
    // The label's id is the bar's id with Label appended.
    EXPECT_EQ(label->GetId().ToUTF8(), "filesLabel");
    auto* shown = dynamic_cast<MControlContent*>(label);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetContent().GetText().ToUTF8(), "Files");
    const MList<MControl*>& row = window->GetCurrentLayout()->GetControls();
    ASSERT_EQ(row.GetCount(), 2);
    EXPECT_EQ(row.GetItem(0), label) << "the label first";
    EXPECT_EQ(row.GetItem(1), bar);
}

} // namespace
