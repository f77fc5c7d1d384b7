#include "setup/MSetupApplication.h"

#include "foundation/app/MMain.h"

int32_t MSetupApplication::PerformMain()
{
    GetConsole().WriteLine("Tarnwick setup: the framework foundation is being built; the installer cannot "
                           "install anything yet.");
    GetConsole().Flush();
    return 0;
}

void MCreateModuleInstance()
{
    try {
        MSetGlobalModule(new MSetupApplication);
    } catch (...) {
        // The start-up ends with -1 when there is no module.
    }
}
