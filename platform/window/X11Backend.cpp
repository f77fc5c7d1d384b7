// The X11 back-end. Only the thread that opened the display calls Xlib;
// other threads reach it through posts, which wake it by the queue's eventfd.
#include "platform/Clock.h"
#include "platform/window/SelectionText.h"
#include "platform/window/WindowBackend.h"
#include "platform/window/WindowInput.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>

namespace platform::window {

namespace {

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Milliseconds a clipboard owner has to answer.
constexpr int ClipboardTimeout = 1000;

struct X11Window {
    Window window = 0;
    XIC inputContext = nullptr;
};

Window XOf(const NativeWindow& window) { return static_cast<X11Window*>(window.native)->window; }

// Keysyms to virtual keys: the table of keys that have a name.
int32_t VirtualKeyOf(KeySym symbol)
{
    if (symbol >= XK_a && symbol <= XK_z)
        return int32_t('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z)
        return int32_t('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9)
        return int32_t('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F24)
        return VK_F1 + int32_t(symbol - XK_F1);
    if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
        return VK_NUMPAD0 + int32_t(symbol - XK_KP_0);
    static const std::map<KeySym, int32_t> named = {
        {XK_BackSpace, VK_BACK},
        {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB},
        {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN},
        {XK_Escape, VK_ESCAPE},
        {XK_space, VK_SPACE},
        {XK_Pause, VK_PAUSE},
        {XK_Caps_Lock, VK_CAPITAL},
        {XK_Num_Lock, VK_NUMLOCK},
        {XK_Scroll_Lock, VK_SCROLL},
        {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},
        {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL},
        {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},
        {XK_Meta_L, VK_MENU},
        {XK_Meta_R, VK_MENU},
        {XK_Prior, VK_PRIOR},
        {XK_KP_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},
        {XK_KP_Next, VK_NEXT},
        {XK_End, VK_END},
        {XK_KP_End, VK_END},
        {XK_Home, VK_HOME},
        {XK_KP_Home, VK_HOME},
        {XK_Left, VK_LEFT},
        {XK_KP_Left, VK_LEFT},
        {XK_Up, VK_UP},
        {XK_KP_Up, VK_UP},
        {XK_Right, VK_RIGHT},
        {XK_KP_Right, VK_RIGHT},
        {XK_Down, VK_DOWN},
        {XK_KP_Down, VK_DOWN},
        {XK_Insert, VK_INSERT},
        {XK_KP_Insert, VK_INSERT},
        {XK_Delete, VK_DELETE},
        {XK_KP_Delete, VK_DELETE},
        {XK_KP_Multiply, VK_MULTIPLY},
        {XK_KP_Add, VK_ADD},
        {XK_KP_Separator, VK_SEPARATOR},
        {XK_KP_Subtract, VK_SUBTRACT},
        {XK_KP_Decimal, VK_DECIMAL},
        {XK_KP_Divide, VK_DIVIDE},
        {XK_semicolon, VK_OEM_1},
        {XK_equal, VK_OEM_PLUS},
        {XK_comma, VK_OEM_COMMA},
        {XK_minus, VK_OEM_MINUS},
        {XK_period, VK_OEM_PERIOD},
        {XK_slash, VK_OEM_2},
        {XK_grave, VK_OEM_3},
        {XK_bracketleft, VK_OEM_4},
        {XK_backslash, VK_OEM_5},
        {XK_bracketright, VK_OEM_6},
        {XK_apostrophe, VK_OEM_7},
    };
    const auto found = named.find(symbol);
    return found == named.end() ? 0 : found->second;
}

class X11Backend final : public Backend {
public:
    explicit X11Backend(Display* display)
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
        static_assert(sizeof names / sizeof *names == AtomCount);
        XInternAtoms(display_, const_cast<char**>(names), AtomCount, False, atoms_);
        selectionWindow_ = XCreateSimpleWindow(display_, root_, -10, -10, 1, 1, 0, 0, 0);
        XSelectInput(display_, selectionWindow_, PropertyChangeMask);
        gc_ = XCreateGC(display_, root_, 0, nullptr);
        Bool supported = False;
        XkbSetDetectableAutoRepeat(display_, True, &supported);
        XSetLocaleModifiers("");
        inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        windowManager_ = HasWindowManager();
        XSync(display_, False);
    }

    ~X11Backend() override
    {
        if (inputMethod_)
            XCloseIM(inputMethod_);
        XFreeGC(display_, gc_);
        XDestroyWindow(display_, selectionWindow_);
        XCloseDisplay(display_);
    }

    bool BoundToThread() const override { return true; }

    bool X11Handles(NativeWindow& window, void*& display, unsigned long& id) override
    {
        if (!window.native)
            return false;
        display = display_;
        id = XOf(window);
        return true;
    }

    bool CreateNative(NativeWindow& record) override
    {
        XSetWindowAttributes attributes {};
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask
            | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask | EnterWindowMask
            | LeaveWindowMask;
        attributes.background_pixmap = None;
        attributes.bit_gravity = NorthWestGravity;
        const Window window = XCreateWindow(
            display_, root_, record.rect.left, record.rect.top, unsigned(std::max(record.rect.Width(), 1)),
            unsigned(std::max(record.rect.Height(), 1)), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWEventMask | CWBackPixmap | CWBitGravity, &attributes);
        if (!window)
            return false;
        auto* x = new X11Window {window, nullptr};
        record.native = x;
        byWindow_[window] = record.handle;

        Atom protocols[] = {atoms_[WmDeleteWindow]};
        XSetWMProtocols(display_, window, protocols, 1);
        // Motif hints: decorations flag set, no decorations.
        long hints[5] = {2, 0, 0, 0, 0};
        XChangeProperty(display_, window, atoms_[MotifWmHints], atoms_[MotifWmHints], 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(hints), 5);
        if (record.exStyle & WS_EX_TOOLWINDOW) {
            Atom type = atoms_[NetWmWindowTypeUtility];
            XChangeProperty(display_, window, atoms_[NetWmWindowType], XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&type), 1);
            Atom state = atoms_[NetWmStateSkipTaskbar];
            XChangeProperty(display_, window, atoms_[NetWmState], XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&state), 1);
        }
        // Placed where asked, even by a window manager.
        XSizeHints size {};
        size.flags = PPosition | USPosition;
        size.x = record.rect.left;
        size.y = record.rect.top;
        XSetWMNormalHints(display_, window, &size);
        TitleNative(record);
        if (inputMethod_)
            x->inputContext = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                        XNClientWindow, window, XNFocusWindow, window, nullptr);
        if (currentCursor_)
            XDefineCursor(display_, window, currentCursor_);
        XFlush(display_);
        return true;
    }

    void DestroyNative(NativeWindow& record) override
    {
        auto* x = static_cast<X11Window*>(record.native);
        if (!x)
            return;
        if (x->inputContext)
            XDestroyIC(x->inputContext);
        byWindow_.erase(x->window);
        XDestroyWindow(display_, x->window);
        XFlush(display_);
        delete x;
        record.native = nullptr;
    }

    // Without a window manager an iconic window is simply unmapped.
    void ShowNative(NativeWindow& record, bool activate) override
    {
        const Window window = XOf(record);
        if (!record.visible) {
            XUnmapWindow(display_, window);
        } else if (record.iconic) {
            if (windowManager_)
                XIconifyWindow(display_, window, screen_);
            else
                XUnmapWindow(display_, window);
        } else {
            XMapRaised(display_, window);
            XMoveWindow(display_, window, record.rect.left, record.rect.top);
            if (activate) {
                XSync(display_, False);
                FocusNative(&record);
            }
        }
        XFlush(display_);
    }

    void PlaceNative(NativeWindow& record) override
    {
        XMoveResizeWindow(display_, XOf(record), record.rect.left, record.rect.top,
                          unsigned(std::max(record.rect.Width(), 1)),
                          unsigned(std::max(record.rect.Height(), 1)));
        XFlush(display_);
    }

    void TitleNative(NativeWindow& record) override
    {
        const Window window = XOf(record);
        XChangeProperty(display_, window, atoms_[NetWmName], atoms_[Utf8String], 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(record.title.data()),
                        int(record.title.size()));
        const std::string latin = Utf8ToLatin1(record.title);
        XStoreName(display_, window, latin.c_str());
        XFlush(display_);
    }

    void ShapeNative(NativeWindow& record) override
    {
        const Window window = XOf(record);
        if (record.shape.empty()) {
            XShapeCombineMask(display_, window, ShapeBounding, 0, 0, None, ShapeSet);
        } else {
            const int32_t rowBytes = (record.shapeWidth + 7) / 8;
            std::vector<char> bits(size_t(rowBytes) * size_t(record.shapeHeight), 0);
            for (int32_t y = 0; y < record.shapeHeight; ++y)
                for (int32_t x = 0; x < record.shapeWidth; ++x)
                    if (record.shape[size_t(y) * size_t(record.shapeWidth) + size_t(x)])
                        bits[size_t(y * rowBytes + x / 8)] |= char(1 << (x % 8));
            const Pixmap mask = XCreateBitmapFromData(
                display_, window, bits.data(), unsigned(record.shapeWidth), unsigned(record.shapeHeight));
            XShapeCombineMask(display_, window, ShapeBounding, 0, 0, mask, ShapeSet);
            XFreePixmap(display_, mask);
        }
        XFlush(display_);
    }

    void FocusNative(NativeWindow* record) override
    {
        if (!record || !record->visible || record->iconic)
            return;
        const Window window = XOf(*record);
        XRaiseWindow(display_, window);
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
        if (XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable)
            XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XFlush(display_);
    }

    void CaptureNative(NativeWindow* record) override
    {
        if (record)
            XGrabPointer(display_, XOf(*record), False,
                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask
                             | LeaveWindowMask,
                         GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        else
            XUngrabPointer(display_, CurrentTime);
        XFlush(display_);
    }

    void AcceptFilesNative(NativeWindow& record) override
    {
        if (record.acceptsFiles) {
            Atom version = 5;
            XChangeProperty(display_, XOf(record), atoms_[XdndAware], XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&version), 1);
        } else {
            XDeleteProperty(display_, XOf(record), atoms_[XdndAware]);
        }
        XFlush(display_);
    }

    void Present(NativeWindow& record, const uint32_t* pixels, int32_t stride, const Rect& rect) override
    {
        Visual* visual = DefaultVisual(display_, screen_);
        XImage* image = XCreateImage(display_, visual, unsigned(DefaultDepth(display_, screen_)), ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                     unsigned(rect.right), unsigned(rect.bottom), 32, stride);
        if (!image)
            return;
        image->byte_order = LSBFirst; // the pixels are BGRA in memory
        XPutImage(display_, XOf(record), gc_, image, rect.left, rect.top, rect.left, rect.top,
                  unsigned(rect.Width()), unsigned(rect.Height()));
        image->data = nullptr; // the pixels belong to the caller
        XDestroyImage(image);
        XFlush(display_);
    }

    bool CreateCursorNative(NativeCursor& cursor) override
    {
        XcursorImage* image = XcursorImageCreate(cursor.width, cursor.height);
        if (!image)
            return false;
        image->xhot = unsigned(std::clamp(cursor.hotX, 0, cursor.width - 1));
        image->yhot = unsigned(std::clamp(cursor.hotY, 0, cursor.height - 1));
        for (size_t i = 0; i < cursor.argb.size(); ++i)
            image->pixels[i] = CursorPixel(cursor.argb[i], cursor.alphaThreshold);
        const Cursor native = XcursorImageLoadCursor(display_, image);
        XcursorImageDestroy(image);
        if (!native)
            return false;
        cursor.native = reinterpret_cast<void*>(native);
        return true;
    }

    void DestroyCursorNative(NativeCursor& cursor) override
    {
        XFreeCursor(display_, Cursor(reinterpret_cast<uintptr_t>(cursor.native)));
    }

    void SetCursorNative(NativeCursor* cursor, const std::vector<NativeWindow*>& windows) override
    {
        currentCursor_ = cursor ? Cursor(reinterpret_cast<uintptr_t>(cursor->native)) : None;
        for (NativeWindow* window : windows)
            XDefineCursor(display_, XOf(*window), currentCursor_);
        XFlush(display_);
    }

    void WarpPointer(Point screen) override
    {
        XWarpPointer(display_, None, root_, 0, 0, 0, 0, screen.x, screen.y);
        XFlush(display_);
    }

    std::optional<Point> QueryPointer() override
    {
        if (std::this_thread::get_id() != thread_)
            return std::nullopt;
        Window rootReturn = 0, child = 0;
        int x = 0, y = 0, windowX = 0, windowY = 0;
        unsigned mask = 0;
        if (!XQueryPointer(display_, root_, &rootReturn, &child, &x, &y, &windowX, &windowY, &mask))
            return std::nullopt;
        return Point {x, y};
    }

    // One monitor for now: the screen, with the work area the window manager publishes.
    std::vector<MonitorInfo> Monitors() override
    {
        const Rect screen {0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
        MonitorInfo monitor {screen, screen, true};
        std::vector<long> area = CardinalProperty(root_, atoms_[NetWorkarea]);
        if (area.size() >= 4) {
            const Rect work {int32_t(area[0]), int32_t(area[1]), int32_t(area[0] + area[2]),
                             int32_t(area[1] + area[3])};
            monitor.work = {std::max(work.left, screen.left), std::max(work.top, screen.top),
                            std::min(work.right, screen.right), std::min(work.bottom, screen.bottom)};
            if (monitor.work.IsEmpty())
                monitor.work = screen;
        }
        return {monitor};
    }

    std::optional<std::string> ForeignTitleAt(Point screen) override
    {
        Window rootReturn = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, root_, &rootReturn, &parent, &children, &count))
            return std::nullopt;
        std::optional<std::string> title;
        for (unsigned i = count; i-- > 0;) { // topmost first
            XWindowAttributes attributes {};
            if (!XGetWindowAttributes(display_, children[i], &attributes)
                || attributes.map_state != IsViewable || attributes.c_class == InputOnly)
                continue;
            if (screen.x < attributes.x || screen.y < attributes.y
                || screen.x >= attributes.x + attributes.width
                || screen.y >= attributes.y + attributes.height)
                continue;
            if (!OwnsTree(children[i]))
                title = TitleOfTree(children[i], 2);
            break;
        }
        if (children)
            XFree(children);
        return title;
    }

    bool ForegroundIsOurs() override
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return byWindow_.count(focus) > 0;
    }

    bool SetClipboard(uint32_t format, const std::string& formatName, std::vector<uint8_t> bytes,
                      std::string& error) override
    {
        clipboardTarget_ = TargetOf(format, formatName);
        clipboardFormat_ = format;
        clipboardBytes_ = std::move(bytes);
        XSetSelectionOwner(display_, atoms_[Clipboard], selectionWindow_, CurrentTime);
        if (XGetSelectionOwner(display_, atoms_[Clipboard]) != selectionWindow_) {
            error = "Another program keeps the clipboard.";
            ownsClipboard_ = false;
            return false;
        }
        ownsClipboard_ = true;
        return true;
    }

    ClipboardResult GetClipboard(uint32_t format, const std::string& formatName, std::vector<uint8_t>& bytes,
                                 std::string& error) override
    {
        if (ownsClipboard_ && XGetSelectionOwner(display_, atoms_[Clipboard]) == selectionWindow_) {
            if (format != clipboardFormat_) {
                error = "The clipboard holds no data of this format.";
                return ClipboardResult::NoData;
            }
            bytes = clipboardBytes_;
            return ClipboardResult::Done;
        }
        if (XGetSelectionOwner(display_, atoms_[Clipboard]) == None) {
            error = "The clipboard is empty.";
            return ClipboardResult::NoData;
        }
        const Atom target = TargetOf(format, formatName);
        std::vector<uint8_t> data;
        const ClipboardResult result
            = ConvertSelection(atoms_[Clipboard], target, selectionWindow_, data, error);
        if (result != ClipboardResult::Done)
            return result;
        bytes = FromTarget(format, std::move(data));
        return ClipboardResult::Done;
    }

    void Pump() override
    {
        if (std::this_thread::get_id() != thread_)
            return;
        while (XPending(display_)) {
            XEvent event;
            XNextEvent(display_, &event);
            if (XFilterEvent(&event, None))
                continue;
            Handle(event);
        }
    }

    void Wait(int wakeDescriptor, std::optional<uint64_t> deadline) override
    {
        const bool guiThread = std::this_thread::get_id() == thread_;
        if (guiThread) {
            XFlush(display_);
            if (XPending(display_))
                return;
        }
        int timeout = -1;
        if (deadline) {
            const uint64_t now = MonotonicMilliseconds();
            timeout = *deadline <= now ? 0 : int(std::min<uint64_t>(*deadline - now, 1u << 30));
        }
        pollfd descriptors[2] = {{wakeDescriptor, POLLIN, 0}, {ConnectionNumber(display_), POLLIN, 0}};
        poll(descriptors, guiThread ? 2 : 1, timeout);
    }

private:
    enum AtomIndex {
        WmProtocols,
        WmDeleteWindow,
        MotifWmHints,
        NetWmWindowType,
        NetWmWindowTypeUtility,
        NetWmState,
        NetWmStateSkipTaskbar,
        NetActiveWindow,
        NetWorkarea,
        NetWmName,
        NetSupportingWmCheck,
        Utf8String,
        Clipboard,
        Targets,
        TarnwickSelection,
        XdndAware,
        XdndEnter,
        XdndPosition,
        XdndStatus,
        XdndDrop,
        XdndFinished,
        XdndLeave,
        XdndSelection,
        XdndActionCopy,
        XdndTypeList,
        TextUriList,
        Incr,
        AtomCount
    };

    WindowHandle HandleOf(Window window) const
    {
        const auto found = byWindow_.find(window);
        return found == byWindow_.end() ? nullptr : found->second;
    }

    bool HasWindowManager()
    {
        return !CardinalProperty(root_, atoms_[NetSupportingWmCheck], XA_WINDOW).empty();
    }

    std::vector<long> CardinalProperty(Window window, Atom property, Atom type = XA_CARDINAL)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(display_, window, property, 0, 64, False, type, &actualType, &format, &count,
                               &after, &data)
                == Success
            && data && format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data)
            XFree(data);
        return values;
    }

    bool OwnsTree(Window window)
    {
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

    // The first title in the window or its descendants (window managers put
    // the program's window inside a frame).
    std::string TitleOfTree(Window window, int depth)
    {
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

    std::vector<uint8_t> Property(Window window, Atom property)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<uint8_t> bytes;
        if (XGetWindowProperty(display_, window, property, 0, 0x1000000, False, AnyPropertyType, &actualType,
                               &format, &count, &after, &data)
                == Success
            && data && format == 8)
            bytes.assign(data, data + count);
        if (data)
            XFree(data);
        return bytes;
    }

    Atom TargetOf(uint32_t format, const std::string& formatName)
    {
        if (format == CF_UNICODETEXT)
            return atoms_[Utf8String];
        if (format == CF_TEXT)
            return XA_STRING;
        return XInternAtom(display_, formatName.c_str(), False);
    }

    // Selection bytes to the format's bytes: texts get their terminating zero.
    static std::vector<uint8_t> FromTarget(uint32_t format, std::vector<uint8_t> data)
    {
        if (format == CF_UNICODETEXT) {
            const std::u16string units = Utf8ToUtf16(std::string(data.begin(), data.end()));
            std::vector<uint8_t> bytes((units.size() + 1) * 2, 0);
            std::memcpy(bytes.data(), units.data(), units.size() * 2);
            return bytes;
        }
        if (format == CF_TEXT)
            data.push_back(0);
        return data;
    }

    std::vector<uint8_t> ToTarget(uint32_t format, const std::vector<uint8_t>& bytes) const
    {
        if (format == CF_UNICODETEXT) {
            std::u16string units(bytes.size() / 2, u'\0');
            std::memcpy(units.data(), bytes.data(), units.size() * 2);
            units.resize(std::char_traits<char16_t>::length(units.c_str()));
            const std::string utf8 = Utf16ToUtf8(units);
            return std::vector<uint8_t>(utf8.begin(), utf8.end());
        }
        if (format == CF_TEXT)
            return std::vector<uint8_t>(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
        return bytes;
    }

    // Asks the selection's owner for the target and waits for its answer.
    ClipboardResult ConvertSelection(Atom selection, Atom target, Window requestor,
                                     std::vector<uint8_t>& data, std::string& error)
    {
        XDeleteProperty(display_, requestor, atoms_[TarnwickSelection]);
        XConvertSelection(display_, selection, target, atoms_[TarnwickSelection], requestor, CurrentTime);
        XFlush(display_);
        const uint64_t deadline = MonotonicMilliseconds() + ClipboardTimeout;
        XEvent event;
        for (;;) {
            if (XCheckTypedWindowEvent(display_, requestor, SelectionNotify, &event))
                break;
            const uint64_t now = MonotonicMilliseconds();
            if (now >= deadline) {
                error = "The clipboard's owner did not answer within a second.";
                return ClipboardResult::Failed;
            }
            pollfd connection {ConnectionNumber(display_), POLLIN, 0};
            poll(&connection, 1, int(deadline - now));
        }
        if (event.xselection.property == None) {
            error = "The clipboard holds no data of this format.";
            return ClipboardResult::NoData;
        }
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* bytes = nullptr;
        XGetWindowProperty(display_, requestor, atoms_[TarnwickSelection], 0, 0x4000000, True,
                           AnyPropertyType, &actualType, &format, &count, &after, &bytes);
        ClipboardResult result = ClipboardResult::Done;
        if (actualType == atoms_[Incr]) {
            error = "The clipboard's owner sends its data in pieces, which is not supported.";
            result = ClipboardResult::Failed;
        } else if (bytes) {
            data.assign(bytes, bytes + count * size_t(format / 8));
        }
        if (bytes)
            XFree(bytes);
        return result;
    }

    void AnswerSelectionRequest(const XSelectionRequestEvent& request)
    {
        XEvent answer {};
        answer.xselection.type = SelectionNotify;
        answer.xselection.requestor = request.requestor;
        answer.xselection.selection = request.selection;
        answer.xselection.target = request.target;
        answer.xselection.time = request.time;
        answer.xselection.property = None;
        // Old clients name no property: the target's name is used.
        const Atom property = request.property ? request.property : request.target;
        if (request.selection == atoms_[Clipboard] && ownsClipboard_) {
            if (request.target == atoms_[Targets]) {
                Atom targets[] = {atoms_[Targets], clipboardTarget_};
                XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<unsigned char*>(targets), 2);
                answer.xselection.property = property;
            } else if (request.target == clipboardTarget_) {
                const std::vector<uint8_t> bytes = ToTarget(clipboardFormat_, clipboardBytes_);
                XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                                bytes.data(), int(bytes.size()));
                answer.xselection.property = property;
            }
        }
        XSendEvent(display_, request.requestor, False, 0, &answer);
        XFlush(display_);
    }

    void Handle(XEvent& event)
    {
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
        default:
            break;
        }
        const WindowHandle handle = HandleOf(event.xany.window);
        if (!handle)
            return;
        switch (event.type) {
        case Expose:
            input::ExposeArea(handle,
                              {event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                               event.xexpose.y + event.xexpose.height});
            break;
        case ConfigureNotify: {
            // Without a window manager only this program places its windows:
            // every notification is an echo, and a late one would undo a newer move.
            if (!windowManager_)
                break;
            int x = 0, y = 0;
            Window child = 0;
            XTranslateCoordinates(display_, event.xconfigure.window, root_, 0, 0, &x, &y, &child);
            input::Configured(handle, {x, y, x + event.xconfigure.width, y + event.xconfigure.height});
            break;
        }
        case MotionNotify:
            input::PointerMove({event.xmotion.x_root, event.xmotion.y_root});
            break;
        case EnterNotify:
        case LeaveNotify:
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
            if (event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab
                && event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior)
                input::FocusChanged(handle);
            break;
        case FocusOut:
            if (event.xfocus.mode != NotifyGrab && event.xfocus.mode != NotifyUngrab
                && event.xfocus.detail != NotifyPointer && event.xfocus.detail != NotifyInferior
                && !ForegroundIsOurs())
                input::FocusChanged(nullptr);
            break;
        case ClientMessage:
            HandleClientMessage(handle, event.xclient);
            break;
        default:
            break;
        }
    }

    void HandleButton(const XButtonEvent& button)
    {
        const Point at {button.x_root, button.y_root};
        const bool down = button.type == ButtonPress;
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
            if (down)
                input::Wheel(button.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA, at);
            break;
        default:
            break;
        }
    }

    void HandleKey(XKeyEvent& key)
    {
        const bool down = key.type == KeyPress;
        KeySym typed = NoSymbol;
        std::string text;
        if (down) {
            char buffer[64];
            auto* x = static_cast<X11Window*>(nullptr);
            const WindowHandle handle = HandleOf(key.window);
            input::Inspect(handle, [&](NativeWindow& record) { x = static_cast<X11Window*>(record.native); });
            if (x && x->inputContext) {
                Status status = 0;
                const int length
                    = Xutf8LookupString(x->inputContext, &key, buffer, sizeof buffer, &typed, &status);
                if (status == XLookupChars || status == XLookupBoth)
                    text.assign(buffer, size_t(std::max(length, 0)));
            } else {
                const int length = XLookupString(&key, buffer, sizeof buffer, &typed, nullptr);
                text = Latin1ToUtf8(std::string(buffer, size_t(std::max(length, 0))));
            }
        } else {
            char buffer[8];
            XLookupString(&key, buffer, sizeof buffer, &typed, nullptr);
        }
        // Keypad keys are named by what they typed (NumLock decides); every
        // other key by its unshifted symbol, so a letter is the same key in either case.
        const KeySym base = XLookupKeysym(&key, 0);
        const bool keypad = typed >= XK_KP_Space && typed <= XK_KP_9;
        int32_t virtualKey = VirtualKeyOf(keypad ? typed : base);
        if (!virtualKey && down && (keypad || !typed))
            virtualKey = VirtualKeyOf(typed);
        if (!virtualKey)
            return;
        input::Key(virtualKey, down, Utf8ToUtf16(text));
    }

    void HandleClientMessage(WindowHandle handle, const XClientMessageEvent& message)
    {
        if (message.message_type == atoms_[WmProtocols]
            && Atom(message.data.l[0]) == atoms_[WmDeleteWindow]) {
            input::CloseRequest(handle);
        } else if (message.message_type == atoms_[XdndEnter]) {
            drop_ = {};
            drop_.source = Window(message.data.l[0]);
            drop_.target = message.window;
            if (message.data.l[1] & 1) {
                std::vector<long> types = CardinalProperty(drop_.source, atoms_[XdndTypeList], XA_ATOM);
                drop_.hasUriList
                    = std::find(types.begin(), types.end(), long(atoms_[TextUriList])) != types.end();
            } else {
                for (int i = 2; i < 5; ++i)
                    drop_.hasUriList = drop_.hasUriList || Atom(message.data.l[i]) == atoms_[TextUriList];
            }
        } else if (message.message_type == atoms_[XdndPosition]) {
            bool accepts = false;
            input::Inspect(handle, [&](NativeWindow& record) { accepts = record.acceptsFiles; });
            drop_.accepted = accepts && drop_.hasUriList && drop_.source == Window(message.data.l[0]);
            SendDnd(Window(message.data.l[0]), atoms_[XdndStatus], message.window, drop_.accepted ? 1 : 0,
                    drop_.accepted ? long(atoms_[XdndActionCopy]) : 0);
        } else if (message.message_type == atoms_[XdndDrop]) {
            if (!drop_.accepted || drop_.source != Window(message.data.l[0])) {
                SendDnd(Window(message.data.l[0]), atoms_[XdndFinished], message.window, 0, 0);
                return;
            }
            drop_.waiting = true;
            XConvertSelection(display_, atoms_[XdndSelection], atoms_[TextUriList], atoms_[TarnwickSelection],
                              message.window, Time(message.data.l[2]));
            XFlush(display_);
        } else if (message.message_type == atoms_[XdndLeave]) {
            drop_ = {};
        }
    }

    void SendDnd(Window to, Atom type, Window from, long flags, long action)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = to;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(from);
        event.xclient.data.l[1] = flags;
        event.xclient.data.l[type == atoms_[XdndStatus] ? 4 : 2] = action;
        XSendEvent(display_, to, False, NoEventMask, &event);
        XFlush(display_);
    }

    // The dropped list arrived: hand the files over and tell the source.
    void FinishDrop(const XSelectionEvent& selection)
    {
        if (!drop_.waiting || selection.requestor != drop_.target
            || selection.selection != atoms_[XdndSelection])
            return;
        std::vector<std::string> paths;
        if (selection.property != None) {
            const std::vector<uint8_t> list = Property(drop_.target, atoms_[TarnwickSelection]);
            paths = FilePathsFromUriList(std::string(list.begin(), list.end()));
            XDeleteProperty(display_, drop_.target, atoms_[TarnwickSelection]);
        }
        SendDnd(drop_.source, atoms_[XdndFinished], drop_.target, paths.empty() ? 0 : 1,
                paths.empty() ? 0 : long(atoms_[XdndActionCopy]));
        const WindowHandle handle = HandleOf(drop_.target);
        drop_ = {};
        if (handle)
            input::Drop(handle, std::move(paths));
    }

    struct DropState {
        Window source = 0;
        Window target = 0;
        bool hasUriList = false;
        bool accepted = false;
        bool waiting = false;
    };

    Display* display_;
    int screen_;
    Window root_;
    std::thread::id thread_;
    Atom atoms_[AtomCount] {};
    Window selectionWindow_ = 0;
    GC gc_ = nullptr;
    XIM inputMethod_ = nullptr;
    Cursor currentCursor_ = None;
    bool windowManager_ = false; // one ran when the display was opened
    std::map<Window, WindowHandle> byWindow_;

    bool ownsClipboard_ = false;
    uint32_t clipboardFormat_ = 0;
    Atom clipboardTarget_ = 0;
    std::vector<uint8_t> clipboardBytes_;
    DropState drop_;
};

} // namespace

std::unique_ptr<Backend> MakeX11Backend()
{
    XInitThreads();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    return std::make_unique<X11Backend>(display);
}

} // namespace platform::window
