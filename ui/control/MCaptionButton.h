#pragma once

#include "foundation/core/MFlags.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MSlotCache.h"
#include "foundation/core/MValueLink.h"
#include "foundation/events/MEvent.h"
#include "foundation/text/MString.h"
#include "ui/value/MContent.h"

#include <cstdint>

class MControl;
class MDocumentationContext;
class MXMLItem;

// A button a control adds to its caption. A switchable one keeps an on/off
// state through its value link (its own byte, or a byte of the owner bound to
// it), which the window's state file saves under the button's name.
class MCaptionButton : public MEventTarget {
public:
    enum Flag : int32_t {
        FlagVisible = 0,
        FlagSwitchable = 1,
        FlagShowSwitchState = 2, // the button control shows the switched state
        FlagHasSwitchedCaption = 3,
        FlagSeparated = 4, // the style sets it apart from the button before it
        FlagEnabled = 5,
        FlagDocumented = 6,
        FlagAutoSize = 7, // off: the fixed minimal client size holds
        FlagUpperCase = 8,
    };

    // The slot tag under which a caption's button control keeps the caption button it stands for.
    static constexpr uint32_t ControlTag = 0x43434249; // 'CCBI'

    MCaptionButton(const MString& name, const MContent& caption, bool switchable, const MValueLink& switched);
    MCaptionButton(const MCaptionButton&) = delete;
    MCaptionButton& operator=(const MCaptionButton&) = delete;

    bool GetFlag(int32_t index) const { return flags_.GetFlag(index); }
    bool SetFlag(int32_t index, bool on) { return flags_.SetFlag(index, on); }
    bool IsSwitchable() const { return GetFlag(FlagSwitchable); }

    const MString& GetName() const { return name_; }
    const MString& GetHelp() const { return help_; }
    void SetHelp(const MString& text) { help_ = text; }
    const MContent& GetCaption() const { return caption_; }
    // The new caption shows at once on the button control standing for this button.
    void SetCaption(const MContent& content);
    const MContent& GetSwitchedCaption() const { return switchedCaption_; }
    // Shown instead of the caption while switched.
    void SetSwitchedCaption(const MContent& content);
    MPoint GetFixedMinClientSize() const { return fixedMinClientSize_; }
    void SetFixedMinClientSize(MPoint size) { fixedMinClientSize_ = size; }
    MSlotCache8& GetSlots() { return slots_; }
    MControl* GetOwner() const { return owner_; }
    MControl* GetButtonControl() const { return buttonControl_; }
    void SetButtonControl(MControl* control) { buttonControl_ = control; }

    bool GetSwitched() const { return switched_.GetValue() != 0; }
    // Writes through the link: a bound owner's byte changes with it.
    void SetSwitched(bool on);

    // A switchable button writes its state as the attribute named like it;
    // true when it wrote.
    bool SaveState(MXMLItem& item) const;
    // A switchable button reads that attribute; without it the state stays.
    virtual void LoadState(MXMLItem& item);

    // Fired with the owner as sender when the button is clicked.
    MEvent<MOnItemParams<MCaptionButton*>, MHandlerNoAdditionals> ClickEvent;
    // Fired while documentation is generated.
    MEvent<MOnItemParams<MDocumentationContext*>, MHandlerNoAdditionals> DocumentationEvent;

private:
    friend class MControl; // sets the owner when the button joins its caption

    MFlagManager<16> flags_;
    MContent caption_;
    MContent switchedCaption_;
    MValueLink switched_;
    MString name_;
    MString help_;
    MSlotCache8 slots_;
    MPoint fixedMinClientSize_;
    MControl* owner_ = nullptr;
    MControl* buttonControl_ = nullptr;
};

// The caption button "Enable": switches the content of a control on and off,
// its children (mode 1, the default) or the control itself (mode 0), and lays
// the control out again when clicked.
class MCaptionButtonEnable : public MCaptionButton {
public:
    enum Mode : uint8_t { ModeEnabled = 0, ModeChildrenEnabled = 1 };

    MCaptionButtonEnable(const MValueLink& switched, MControl* controlled, const MContent& caption);

    MControl* GetControlled() const { return controlled_; }
    uint8_t GetMode() const { return mode_; }
    void SetMode(uint8_t mode) { mode_ = mode; }
    // Gives the controlled control the switched state.
    void ApplyState();
    // A loaded state is applied at once, so the content agrees with the button.
    void LoadState(MXMLItem& item) override;

private:
    void OnClick(MOnItemParams<MCaptionButton*>* params);

    MControl* controlled_;
    uint8_t mode_ = ModeChildrenEnabled;
};
