#include "platform/window/X11MessageBox.h"

#include "platform/window/SelectionText.h"
#include "platform/window/X11Backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace platform::window {

namespace {

constexpr int Margin = 16;
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 26;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

} // namespace

bool ShowX11MessageBox(const std::string& text, const std::string& caption)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    const std::vector<std::string> lines = Lines(Utf8ToLatin1(text));
    const int ascent = font ? font->ascent : 11, lineHeight = font ? font->ascent + font->descent : 13;
    int textWidth = 0;
    for (const std::string& line : lines)
        textWidth = std::max(textWidth,
                             font ? XTextWidth(font, line.data(), int(line.size())) : int(line.size()) * 6);
    const int width = std::max(textWidth + 2 * Margin, 240);
    const int height = int(lines.size()) * lineHeight + 3 * Margin + ButtonHeight;
    const int x = std::max(0, (DisplayWidth(display, screen) - width) / 2);
    const int y = std::max(0, (DisplayHeight(display, screen) - height) / 2);
    const Window window
        = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, unsigned(width), unsigned(height),
                              1, BlackPixel(display, screen), WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonReleaseMask | StructureNotifyMask);
    const std::string title = Utf8ToLatin1(caption.empty() ? std::string("Message") : caption);
    XStoreName(display, window, title.c_str());
    x11::SetProgramClass(display, window);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &deleteWindow, 1);
    GC gc = XCreateGC(display, window, 0, nullptr);
    if (font)
        XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XMapRaised(display, window);

    const int buttonX = (width - ButtonWidth) / 2, buttonY = height - Margin - ButtonHeight;
    for (bool done = false; !done;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapNotify:
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            break;
        case Expose:
            if (event.xexpose.count > 0)
                break;
            for (size_t i = 0; i < lines.size(); ++i)
                XDrawString(display, window, gc, Margin, Margin + ascent + int(i) * lineHeight,
                            lines[i].data(), int(lines[i].size()));
            XDrawRectangle(display, window, gc, buttonX, buttonY, ButtonWidth, ButtonHeight);
            XDrawString(display, window, gc, buttonX + ButtonWidth / 2 - 6,
                        buttonY + ButtonHeight / 2 + ascent / 2, "OK", 2);
            break;
        case KeyPress: {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            done = key == XK_Return || key == XK_KP_Enter;
            break;
        }
        case ButtonRelease:
            done = event.xbutton.x >= buttonX && event.xbutton.x < buttonX + ButtonWidth
                && event.xbutton.y >= buttonY && event.xbutton.y < buttonY + ButtonHeight;
            break;
        case ClientMessage:
            done = Atom(event.xclient.data.l[0]) == deleteWindow;
            break;
        default:
            break;
        }
    }
    XFreeGC(display, gc);
    if (font)
        XFreeFont(display, font);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return true;
}

} // namespace platform::window
