#include "platform/SystemRandom.h"

#include <cerrno>
#include <cstdint>
#include <sys/random.h>

namespace platform {

bool FillSystemRandom(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // Large requests may come back short or be interrupted by a signal.
        const ssize_t n = getrandom(bytes, count, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += n;
        count -= std::size_t(n);
    }
    return true;
}

} // namespace platform
