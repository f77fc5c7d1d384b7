#include "setup/MSetupApplication.h"

#include "foundation/app/MMain.h"

int32_t MSetupApplication::PerformMain()
{
    GetConsole().WriteLine("Tarnwick setup: the installer's windows are not built yet, so nothing is "
                           "installed.");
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
