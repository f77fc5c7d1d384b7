#pragma once

#include "controls/lists/MMenu.h"
#include "foundation/containers/MList.h"
#include "foundation/core/MTaggedHolder.h"
#include "ui/control/MControl.h"
#include "ui/value/MContent.h"

#include <cstdint>

// A row of captions along the top of a window: each opens its drop-down menu
// directly below it, or acts as a button when it has none. Once a menu is
// open, hovering or Left/Right (also from inside the drop-down) switches to
// the neighbour's menu. Choices arrive through the one menu event.
template <typename Menu>
class MMenuBarT : public MControl {
public:
    class Item : public MObject {
    public:
        Item(Menu* menu, bool ownsMenu, bool enabled, const MContent& caption);
        // Deletes an owned menu; a borrowed one forgets this item's corrector.
        ~Item() override;
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        Menu* GetMenu() const { return menu; }
        bool IsEnabled() const { return flags & Enabled; }
        void SetEnabled(bool on) { flags = on ? flags | Enabled : flags & ~Enabled; }

        enum Flag : uint8_t { OwnsMenu = 1, Enabled = 2 };

        MContent caption;
        Menu* menu;
        uint8_t flags;
        int32_t width = 0;
        int32_t height = 0;
        MTaggedHolder userValue = MTaggedHolder::Plain(uintptr_t(0));
        MEvent<MOnNotifyParams, MHandlerNoAdditionals> ClickEvent;
    };

    // Kept in the menu's slots: when the menu goes, its item loses the pointer to it.
    class ItemCorrector : public MObject {
    public:
        explicit ItemCorrector(Item* item) : item(item) {}
        ~ItemCorrector() override { item->menu = nullptr; }

        Item* item;
    };

    static constexpr uint32_t CorrectorTag = 0x4D624943; // 'MbIC'

    MMenuBarT(MControl* parent, const MString& name);
    ~MMenuBarT() override;

    MPoint GetContentSize() override { return ComputeContentSize(); }
    void UpdateRectangles() override;
    void Paint(MDrawer& drawer) override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    // The caption in the rectangle with the draw state.
    virtual void PaintItem(MDrawer& drawer, int32_t index, MRect rect, MDrawState state);

    // The bar owns the item from now on.
    void AddItem(Item* item);
    int32_t GetItemCount() const { return items_.GetCount(); }
    Item* GetItem(int32_t index) const { return items_.GetItem(index); }
    MRect GetItemRect(int32_t index);
    // The first item whose rectangle holds the point, -1 for none.
    int32_t ItemAt(int32_t x, int32_t y);
    void SetCurrentItem(int32_t index);
    int32_t GetCurrentItem() const { return current_; }
    bool IsOpenMode() const { return openMode_; }
    void OpenItemMenu(int32_t index);
    void CloseItemMenu(int32_t index);
    void MeasureItems(int32_t minimalHeight);
    MPoint ComputeContentSize();

    // {0, bar, the drop-down, its chosen MMenuItem}, or {0, bar, null, the clicked Item}.
    MEvent<MOnMenuParams, MHandlerNoAdditionals> MenuEvent;

private:
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < items_.GetCount(); }
    bool HasOpenableMenu(int32_t index) const;
    int32_t Metric(int32_t index);
    // The caption's column over the bar's whole height.
    void PaintColumn(MDrawer& drawer, int32_t index, bool selected, MDrawState state);
    int32_t OnMenuChoice(const MSystemEvent& event);

    MList<Item, MListOwnsItems> items_;
    int32_t current_ = -1;
    bool openMode_ = false;
};

extern template class MMenuBarT<MMenu>;

// The menu bar of MMenu drop-downs that the XML loader makes for "menubar".
class MMenuBar : public MMenuBarT<MMenu> {
public:
    MMenuBar(MControl* parent, const MString& name);
    ~MMenuBar() override;

    // The control's attributes, then one item per "item" child: its caption from
    // the content attributes and, when it has "item" children itself, a drop-down
    // loaded from it.
    void LoadXmlAttributes(MXMLItem& item) override;
};
