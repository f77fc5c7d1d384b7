/*
 * Gives each headless window test a fresh window system with two registered classes, "Recorder"
 * and "Plain", that share one procedure. That procedure, Record, appends every message it sees to
 * MessageLog twice, once as "name:MESSAGE" text and once as the raw message, before handling it.
 * MakeWindow creates a shown popup, stores its name for the log and clears the log, so a test sees
 * only what its own later calls cause. PumpReady dispatches the queued messages, and TakeLog hands
 * over the text log and empties it. The name map and the log are static, so TearDown must clear
 * them between tests.
 */
#include "tests/platform/window/WindowTestSupport.h"

#include <map>

namespace test {

namespace {

std::map<pw::WindowHandle, std::string>& Names()
{
    static std::map<pw::WindowHandle, std::string> names;
    return names;
}

pw::LRESULT Record(pw::WindowHandle window, uint32_t message, pw::WPARAM wParam, pw::LPARAM lParam)
{
    // operator[] inserts an empty name for a window that was not made through MakeWindow, so such
    // a window logs as ":CREATE" and similar.
    MessageLog::Entries().push_back(Names()[window] + ":" + MessageName(message));
    pw::Message raw;
    raw.window = window;
    raw.message = message;
    raw.wParam = wParam;
    raw.lParam = lParam;
    MessageLog::Raw().push_back(raw);
    // Painting through BeginPaint and EndPaint is the default for recording windows; a test sets
    // user data 1 to hand WM_PAINT to DefWindowProc instead.
    if (message == pw::WM_PAINT && pw::GetUserData(window) != 1) {
        pw::BeginPaint(window);
        pw::EndPaint(window);
        return 0;
    }
    return pw::DefWindowProc(window, message, wParam, lParam);
}

} // namespace

std::string MessageName(uint32_t message)
{
    static const std::map<uint32_t, std::string> names = {
        {pw::WM_CREATE, "CREATE"},
        {pw::WM_DESTROY, "DESTROY"},
        {pw::WM_MOVE, "MOVE"},
        {pw::WM_SIZE, "SIZE"},
        {pw::WM_SETFOCUS, "SETFOCUS"},
        {pw::WM_KILLFOCUS, "KILLFOCUS"},
        {pw::WM_PAINT, "PAINT"},
        {pw::WM_CLOSE, "CLOSE"},
        {pw::WM_KEYDOWN, "KEYDOWN"},
        {pw::WM_KEYUP, "KEYUP"},
        {pw::WM_CHAR, "CHAR"},
        {pw::WM_SYSKEYDOWN, "SYSKEYDOWN"},
        {pw::WM_SYSKEYUP, "SYSKEYUP"},
        {pw::WM_SYSCHAR, "SYSCHAR"},
        {pw::WM_TIMER, "TIMER"},
        {pw::WM_MOUSEMOVE, "MOUSEMOVE"},
        {pw::WM_LBUTTONDOWN, "LBUTTONDOWN"},
        {pw::WM_LBUTTONUP, "LBUTTONUP"},
        {pw::WM_LBUTTONDBLCLK, "LBUTTONDBLCLK"},
        {pw::WM_RBUTTONDOWN, "RBUTTONDOWN"},
        {pw::WM_RBUTTONUP, "RBUTTONUP"},
        {pw::WM_RBUTTONDBLCLK, "RBUTTONDBLCLK"},
        {pw::WM_MBUTTONDOWN, "MBUTTONDOWN"},
        {pw::WM_MBUTTONUP, "MBUTTONUP"},
        {pw::WM_MBUTTONDBLCLK, "MBUTTONDBLCLK"},
        {pw::WM_MOUSEWHEEL, "MOUSEWHEEL"},
        {pw::WM_CAPTURECHANGED, "CAPTURECHANGED"},
        {pw::WM_DROPFILES, "DROPFILES"},
        {pw::WM_MOUSELEAVE, "MOUSELEAVE"},
    };
    const auto found = names.find(message);
    if (found != names.end())
        return found->second;
    // Unnamed ids at or above WM_USER are logged relative to it, so WM_USER + 99 becomes
    // "USER+99"; lower unnamed ids print in decimal.
    if (message >= pw::WM_USER)
        return "USER+" + std::to_string(message - pw::WM_USER);
    return std::to_string(message);
}

void HeadlessWindows::SetUp()
{
    ASSERT_TRUE(pw::Initialize(pw::BackendKind::Headless));
    // Both classes use Record; they differ only in CS_DBLCLKS, so only "Recorder" windows can log
    // the DBLCLK messages.
    pw::RegisterWindowClass("Recorder", pw::CS_DBLCLKS, &Record);
    pw::RegisterWindowClass("Plain", 0, &Record);
    MessageLog::Clear();
}

void HeadlessWindows::TearDown()
{
    pw::Shutdown();
    // Names are keyed by handle, and a later test may get the same handle values again, so the map
    // is emptied after the shutdown.
    Names().clear();
    MessageLog::Clear();
}

pw::WindowHandle HeadlessWindows::MakeWindow(const std::string& name, pw::Rect rect,
                                             const std::string& className)
{
    pw::WindowHandle window = pw::CreateWindow(className, name, 0, pw::WS_POPUP, rect.left, rect.top,
                                               rect.Width(), rect.Height());
    Names()[window] = name;
    pw::ShowWindow(window, pw::SW_SHOWNOACTIVATE);
    // Validating the whole window (a null rect) drops the paint that showing it asked for, and
    // clearing the log then removes the create and show messages.
    pw::ValidateRect(window, nullptr);
    MessageLog::Clear();
    return window;
}

void HeadlessWindows::PumpReady()
{
    pw::Message message;
    // A null window and a 0..0 filter take every ready message of this thread; the loop stops as
    // soon as the queue is empty and does not wait.
    while (pw::PeekMessage(message, nullptr, 0, 0, pw::PM_REMOVE)) {
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
    }
}

std::vector<std::string> HeadlessWindows::TakeLog()
{
    std::vector<std::string> log = MessageLog::Entries();
    MessageLog::Clear();
    return log;
}

} // namespace test
