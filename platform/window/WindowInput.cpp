// The input rules: routing to the capture or the window under the pointer,
// activation on a press, double clicks, leave notifications, key messages;
// and the mouse and cursor operations.
#include "platform/window/WindowInput.h"
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstdlib>

namespace platform::window {

namespace core {

// A window with no shape mask is hit over its whole rectangle; otherwise the mask is row-major,
// shapeWidth entries per row, and a point outside its bounds or on a zero entry is a miss.
bool ShapeContains(const NativeWindow& window, Point client)
{
    if (window.shape.empty())
        return true;
    if (client.x < 0 || client.y < 0 || client.x >= window.shapeWidth || client.y >= window.shapeHeight)
        return false;
    return window.shape[size_t(client.y) * size_t(window.shapeWidth) + size_t(client.x)] != 0;
}

// The topmost visible window of ours under a screen point.
WindowRecord* WindowAtLocked(Point screen)
{
    Core& core = TheCore();
    // zOrder is kept bottom first, so walking it in reverse meets the topmost window first and the
    // first hit wins.
    for (auto it = core.zOrder.rbegin(); it != core.zOrder.rend(); ++it) {
        WindowRecord* window = FindLocked(HandleOf(*it));
        // Hidden and iconic windows, and ids with no record, are passed over, so the window
        // beneath them can take the point.
        if (!window || !window->visible || window->iconic || !window->rect.Contains(screen))
            continue;
        // The offset is taken in 64 bits and clamped, so extreme screen coordinates cannot
        // overflow the subtraction.
        if (ShapeContains(*window,
                          {ClampToInt(int64_t(screen.x) - window->rect.left),
                           ClampToInt(int64_t(screen.y) - window->rect.top)}))
            return window;
    }
    return nullptr;
}

WPARAM MouseKeyFlagsLocked()
{
    const auto& keys = TheCore().keys;
    WPARAM flags = 0;
    // Only the three buttons, Shift and Control become flags; Alt has no flag here.
    if (keys[VK_LBUTTON])
        flags |= MK_LBUTTON;
    if (keys[VK_RBUTTON])
        flags |= MK_RBUTTON;
    if (keys[VK_MBUTTON])
        flags |= MK_MBUTTON;
    if (keys[VK_SHIFT])
        flags |= MK_SHIFT;
    if (keys[VK_CONTROL])
        flags |= MK_CONTROL;
    return flags;
}

// Input is queued with the key state it happened in.
void PostInputLocked(WindowRecord& window, uint32_t id, WPARAM wParam, LPARAM lParam)
{
    // PostToWindowLocked appends to the window's queue, so back() is the message just posted; it
    // is stamped with a copy of the key state at this moment.
    PostToWindowLocked(window, id, wParam, lParam);
    window.queue->posted.back().keys = TheCore().keys;
}

LPARAM ClientParam(const WindowRecord& window, Point screen)
{
    // For example, screen (150, 80) over a window whose rect starts at (100, 50) gives client (50,
    // 30).
    return MakePointParam(ClampToInt(int64_t(screen.x) - window.rect.left),
                          ClampToInt(int64_t(screen.y) - window.rect.top));
}

// A window that asked for a leave notification gets it once the pointer is no
// longer over it, except while it holds the capture.
void CheckLeaveLocked()
{
    Core& core = TheCore();
    // The hit test runs once against the current cursor; every tracking window other than that
    // one, the capture and those being destroyed gets its leave.
    WindowRecord* under = WindowAtLocked(core.cursor);
    for (auto& [id, window] : core.windows) {
        if (!window->trackLeave || window->destroying || id == core.capture || window.get() == under)
            continue;
        // Clearing the flag makes the notification one-shot; the window must call TrackMouseLeave
        // again to hear of the next leave.
        window->trackLeave = false;
        PostToWindowLocked(*window, WM_MOUSELEAVE, 0, 0);
    }
}

WindowRecord* PointerTargetLocked(Point screen)
{
    Core& core = TheCore();
    // A capture id whose record is gone falls through to the ordinary hit test.
    if (core.capture)
        if (WindowRecord* captured = FindLocked(HandleOf(core.capture)))
            return captured;
    return WindowAtLocked(screen);
}

} // namespace core

using namespace core;

// Mouse.

WindowHandle SetCapture(WindowHandle handle)
{
    Sends sends;
    WindowHandle previous = nullptr;
    {
        auto lock = Lock();
        Core& core = TheCore();
        WindowRecord* window = FindLocked(handle);
        if (!window)
            return nullptr;
        previous = HandleOf(core.capture);
        // Capturing the window that already holds the capture changes nothing and sends no
        // WM_CAPTURECHANGED.
        if (core.capture == window->id)
            return previous;
        core.capture = window->id;
        WithNativeLocked([&](Backend& native) { return native.CaptureNative(window); });
        // The losing window is told, with the new capture's handle in lParam, but only if it still
        // exists; the send waits until the lock is released.
        if (previous && FindLocked(previous))
            sends.push_back({previous, WM_CAPTURECHANGED, 0, LPARAM(reinterpret_cast<uintptr_t>(handle))});
    }
    RunSends(sends);
    return previous;
}

bool ReleaseCapture()
{
    WindowHandle previous = nullptr;
    {
        auto lock = Lock();
        Core& core = TheCore();
        // With no capture there is nothing to release, and this still counts as success.
        if (!core.capture)
            return true;
        previous = HandleOf(core.capture);
        core.capture = 0;
        WithNativeLocked([&](Backend& native) { return native.CaptureNative(nullptr); });
        // A leave held back during the capture is due now.
        CheckLeaveLocked();
    }
    // Sent after the lock is dropped, because the window procedure may call back into the core.
    SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    return true;
}

WindowHandle GetCapture()
{
    auto lock = Lock();
    return HandleOf(TheCore().capture);
}

bool TrackMouseLeave(WindowHandle handle)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    window->trackLeave = true;
    // Checked at once, so a pointer already outside the window produces the leave without waiting
    // for the next move.
    CheckLeaveLocked();
    return true;
}

CursorHandle CreateCursor(const uint32_t* argb, int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                          uint8_t alphaThreshold)
{
    if (!argb || width <= 0 || height <= 0)
        return nullptr;
    auto lock = Lock();
    Core& core = TheCore();
    auto cursor = std::make_unique<NativeCursor>();
    // The pixel buffer is copied, width times height entries, so the caller's array need not
    // outlive the call.
    cursor->argb.assign(argb, argb + size_t(width) * size_t(height));
    cursor->width = width;
    cursor->height = height;
    cursor->hotX = hotX;
    cursor->hotY = hotY;
    cursor->alphaThreshold = alphaThreshold;
    // If the back-end refuses the cursor, no id is used and the record is freed with the
    // unique_ptr.
    if (!WithNativeLocked([&](Backend& native) { return native.CreateCursorNative(*cursor); }))
        return nullptr;
    // Ids come from the same counter as windows and drops, so no two of these handles share a
    // value.
    const uint64_t id = core.nextId++;
    core.cursors.emplace(id, std::move(cursor));
    return reinterpret_cast<CursorHandle>(uintptr_t(id));
}

void DestroyCursor(CursorHandle handle)
{
    auto lock = Lock();
    Core& core = TheCore();
    const auto found = core.cursors.find(uint64_t(reinterpret_cast<uintptr_t>(handle)));
    if (found == core.cursors.end())
        return;
    // Destroying the current cursor first puts the default (null) cursor on every window, so no
    // window keeps showing a destroyed one.
    if (core.currentCursor == found->first) {
        core.currentCursor = 0;
        WithNativeLocked([&](Backend& native) { return native.SetCursorNative(nullptr, AllNativeLocked()); });
    }
    WithNativeLocked([&](Backend& native) { return native.DestroyCursorNative(*found->second); });
    core.cursors.erase(found);
}

CursorHandle SetCursor(CursorHandle handle)
{
    auto lock = Lock();
    Core& core = TheCore();
    const uint64_t previous = core.currentCursor;
    const auto found = core.cursors.find(uint64_t(reinterpret_cast<uintptr_t>(handle)));
    // An unknown or null handle selects the default cursor, stored as 0.
    NativeCursor* cursor = found == core.cursors.end() ? nullptr : found->second.get();
    core.currentCursor = cursor ? found->first : 0;
    // The back-end is only called when the selection actually changes.
    if (core.currentCursor != previous)
        WithNativeLocked([&](Backend& native) { return native.SetCursorNative(cursor, AllNativeLocked()); });
    return reinterpret_cast<CursorHandle>(uintptr_t(previous));
}

Point GetCursorPos()
{
    auto lock = Lock();
    Core& core = TheCore();
    // Where the back-end cannot report the pointer, the last position the core recorded is
    // returned.
    return WithNativeLocked([&](Backend& native) { return native.QueryPointer(); }).value_or(core.cursor);
}

bool SetCursorPos(Point screen)
{
    {
        auto lock = Lock();
        // The lock is released before PointerMove, which takes it itself; the warp alone produces
        // no messages, so they come from feeding the new position in as input.
        WithNativeLocked([&](Backend& native) { return native.WarpPointer(screen); });
    }
    input::PointerMove(screen);
    return true;
}

Point ClientToScreen(WindowHandle handle, Point client)
{
    // The client origin is taken to be the window rectangle's top-left corner, matching
    // ClientRect, which starts at 0,0 and spans the whole window.
    const Rect rect = GetWindowRect(handle);
    return {ClampToInt(int64_t(client.x) + rect.left), ClampToInt(int64_t(client.y) + rect.top)};
}

Point ScreenToClient(WindowHandle handle, Point screen)
{
    const Rect rect = GetWindowRect(handle);
    return {ClampToInt(int64_t(screen.x) - rect.left), ClampToInt(int64_t(screen.y) - rect.top)};
}

bool IsKeyDown(int32_t virtualKey)
{
    // Key state has 256 entries; anything outside that range reads as up.
    if (virtualKey < 0 || virtualKey >= 256)
        return false;
    auto lock = Lock();
    // Input is read in batches, ahead of its handling: while later input still
    // waits, the state is the one the input being handled happened in, so a
    // quick Ctrl+key keeps its Ctrl.
    const auto inputWaits = [] {
        const std::deque<Message>& posted = ThisQueueLocked().posted;
        return std::any_of(posted.begin(), posted.end(), [](const Message& m) { return m.keys.has_value(); });
    };
    // HandledKeys is only set while a procedure handles input; once no queued message carries key
    // state, the live state is already current and is used instead.
    if (const KeyState* handled = HandledKeys(); handled && inputWaits())
        return handled->test(size_t(virtualKey));
    return TheCore().keys.test(size_t(virtualKey));
}

// Input from the back-ends.

namespace input {

void PointerMove(Point screen)
{
    auto lock = Lock();
    Core& core = TheCore();
    // An unchanged position produces neither leave checks nor a move message.
    if (screen == core.cursor)
        return;
    core.cursor = screen;
    // The window the pointer left hears of it before the one it entered.
    CheckLeaveLocked();
    if (WindowRecord* target = PointerTargetLocked(screen)) {
        const LPARAM where = ClientParam(*target, screen);
        const WPARAM flags = MouseKeyFlagsLocked();
        std::deque<Message>& posted = target->queue->posted;
        // Consecutive moves coalesce into the last one.
        if (!posted.empty() && posted.back().message == WM_MOUSEMOVE
            && posted.back().window == target->handle) {
            posted.back().wParam = flags;
            posted.back().lParam = where;
            posted.back().time = Now32();
            posted.back().point = screen;
            posted.back().keys = core.keys;
        } else {
            PostInputLocked(*target, WM_MOUSEMOVE, flags, where);
        }
    }
}

void Button(MouseButton button, bool down, Point screen)
{
    static constexpr int32_t keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
    static constexpr uint32_t downs[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static constexpr uint32_t ups[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static constexpr uint32_t doubles[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    const int index = int(button);

    // The move is processed first, so leave notifications and the target's hover state are up to
    // date before the press or release.
    PointerMove(screen);
    Sends sends;
    WindowHandle target = nullptr;
    {
        auto lock = Lock();
        Core& core = TheCore();
        core.keys[size_t(keys[index])] = down;
        WindowRecord* window = PointerTargetLocked(screen);
        // The button state has still been recorded even when no window is under the pointer.
        if (!window)
            return;
        target = window->handle;
        // A press activates an inactive window before it is delivered.
        if (down && core.focus != window->id)
            ChangeFocusLocked(window->id, sends, true);
    }
    // Activation sends run window procedures, so the lock is dropped; the target is looked up
    // again afterwards because those procedures may have destroyed it.
    RunSends(sends);
    auto lock = Lock();
    Core& core = TheCore();
    WindowRecord* window = FindLocked(target);
    if (!window)
        return;
    uint32_t message = down ? downs[index] : ups[index];
    if (down) {
        const uint32_t now = Now32();
        auto& last = core.lastPress;
        // The time difference is unsigned, so it stays correct across the 32-bit millisecond wrap:
        // last 1000, now 1400 gives 400, under 500, and a move of 2 pixels or less on each axis
        // still counts.
        const bool isDouble = (window->classStyle & CS_DBLCLKS) && last.valid && last.window == window->id
            && last.button == index && now - last.time < DoubleClickMilliseconds
            && std::abs(int64_t(screen.x) - last.at.x) <= DoubleClickDistance
            && std::abs(int64_t(screen.y) - last.at.y) <= DoubleClickDistance;
        if (isDouble) {
            message = doubles[index];
            // Clearing validity means press, press, press yields down, double, down rather than
            // two doubles.
            last.valid = false; // a third press is a press again
        } else {
            last = {window->id, index, now, screen, true};
        }
    }
    PostInputLocked(*window, message, MouseKeyFlagsLocked(), ClientParam(*window, screen));
}

void Wheel(int32_t delta, Point screen)
{
    PointerMove(screen);
    auto lock = Lock();
    if (WindowRecord* window = PointerTargetLocked(screen))
        PostInputLocked(*window, WM_MOUSEWHEEL,
                        (WPARAM(uint16_t(int16_t(delta))) << 16) | MouseKeyFlagsLocked(),
                        MakePointParam(screen.x, screen.y));
}

namespace {

// Sets the key's state and queues its message for the window (none: the state
// only); a system key is one with Alt held. The press carries the text it typed.
void KeyLocked(WindowRecord* window, int32_t virtualKey, bool down, bool system, const std::u16string& text)
{
    Core& core = TheCore();
    // The previous state feeds bit 30, so a held key's auto-repeat presses are marked as repeats.
    const bool wasDown = core.keys[size_t(virtualKey)];
    core.keys[size_t(virtualKey)] = down;
    // With no focus window the state still changes, so IsKeyDown stays right even while no window
    // has the keyboard.
    if (!window)
        return;
    // Repeat count 1; bit 29 Alt held, bit 30 the key was down before, bit 31 released.
    uint32_t flags = 1;
    if (system)
        flags |= 1u << 29;
    if (wasDown)
        flags |= 1u << 30;
    if (!down)
        flags |= 1u << 31;
    const uint32_t message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Message key = MakeMessage(window->handle, message, WPARAM(virtualKey), LPARAM(flags));
    if (down)
        key.text = text;
    key.keys = core.keys;
    PostLocked(*window->queue, std::move(key));
}

} // namespace

void Key(int32_t virtualKey, bool down, const std::u16string& text)
{
    // Zero and values past 255 would index outside the key state, so they are dropped without
    // changing it.
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    auto lock = Lock();
    Core& core = TheCore();
    // Alt itself counts as a system key, so pressing Alt alone yields WM_SYSKEYDOWN.
    const bool altHeld = core.keys[VK_MENU] || virtualKey == VK_MENU;
    KeyLocked(FindLocked(HandleOf(core.focus)), virtualKey, down, altHeld, text);
}

void CommitText(WindowHandle handle, const std::u16string& text)
{
    if (text.empty())
        return;
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return;
    // Typed text, whatever modifier the click that ended the composing held.
    KeyLocked(window, VK_PACKET, true, false, text);
    KeyLocked(window, VK_PACKET, false, false, std::u16string());
}

void Modifiers(bool shift, bool control, bool alt)
{
    auto lock = Lock();
    KeyState& keys = TheCore().keys;
    // Only the state changes; no key messages are queued for these corrections.
    keys[VK_SHIFT] = shift;
    keys[VK_CONTROL] = control;
    keys[VK_MENU] = alt;
}

void FocusChanged(WindowHandle handle)
{
    Sends sends;
    {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        // A handle that is not ours clears the focus (id 0); tellSystem is false since the system
        // already moved it.
        ChangeFocusLocked(window ? window->id : 0, sends, false);
    }
    RunSends(sends);
}

void CloseRequest(WindowHandle handle)
{
    auto lock = Lock();
    if (WindowRecord* window = FindLocked(handle))
        PostToWindowLocked(*window, WM_CLOSE, 0, 0);
}

void Drop(WindowHandle handle, std::vector<std::string> paths)
{
    auto lock = Lock();
    Core& core = TheCore();
    WindowRecord* window = FindLocked(handle);
    if (!window || !window->acceptsFiles || paths.empty())
        return;
    // The drop's paths are kept under a fresh id, and that id travels in wParam so the receiver
    // can find them.
    const uint64_t id = core.nextId++;
    core.drops.emplace(id, std::move(paths));
    PostToWindowLocked(*window, WM_DROPFILES, WPARAM(id), 0);
}

void ExposeArea(WindowHandle handle, const Rect& rect)
{
    auto lock = Lock();
    if (WindowRecord* window = FindLocked(handle))
        InvalidateLocked(*window, &rect);
}

void Configured(WindowHandle handle, const Rect& rect)
{
    Sends sends;
    {
        auto lock = Lock();
        WindowRecord* window = FindLocked(handle);
        // An unchanged rectangle sends no WM_MOVE or WM_SIZE.
        if (!window || window->rect == rect)
            return;
        PlaceLocked(*window, rect, sends);
    }
    RunSends(sends);
}

bool Inspect(WindowHandle handle, const std::function<void(NativeWindow&)>& function)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    if (!window)
        return false;
    // The function runs with the core's lock held, so it must not call anything here that takes
    // the lock again.
    function(*window);
    return true;
}

bool InspectCursor(CursorHandle handle, const std::function<void(NativeCursor&)>& function)
{
    auto lock = Lock();
    const auto found = TheCore().cursors.find(uint64_t(reinterpret_cast<uintptr_t>(handle)));
    if (found == TheCore().cursors.end())
        return false;
    function(*found->second);
    return true;
}

CursorHandle GetCurrentCursor()
{
    auto lock = Lock();
    return reinterpret_cast<CursorHandle>(uintptr_t(TheCore().currentCursor));
}

std::vector<WindowHandle> WindowsInOrder()
{
    auto lock = Lock();
    std::vector<WindowHandle> order;
    // The handles are copied under the lock, so the caller gets a snapshot that later changes do
    // not touch.
    for (uint64_t id : TheCore().zOrder)
        order.push_back(HandleOf(id));
    return order;
}

} // namespace input

} // namespace platform::window
