/*
 * Tests of the modal answers: MQueueModalAnswer stores answers (a key, a click, typed text, an end
 * with a result) that RunModalLoop replays against its own window or, when the window name is
 * empty, against the next modal window. MFindAnswerControl resolves the control an answer names,
 * and an idle handler runs when no answer waits. The fixture builds window "w" with an "ok" child
 * and a focusable "edit" child, logs their events into log, and clears the global answers and idle
 * handler at teardown.
 */
#include "ui/window/MModalAnswers.h"

#include "tests/ui/window/NativeWindowTestSupport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace test;
using Kind = MModalAnswer::Kind;

// Builds an answer from plain strings; the text is taken as UTF-8, so "aé" reaches the loop as two
// characters.
MModalAnswer Answer(Kind kind, const char* window, const char* control = "", int32_t value = 0,
                    const char* text = "")
{
    return MModalAnswer {kind, MString(window), MString(control), value, MString::FromUTF8(text)};
}

class MModalAnswersTest : public NativeWindowTest {
protected:
    // The window is shown and pumped before the log is cleared, so events from showing it never
    // count in the cases.
    MModalAnswersTest() : window(MakeWindow<EventLogControl>("w", MPoint(200, 100), MPoint(100, 100), &log))
    {
        button = AddChild(window.get(), "ok", MPoint(10, 10), MPoint(50, 30), &log);
        edit = AddChild(window.get(), "edit", MPoint(100, 10), MPoint(80, 30), &log);
        // A tab stop that receives input, so it can take the focus and the typed text can reach
        // it.
        edit->SetTabStop(true);
        edit->SetFlag(MControl::FlagReceivesInput, true);
        window->Show();
        Pump();
        log.clear();
    }
    // Answers and the idle handler are global, so anything a failed test leaves would otherwise be
    // replayed in the next test.
    ~MModalAnswersTest() override
    {
        MClearModalAnswers();
        MSetModalIdleHandler(nullptr);
    }

    // Ends the loop from another thread a little later, as a post would.
    void EndLaterFromAnotherThread()
    {
        // Sets ended before posting, so after the join ended proves the post happened. The test
        // must join the thread before the fixture is destroyed, because destroying a joinable
        // std::thread terminates the program.
        ender = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ended = true;
            pw::PostMessage(Handle(window.get()), MWindowSystemMSWindows::EndModalMessage, 0,
                            reinterpret_cast<pw::LPARAM>(window.get()));
        });
    }

    // Entries equal to the text, or ending with it when it starts with ':'.
    long Count(const std::string& entry) const
    {
        // ":13" counts any entry ending in ":13", such as "edit:13", while "ok:0" counts only that
        // exact entry.
        return std::count_if(log.begin(), log.end(), [&](const std::string& logged) {
            return entry[0] == ':' ? logged.ends_with(entry) : logged == entry;
        });
    }

    std::vector<std::string> log;
    std::unique_ptr<EventLogControl> window;
    EventLogControl* button = nullptr;
    EventLogControl* edit = nullptr;
    std::thread ender;
    // Atomic because the ender thread writes it while the test thread reads it.
    std::atomic<bool> ended = false;
};

TEST_F(MModalAnswersTest, LoopTakesTheAnswersOfItsWindowAndOfTheNextModalWindow)
{
    struct Case {
        const char* name;
        std::vector<MModalAnswer> answers;
        std::string entry; // logged count times; ":kind" for any control
        long count;
        int32_t result;
    };
    // Traces: "aé" yields two "edit:15" entries, while U+1F600 is one character and so one
    // "edit:13" entry. In the last case the End for "other" does not match, so the loop ends on
    // "w" with 4 and one answer stays queued.
    const std::vector<Case> cases = {
        {"key", {Answer(Kind::Key, "w", "", 'A'), Answer(Kind::End, "w", "", 1)}, ":13", 1, 1},
        {"click by id", {Answer(Kind::Click, "w", "ok"), Answer(Kind::End, "w", "", 5)}, "ok:0", 1, 5},
        {"click to next", {Answer(Kind::Click, "", "ok"), Answer(Kind::End, "", "", 3)}, "ok:3", 1, 3},
        {"typed text",
         {Answer(Kind::Type, "", "edit", 0, "aé"), Answer(Kind::End, "", "", 2)},
         "edit:15",
         2,
         2},
        {"a character above U+FFFF is one key",
         {Answer(Kind::Type, "", "edit", 0, "\U0001F600"), Answer(Kind::End, "", "", 2)},
         "edit:13",
         1,
         2},
        {"another id waits", {Answer(Kind::End, "other", "", 9), Answer(Kind::End, "w", "", 4)}, "", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Reset so that a result left by the previous case cannot pass this one.
        window->SetModalResult(0);
        for (const MModalAnswer& answer : c.answers)
            MQueueModalAnswer(answer);
        system->RunModalLoop(window.get());
        EXPECT_EQ(window->GetModalResult(), c.result);
        if (!c.entry.empty()) {
            EXPECT_EQ(Count(c.entry), c.count) << testing::PrintToString(log);
        }
        EXPECT_EQ(MCountModalAnswers(), c.name == std::string("another id waits") ? 1 : 0);
        MClearModalAnswers();
        // Dispatches whatever the case left in the queue before the next case starts.
        Pump();
    }
    // Checked once after all cases: the focus rests on edit, the control the text was typed into.
    EXPECT_EQ(window->GetFocusedControl(), edit);
}

TEST_F(MModalAnswersTest, AClickRightAfterAnotherWindowWasHiddenIsNotEaten)
{
    // Hiding a window blocks input for a moment; an answer is a deliberate click after it.
    windows->BlockInput();
    ASSERT_FALSE(windows->IsInputAllowed());
    MQueueModalAnswer(Answer(Kind::Click, "w", "ok"));
    MQueueModalAnswer(Answer(Kind::End, "w", "", 1));
    system->RunModalLoop(window.get());
    EXPECT_EQ(Count("ok:0"), 1) << testing::PrintToString(log);
}

TEST_F(MModalAnswersTest, WithoutAnAnswerTheIdleHandlerRunsOnceAndTheLoopWaits)
{
    int runs = 0;
    MSetModalIdleHandler([&](MControl* idle) {
        EXPECT_EQ(idle, window.get());
        // The thread is started only on the first run, so a second run would show up in the count
        // without posting again.
        if (++runs == 1)
            EndLaterFromAnotherThread();
    });
    // Returns only on the end message from the thread, about 30 ms later; with no answers queued,
    // the idle handler must not be called again while the loop waits.
    system->RunModalLoop(window.get());
    ender.join();
    EXPECT_TRUE(ended);
    EXPECT_EQ(runs, 1);
}

TEST_F(MModalAnswersTest, WithoutAHandlerTheLoopWaitsForAPost)
{
    EndLaterFromAnotherThread();
    // With no answers and no handler, only the posted end message from the other thread ends the
    // loop.
    system->RunModalLoop(window.get());
    ender.join();
    EXPECT_TRUE(ended);
}

// An answer names first what the window offers (a control that can take the
// focus), by id, then by what it shows: a box's "Close" button comes before a
// caption bar's close control of that id, which is found only where nothing
// offered bears the name.
TEST_F(MModalAnswersTest, AnAnswerNamesWhatTheWindowOffersFirst)
{
    // Its id is "Close" but it is no tab stop, so it is not among what the window offers.
    EventLogControl* captionClose = AddChild(window.get(), "Close", MPoint(150, 0), MPoint(10, 10), &log);
    captionClose->SetTabStop(false); // as a caption bar's controls
    EventLogControl* closeButton = AddChild(window.get(), "Button0", MPoint(10, 50), MPoint(50, 30), &log);
    closeButton->SetCaption(MString("Close"), 0);
    closeButton->SetTabStop(true);
    closeButton->SetFlag(MControl::FlagReceivesInput, true);
    Pump();
    ASSERT_TRUE(closeButton->CanTakeFocus());
    EXPECT_EQ(MFindAnswerControl(window.get(), MString("Close")), closeButton);
    EXPECT_EQ(MFindAnswerControl(window.get(), MString("Button0")), closeButton);
    EXPECT_EQ(MFindAnswerControl(window.get(), MString("edit")), edit);
    EXPECT_EQ(MFindAnswerControl(window.get(), MString("ok")), button)
        << "by id where nothing offered bears it";
    EXPECT_EQ(MFindAnswerControl(window.get(), MString("missing")), nullptr);
    // Once the button is no longer a tab stop, nothing offered shows "Close", so the id match
    // comes back.
    closeButton->SetTabStop(false);
    EXPECT_EQ(MFindAnswerControl(window.get(), MString("Close")), captionClose) << "the id before a caption";
}

TEST_F(MModalAnswersTest, ClickOnAMissingControlThrows)
{
    // No End is queued, so the throw from RunModalLoop is the only way this loop ends; the
    // teardown clears the leftover answers.
    MQueueModalAnswer(Answer(Kind::Click, "w", "missing"));
    EXPECT_THROW(system->RunModalLoop(window.get()), MException);
}

} // namespace
