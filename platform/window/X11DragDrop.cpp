// The X11 back-end's client messages: the close request and the drag-and-drop (XDND) protocol.
#include "platform/window/SelectionText.h"
#include "platform/window/WindowInput.h"
#include "platform/window/X11Backend.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace platform::window::x11 {

void X11Backend::AcceptFilesNative(NativeWindow& record)
{
    // Version 5 is written into XdndAware, and deleting the property when files are not accepted
    // stops drag sources from treating the window as a drop target.
    if (record.acceptsFiles) {
        Atom version = 5;
        XChangeProperty(display_, XOf(record), atoms_[XdndAware], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&version), 1);
    } else {
        XDeleteProperty(display_, XOf(record), atoms_[XdndAware]);
    }
    // Flushed so the property change reaches the server without waiting for the next pump.
    XFlush(display_);
}

void X11Backend::HandleClientMessage(WindowHandle handle, const XClientMessageEvent& message)
{
    if (message.message_type == atoms_[WmProtocols] && Atom(message.data.l[0]) == atoms_[WmDeleteWindow]) {
        input::CloseRequest(handle);
    } else if (message.message_type == atoms_[XdndEnter]) {
        // Each Enter starts a fresh drag: data.l[0] is the source, and bit 0 of data.l[1] means it
        // offers more than three types, listed in XdndTypeList on the source window; otherwise the
        // types are in data.l[2] to data.l[4].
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
        // A drop is accepted only when the window takes files, the source offered text/uri-list,
        // and the Position comes from the source that sent Enter.
        drop_.accepted = accepts && drop_.hasUriList && drop_.source == Window(message.data.l[0]);
        SendDnd(Window(message.data.l[0]), atoms_[XdndStatus], message.window, drop_.accepted ? 1 : 0,
                drop_.accepted ? long(atoms_[XdndActionCopy]) : 0);
    } else if (message.message_type == atoms_[XdndDrop]) {
        // A refused drop, or one from another source, is finished at once with flags 0 so that the
        // source is not left waiting.
        if (!drop_.accepted || drop_.source != Window(message.data.l[0])) {
            SendDnd(Window(message.data.l[0]), atoms_[XdndFinished], message.window, 0, 0);
            return;
        }
        // The URI list arrives later as a SelectionNotify into the TarnwickSelection property of
        // the target window, which FinishDrop handles.
        drop_.waiting = true;
        XConvertSelection(display_, atoms_[XdndSelection], atoms_[TextUriList], atoms_[TarnwickSelection],
                          message.window, Time(message.data.l[2]));
        XFlush(display_);
    } else if (message.message_type == atoms_[XdndLeave]) {
        // Leave clears the state, so a Drop with no new Enter is refused.
        drop_ = {};
    }
}

void X11Backend::SendDnd(Window to, Atom type, Window from, long flags, long action)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(from);
    event.xclient.data.l[1] = flags;
    // XdndStatus carries the action in data.l[4] (data.l[2] and data.l[3] stay zero), while
    // XdndFinished carries it in data.l[2].
    event.xclient.data.l[type == atoms_[XdndStatus] ? 4 : 2] = action;
    XSendEvent(display_, to, False, NoEventMask, &event);
    XFlush(display_);
}

void X11Backend::FinishDrop(const XSelectionEvent& selection)
{
    // Only the notification for the pending drop's conversion into its own target window is
    // handled.
    if (!drop_.waiting || selection.requestor != drop_.target || selection.selection != atoms_[XdndSelection])
        return;
    std::vector<std::string> paths;
    // A property of None means the conversion failed, so paths stay empty and Finished reports a
    // refusal.
    if (selection.property != None) {
        const std::vector<uint8_t> list = Property(drop_.target, atoms_[TarnwickSelection]);
        paths = FilePathsFromUriList(std::string(list.begin(), list.end()));
        XDeleteProperty(display_, drop_.target, atoms_[TarnwickSelection]);
    }
    SendDnd(drop_.source, atoms_[XdndFinished], drop_.target, paths.empty() ? 0 : 1,
            paths.empty() ? 0 : long(atoms_[XdndActionCopy]));
    // The handle is looked up before drop_ is reset, because the reset clears the target; a window
    // that is gone by then gets no drop.
    const WindowHandle handle = HandleOf(drop_.target);
    drop_ = {};
    if (handle)
        input::Drop(handle, std::move(paths));
}

} // namespace platform::window::x11
