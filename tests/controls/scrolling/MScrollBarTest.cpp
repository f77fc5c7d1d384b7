/*
 * Tests a scroll bar's range clamping, user moves, thumb geometry, pointer, wheel and key
 * handling, and saved state. Each test builds its bar through MakeBar, which makes a fresh window,
 * places the bar and attaches a NotifyCounter. Paint lets the style place the thumb, and the
 * pointer tests hit-test against that painted thumb, so Paint comes before Press or Move.
 * Notifications totals every notification since MakeBar, so its expectations are running sums.
 * Owner calls such as SetRange, and SetPosition with false, change the bar silently, while each
 * user move that changes the position notifies once.
 */
#include "controls/scrolling/MScrollBar.h"

#include "foundation/xml/MXMLItem.h"
#include "tests/controls/NotifyCounter.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "tests/ui/control/ControlTestSupport.h"

#include <random>

using namespace test;

namespace {

// A bar placed at (10, 10) in a shown window; the recording style gives it
// arrow zones of 10 pixels and a minimum thumb of 8.
class MScrollBarTest : public ControlWindowTest {
protected:
    MScrollBar* MakeBar(int32_t orientation, MPoint size)
    {
        // Replaces any earlier window, so tests that loop over cases start each bar with a new
        // counter.
        window = MakeWindow("w", MPoint(400, 400));
        bar = new MScrollBar(window.get(), MString("bar"), orientation);
        bar->SetOverlayControl(true);
        PlaceAt(bar, MPoint(10, 10), size);
        ShowWindow(window.get());
        counter = std::make_unique<NotifyCounter>(bar);
        return bar;
    }
    // The thumb as the style's paint places it.
    void Paint() { PaintRecorded(bar); }
    // A point along the bar's axis, in the middle of its breadth.
    MPoint At(int32_t p) const
    {
        // For the 20 by 220 vertical bar, At(100) is (10, 100).
        return bar->IsHorizontal() ? MPoint(p, bar->GetHeight() / 2) : MPoint(bar->GetWidth() / 2, p);
    }
    int32_t Notifications()
    {
        // Deliver runs before the counter is read. The count is never reset, so it covers
        // everything since MakeBar.
        Deliver();
        return counter->count;
    }

    std::unique_ptr<MControl> window;
    MScrollBar* bar = nullptr;
    std::unique_ptr<NotifyCounter> counter;
};

TEST_F(MScrollBarTest, SetRangeClampsPageAndPositionAndDecidesTheEnabledState)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    struct Case {
        int32_t minimum, maximum, position, page;
        int32_t wantPage, wantPosition;
        bool enabled;
    };
    // Expected positions stop at maximum - page + 1. For 0..99 with page 10 that is 90, and for
    // the full int range with a page of 2147483647 it is 1.
    const Case cases[] = {
        {0, 9, 5, 20, 10, 0, false}, // the whole range fits into one page
        {0, 99, 95, 10, 10, 90, true},
        {5, 4, 7, 3, 0, 5, false}, // inverted: page 0, the minimum wins
        {0, 99, -5, 10, 10, 0, true},
        {-2147483647 - 1, 2147483647, 2147483647, 2147483647, 2147483647, 1, true},
        {2147483647, -2147483647 - 1, 0, 5, 0, 2147483647, false},
    };
    for (const Case& c : cases) {
        bar->SetRange(c.minimum, c.maximum, c.position, c.page);
        const std::string at = std::to_string(c.minimum) + ".." + std::to_string(c.maximum);
        EXPECT_EQ(bar->GetPageSize(), c.wantPage) << at;
        EXPECT_EQ(bar->GetPosition(), c.wantPosition) << at;
        EXPECT_EQ(bar->IsEnabled(), c.enabled) << at;
        EXPECT_EQ(bar->GetMinimum(), c.minimum);
        EXPECT_EQ(bar->GetMaximum(), c.maximum);
    }

    // A fixed seed keeps the 2000 random cases the same on every run. Even iterations draw from
    // the whole int range, odd ones from -50..50.
    std::mt19937 random(45);
    const auto any = [&](int64_t low, int64_t high) {
        return int32_t(std::uniform_int_distribution<int64_t>(low, high)(random));
    };
    for (int i = 0; i < 2000; ++i) {
        const bool wide = i % 2 == 0;
        const int64_t limit = wide ? 2147483647 : 50;
        const int32_t minimum = any(-limit - (wide ? 1 : 0), limit),
                      maximum = any(-limit - (wide ? 1 : 0), limit);
        const int32_t position = any(-limit - (wide ? 1 : 0), limit),
                      page = any(-limit - (wide ? 1 : 0), limit);
        bar->SetRange(minimum, maximum, position, page);
        // Taken in 64 bits, since maximum - page + 1 can leave the int range, as with 2147483647
        // and a page of 0.
        const int64_t p = bar->GetPosition(), upper = int64_t(maximum) - bar->GetPageSize() + 1;
        const std::string at = std::to_string(minimum) + " " + std::to_string(maximum) + " "
            + std::to_string(position) + " " + std::to_string(page);
        EXPECT_GE(bar->GetPageSize(), 0) << at;
        EXPECT_LE(bar->GetPageSize(), std::max<int64_t>(0, int64_t(maximum) - minimum + 1)) << at;
        // When no position fits, as with an inverted range, the bar holds the minimum.
        if (upper < minimum)
            EXPECT_EQ(p, minimum) << at;
        else
            EXPECT_TRUE(p >= minimum && p <= upper) << at;
    }
    EXPECT_EQ(Notifications(), 0) << "the owner's call never notifies";
}

TEST_F(MScrollBarTest, UserMovesClampAndNotifyOnceEach)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    bar->SetRange(0, 99, 40, 10);
    bar->SetIncrease(3);
    // Page 10 of 100 values leaves 90 as the last position.
    bar->GoToEnd();
    EXPECT_EQ(bar->GetPosition(), 90);
    bar->GoToEnd();
    EXPECT_EQ(Notifications(), 1) << "no change, no notification";
    bar->GoToStart();
    EXPECT_EQ(bar->GetPosition(), 0);
    // From 0, a step of 3 and a page of 10 give 13, and the two moves back return to 0.
    bar->StepForward();
    bar->PageForward();
    EXPECT_EQ(bar->GetPosition(), 13);
    bar->StepBackward();
    bar->PageBackward();
    EXPECT_EQ(bar->GetPosition(), 0);
    // The two GoToEnd calls change once, then GoToStart and the four steps or pages each change: 1
    // + 5.
    EXPECT_EQ(Notifications(), 6);
    bar->SetPosition(50, false);
    EXPECT_EQ(Notifications(), 6) << "a position set by code does not notify";
    // The true flag notifies, and 2147483647 clamps to 90.
    bar->SetPosition(2147483647, true);
    EXPECT_EQ(bar->GetPosition(), 90);
    EXPECT_EQ(Notifications(), 7);

    // Steps far beyond the int range are computed in 64 bits.
    bar->SetRange(-2147483647 - 1, 2147483647, 0, 1);
    // With page 1 the upper bound is 2147483647. The first step reaches it and the next two clamp.
    // Going back, 2147483647 - 2147483647 gives 0, then -2147483647, then the clamp to the
    // minimum.
    bar->SetIncrease(2147483647);
    for (int i = 0; i < 3; ++i)
        bar->StepForward();
    EXPECT_EQ(bar->GetPosition(), 2147483647);
    for (int i = 0; i < 3; ++i)
        bar->StepBackward();
    EXPECT_EQ(bar->GetPosition(), -2147483647 - 1);

    bar->ResetAndDisable();
    EXPECT_EQ(bar->GetPageSize(), 100);
    EXPECT_FALSE(bar->IsEnabled());
    bar->ResetState();
    EXPECT_FALSE(bar->IsEnabled()) << "resetting the window's controls leaves the bar as its owner set it";
}

TEST_F(MScrollBarTest, ThumbKeepsItsMinimumLengthInsideTheTrack)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220)); // a track of 200 pixels between the arrow zones
    struct Case {
        int32_t minimum, maximum, position, page, minimumThumb;
        int32_t start, end;
    };
    // The track runs from 10 to 210. Page 10 of 100 values gives a 20 pixel thumb, and position 90
    // puts its start 90 * 200 / 100 = 180 pixels in, at 190. With 10000 values the proportional
    // thumb is 0.2 pixels, so the minimum length decides.
    const Case cases[] = {
        {0, 99, 0, 100, 8, 10, 210}, // everything visible: the whole track
        {5, 4, 5, 0, 8, 10, 210}, // an empty range fills the track
        {0, 99, 0, 10, 8, 10, 30},         {0, 99, 90, 10, 8, 190, 210},
        {0, 9999, 0, 10, 20, 10, 29}, // grown around its place, pushed forward
        {0, 9999, 4995, 10, 20, 101, 120}, {0, 9999, 9990, 10, 20, 191, 210}, // pushed back at the end
        {0, 9999, 9990, 10, 500, 10, 210}, // longer than the track: the track
    };
    for (const Case& c : cases) {
        bar->SetRange(c.minimum, c.maximum, c.position, c.page);
        // Takes the style's arrow length of 10 and the case's minimum thumb length.
        bar->ComputeThumb(10, c.minimumThumb);
        EXPECT_EQ(bar->GetThumbStart(), c.start) << c.maximum << " at " << c.position;
        EXPECT_EQ(bar->GetThumbEnd(), c.end) << c.maximum << " at " << c.position;
    }

    // The style places the thumb while it paints the bar.
    style->minimumThumbLength = 20;
    // The same as the explicit case with a minimum of 20, so painting also gives 101..120.
    bar->SetRange(0, 9999, 4995, 10);
    Paint();
    EXPECT_EQ(bar->GetThumbStart(), 101);
    EXPECT_EQ(bar->GetThumbEnd(), 120);
}

TEST_F(MScrollBarTest, ArrowZonesStepOnPressAndAgainOnRelease)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    bar->SetRange(0, 99, 10, 10);
    bar->SetIncrease(3);
    Paint();
    // Pixel 5 lies in the first arrow zone. The press and the release each step back by 3, so 10 -
    // 6 = 4. Pixel 215, in the last zone, steps forward twice back to 10, making four changes in
    // all.
    Press(bar, At(5));
    Release(bar, At(5));
    EXPECT_EQ(bar->GetPosition(), 4) << "a click on the first arrow zone steps back twice";
    Press(bar, At(215));
    Release(bar, At(215));
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(Notifications(), 4);
}

TEST_F(MScrollBarTest, TrackPagesOnPressAndAgainOnRelease)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    bar->SetRange(0, 99, 0, 10);
    Paint(); // thumb 10..30
    // Pixel 100 lies after the painted thumb 10..30, so the press pages forward by 10.
    Press(bar, At(100));
    EXPECT_EQ(bar->GetPosition(), 10);
    Release(bar, At(100));
    EXPECT_EQ(bar->GetPosition(), 20) << "the thumb of the last paint is not under the pointer";
    Paint(); // thumb 50..70
    // Pixel 40 lies before the thumb 50..70, so the press pages back from 20 to 10.
    Press(bar, At(40));
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(Notifications(), 3);
}

TEST_F(MScrollBarTest, DraggingTheThumbKeepsTheGrabOffset)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    bar->SetRange(0, 99, 0, 10);
    Paint(); // thumb 10..30
    // Grabbed 5 pixels after the thumb start 10.
    Press(bar, At(15));
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_EQ(bar->GetPosition(), 0) << "grabbing does not move";
    // The thumb start follows to 115 - 5 = 110, which is 100 pixels into the track.
    Move(bar, At(115));
    EXPECT_EQ(bar->GetPosition(), 50) << "100 values over 200 pixels, 5 pixels after the thumb start";
    // The thumb start 0 lies before the track and clamps to position 0.
    Move(bar, At(5));
    EXPECT_EQ(bar->GetPosition(), 0) << "while dragging, the arrow zones do not step";
    Move(bar, At(400));
    EXPECT_EQ(bar->GetPosition(), 90) << "clamped to the bar, then to the range";
    Release(bar, At(300));
    EXPECT_FALSE(bar->IsDragging()) << "a release elsewhere ends the drag";
    EXPECT_EQ(bar->GetPosition(), 90);
    // Three changes: 50, 0 and 90.
    EXPECT_EQ(Notifications(), 3);
}

TEST_F(MScrollBarTest, DragMapsTheTrackOntoTheRange)
{
    MakeBar(MScrollBar::Horizontal, MPoint(120, 20)); // a track of 100 pixels
    bar->SetRange(50, 149, 50, 10);
    Paint(); // thumb 10..20
    // Grabbed at the thumb start, so moving to 60 puts the start 50 pixels into the 100 pixel
    // track. With 100 values that is 50 above the minimum of 50.
    Press(bar, At(10));
    Move(bar, At(60));
    EXPECT_EQ(bar->GetPosition(), 100) << "the thumb start 50 pixels into the track";
    Release(bar, At(60));
}

TEST_F(MScrollBarTest, WithoutATrackADragLeavesThePosition)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 20)); // twice the arrow length
    bar->SetRange(0, 99, 40, 10);
    Paint();
    ASSERT_EQ(bar->GetThumbStart(), 10);
    ASSERT_EQ(bar->GetThumbEnd(), 10);
    // Pixel 10 is where the empty thumb lies, so the press still drags. With no track pixels, the
    // moves leave position 40 and nothing notifies.
    Press(bar, At(10));
    ASSERT_TRUE(bar->IsDragging());
    Move(bar, At(15));
    Move(bar, At(0));
    EXPECT_EQ(bar->GetPosition(), 40);
    Release(bar, At(10));
    EXPECT_EQ(Notifications(), 0);
}

TEST_F(MScrollBarTest, WheelMovesByTheRoundedStep)
{
    struct Case {
        int32_t orientation, delta, want;
    };
    // A notch is 120 of delta, as 1.5 notches for 180 shows. A positive delta moves a vertical bar
    // back and a horizontal bar forward. The smallest delta on a horizontal bar runs back past the
    // start and clamps to 0.
    const Case cases[] = {
        {MScrollBar::Vertical, 180, 47}, // 1.5 notches of 2
        {MScrollBar::Horizontal, 180, 53}, {MScrollBar::Vertical, 60, 48}, // less than a notch counts as one
        {MScrollBar::Vertical, -120, 52},  {MScrollBar::Horizontal, -2147483647 - 1, 0},
    };
    for (const Case& c : cases) {
        MakeBar(c.orientation, c.orientation == MScrollBar::Vertical ? MPoint(20, 220) : MPoint(220, 20));
        bar->SetRange(0, 99, 50, 10);
        bar->SetIncrease(2);
        // A new bar in each case, so each case counts one notification.
        EXPECT_EQ(bar->OnSystemEvent(MSystemEvent::Wheel(MSystemEvent::MouseWheel, MPoint(), 0, c.delta)), 1);
        EXPECT_EQ(bar->GetPosition(), c.want) << c.delta;
        EXPECT_EQ(Notifications(), 1);
    }
}

TEST_F(MScrollBarTest, KeysActTheSameInBothOrientations)
{
    struct Case {
        int32_t key, want;
    };
    // Left adds the step and Right subtracts it.
    const Case cases[] = {{33, 40}, {34, 60}, {35, 90}, {36, 0}, {37, 53}, {38, 47}, {39, 47}, {40, 53}};
    for (int32_t orientation : {MScrollBar::Vertical, MScrollBar::Horizontal}) {
        MakeBar(orientation, MPoint(20, 20));
        for (const Case& c : cases) {
            // SetRange restores position 50 silently before each key, so the eight keys give eight
            // notifications per bar.
            bar->SetRange(0, 99, 50, 10);
            bar->SetIncrease(3);
            EXPECT_EQ(bar->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, c.key)), 1);
            EXPECT_EQ(bar->GetPosition(), c.want) << "key " << c.key << " orientation " << orientation;
            EXPECT_EQ(bar->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyUp, MPoint(), 0, c.key)), 1);
            EXPECT_EQ(bar->GetPosition(), c.want) << "a key up only counts as handled";
        }
        EXPECT_EQ(Notifications(), 8);
        // A code outside the handled set returns 0.
        EXPECT_EQ(bar->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), 0, 65)), 0);
    }
}

TEST_F(MScrollBarTest, CursorByZone)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    bar->SetRange(0, 99, 0, 10);
    Paint(); // thumb 10..30
    struct Case {
        int32_t p;
        MStdCursor want;
    };
    // Zones follow the painted thumb 10..30. Pixels up to 9, including those before the bar, show
    // Link. Pixels 10 to 30 show Move and 31 to 210 show Arrow. From 211 on, also past the bar's
    // end, they show Link again.
    const Case cases[] = {{-3, MStdCursor::Link},  {9, MStdCursor::Link},   {10, MStdCursor::Move},
                          {30, MStdCursor::Move},  {31, MStdCursor::Arrow}, {210, MStdCursor::Arrow},
                          {211, MStdCursor::Link}, {500, MStdCursor::Link}};
    MCursor* custom = nullptr;
    for (const Case& c : cases)
        EXPECT_EQ(bar->GetCursor(At(c.p), custom), c.want) << "at " << c.p;
    Press(bar, At(20));
    // During a drag, the thumb's cursor applies anywhere.
    EXPECT_EQ(bar->GetCursor(At(100), custom), MStdCursor::Move) << "while dragging";
    Release(bar, At(20));
}

TEST_F(MScrollBarTest, StateKeepsRangePositionAndPage)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    bar->SetRange(-5, 99, 30, 12);
    MXMLItem saved(nullptr, MString("bar"));
    // Range, position and page are written as mmin, mmax, pos and pagesize.
    EXPECT_TRUE(bar->SaveState(saved));
    EXPECT_EQ(saved.GetAttribute(MString("mmin"), 0), -5);
    EXPECT_EQ(saved.GetAttribute(MString("mmax"), 0), 99);
    EXPECT_EQ(saved.GetAttribute(MString("pos"), 0), 30);
    EXPECT_EQ(saved.GetAttribute(MString("pagesize"), 0), 12);

    MXMLItem onlyPosition(nullptr, MString("bar"));
    onlyPosition.SetAttribute(MString("pos"), 500);
    // Only pos is given, so the range and page stay and 500 clamps to 99 - 12 + 1 = 88.
    bar->LoadState(onlyPosition);
    EXPECT_EQ(bar->GetMinimum(), -5);
    EXPECT_EQ(bar->GetPageSize(), 12);
    EXPECT_EQ(bar->GetPosition(), 88) << "clamped like the owner's call";
    EXPECT_EQ(Notifications(), 0);
}

TEST_F(MScrollBarTest, XmlAttributesAreStoredAsGiven)
{
    MakeBar(MScrollBar::Vertical, MPoint(20, 220));
    MXMLItem item(nullptr, MString("scrollbar"));
    // A vertical attribute of 0 makes the bar horizontal, with a layout ratio of 100 along x.
    item.SetAttribute(MString("vertical"), 0);
    item.SetAttribute(MString("mmin"), 10);
    item.SetAttribute(MString("mmax"), 5);
    item.SetAttribute(MString("pagesize"), 50);
    item.SetAttribute(MString("position"), 70);
    // Unlike SetRange, loading keeps the inverted range 10..5, page 50 and position 70 unclamped,
    // and leaves the bar enabled.
    bar->LoadXmlAttributes(item);
    EXPECT_TRUE(bar->IsHorizontal());
    EXPECT_EQ(bar->GetLayoutRatio(), MPoint(100, 0));
    EXPECT_EQ(bar->GetMinimum(), 10);
    EXPECT_EQ(bar->GetMaximum(), 5);
    EXPECT_EQ(bar->GetPageSize(), 50);
    EXPECT_EQ(bar->GetPosition(), 70);
    EXPECT_TRUE(bar->IsEnabled());
}

} // namespace
