#pragma once

#include <string>

namespace platform {

enum class MessageBoxIcon { None, Error, Question, Exclamation, Information };

// Shows a message to the user and waits until it is dismissed. The text is UTF-8.
// It always goes to standard error as well, so that headless runs keep it.
void ShowMessageBox(const std::string& text, MessageBoxIcon icon, const std::string& caption = {});

} // namespace platform
