#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>

namespace platform {

std::string LastErrorText()
{
    const int code = errno;
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::string result = text ? text : "";
    if (result.rfind("Unknown error", 0) == 0)
        result.clear();
    errno = code;
    return result;
}

} // namespace platform
