#pragma once

#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindows.h"

#include <initializer_list>

namespace test {

// Real windows painted by the built-in style (the programs' "mstyle"
// resource) at factor 1.0 on the headless window layer, which the scene
// brings up and shuts down: the stage of the controls' golden images. Windows
// made in the scene must be gone before it ends.
class BuiltInStyleScene {
public:
    BuiltInStyleScene();
    ~BuiltInStyleScene();

    MWindows& Windows() { return windows_; }
    // Handles every queued message (paints included).
    void Pump();

    // What the headless back-end presents in the window, the whole window.
    static MBitmap Presented(MControl* window);
    // The images in a row, top-aligned, `gap` pixels apart and around, on the background.
    static MBitmap SideBySide(std::initializer_list<const MBitmap*> images, int32_t gap, MColor background);

private:
    struct Layer {
        Layer();
        ~Layer();
    } layer_;
    MModule module_;
    MWindows windows_;
};

} // namespace test
