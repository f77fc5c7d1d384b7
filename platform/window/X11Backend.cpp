// The X11 back-end: the display, windows, cursors, monitors and the event
// pump. Only the GUI thread, which opened the display, calls Xlib; the core
// hands other threads' native work to it and posts wake it by the queue's eventfd.
#include "platform/window/X11Backend.h"
#include "platform/Clock.h"
#include "platform/window/SelectionText.h"
#include "platform/window/WindowInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <langinfo.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string_view>
#include <thread>

namespace platform::window {

namespace x11 {

namespace {

// Installed as the process-wide error handler, so an X protocol error is dropped instead of
// reaching Xlib's default handler, which ends the process.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The X library's input method composes into the character set of the locale
// that is current when it opens: in the C locale that is Latin-1, and œ, č or
// a server's Chinese would be lost. It opens under the environment's locale
// where that is UTF-8, else under C.UTF-8; the program's locale stays as it was.
XIM OpenInputMethod(Display* display)
{
    // Copied, because the string setlocale returns may be overwritten by the next setlocale call.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    // Leaves the tried locale in place when it succeeds, so the input method below opens under it.
    const auto utf8 = [](const char* name) {
        return std::setlocale(LC_CTYPE, name) && std::string_view(nl_langinfo(CODESET)) == "UTF-8"
            && XSupportsLocale();
    };
    // The environment's locale is tried first and C.UTF-8 only if it fails; when neither is UTF-8,
    // the input method opens under the program's own locale.
    if (!utf8("") && !utf8("C.UTF-8"))
        std::setlocale(LC_CTYPE, previous.c_str());
    // An empty modifier list makes Xlib take the input method named by the XMODIFIERS environment
    // variable.
    XSetLocaleModifiers("");
    XIM method = XOpenIM(display, nullptr, nullptr, nullptr);
    // Restored whichever locale the input method opened under.
    std::setlocale(LC_CTYPE, previous.c_str());
    return method;
}

} // namespace

void SetProgramClass(Display* display, Window window)
{
    // The class is the program name with its first letter upper-cased, so "editor" gives the class
    // "Editor" and the name "editor".
    std::string className = program_invocation_short_name;
    if (!className.empty())
        className[0] = char(std::toupper(static_cast<unsigned char>(className[0])));
    // XClassHint takes non-const pointers; className must outlive the XSetClassHint call that
    // reads it.
    XClassHint hint {program_invocation_short_name, className.data()};
    XSetClassHint(display, window, &hint);
}

// The thread that opens the display becomes the GUI thread; Pump, QueryPointer and Wait compare
// against it.
X11Backend::X11Backend(Display* display)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      thread_(std::this_thread::get_id())
{
    XSetErrorHandler(&IgnoreErrors);
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_UTILITY",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WORKAREA",
                           "_NET_WM_NAME",
                           "_NET_SUPPORTING_WM_CHECK",
                           "UTF8_STRING",
                           "CLIPBOARD",
                           "TARGETS",
                           "TARNWICK_SELECTION",
                           "XdndAware",
                           "XdndEnter",
                           "XdndPosition",
                           "XdndStatus",
                           "XdndDrop",
                           "XdndFinished",
                           "XdndLeave",
                           "XdndSelection",
                           "XdndActionCopy",
                           "XdndTypeList",
                           "text/uri-list",
                           "INCR"};
    // The atom indices used through atoms_ follow the order of this list; the assertion checks
    // only the count, not the order.
    static_assert(sizeof names / sizeof *names == AtomCount);
    // One round trip interns every atom, creating any the server does not yet know.
    XInternAtoms(display_, const_cast<char**>(names), AtomCount, False, atoms_);
    // A 1×1 window that is never mapped owns the selections; property-change events let it follow
    // transfers that arrive in pieces.
    selectionWindow_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(display_, selectionWindow_, PropertyChangeMask);
    gc_ = XCreateGC(display_, root_, 0, nullptr);
    Bool supported = False;
    // With detectable auto-repeat a held key sends repeated KeyPress events without a KeyRelease
    // between them; whether the server supports it is not checked.
    XkbSetDetectableAutoRepeat(display_, True, &supported);
    altMask_ = AltMask();
    inputMethod_ = OpenInputMethod(display_);
    windowManager_ = HasWindowManager();
    // Makes the server process every setup request before the back-end is used.
    XSync(display_, False);
}

// The input method is closed while the display it was opened on is still open.
X11Backend::~X11Backend()
{
    if (inputMethod_)
        XCloseIM(inputMethod_);
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, selectionWindow_);
    XCloseDisplay(display_);
}

bool X11Backend::X11Handles(NativeWindow& window, void*& display, unsigned long& id)
{
    // A window without a native part has no X id to give.
    if (!window.native)
        return false;
    display = display_;
    id = XOf(window);
    return true;
}

bool X11Backend::CreateNative(NativeWindow& record)
{
    XSetWindowAttributes attributes {};
    // KeymapStateMask asks for the KeymapNotify that follows each FocusIn and EnterNotify, which
    // FollowKeymap reads.
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
        | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask | EnterWindowMask
        | LeaveWindowMask | KeymapStateMask;
    // With no background the server never clears exposed areas itself, and NorthWest gravity keeps
    // the contents at the top left across a resize.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    // X refuses zero sizes, so an empty rectangle is created 1×1.
    const Window window = XCreateWindow(
        display_, root_, record.rect.left, record.rect.top, unsigned(std::max(record.rect.Width(), 1)),
        unsigned(std::max(record.rect.Height(), 1)), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWEventMask | CWBackPixmap | CWBitGravity, &attributes);
    if (!window)
        return false;
    auto* x = new X11Window;
    x->window = window;
    record.native = x;
    // Every event is routed back to its window handle through this map; HandleOf returns null for
    // any window missing from it.
    byWindow_[window] = record.handle;

    // With WM_DELETE_WINDOW listed, closing arrives as a client message instead of the window
    // manager cutting the connection.
    Atom protocols[] = {atoms_[WmDeleteWindow]};
    XSetWMProtocols(display_, window, protocols, 1);
    // Motif hints: decorations flag set, no decorations.
    long hints[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display_, window, atoms_[MotifWmHints], atoms_[MotifWmHints], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    // Tool windows are typed as utility windows and kept off the taskbar.
    if (record.exStyle & WS_EX_TOOLWINDOW) {
        Atom type = atoms_[NetWmWindowTypeUtility];
        XChangeProperty(display_, window, atoms_[NetWmWindowType], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
        Atom state = atoms_[NetWmStateSkipTaskbar];
        XChangeProperty(display_, window, atoms_[NetWmState], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&state), 1);
    }
    SetProgramClass(display_, window);
    // The window takes the keyboard when the window manager gives it (ICCCM's passive input).
    XWMHints wmHints {};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(display_, window, &wmHints);
    SetPlacementHints(record);
    TitleNative(record);
    // No pre-edit or status area: the input method hands over only finished text.
    if (inputMethod_)
        x->inputContext = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                    XNClientWindow, window, XNFocusWindow, window, nullptr);
    // A window created after SetCursorNative takes the cursor already chosen.
    if (currentCursor_)
        XDefineCursor(display_, window, currentCursor_);
    XFlush(display_);
    return true;
}

void X11Backend::DestroyNative(NativeWindow& record)
{
    auto* x = static_cast<X11Window*>(record.native);
    if (!x)
        return;
    if (x->inputContext)
        XDestroyIC(x->inputContext);
    // Removed from the maps before the window is destroyed, so events still queued for its id find
    // no handle and are dropped.
    byWindow_.erase(x->window);
    typedIn_.erase(x->window);
    XDestroyWindow(display_, x->window);
    XFlush(display_);
    delete x;
    record.native = nullptr;
}

void X11Backend::ShowNative(NativeWindow& record, bool activate)
{
    const Window window = XOf(record);
    // A hidden window is unmapped; an iconic one is iconified only when a window manager can keep
    // its icon, and is unmapped otherwise.
    if (!record.visible) {
        XUnmapWindow(display_, window);
    } else if (record.iconic) {
        if (windowManager_)
            XIconifyWindow(display_, window, screen_);
        else
            XUnmapWindow(display_, window);
    } else {
        // Placed before it is mapped, and the hints say where: a window manager
        // takes the window where it first appears and needs no later move.
        SetPlacementHints(record);
        MoveResize(record);
        XMapRaised(display_, window);
        if (activate) {
            // The sync lets the server handle the map request before FocusNative checks whether
            // the window is viewable.
            XSync(display_, False);
            FocusNative(&record);
        }
    }
    XFlush(display_);
}

void X11Backend::SetPlacementHints(NativeWindow& record)
{
    // Placed where asked, even by a window manager.
    XSizeHints size {};
    // USPosition marks the place as chosen by the user, which window managers honour instead of
    // placing the window themselves.
    size.flags = PPosition | USPosition | PSize;
    size.x = record.rect.left;
    size.y = record.rect.top;
    size.width = std::max(record.rect.Width(), 1);
    size.height = std::max(record.rect.Height(), 1);
    XSetWMNormalHints(display_, XOf(record), &size);
}

void X11Backend::PlaceNative(NativeWindow& record)
{
    MoveResize(record);
    XFlush(display_);
}

void X11Backend::MoveResize(NativeWindow& record)
{
    const Rect& r = record.rect;
    // The size sent is at least 1×1: a rectangle {10, 10, 10, 10} is sent as {10, 10, 11, 11}.
    const Rect sent {r.left, r.top, r.left + std::max(r.Width(), 1), r.top + std::max(r.Height(), 1)};
    XMoveResizeWindow(display_, XOf(record), sent.left, sent.top, unsigned(sent.Width()),
                      unsigned(sent.Height()));
    // Requests are remembered only when a window manager can answer them; HandleConfigure ignores
    // every notification otherwise.
    if (!windowManager_)
        return;
    std::deque<Rect>& asked = static_cast<X11Window*>(record.native)->asked;
    asked.push_back(sent);
    // Only the 16 newest requests are kept, so unanswered ones cannot grow the list without bound.
    if (asked.size() > 16)
        asked.pop_front();
}

void X11Backend::TitleNative(NativeWindow& record)
{
    const Window window = XOf(record);
    // The UTF-8 title goes to _NET_WM_NAME; WM_NAME gets a Latin-1 copy for window managers that
    // read only that.
    XChangeProperty(display_, window, atoms_[NetWmName], atoms_[Utf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(record.title.data()), int(record.title.size()));
    const std::string latin = Utf8ToLatin1(record.title);
    XStoreName(display_, window, latin.c_str());
    XFlush(display_);
}

void X11Backend::ParentNative(NativeWindow& record)
{
    // This program's parent window comes first, then a foreign parent id, and the root when there
    // is neither.
    const Window parent = record.parentWindow ? XOf(*record.parentWindow)
        : record.foreignParent               ? Window(record.foreignParent)
                                             : root_;
    XReparentWindow(display_, XOf(record), parent, record.rect.left, record.rect.top);
    XFlush(display_);
}

void X11Backend::OwnerNative(NativeWindow& record)
{
    // An owned window is marked transient for its owner; without an owner the hint is removed.
    if (record.owner)
        XSetTransientForHint(display_, XOf(record), XOf(*record.owner));
    else
        XDeleteProperty(display_, XOf(record), XA_WM_TRANSIENT_FOR);
    XFlush(display_);
}

// Drawn with XOR, so drawing the same frame a second time erases it and restores the screen.
void X11Backend::XorFrameNative(const Rect& rect, int32_t thickness)
{
    XGCValues values;
    values.function = GXxor;
    values.foreground = ~0UL;
    // IncludeInferiors draws over every window on the root, not only the bare background.
    values.subwindow_mode = IncludeInferiors;
    const GC gc = XCreateGC(display_, root_, GCFunction | GCForeground | GCSubwindowMode, &values);
    for (int32_t i = 0; i < thickness; ++i) {
        // Each pass draws one ring, one pixel further in; for {0, 0, 10, 10} and thickness 2 the
        // rings are 9×9 at (0,0) and 7×7 at (1,1), as XDrawRectangle covers width plus one pixels.
        const int32_t width = rect.right - 1 - i - (rect.left + i);
        const int32_t height = rect.bottom - 1 - i - (rect.top + i);
        // Stops once the rings meet in the middle of a thin rectangle.
        if (width < 0 || height < 0)
            break;
        XDrawRectangle(display_, root_, gc, rect.left + i, rect.top + i, unsigned(width), unsigned(height));
    }
    XFreeGC(display_, gc);
    XFlush(display_);
}

void X11Backend::ShapeNative(NativeWindow& record)
{
    const Window window = XOf(record);
    // An empty shape clears the mask, making the whole window rectangle visible again.
    if (record.shape.empty()) {
        XShapeCombineMask(display_, window, ShapeBounding, 0, 0, None, ShapeSet);
    } else {
        // Rows are padded to whole bytes with the lowest bit first, as XCreateBitmapFromData reads
        // them: width 10 gives 2 bytes a row, and x = 9 sets bit 1 of the row's second byte.
        const int32_t rowBytes = (record.shapeWidth + 7) / 8;
        std::vector<char> bits(size_t(rowBytes) * size_t(record.shapeHeight), 0);
        for (int32_t y = 0; y < record.shapeHeight; ++y)
            for (int32_t x = 0; x < record.shapeWidth; ++x)
                if (record.shape[size_t(y) * size_t(record.shapeWidth) + size_t(x)])
                    bits[size_t(y * rowBytes + x / 8)] |= char(1 << (x % 8));
        const Pixmap mask = XCreateBitmapFromData(display_, window, bits.data(), unsigned(record.shapeWidth),
                                                  unsigned(record.shapeHeight));
        XShapeCombineMask(display_, window, ShapeBounding, 0, 0, mask, ShapeSet);
        // The shape is copied into the window, so the mask can be freed at once.
        XFreePixmap(display_, mask);
    }
    XFlush(display_);
}

void X11Backend::FocusNative(NativeWindow* record)
{
    // Hidden, iconic or missing windows are left alone.
    if (!record || !record->visible || record->iconic)
        return;
    const Window window = XOf(*record);
    XRaiseWindow(display_, window);
    // A window manager is asked through _NET_ACTIVE_WINDOW; raising and focusing alone may be
    // undone by it.
    if (windowManager_) {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atoms_[NetActiveWindow];
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // from an application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XWindowAttributes attributes {};
    // Focusing a window that is not viewable is an X error, so the map state is checked first.
    if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable)
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XFlush(display_);
}

void X11Backend::CaptureNative(NativeWindow* record)
{
    // While grabbed, every pointer event goes to this window; a null record releases the grab.
    if (record)
        XGrabPointer(display_, XOf(*record), False,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask
                         | LeaveWindowMask,
                     GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    else
        XUngrabPointer(display_, CurrentTime);
    XFlush(display_);
}

void X11Backend::Present(NativeWindow& record, const uint32_t* pixels, int32_t stride, const Rect& rect)
{
    Visual* visual = DefaultVisual(display_, screen_);
    // The image wraps the caller's pixels without copying and spans from the origin to the
    // rectangle's far corner, so stride is the caller's bytes per row; only the rectangle itself
    // is sent.
    XImage* image = XCreateImage(display_, visual, unsigned(DefaultDepth(display_, screen_)), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)), unsigned(rect.right),
                                 unsigned(rect.bottom), 32, stride);
    if (!image)
        return;
    image->byte_order = LSBFirst; // the pixels are BGRA in memory
    XPutImage(display_, XOf(record), gc_, image, rect.left, rect.top, rect.left, rect.top,
              unsigned(rect.Width()), unsigned(rect.Height()));
    image->data = nullptr; // the pixels belong to the caller
    XDestroyImage(image);
    XFlush(display_);
}

bool X11Backend::CreateCursorNative(NativeCursor& cursor)
{
    XcursorImage* image = XcursorImageCreate(cursor.width, cursor.height);
    if (!image)
        return false;
    // Hot spots outside the image are clamped to its edge.
    image->xhot = unsigned(std::clamp(cursor.hotX, 0, cursor.width - 1));
    image->yhot = unsigned(std::clamp(cursor.hotY, 0, cursor.height - 1));
    // argb must hold no more than width × height pixels, the size of the image's pixel array.
    for (size_t i = 0; i < cursor.argb.size(); ++i)
        image->pixels[i] = CursorPixel(cursor.argb[i], cursor.alphaThreshold);
    const Cursor native = XcursorImageLoadCursor(display_, image);
    XcursorImageDestroy(image);
    if (!native)
        return false;
    // The Cursor id is kept in the pointer itself; DestroyCursorNative and SetCursorNative turn it
    // back into a Cursor.
    cursor.native = reinterpret_cast<void*>(native);
    return true;
}

void X11Backend::DestroyCursorNative(NativeCursor& cursor)
{
    XFreeCursor(display_, Cursor(reinterpret_cast<uintptr_t>(cursor.native)));
}

void X11Backend::SetCursorNative(NativeCursor* cursor, const std::vector<NativeWindow*>& windows)
{
    // Remembered so CreateNative gives later windows the same cursor; None returns windows to the
    // default.
    currentCursor_ = cursor ? Cursor(reinterpret_cast<uintptr_t>(cursor->native)) : None;
    for (NativeWindow* window : windows)
        XDefineCursor(display_, XOf(*window), currentCursor_);
    XFlush(display_);
}

void X11Backend::WarpPointer(Point screen)
{
    XWarpPointer(display_, None, root_, 0, 0, 0, 0, screen.x, screen.y);
    XFlush(display_);
}

std::optional<Point> X11Backend::QueryPointer()
{
    // Other threads get no position, as only the GUI thread calls Xlib.
    if (std::this_thread::get_id() != thread_)
        return std::nullopt;
    Window rootReturn = 0, child = 0;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(display_, root_, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask))
        return std::nullopt;
    return Point {x, y};
}

std::vector<MonitorInfo> X11Backend::Monitors()
{
    // One monitor covering the whole default screen is reported.
    const Rect screen {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    MonitorInfo monitor {screen, screen, true};
    std::vector<long> area = CardinalProperty(root_, atoms_[NetWorkarea]);
    if (area.size() >= 4) {
        // The first four _NET_WORKAREA values are x, y, width and height; on a 1920×1080 screen
        // {0, 30, 1920, 1050} gives the work area {0, 30, 1920, 1080}.
        const Rect work {int32_t(area[0]), int32_t(area[1]), int32_t(area[0] + area[2]),
                         int32_t(area[1] + area[3])};
        monitor.work = {std::max(work.left, screen.left), std::max(work.top, screen.top),
                        std::min(work.right, screen.right), std::min(work.bottom, screen.bottom)};
        // A work area that misses the screen falls back to the whole screen.
        if (monitor.work.IsEmpty())
            monitor.work = screen;
    }
    return {monitor};
}

std::optional<std::string> X11Backend::ForeignTitleAt(Point screen)
{
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // XQueryTree lists children from the bottom of the stack to the top, hence the backward walk.
    if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count))
        return std::nullopt;
    std::optional<std::string> title;
    for (unsigned i = count; i-- > 0;) { // topmost first
        XWindowAttributes attributes {};
        if (!XGetWindowAttributes(display_, children[i], &attributes) || attributes.map_state != IsViewable
            || attributes.c_class == InputOnly)
            continue;
        if (screen.x < attributes.x || screen.y < attributes.y || screen.x >= attributes.x + attributes.width
            || screen.y >= attributes.y + attributes.height)
            continue;
        // The topmost viewable window under the point decides: if it is this program's, no title
        // is returned; otherwise up to two levels below it are searched, as a window manager's
        // frame holds the client window.
        if (!OwnsTree(children[i]))
            title = TitleOfTree(children[i], 2);
        break;
    }
    if (children)
        XFree(children);
    return title;
}

bool X11Backend::ForegroundIsOurs()
{
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // Only a focus directly on one of this program's windows counts.
    return byWindow_.count(focus) > 0;
}

void X11Backend::Pump()
{
    // Only the GUI thread reads events.
    if (std::this_thread::get_id() != thread_)
        return;
    while (XPending(display_)) {
        XEvent event;
        XNextEvent(display_, &event);
        // Before the input method takes the keys of a sequence.
        if (event.type == KeyPress && HandleOf(event.xkey.window))
            typedIn_.insert(event.xkey.window);
        // Events the input method takes are not handled again.
        if (XFilterEvent(&event, None))
            continue;
        Handle(event);
    }
}

void X11Backend::Wait(int wakeDescriptor, std::optional<uint64_t> deadline)
{
    const bool guiThread = std::this_thread::get_id() == thread_;
    if (guiThread) {
        // Events already read into Xlib's buffer would not wake poll, so the GUI thread returns at
        // once when any are pending.
        XFlush(display_);
        if (XPending(display_))
            return;
    }
    int timeout = -1;
    if (deadline) {
        const uint64_t now = MonotonicMilliseconds();
        // A deadline already passed polls without waiting; a far one is capped at 2^30 ms so the
        // timeout fits in an int.
        timeout = *deadline <= now ? 0 : int(std::min<uint64_t>(*deadline - now, 1u << 30));
    }
    pollfd descriptors[2] = {{wakeDescriptor, POLLIN, 0}, {ConnectionNumber(display_), POLLIN, 0}};
    // Other threads wait only on the wake descriptor, since they never read the display.
    poll(descriptors, guiThread ? 2 : 1, timeout);
}

WindowHandle X11Backend::HandleOf(Window window) const
{
    const auto found = byWindow_.find(window);
    return found == byWindow_.end() ? nullptr : found->second;
}

bool X11Backend::HasWindowManager()
{
    // A window manager that follows EWMH sets _NET_SUPPORTING_WM_CHECK on the root.
    return !CardinalProperty(root_, atoms_[NetSupportingWmCheck], XA_WINDOW).empty();
}

std::vector<long> X11Backend::CardinalProperty(Window window, Atom property, Atom type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    // At most 64 values are read; only format-32 data is accepted, which Xlib returns as an array
    // of long.
    if (XGetWindowProperty(display_, window, property, 0, 64, False, type, &actualType, &format, &count,
                           &after, &data)
            == Success
        && data && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data)
        XFree(data);
    return values;
}

bool X11Backend::OwnsTree(Window window)
{
    // A window counts as this program's when it or one of its direct children is, which covers a
    // window manager's frame around one of its windows.
    if (byWindow_.count(window))
        return true;
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    bool ours = false;
    if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
        for (unsigned i = 0; i < count && !ours; ++i)
            ours = byWindow_.count(children[i]) > 0;
    if (children)
        XFree(children);
    return ours;
}

std::string X11Backend::TitleOfTree(Window window, int depth)
{
    // _NET_WM_NAME is taken as UTF-8 as it is, WM_NAME is converted from Latin-1, and failing both
    // the children are searched from the top while depth remains.
    std::vector<uint8_t> name = Property(window, atoms_[NetWmName]);
    if (!name.empty())
        return std::string(name.begin(), name.end());
    char* latin = nullptr;
    if (XFetchName(display_, window, &latin) && latin) {
        std::string title = Latin1ToUtf8(latin);
        XFree(latin);
        return title;
    }
    if (depth == 0)
        return {};
    Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::string title;
    if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
        for (unsigned i = count; i-- > 0 && title.empty();)
            title = TitleOfTree(children[i], depth - 1);
    if (children)
        XFree(children);
    return title;
}

void X11Backend::Handle(XEvent& event)
{
    // These events concern the selection window or the whole display, not one of this program's
    // windows.
    switch (event.type) {
    case SelectionRequest:
        AnswerSelectionRequest(event.xselectionrequest);
        return;
    case SelectionClear:
        if (event.xselectionclear.selection == atoms_[Clipboard])
            ownsClipboard_ = false;
        return;
    case SelectionNotify:
        FinishDrop(event.xselection);
        return;
    case MappingNotify:
        // Key lookups read the client's copy of the keyboard map.
        if (event.xmapping.request != MappingPointer) {
            XRefreshKeyboardMapping(&event.xmapping);
            altMask_ = AltMask();
        }
        return;
    case KeymapNotify:
        // Follows each FocusIn and EnterNotify of our windows (it names no window):
        // a modifier released while another client had the keyboard is up here too.
        FollowKeymap(event.xkeymap.key_vector);
        return;
    default:
        break;
    }
    const WindowHandle handle = HandleOf(event.xany.window);
    // Events of windows not in byWindow_ are dropped.
    if (!handle)
        return;
    switch (event.type) {
    case Expose:
        input::ExposeArea(handle,
                          {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                           event.xexpose.y + event.xexpose.height});
        break;
    case ReparentNotify:
        input::Inspect(handle, [&](NativeWindow& record) {
            // Records whether the window manager has put the window in a frame; HandleConfigure
            // trusts the reported place only outside one.
            static_cast<X11Window*>(record.native)->framed = event.xreparent.parent != root_;
        });
        break;
    case ConfigureNotify:
        HandleConfigure(handle, event.xconfigure);
        break;
    case MotionNotify:
        // Root coordinates are passed, so the position stays valid whichever window reported it.
        input::PointerMove({event.xmotion.x_root, event.xmotion.y_root});
        break;
    case EnterNotify:
    case LeaveNotify:
        // Crossings caused by grabs and ungrabs are not real movement and are skipped.
        if (event.xcrossing.mode == NotifyNormal)
            input::PointerMove({event.xcrossing.x_root, event.xcrossing.y_root});
        break;
    case ButtonPress:
    case ButtonRelease:
        HandleButton(event.xbutton);
        break;
    case KeyPress:
    case KeyRelease:
        HandleKey(event.xkey);
        break;
    case FocusIn:
        // Focus changes caused by grabs, by the pointer or by moves between a window and its
        // children do not change which window has the keyboard.
        if (event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab
            && event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior)
            input::FocusChanged(handle);
        break;
    case FocusOut:
        if (event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab
            && event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior) {
            DropPendingSequences();
            // When focus went to another of this program's windows its own FocusIn reports it, so
            // focus is cleared only when it has left the program.
            if (!ForegroundIsOurs())
                input::FocusChanged(nullptr);
        }
        break;
    case ClientMessage:
        HandleClientMessage(handle, event.xclient);
        break;
    default:
        break;
    }
}

unsigned X11Backend::AltMask()
{
    const unsigned mask = XkbKeysymToModifiers(display_, XK_Alt_L) | XkbKeysymToModifiers(display_, XK_Alt_R);
    // Falls back to Mod1 when no key carries an Alt keysym.
    return mask ? mask : Mod1Mask;
}

void X11Backend::FollowModifiers(unsigned state)
{
    input::Modifiers(state & ShiftMask, state & ControlMask, state & altMask_);
}

void X11Backend::FollowKeymap(const char (&keys)[32])
{
    bool shift = false, control = false, alt = false;
    // Key codes start at 8; the first byte of the map is not sent.
    for (unsigned code = 8; code < 256; ++code) {
        // Key code 50 is bit 2 of byte 6.
        if (!(keys[code / 8] & (1 << (code % 8))))
            continue;
        // Each pressed key is read at group 0, level 0.
        const int32_t key = VirtualKeyOf(XkbKeycodeToKeysym(display_, KeyCode(code), 0, 0));
        shift = shift || key == VK_SHIFT;
        control = control || key == VK_CONTROL;
        alt = alt || key == VK_MENU;
    }
    input::Modifiers(shift, control, alt);
}

void X11Backend::HandleConfigure(WindowHandle handle, const XConfigureEvent& configure)
{
    // Without a window manager only this program places its windows: every
    // notification is an echo, and a late one would undo a newer move.
    if (!windowManager_)
        return;
    // Each notification tells the geometry of its own moment, never where the
    // window is by the time it is read. The window manager's own
    // notifications, and those of a window that is not in a frame, give the
    // place on the screen; inside a frame only the size is the window's.
    Rect rect;
    bool stale = false;
    input::Inspect(handle, [&](NativeWindow& record) {
        X11Window& x = *static_cast<X11Window*>(record.native);
        const bool placeKnown = configure.send_event || !x.framed;
        rect = record.rect;
        if (placeKnown) {
            rect.left = configure.x;
            rect.top = configure.y;
        }
        rect.right = rect.left + configure.width;
        rect.bottom = rect.top + configure.height;
        // The answer to a request that a newer one replaced is no news: taken,
        // it would put the window back, and the program would follow it there.
        std::deque<Rect>& asked = x.asked;
        // A request answers this notification when the sizes match and, where the place is known,
        // the places match too.
        const auto answers = [&](const Rect& r) {
            return r.Width() == rect.Width() && r.Height() == rect.Height()
                && (!placeKnown || (r.left == rect.left && r.top == rect.top));
        };
        const auto found = std::find_if(asked.begin(), asked.end(), answers);
        // Stale when the match is not the newest request: with requests [A, B] a notification
        // matching A is dropped and the list kept; one matching B, or one matching none such as a
        // user's drag, is taken and clears the list.
        stale = found != asked.end() && std::next(found) != asked.end();
        if (!stale)
            asked.clear();
    });
    if (!stale)
        input::Configured(handle, rect);
}

void X11Backend::HandleButton(const XButtonEvent& button)
{
    FollowModifiers(button.state);
    const Point at {button.x_root, button.y_root};
    // Presses of buttons above 5 are ignored.
    const bool down = button.type == ButtonPress;
    // A press moves the focus, to another field as often as not.
    if (down && button.button >= Button1 && button.button <= Button3)
        DropPendingSequences();
    switch (button.button) {
    case Button1:
        input::Button(input::MouseButton::Left, down, at);
        break;
    case Button2:
        input::Button(input::MouseButton::Middle, down, at);
        break;
    case Button3:
        input::Button(input::MouseButton::Right, down, at);
        break;
    case Button4:
    case Button5:
        // Buttons 4 and 5 are wheel steps; their releases carry nothing.
        if (down)
            input::Wheel(button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, at);
        break;
    default:
        break;
    }
}

} // namespace x11

std::unique_ptr<Backend> MakeX11Backend()
{
    // XInitThreads must come before any other Xlib call for the display to be usable from several
    // threads.
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    // Without a display there is no back-end, and null is returned.
    if (!display)
        return nullptr;
    return std::make_unique<x11::X11Backend>(display);
}

} // namespace platform::window
