#pragma once

// The X11 back-end, shared by its files (windows, keys, selections, drag and
// drop). Only the GUI thread, which opened the display, calls it; the core
// hands other threads' native work to that thread.

#include "platform/window/ComposeSequence.h"
#include "platform/window/WindowBackend.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <bitset>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform::window::x11 {

struct X11Window {
    Window window = 0;
    XIC inputContext = nullptr;
    // Dead keys and Compose where no input method opened.
    ComposeSequence compose;
    // Reparented by a window manager into a frame of its own.
    bool framed = false;
    // The places asked for under a window manager whose notification has not come back yet.
    std::deque<Rect> asked;
};

inline Window XOf(const NativeWindow& window) { return static_cast<X11Window*>(window.native)->window; }

// Keysyms to virtual keys: 0 for a key without a name.
int32_t VirtualKeyOf(KeySym symbol);

// Resets an input context and answers the text still being composed in it (for
// XFree), or null: Xutf8ResetIC. Tests stand in for an input method server that
// keeps such a text here.
extern char* (*ResetInputContext)(XIC context);

// WM_CLASS: the program's name, by which window managers group and match its windows.
void SetProgramClass(Display* display, Window window);

class X11Backend final : public Backend {
public:
    explicit X11Backend(Display* display);
    ~X11Backend() override;
    bool BoundToThread() const override { return true; }
    bool X11Handles(NativeWindow& window, void*& display, unsigned long& id) override;
    bool CreateNative(NativeWindow& record) override;
    void DestroyNative(NativeWindow& record) override;

    // Without a window manager an iconic window is simply unmapped.
    void ShowNative(NativeWindow& record, bool activate) override;
    void PlaceNative(NativeWindow& record) override;
    void TitleNative(NativeWindow& record) override;
    void ShapeNative(NativeWindow& record) override;
    void FocusNative(NativeWindow* record) override;
    void CaptureNative(NativeWindow* record) override;
    void AcceptFilesNative(NativeWindow& record) override;
    void ParentNative(NativeWindow& record) override;
    void OwnerNative(NativeWindow& record) override;
    void XorFrameNative(const Rect& rect, int32_t thickness) override;
    void Present(NativeWindow& record, const uint32_t* pixels, int32_t stride, const Rect& rect) override;
    bool CreateCursorNative(NativeCursor& cursor) override;
    void DestroyCursorNative(NativeCursor& cursor) override;
    void SetCursorNative(NativeCursor* cursor, const std::vector<NativeWindow*>& windows) override;
    void WarpPointer(Point screen) override;
    std::optional<Point> QueryPointer() override;

    // One monitor for now: the screen, with the work area the window manager publishes.
    std::vector<MonitorInfo> Monitors() override;
    std::optional<std::string> ForeignTitleAt(Point screen) override;
    bool ForegroundIsOurs() override;
    bool SetClipboard(uint32_t format, const std::string& formatName, std::vector<uint8_t> bytes,
                      std::string& error) override;
    ClipboardResult GetClipboard(uint32_t format, const std::string& formatName, std::vector<uint8_t>& bytes,
                                 std::string& error) override;
    void Pump() override;
    void Wait(int wakeDescriptor, std::optional<uint64_t> deadline) override;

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
    WindowHandle HandleOf(Window window) const;
    bool HasWindowManager();
    // WM_NORMAL_HINTS: the window's place and size as the program chose them.
    void SetPlacementHints(NativeWindow& record);
    std::vector<long> CardinalProperty(Window window, Atom property, Atom type = XA_CARDINAL);
    bool OwnsTree(Window window);

    // The first title in the window or its descendants (window managers put
    // the program's window inside a frame).
    std::string TitleOfTree(Window window, int depth);
    std::vector<uint8_t> Property(Window window, Atom property);
    Atom TargetOf(uint32_t format, const std::string& formatName);

    // Selection bytes to the format's bytes: texts get their terminating zero.
    static std::vector<uint8_t> FromTarget(uint32_t format, std::vector<uint8_t> data);
    std::vector<uint8_t> ToTarget(uint32_t format, const std::vector<uint8_t>& bytes) const;

    // Asks the selection's owner for the target and waits for its answer.
    ClipboardResult ConvertSelection(Atom selection, Atom target, Window requestor,
                                     std::vector<uint8_t>& data, std::string& error);
    void AnswerSelectionRequest(const XSelectionRequestEvent& request);
    void Handle(XEvent& event);
    void HandleButton(const XButtonEvent& button);
    void HandleKey(XKeyEvent& key);
    // Drops the dead keys and Compose sequences begun in our windows, the input
    // method's too: the focus moved, and the next key types as usual.
    void DropPendingSequences();
    // The virtual key of a key whose keysym has none (a letter of another script): the Latin key
    // of the same key in another group, else of its place on the US keyboard; 0 for neither.
    int32_t LatinVirtualKey(unsigned keyCode);
    void HandleConfigure(WindowHandle handle, const XConfigureEvent& configure);
    // Moves and sizes the native window to the record's rectangle.
    void MoveResize(NativeWindow& record);
    // The modifier keys as the server holds them: the state of an event, or its key map.
    void FollowModifiers(unsigned state);
    void FollowKeymap(const char (&keys)[32]);
    // The modifier bits that the Alt keys set.
    unsigned AltMask();
    void HandleClientMessage(WindowHandle handle, const XClientMessageEvent& message);
    void SendDnd(Window to, Atom type, Window from, long flags, long action);

    // The dropped list arrived: hand the files over and tell the source.
    void FinishDrop(const XSelectionEvent& selection);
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
    // Key codes pressed as VK_PACKET, so that their release matches.
    std::bitset<256> textOnlyKeys_;
    // The windows a key was pressed in since sequences were last dropped: one may be
    // pending there, in the input method too.
    std::set<Window> typedIn_;
    Cursor currentCursor_ = None;
    bool windowManager_ = false; // one ran when the display was opened
    unsigned altMask_ = Mod1Mask;
    std::map<Window, WindowHandle> byWindow_;
    bool ownsClipboard_ = false;
    uint32_t clipboardFormat_ = 0;
    Atom clipboardTarget_ = 0;
    std::vector<uint8_t> clipboardBytes_;
    DropState drop_;
};

} // namespace platform::window::x11
