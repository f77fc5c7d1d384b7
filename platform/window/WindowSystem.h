#pragma once

// The native window layer: windows with one window procedure per class, one
// message queue per thread, timers, capture, cursors, monitors and the
// clipboard, in the shape the window system above it was written for.
// Windows belong to the thread that created them; only Post* may be called
// from any thread. Text is UTF-8 unless a name says otherwise.

#include "platform/window/VirtualKeys.h"
#include "platform/window/WindowTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace platform::window {

enum class BackendKind { Headless, X11 };

// Starts the back-end on the calling thread, which becomes the GUI thread: the
// only one that reads native events. False when it cannot start (the reason in
// GetStartErrorText). Without a call, the process's main thread starts it on
// its first use, chosen by TARNWICK_WINDOW_SYSTEM ("headless" or "x11"), else
// x11 when DISPLAY is set, else headless; other threads never start it, and
// their calls that need the native side fail until it runs.
bool Initialize(BackendKind kind);
// True on the GUI thread (on the main thread this starts the back-end when needed).
bool IsGuiThread();
// Why the back-end could not start ("Cannot open the X display ..."); empty when it runs.
std::string GetStartErrorText();
BackendKind GetBackendKind();
// What the environment chooses, without starting anything.
BackendKind GetConfiguredBackendKind();
// True when the environment chooses headless only because there is no display:
// TARNWICK_WINDOW_SYSTEM names no back-end and DISPLAY is unset or empty.
bool IsHeadlessForWantOfDisplay();
// Destroys every window, timer and queue without sending anything and closes
// the back-end; the next use starts again.
void Shutdown();

// Classes and windows.
bool RegisterWindowClass(const std::string& name, uint32_t classStyle, WindowProc procedure);
void UnregisterWindowClass(const std::string& name);
// A hidden window; sends WM_CREATE (a result of -1 destroys it again). Null on failure.
WindowHandle CreateWindow(const std::string& className, const std::string& title, uint32_t exStyle,
                          uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height);
// Sends WM_DESTROY; drops the window's timers and queued messages.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// A hidden 1 x 1 tool window of a class of its own, never shown: timers and
// shared contexts hang on it. Null on failure.
WindowHandle CreateBackgroundWindow();
void SetUserData(WindowHandle window, uintptr_t data);
uintptr_t GetUserData(WindowHandle window);
WindowProc GetWindowProc(WindowHandle window);

// Showing, placing and titles. Outer and client rectangles are the same:
// windows have no frame.
bool ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);
bool IsIconic(WindowHandle window);
bool SetWindowPos(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
Rect GetWindowRect(WindowHandle window);
bool SetWindowTitle(WindowHandle window, const std::string& title);
std::string GetWindowTitle(WindowHandle window);
// The title of the topmost window under a screen point, ours or not; empty when none.
std::string GetWindowTitleAt(Point screen);

// Focus and activation: SetFocus activates (raises) the window and sends
// WM_KILLFOCUS and WM_SETFOCUS; it returns the window that had the focus.
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
// The active window of the screen when it is one of ours, else null.
WindowHandle GetForegroundWindow();
bool SetForegroundWindow(WindowHandle window);

// Makes the window a child of another of our windows or of a foreign native
// window (its id), or top-level again with 0; the window keeps its client position.
bool SetParentWindow(WindowHandle window, uintptr_t parent);
// Names the window another of ours belongs to (null: none), as dialogs name
// their owner to the window manager; no parent relation, the window stays top-level.
bool SetWindowOwner(WindowHandle window, WindowHandle owner);
WindowHandle GetWindowOwner(WindowHandle window);
// Inverts a frame of the thickness just inside the rectangle on the screen,
// over every window; drawing it again removes it.
void DrawXorFrame(const Rect& rect, int32_t thickness);

// Pixels of the alpha mask below 100 are cut out of the window; null restores the rectangle.
bool SetWindowShape(WindowHandle window, const uint8_t* alpha, int32_t width, int32_t height, int32_t stride);

// Painting. Invalidation never erases. BeginPaint yields the update
// rectangle and validates it; EndPaint closes the pair.
bool InvalidateRect(WindowHandle window, const Rect* rect);
bool ValidateRect(WindowHandle window, const Rect* rect);
bool GetUpdateRect(WindowHandle window, Rect& rect);
// Sends WM_PAINT now when the update rectangle is not empty.
bool UpdateWindow(WindowHandle window);
Rect BeginPaint(WindowHandle window);
void EndPaint(WindowHandle window);
// Copies the rectangle of 32-bit BGRA pixels (rows stride bytes apart, the
// buffer covering width x height client pixels) to the same place of the window.
bool Present(WindowHandle window, const uint32_t* pixels, int32_t width, int32_t height, int32_t stride,
             const Rect& rect);

// The X display and window of a window of the X11 back-end (for OpenGL);
// false for other back-ends and unknown windows.
bool GetX11Handles(WindowHandle window, void*& display, unsigned long& id);

// Messages. A null window posts to the calling thread.
bool PostMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int32_t exitCode);
// Waits for the next message; false for WM_QUIT. A filter of 0, 0 takes every message.
bool GetMessage(Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax);
bool PeekMessage(Message& message, WindowHandle window, uint32_t filterMin, uint32_t filterMax,
                 uint32_t remove);
// Posts the characters a key press typed, one WM_CHAR (WM_SYSCHAR with Alt) per UTF-16 unit.
bool TranslateMessage(const Message& message);
LRESULT DispatchMessage(const Message& message);
// Calls the window's procedure now; for a window of another thread, that thread
// runs it while the caller waits, answering messages sent to its own windows.
LRESULT SendMessage(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);
// WM_PAINT validates the rectangle it was made for unless the window was
// invalidated since; WM_CLOSE never destroys; Alt+F4 sends WM_CLOSE; all else answers 0.
LRESULT DefWindowProc(WindowHandle window, uint32_t message, WPARAM wParam, LPARAM lParam);

// Timers: WM_TIMER is made when a timer is due and nothing else is waiting.
// Setting an existing (window, id) pair restarts it with the new interval.
uintptr_t SetTimer(WindowHandle window, uintptr_t id, uint32_t interval, TimerProc procedure);
bool KillTimer(WindowHandle window, uintptr_t id);

// Mouse.
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();
// Asks for one WM_MOUSELEAVE when the pointer leaves the window.
bool TrackMouseLeave(WindowHandle window);
// A cursor from 32-bit ARGB pixels: alpha at or above the threshold is opaque.
CursorHandle CreateCursor(const uint32_t* argb, int32_t width, int32_t height, int32_t hotX, int32_t hotY,
                          uint8_t alphaThreshold);
void DestroyCursor(CursorHandle cursor);
// Null restores the default arrow; returns the previous cursor.
CursorHandle SetCursor(CursorHandle cursor);
Point GetCursorPos();
bool SetCursorPos(Point screen);
Point ClientToScreen(WindowHandle window, Point client);
Point ScreenToClient(WindowHandle window, Point screen);
// The state of a key or mouse button now (VK_LBUTTON, VK_SHIFT ...).
bool IsKeyDown(int32_t virtualKey);

// Screen and monitors.
Rect GetScreenRect();
MonitorInfo GetPrimaryMonitor();
MonitorInfo GetMonitorNearest(Point screen);

// Dropped files: WM_DROPFILES carries a drop in wParam.
void DragAcceptFiles(WindowHandle window, bool accept);
std::vector<std::string> GetDroppedFiles(WPARAM drop);
void FinishDrop(WPARAM drop);

// Clipboard. Setting replaces the whole content with one format.
// Registered formats are numbered from 0xC000, one stable number per name.
uint32_t RegisterClipboardFormat(const std::string& name);
bool SetClipboardData(uint32_t format, const void* bytes, size_t count);
enum class ClipboardResult { Done, NoData, Failed };
ClipboardResult GetClipboardData(uint32_t format, std::vector<uint8_t>& bytes);
// Why the last clipboard call of this thread failed.
std::string GetClipboardErrorText();

} // namespace platform::window
