#include "setup/MSetupApplication.h"

#include "foundation/app/MMain.h"
#include "foundation/core/MException.h"
#include "graphics/font/MSystemFontList.h"
#include "platform/DynamicLibrary.h"
#include "setup/headless/MHeadlessAnswers.h"
#include "setup/modes/MSetupWindowDialogs.h"
#include "ui/window/MWindows.h"

int32_t MSetupApplication::PerformMain()
{
    // Software painting, and the window manager before anything that may fail.
    MGetWindowsSwitches().openGL = false;
    // A run refused for administrator rights writes nothing, not even the
    // user's font cache (MRegistration::CheckAdministratorRights): the cache
    // keeps what it learns until the run has ended.
    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Held);
    try {
        CreateWindows();
    } catch (const MException& failure) {
        // No window can show the run (a windowed run on a machine without any
        // font, or a style the program cannot load from its own files): the
        // box, and standard error, say why.
        MShowExceptionMessage(failure);
        return MSetupExitFailed;
    }
    MHeadlessAnswers::Install();
    MSetupWindowDialogs dialogs;
    // The program's own bytes come from the file that runs, whatever its path names by then.
    sources_.RunningProgram = MString::FromUTF8(platform::RunningProgramFile());
    const int32_t result = MRunSetup(GetArguments(), GetFilePath(), GetConsole(), dialogs, sources_);
    DestroyWindows();
    MSetSystemFontCacheWrites(MSystemFontCacheWrites::Direct);
    return result;
}

void MCreateModuleInstance()
{
    try {
        auto* module = new MSetupApplication;
        MSetGlobalModule(module);
        if (!MGetMainModule())
            MSetMainModule(module);
    } catch (...) {
        // The start-up ends with -1 when there is no module, saying why.
        MWriteEndingException("MCreateModuleInstance");
    }
}
