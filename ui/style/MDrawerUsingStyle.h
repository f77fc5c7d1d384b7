#pragma once

#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "ui/control/MControl.h"
#include "ui/style/MStyle.h"

#include <type_traits>

// A drawer that answers the style and state queries for one control from its
// style; everything else is the base drawer's (MDrawer forwarding to an inner
// drawer, or MDrawerToMBitmap drawing into a bitmap). The caller sets the inner
// drawer, origin, size, clip or target after construction.
template <typename Base>
class MDrawerUsingStyle : public Base {
    static_assert(std::is_same_v<Base, MDrawer> || std::is_same_v<Base, MDrawerToMBitmap>);

public:
    MDrawerUsingStyle(MControl* control, MStyle* style)
        : control_(control),
          drawState_(control ? control->GetDrawState() : MDrawState(MDrawState::Enabled)),
          style_(style)
    {
        if (control && control->GetFlag(MControl::FlagStyleTextOption))
            this->SetTextShadowAlpha(style->GetTextShadowAlpha(control));
    }
    // A drawer for a style alone: enabled, without text shadow.
    explicit MDrawerUsingStyle(MStyle* style) requires std::is_same_v<Base, MDrawerToMBitmap>
        : drawState_(MDrawState::Enabled), style_(style)
    {
    }

    MAlphaMask* GetIcon(MStdIcon id) override { return style_->GetIcon(id, control_, drawState_); }
    MBitmap* GetBitmap(MStdBitmap id) override { return style_->GetBitmap(id, control_, drawState_); }
    MFont* GetFont(MStdFont id) override
    {
        if (id == MStdFont::ControlFont)
            id = control_ ? MStdFont(control_->GetFontId()) : MStdFont::Normal;
        return style_->GetFont(id, control_, drawState_);
    }
    MColor GetColor(MStdColor kind) override { return style_->GetColor(kind, control_, drawState_); }
    MColor AdjustColor(MColor color) override
    {
        return style_->MatchColorBrightness(color, control_, drawState_);
    }
    int32_t GetMetric(int32_t id) override { return style_->GetMetric(id); }
    int32_t ScaleX(int32_t value) override { return style_->ScaleX(value); }
    int32_t ScaleY(int32_t value) override { return style_->ScaleY(value); }
    MDrawState GetDrawState() override { return drawState_; }
    void SetDrawState(MDrawState state) override { drawState_ = state; }

    MControl* GetControl() const { return control_; }
    MStyle* GetStyle() const { return style_; }

private:
    MControl* control_ = nullptr;
    MDrawState drawState_;
    MStyle* style_;
};
