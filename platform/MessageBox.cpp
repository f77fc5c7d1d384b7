#include "platform/MessageBox.h"

#include "platform/window/WindowSystem.h"
#include "platform/window/X11MessageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex recordLock;
std::vector<std::string> recorded;

} // namespace

void ShowMessageBox(const std::string& text, MessageBoxIcon, const std::string& caption)
{
    if (!caption.empty())
        std::fprintf(stderr, "%s: ", caption.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (window::GetConfiguredBackendKind() == window::BackendKind::X11
        && window::ShowX11MessageBox(text, caption))
        return;
    std::lock_guard lock(recordLock);
    recorded.push_back(text);
}

std::vector<std::string> TakeRecordedMessageBoxes()
{
    std::lock_guard lock(recordLock);
    return std::exchange(recorded, {});
}

} // namespace platform
