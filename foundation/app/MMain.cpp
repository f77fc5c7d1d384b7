#include "foundation/app/MMain.h"

#include "foundation/app/MModule.h"
#include "foundation/core/MException.h"
#include "foundation/core/MNumeric.h"
#include "foundation/system/MRandom.h"
#include "platform/CrashHandler.h"
#include "platform/MessageBox.h"

namespace {

// The start-up globals that others read, made before main in the order they
// depend on each other: the module lock, then the two random generators.
[[maybe_unused]] const bool startupGlobals = [] {
    MGetModuleLock();
    MRandom::GetGlobal();
    MRandom64::GetGlobal();
    return true;
}();

constexpr int CrashExitCode = 255;

// The texts are made now, so that the handler only has to write them.
void InstallCrashReport()
{
    std::string texts[platform::CrashSignalCount];
    for (int i = 0; i < platform::CrashSignalCount; ++i)
        texts[i] = MStructuredExceptionText(uint32_t(platform::CrashSignal(i))).ToUTF8();
    platform::InstallCrashHandler(texts, CrashExitCode);
}

} // namespace

void MInitializeProcessorFeatures() { MDetectSimdFeatures(); }

void MShowExceptionMessage(const MException& exception)
{
    platform::ShowMessageBox(exception.GetMessage().ToUTF8(), platform::MessageBoxIcon::Exclamation);
}

void MDestroyModuleInstance()
{
    MLocker locker(&MGetModuleLock());
    delete MGetGlobalModule();
    MSetGlobalModule(nullptr);
    MSetMainModule(nullptr);
}

int MMain(int argc, char** argv)
{
    MInitializeProcessorFeatures();
    InstallCrashReport();
    MCreateModuleInstance();
    MModule* module = MGetGlobalModule();
    MSetMainModule(module);
    if (!module)
        return -1;

    int result = -1;
    try {
        for (int i = 1; i < argc; ++i)
            module->GetArguments().Add(MString::FromUTF8(argv[i]));
        module->Initialize();
        result = module->PerformMainGuarded();
    } catch (const MException& exception) {
        MShowExceptionMessage(exception);
    } catch (...) {
        MWriteEndingException("MMain");
    }
    MDestroyModuleInstance();
    return result;
}
