#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MessageBoxIcon { None, Error, Question, Exclamation, Information };

// Shows a message to the user and waits until it is dismissed (OK is the only
// answer). The text is UTF-8. It always goes to standard error as well, so that
// headless runs keep it; where no window system shows it, the message is recorded.
// Without a caption the box is titled by its icon: "Error" for an error.
void ShowMessageBox(const std::string& text, MessageBoxIcon icon, const std::string& caption = {});

// A message box window: shows the text until OK, the caption as its title;
// false when it cannot.
using MessageBoxWindow = bool (*)(const std::string& text, const std::string& caption);
// The message box window (null: none). The X11 back-end installs its plain
// box while it runs unless another one is installed.
void SetMessageBoxWindow(MessageBoxWindow show);
MessageBoxWindow GetMessageBoxWindow();

// The messages recorded since the last call, oldest first.
std::vector<std::string> TakeRecordedMessageBoxes();

} // namespace platform
