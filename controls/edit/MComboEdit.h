#pragma once

#include "controls/edit/MEdit.h"
#include "controls/lists/MMenuItem.h"
#include "controls/lists/MMenuT.h"

class MStringList;

// An edit with a drop-down of predefined values: its "Menu" button, Up or
// Down open it, and a choice puts the value's text into the edit (without a
// notification). Any other text can still be typed.
class MComboEdit : public MEdit {
public:
    // A drop-down entry that keeps the text a choice puts into the edit.
    class MenuItem : public MMenuItem {
    public:
        MenuItem(const MString& text, int32_t id);
        const MString& GetValueText() const { return text_; }

    private:
        MString text_;
    };
    using Menu = MMenuT<MList<MenuItem, MListOwnsItems>>;

    // Always with the on-screen keyboard button.
    MComboEdit(MControl* parent, const MString& name, const MString& text);
    ~MComboEdit() override;

    // The edit's attributes, then the "text" of every "item" of "items" (added when missing).
    void LoadXmlAttributes(MXMLItem& item) override;
    void GenerateDoc(MXMLItem& item) override;
    // Up and Down open the drop-down, read-only or not; everything else is the edit's.
    int32_t OnSystemEvent(const MSystemEvent& event) override;

    // Replaces every entry of the drop-down.
    void SetItems(const MStringList& items);
    // Opens the drop-down at the mouse pointer, also when a key asked for it.
    void OpenMenu();
    Menu& GetMenu() { return menu_; }
    MButton* GetMenuButton() const { return menuButton_; }

private:
    void CreateMenuButton();
    bool OnMenuButtonClick(MOnClickParams* params);
    bool OnMenuChoice(MOnNotifyParams* params);

    Menu menu_;
    MButton* menuButton_ = nullptr;
};

// The drop-down keeps no row state in the saved window state.
template <>
struct MListBoxItemTraits<MComboEdit::MenuItem> {
    static constexpr bool saveRows = false;
};
