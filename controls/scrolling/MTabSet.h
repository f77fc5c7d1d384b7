#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MSlotCache.h"
#include "foundation/core/MValueLink.h"
#include "ui/control/MControl.h"
#include "ui/value/MContent.h"

#include <cstdint>
#include <memory>
#include <vector>

class MButton;
class MContainer;
class MLayoutHorizontal;
class MMenu;
class MRepeaterButton;

// A strip of tabs, each with a caption and optionally a page that is shown
// while its tab is selected. The tabs either share the width or keep their
// natural widths and scroll between two repeater buttons, with a context menu
// of all tabs. A page can pop out into a window of its own; a tab can carry an
// Enable toggle bound to a byte of its owner. User selections post the notify
// event, the toggles the tab event.
class MTabSet : public MControl {
public:
    enum TabSetFlag : int32_t { FlagFitAllButtons = 87, FlagShareWidth = 88, FlagPopOut = 89 };

    class Button : public MObject {
    public:
        Button(const MContent& caption, MControl* page, int32_t width);
        ~Button() override;
        Button(const Button&) = delete;
        Button& operator=(const Button&) = delete;

        // A non-null byte shows the tab's Enable toggle bound to it (at the next layout).
        void SetEnableVariable(uint8_t* variable) { enableVariable = variable; }

        MControl* page;
        MContent caption;
        int32_t width;
        uint8_t* enableVariable = nullptr;
        std::unique_ptr<MControl> popupWindow;
        MContainer* popupContainer = nullptr;
        MSlotCache8 tags; // the owner's; the tab set fills none
        MContainer* tabContainer = nullptr;
        MLayoutHorizontal* containerLayout = nullptr;
        MButton* enableToggle = nullptr;
    };

    MTabSet(MControl* parent, const MString& name);
    ~MTabSet() override;

    // "fitallbuttons", then a caption-only tab per "item" of "items" ("size" its width).
    void LoadXmlAttributes(MXMLItem& item) override;
    MPoint GetContentSize() override;
    uint8_t GetGrowAxes() override { return GetFlag(FlagFitAllButtons) ? 0 : 3; }
    void UpdateRectangles() override;
    void Paint(MDrawer& drawer) override;
    // Shows the selected tab's page, hides the others and scrolls the selection into view.
    void Actualise() override;
    void GenerateDoc(MXMLItem& item) override;
    bool HasUsageHelp() override { return true; }
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    bool SaveState(MXMLItem& item) override;
    // Restores "selected", clamped to the tabs, without a notification.
    void LoadState(MXMLItem& item) override;
    virtual void PaintTabContent(MDrawer& drawer, int32_t index, MRect rect, MDrawState state);
    // A menu of every tab; its choice selects that tab and notifies.
    virtual void ShowContextMenu();

    void SetFitAllButtons(bool on);
    // A width of 0 takes the caption's measured width. The tab set owns the tab, not the page.
    Button* AddTab(const MContent& caption, MControl* page, int32_t width);
    int32_t GetTabCount() const { return tabs_.GetCount(); }
    Button* GetTab(int32_t index) const { return tabs_.GetItem(index); }
    int32_t GetSelectedIndex() const { return selected_.GetValue(); }
    // A self-holding link selects its value, a bound one binds the selection to its variable.
    void SetSelected(const MValueBinding<int32_t>& index, bool notify);
    void SetSelected(int32_t index, bool notify) { SetSelected(MValueBinding<int32_t>(index), notify); }
    int32_t GetTabAt(int32_t x, int32_t y);
    MRect GetTabRect(int32_t index);
    MRect GetTabContentRect(MRect tabRect);
    int32_t GetHovered() const { return hovered_; }
    int32_t GetScrollOffset() const { return scrollOffset_; }
    void ScrollToTab(int32_t index);
    void LayoutTabControls();
    void PopOutTab(int32_t index);
    void CloseTabPopup(int32_t index);
    // A button on the tab, right-aligned in its caption area.
    MButton* CreateTabButton(Button* tab, const MString& name, const MContent& caption);
    MRepeaterButton* GetLeftButton() const { return leftButton_; }
    MRepeaterButton* GetRightButton() const { return rightButton_; }
    MMenu* GetContextMenu() const { return contextMenu_.get(); }

    // Posted with the tab's index when its Enable toggle was clicked.
    MEvent<MOnItemParams<int>, MHandlerNoAdditionals> TabEvent;

private:
    int32_t Metric(int32_t index);
    MContainer* EnsureTabContainer(Button* tab);
    void PaintTab(MDrawer& drawer, int32_t index, bool selected, bool styled, MDrawState state);
    bool OnScrollLeftClick(MOnClickParams* params);
    bool OnScrollRightClick(MOnClickParams* params);
    bool OnEnableClick(MOnClickParams* params);
    bool OnContextMenuClosed(MOnNotifyParams* params);
    bool OnTabPopupClosed(MOnNotifyParams* params);
    bool OnRetiredPosted(MOnNotifyParams* params);

    MList<Button, MListOwnsItems> tabs_;
    MValueBinding<int32_t> selected_ {0};
    int32_t hovered_ = -1;
    int32_t scrollOffset_ = 0;
    int32_t actualiseDepth_ = 0;
    MRepeaterButton* leftButton_ = nullptr;
    MRepeaterButton* rightButton_ = nullptr;
    std::unique_ptr<MMenu> contextMenu_;
    // Closed popup windows wait here until the notification that closed them has been delivered.
    std::vector<std::unique_ptr<MControl>> retired_;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> retiredEvent_;
};
