#pragma once

#include "foundation/app/MModule.h"
#include "ui/window/MTimer.h"

class MStyle;

// Taken with a 10 ms time-out by every window-procedure call and every GUI
// tick, so that the two never interleave.
MLock& MGetGuiLock();

// The application module of a program with windows: it registers the window
// services, runs the 25 ms GUI tick and creates and destroys the window manager.
class MWindowsModule : public MModule, public MTimer {
public:
    static constexpr uint32_t TickMilliseconds = 25;

    MWindowsModule() = default;
    // Destroys the window manager, then the shared OpenGL context.
    ~MWindowsModule() override;

    // Hands the window manager to a library that has a module: its
    // "MWindowsConfiguration" service gets the manager and three empty words.
    void DLLLoaded(MDynamicLibrary& library) override;
    // The module, the services "MWindowsConfiguration", "MWindowsCreateStyle"
    // and "MWindowsRegisterStyle", the message box window, then the tick.
    void Initialize() override;
    virtual MStyle* CreateStyle(const char* /*name*/) { return nullptr; }
    virtual void RegisterStyle(bool /*on*/) {}

    // The GUI tick: the timer event, the posted notifications, then the
    // window manager's tick; skipped when the GUI lock is held elsewhere.
    void OnTimer() override;

    void CreateWindows();
    void DestroyWindows();
    bool HasWindows() const { return windowsCreated_; }

private:
    bool windowsCreated_ = false;
};

// The argument record of the window services: four words, the first one passed on.
struct MWindowsServiceRecord {
    intptr_t words[4] = {};
};
