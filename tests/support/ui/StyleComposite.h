#pragma once

#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindows.h"

#include <memory>

namespace test {

// A window of plain controls of every control type painted by the built-in
// style (the programs' "mstyle" resource) at a resize factor: one row per
// control type, in two halves side by side, and one column per draw state
// (normal, highlighted, clicked, disabled). Buttons, the check box, the
// progress bar and the scroll bars are the standard controls, the other
// types plain controls of that type. The platform window layer must be up.
class StyleComposite {
public:
    explicit StyleComposite(double factor);
    ~StyleComposite();

    // Shows the window at (Left, Top) and handles what that queued (the paint included).
    void Show();
    MControl* Window() const { return window_.get(); }
    MPoint Size() const { return size_; }
    MWindows& Windows() { return windows_; }
    // What the headless back-end presents in the window.
    MBitmap Presented() const;

    static constexpr int32_t Left = 40, Top = 30;

private:
    MModule module_;
    MWindows windows_;
    std::unique_ptr<MControl> window_;
    MPoint size_;
};

} // namespace test
