#pragma once

#include "controls/basic/MCheckBox.h"
#include "foundation/text/MCharFilter.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "ui/control/MControl.h"

#include <cstdint>

class MButton;
class MEdit;
class MLayout;

// A panel of buttons that types into an edit with the mouse: letter rows, a
// number block, Backspace and Delete, Tab and Enter for multi-line edits, and
// a collapsed panel with the caps modes and special characters. Only the keys
// that the filter admits are shown or enabled. Each key carries its code
// under slot tag 0: a character key its character, a special key its
// virtual-key code. The keys hand key and character events straight to the
// target edit, which the keyboard does not own.
class MKeyboardControl : public MControl {
public:
    // Without a filter every key is there; Tab and Enter only when asked for.
    MKeyboardControl(MControl* parent, const MString& name, const MCharFilter::Interface* filter,
                     bool withTabAndEnter);
    ~MKeyboardControl() override;

    // One row of character keys in the parent's current layout, inset by the borders;
    // keys that the filter rejects are disabled.
    void AddButtonLine(MControl* parent, const char* keys, const MCharFilter::Interface* filter, int32_t left,
                       int32_t right);

    // The creator's edit goes into the top layout, its Close button into the bottom layout.
    MLayout* GetEditLayout() const { return editLayout_; }
    MLayout* GetButtonLayout() const { return buttonLayout_; }
    void SetTargetEdit(MEdit* edit) { targetEdit_ = edit; }
    MEdit* GetTargetEdit() const { return targetEdit_; }
    bool IsAutoCaps() const { return autoCaps_ != 0; }
    bool IsCapsLock() const { return capsLock_ != 0; }

private:
    bool OnCharKey(MOnClickParams* params);
    bool OnSpecialKey(MOnClickParams* params);
    MButton* AddKey(MControl* parent, const MContent& content, int32_t code, bool special);
    // The key character after the caps rules.
    MChar ApplyCaps(MChar key) const;

    uint8_t autoCaps_ = 1;
    uint8_t capsLock_ = 0;
    MCheckBoxGroup capsGroup_;
    MAlphaMask enterIcon_;
    MAlphaMask backspaceIcon_;
    MLayout* editLayout_ = nullptr;
    MLayout* buttonLayout_ = nullptr;
    MEdit* targetEdit_ = nullptr;
};
