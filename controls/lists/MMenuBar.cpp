/*
 * Implements the menu bar template: items sit side by side, each column as wide as its measured
 * caption plus the style's left and right spaces, with neighbours overlapping by the overlap
 * metric. current_ marks the highlighted item and openMode_ decides whether moving to an item also
 * opens its drop-down; SetCurrentItem is the one path that closes the old drop-down and opens the
 * new one. Each drop-down is opened with the bar as its owner target, so its choice, its cancel
 * and the Left/Right keys it cannot use come back here as system events. An item whose menu is
 * deleted elsewhere learns of it through a corrector kept in that menu's slots.
 */
#include "controls/lists/MMenuBar.h"

#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "platform/window/VirtualKeys.h"
#include "ui/control/MControlScopes.h"
#include "ui/style/MStyle.h"

#include <algorithm>

namespace {

// Style metrics: the space left and right of a caption, and the neighbours' overlap.
enum BarMetric : int32_t { MenuBarLeftSize = 15, MenuBarRightSize = 16, MenuBarOverlapSize = 17 };

// A window is on screen once shown and until hidden; a control's visible flag alone is set from the start.
bool IsOnScreen(const MControl* window)
{
    return window->GetFlag(MControl::FlagShown) && window->IsVisible();
}

} // namespace

template <typename Menu>
MMenuBarT<Menu>::Item::Item(Menu* menu, bool ownsMenu, bool enabled, const MContent& caption)
    : caption(caption),
      menu(menu),
      flags(uint8_t((ownsMenu ? OwnsMenu : 0) | (enabled ? Enabled : 0)))
{
    // The corrector is held owned by the menu's slots, so it is destroyed with the menu and clears
    // this item's pointer.
    if (menu)
        menu->GetSlots().Set(CorrectorTag, MTaggedHolder::Owned(new ItemCorrector(this)));
}

template <typename Menu>
MMenuBarT<Menu>::Item::~Item()
{
    if (!menu)
        return;
    if (flags & OwnsMenu) {
        delete menu; // its corrector clears the pointer
        return;
    }
    // Another item may have put its own corrector on the same menu since; only this item's
    // corrector is removed, so deleting the menu later never writes through a pointer to this
    // destroyed item.
    auto* corrector = static_cast<ItemCorrector*>(menu->GetSlots().Get(CorrectorTag).GetObject());
    if (corrector && corrector->item == this)
        menu->GetSlots().Remove(CorrectorTag);
}

template <typename Menu>
MMenuBarT<Menu>::MMenuBarT(MControl* parent, const MString& name) : MControl(parent, name)
{
    SetControlType(int32_t(MControlType::MenuBar));
    SetLayoutRatioY(0);
    SetHighlightOnHover(true);
    ApplyStyleDefaultSize();
}

template <typename Menu>
MMenuBarT<Menu>::~MMenuBarT()
{
    // A borrowed drop-down outlives the bar: it must not stay open reporting here.
    if (IsValidIndex(current_) && items_.GetItem(current_)->menu)
        items_.GetItem(current_)->menu->CloseChain();
}

template <typename Menu>
int32_t MMenuBarT<Menu>::Metric(int32_t index)
{
    MStyle* style = GetStyle();
    return style ? style->GetMetric(index) : 0;
}

template <typename Menu>
void MMenuBarT<Menu>::AddItem(Item* item)
{
    MSynchronizationLocker locker = WriteLock();
    items_.Add(item);
}

template <typename Menu>
MRect MMenuBarT<Menu>::GetItemRect(int32_t index)
{
    MSynchronizationLocker locker = ReadLock();
    const MRect client = GetClientRect();
    // An invalid index, such as -1, yields the whole client rectangle.
    if (!IsValidIndex(index))
        return client;
    // Each column is width + sides wide and the next starts overlap earlier: with sides 4+4,
    // overlap 2 and widths 30 and 40, item 0 spans x1..x1+37 and item 1 spans x1+36..x1+83.
    const int32_t sides = Metric(MenuBarLeftSize) + Metric(MenuBarRightSize);
    const int32_t overlap = Metric(MenuBarOverlapSize);
    int32_t x = client.x1;
    for (int32_t j = 0; j < index; ++j)
        x += items_.GetItem(j)->width + sides - overlap;
    return MRect(x, client.y1, x + items_.GetItem(index)->width + sides - 1, client.y2);
}

template <typename Menu>
int32_t MMenuBarT<Menu>::ItemAt(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = ReadLock();
    // Neighbouring rectangles overlap, so a point in the overlap goes to the lower index.
    for (int32_t i = 0; i < items_.GetCount(); ++i)
        if (GetItemRect(i).Contains(x, y))
            return i;
    return -1;
}

template <typename Menu>
void MMenuBarT<Menu>::MeasureItems(int32_t minimalHeight)
{
    MControlDrawerScope scope(this);
    MDrawer& drawer = scope.GetDrawer();
    for (int32_t i = 0; i < items_.GetCount(); ++i) {
        Item* item = items_.GetItem(i);
        item->caption.SetAlignment(0);
        int32_t w = 0, h = 0;
        item->caption.GetSize(drawer, w, h);
        // A single-line caption keeps its natural height; a multi-line one below minimalHeight
        // gets that height and the width it needs to fit in it.
        if (h < minimalHeight && item->caption.IsMultiLine()) {
            w = std::max(w, item->caption.GetWidthForHeight(drawer, minimalHeight));
            h = minimalHeight;
        }
        item->width = w;
        item->height = h;
    }
}

template <typename Menu>
MPoint MMenuBarT<Menu>::ComputeContentSize()
{
    const int32_t n = items_.GetCount();
    if (n == 0)
        return MPoint();
    // Natural sizes here, matching GetItemRect: widths 30 and 40 with sides 8 and overlap 2 give
    // 38 + 48 - 2 = 84, the span x1..x1+83.
    MeasureItems(0);
    const int32_t sides = Metric(MenuBarLeftSize) + Metric(MenuBarRightSize);
    int32_t width = -Metric(MenuBarOverlapSize) * (n - 1), height = 0;
    for (int32_t i = 0; i < n; ++i) {
        width += items_.GetItem(i)->width + sides;
        height = std::max(height, items_.GetItem(i)->height);
    }
    return MPoint(width, height);
}

template <typename Menu>
void MMenuBarT<Menu>::UpdateRectangles()
{
    MControl::UpdateRectangles();
    // Layout fixes the client height first; measuring against it lets multi-line captions use the
    // bar's full height.
    MeasureItems(GetClientRect().GetHeight());
}

template <typename Menu>
void MMenuBarT<Menu>::Paint(MDrawer& drawer)
{
    if (items_.GetCount() == 0)
        return;
    const int32_t current = current_;
    const MDrawState state = GetDrawState();
    for (int32_t i = 0; i < items_.GetCount(); ++i)
        if (i != current)
            PaintColumn(drawer, i, false, state);
    // Last, so that the current item covers the edges of its neighbours.
    if (IsValidIndex(current))
        PaintColumn(drawer, current, true, state);
}

template <typename Menu>
void MMenuBarT<Menu>::PaintColumn(MDrawer& drawer, int32_t index, bool selected, MDrawState state)
{
    const MRect item = GetItemRect(index);
    const MRect client = GetClientRect();
    // The background column spans the control's full height but is clipped to the client's
    // horizontal extent; an item lying wholly outside it paints nothing.
    const MRect column(item.x1, 0, item.x2, GetHeight() - 1);
    MDrawerClipScope clip(&drawer, column.GetIntersection(MRect(client.x1, 0, client.x2, GetHeight() - 1)),
                          true);
    if (clip.IsEmpty())
        return;
    const bool enabled = items_.GetItem(index)->IsEnabled();
    GetStyle()->PaintMenuBarItem(this, drawer, column, selected, enabled);
    // A disabled item's caption reads disabled too, whatever its background looks like.
    if (!enabled)
        state.Set(MDrawState::Enabled, false);
    PaintItem(drawer, index,
              MRect(column.x1 + Metric(MenuBarLeftSize), column.y1, column.x2 - Metric(MenuBarRightSize),
                    column.y2),
              state);
}

template <typename Menu>
void MMenuBarT<Menu>::PaintItem(MDrawer& drawer, int32_t index, MRect rect, MDrawState state)
{
    items_.GetItem(index)->caption.Paint(drawer, rect, state);
}

template <typename Menu>
bool MMenuBarT<Menu>::HasOpenableMenu(int32_t index) const
{
    // menu may have been cleared by the corrector, so this check also covers a deleted drop-down.
    return IsValidIndex(index) && items_.GetItem(index)->IsEnabled() && items_.GetItem(index)->menu;
}

template <typename Menu>
void MMenuBarT<Menu>::SetCurrentItem(int32_t index)
{
    MSynchronizationLocker locker = WriteLock();
    // The old drop-down closes when the index changes or on any call outside open mode; staying on
    // the same item in open mode leaves it, and OpenItemMenu then returns early since it is
    // already on screen.
    if (index != current_ || !openMode_)
        CloseItemMenu(current_);
    if (index != current_) {
        current_ = index;
        Invalidate();
        PostChange();
    }
    OpenItemMenu(index);
}

template <typename Menu>
void MMenuBarT<Menu>::OpenItemMenu(int32_t index)
{
    if (!openMode_ || !HasOpenableMenu(index))
        return;
    Menu* menu = items_.GetItem(index)->menu;
    // Moving along the same item keeps its open drop-down as it is.
    if (IsOnScreen(menu) && menu->GetOwnerTarget() == this)
        return;
    // The drop-down's top-left is the item's left edge at the bar's bottom, in screen coordinates;
    // the bar is both its style source and its owner target.
    const MPoint below = ControlToScreen(MPoint(GetItemRect(index).x1, GetHeight()));
    menu->OpenAt(below.x, below.y, this, this);
    SetFlag(FlagInactiveMouse, true);
}

template <typename Menu>
void MMenuBarT<Menu>::CloseItemMenu(int32_t index)
{
    if (!HasOpenableMenu(index))
        return;
    // Hiding a window blocks input for a moment: a menu that is not open is left alone.
    if (IsOnScreen(items_.GetItem(index)->menu))
        items_.GetItem(index)->menu->CloseChain();
    SetFlag(FlagInactiveMouse, false);
}

template <typename Menu>
int32_t MMenuBarT<Menu>::OnSystemEvent(const MSystemEvent& event)
{
    namespace vk = platform::window;
    const int32_t n = items_.GetCount();
    const auto moveTo = [&] {
        MSynchronizationLocker locker = WriteLock();
        const MRect client = GetClientRect();
        // Hit-testing at the client's vertical middle makes only x count, so the pointer anywhere
        // in the bar's height picks the column under it.
        SetCurrentItem(ItemAt(WindowToControlX(event.position.x), (client.y1 + client.y2) / 2));
    };
    const auto ensureCurrent = [&] {
        if (current_ < 0 && n > 0)
            SetCurrentItem(0);
    };
    const bool barKey
        = event.keyCode == vk::VK_RETURN || event.keyCode == vk::VK_LEFT || event.keyCode == vk::VK_RIGHT;
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        // Toggling makes a click on the item whose drop-down is open close it: moveTo reaches
        // SetCurrentItem with the same index and open mode off.
        openMode_ = !openMode_;
        const MRect client = GetClientRect();
        const int32_t i = ItemAt(WindowToControlX(event.position.x), (client.y1 + client.y2) / 2);
        // An enabled item without a drop-down acts as a button: both events fire, the highlight
        // goes and open mode ends.
        if (IsValidIndex(i) && items_.GetItem(i)->IsEnabled() && !items_.GetItem(i)->menu) {
            Item* item = items_.GetItem(i);
            item->ClickEvent.Post(nullptr, MOnNotifyParams(item));
            MenuEvent.Post(nullptr, MOnMenuParams(this, nullptr, item));
            SetCurrentItem(-1);
            openMode_ = false;
        } else {
            moveTo();
        }
        return 1;
    }
    case MSystemEvent::MouseMove:
        moveTo();
        return 1;
    case MSystemEvent::MouseLeave:
        if (!IsFocused() && !openMode_)
            SetCurrentItem(-1);
        break;
    case MSystemEvent::KeyDown:
        // Other keys make sure an item is current, then go on to the base handler.
        if (!barKey)
            ensureCurrent();
        else if (n == 0)
            return 1;
        else if (event.keyCode == vk::VK_RETURN) {
            openMode_ = true;
            OpenItemMenu(current_);
            return 1;
        } else {
            const int32_t step = event.keyCode == vk::VK_LEFT ? -1 : 1;
            // Clamped without wrapping: from -1 or 0, Left gives 0, and Right at n-1 stays.
            // Left/Right forwarded by an open drop-down arrive here too, and with open mode on the
            // neighbour's drop-down opens.
            SetCurrentItem(std::max(0, std::min(current_ + step, n - 1)));
            return 1;
        }
        break;
    case MSystemEvent::KeyUp:
        // Key-ups of the bar's own keys are consumed here, as their key-downs were.
        if (barKey)
            return 1;
        ensureCurrent();
        break;
    case MSystemEvent::FocusGained:
        ensureCurrent();
        break;
    case MSystemEvent::FocusLost:
        // The window hands its focus loss on; the bar's own drop-down taking the focus keeps it open.
        if (!(openMode_ && HasOpenableMenu(current_) && IsOnScreen(items_.GetItem(current_)->menu)))
            SetCurrentItem(-1);
        break;
    case MSystemEvent::MenuChoice:
        return OnMenuChoice(event);
    default:
        break;
    }
    return MControl::OnSystemEvent(event);
}

template <typename Menu>
int32_t MMenuBarT<Menu>::OnMenuChoice(const MSystemEvent& event)
{
    openMode_ = false;
    // event.menu is the root drop-down that finished; with open mode just cleared, SetCurrentItem
    // closes it.
    if (event.chosenValue == int32_t(MModalValue::Cancel)) {
        SetCurrentItem(current_); // closes the drop-down, the item stays highlighted
    } else {
        // A menu of another type gives a null chosen item.
        auto* menu = dynamic_cast<Menu*>(event.menu);
        MenuEvent.Post(nullptr, MOnMenuParams(this, event.menu, menu ? menu->GetChosenItem() : nullptr));
        SetCurrentItem(-1);
    }
    // The drop-down activated itself when opened, so the bar's window takes activation back.
    GetWindow()->Activate();
    return 1;
}

template <typename Menu>
MStdCursor MMenuBarT<Menu>::GetCursor(MPoint point, MCursor*& cursor)
{
    MSynchronizationLocker locker = ReadLock();
    const int32_t i = ItemAt(point.x, point.y);
    // Disabled items and the gaps fall back to the control's cursor.
    if (IsValidIndex(i) && items_.GetItem(i)->IsEnabled()) {
        cursor = nullptr;
        return MStdCursor::Link;
    }
    return MControl::GetCursor(point, cursor);
}

// The header's extern declaration relies on this instantiation, since the member definitions are
// only here.
template class MMenuBarT<MMenu>;

MMenuBar::MMenuBar(MControl* parent, const MString& name) : MMenuBarT(parent, name) {}

MMenuBar::~MMenuBar() = default;

void MMenuBar::LoadXmlAttributes(MXMLItem& item)
{
    // Unlike MMenu, the bar takes only the control's attributes, not the menu template's.
    MControl::LoadXmlAttributes(item);
    for (int32_t i = 0; i < item.GetChildCount(); ++i) {
        MXMLItem& child = *item.GetChild(i);
        if (child.GetName() != MString("item"))
            continue;
        MMenu* menu = nullptr;
        // An item with "item" children gets an owned drop-down loaded from its own element; one
        // without stays a button.
        for (int32_t j = 0; j < child.GetChildCount() && !menu; ++j)
            if (child.GetChild(j)->GetName() == MString("item")) {
                menu = new MMenu(nullptr, MString());
                menu->LoadXmlAttributes(child);
            }
        MContent caption;
        caption.LoadXml(child);
        AddItem(new Item(menu, true, true, caption));
    }
}
