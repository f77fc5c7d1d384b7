#include "platform/window/WindowBackend.h"

namespace platform::window {

std::unique_ptr<Backend> MakeX11Backend() { return nullptr; }

} // namespace platform::window
