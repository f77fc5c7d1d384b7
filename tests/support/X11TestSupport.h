#pragma once

// What the x11 suites share: a second connection to the server that reads
// back and finds windows, and a pump that runs the layer's loop until a
// condition holds.

#include "graphics/bitmap/MBitmap.h"
#include "platform/Clock.h"
#include "platform/window/WindowSystem.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace test::x11 {

// A second client of the same server.
struct Connection {
    // The windows looked at belong to other clients and may go at any moment:
    // a request about one that has gone fails (and answers "not found")
    // instead of ending the test program in Xlib's default error handler.
    Connection() : display(XOpenDisplay(nullptr)) { XSetErrorHandler([](Display*, XErrorEvent*) { return 0; }); }
    ~Connection()
    {
        if (display)
            XCloseDisplay(display);
    }
    Window Root() const { return DefaultRootWindow(display); }

    // The screen as the window layer reports it while no window manager
    // publishes a work area: one monitor, all of it work area. Given to the
    // headless layer, it lays windows out as they come out on this server.
    platform::window::MonitorInfo Screen() const
    {
        const int screen = DefaultScreen(display);
        const platform::window::Rect all {0, 0, DisplayWidth(display, screen),
                                          DisplayHeight(display, screen)};
        return {all, all, true};
    }

    // How many pixels of the screen rectangle differ in colour from the
    // expected BGRA pixels (row by row); -1 when it cannot be read.
    int CountMismatches(int left, int top, int width, int height, const std::vector<uint32_t>& expected) const
    {
        XSync(display, False);
        XImage* image
            = XGetImage(display, Root(), left, top, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return -1;
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mismatches
                    += (XGetPixel(image, x, y) & 0xFFFFFF) != (expected[size_t(y * width + x)] & 0xFFFFFF);
        XDestroyImage(image);
        return mismatches;
    }

    // The same against an image's RGB pixels, its top left corner at (left, top).
    int CountMismatches(int left, int top, const MBitmap& expected) const
    {
        const int width = expected.GetWidth(), height = expected.GetHeight();
        std::vector<uint32_t> pixels(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const MColor c = expected.GetPixel(x, y);
                pixels[size_t(y * width + x)] = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            }
        return CountMismatches(left, top, width, height, pixels);
    }

    // A viewable top-level window with the title, or 0.
    Window FindByTitle(const std::string& title) const
    {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        XQueryTree(display, Root(), &rootReturn, &parent, &children, &count);
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes {};
            if (XFetchName(display, children[i], &name) && name) {
                if (title == name && XGetWindowAttributes(display, children[i], &attributes)
                    && attributes.map_state == IsViewable)
                    found = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return found;
    }

    Display* display;
};

// Dispatches messages until the condition holds or the time is up.
inline bool PumpUntil(const std::function<bool()>& condition, uint64_t milliseconds = 3000)
{
    namespace pw = platform::window;
    const uint64_t deadline = platform::MonotonicMilliseconds() + milliseconds;
    const pw::WindowHandle ticker = pw::CreateBackgroundWindow();
    pw::SetTimer(ticker, 1, 10, nullptr); // wakes the wait while nothing arrives
    bool met = condition();
    pw::Message message;
    while (!met && platform::MonotonicMilliseconds() < deadline && pw::GetMessage(message, nullptr, 0, 0)) {
        pw::TranslateMessage(message);
        pw::DispatchMessage(message);
        met = condition();
    }
    pw::DestroyWindow(ticker);
    return met;
}

} // namespace test::x11

namespace test::x11 {

// Maps a key code without symbols to keysyms for the life of the object: one,
// or a row as the core keyboard map holds them (two per group: plain, Shift).
class SpareKey {
public:
    SpareKey(Display* display, KeySym symbol) : SpareKey(display, std::vector<KeySym> {symbol}) {}
    SpareKey(Display* display, std::vector<KeySym> symbols) : display_(display)
    {
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(display, &first, &last);
        KeySym* map = XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perCode);
        for (int code = last; code >= first && !code_; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - first) * perCode + i] == NoSymbol;
            if (empty)
                code_ = KeyCode(code);
        }
        XFree(map);
        if (code_) {
            XChangeKeyboardMapping(display, code_, int(symbols.size()), symbols.data(), 1);
            XSync(display, False);
        }
    }
    ~SpareKey()
    {
        if (code_) {
            KeySym none = NoSymbol;
            XChangeKeyboardMapping(display_, code_, 1, &none, 1);
            XSync(display_, False);
        }
    }
    SpareKey(const SpareKey&) = delete;
    SpareKey& operator=(const SpareKey&) = delete;
    KeyCode Code() const { return code_; }

private:
    Display* display_;
    KeyCode code_ = 0;
};

} // namespace test::x11

namespace test::x11 {

// The close request that a window manager sends for Alt+F4 or its close button.
inline void RequestClose(Display* display, Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

// A small window manager for what only shows under one, on a connection and a
// thread of its own. It announces itself as window managers do (so create it
// before the window layer opens the display), grants each request when it gets
// to it, after the program has sent its next ones (a width above its limit, when
// it has one, as the limit), gives a newly mapped or activated window the
// keyboard, and closes the focused window on Alt+F4, holding the keyboard until
// Alt is up, so that the program never sees that release.
class WindowManager {
public:
    explicit WindowManager(int widthLimit = 0) : display_(XOpenDisplay(nullptr)), widthLimit_(widthLimit)
    {
        const Window root = DefaultRootWindow(display_);
        check_ = XCreateSimpleWindow(display_, root, -1, -1, 1, 1, 0, 0, 0);
        XChangeProperty(display_, root, Intern("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&check_), 1);
        XSelectInput(display_, root, SubstructureRedirectMask | SubstructureNotifyMask);
        XGrabKey(display_, XKeysymToKeycode(display_, XK_F4), Mod1Mask, root, False, GrabModeAsync,
                 GrabModeAsync);
        XSync(display_, False);
        thread_ = std::thread([this] { Serve(); });
    }
    ~WindowManager()
    {
        stop_ = true;
        thread_.join();
        XDeleteProperty(display_, DefaultRootWindow(display_), Intern("_NET_SUPPORTING_WM_CHECK"));
        XDestroyWindow(display_, check_);
        XCloseDisplay(display_);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    Atom Intern(const char* name) { return XInternAtom(display_, name, False); }
    void Serve()
    {
        while (!stop_) {
            if (!XPending(display_)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            XEvent event;
            XNextEvent(display_, &event);
            switch (event.type) {
            case ConfigureRequest: {
                const XConfigureRequestEvent& request = event.xconfigurerequest;
                const int width = widthLimit_ > 0 ? std::min(request.width, widthLimit_) : request.width;
                XWindowChanges changes {
                    request.x,     request.y,     width, request.height, request.border_width,
                    request.above, request.detail};
                XConfigureWindow(display_, request.window, unsigned(request.value_mask), &changes);
                break;
            }
            case MapRequest:
                XMapWindow(display_, event.xmaprequest.window);
                XSetInputFocus(display_, event.xmaprequest.window, RevertToPointerRoot, CurrentTime);
                break;
            case ClientMessage:
                if (event.xclient.message_type == Intern("_NET_ACTIVE_WINDOW"))
                    XSetInputFocus(display_, event.xclient.window, RevertToPointerRoot, CurrentTime);
                break;
            case KeyPress: { // F4 with Alt held
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(display_, &focus, &revert);
                XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync, GrabModeAsync,
                              CurrentTime);
                RequestClose(display_, focus);
                break;
            }
            case KeyRelease:
                if (XkbKeycodeToKeysym(display_, KeyCode(event.xkey.keycode), 0, 0) == XK_Alt_L)
                    XUngrabKeyboard(display_, CurrentTime);
                break;
            default:
                break;
            }
            XFlush(display_);
        }
    }

    Display* display_;
    const int widthLimit_;
    Window check_ = 0;
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

} // namespace test::x11
