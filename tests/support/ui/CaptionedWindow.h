#pragma once

#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindows.h"

#include <memory>

namespace test {

// A window with a large caption (Close, Help and one own caption button)
// holding a collapsable panel with a small caption, painted by the built-in
// style at factor 1.0. The platform window layer must be up.
class CaptionedWindow {
public:
    CaptionedWindow();
    ~CaptionedWindow();

    // Shows the window at (Left, Top) and handles what that queued (the paint included).
    void Show();
    MControl* Window() const { return window_.get(); }
    // What the headless back-end presents in the window.
    MBitmap Presented() const;

    static constexpr int32_t Left = 60, Top = 50;
    static constexpr int32_t Width = 320, Height = 200;

private:
    MModule module_;
    MWindows windows_;
    std::unique_ptr<MControl> window_;
};

} // namespace test
