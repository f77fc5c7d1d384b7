/*
 * Drives the message dialog's static helpers through queued modal answers and checks what each
 * call returns and how the dialog looked when it took its first answer. Answers are queued before
 * the call as clicks, keys, an end value or an idle handler that asks the headless layer to close
 * the window; the call's modal loop then consumes them. The fixture's answer observer copies the
 * dialog into a Seen record once per run. The fixture also sets a wait cursor first, so tests can
 * see the override cleared while the dialog is open and restored afterwards. Help viewers are
 * checked through their own observers, and one test runs with no window system at all.
 */
#include "controls/dialogs/MMessageDialogWindow.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MStatic.h"
#include "controls/editors/MScroller.h"
#include "controls/editors/MViewerWindow.h"
#include "platform/window/VirtualKeys.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindowSystem.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace test;

namespace {

namespace pw = platform::window;

// Cursor id set before each dialog: getting WaitCursor back after the call shows the dialog
// restored the override it had cleared.
constexpr int32_t WaitCursor = 1;

// Every operation shows this same single-line message, so only the kind of dialog varies between
// cases.
MContent Message() { return MContent(MString("Something happened."), 0x18); }

// What the dialog looked like when it took its first answer.
struct Seen {
    std::string title;
    int32_t image = -1;
    std::vector<std::string> buttons; // "text icon value"
    std::string defaultButton;
    int32_t captionButtons = -1;
    // Starts true so that a capture that never happened cannot pass the not-resizable check.
    bool resizable = true;
    bool closeOnEscape = false;
    // -2 is the not-yet-captured marker the observer tests, so only the first answer of a run is
    // recorded.
    int32_t cursorOverride = -2;
    uint8_t textFlags = 0;
};

// QuestionYes and QuestionNo are the same question with Yes or No as the default button.
enum class Operation { Information, Error, QuestionYes, QuestionNo, Ignore };
// Click0 to Click2 must stay last and in order, because Give builds button ids from their distance
// to Click0.
enum class Input { Enter, Escape, Space, Close, Click0, Click1, Click2 };

class MMessageDialogWindowTest : public ControlWindowTest {
protected:
    MMessageDialogWindowTest()
    {
        // Resetting seen to Seen() re-arms this capture for the next dialog.
        MSetModalAnswerObserver([this](MControl* window, const MModalAnswer&) {
            if (seen.cursorOverride == -2)
                Capture(window);
        });
        windows->SetCursorOverride(WaitCursor);
    }
    ~MMessageDialogWindowTest() override { MSetModalAnswerObserver(nullptr); }

    void Capture(MControl* window)
    {
        auto* dialog = dynamic_cast<MMessageDialogWindow*>(window);
        // Help viewers also take answers through this observer; they are not message dialogs, so
        // seen stays untouched and still armed.
        if (!dialog)
            return;
        seen.title = window->GetCaption().ToUTF8();
        seen.image = dialog->GetImageStatic()->GetContent().GetData().imageId;
        seen.textFlags = dialog->GetTextStatic()->GetContent().GetTextFlags();
        for (int32_t i = 0; i < dialog->GetButtonCount(); ++i) {
            MButton* button = dialog->GetButton(i);
            const MContent content = button->GetContent();
            // Each button is recorded as text, image id and modal value joined by spaces, so a
            // button without text starts with a space.
            seen.buttons.push_back(content.GetText().ToUTF8() + " " + std::to_string(content.GetData().imageId) + " "
                                   + std::to_string(int32_t(button->GetModalValue())));
            if (button->GetFlag(MButton::FlagDefault))
                seen.defaultButton = button->GetId().ToUTF8();
        }
        seen.captionButtons = window->GetCaptionButtons();
        seen.resizable = window->GetFlag(MControl::FlagResizableX) || window->GetFlag(MControl::FlagResizableY);
        seen.closeOnEscape = window->GetFlag(MControl::FlagCloseOnEscape);
        // Read while the dialog is still open, so this is the override the dialog set, not the one
        // restored after it closes.
        seen.cursorOverride = windows->GetCursorOverride();
    }

    static void Give(Input input)
    {
        switch (input) {
        case Input::Enter:
            AnswerKey("", pw::VK_RETURN);
            break;
        case Input::Escape:
            // Escape closes only dialogs that have the close-on-Escape flag (Information and
            // Error); for those, the End queued below stays unused and the case expects one answer
            // left.
            AnswerKey("", pw::VK_ESCAPE);
            // Taken only when Escape left the dialog open.
            AnswerEnd("", MModalValue::No);
            break;
        case Input::Space:
            // Every Space row in the table expects one answer left, so in each of those dialogs
            // Space closed the dialog itself.
            AnswerKey("", pw::VK_SPACE);
            // Taken only when Space pressed nothing.
            AnswerEnd("", MModalValue::Cancel);
            break;
        case Input::Close:
            // Not a queued answer: on each idle pass the handler asks the headless layer to close
            // the dialog's native window.
            MSetModalIdleHandler([](MControl* window) {
                platform::window::headless::RequestClose(MWindowSystemMSWindows::GetHandle(window));
            });
            break;
        default:
            // E.g. Click2 is 6 - 4 = 2, giving "Button2".
            AnswerClick("", ("Button" + std::to_string(int(input) - int(Input::Click0))).c_str());
        }
    }

    // The operation's result as a number (booleans 0 or 1, nothing 0).
    static int32_t Run(Operation operation, const MString& title = MString())
    {
        // AskQuestion's bool becomes 0 or 1; AskQuestionWithIgnore's integer passes through
        // unchanged, e.g. -1 when Button2 is clicked.
        switch (operation) {
        case Operation::Information:
            MMessageDialogWindow::ShowInformation(Message(), nullptr, title);
            return 0;
        case Operation::Error:
            MMessageDialogWindow::ShowError(Message(), nullptr, title);
            return 0;
        case Operation::QuestionYes:
            return MMessageDialogWindow::AskQuestion(Message(), nullptr, true, title);
        case Operation::QuestionNo:
            return MMessageDialogWindow::AskQuestion(Message(), nullptr, false, title);
        case Operation::Ignore:
            return MMessageDialogWindow::AskQuestionWithIgnore(Message(), nullptr, title);
        }
        // Reached only for a value outside the five named operations; -99 matches no expected
        // result.
        return -99;
    }

    // The window layer blocks input for 100 ms after a modal run ends.
    void NextDialog() { RunFor(200); }

    Seen seen;
};

struct InputCase {
    Operation operation;
    Input input;
    int32_t result;
    int32_t answersLeft; // 1: Escape or Space closed the dialog, the fallback stayed queued
};

// Each case in a fresh window layer.
class MMessageDialogInput : public MMessageDialogWindowTest, public testing::WithParamInterface<InputCase> {};

TEST_P(MMessageDialogInput, OperationAnswersInput)
{
    const InputCase& c = GetParam();
    Give(c.input);
    // Give must run first: the answer or idle handler has to be queued before Run enters the modal
    // loop, which waits until it is answered.
    EXPECT_EQ(Run(c.operation), c.result);
    EXPECT_EQ(MCountModalAnswers(), c.answersLeft);
    // Whichever way the dialog closed, it must put back the wait cursor it cleared.
    EXPECT_EQ(windows->GetCursorOverride(), WaitCursor);
}

// Closing the Ignore question yields 1, like its Button0, while closing the other questions yields
// 0; questions without close-on-Escape take the queued No after Escape, so they return 0 with
// nothing left.
const InputCase inputCases[] = {
        {Operation::Information, Input::Click0, 0, 0},
        {Operation::Error, Input::Close, 0, 0},
        {Operation::Error, Input::Click0, 0, 0},
        {Operation::QuestionYes, Input::Close, 0, 0},
        {Operation::QuestionYes, Input::Click0, 1, 0},
        {Operation::QuestionYes, Input::Click1, 0, 0},
        {Operation::QuestionNo, Input::Close, 0, 0},
        {Operation::QuestionNo, Input::Click0, 1, 0},
        {Operation::QuestionNo, Input::Click1, 0, 0},
        {Operation::Ignore, Input::Close, 1, 0},
        {Operation::Ignore, Input::Click0, 1, 0},
        {Operation::Ignore, Input::Click1, 0, 0},
        {Operation::Ignore, Input::Click2, -1, 0},
        {Operation::Information, Input::Enter, 0, 0},
        {Operation::Information, Input::Escape, 0, 1},
        {Operation::Error, Input::Enter, 0, 0},
        {Operation::Error, Input::Escape, 0, 1},
        {Operation::QuestionYes, Input::Enter, 1, 0},
        {Operation::QuestionYes, Input::Escape, 0, 0},
        {Operation::QuestionNo, Input::Enter, 0, 0},
        {Operation::QuestionNo, Input::Escape, 0, 0},
        {Operation::Ignore, Input::Enter, 0, 0},
        {Operation::Ignore, Input::Escape, 0, 0},
        // Space presses the focused button, which is the default one.
        {Operation::Information, Input::Space, 0, 1},
        {Operation::QuestionYes, Input::Space, 1, 1},
        {Operation::QuestionNo, Input::Space, 0, 1},
        {Operation::Ignore, Input::Space, 0, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, MMessageDialogInput, testing::ValuesIn(inputCases));

TEST_F(MMessageDialogWindowTest, EachKindShowsItsTitlePictureAndButtons)
{
    struct Case {
        Operation operation;
        const char* title;
        int32_t image;
        std::vector<std::string> buttons;
        const char* defaultButton;
        bool closeOnEscape;
    };
    const Case cases[] = {
        {Operation::Information, "[Information]", 2, {" 49 1"}, "Button0", true},
        {Operation::Error, "[Error]", 4, {"[Close] 31 1"}, "Button0", true},
        {Operation::QuestionYes, "[Question]", 3, {"[Yes] 49 3", "[No] 50 4"}, "Button0", false},
        {Operation::QuestionNo, "[Question]", 3, {"[Yes] 49 3", "[No] 50 4"}, "Button1", false},
        {Operation::Ignore, "[Question]", 3, {"[Yes] 49 3", "[No] 50 4", "[Ignore] 36 1"}, "Button1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each kind runs twice, once without and once with a caller title, which replaces the
        // bracketed default.
        for (bool given : {false, true}) {
            seen = Seen();
            // Every kind has a Button0, so this queued click always ends the dialog.
            AnswerClick("", "Button0");
            Run(c.operation, given ? MString("Given") : MString());
            NextDialog();
            EXPECT_EQ(seen.title, given ? "Given" : c.title);
            EXPECT_EQ(seen.image, c.image);
            EXPECT_EQ(seen.buttons, c.buttons);
            EXPECT_EQ(seen.defaultButton, c.defaultButton);
            EXPECT_EQ(seen.closeOnEscape, c.closeOnEscape);
            EXPECT_EQ(seen.captionButtons, 0);
            EXPECT_FALSE(seen.resizable);
            // Captured inside the dialog: -1 shows the fixture's wait cursor was cleared while the
            // dialog was open.
            EXPECT_EQ(seen.cursorOverride, -1);
            // Message() passes 0x18 and the dialog shows 8, whereas the dialog built directly in
            // the next test keeps its 0x10.
            EXPECT_EQ(seen.textFlags, 8) << "a single-line message wraps";
        }
    }
}

TEST_F(MMessageDialogWindowTest, DialogStartsAQuarterOfThePrimaryWorkAreaWideAndKeepsOtherTextFlags)
{
    // Taken in unscaled units and compared after ScaleX; e.g. a 1920-wide work area gives 480
    // before scaling.
    const int32_t quarter = system->GetWorkArea(nullptr).GetWidth() / 4;
    // Built directly, asking for 9 buttons with 12 as the default index and text flags 0x10.
    MMessageDialogWindow dialog(nullptr, MString("t"), 9, 12, MContent(MString("x"), 0x10),
                                MContent(MStdBitmap::Notice, 0));
    EXPECT_EQ(dialog.GetWidth(), dialog.ScaleX(quarter));
    EXPECT_EQ(dialog.GetHeight(), 1);
    EXPECT_EQ(dialog.GetButtonCount(), MMessageDialogWindow::MaxButtons) << "clamped to the button array";
    for (int32_t i = 0; i < dialog.GetButtonCount(); ++i)
        EXPECT_FALSE(dialog.GetButton(i)->GetFlag(MButton::FlagDefault)) << "no button has index 12";
    EXPECT_EQ(dialog.GetTextStatic()->GetContent().GetTextFlags(), 0x10);
    // A message dialog does not save its window state.
    EXPECT_FALSE(dialog.GetFlag(MControl::FlagAutoSaveState));
}

TEST_F(MMessageDialogWindowTest, HelpViewersPutGenerateFirstAndAnswerTrueOnlyThroughIt)
{
    std::vector<std::string> row;
    int32_t minWidth = 0;
    bool autoSave = true;
    std::string title;
    // Replaces the fixture's observer; the static_cast assumes every modal window answered in this
    // test is a viewer.
    MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
        auto* viewer = static_cast<MViewerWindow*>(window);
        row.clear();
        for (MControl* c : window->GetChildren())
            if (dynamic_cast<MButton*>(c))
                row.push_back(c->GetId().ToUTF8());
        // Captured while the viewer is open; only the values from the last answer of each call
        // survive into the checks below.
        minWidth = window->GetMinClientSize().x;
        autoSave = window->GetFlag(MControl::FlagAutoSaveState);
        title = window->GetCaption().ToUTF8();
        EXPECT_NE(viewer->GetViewer(), nullptr);
        EXPECT_EQ(windows->GetCursorOverride(), -1);
    });

    // The viewer's own button ids are used here, Generate and okbutton, not the ButtonN ids of
    // message dialogs.
    AnswerClick("", "Generate");
    EXPECT_TRUE(MMessageDialogWindow::ShowHelpTextWithBrowserButton(Message(), nullptr));
    EXPECT_EQ(title, "[Information]");
    EXPECT_EQ(minWidth, 400);
    EXPECT_FALSE(autoSave);
    NextDialog();

    AnswerClick("", "okbutton");
    EXPECT_FALSE(MMessageDialogWindow::ShowHelpTextWithBrowserButton(Message(), nullptr, MString("Help")));
    EXPECT_EQ(title, "Help");
    NextDialog();

    // Closing the native window also gives false; the handler is removed right after, so later
    // calls are answered only by queued clicks.
    MSetModalIdleHandler([](MControl* window) {
        platform::window::headless::RequestClose(MWindowSystemMSWindows::GetHandle(window));
    });
    EXPECT_FALSE(MMessageDialogWindow::ShowHelpTextWithBrowserButton(Message(), nullptr));
    MSetModalIdleHandler(nullptr);
    NextDialog();

    AnswerClick("", "okbutton");
    MMessageDialogWindow::ShowHelpText(Message(), nullptr);
    // row holds the last viewer's button ids in child order, and the plain help text has no
    // Generate among them.
    EXPECT_THAT(row, testing::Not(testing::Contains("Generate")));
    EXPECT_EQ(windows->GetCursorOverride(), WaitCursor);
}

TEST_F(MMessageDialogWindowTest, GenerateComesBeforeOkInTheButtonRow)
{
    MViewerWindow* viewer = nullptr;
    std::vector<int32_t> xs;
    MSetModalAnswerObserver([&](MControl* window, const MModalAnswer&) {
        viewer = static_cast<MViewerWindow*>(window);
        MControl* generate = nullptr;
        for (MControl* c : window->GetChildren())
            if (c->GetId() == MString("Generate"))
                generate = c;
        // An ASSERT inside the lambda only leaves the lambda; xs then stays empty and the size
        // check below fails instead.
        ASSERT_NE(generate, nullptr);
        // Horizontal origins in window coordinates, Generate first and then the OK button.
        xs = {generate->GetOriginInWindow().x, viewer->GetButtonRow().ok->GetOriginInWindow().x};
    });
    AnswerClick("", "okbutton");
    MMessageDialogWindow::ShowHelpTextWithBrowserButton(Message(), nullptr);
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_LT(xs[0], xs[1]);
}

TEST_F(MMessageDialogWindowTest, NoStateFileIsWrittenForAHelpViewer)
{
    AnswerClick("", "okbutton");
    MMessageDialogWindow::ShowHelpText(Message(), nullptr);
    // A probe viewer built with the same message reports which state file such a viewer would use.
    MViewerWindow probe(nullptr, MString("help"), Message(), MString());
    const MString file = probe.GetStateFileName();
    // An empty name means there is no state file to look for.
    if (!file.IsEmpty()) {
        EXPECT_FALSE(std::filesystem::exists(file.ToUTF8()));
    }
}

// A window manager with a style but no window system: the modal run answers at once.
TEST(MMessageDialogWindowWithoutWindowSystem, QuestionsTakeTheirCancelAnswers)
{
    // A local manager without a window system; as the checks show, each modal call answers at once
    // with its cancel value: false for questions and help, 1 for the Ignore question.
    MWindows windows;
    windows.SetStyle(std::make_unique<RecordingStyle>());
    // Made global so the static helpers find it, and reset at the end so no later test reaches
    // this stack object.
    MWindows::SetGlobal(&windows);
    MMessageDialogWindow::ShowInformation(Message(), nullptr);
    MMessageDialogWindow::ShowError(Message(), nullptr);
    EXPECT_FALSE(MMessageDialogWindow::AskQuestion(Message(), nullptr, true));
    EXPECT_EQ(MMessageDialogWindow::AskQuestionWithIgnore(Message(), nullptr), 1);
    EXPECT_FALSE(MMessageDialogWindow::ShowHelpTextWithBrowserButton(Message(), nullptr));
    MWindows::SetGlobal(nullptr);
}

} // namespace
