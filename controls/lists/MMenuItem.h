#pragma once

#include "controls/lists/MListBoxBase.h"
#include "controls/lists/MListBoxItem.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MTaggedHolder.h"
#include "graphics/drawer/MStdIds.h"
#include "ui/value/MContent.h"

#include <cstdint>

class MBitmap;
class MMenu;

// The row of a menu: a caption, the id a run reports when the row is chosen,
// an optional sub-menu that opens beside it and an activation event.
class MMenuItem : public MObject, public MListBoxItemBaseWithFeatures {
public:
    using ActivationEvent = MEvent<MOnNotifyParams, MHandlerNoAdditionals>;

    MMenuItem(const MContent& caption, int32_t id);
    // An icon column (no icon for -1) beside the text.
    MMenuItem(const MString& text, MStdIcon icon, int32_t id);
    // The image in the icon column beside the text.
    MMenuItem(const MString& text, MBitmap* image, int32_t id);
    // A bold title over a description, beside the icon column.
    MMenuItem(const MString& title, const MString& description, MStdIcon icon, int32_t id);
    ~MMenuItem() override;
    MMenuItem(const MMenuItem&) = delete;
    MMenuItem& operator=(const MMenuItem&) = delete;

    // The item owns the new sub-menu; an owned one it had is deleted.
    void SetSubMenu(MMenu* menu);
    bool HasSubMenu() const { return subMenu_ != nullptr; }
    MMenu* GetSubMenu() const { return subMenu_; }
    int32_t GetId() const { return id_; }
    // Posts the activation event; the id.
    int32_t NotifyActivated();

    MContent GetContent(uint8_t) const { return caption; }
    MString GetText() const { return caption.GetText(); }
    int32_t MeasureHeight(MControl* control, int32_t width, uint8_t) const;

    MContent caption;
    ActivationEvent OnActivated;
    MTaggedHolder userValue;

private:
    int32_t id_;
    MMenu* subMenu_ = nullptr;
    bool ownsSubMenu_ = false;
};

// Menus keep no row state in the saved window state.
template <>
struct MListBoxItemTraits<MMenuItem> {
    static constexpr bool saveRows = false;
};

// The caption mark-up of the icon-and-text item ("{0}" the icon image, "{1}" the text).
MString MMenuItemIconMarkup(const MString& text, MStdIcon icon);
// The caption mark-up of the title-and-description item.
MString MMenuItemDescriptionMarkup(const MString& title, const MString& description, MStdIcon icon);
