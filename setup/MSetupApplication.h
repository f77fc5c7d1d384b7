#pragma once

#include "setup/modes/MSetupRun.h"
#include "ui/window/MWindowsModule.h"

// The installer's application module: its main run opens the window manager,
// chooses the mode from the arguments and from what lies beside the program,
// and runs it with the standard boxes and the progress window.
class MSetupApplication : public MWindowsModule {
public:
    // The install data goes before the window manager.
    ~MSetupApplication() override = default;
    // The exit code of the run (MSetupExitCode).
    int32_t PerformMain() override;

private:
    MSetupSources sources_;
};
