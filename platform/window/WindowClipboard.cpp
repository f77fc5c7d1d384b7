// Dropped files and the clipboard's formats; the data lives in the back-end.
#include "platform/window/WindowCoreState.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

using namespace core;

namespace {

// Kept per thread, so each thread reads the error of its own clipboard calls; it is set here and
// by the back-end through the reference.
thread_local std::string clipboardError;

} // namespace

// Dropped files.

void DragAcceptFiles(WindowHandle handle, bool accept)
{
    auto lock = Lock();
    WindowRecord* window = FindLocked(handle);
    // An unknown or dying window, or an unchanged flag, sends nothing to the back-end.
    if (!window || window->acceptsFiles == accept)
        return;
    window->acceptsFiles = accept;
    WithNativeLocked([&](Backend& native) { return native.AcceptFilesNative(*window); });
}

std::vector<std::string> GetDroppedFiles(WPARAM drop)
{
    auto lock = Lock();
    const auto found = TheCore().drops.find(drop);
    // The list is copied out under the lock; a drop that is unknown or already finished gives an
    // empty list.
    return found == TheCore().drops.end() ? std::vector<std::string>() : found->second;
}

void FinishDrop(WPARAM drop)
{
    auto lock = Lock();
    TheCore().drops.erase(drop);
}

// Clipboard.

namespace {

bool FormatNameLocked(uint32_t format, std::string& name)
{
    // The two text formats go to the back-end with an empty name; a registered one is found by
    // searching the name-to-number map.
    if (format == CF_TEXT || format == CF_UNICODETEXT) {
        name.clear();
        return true;
    }
    for (const auto& [registered, number] : TheCore().formats)
        if (number == format) {
            name = registered;
            return true;
        }
    clipboardError = "The clipboard format is not registered.";
    return false;
}

} // namespace

uint32_t RegisterClipboardFormat(const std::string& name)
{
    if (name.empty())
        return 0;
    auto lock = Lock();
    Core& core = TheCore();
    // emplace keeps an existing entry, so registering a name again returns its first number and
    // does not advance the counter.
    const auto [entry, added] = core.formats.emplace(name, core.nextFormat);
    if (added)
        ++core.nextFormat;
    return entry->second;
}

bool SetClipboardData(uint32_t format, const void* bytes, size_t count)
{
    auto lock = Lock();
    std::string name;
    if (!FormatNameLocked(format, name))
        return false;
    const auto* first = static_cast<const uint8_t*>(bytes);
    // A null pointer gives empty data, whatever the count.
    std::vector<uint8_t> data(first, first + (bytes ? count : 0));
    return WithNativeLocked(
        [&](Backend& native) { return native.SetClipboard(format, name, std::move(data), clipboardError); });
}

ClipboardResult GetClipboardData(uint32_t format, std::vector<uint8_t>& bytes)
{
    // The output is cleared before anything can fail, and an unregistered format reports NoData
    // rather than Failed.
    bytes.clear();
    std::string name;
    auto lock = Lock();
    if (!FormatNameLocked(format, name))
        return ClipboardResult::NoData;
    return WithNativeLocked(
        [&](Backend& native) { return native.GetClipboard(format, name, bytes, clipboardError); });
}

std::string GetClipboardErrorText() { return clipboardError; }

} // namespace platform::window
