// Entry point of the installer. The installer itself is not built yet: the
// program starts, reports what it is and ends.
#include "foundation/text/MString.h"

#include <cstdio>

int main()
{
    const MString banner(
        "Tarnwick setup: the framework foundation is being built; the installer does nothing yet.");
    std::printf("%s\n", banner.ToUTF8().c_str());
    return 0;
}
