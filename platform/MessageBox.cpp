/*
 * Writes each message to standard error, then hands it to the installed window function. When no
 * function is installed, or it returns false, the text goes into a list guarded by a mutex until
 * TakeRecordedMessageBoxes empties it. The window function is held in an atomic, so it can be
 * replaced while other threads show messages.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <utility>

namespace platform {

namespace {

std::mutex recordLock;
std::vector<std::string> recorded;
std::atomic<MessageBoxWindow> messageBoxWindow {nullptr};

// Exclamation is the icon that the framework gives every error it reports.
const char* TitleOf(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Error:
    case MessageBoxIcon::Exclamation:
        return "Error";
    case MessageBoxIcon::Question:
        return "Question";
    case MessageBoxIcon::Information:
        return "Information";
    default:
        return "Message";
    }
}

} // namespace

void ShowMessageBox(const std::string& text, MessageBoxIcon icon, const std::string& caption)
{
    if (!caption.empty())
        std::fprintf(stderr, "%s: ", caption.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // A caption that is given becomes the title; otherwise the icon picks it, so Question gives
    // "Question" and None falls through to "Message".
    if (MessageBoxWindow show = messageBoxWindow.load();
        show && show(text, caption.empty() ? TitleOf(icon) : caption))
        return;
    std::lock_guard lock(recordLock);
    recorded.push_back(text);
}

void SetMessageBoxWindow(MessageBoxWindow show) { messageBoxWindow = show; }

MessageBoxWindow GetMessageBoxWindow() { return messageBoxWindow; }

std::vector<std::string> TakeRecordedMessageBoxes()
{
    std::lock_guard lock(recordLock);
    // Swaps an empty list in under the lock, so each message is handed out exactly once.
    return std::exchange(recorded, {});
}

} // namespace platform
