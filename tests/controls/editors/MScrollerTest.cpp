/*
 * Checks how the scroller matches its container to its layout area and drives its bars. When the
 * container fits an axis, that bar is disabled, its position is reset to 0 and the container is
 * stretched to the visible width. When the container is larger, the bar's page is the visible
 * size, its maximum is the container's minimal size, and the bar position becomes a negative
 * scroll offset. Without bars, positions and offsets stay as set. A second fixture checks how the
 * viewer picks its minimal size from its text's natural and wrapped sizes.
 */
#include "controls/editors/MScroller.h"

#include "controls/basic/MPanel.h"
#include "controls/editors/MViewerWindow.h"
#include "controls/scrolling/MScrollBar.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/control/MControlContent.h"
#include "ui/control/MControlScopes.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindowSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace test;

namespace {

// A scroller of 200 x 100 in a window, its container's minimal size set by the test.
class MScrollerTest : public ControlWindowTest {
protected:
    // Every scroller test calls this first, since H, V and SetContainerSize all go through the
    // scroller pointer; the tests pass MScroller::Horizontal, MScroller::Vertical or 0 as bars.
    void Build(uint8_t bars)
    {
        window = MakeWindow("w", MPoint(400, 300));
        scroller = new MScroller(window.get(), MString("s"), bars);
        PlaceOverlayAt(scroller, MPoint(0, 0), MPoint(200, 100));
    }
    // Both minimal client sizes are set before UpdateRectangles, so one recalculation sees the new
    // size on both axes; the tests read bar state and offsets only after that call.
    void SetContainerSize(MPoint size)
    {
        scroller->GetContainer()->SetMinClientSizeX(size.x);
        scroller->GetContainer()->SetMinClientSizeY(size.y);
        scroller->UpdateRectangles();
    }
    MScrollBar* H() const { return scroller->GetHorizontalScrollBar(); }
    MScrollBar* V() const { return scroller->GetVerticalScrollBar(); }

    std::unique_ptr<MControl> window;
    MScroller* scroller = nullptr;
};

TEST_F(MScrollerTest, FittingContainerDisablesTheBarAndGrowingEnablesIt)
{
    Build(MScroller::Horizontal);
    const int32_t w = scroller->GetLayoutArea().GetWidth();
    ASSERT_GT(w, 0);
    // A non-zero starting position, so the test can see the fitting container reset it to 0.
    H()->SetRange(0, 1000, 300, 50);
    // Half the visible width fits, so the bar goes off and the container is widened to the full
    // width w rather than kept at w / 2.
    SetContainerSize(MPoint(w / 2, 10));
    EXPECT_FALSE(H()->IsEnabled());
    EXPECT_EQ(H()->GetPosition(), 0);
    EXPECT_EQ(scroller->GetContainer()->GetScrollOffset().x, 0);
    EXPECT_EQ(scroller->GetContainer()->GetWidth(), w);

    // Three times the visible width no longer fits: the page becomes w, and both the bar's maximum
    // and the container's width become the container's minimal width.
    SetContainerSize(MPoint(w * 3, 10));
    EXPECT_TRUE(H()->IsEnabled());
    EXPECT_EQ(H()->GetPageSize(), w);
    EXPECT_EQ(H()->GetMaximum(), scroller->GetContainer()->GetMinimalSize().x);
    EXPECT_EQ(scroller->GetContainer()->GetWidth(), scroller->GetContainer()->GetMinimalSize().x);

    // The offset changes only after UpdateRectangles; position 40 moves the container 40 pixels
    // left.
    H()->SetPosition(40, false);
    scroller->UpdateRectangles();
    EXPECT_EQ(scroller->GetContainer()->GetScrollOffset().x, -40);
    EXPECT_EQ(scroller->GetHorizontalPosition(), 40);
}

TEST_F(MScrollerTest, WithoutBarsNothingIsSetAndTheContentIsTheContainer)
{
    Build(0);
    // With no bars, these positions (300 and 200, as read back below) must survive the container
    // resize unchanged.
    H()->SetRange(0, 1000, 300, 50);
    V()->SetRange(0, 1000, 200, 50);
    scroller->GetContainer()->SetScrollOffset(MPoint(-7, -9));
    SetContainerSize(MPoint(500, 600));
    EXPECT_EQ(H()->GetPosition(), 300);
    EXPECT_EQ(V()->GetPosition(), 200);
    EXPECT_EQ(scroller->GetContainer()->GetScrollOffset(), MPoint(-7, -9));
    // With no bar on either axis, the scroller asks for the container's whole minimal size.
    EXPECT_EQ(scroller->GetContentSize(), scroller->GetContainer()->GetMinimalSize());
}

TEST_F(MScrollerTest, VisibleBarAxesDoNotAskForTheContainersSize)
{
    Build(MScroller::Vertical);
    SetContainerSize(MPoint(120, 900));
    // The scrolled axis asks for no height (0), while the unscrolled x axis still asks for the
    // container's minimal width.
    const MPoint content = scroller->GetContentSize();
    EXPECT_EQ(content.x, scroller->GetContainer()->GetMinimalSize().x);
    EXPECT_EQ(content.y, 0);
    EXPECT_TRUE(V()->IsEnabled());
    EXPECT_EQ(V()->GetPageSize(), scroller->GetLayoutArea().GetHeight());
}

TEST_F(MScrollerTest, TheWheelGoesToTheVerticalBar)
{
    Build(MScroller::Vertical);
    SetContainerSize(MPoint(100, 2000));
    const int32_t before = V()->GetPosition();
    // A wheel delta of -120 inside the scroller must be consumed (non-zero return) and move the
    // vertical bar forward.
    const MSystemEvent wheel = MSystemEvent::Wheel(MSystemEvent::MouseWheel, scroller->ControlToWindow(MPoint(5, 5)),
                                                   0, -120);
    EXPECT_NE(scroller->OnSystemEvent(wheel), 0);
    EXPECT_GT(V()->GetPosition(), before);
}

// The viewer's auto-size with a text whose natural size the test knows.
class MViewerAutoSize : public ControlWindowTest {
protected:
    // maxW and maxH are half the work area; maxH is kept at 1 or more.
    MViewerAutoSize()
    {
        window = MakeWindow("w", MPoint(400, 300));
        const MRect area = window->GetWorkArea();
        maxW = area.GetWidth() / 2;
        maxH = std::max(1, area.GetHeight() / 2);
    }
    MViewer* Make(const std::string& text)
    {
        return new MViewer(window.get(), MString("v"), MContent(MString::FromUTF8(text), 8), true);
    }
    // Both helpers measure the viewer's text with a drawer from a scope on the viewer, the same
    // kind of measurement the auto-size relies on.
    static MPoint Natural(MViewer* viewer)
    {
        MControlDrawerScope scope(viewer);
        return static_cast<MControlContent*>(viewer->GetStatic())->GetContent().GetSize(scope.GetDrawer());
    }
    static int32_t HeightFor(MViewer* viewer, int32_t width)
    {
        MControlDrawerScope scope(viewer);
        return static_cast<MControlContent*>(viewer->GetStatic())->GetContent().GetHeightForWidth(scope.GetDrawer(),
                                                                                                   width);
    }

    std::unique_ptr<MControl> window;
    int32_t maxW = 0, maxH = 0;
};

TEST_F(MViewerAutoSize, ShortTextTakesAQuarterOfHalfTheWorkArea)
{
    MViewer* viewer = Make("Short.");
    // A short text still gets at least a quarter of maxW, and the inner static control gets the
    // same minimal size as the viewer.
    EXPECT_GE(viewer->GetMinClientSize().x, maxW / 4);
    EXPECT_EQ(viewer->GetStatic()->GetMinClientSize(), viewer->GetMinClientSize());
}

TEST_F(MViewerAutoSize, LongTextIsCappedAtHalfTheWorkAreaHigh)
{
    std::string text;
    // About 4000 words overflow both limits, so the size is capped at exactly (maxW, maxH).
    for (int i = 0; i < 4000; ++i)
        text += "word" + std::to_string(i) + " ";
    MViewer* viewer = Make(text);
    EXPECT_EQ(viewer->GetMinClientSize(), MPoint(maxW, maxH));
}

TEST_F(MViewerAutoSize, MidSizeTextTakesTheHalfWorkAreasAspect)
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "word" + std::to_string(i) + " ";
    MViewer* viewer = Make(text);
    MPoint natural = Natural(viewer);
    ASSERT_GT(natural.x, maxW) << "the text must be wider than half the work area";
    const int32_t wrappedH = HeightFor(viewer, maxW);
    ASSERT_LE(wrappedH, maxH);
    // For example, with wrappedH 100, maxW 200 and maxH 150, sqrt(100 * 200 * 200 / 150) = 163.3,
    // truncated to 163, and max(50, 163) gives a width of 163.
    const auto balanced = int32_t(std::sqrt(double(wrappedH) * maxW * maxW / maxH));
    const int32_t w = std::max(maxW / 4, balanced);
    EXPECT_EQ(viewer->GetMinClientSize(), MPoint(w, HeightFor(viewer, w)));
}

TEST_F(MViewerAutoSize, ViewerWindowTitleDefaultsToInformation)
{
    // With no parent and an empty title, the caption becomes "[Information]"; the viewer draws no
    // background and the button row has no cancel button.
    MViewerWindow untitled(nullptr, MString("help"), MContent(MString("x"), 8), MString());
    EXPECT_EQ(untitled.GetCaption().ToUTF8(), "[Information]");
    MViewerWindow titled(nullptr, MString("help"), MContent(MString("x"), 8), MString("Mine"));
    EXPECT_EQ(titled.GetCaption().ToUTF8(), "Mine");
    EXPECT_EQ(untitled.GetViewer()->GetControlType(), int32_t(MControlType::NoBackground));
    EXPECT_EQ(untitled.GetButtonRow().cancel, nullptr);
}

} // namespace
