#pragma once

#include "foundation/core/MValueLink.h"
#include "ui/control/MControlContent.h"
#include "ui/style/MStyledControls.h"

#include <cstdint>
#include <vector>

class MCheckBoxGroup;

// The two- or three-state check box, and in a group or with the radio-button
// flag the radio button. Its state (off 0, on 1, grayed 2) is read through a
// byte link, so a box bound to a byte of its owner shows that byte. It acts
// on the press; each toggle posts the change notification, setting the state
// by code does not.
class MCheckBox : public MControlContent, public MStyledCheckBox {
public:
    enum Flag : int32_t { FlagThreeState = 87, FlagRadioButton = 88 };

    // The state (off when the link has none) is clamped to 0..2 and written through the link.
    MCheckBox(MControl* parent, const MString& name, const MValueLink& state, const MContent& content);
    ~MCheckBox() override;

    void LoadXmlAttributes(MXMLItem& item) override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    bool SaveState(MXMLItem& item) override;
    void LoadState(MXMLItem& item) override;
    void LoadNoState() override;

    // The state byte, sign-extended.
    int32_t GetCheckState() const override { return int8_t(state_.GetValue()); }
    // Takes over the link's value or binding; on a change repaints and updates the group.
    void SetCheckState(const MValueLink& state);
    void SetDefaultState(int32_t state) { defaultState_ = state; }
    int32_t GetDefaultState() const { return defaultState_; }
    void Toggle();
    bool IsRadioButton() const override { return group_ || GetFlag(FlagRadioButton); }
    // The box's own image for a state, or null; a state outside 0..2 throws.
    const MContent* GetStateImage(int32_t state) const override;
    MCheckBoxGroup* GetGroup() const { return group_; }

private:
    friend class MCheckBoxGroup;

    int32_t defaultState_ = 0;
    MValueLink state_;
    MCheckBoxGroup* group_ = nullptr;
    // By state: off, on, grayed. Nothing sets them yet; the style asks for them.
    MContent images_[3];
    bool imageSet_[3] = {};
};

// A check box with a bold title above a description.
class MCheckBoxWithInfo : public MCheckBox {
public:
    MCheckBoxWithInfo(MControl* parent, const MString& name, const MValueLink& state, const MString& title,
                      const MString& description);
};

// Ties check boxes into a radio group with at most one selected member. The
// owner keeps it as long as its boxes; it owns none of them.
class MCheckBoxGroup {
public:
    // A box added while there is a selection is switched off; otherwise a box that is not off becomes the
    // selection.
    void Add(MCheckBox* box);
    // Switches the box on and every other member off, repainting those that change.
    void Select(MCheckBox* box);
    MCheckBox* GetSelected() const { return selected_; }
    const std::vector<MCheckBox*>& GetMembers() const { return members_; }

private:
    std::vector<MCheckBox*> members_;
    MCheckBox* selected_ = nullptr;
};
