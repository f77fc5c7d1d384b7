/*
 * Checks the progress window against a headless window system whose clock the tests move by hand,
 * so elapsed times, estimates and the paint throttle come out exact. The fixture swaps in a window
 * system that counts native paints and message flushes. Make builds, opens and pumps a window
 * whose position starts at its minimum. Tests then set positions, advance the clock and read the
 * statistics text, the bar values and the counters. Cancelling goes through a Yes/No question
 * answered by queued clicks; once a cancel is confirmed, progress calls throw unless
 * raise-on-cancel is off.
 */
#include "controls/dialogs/MProgressWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MProgressBar.h"
#include "controls/basic/MStatic.h"
#include "foundation/core/MException.h"
#include "foundation/text/MNumberText.h"
#include "platform/window/Headless.h"
#include "platform/window/VirtualKeys.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindowSystemMSWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace test;

namespace {

namespace pw = platform::window;

// The headless window system, counting immediate paints and message flushes.
class CountingWindowSystem : public MWindowSystemMSWindows {
public:
    int32_t ProcessPendingMessages(uintptr_t ignored) override
    {
        ++flushes;
        return MWindowSystemMSWindows::ProcessPendingMessages(ignored);
    }
    void UpdateNativeWindow(MControl* window) override
    {
        ++paints;
        MWindowSystemMSWindows::UpdateNativeWindow(window);
    }
    int32_t paints = 0;
    int32_t flushes = 0;
};

std::string Duration(int64_t seconds) { return MFormatDuration(seconds).ToUTF8(); }

std::string StatisticsText(const std::string& elapsed, const std::string& estimated, const std::string& remaining)
{
    return "[Elapsed: " + elapsed + "\nEstimated: " + estimated + "\nRemaining: " + remaining + "]";
}

class MProgressWindowTest : public ControlWindowTest {
protected:
    MProgressWindowTest()
    {
        auto counting = std::make_unique<CountingWindowSystem>();
        counter = counting.get();
        windows->SetWindowSystem(std::move(counting));
        // Keeps the fixture's system pointer on the window system now installed.
        system = counter;
    }
    std::unique_ptr<MProgressWindow> Make(int32_t bars = 1, double minimum = 0.0, double maximum = 100.0,
                                          bool cancel = true)
    {
        auto window = std::make_unique<MProgressWindow>(nullptr, cancel, bars, MString(),
                                                        MContent(MString("Working"), 0x18), minimum, maximum,
                                                        minimum);
        // Opening and pumping first lets the window settle before a test resets the counters.
        window->Open();
        Pump();
        return window;
    }
    static std::string Statistics(MProgressWindow& window)
    {
        return window.GetStatisticsStatic()->GetContent().GetText().ToUTF8();
    }
    // Moves the headless clock by the given milliseconds; the window's elapsed times and its paint
    // throttle read this clock.
    static void Advance(uint64_t milliseconds) { platform::window::headless::GetClock().Advance(milliseconds); }
    void ResetCounts() { counter->paints = counter->flushes = 0; }

    CountingWindowSystem* counter = nullptr;
};

TEST_F(MProgressWindowTest, BuildsTheWindowWithItsDefaultTitleAndClampedBarCount)
{
    // A bar count of 0 is raised to one row, and the later 5 is cut to 4.
    auto window = Make(0);
    EXPECT_EQ(window->GetCaption().ToUTF8(), "[Wait please...]");
    EXPECT_EQ(window->GetCaptionButtons(), MControl::ButtonMinimize);
    EXPECT_EQ(window->GetCaptionType(), int32_t(MCaptionType::None));
    EXPECT_TRUE(window->GetFlag(MProgressWindow::FlagRaiseOnCancel));
    EXPECT_TRUE(window->GetCancelButton()->IsVisible());
    // Counts the visible bars and checks that each bar's info line shows and hides together with
    // it.
    const auto visibleRows = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < MProgressWindow::MaxBars; ++i) {
            EXPECT_EQ(window->GetBar(i)->IsVisible(), window->GetInfoLine(i)->IsVisible());
            n += window->GetBar(i)->IsVisible();
        }
        return n;
    };
    EXPECT_EQ(visibleRows(), 1);
    window->SetBarCount(5);
    EXPECT_EQ(visibleRows(), 4);
    window->SetBarCount(2);
    EXPECT_EQ(visibleRows(), 2);
    EXPECT_EQ(window->GetInfoLine(0)->GetContent().GetText().ToUTF8(), "Working");
}

TEST_F(MProgressWindowTest, PositionsAreClampedAndTheMinimumRestartsTheClock)
{
    auto window = Make();
    window->SetPosition(50);
    Advance(60'000);
    // 150 is clamped to the maximum of 100, so the whole range took 60 s: estimated 60 with
    // nothing left.
    window->SetPosition(150);
    EXPECT_EQ(window->GetPosition(), 100.0);
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(60), Duration(60), Duration(0)));
    // -5 is clamped to the minimum, which restarts the clock: elapsed 0 and no estimate.
    window->SetPosition(-5);
    EXPECT_EQ(window->GetPosition(), 0.0);
    EXPECT_EQ(window->GetBar(0)->GetValue(), 0.0);
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(0), "", ""));
}

TEST_F(MProgressWindowTest, TheSamePositionTwiceDoesNotRefresh)
{
    auto window = Make();
    // Moved past the 100 ms throttle, so the first change paints at once.
    Advance(200);
    ResetCounts();
    window->SetPosition(30);
    EXPECT_EQ(counter->paints, 1);
    Advance(200);
    ResetCounts();
    // The same position and a zero step change nothing, so there is no paint or flush even though
    // the throttle would allow one.
    window->SetPosition(30);
    window->AdvanceProgress(0.0);
    EXPECT_EQ(counter->paints, 0);
    EXPECT_EQ(counter->flushes, 0);
}

TEST_F(MProgressWindowTest, AnOuterBarIncludesTheInnerBarsFraction)
{
    auto window = Make(2, 0.0, 10.0);
    window->SetPosition(3);
    window->SetRowPosition(1, 5.0); // the inner bar at 50 %
    window->Refresh();
    // 3 plus half of one outer step gives 3.5.
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetValue(), 3.5);
    EXPECT_DOUBLE_EQ(window->GetBar(1)->GetValue(), 5.0);
    window->SetPosition(4);
    EXPECT_DOUBLE_EQ(window->GetBar(1)->GetValue(), 0.0) << "a new outer position restarts the inner bars";
    EXPECT_DOUBLE_EQ(window->GetBar(0)->GetValue(), 4.0);
}

TEST_F(MProgressWindowTest, StatisticsEstimateFromTheElapsedTime)
{
    auto window = Make();
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(0), "", "")) << "no progress: no estimate";
    Advance(60'000);
    window->SetPosition(25);
    // 25 % done in 60 s gives an estimate of 60 / 0.25 = 240 and 240 - 60 = 180 remaining.
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(60), Duration(240), Duration(180)));
    // 1e-7 of a range of 100 is a fraction of 1e-9, below the limit, so no estimate is shown.
    window->SetPosition(1e-7);
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(60), "", "")) << "at most 1e-8 done";

    window->SetPosition(40);
    window->RestartEstimate();
    window->SetPosition(70);
    // The expected values fit a rate taken from the 30 points covered since the restart at 40: 60
    // s for 30 points, with 30 points left, gives 60 s remaining and 120 in all.
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(60), Duration(120), Duration(60)));

    // Only stored here; the custom line changes at the next UpdateStatistics.
    window->SetCustomStatistics(MString("1 MB/s"));
    EXPECT_EQ(window->GetCustomStatisticsStatic()->GetContent().GetText().ToUTF8(), "");
    window->UpdateStatistics();
    EXPECT_EQ(window->GetCustomStatisticsStatic()->GetContent().GetText().ToUTF8(), "1 MB/s");
}

TEST_F(MProgressWindowTest, AWallClockStepLeavesTheElapsedTimeAlone)
{
    auto window = Make();
    Advance(5'000);
    // Moves the wall clock a year ahead in microseconds; elapsed stays at 5 s, and 10 % done then
    // gives 50 estimated and 45 left.
    platform::window::headless::GetClock().SetUniversalMicroseconds(int64_t(86'400) * 1'000'000 * 365);
    window->SetPosition(10);
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(5), Duration(50), Duration(45)));
}

TEST_F(MProgressWindowTest, ReportsPaintAndFlushAtMostEvery100Milliseconds)
{
    // A range of a million lets each of the 1000 one-point steps change the position.
    auto window = Make(1, 0.0, 1e6);
    Advance(1'000);
    ResetCounts();
    // The clock moves at i = 0, 20, …, 980, which is 50 steps of 1 ms, so every step after the
    // first falls within 100 ms of the first paint.
    for (int i = 0; i < 1000; ++i) {
        window->AdvanceProgress(1.0);
        if (i % 20 == 0)
            Advance(1); // 50 ms in all
    }
    EXPECT_EQ(counter->paints, 1);
    EXPECT_EQ(counter->flushes, 1);
    // Now 150 ms after the first paint, so this step paints again.
    Advance(100);
    window->AdvanceProgress(1.0);
    EXPECT_EQ(counter->paints, 2);
}

TEST_F(MProgressWindowTest, TheStatisticsTimerTicksEverySecond)
{
    auto window = Make();
    EXPECT_TRUE(window->IsRunning());
    // RunFor runs the window layer, so the one-second timer has updated the text to 2 s after 2.5
    // s; position 0 gives no estimate.
    RunFor(2'500);
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(2), "", ""));
}

TEST_F(MProgressWindowTest, CancelAskedThroughTheButton)
{
    auto window = Make();
    // Queued before the click because the cancel button asks a question; answering No leaves the
    // work running.
    AnswerClick("", "Button1"); // No
    Click(window->GetCancelButton());
    Deliver();
    EXPECT_EQ(MCountModalAnswers(), 0);
    EXPECT_FALSE(window->IsCancelled());
    EXPECT_NO_THROW(window->SetPosition(10));

    // Waits out the input block after the first question before the second question is asked.
    RunFor(200);
    AnswerClick("", "Button0"); // Yes
    Click(window->GetCancelButton());
    Deliver();
    EXPECT_TRUE(window->IsCancelled());
    try {
        // With raise-on-cancel on, progress calls throw after a confirmed cancel.
        window->AdvanceProgress(1);
        ADD_FAILURE() << "no exception";
    } catch (const MException& error) {
        EXPECT_EQ(error.GetMessage().ToUTF8(), "[Processing has been cancelled.]");
        EXPECT_EQ(error.GetCode(), 0u);
    }
    EXPECT_THROW(window->SetInfoText(0, MContent(MString("x"), 0x18)), MException);
    EXPECT_THROW(window->SetRange(0, 5), MException);
    EXPECT_THROW(window->Refresh(), MException);
    EXPECT_NO_THROW(window->Relayout()) << "a layout pass never throws";
    EXPECT_NO_THROW(window->UpdateRectangles());
}

TEST_F(MProgressWindowTest, WithoutRaiseOnCancelTheCallerPolls)
{
    auto window = Make();
    // With this off, a confirmed cancel only sets IsCancelled, so the caller must check it itself.
    window->SetRaiseOnCancel(false);
    AnswerClick("", "Button0");
    // OnCancel is called directly, and the queued Button0 answers its question with Yes.
    window->OnCancel();
    EXPECT_TRUE(window->IsCancelled());
    EXPECT_NO_THROW(window->SetPosition(20));
    EXPECT_EQ(window->GetPosition(), 20.0);
}

TEST_F(MProgressWindowTest, EscapeDoesNotCloseIt)
{
    auto window = Make();
    // Sent as a native key; the window stays visible afterwards.
    NativeKey(window.get(), pw::VK_ESCAPE);
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(MProgressWindowTest, InfoLinesOutsideTheRowsThrow)
{
    auto window = Make();
    // Only one bar was made, yet index 3 is accepted, so the index is checked against the fixed
    // rows and not the visible bar count.
    window->SetInfoText(3, MContent(MString("last"), 0x18));
    EXPECT_EQ(window->GetInfoLine(3)->GetContent().GetText().ToUTF8(), "last");
    EXPECT_THROW(window->SetInfoText(4, MContent()), MException);
    EXPECT_THROW(window->SetInfoText(-1, MContent()), MException);
}

TEST_F(MProgressWindowTest, SetRangeClampsThePositionAndRestartsTheClock)
{
    auto window = Make();
    window->SetPosition(80);
    Advance(30'000);
    // Shrinking the range clamps 80 to the new maximum of 50 and restarts the clock: 0 s elapsed
    // at 100 % gives 0 estimated and 0 left.
    window->SetRange(0, 50);
    EXPECT_EQ(window->GetPosition(), 50.0);
    EXPECT_EQ(window->GetBar(0)->GetMaximum(), 50.0);
    EXPECT_EQ(Statistics(*window), StatisticsText(Duration(0), Duration(0), Duration(0)));
}

} // namespace
