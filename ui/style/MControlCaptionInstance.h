#pragma once

#include "foundation/core/MObject.h"
#include "ui/style/MTexturedStyle.h"

#include <cstdint>

class MContent;

// The caption of one control in the textured style: a panel over the caption
// strip holding a button control per caption button. Kept in the control's
// slots under 'CCDE'.
class MTexturedStyle::ControlCaptionInstance : public MEventTarget {
public:
    static constexpr uint32_t Tag = 0x43434445; // 'CCDE'
    static constexpr uint32_t ButtonTag = 0x43534243; // 'CSBC', in a caption button's slots

    using Handler = void (MControl::*)(MOnClickParams*);

    // The panel over the caption strip and its buttons: standard controls,
    // defined with the instance's operations in controls/basic.
    class MCaptionPanel;
    class MCaptionButtonControl;

    // Deletes the button control of one of the control's own caption buttons.
    class SpecialCaptionButtonTag : public MObject {
    public:
        explicit SpecialCaptionButtonTag(MControl* button) : button_(button) {}
        ~SpecialCaptionButtonTag() override;
        MControl* GetButton() const { return button_; }
        void SetButton(MControl* button) { button_ = button; }

    private:
        MControl* button_;
    };

    enum Slot { SlotClose, SlotMinimize, SlotMaximize, SlotHelp, SlotCollapse, SlotCount };

    ControlCaptionInstance(MControl* control, MTexturedStyle* style, const MCaptionElement* element);
    ~ControlCaptionInstance() override;

    // The instance of a control, or null.
    static ControlCaptionInstance* Find(MControl* control);

    // Rebuilds the panel's place and its row of buttons from the control's state.
    void Refresh(MTexturedStyle* style, MControl* control);

    MControl* GetPanel() const;
    MControl* GetStandardButton(Slot slot) const { return buttons_[slot]; }
    int32_t GetButtonCount() const { return buttonCount_; }

private:
    void EnsureButton(MControl*& slot, bool visible, const MString& name, Handler click, Handler rightClick,
                      bool separator, MCaptionButton* own, const MContent& content);
    void OnDoubleClick(MOnClickParams* params);

    MCaptionPanel* panel_ = nullptr;
    MControl* buttons_[SlotCount] = {};
    int32_t buttonCount_ = 0;
    MControl* control_;
};
