/*
 * Drives the headless window backend through the HeadlessWindows fixture and checks which window
 * messages reach window procedures, in what order and with what parameters. Input is injected with
 * the headless helpers: clicks, pointer moves, keys, wheel, system focus, close requests and file
 * drops. The test clock is advanced to set timing, PumpReady delivers queued messages, and the
 * logged entries or raw messages are compared with expected lists. Tests that loop over cases
 * either destroy each case's window or call Shutdown and SetUp between cases.
 */
#include "tests/platform/window/WindowTestSupport.h"

#include <gmock/gmock.h>

#include <functional>

using testing::ElementsAre;
using testing::ElementsAreArray;

namespace test {

namespace {

using pw::headless::MouseButton;
namespace headless = pw::headless;

// An empty subclass that groups these tests under their own name while reusing the fixture's
// headless setup.
class WindowInput : public HeadlessWindows {};

// The cases pin the double-click rules. A second press of the same button after 499 ms and within
// two pixels counts, while 500 ms or three pixels away does not. Another button does not count
// either, a third press starts over, and a window of the Plain class gets plain presses.
TEST_F(WindowInput, DoubleClicks)
{
    struct Press {
        uint64_t delay; // milliseconds after the previous press
        pw::Point at;
        MouseButton button = MouseButton::Left;
    };
    struct Case {
        const char* name;
        const char* className;
        std::vector<Press> presses;
        std::vector<std::string> expected; // the press messages only
    };
    const Case cases[] = {
        {"quick second press",
         "Recorder",
         {{0, {10, 10}}, {499, {10, 10}}},
         {"W:LBUTTONDOWN", "W:LBUTTONDBLCLK"}},
        {"too slow", "Recorder", {{0, {10, 10}}, {500, {10, 10}}}, {"W:LBUTTONDOWN", "W:LBUTTONDOWN"}},
        {"two pixels away",
         "Recorder",
         {{0, {10, 10}}, {100, {12, 8}}},
         {"W:LBUTTONDOWN", "W:LBUTTONDBLCLK"}},
        {"three pixels away",
         "Recorder",
         {{0, {10, 10}}, {100, {13, 10}}},
         {"W:LBUTTONDOWN", "W:LBUTTONDOWN"}},
        {"another button",
         "Recorder",
         {{0, {10, 10}}, {100, {10, 10}, MouseButton::Right}},
         {"W:LBUTTONDOWN", "W:RBUTTONDOWN"}},
        {"right and middle double clicks",
         "Recorder",
         {{0, {10, 10}, MouseButton::Right},
          {100, {10, 10}, MouseButton::Right},
          {600, {10, 10}, MouseButton::Middle},
          {100, {10, 10}, MouseButton::Middle}},
         {"W:RBUTTONDOWN", "W:RBUTTONDBLCLK", "W:MBUTTONDOWN", "W:MBUTTONDBLCLK"}},
        {"a third press is a press",
         "Recorder",
         {{0, {10, 10}}, {100, {10, 10}}, {100, {10, 10}}},
         {"W:LBUTTONDOWN", "W:LBUTTONDBLCLK", "W:LBUTTONDOWN"}},
        {"class without double clicks",
         "Plain",
         {{0, {10, 10}}, {100, {10, 10}}},
         {"W:LBUTTONDOWN", "W:LBUTTONDOWN"}},
    };
    for (const Case& c : cases) {
        pw::WindowHandle window = MakeWindow("W", {0, 0, 100, 100}, c.className);
        pw::SetFocus(window);
        // The first press of each case comes 1000 ms after anything earlier, and each later press
        // comes its own delay after the one before.
        headless::GetClock().Advance(1000);
        for (const Press& press : c.presses) {
            headless::GetClock().Advance(press.delay);
            headless::Click(press.button, press.at);
        }
        PumpReady();
        std::vector<std::string> presses;
        // Only downs and double clicks are kept; the moves and button-ups that Click also produces
        // are filtered out.
        for (const std::string& entry : TakeLog())
            if (entry.find("DOWN") != std::string::npos || entry.find("DBLCLK") != std::string::npos)
                presses.push_back(entry);
        EXPECT_THAT(presses, ElementsAreArray(c.expected)) << c.name;
        pw::DestroyWindow(window);
    }
}

// A, focused last, is on top. The click at (120, 120) lies inside B alone, so B is activated and
// gets focus before its mouse messages.
TEST_F(WindowInput, PressOnAnInactiveWindowActivatesItFirst)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::WindowHandle b = MakeWindow("B", {50, 50, 150, 150});
    pw::SetFocus(a); // raises A above B
    EXPECT_THAT(TakeLog(), ElementsAre("A:SETFOCUS"));
    headless::Click(MouseButton::Left, {120, 120});
    PumpReady();
    EXPECT_THAT(TakeLog(),
                ElementsAre("A:KILLFOCUS", "B:SETFOCUS", "B:MOUSEMOVE", "B:LBUTTONDOWN", "B:LBUTTONUP"));
    EXPECT_EQ(pw::GetFocus(), b);
    EXPECT_EQ(pw::GetForegroundWindow(), b);

    // Activation raised B: where both overlap, B is hit now, and is active already.
    headless::GetClock().Advance(1000);
    // (60, 60) lies in both windows. B gets the press because activation raised it, and no focus
    // messages appear because B is active already.
    headless::Press(MouseButton::Left, {60, 60});
    PumpReady();
    EXPECT_THAT(TakeLog(), ElementsAre("B:MOUSEMOVE", "B:LBUTTONDOWN"));

    // The focus messages name the other window.
    pw::SetFocus(a);
    // Raw holds just the two focus messages from SetFocus(a); each one's wParam is the handle of
    // the other window.
    ASSERT_EQ(MessageLog::Raw().size(), 2u);
    EXPECT_EQ(MessageLog::Raw()[0].wParam, pw::WPARAM(a)) << "KILLFOCUS names the window that gains it";
    EXPECT_EQ(MessageLog::Raw()[1].wParam, pw::WPARAM(b)) << "SETFOCUS names the window that lost it";
}

// Window A covers (0,0)-(100,100) and Other covers (200,0)-(300,100), so x = 150 is over no window
// and x = 250 is over Other. Each action also gets a callback that pumps.
TEST_F(WindowInput, CaptureAndLeaveSequences)
{
    struct Case {
        const char* name;
        std::function<void(pw::WindowHandle a, const std::function<void()>& pump)> actions;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"leave once when the pointer goes",
         [](pw::WindowHandle a, const std::function<void()>&) {
             headless::MovePointer({10, 10});
             pw::TrackMouseLeave(a);
             headless::MovePointer({150, 10});
             headless::MovePointer({10, 10});
             // This second exit adds nothing, because the leave at the first exit ended the
             // tracking.
             headless::MovePointer({150, 10});
         },
         {"A:MOUSEMOVE", "A:MOUSELEAVE", "A:MOUSEMOVE"}},
        {"tracking while outside leaves at once",
         [](pw::WindowHandle a, const std::function<void()>&) {
             headless::MovePointer({150, 10});
             // Tracking starts with the pointer already outside A, so the leave is posted at once.
             pw::TrackMouseLeave(a);
         },
         {"A:MOUSELEAVE"}},
        {"moving onto another window leaves first",
         [](pw::WindowHandle a, const std::function<void()>&) {
             headless::MovePointer({10, 10});
             pw::TrackMouseLeave(a);
             // Moving from A straight onto Other posts A's leave before Other's move.
             headless::MovePointer({250, 10});
         },
         {"A:MOUSEMOVE", "A:MOUSELEAVE", "Other:MOUSEMOVE"}},
        {"capture gets the moves outside the window",
         [](pw::WindowHandle a, const std::function<void()>& pump) {
             headless::MovePointer({10, 10});
             // The first move is delivered before the capture starts. The two moves under capture
             // then arrive as one A:MOUSEMOVE, sent to A although the pointer ends over Other.
             pump();
             pw::SetCapture(a);
             headless::MovePointer({150, 10});
             headless::MovePointer({250, 10}); // over Other
         },
         {"A:MOUSEMOVE", "A:MOUSEMOVE"}},
        {"leave held back until the capture ends",
         [](pw::WindowHandle a, const std::function<void()>& pump) {
             headless::MovePointer({10, 10});
             pw::TrackMouseLeave(a);
             pw::SetCapture(a);
             headless::MovePointer({150, 10});
             pump();
             headless::MovePointer({160, 10});
             pump();
             // Under capture, the pointer being outside A posts no leave. Releasing sends
             // CAPTURECHANGED and only then the held-back MOUSELEAVE.
             pw::ReleaseCapture();
         },
         {"A:MOUSEMOVE", "A:MOUSEMOVE", "A:CAPTURECHANGED", "A:MOUSELEAVE"}},
        {"release back inside keeps the tracking",
         [](pw::WindowHandle a, const std::function<void()>& pump) {
             headless::MovePointer({10, 10});
             pw::TrackMouseLeave(a);
             pw::SetCapture(a);
             headless::MovePointer({150, 10});
             pump();
             headless::MovePointer({20, 10});
             // The pointer is back inside A when the capture ends, so no leave is sent and
             // tracking stays on; the later exit gives the leave.
             pw::ReleaseCapture();
             pump();
             headless::MovePointer({150, 10});
         },
         {"A:MOUSEMOVE", "A:CAPTURECHANGED", "A:MOUSEMOVE", "A:MOUSELEAVE"}},
    };
    for (const Case& c : cases) {
        pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
        MakeWindow("Other", {200, 0, 300, 100});
        c.actions(a, [this] { PumpReady(); });
        PumpReady();
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.expected)) << c.name;
        // Shutdown and then SetUp start each case with no windows, capture or tracking left over
        // from the case before.
        pw::Shutdown();
        SetUp();
    }
}

// A's client origin is its screen corner (100, 100), so a captured move to (90, 80) is (-10, -20)
// in client coordinates, and the packed lParam must keep the sign.
TEST_F(WindowInput, CapturedMovesCarryNegativeClientCoordinates)
{
    pw::WindowHandle a = MakeWindow("A", {100, 100, 200, 200});
    headless::MovePointer({150, 150});
    PumpReady();
    pw::SetCapture(a);
    headless::MovePointer({90, 80});
    PumpReady();
    ASSERT_EQ(MessageLog::Raw().size(), 2u);
    // Raw()[1] is the move made while A held the capture.
    EXPECT_EQ(pw::PointFromParam(MessageLog::Raw()[1].lParam), (pw::Point {-10, -20}));
    EXPECT_EQ(pw::ScreenToClient(a, {90, 80}), (pw::Point {-10, -20}));
    EXPECT_EQ(pw::ClientToScreen(a, {-10, -20}), (pw::Point {90, 80}));
}

// SetCapture returns the window that held the capture and sends it CAPTURECHANGED. Destroying the
// capturing window sends CAPTURECHANGED before DESTROY and leaves no capture.
TEST_F(WindowInput, SecondCaptureTellsTheFirstWindow)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    pw::WindowHandle b = MakeWindow("B", {200, 0, 300, 100});
    pw::SetCapture(a);
    EXPECT_EQ(pw::SetCapture(b), a);
    EXPECT_THAT(TakeLog(), ElementsAre("A:CAPTURECHANGED"));
    pw::DestroyWindow(b);
    EXPECT_THAT(TakeLog(), ElementsAre("B:CAPTURECHANGED", "B:DESTROY"));
    EXPECT_EQ(pw::GetCapture(), nullptr);
}

// Moves queued back to back merge into one MOUSEMOVE at the last position, but a posted message
// between them keeps them apart in order. A move to the position already held posts nothing.
TEST_F(WindowInput, MovesCoalesceAndTheMoveFilterRemovesThem)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    headless::MovePointer({1, 1});
    headless::MovePointer({2, 2});
    headless::MovePointer({3, 3});
    pw::PostMessage(a, pw::WM_USER, 0, 0);
    headless::MovePointer({4, 4});
    headless::MovePointer({4, 4}); // no change: no message
    PumpReady();
    ASSERT_THAT(MessageLog::Entries(), ElementsAre("A:MOUSEMOVE", "A:USER+0", "A:MOUSEMOVE"));
    EXPECT_EQ(pw::PointFromParam(MessageLog::Raw()[0].lParam), (pw::Point {3, 3}))
        << "the last position wins";
    TakeLog();

    headless::MovePointer({5, 5});
    pw::PostMessage(a, pw::WM_USER, 0, 0);
    pw::SetCursorPos({6, 6}); // moving the cursor queues a move too
    pw::Message message;
    // PM_REMOVE over a range of MOUSEMOVE alone removes every queued move, the one from
    // SetCursorPos included. The posted USER message stays, and so does the new cursor position.
    while (pw::PeekMessage(message, nullptr, pw::WM_MOUSEMOVE, pw::WM_MOUSEMOVE, pw::PM_REMOVE)) {}
    PumpReady();
    EXPECT_THAT(TakeLog(), ElementsAre("A:USER+0"));
    EXPECT_EQ(pw::GetCursorPos(), (pw::Point {6, 6}));
}

TEST_F(WindowInput, MouseMessageParameters)
{
    pw::WindowHandle a = MakeWindow("A", {100, 100, 200, 200});
    pw::SetFocus(a);
    TakeLog();
    headless::KeyDown(pw::VK_SHIFT);
    headless::Press(MouseButton::Left, {110, 120});
    headless::Wheel(-2, {111, 120});
    headless::Release(MouseButton::Left, {111, 120});
    PumpReady();
    const auto& raw = MessageLog::Raw();
    // Of the six raw messages, indices 2, 4 and 5 are the button down, the wheel and the button
    // up.
    ASSERT_EQ(raw.size(), 6u);
    EXPECT_EQ(raw[2].message, pw::WM_LBUTTONDOWN);
    // wParam carries MK_ flags for the buttons and keys down at that message, the button just
    // pressed included.
    EXPECT_EQ(raw[2].wParam, pw::MK_LBUTTON | pw::MK_SHIFT);
    EXPECT_EQ(pw::PointFromParam(raw[2].lParam), (pw::Point {10, 20}));
    EXPECT_EQ(raw[4].message, pw::WM_MOUSEWHEEL);
    // The wheel delta sits in the high word: -2 notches give -240, so one notch is 120. The low
    // word holds the same MK_ flags as the press.
    EXPECT_EQ(int16_t(raw[4].wParam >> 16), -240);
    EXPECT_EQ(raw[4].wParam & 0xFFFF, pw::MK_LBUTTON | pw::MK_SHIFT);
    EXPECT_EQ(pw::PointFromParam(raw[4].lParam), (pw::Point {111, 120}))
        << "wheel positions are screen positions";
    EXPECT_EQ(raw[5].message, pw::WM_LBUTTONUP);
    // After the release, only Shift is left in the flags.
    EXPECT_EQ(raw[5].wParam, pw::MK_SHIFT);
    EXPECT_TRUE(pw::IsKeyDown(pw::VK_SHIFT));
    EXPECT_FALSE(pw::IsKeyDown(pw::VK_LBUTTON));
}

// Each case creates a popup at (10, 20) sized 30x40 and clears the log first, so only the action's
// own messages are compared.
TEST_F(WindowInput, SentMoveAndSizeOrder)
{
    struct Case {
        const char* name;
        std::function<void(pw::WindowHandle)> action;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"first show: size, then move",
         [](pw::WindowHandle w) { pw::ShowWindow(w, pw::SW_SHOWNOACTIVATE); },
         {"W:SIZE", "W:MOVE"}},
        {"show with activation focuses",
         [](pw::WindowHandle w) { pw::ShowWindow(w, pw::SW_SHOW); },
         {"W:SIZE", "W:MOVE", "W:SETFOCUS"}},
        {"move and size: move, then size",
         [](pw::WindowHandle w) { pw::SetWindowPos(w, 5, 6, 70, 80, 0); },
         {"W:MOVE", "W:SIZE"}},
        {"move only",
         [](pw::WindowHandle w) { pw::SetWindowPos(w, 5, 6, 0, 0, pw::SWP_NOSIZE); },
         {"W:MOVE"}},
        {"size only",
         [](pw::WindowHandle w) { pw::SetWindowPos(w, 0, 0, 7, 8, pw::SWP_NOMOVE); },
         {"W:SIZE"}},
        {"no change sends nothing", [](pw::WindowHandle w) { pw::SetWindowPos(w, 10, 20, 30, 40, 0); }, {}},
        {"minimise and restore",
         [](pw::WindowHandle w) {
             pw::ShowWindow(w, pw::SW_SHOWNOACTIVATE);
             pw::ShowWindow(w, pw::SW_MINIMIZE);
             pw::ShowWindow(w, pw::SW_RESTORE);
         },
         {"W:SIZE", "W:MOVE", "W:SIZE", "W:SIZE", "W:SETFOCUS"}},
    };
    for (const Case& c : cases) {
        // The window is created at the very position and size that the no-change case sets again,
        // which is why that case sends nothing.
        pw::WindowHandle w = pw::CreateWindow("Recorder", "W", 0, pw::WS_POPUP, 10, 20, 30, 40);
        MessageLog::Clear();
        c.action(w);
        std::vector<std::string> log;
        for (const std::string& entry : TakeLog())
            log.push_back("W" + entry.substr(entry.find(':')));
        EXPECT_THAT(log, ElementsAreArray(c.expected)) << c.name;
        pw::DestroyWindow(w);
    }
}

TEST_F(WindowInput, ParametersOfSentSizeAndMove)
{
    pw::WindowHandle w = pw::CreateWindow("Recorder", "W", 0, pw::WS_POPUP, -10, 20, 300, 400);
    pw::ShowWindow(w, pw::SW_SHOWNOACTIVATE);
    const auto& raw = MessageLog::Raw();
    ASSERT_EQ(raw.size(), 3u); // CREATE, SIZE, MOVE
    // SIZE packs the width in the low word and the height in the high one, 300 | (400 << 16). MOVE
    // holds the position, whose x is negative here.
    EXPECT_EQ(raw[1].lParam, pw::LPARAM(300 | (400 << 16)));
    EXPECT_EQ(pw::PointFromParam(raw[2].lParam), (pw::Point {-10, 20}));
    EXPECT_TRUE(pw::IsWindowVisible(w));
    pw::ShowWindow(w, pw::SW_MINIMIZE);
    EXPECT_TRUE(pw::IsIconic(w));
    // Minimising sends SIZE last, with wParam SIZE_MINIMIZED.
    EXPECT_EQ(raw.back().wParam, pw::SIZE_MINIMIZED);
    pw::ShowWindow(w, pw::SW_RESTORE);
    EXPECT_FALSE(pw::IsIconic(w));
    // Restore brings back the original rect: left -10 plus width 300 gives right 290, and top 20
    // plus height 400 gives bottom 420.
    EXPECT_EQ(pw::GetWindowRect(w), (pw::Rect {-10, 20, 290, 420}));
}

// Each stroke's text is what KeyDown types. Expected entries pair the message name with wParam, so
// KEYDOWN 65 is the key 'A' and CHAR 97 is 'a'. A character outside the basic plane arrives as two
// CHAR messages, one for each UTF-16 unit. Alt held turns key messages into SYS ones, and Alt+F4
// also yields CLOSE.
TEST_F(WindowInput, Keys)
{
    struct Stroke {
        int32_t key;
        bool down;
        std::u16string text;
    };
    struct Case {
        const char* name;
        std::vector<Stroke> strokes;
        std::vector<std::string> expected; // message and wParam
    };
    const Case cases[] = {
        {"a letter types its character",
         {{'A', true, u"a"}, {'A', false, u""}},
         {"KEYDOWN 65", "CHAR 97", "KEYUP 65"}},
        {"named keys", {{pw::VK_F1, true, u""}, {pw::VK_HOME, true, u""}}, {"KEYDOWN 112", "KEYDOWN 36"}},
        {"a held key repeats without key up",
         {{'B', true, u"b"}, {'B', true, u"b"}, {'B', false, u""}},
         {"KEYDOWN 66", "CHAR 98", "KEYDOWN 66", "CHAR 98", "KEYUP 66"}},
        {"a character outside the basic plane is two units",
         {{'X', true, u"\U0001F600"}},
         {"KEYDOWN 88", "CHAR 55357", "CHAR 56832"}},
        {"Alt makes system keys",
         {{pw::VK_MENU, true, u""}, {'F', true, u"f"}, {'F', false, u""}, {pw::VK_MENU, false, u""}},
         {"SYSKEYDOWN 18", "SYSKEYDOWN 70", "SYSCHAR 102", "SYSKEYUP 70", "SYSKEYUP 18"}},
        {"Alt+F4 asks to close",
         {{pw::VK_MENU, true, u""}, {pw::VK_F4, true, u""}},
         {"SYSKEYDOWN 18", "SYSKEYDOWN 115", "CLOSE 0"}},
        {"Control keeps ordinary keys",
         {{pw::VK_CONTROL, true, u""}, {'C', true, u"\x03"}},
         {"KEYDOWN 17", "KEYDOWN 67", "CHAR 3"}},
    };
    for (const Case& c : cases) {
        pw::WindowHandle w = MakeWindow("W", {0, 0, 100, 100});
        pw::SetFocus(w);
        MessageLog::Clear();
        for (const Stroke& stroke : c.strokes) {
            if (stroke.down)
                headless::KeyDown(stroke.key, stroke.text);
            else
                headless::KeyUp(stroke.key);
        }
        PumpReady();
        std::vector<std::string> seen;
        for (const pw::Message& m : MessageLog::Raw())
            seen.push_back(MessageName(m.message) + " " + std::to_string(m.wParam));
        EXPECT_THAT(seen, ElementsAreArray(c.expected)) << c.name;
        // Shutdown and SetUp clear the key state and windows between cases.
        pw::Shutdown();
        SetUp();
    }
}

TEST_F(WindowInput, KeyRepeatAndReleaseFlags)
{
    pw::WindowHandle w = MakeWindow("W", {0, 0, 100, 100});
    pw::SetFocus(w);
    MessageLog::Clear();
    headless::KeyDown('Q');
    headless::KeyDown('Q');
    headless::KeyUp('Q');
    PumpReady();
    const auto& raw = MessageLog::Raw();
    ASSERT_EQ(raw.size(), 3u);
    // The low bits give a repeat count of 1; bit 30 is set when the key was already down, and bit
    // 31 is set on release.
    EXPECT_EQ(uint32_t(raw[0].lParam), 1u);
    EXPECT_EQ(uint32_t(raw[1].lParam), 1u | (1u << 30)) << "the repeat says the key was down";
    EXPECT_EQ(uint32_t(raw[2].lParam), 1u | (1u << 30) | (1u << 31));
}

// What a window procedure sees of the Control key while it handles each key message.
std::vector<std::string>& ControlSeen()
{
    // A function-local static, so the window procedure, which gets no test object, can append to
    // it.
    static std::vector<std::string> seen;
    return seen;
}

// Records key, character and button messages along with whether Control reads as down while that
// message is handled, then leaves the rest to DefWindowProc.
pw::LRESULT ControlWatcher(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    if (message == pw::WM_KEYDOWN || message == pw::WM_KEYUP || message == pw::WM_CHAR
        || message == pw::WM_LBUTTONDOWN || message == pw::WM_LBUTTONUP)
        ControlSeen().push_back(MessageName(message) + " " + std::to_string(wParam)
                                + (pw::IsKeyDown(pw::VK_CONTROL) ? " +ctrl" : ""));
    return pw::DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WindowInput, KeyStateIsThatOfTheInputBeingHandled)
{
    ASSERT_TRUE(pw::RegisterWindowClass("ControlWatcher", 0, &ControlWatcher));
    const pw::WindowHandle window = pw::CreateWindow("ControlWatcher", "W", 0, 0, 0, 0, 100, 100);
    pw::ShowWindow(window, pw::SW_SHOWNORMAL);
    pw::SetFocus(window);
    PumpReady();
    ControlSeen().clear();
    // A quick Ctrl+C arrives whole before its first message is handled.
    headless::KeyDown(pw::VK_CONTROL);
    headless::KeyDown('C', u"\x03");
    headless::KeyUp('C');
    headless::KeyUp(pw::VK_CONTROL);
    // All four key events are queued before this pump, yet each message sees Control as it was at
    // that input: down until its own KEYUP.
    PumpReady();
    EXPECT_THAT(
        ControlSeen(),
        ElementsAre("KEYDOWN 17 +ctrl", "KEYDOWN 67 +ctrl", "CHAR 3 +ctrl", "KEYUP 67 +ctrl", "KEYUP 17"));
    EXPECT_FALSE(pw::IsKeyDown(pw::VK_CONTROL)) << "with nothing left to handle, the state is the latest";

    // A click handled before keys that wait sees the keys as they were; code
    // outside any handler sees the latest state.
    ControlSeen().clear();
    headless::Click(MouseButton::Left, {10, 10});
    headless::KeyDown(pw::VK_CONTROL);
    // Outside any handler the latest input counts, so Control reads as down though its KEYDOWN is
    // still queued.
    EXPECT_TRUE(pw::IsKeyDown(pw::VK_CONTROL));
    PumpReady();
    // The click was queued before Control went down, so its messages see Control up. LBUTTONDOWN's
    // wParam is 1 and LBUTTONUP's is 0.
    EXPECT_THAT(ControlSeen(), ElementsAre("LBUTTONDOWN 1", "LBUTTONUP 0", "KEYDOWN 17 +ctrl"));
    headless::KeyUp(pw::VK_CONTROL);
    PumpReady();
    pw::DestroyWindow(window);
    pw::UnregisterWindowClass("ControlWatcher");
}

// With no focused window, key events deliver no message but still update the key state.
TEST_F(WindowInput, KeysWithoutFocusGoNowhere)
{
    MakeWindow("W", {0, 0, 100, 100});
    headless::KeyDown('A', u"a");
    PumpReady();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(pw::IsKeyDown('A')) << "the key state is kept all the same";
}

TEST_F(WindowInput, SystemFocusCloseAndDrop)
{
    pw::WindowHandle a = MakeWindow("A", {0, 0, 100, 100});
    headless::SetSystemFocus(a);
    // Reporting the focus the window already has sends no second SETFOCUS.
    headless::SetSystemFocus(a); // an echo of what is known
    headless::SetSystemFocus(nullptr);
    EXPECT_THAT(TakeLog(), ElementsAre("A:SETFOCUS", "A:KILLFOCUS"));
    EXPECT_EQ(MessageLog::Raw().size(), 0u);

    headless::RequestClose(a);
    // A drop before DragAcceptFiles queues nothing. After it, one WM_DROPFILES follows the
    // WM_CLOSE in posting order.
    headless::DropFiles(a, {"/tmp/ignored"}); // not accepting files yet
    pw::DragAcceptFiles(a, true);
    headless::DropFiles(a, {"/data/one.txt", "/data/two words.wav"});
    pw::Message message;
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    EXPECT_EQ(message.message, pw::WM_CLOSE);
    pw::DispatchMessage(message);
    EXPECT_TRUE(pw::IsWindow(a)) << "the default procedure never destroys";
    ASSERT_TRUE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
    ASSERT_EQ(message.message, pw::WM_DROPFILES);
    // wParam is a handle to the dropped list. After FinishDrop, the same handle yields no files.
    EXPECT_THAT(pw::GetDroppedFiles(message.wParam), ElementsAre("/data/one.txt", "/data/two words.wav"));
    pw::FinishDrop(message.wParam);
    EXPECT_TRUE(pw::GetDroppedFiles(message.wParam).empty());
    EXPECT_FALSE(pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE));
}

// A procedure that returns -1 for WM_CREATE makes CreateWindow return null, as an unregistered
// class name does, and neither one leaves a window in the input order.
TEST_F(WindowInput, CreateRefusedByItsProcedure)
{
    pw::RegisterWindowClass("Refusing", 0, [](pw::WindowHandle, uint32_t message, pw::WPARAM, pw::LPARAM) {
        return message == pw::WM_CREATE ? pw::LRESULT(-1) : pw::LRESULT(0);
    });
    EXPECT_EQ(pw::CreateWindow("Refusing", "", 0, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(pw::CreateWindow("Unknown", "", 0, 0, 0, 0, 10, 10), nullptr);
    EXPECT_TRUE(pw::input::WindowsInOrder().empty());
}

} // namespace

} // namespace test
