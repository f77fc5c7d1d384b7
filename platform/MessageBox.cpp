#include "platform/MessageBox.h"

#include <cstdio>

namespace platform {

void ShowMessageBox(const std::string& text, MessageBoxIcon, const std::string& caption)
{
    if (!caption.empty())
        std::fprintf(stderr, "%s: ", caption.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace platform
