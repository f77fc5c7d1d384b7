#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MessageBoxIcon { None, Error, Question, Exclamation, Information };

// Shows a message to the user and waits until it is dismissed (OK is the only
// answer). The text is UTF-8. It always goes to standard error as well, so that
// headless runs keep it; without an X window system the message is recorded.
void ShowMessageBox(const std::string& text, MessageBoxIcon icon, const std::string& caption = {});

// The messages recorded since the last call, oldest first.
std::vector<std::string> TakeRecordedMessageBoxes();

} // namespace platform
