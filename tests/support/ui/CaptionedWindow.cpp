/*
 * Builds the captioned test window. The constructor readies the font engine, the switches, the
 * resources and a global MWindows. It then creates a top-level MControl with a large caption,
 * Close and Help buttons, one extra caption button and help text, and places a collapsable
 * small-caption panel inside a 10-pixel border. Show displays the window and drains the message
 * queue, Presented reads back the presented pixels, and the destructor destroys the window before
 * clearing the global state.
 */
#include "tests/support/ui/CaptionedWindow.h"

#include "controls/basic/MPanel.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/Headless.h"
#include "ui/control/MCaptionButton.h"
#include "ui/layout/MLayoutOccupyBorder.h"
#include "ui/window/MWindowSystemMSWindows.h"

namespace test {

namespace pw = platform::window;

CaptionedWindow::CaptionedWindow()
{
    // The application module would have started it.
    MInitFontEngine();
    MGetWindowsSwitches() = MWindowsSwitches();
    MGetWindowsSwitches().openGL = false;
    MLoadGlobalResources(module_);
    windows_.Initialize(&module_);
    MWindows::SetGlobal(&windows_);

    window_ = std::make_unique<MControl>(nullptr, MString("captioned"));
    // Saved state, centring and automatic minimal-size growth are turned off so the window keeps
    // the fixed (Left, Top) position and Width by Height size.
    window_->SetAutoSaveState(false);
    window_->SetMoveToScreenCenter(false);
    window_->SetAutoDetectMinimalSize(false);
    window_->SetFlag(MControl::FlagGrowToMinimal, false);
    window_->SetControlType(int32_t(MControlType::Window));
    window_->SetCaption(MString("Captioned"), int32_t(MCaptionType::Large));
    window_->SetShowHelp(MControl::ButtonClose | MControl::ButtonHelp);
    window_->SetHelp(MString("<name>Captioned</name> window."));
    window_->AddCaptionButton(new MCaptionButton(MString("Mode"), MContent("Mode", 0), false, MValueLink()));
    window_->InitializeWindow(nullptr, MString("captioned"), true, MPoint(Left, Top), MPoint(Width, Height));

    // The border layout is created with the window as parent and 10 pixels on each side; the panel
    // then becomes the window's layout.
    new MLayoutOccupyBorder(window_.get(), 10, 10, 10, 10);
    auto* panel = new MPanel(window_.get(), MString("panel"), true);
    panel->SetCaption(MString("Panel"), int32_t(MCaptionType::Small));
    panel->SetCollapsable(true);
    panel->SetHelp(MString("<name>Panel</name> holds things."));
    window_->SetLayout(panel);
}

CaptionedWindow::~CaptionedWindow()
{
    // The window is destroyed first, while MWindows is still global; only then are the global
    // pointer and the switches reset.
    window_.reset();
    MWindows::SetGlobal(nullptr);
    MGetWindowsSwitches() = MWindowsSwitches();
}

void CaptionedWindow::Show()
{
    window_->Show();
    // Drains messages until a pass handles none, so the paint queued by Show has run before this
    // returns.
    while (windows_.GetWindowSystem()->ProcessPendingMessages(0) > 0) {}
}

MBitmap CaptionedWindow::Presented() const
{
    const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(window_.get());
    // Unlike BuiltInStyleScene::Presented, the size comes from the control's GetSize rather than
    // the native rectangle. Channels unpack as red from bits 16-23, green from bits 8-15 and blue
    // from bits 0-7, with alpha set to 255.
    const MPoint size = window_->GetSize();
    MBitmap image(size.x, size.y);
    for (int32_t y = 0; y < size.y; ++y)
        for (int32_t x = 0; x < size.x; ++x) {
            const uint32_t p = pw::headless::GetPresentedPixel(handle, pw::Point {x, y});
            *image.GetPixelAddress(x, y) = MColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
        }
    return image;
}

} // namespace test
