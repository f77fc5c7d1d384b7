// The X11 back-end's CLIPBOARD selection: owning it, answering requests, reading another owner's data.
#include "platform/Clock.h"
#include "platform/window/SelectionText.h"
#include "platform/window/X11Backend.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>
#include <cstring>

namespace platform::window::x11 {

namespace {

// Milliseconds a clipboard owner has to answer.
constexpr int ClipboardTimeout = 1000;

} // namespace

// The format, target atom and bytes are stored before ownership is claimed, so requests answered
// after the claim find them. The owner is read back because XSetSelectionOwner reports nothing.
bool X11Backend::SetClipboard(uint32_t format, const std::string& formatName, std::vector<uint8_t> bytes,
                              std::string& error)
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

ClipboardResult X11Backend::GetClipboard(uint32_t format, const std::string& formatName,
                                         std::vector<uint8_t>& bytes, std::string& error)
{
    // While this window owns the clipboard, by both its own flag and the server's current owner,
    // the bytes come from memory without a transfer through the server.
    if (ownsClipboard_ && XGetSelectionOwner(display_, atoms_[Clipboard]) == selectionWindow_) {
        if (format != clipboardFormat_) {
            error = "The clipboard holds no data of this format.";
            return ClipboardResult::NoData;
        }
        bytes = clipboardBytes_;
        return ClipboardResult::Done;
    }
    // With no owner at all no request is made, so there is no wait for the timeout.
    if (XGetSelectionOwner(display_, atoms_[Clipboard]) == None) {
        error = "The clipboard is empty.";
        return ClipboardResult::NoData;
    }
    const Atom target = TargetOf(format, formatName);
    std::vector<uint8_t> data;
    const ClipboardResult result = ConvertSelection(atoms_[Clipboard], target, selectionWindow_, data, error);
    if (result != ClipboardResult::Done)
        return result;
    bytes = FromTarget(format, std::move(data));
    return ClipboardResult::Done;
}

// CF_UNICODETEXT maps to atoms_[Utf8String] and CF_TEXT to the predefined STRING atom. Any other
// format is interned by its name, the atom being created if it does not exist yet.
Atom X11Backend::TargetOf(uint32_t format, const std::string& formatName)
{
    if (format == CF_UNICODETEXT)
        return atoms_[Utf8String];
    if (format == CF_TEXT)
        return XA_STRING;
    return XInternAtom(display_, formatName.c_str(), False);
}

// UTF-8 becomes NUL-terminated UTF-16 in native byte order ("hi" gives 6 bytes, the last two
// zero). CF_TEXT gains one zero byte, and other formats pass unchanged.
std::vector<uint8_t> X11Backend::FromTarget(uint32_t format, std::vector<uint8_t> data)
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

// The inverse of FromTarget: UTF-16 is cut at its first NUL unit, with an odd last byte dropped,
// and sent as UTF-8 without a terminator. CF_TEXT stops at its first zero byte.
std::vector<uint8_t> X11Backend::ToTarget(uint32_t format, const std::vector<uint8_t>& bytes) const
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

ClipboardResult X11Backend::ConvertSelection(Atom selection, Atom target, Window requestor,
                                             std::vector<uint8_t>& data, std::string& error)
{
    XDeleteProperty(display_, requestor, atoms_[TarnwickSelection]);
    XConvertSelection(display_, selection, target, atoms_[TarnwickSelection], requestor, CurrentTime);
    XFlush(display_);
    const uint64_t deadline = MonotonicMilliseconds() + ClipboardTimeout;
    XEvent event;
    // Only this requestor's SelectionNotify leaves Xlib's queue. Between checks, poll sleeps on
    // the connection until data arrives or the deadline passes: with 400 ms left, it waits at most
    // 400 ms.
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
    // The length counts four-byte units, so at most 256 MiB is read, and True deletes the property
    // once it has been read.
    XGetWindowProperty(display_, requestor, atoms_[TarnwickSelection], 0, 0x4000000, True, AnyPropertyType,
                       &actualType, &format, &count, &after, &bytes);
    ClipboardResult result = ClipboardResult::Done;
    // An INCR type announces a transfer in chunks over later property changes, which this single
    // read does not follow.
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

// Every request gets a SelectionNotify, refusals too, so the requestor need not wait out a
// timeout. Property None in the answer means refused.
void X11Backend::AnswerSelectionRequest(const XSelectionRequestEvent& request)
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
    // Requests are served only for CLIPBOARD while ownsClipboard_ is set: TARGETS, answered with
    // itself and the stored target, and the stored target itself. Anything else is refused.
    if (request.selection == atoms_[Clipboard] && ownsClipboard_) {
        if (request.target == atoms_[Targets]) {
            Atom targets[] = {atoms_[Targets], clipboardTarget_};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 2);
            answer.xselection.property = property;
        } else if (request.target == clipboardTarget_) {
            // The stored bytes are converted anew for each request and written as 8-bit data typed
            // with the requested target.
            const std::vector<uint8_t> bytes = ToTarget(clipboardFormat_, clipboardBytes_);
            XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                            bytes.data(), int(bytes.size()));
            answer.xselection.property = property;
        }
    }
    // With an empty event mask, the event goes to the client that created the requestor window,
    // whatever events it selected.
    XSendEvent(display_, request.requestor, False, 0, &answer);
    XFlush(display_);
}

// Reads a property without deleting it, at most 0x1000000 four-byte units (64 MiB). Data in any
// format but 8-bit, or a failed read, gives an empty vector.
std::vector<uint8_t> X11Backend::Property(Window window, Atom property)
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

} // namespace platform::window::x11
