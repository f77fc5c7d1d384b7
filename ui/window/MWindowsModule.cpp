/*
 * Wires the windows module into the module framework. Its three services read the first word of a
 * service record and pass it to the global window manager or to the module's style hooks. Each
 * library loaded later is handed the manager through its configuration service. The GUI tick runs
 * only while holding the GUI lock.
 */
#include "ui/window/MWindowsModule.h"

#include "foundation/app/MDynamicLibrary.h"
#include "foundation/core/MException.h"
#include "graphics/opengl/MDrawerOpenGL.h"
#include "ui/window/MMessageBoxWindow.h"
#include "ui/window/MWindows.h"

#include <optional>

namespace {

intptr_t FirstWord(intptr_t argument)
{
    // A zero argument yields zero, so each service copes with a missing record; any other argument
    // must point to an MWindowsServiceRecord.
    return argument ? reinterpret_cast<const MWindowsServiceRecord*>(argument)->words[0] : 0;
}

intptr_t ConfigurationService(MModule*, intptr_t argument)
{
    MWindows::SetGlobal(reinterpret_cast<MWindows*>(FirstWord(argument)));
    return 0;
}

intptr_t CreateStyleService(MModule* module, intptr_t argument)
{
    auto* windowsModule = dynamic_cast<MWindowsModule*>(module);
    return windowsModule
        ? reinterpret_cast<intptr_t>(windowsModule->CreateStyle(reinterpret_cast<const char*>(FirstWord(argument))))
        : 0;
}

intptr_t RegisterStyleService(MModule* module, intptr_t argument)
{
    if (auto* windowsModule = dynamic_cast<MWindowsModule*>(module))
        windowsModule->RegisterStyle(FirstWord(argument) != 0);
    return 0;
}

} // namespace

MLock& MGetGuiLock()
{
    static MLock lock;
    return lock;
}

MWindowsModule::~MWindowsModule()
{
    DestroyWindows();
    MDrawerOpenGLReleaseShared();
}

void MWindowsModule::Initialize()
{
    MModule::Initialize();
    AddService("MWindowsConfiguration", &ConfigurationService);
    AddService("MWindowsCreateStyle", &CreateStyleService);
    AddService("MWindowsRegisterStyle", &RegisterStyleService);
    InstallMessageBoxWindow();
    Start(TickMilliseconds);
}

void MWindowsModule::DLLLoaded(MDynamicLibrary& library)
{
    MModule::DLLLoaded(library);
    try {
        // The manager is offered only when one exists and the library has a module; an exception
        // from the call is swallowed below.
        if (MWindows* windows = MWindows::Get(); windows && library.GetLibraryModule()) {
            MWindowsServiceRecord record;
            record.words[0] = reinterpret_cast<intptr_t>(windows);
            library.CallService("MWindowsConfiguration", reinterpret_cast<intptr_t>(&record));
        }
    } catch (...) {
        // A library without the service keeps its own window manager.
    }
}

void MWindowsModule::OnTimer()
{
    // Held in an optional so that the locker is built inside the try block yet stays alive for the
    // whole tick.
    std::optional<MLocker> locker;
    try {
        locker.emplace(&MGetGuiLock(), 10);
    } catch (const MException&) {
        return; // the GUI lock is busy: the next tick does the work
    }
    // Each step on its own, so that a failing handler keeps neither the
    // other steps nor the loop that runs the tick from going on.
    MRunGuiTickStep([this] { MTimer::OnTimer(); });
    MRunGuiTickStep([] { MEventProcessor::GetGlobal()->ProcessEvents(); });
    if (MWindows* windows = MWindows::Get())
        windows->OnTimer();
}

void MWindowsModule::CreateWindows()
{
    if (MWindows::Get())
        return;
    auto* windows = new MWindows;
    // Set as global before Initialize runs; on an MException the manager is deleted, the global
    // cleared and the error rethrown.
    MWindows::SetGlobal(windows);
    try {
        windows->Initialize(this);
        windowsCreated_ = true;
    } catch (const MException&) {
        windowsCreated_ = false;
        delete windows;
        MWindows::SetGlobal(nullptr);
        throw;
    }
}

void MWindowsModule::DestroyWindows()
{
    MWindows* windows = MWindows::Get();
    // Skips when this module did not create a manager, so one installed only through
    // ConfigurationService is not deleted here.
    if (!windowsCreated_ || !windows)
        return;
    windowsCreated_ = false;
    delete windows;
    MWindows::SetGlobal(nullptr);
}
