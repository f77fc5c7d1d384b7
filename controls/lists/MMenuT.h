#pragma once

#include "controls/lists/MListBoxT.h"
#include "controls/lists/MMenuItem.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/stml/MSTML.h"
#include "ui/control/MControlScopes.h"
#include "ui/window/MWindowSystem.h"
#include "ui/window/MWindows.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

class MMenu;

// A menu: a tool window of rows in one or more columns that runs modally, as
// a popup or as a menu bar's drop-down, cascades into sub-menus beside their
// rows and reports the chosen row. The rows, their painting and the basic
// input are the list template's; the menu measures itself to fit the work
// area and adds the sub-menu column.
template <typename L>
class MMenuT : public MListBoxT<L> {
    using List = MListBoxT<L>;

public:
    using Item = typename List::Item;
    using List::GetFlag;
    using List::SetFlag;

    MMenuT(MControl* owner, const MString& name) : List(nullptr, name)
    {
        SetFlag(List::FlagSkipDisabled, true);
        this->InitializeWindow(owner, MString(), false, MPoint(0, 0), MPoint(1, 1));
        this->OnSelectionChanged.AddHandler(this, &MMenuT::OnSelectionNotify);
        this->EnsureItemList();
        SetFlag(List::FlagSelectOnMove, true);
        this->GetScrollBar()->SetVisible(false);
        this->SetAutoDetectMinimalSize(false);
        this->SetResizable(false);
        this->SetMoveToScreenCenter(false);
        this->SetAutoSaveState(false);
        this->SetResizeBorderSize(0);
        SetFlag(MControl::FlagMouseWithoutFocus, true);
        SetFlag(MControl::FlagCancelOnFocusLoss, true);
        this->SetShowHelp(MControl::ButtonClose);
        this->SetControlType(int32_t(MControlType::Menu));
        this->SetCaptionType(0);
        this->ApplyStyleDefaultSize();
    }

    // --- Items ---

    // A disabled horizontal line after the last item; nothing in an empty menu.
    void AddSeparator()
    {
        if (this->GetItemCount() == 0)
            return;
        MContent line(std::make_unique<MSTML>(MString("<hline>")));
        line.SetAlignment(1);
        auto* item = new Item(line, 0);
        item->SetEnabled(false);
        this->AddItem(item);
    }

    // --- Runs ---

    // Runs the menu modally; the chosen id, -1 for none.
    int32_t Execute(MControl* owner)
    {
        ShowModal(owner);
        return GetChosenIndex();
    }
    // Shows the menu and returns; the owner learns the end from the window-closed notification.
    void Popup(MControl* owner) { ShowPopup(owner); }
    int32_t GetChosenIndex() const { return chosenId_; }
    Item* GetChosenItem() const { return chosen_; }

    // Opens the menu as a drop-down at (x, y) that reports its end to the target.
    void OpenAt(int32_t x, int32_t y, MControl* styleSource, MControl* target)
    {
        this->SetStyleOf(styleSource);
        ComputeSizes();
        this->MoveWindowInsideScreen(MPoint(x, y));
        chosen_ = nullptr;
        chosenId_ = -1;
        parent_ = nullptr;
        ownerTarget_ = target;
        this->Show();
        this->Activate();
        this->RedrawNow();
    }

    // Hides this menu and every open sub-menu below it.
    void CloseChain()
    {
        for (MMenuT* menu = this; menu;) {
            MMenuT* next = menu->openSubMenu_;
            menu->openSubMenu_ = nullptr;
            menu->Hide();
            menu = next;
        }
    }

    MMenuT* GetRootMenu()
    {
        MMenuT* root = this;
        while (root->parent_)
            root = root->parent_;
        return root;
    }
    MMenuT* GetOpenSubMenu() const { return openSubMenu_; }
    MMenuT* GetParentMenu() const { return parent_; }
    MControl* GetOwnerTarget() const { return ownerTarget_; }
    bool HasSubMenus() const { return hasSubMenus_; }
    int32_t GetArrowSpacing() const { return arrowSpacing_; }

    // Takes the current item: an enabled plain one ends the run as chosen, one with a sub-menu opens it.
    void ActivateCurrent()
    {
        MSynchronizationLocker locker = this->ReadLock();
        Item* item = this->GetSelectedItem();
        if (!item)
            return;
        if (item->HasSubMenu()) {
            OpenSubMenuOf(this->GetSelectedIndex());
            return;
        }
        if (!item->IsEnabled())
            return;
        MMenuT* root = GetRootMenu();
        root->chosen_ = item;
        root->chosenId_ = item->NotifyActivated();
        root->Finish(int32_t(MModalValue::Ok));
    }

    void Cancel()
    {
        chosenId_ = -1;
        GetRootMenu()->Finish(int32_t(MModalValue::Cancel));
    }

    // Shows sub beside the row (null closes the open one); the keyboard stays here.
    void SetOpenSubMenu(MMenuT* sub, int32_t index)
    {
        MSynchronizationLocker locker = this->ReadLock();
        if (sub == openSubMenu_)
            return;
        if (openSubMenu_) {
            openSubMenu_->parent_ = nullptr;
            openSubMenu_->CloseChain();
        }
        openSubMenu_ = sub;
        if (!sub)
            return;
        sub->SetStyleOf(this);
        sub->ComputeSizes();
        const MRect row = this->GetItemRect(index);
        const MPoint origin = this->GetWindow()->GetPosition();
        sub->MoveWindowInsideScreen(MPoint(MSaturatedInt(int64_t(origin.x) + this->GetWidth()),
                                           MSaturatedInt(int64_t(origin.y) + row.y1)));
        sub->chosen_ = nullptr;
        sub->openSubMenu_ = nullptr;
        sub->parent_ = this;
        sub->Show();
        this->Activate();
    }
    void OpenSubMenuOf(int32_t index)
    {
        MSynchronizationLocker locker = this->ReadLock();
        if (!this->IsValidIndex(index))
            return;
        Item* item = this->GetItem(index);
        SetOpenSubMenu(item->IsEnabled() ? SubMenuOf(item) : nullptr, index);
    }
    void OpenCurrentSubMenu() { OpenSubMenuOf(this->GetSelectedIndex()); }

    // --- The control base's operations ---

    MPoint GetContentSize() override { return ComputeContentSize(); }

    // Measures every item against the work area: the column count, the row height and the size.
    MPoint ComputeContentSize()
    {
        const MPoint own = List::GetContentSize();
        const MRect area = this->GetWorkArea();
        const int64_t W = std::max(area.GetWidth(), 1), H = std::max(area.GetHeight(), 1);
        MControlDrawerScope scope(this);
        MDrawer& drawer = scope.GetDrawer();
        UpdateHasSubMenus();
        int64_t extra = hasSubMenus_ ? SubMenuColumnWidth(drawer) : 0;
        if (GetFlag(MListBoxBase::FlagItemChecks))
            extra += this->GetCheckBoxColumnWidth();
        const int32_t n = this->GetItemCount();
        int64_t widest = extra + 1;
        const int32_t row0 = this->GetItemHeight();
        int32_t limit = row0 - 2;
        for (int32_t i = 0; i < n; ++i) {
            const auto& caption = this->GetItem(i)->caption;
            // A caption that fits unwrapped never gives up, and its width for the row's height is at most
            // its natural width, which the second pass takes: the search for that width is skipped.
            int32_t natural = 0;
            caption.GetHeightForWidth(drawer, std::numeric_limits<int32_t>::max(), &natural);
            if (natural + extra <= W)
                continue;
            const int64_t w = caption.GetWidthForHeight(drawer, limit) + extra;
            if (w > W) {
                widest = 1;
                limit = 1;
                break;
            }
            widest = std::max(widest, w);
        }
        for (int32_t i = 0; i < n; ++i) {
            int32_t w = 0;
            const int32_t h = this->GetItem(i)->caption.GetHeightForWidth(
                drawer, MSaturatedInt(std::max<int64_t>(W - extra, 1)), &w);
            widest = std::max(widest, w + extra);
            limit = std::max(limit, h);
        }
        const int32_t row = std::max(row0, limit + 2);
        this->SetItemHeight(row);
        SetFlag(MListBoxBase::FlagUnscaledHeight, true);
        const int64_t cw = widest + 4;
        // A row taller than the work area still makes one row per column.
        const int64_t r = std::max<int64_t>(H / row, 1);
        int64_t k = std::max<int64_t>((n - 1 + r) / r, this->GetColumnCount());
        k = std::max<int64_t>(std::min(k, W / cw), 1);
        this->SetColumnCount(int32_t(k));
        const int64_t width = k * cw, height = ((n - 1 + k) / k) * row;
        return MPoint(std::max(own.x, MSaturatedInt(width)), std::max(own.y, MSaturatedInt(height)));
    }

    // The minimal sizes of the menu and its children; the window grows from nothing to its own.
    void ComputeSizes()
    {
        SetFlag(MControl::FlagGrowToMinimal, true);
        this->SetSize(MPoint());
        this->RecomputeSizes();
    }

    int32_t ShowModal(MControl* owner) override
    {
        PrepareRun(owner);
        List::ShowModal(owner);
        return int32_t(chosenId_ != -1 ? MModalValue::Ok : MModalValue::Cancel);
    }
    void ShowPopup(MControl* owner) override
    {
        PrepareRun(owner);
        List::ShowPopup(owner);
    }

    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override
    {
        MSynchronizationLocker locker = this->ReadLock();
        cursor = nullptr;
        return this->ItemAt(point) >= 0 ? MStdCursor::Link : MStdCursor::No;
    }

    int32_t OnSystemEvent(const MSystemEvent& event) override
    {
        namespace vk = platform::window;
        const int32_t key = event.keyCode;
        const bool menuKey = key == vk::VK_RETURN || key == vk::VK_SPACE || key == vk::VK_ESCAPE
            || key == vk::VK_LEFT || key == vk::VK_RIGHT;
        switch (event.kind) {
        case MSystemEvent::KeyDown:
            if (key == vk::VK_RETURN || key == vk::VK_SPACE)
                ActivateCurrent();
            else if (key == vk::VK_ESCAPE)
                Cancel();
            else if (key == vk::VK_LEFT)
                CloseToParent(event);
            else if (key == vk::VK_RIGHT)
                OpenToTheRight(event);
            else
                break;
            return 1;
        case MSystemEvent::KeyUp:
            if (menuKey)
                return 1;
            break;
        case MSystemEvent::Focus:
            if (!event.focusGained && this->GetModalResult() == 0
                && GetFlag(MControl::FlagCancelOnFocusLoss)) {
                OnFocusLost(event.otherWindow);
                return 1;
            }
            break;
        default:
            break;
        }
        return List::OnSystemEvent(event);
    }

    // Ends the run with a cancel unless the focus stays in the cascade or an owner target runs it.
    void OnFocusLost(MControl* other)
    {
        MSynchronizationLocker locker = this->ReadLock();
        if (GetRootMenu()->ownerTarget_)
            return;
        for (MMenuT* menu = openSubMenu_; menu; menu = menu->openSubMenu_)
            if (menu == other)
                return;
        for (MMenuT* menu = parent_; menu; menu = menu->parent_)
            if (menu == other)
                return;
        Cancel();
    }

    void PaintItemContent(MDrawer& drawer, const MContent& caption, MRect rect, MDrawState state,
                          int32_t index) override
    {
        if (hasSubMenus_) {
            const int32_t column = SubMenuColumnWidth(drawer);
            if (this->GetItem(index)->HasSubMenu())
                if (MAlphaMask* arrow = drawer.GetIcon(MStdIcon::Right))
                    drawer.PaintAlphaMaskInRect(MRect(rect.x2 - column + 1, rect.y1, rect.x2, rect.y2), arrow,
                                                0, drawer.GetShapeColor());
            rect.x2 -= column;
        }
        List::PaintItemContent(drawer, caption, rect, state, index);
    }

    void SelectWithModifiers(const MSystemEvent& event, int32_t index) override
    {
        {
            MSynchronizationLocker locker = this->ReadLock();
            List::SelectWithModifiers(event, index);
        }
        if (event.kind == MSystemEvent::LeftUp)
            ActivateCurrent();
    }

protected:
    // The end of the run on the root: the cascade closes, then the owner target hears of it or the run ends.
    void Finish(int32_t result)
    {
        SetOpenSubMenu(nullptr, -1);
        if (ownerTarget_)
            ownerTarget_->DispatchSystemEvent(MSystemEvent::MenuChoiceOf(this, result));
        else
            this->EndModal(result);
    }

private:
    void PrepareRun(MControl* owner)
    {
        if (owner && owner != MControl::OwnerKeep)
            this->SetStyleOf(owner);
        ComputeSizes();
        if (MWindows* windows = MWindows::Get(); windows && windows->GetWindowSystem())
            this->MoveWindowInsideScreen(windows->GetWindowSystem()->GetScreenCursorPos());
        chosenId_ = -1;
        chosen_ = nullptr;
        openSubMenu_ = nullptr;
        parent_ = nullptr;
        ownerTarget_ = nullptr;
    }

    void UpdateHasSubMenus()
    {
        hasSubMenus_ = false;
        for (int32_t i = 0; i < this->GetItemCount() && !hasSubMenus_; ++i)
            hasSubMenus_ = this->GetItem(i)->HasSubMenu();
    }

    int32_t SubMenuColumnWidth(MDrawer& drawer)
    {
        MAlphaMask* arrow = drawer.GetIcon(MStdIcon::Right);
        return (arrow ? arrow->GetWidth() : 0) + arrowSpacing_;
    }

    static MMenuT* SubMenuOf(Item* item)
    {
        if constexpr (std::is_convertible_v<MMenu*, MMenuT*>)
            return item->GetSubMenu();
        else
            return nullptr;
    }

    void CloseToParent(const MSystemEvent& event)
    {
        if (!parent_) {
            Forward(event);
            return;
        }
        parent_->Activate();
        parent_->openSubMenu_ = nullptr;
        parent_ = nullptr;
        CloseChain();
    }

    void OpenToTheRight(const MSystemEvent& event)
    {
        Item* item = this->GetSelectedItem();
        if (!item || !item->HasSubMenu()) {
            Forward(event);
            return;
        }
        OpenSubMenuOf(this->GetSelectedIndex());
        if (openSubMenu_)
            openSubMenu_->Activate();
    }

    // Hands a copy to the owner target, the position moved into the target's window.
    void Forward(const MSystemEvent& event)
    {
        if (!ownerTarget_)
            return;
        MSystemEvent copy = event;
        copy.position
            = event.position + this->GetWindow()->GetPosition() - ownerTarget_->GetWindow()->GetPosition();
        ownerTarget_->DispatchSystemEvent(copy);
    }

    bool OnSelectionNotify(MOnNotifyParams*)
    {
        OpenCurrentSubMenu();
        return true;
    }

    Item* chosen_ = nullptr;
    int32_t chosenId_ = -1;
    bool hasSubMenus_ = false;
    MMenuT* openSubMenu_ = nullptr;
    MMenuT* parent_ = nullptr;
    MControl* ownerTarget_ = nullptr;
    int32_t arrowSpacing_ = 12;
};
