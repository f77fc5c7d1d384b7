// The installer's X libraries are linked into it. libX11 loads libXcursor at
// run time the first time a one-bit pixmap or a core cursor is made (its
// cursor theme hooks), and that library brings the machine's shared libX11,
// libxcb, libXrender and the rest into the process beside the linked copies,
// working on the same connection. The installer's link routes every dlopen of
// the program here (setup/CMakeLists.txt): libXcursor is refused, so libX11
// goes on as on a machine without it and makes the core cursor itself;
// everything else loads as asked.
#include <cstring>

extern "C" void* __real_dlopen(const char* file, int mode);

extern "C" void* __wrap_dlopen(const char* file, int mode)
{
    if (file) {
        const char* slash = std::strrchr(file, '/');
        // libX11 asks for "libXcursor.so.1", then drops a suffix at a time.
        if (std::strncmp(slash ? slash + 1 : file, "libXcursor", 10) == 0)
            return nullptr;
    }
    return __real_dlopen(file, mode);
}
