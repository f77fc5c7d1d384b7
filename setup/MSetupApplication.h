#pragma once

#include "foundation/app/MModule.h"

// The installer's application module. Its main run grows with the installer;
// for now it says what the program cannot do yet.
class MSetupApplication : public MModule {
public:
    int32_t PerformMain() override;
};
