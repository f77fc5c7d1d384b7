/*
 * Flushes the stdio buffer first, then sets the length through the file's descriptor.
 */
#include "platform/FileTruncate.h"

#include <unistd.h>

namespace platform {

bool TruncateFile(std::FILE* file, int64_t length)
{
    if (std::fflush(file) != 0)
        return false;
    return ftruncate(fileno(file), off_t(length)) == 0;
}

} // namespace platform
