/*
 * Fixture and helpers for control tests on the headless window layer. The fixture starts the
 * layer, a global MWindows with a RecordingStyle, and a translation dictionary that wraps each
 * listed text in brackets. Tests drive controls either by dispatching system events straight to a
 * window (Press, Release, Move, KeyDown, KeyUp) or by feeding native input to the headless
 * back-end and pumping (the Native functions). PaintRecorded captures a control's painting as
 * RecordingDrawer lines, the Answer functions queue scripted replies for modal windows, and RunFor
 * advances time through a native timer.
 */
#include "tests/support/ui/ControlWindowTest.h"

#include "foundation/events/MEvent.h"
#include "foundation/text/MTranslation.h"
#include "foundation/text/MTranslationDictionary.h"
#include "platform/window/WindowSystem.h"
// Its environment keeps the font engine up for the whole program.
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/support/graphics/RecordingDrawer.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/window/MModalAnswers.h"
#include "ui/window/MWindowsModule.h"

namespace test {

namespace pw = platform::window;

namespace {

// The texts the standard controls translate.
constexpr const char* dictionaryTexts[] = {
    "Ok",
    "Cancel",
    "Close",
    "Yes",
    "No",
    "Process",
    "<name><img icon=collapse> Collapse button</name> minimizes or enlarges the panel to save space for "
    "other "
    "editors.",
    // Message dialogs, help viewers and the progress window.
    "Information",
    "Error",
    "Question",
    "Ignore",
    "Display in web browser",
    "Wait please...",
    "Elapsed: {0}\nEstimated: {1}\nRemaining: {2}",
    "Processing has been cancelled.",
    "Are you sure you want to cancel the operation?",
    "Previous",
    "Next",
    "Finish",
    "Zoomer",
    "Piano",
    "Vector editor",
    // The help popup.
    "Sorry, no help is defined for this control.",
    "Control meaning",
    "General control usage",
    "Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key is captured by "
    "another application, try using Ctrl+F1 or Ctrl+H.",
    // Value controls.
    "Enter new value",
    "Enter new maximum value",
    // The directory tree and its dialog.
    "Root",
    "Create",
    "Rename",
    "Delete",
    "Enter new directory name",
    "Rename directory \"{0}\" to",
    "Are you sure you want to delete directory \"{0}\" and all subdirectories?",
    "Invalid directory name \"{0}\".",
    "Documents",
    "Home",
    "Desktop",
    "Downloads",
    "My Music",
    "My Video",
    "My Pictures",
};

// Maps each listed text to its bracketed form through Translated, so "Ok" becomes "[Ok]" and a
// test can tell translated text from untranslated text.
MTranslationDictionary* MakeDictionary()
{
    auto* dictionary = new MTranslationDictionary;
    for (const char* text : dictionaryTexts)
        dictionary->Add(MString(text), MString(), MString::FromUTF8(Translated(text)));
    return dictionary;
}

// Bundles the arguments into an MModalAnswer, converting the C strings from UTF-8; the callers
// below pass 0 or "" for the fields they do not use.
MModalAnswer Answer(MModalAnswer::Kind kind, const char* window, const char* control, int32_t value,
                    const char* text)
{
    return MModalAnswer {kind, MString::FromUTF8(window), MString::FromUTF8(control), value,
                         MString::FromUTF8(text)};
}

} // namespace

InputLogControl::InputLogControl(MControl* parent, const char* id, std::vector<std::string>* log)
    : MControl(parent, MString::FromUTF8(id)),
      log_(log)
{
}

int32_t InputLogControl::OnSystemEvent(const MSystemEvent& event)
{
    // Mouse enter and leave are not logged. Other events log as "id:kind", and key events also
    // append ":keyCode".
    if (log_ && event.kind != MSystemEvent::MouseEnter && event.kind != MSystemEvent::MouseLeave) {
        std::string line = GetId().ToUTF8() + ":" + std::to_string(event.kind);
        if (event.IsKey())
            line += ":" + std::to_string(event.keyCode);
        log_->push_back(line);
    }
    // The base handler always runs; a nonzero answer set by the test replaces its result.
    const int32_t base = MControl::OnSystemEvent(event);
    return answer ? answer : base;
}

std::string Translated(const std::string& text) { return "[" + text + "]"; }

void AnswerClick(const char* window, const char* control)
{
    // Each Answer function queues one reply for the modal window named by window. Key carries the
    // virtual key in value, and End carries the modal value as an integer.
    MQueueModalAnswer(Answer(MModalAnswer::Kind::Click, window, control, 0, ""));
}
void AnswerKey(const char* window, int32_t virtualKey)
{
    MQueueModalAnswer(Answer(MModalAnswer::Kind::Key, window, "", virtualKey, ""));
}
void AnswerType(const char* window, const char* control, const char* text)
{
    MQueueModalAnswer(Answer(MModalAnswer::Kind::Type, window, control, 0, text));
}
void AnswerEnd(const char* window, MModalValue value)
{
    MQueueModalAnswer(Answer(MModalAnswer::Kind::End, window, "", int32_t(value), ""));
}

ControlWindowTest::ControlWindowTest()
{
    // EXPECT_TRUE records a failure but lets the constructor go on.
    EXPECT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    MGetWindowsSwitches() = MWindowsSwitches();
    MGetWindowsSwitches().openGL = false;
    windows = std::make_unique<MWindows>();
    windows->CreateWindowSystem();
    // The raw style pointer is taken before ownership moves into windows, so tests can inspect the
    // recording style for as long as windows lives.
    auto recording = std::make_unique<RecordingStyle>();
    style = recording.get();
    windows->SetStyle(std::move(recording));
    MWindows::SetGlobal(windows.get());
    // The window system is cast to the MSWindows one; Pump goes through this pointer.
    system = static_cast<MWindowSystemMSWindows*>(windows->GetWindowSystem());
    MSetTranslationDictionary(MakeDictionary());
}

ControlWindowTest::~ControlWindowTest()
{
    // Modal answers and the idle handler are cleared first so that none outlives the test.
    MClearModalAnswers();
    MSetModalIdleHandler(nullptr);
    // Notifications still queued for controls of this test go with them.
    Deliver();
    // windows is destroyed before the global pointer is cleared, and the platform layer shuts down
    // last.
    windows.reset();
    MWindows::SetGlobal(nullptr);
    MGetWindowsSwitches() = MWindowsSwitches();
    MSetTranslationDictionary(nullptr);
    pw::Shutdown();
}

void ControlWindowTest::PrepareWindow(MControl* window, const char* id, MPoint size)
{
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString::FromUTF8(id), true, MPoint(100, 100), size);
}

void ControlWindowTest::ShowWindow(MControl* window)
{
    window->Show();
    window->Relayout();
    Pump();
}

MSystemEvent ControlWindowTest::EventAt(int32_t kind, MControl* control, std::optional<MPoint> point)
{
    // Without a point the event lands on the control's centre, for example (20,10) on a 40x20
    // control; the local point is then turned into window coordinates.
    const MPoint local = point ? *point : MPoint(control->GetWidth() / 2, control->GetHeight() / 2);
    return MSystemEvent(kind, control->ControlToWindow(local), 0);
}

int32_t ControlWindowTest::Press(MControl* control, std::optional<MPoint> point)
{
    // Dispatches directly to the control's window, bypassing the native message queue, and returns
    // the dispatch result.
    return control->GetWindow()->DispatchSystemEvent(EventAt(MSystemEvent::LeftDown, control, point));
}

int32_t ControlWindowTest::Release(MControl* control, std::optional<MPoint> point)
{
    return control->GetWindow()->DispatchSystemEvent(EventAt(MSystemEvent::LeftUp, control, point));
}

int32_t ControlWindowTest::Move(MControl* control, std::optional<MPoint> point)
{
    return control->GetWindow()->DispatchSystemEvent(EventAt(MSystemEvent::MouseMove, control, point));
}

void ControlWindowTest::Click(MControl* control, std::optional<MPoint> point)
{
    // Release goes to the same point, and no messages are pumped between the two.
    Press(control, point);
    Release(control, point);
}

int32_t ControlWindowTest::KeyDown(MControl* control, int32_t virtualKey)
{
    // Only the position of a centred event is used; the key event itself is built with
    // MSystemEvent::Key.
    const MSystemEvent at = EventAt(MSystemEvent::KeyDown, control, std::nullopt);
    return control->GetWindow()->DispatchSystemEvent(
        MSystemEvent::Key(MSystemEvent::KeyDown, at.position, 0, virtualKey));
}

int32_t ControlWindowTest::KeyUp(MControl* control, int32_t virtualKey)
{
    const MSystemEvent at = EventAt(MSystemEvent::KeyUp, control, std::nullopt);
    return control->GetWindow()->DispatchSystemEvent(
        MSystemEvent::Key(MSystemEvent::KeyUp, at.position, 0, virtualKey));
}

MPoint ControlWindowTest::ScreenPoint(MControl* control, std::optional<MPoint> point)
{
    // Kind 0 serves only to get EventAt's window point, which is then mapped through the native
    // handle to screen coordinates.
    const MPoint client = EventAt(0, control, point).position;
    const pw::Point screen = pw::ClientToScreen(MWindowSystemMSWindows::GetHandle(control->GetWindow()),
                                                pw::Point {client.x, client.y});
    return MPoint(screen.x, screen.y);
}

namespace {
pw::Point Native(MPoint p) { return pw::Point {p.x, p.y}; }
} // namespace

void ControlWindowTest::NativeMove(MControl* control, std::optional<MPoint> point)
{
    // Native input goes through the headless back-end and is followed by Pump, so the control
    // receives the messages the platform generates.
    pw::headless::MovePointer(Native(ScreenPoint(control, point)));
    Pump();
}

void ControlWindowTest::NativePress(MControl* control, std::optional<MPoint> point)
{
    pw::headless::Press(pw::headless::MouseButton::Left, Native(ScreenPoint(control, point)));
    Pump();
}

void ControlWindowTest::NativeRelease(MControl* control, std::optional<MPoint> point)
{
    pw::headless::Release(pw::headless::MouseButton::Left, Native(ScreenPoint(control, point)));
    Pump();
}

void ControlWindowTest::NativeClick(MControl* control, std::optional<MPoint> point)
{
    pw::headless::Click(pw::headless::MouseButton::Left, Native(ScreenPoint(control, point)));
    Pump();
}

void ControlWindowTest::NativeKey(MControl* window, int32_t virtualKey)
{
    // Focus is given to the control's native window first so the key messages go there; down and
    // up are both sent before a single pump.
    pw::headless::SetSystemFocus(MWindowSystemMSWindows::GetHandle(window->GetWindow()));
    pw::headless::KeyDown(virtualKey);
    pw::headless::KeyUp(virtualKey);
    Pump();
}

std::vector<std::string> ControlWindowTest::PaintRecorded(MControl* control)
{
    // The recording drawer sits inside a style drawer, so the log shows the primitives the style
    // turns the control's painting into; the background is painted before the control itself.
    RecordingDrawer recording(control->GetWidth(), control->GetHeight());
    MDrawerUsingStyle<MDrawer> drawer(control, control->GetStyle());
    drawer.SetInner(&recording);
    control->PaintBackground(drawer);
    control->Paint(drawer);
    return recording.log;
}

// Runs the global event processor's queued events, such as pending notifications.
void ControlWindowTest::Deliver() { MEventProcessor::GetGlobal()->ProcessEvents(); }

void ControlWindowTest::Pump()
{
    // Drains native messages until a pass handles none.
    while (system->ProcessPendingMessages(0) > 0) {}
}

uint64_t ControlWindowTest::Now() { return pw::headless::GetClock().Milliseconds(); }

void ControlWindowTest::RunFor(uint64_t milliseconds)
{
    Pump();
    // A hidden background window's timer (id 1) marks the end. Messages are dispatched as they
    // arrive until that timer fires, then the window is destroyed and any remaining messages are
    // pumped. The loop also ends if GetMessage returns false.
    const pw::WindowHandle stopper = pw::CreateBackgroundWindow();
    pw::SetTimer(stopper, 1, uint32_t(milliseconds), nullptr);
    pw::Message message;
    while (pw::GetMessage(message, nullptr, 0, 0)) {
        if (message.window == stopper && message.message == pw::WM_TIMER)
            break;
        pw::DispatchMessage(message);
    }
    pw::DestroyWindow(stopper);
    Pump();
}

} // namespace test
