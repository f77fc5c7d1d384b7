/*
 * Shows a blocking message box on a display connection of its own, apart from the back-end. The
 * text is laid out in Latin-1 for the core "fixed" font. On the last Expose of each batch it draws
 * the lines and an OK button with a dotted focus frame. It loops until a key accepted by
 * ClosesMessageBox is pressed, a button is released inside OK, or the window manager's close
 * arrives. It answers false only when no display opens.
 */
#include "platform/window/X11MessageBox.h"

#include "platform/window/MessageBoxLayout.h"
#include "platform/window/SelectionText.h"
#include "platform/window/X11Backend.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace platform::window {

MessageBoxLayout LayOutLatin1MessageBox(const std::string& text, const TextMeasure& latin1Width,
                                        int lineHeight, int screenWidth, int screenHeight)
{
    // Widths are measured on the Latin-1 form of each UTF-8 candidate, and the lines are converted
    // afterwards, so the bytes that are drawn are the ones that were measured.
    MessageBoxLayout layout = LayOutMessageBox(
        text, [&latin1Width](const std::string& utf8) { return latin1Width(Utf8ToLatin1(utf8)); }, lineHeight,
        screenWidth, screenHeight);
    for (std::string& line : layout.lines)
        line = Utf8ToLatin1(line);
    return layout;
}

bool ShowX11MessageBox(const std::string& text, const std::string& caption)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    XFontStruct* font = XLoadQueryFont(display, "fixed");
    // When "fixed" cannot be loaded, assumed metrics stand in: ascent 11, line height 13, and 6
    // pixels per character.
    const int ascent = font ? font->ascent : 11, lineHeight = font ? font->ascent + font->descent : 13;
    const MessageBoxLayout layout = LayOutLatin1MessageBox(
        text,
        [font](const std::string& line) {
            return font ? XTextWidth(font, line.data(), int(line.size())) : int(line.size()) * 6;
        },
        lineHeight, DisplayWidth(display, screen), DisplayHeight(display, screen));
    const std::vector<std::string>& lines = layout.lines;
    const int width = layout.width, height = layout.height;
    const Window window
        = XCreateSimpleWindow(display, RootWindow(display, screen), layout.x, layout.y, unsigned(width),
                              unsigned(height), 1, BlackPixel(display, screen), WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask | KeyPressMask | ButtonReleaseMask | StructureNotifyMask);
    XStoreName(display, window, Utf8ToLatin1(caption).c_str());
    x11::SetProgramClass(display, window);
    Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // With WM_DELETE_WINDOW registered, the window manager's close arrives as a ClientMessage
    // instead of ending the connection.
    XSetWMProtocols(display, window, &deleteWindow, 1);
    GC gc = XCreateGC(display, window, 0, nullptr);
    if (font)
        XSetFont(display, gc, font->fid);
    XSetForeground(display, gc, BlackPixel(display, screen));
    XMapRaised(display, window);

    // OK is centred horizontally and sits above the bottom margin; for example, a 300-pixel box
    // and an 80-pixel button give buttonX = 110.
    const int buttonX = (width - MessageBoxButtonWidth) / 2,
              buttonY = height - MessageBoxMargin - MessageBoxButtonHeight;
    for (bool done = false; !done;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapNotify:
            // Focus is set only after MapNotify, since X rejects focusing a window that is not yet
            // viewable.
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            break;
        case Expose:
            // A count above zero means more Expose events follow, so the whole box is redrawn
            // once, on the last one.
            if (event.xexpose.count > 0)
                break;
            for (size_t i = 0; i < lines.size(); ++i)
                XDrawString(display, window, gc, MessageBoxMargin,
                            MessageBoxMargin + ascent + int(i) * lineHeight, lines[i].data(),
                            int(lines[i].size()));
            XDrawRectangle(display, window, gc, buttonX, buttonY, MessageBoxButtonWidth,
                           MessageBoxButtonHeight);
            // OK is the box's one button and has the focus: a dotted frame inside it says so.
            XSetLineAttributes(display, gc, 0, LineOnOffDash, CapButt, JoinMiter);
            XDrawRectangle(display, window, gc, buttonX + 3, buttonY + 3, MessageBoxButtonWidth - 6,
                           MessageBoxButtonHeight - 6);
            XSetLineAttributes(display, gc, 0, LineSolid, CapButt, JoinMiter);
            XDrawString(display, window, gc, buttonX + MessageBoxButtonWidth / 2 - 6,
                        buttonY + MessageBoxButtonHeight / 2 + ascent / 2, "OK", 2);
            break;
        case KeyPress:
            done = ClosesMessageBox(x11::VirtualKeyOf(XLookupKeysym(&event.xkey, 0)));
            break;
        case ButtonRelease:
            // A release outside the button leaves the box open.
            done = event.xbutton.x >= buttonX && event.xbutton.x < buttonX + MessageBoxButtonWidth
                && event.xbutton.y >= buttonY && event.xbutton.y < buttonY + MessageBoxButtonHeight;
            break;
        case ClientMessage:
            done = Atom(event.xclient.data.l[0]) == deleteWindow;
            break;
        default:
            break;
        }
    }
    // The GC and font are freed before the window is destroyed and the display closed.
    XFreeGC(display, gc);
    if (font)
        XFreeFont(display, font);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return true;
}

} // namespace platform::window
