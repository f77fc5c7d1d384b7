/*
 * Builds a window that shows every control type of the built-in style in each of four draw states,
 * and reads back the pixels the headless back-end presents for it. The constructor brings up the
 * font engine, resets the window switches with OpenGL off, loads the global resources into the
 * module, initializes the window manager and installs it as the global one. It then optionally
 * rescales the style and fills a grid with Pinned controls. The destructor undoes the global setup
 * after the window is gone. Presented reads whatever has been presented so far, so it reflects the
 * paint that Show drives.
 */
#include "tests/support/ui/StyleComposite.h"

#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/basic/MProgressBar.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/resources/MResourceLibrary.h"
#include "graphics/font/MFontEngine.h"
#include "platform/window/Headless.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/value/MGuiNames.h"
#include "ui/window/MWindowSystemMSWindows.h"

#include <string>
#include <utility>

namespace test {

namespace {

namespace pw = platform::window;

// A control that is always painted in one draw state.
template <class Base>
class Pinned : public Base {
public:
    // Forwards the remaining arguments to the base constructor, so each standard control keeps its
    // own signature.
    template <class... Arguments>
    explicit Pinned(MDrawState state, Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...),
          state_(state)
    {
        // A state without Enabled also disables the control, so the disabled column behaves as
        // disabled and does not only look disabled.
        if (!state.HasAll(MDrawState::Enabled))
            this->SetEnabled(false);
    }
    // The style asks for this state when painting, so hovering or clicking the real window never
    // changes a column's look.
    MDrawState GetDrawState() override { return state_; }

private:
    MDrawState state_;
};

// Uses the standard control for the types that have one, with content so the style has something
// to draw. Any other type index becomes a plain control carrying that type.
MControl* MakeControl(MControl* parent, int32_t type, MDrawState state, const MString& name)
{
    switch (MControlType(type)) {
    case MControlType::Button:
        return new Pinned<MButton>(state, parent, name, MContent("OK", 0));
    case MControlType::CheckBox:
        return new Pinned<MCheckBox>(state, parent, name, MValueLink(uint8_t(1)), MContent("On", 0));
    case MControlType::ProgressBar: {
        auto* bar = new Pinned<MProgressBar>(state, parent, name, 0.0, 1.0);
        // At 0.6 of the 0 to 1 range, the bar shows both a filled part and an empty part.
        bar->SetValue(0.6);
        return bar;
    }
    case MControlType::HScrollBar:
    case MControlType::VScrollBar: {
        auto* bar
            = new Pinned<MScrollBar>(state, parent, name, type == int32_t(MControlType::VScrollBar) ? 1 : 0);
        bar->SetRange(0, 100, 30, 25);
        return bar;
    }
    default: {
        auto* control = new Pinned<MControl>(state, parent, name);
        control->SetControlType(type);
        return control;
    }
    }
}

} // namespace

StyleComposite::StyleComposite(double factor)
{
    // The application module would have started it.
    MInitFontEngine();
    // Resets the switches to their defaults before turning OpenGL off, so settings left over from
    // an earlier user do not carry in. The destructor performs the same reset.
    MGetWindowsSwitches() = MWindowsSwitches();
    MGetWindowsSwitches().openGL = false;
    MLoadGlobalResources(module_);
    windows_.Initialize(&module_);
    MWindows::SetGlobal(&windows_);
    auto* style = static_cast<MTexturedStyle*>(windows_.GetStyle());
    // The resize attributes only take effect through ParseStyle, so the ScaleX and ScaleY calls
    // below see the factor only after the reparse.
    if (factor != 1.0) {
        style->GetResources().SetAttribute(MString("ResizeX"), factor);
        style->GetResources().SetAttribute(MString("ResizeY"), factor);
        style->ParseStyle(&windows_);
    }

    const MPoint cell(style->ScaleX(72), style->ScaleY(44));
    // rows rounds half the type count up: with 9 types, rows is 5, and the second half holds 4.
    constexpr int32_t rows = (MBaseStyle::TypeCount + 1) / 2, states = 4;
    // Two halves of four state columns, plus a 4-pixel margin on each side. With a 72-pixel cell,
    // the width is 2 * 4 * 72 + 8 = 584.
    size_ = MPoint(2 * states * cell.x + 8, rows * cell.y + 8);
    window_ = std::make_unique<MControl>(nullptr, MString("composite"));
    window_->SetAutoSaveState(false);
    window_->SetMoveToScreenCenter(false);
    window_->SetAutoDetectMinimalSize(false);
    window_->SetFlag(MControl::FlagGrowToMinimal, false);
    window_->InitializeWindow(nullptr, MString("composite"), true, MPoint(Left, Top), size_);
    window_->SetCaptionType(0);

    const MDrawState columns[states]
        = {MDrawState(MDrawState::Enabled), MDrawState(MDrawState::Enabled | MDrawState::Highlighted),
           MDrawState(MDrawState::Enabled | MDrawState::Highlighted | MDrawState::Clicked), MDrawState(0)};
    for (int32_t type = 0; type < MBaseStyle::TypeCount; ++type)
        for (int32_t column = 0; column < states; ++column) {
            const MString name
                = MString::FromUTF8(MControlTypeTable.GetName(type).ToUTF8() + std::to_string(column));
            MControl* control = MakeControl(window_.get(), type, columns[column], name);
            control->SetOverlayControl(true);
            // type / rows picks the half, and column picks the state within it. With a 72 x 44
            // cell and 5 rows, type 6 in column 2 gives x = 4 + (1 * 4 + 2) * 72 + 3 = 439 and y =
            // 4 + 1 * 44 + 3 = 51. Together with the size of cell minus 6, this leaves a 3-pixel
            // gap on each side.
            control->SetPosition(
                MPoint(4 + (type / rows * states + column) * cell.x + 3, 4 + type % rows * cell.y + 3));
            control->SetFlag(MControl::FlagGrowToMinimal, false);
            control->SetAutoDetectMinimalSize(false);
            control->SetSize(MPoint(cell.x - 6, cell.y - 6));
            control->UpdateClientRects();
        }
}

StyleComposite::~StyleComposite()
{
    // The window is destroyed while its window manager is still installed as the global one. Only
    // then is the global cleared.
    window_.reset();
    MWindows::SetGlobal(nullptr);
    MGetWindowsSwitches() = MWindowsSwitches();
}

void StyleComposite::Show()
{
    window_->Show();
    // Loops until a pass processes nothing, so the paint queued by Show has run before this
    // returns.
    while (windows_.GetWindowSystem()->ProcessPendingMessages(0) > 0) {}
}

MBitmap StyleComposite::Presented() const
{
    const pw::WindowHandle handle = MWindowSystemMSWindows::GetHandle(window_.get());
    MBitmap image(size_.x, size_.y);
    for (int32_t y = 0; y < size_.y; ++y)
        for (int32_t x = 0; x < size_.x; ++x) {
            const uint32_t p = pw::headless::GetPresentedPixel(handle, pw::Point {x, y});
            *image.GetPixelAddress(x, y) = MColor(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255);
        }
    return image;
}

} // namespace test
