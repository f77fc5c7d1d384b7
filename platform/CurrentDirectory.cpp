#include "platform/CurrentDirectory.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {

std::string CurrentDirectory()
{
    // Directories deeper than any fixed buffer exist, so the buffer grows until it fits.
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()))
            return std::string(buffer.data());
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
