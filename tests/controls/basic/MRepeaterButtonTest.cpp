/*
 * Holds a repeater button down under virtual time and checks when and where its repeated clicks
 * land: their spacing, how a key press during a mouse hold behaves, what stops the repetition, and
 * that each tick clicks at the current pointer. TimedRepeater overrides Click to log the time
 * since the fixture's start and the point, then passes on, so the base behaviour runs unchanged.
 * The fixture shows the button, moves the pointer onto it and only then records the start time.
 */
#include "controls/basic/MRepeaterButton.h"

#include "platform/window/VirtualKeys.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"

#include <gmock/gmock.h>

using namespace test;

namespace {

namespace pw = platform::window;

// Records the virtual time and point of every click.
class TimedRepeater : public MRepeaterButton {
public:
    using MRepeaterButton::MRepeaterButton;
    void Click(int32_t x, int32_t y) override
    {
        // Times are relative to start, so a click at the moment of the press logs 0.
        times.push_back(ControlWindowTest::Now() - start);
        points.push_back(MPoint(x, y));
        MRepeaterButton::Click(x, y);
    }
    uint64_t start = 0;
    std::vector<uint64_t> times;
    std::vector<MPoint> points;
};

class MRepeaterButtonTest : public BasicControlTest {
protected:
    MRepeaterButtonTest()
    {
        repeater = Add<TimedRepeater>(MPoint(20, 20), MPoint(40, 30), MString("r"), MContent());
        repeater->SetTabStop(true);
        Show();
        // The pointer is placed before any press, so the first ticks click at 5, 6.
        NativeMove(repeater, MPoint(5, 6));
        repeater->start = Now();
    }

    TimedRepeater* repeater = nullptr;
};

TEST_F(MRepeaterButtonTest, HeldClicksSpeedUpToEvery40Milliseconds)
{
    Press(repeater, MPoint(5, 6));
    RunFor(1500);
    // Intervals 200, 180, 162, 145, 130, 117, 105, 94, 84, 75, 67, 60, 54, 48, 43, then 40.
    std::vector<uint64_t> expected
        = {0, 200, 380, 542, 687, 817, 934, 1039, 1133, 1217, 1292, 1359, 1419, 1473};
    for (uint64_t t = 1521; t <= 1500; t += 40)
        expected.push_back(t);
    EXPECT_EQ(repeater->times, expected);

    RunFor(1000);
    ASSERT_GT(repeater->times.size(), 30u);
    // With 14 expected entries, starting at 16 skips the 48 and 43 gaps after 1473, so from there
    // every gap must be exactly 40.
    for (size_t i = expected.size() + 2; i < repeater->times.size(); ++i)
        EXPECT_EQ(repeater->times[i] - repeater->times[i - 1], 40u) << i;

    Release(repeater, MPoint(5, 6));
    const size_t clicks = repeater->times.size();
    RunFor(500);
    EXPECT_EQ(repeater->times.size(), clicks) << "the release stops it without a click";
}

TEST_F(MRepeaterButtonTest, EnterWhileTheMouseHoldsItDoesNotRestart)
{
    Press(repeater, MPoint(5, 6));
    RunFor(100);
    repeater->SetFocus();
    KeyDown(repeater, pw::VK_RETURN);
    RunFor(150);
    // The key press at 100 ms neither clicks nor restarts the 200 ms wait.
    EXPECT_EQ(repeater->times, (std::vector<uint64_t> {0, 200})) << "no click at 100, the 200 ms tick kept";
    KeyUp(repeater, pw::VK_RETURN);
    RunFor(300);
    EXPECT_EQ(repeater->times.size(), 2u) << "a release stops it, whichever input let go";
}

TEST_F(MRepeaterButtonTest, TicksClickAtThePointerInControlCoordinates)
{
    EventRecorder recorder;
    recorder.Watch(repeater);
    Press(repeater, MPoint(5, 6));
    RunFor(250);
    // The pointer leaves the control; the next tick, at 380, clicks at the new point.
    NativeMove(repeater, MPoint(30, -8));
    RunFor(180);
    ASSERT_EQ(repeater->points.size(), 3u);
    EXPECT_EQ(repeater->points[1], MPoint(5, 6));
    EXPECT_EQ(repeater->points[2], MPoint(30, -8)) << "outside too: the pointer is where it is";
    Deliver();
    // The click events carry the same points that Click received.
    EXPECT_THAT(recorder.log, testing::ElementsAre("click (5,6)", "click (5,6)", "click (30,-8)"));
}

} // namespace
