/*
 * A tab strip that keeps a list of Button records (caption, optional page, caption width, an
 * optional overlay container with an enable toggle, an optional popup window) and a selection
 * binding. Actualise ties them together: it shows the selected page, hides the others, scrolls the
 * selection into view and places the per-tab controls. The strip is laid out in one of two ways.
 * With FlagFitAllButtons the tabs share the client width. Otherwise they keep their own widths and
 * scroll by scrollOffset_ behind two arrow buttons. A page can pop out into its own window by
 * moving its children there, and closing the window moves them back; the closed window is
 * destroyed only on a later posted event.
 */
#include "controls/scrolling/MTabSet.h"

#include "controls/ControlDoc.h"
#include "controls/basic/MButton.h"
#include "controls/basic/MPanel.h"
#include "controls/basic/MRepeaterButton.h"
#include "controls/lists/MMenu.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "graphics/drawer/MDrawerClipScope.h"
#include "platform/window/VirtualKeys.h"
#include "ui/control/MControlScopes.h"
#include "ui/control/MWindow.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/style/MStyle.h"

#include <algorithm>
#include <new>

namespace {

// Style metrics: the decoration left and right of a caption, and the neighbours' overlap.
enum TabMetric : int32_t { TabSetLeftSize = 12, TabSetRightSize = 13, TabSetOverlapSize = 14 };

// Image alpha of an enable toggle in its off state; the switched-on content shows the same icon
// without it.
constexpr uint8_t EnableToggleAlpha = 60;

} // namespace

MTabSet::Button::Button(const MContent& caption, MControl* page, int32_t width)
    : page(page),
      caption(caption),
      width(width)
{
}

MTabSet::Button::~Button() = default;

MTabSet::MTabSet(MControl* parent, const MString& name) : MControl(parent, name)
{
    SetFlag(FlagShareWidth, true);
    SetFlag(FlagPopOut, true);
    SetControlType(int32_t(MControlType::TabSet));
    SetLayoutRatioY(0);
    SetHighlightOnHover(true);
    ApplyStyleDefaultSize();
    // Each arrow is placed in its own side layout of the strip, stays out of the keyboard tab
    // order and scrolls by one tab per click.
    const auto makeScrollButton
        = [this](const char* name, MStdIcon icon, bool (MTabSet::*handler)(MOnClickParams*), MLayout* side) {
              auto* button = new MRepeaterButton(this, MString(name), MContent(icon, uint8_t(0)));
              button->RecomputeSizes();
              button->ClickedEvent.AddHandler(this, handler);
              button->SetUseParentHelp(true);
              button->SetTabStop(false);
              side->AddControl(button);
              return button;
          };
    leftButton_ = makeScrollButton("Left", MStdIcon::Lefttriangle, &MTabSet::OnScrollLeftClick,
                                   new MLayoutLeft(this));
    rightButton_ = makeScrollButton("Right", MStdIcon::Righttriangle, &MTabSet::OnScrollRightClick,
                                    new MLayoutRight(this));
    // Popup windows closed by CloseTabPopup wait in retired_ until this posted event clears them.
    retiredEvent_.AddHandler(this, &MTabSet::OnRetiredPosted);
    // After the buttons: in a window laid out already, the change lays them out.
    SetFitAllButtons(true);
}

MTabSet::~MTabSet() = default;

// Without a style every metric is 0, so tabs are just their caption widths with no decoration or
// overlap.
int32_t MTabSet::Metric(int32_t index)
{
    MStyle* style = GetStyle();
    return style ? style->GetMetric(index) : 0;
}

void MTabSet::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    if (item.HasAttribute(MString("fitallbuttons")))
        SetFitAllButtons(uint8_t(item.GetAttribute(MString("fitallbuttons"), 0)) != 0);
    // GetOrAddSubItem adds an empty "items" node when there is none. Each "item" child becomes a
    // tab without a page; a missing "size" gives 0, so AddTab measures the caption.
    MXMLItem* items = item.GetOrAddSubItem(MString("items"));
    for (int32_t i = 0; i < items->GetChildCount(); ++i) {
        MXMLItem& child = *items->GetChild(i);
        if (child.GetName() != MString("item"))
            continue;
        MContent caption;
        caption.LoadXml(child);
        AddTab(caption, nullptr, child.GetAttribute(MString("size"), 0));
    }
}

// Only an actual change in a window that is already laid out triggers the relayout and repaint.
void MTabSet::SetFitAllButtons(bool on)
{
    const bool changed = GetFlag(FlagFitAllButtons) != on;
    SetFlag(FlagFitAllButtons, on);
    if (changed && IsWindowLayoutEnabled()) {
        Actualise();
        Invalidate();
    }
}

MTabSet::Button* MTabSet::AddTab(const MContent& caption, MControl* page, int32_t width)
{
    // A width of 0 is replaced by the caption's measured width, so tabs from XML without "size"
    // fit their text.
    if (width == 0) {
        MControlDrawerScope scope(this);
        width = caption.GetSize(scope.GetDrawer()).x;
    }
    auto* tab = new Button(caption, page, width);
    {
        MSynchronizationLocker locker = WriteLock();
        tabs_.Add(tab);
    }
    // The first tab is actualised at once so that it becomes the shown one even before window
    // layout is enabled.
    if (tabs_.GetCount() == 1 || IsWindowLayoutEnabled())
        Actualise();
    return tab;
}

// Returns the whole client rect for an index out of range. In fit-all mode D = L + R - O is the
// step between tab starts, and A is the width left for contents, split by integer division.
// Example: x1 0, width 400, L=R=10, O=4, n=3 gives D=16 and A=347. Tab 0 spans 0..135, tab 1 spans
// 131..267 and tab 2 spans 263..399, so neighbours overlap and the last tab ends on the strip's
// last pixel. 64-bit products keep A*index from overflowing.
MRect MTabSet::GetTabRect(int32_t index)
{
    MSynchronizationLocker locker = ReadLock();
    const MRect client = GetClientRect();
    const int64_t n = tabs_.GetCount();
    if (index < 0 || index >= n)
        return client;
    const int64_t L = Metric(TabSetLeftSize), R = Metric(TabSetRightSize);
    const int64_t D = L + R - Metric(TabSetOverlapSize);
    if (GetFlag(FlagFitAllButtons)) {
        const int64_t A = int64_t(client.GetWidth()) - (n - 1) * D - R - L - 1;
        return MRect(int32_t(client.x1 + D * index + A * index / n), client.y1,
                     int32_t(client.x1 + L + R + D * index + A * (index + 1) / n), client.y2);
    }
    // In scrolled mode each earlier tab adds its width plus D from the scrolled start; the result
    // saturates to 32 bits.
    int64_t left = int64_t(client.x1) - scrollOffset_;
    for (int32_t k = 0; k < index; ++k)
        left += tabs_.GetItem(k)->width + D;
    return MRect(MSaturatedInt(left), client.y1,
                 MSaturatedInt(left + L + tabs_.GetItem(index)->width + R - 1), client.y2);
}

MRect MTabSet::GetTabContentRect(MRect tabRect)
{
    return MRect(tabRect.x1 + Metric(TabSetLeftSize), tabRect.y1, tabRect.x2 - Metric(TabSetRightSize),
                 tabRect.y2);
}

// Tabs are tested in index order, so pixels where two neighbours overlap belong to the lower
// index; -1 means no tab.
int32_t MTabSet::GetTabAt(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = ReadLock();
    for (int32_t i = 0; i < tabs_.GetCount(); ++i)
        if (GetTabRect(i).Contains(x, y))
            return i;
    return -1;
}

MPoint MTabSet::GetContentSize()
{
    const int32_t n = tabs_.GetCount();
    if (n == 0)
        return MPoint();
    // Laid out first because LayoutTabControls creates the enable toggles, whose containers add to
    // the size below.
    LayoutTabControls();
    // The height the size pass starts from: captions that wrap may use it.
    const int32_t start = 0;
    MControlDrawerScope scope(this);
    MDrawer& drawer = scope.GetDrawer();
    int32_t widest = 0, tallest = start;
    for (int32_t i = 0; i < n; ++i) {
        const Button* tab = tabs_.GetItem(i);
        int32_t w = 0, h = 0;
        tab->caption.GetSize(drawer, w, h);
        if (start > 0 && tallest > h && tab->caption.IsMultiLine()) {
            w = std::min(w, tab->caption.GetWidthForHeight(drawer, start));
            h = start;
        }
        if (tab->tabContainer) {
            w += tab->tabContainer->GetMinimalSize().x;
            h = std::max(h, tab->tabContainer->GetMinimalSize().y);
        }
        widest = std::max(widest, w);
        tallest = std::max(tallest, h);
    }
    const int32_t L = Metric(TabSetLeftSize), R = Metric(TabSetRightSize), O = Metric(TabSetOverlapSize);
    // One tab is the widest caption plus its decorations. Fit-all asks for n of them minus the
    // overlaps, for example widest 60, L=R=10, O=4 and n=3 give 3*80-2*4 = 232. The scrolled strip
    // asks for a single tab's width.
    const int32_t one = R + widest + L;
    return MPoint(GetFlag(FlagFitAllButtons) ? one * n - (n - 1) * O : one, tallest);
}

void MTabSet::SetSelected(const MValueBinding<int32_t>& index, bool notify)
{
    const int32_t n = tabs_.GetCount();
    if (n == 0)
        return;
    // A tab already shown in a popup window is only brought forward; the selection stays as it
    // was.
    const int32_t k = std::clamp(index.GetValue(), 0, n - 1);
    if (tabs_.GetItem(k)->popupWindow) {
        PopOutTab(k);
        return;
    }
    {
        MSynchronizationLocker locker = WriteLock();
        const int32_t* oldVariable = selected_.GetValuePointer();
        const int32_t oldValue = selected_.GetValue();
        // Assign may rebind the selection to another variable, so both the variable and the value
        // are compared before deciding nothing changed.
        if (!selected_.Assign(index))
            return;
        selected_.Set(std::clamp(selected_.GetValue(), 0, n - 1));
        // An out-of-range value that clamps back to the selection changes nothing.
        if (selected_.GetValuePointer() == oldVariable && selected_.GetValue() == oldValue)
            return;
    }
    {
        // Suspending window layout while pages are hidden and shown lets the single Relayout below
        // do the work once.
        MWindowLayoutSuspender suspend(GetWindow());
        Actualise();
    }
    Relayout();
    if (notify)
        PostChange();
}

void MTabSet::Actualise()
{
    // Page visibility changes can lead back here through layout; nested calls return at once.
    // DepthScope undoes the count even when an exception leaves.
    if (actualiseDepth_ >= 1)
        return;
    struct DepthScope {
        int32_t& depth;
        explicit DepthScope(int32_t& d) : depth(++d) {}
        ~DepthScope() { --depth; }
    } scope(actualiseDepth_);
    // Showing and hiding pages runs foreign layout code: a failure there must not leave the strip stuck.
    try {
        const int32_t n = tabs_.GetCount();
        if (n == 0)
            return;
        const int32_t selected = std::clamp(GetSelectedIndex(), 0, n - 1);
        // Other pages are hidden before the selected one is shown, so two pages are never visible
        // at the same time.
        for (int32_t i = 0; i < n; ++i)
            if (i != selected && tabs_.GetItem(i)->page)
                tabs_.GetItem(i)->page->SetVisible(false);
        if (MControl* page = tabs_.GetItem(selected)->page)
            page->SetVisible(true);
        ScrollToTab(selected);
        LayoutTabControls();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (...) {
    }
}

// With fewer than two tabs the offset resets to 0; fit-all mode never scrolls.
void MTabSet::ScrollToTab(int32_t index)
{
    const int32_t n = tabs_.GetCount();
    if (n < 2) {
        scrollOffset_ = 0;
        return;
    }
    if (GetFlag(FlagFitAllButtons))
        return;
    const MRect client = GetClientRect();
    const int32_t old = scrollOffset_;
    const MRect last = GetTabRect(n - 1);
    // If the last tab ends left of the client's right edge, the offset first shrinks so no empty
    // space trails the tabs.
    if (last.x2 < client.x2)
        scrollOffset_ += last.x2 - client.x2;
    const MRect tab = GetTabRect(std::clamp(index, 0, n - 1));
    // A tab sticking out is scrolled just far enough to show it, for example a 100 px tab at
    // 280..379 in a client ending at 299 moves by 80. A tab wider than the client is aligned on
    // its left edge instead. The offset never goes below 0.
    if (tab.x1 < client.x1 || tab.x2 > client.x2) {
        if (client.GetWidth() > tab.GetWidth())
            scrollOffset_ += tab.x1 < client.x1 ? tab.x1 - client.x1 : tab.x2 - client.x2;
        else
            scrollOffset_ += tab.x1 - client.x1;
    }
    scrollOffset_ = std::max(scrollOffset_, 0);
    if (scrollOffset_ != old) {
        Invalidate();
        LayoutTabControls();
    }
}

// Targets the tab before the one at the left edge; when no tab is found there, -1 - 1 is raised to
// tab 0.
bool MTabSet::OnScrollLeftClick(MOnClickParams*)
{
    if (scrollOffset_ > 0) {
        const MRect client = GetClientRect();
        ScrollToTab(std::max(GetTabAt(client.x1, client.y1) - 1, 0));
    }
    return true;
}

// Targets the tab after the one at the right edge, clamped to the last; no tab found gives tab 0.
bool MTabSet::OnScrollRightClick(MOnClickParams*)
{
    const MRect client = GetClientRect();
    const int32_t j = GetTabAt(client.x2, client.y2);
    ScrollToTab(std::max(0, std::min(j + 1, tabs_.GetCount() - 1)));
    return true;
}

// The container is made lazily, as an overlay with a horizontal layout, on the first button a tab
// needs.
MContainer* MTabSet::EnsureTabContainer(Button* tab)
{
    if (!tab->tabContainer) {
        tab->tabContainer = new MContainer(this, MString("Container"));
        tab->tabContainer->SetOverlayControl(true);
        tab->containerLayout = new MLayoutHorizontal(tab->tabContainer);
    }
    return tab->tabContainer;
}

MButton* MTabSet::CreateTabButton(Button* tab, const MString& name, const MContent& caption)
{
    MContainer* container = EnsureTabContainer(tab);
    auto* button = new MButton(container, name, caption);
    button->SetNoBackground(true);
    // Ratio 0 keeps the button at its own width inside the container's row.
    button->SetLayoutRatioX(0);
    tab->containerLayout->AddControl(button);
    return button;
}

void MTabSet::LayoutTabControls()
{
    const int32_t n = tabs_.GetCount();
    const MRect client = GetClientRect();
    const bool scrolled = !GetFlag(FlagFitAllButtons) && n > 0;
    // Each edge probe is inset by a decoration width. Left is enabled when the tab found there is
    // not the first, right when a tab is found and it is not the last. Both arrows are hidden in
    // fit-all mode or with no tabs.
    if (scrolled) {
        leftButton_->SetEnabled(GetTabAt(client.x1 + Metric(TabSetRightSize), client.y1) > 0);
        const int32_t j = GetTabAt(client.x2 - Metric(TabSetLeftSize), client.y2);
        rightButton_->SetEnabled(j >= 0 && j < n - 1);
    }
    leftButton_->SetVisible(scrolled);
    rightButton_->SetVisible(scrolled);
    for (int32_t i = 0; i < n; ++i) {
        Button* tab = tabs_.GetItem(i);
        if (tab->enableVariable) {
            if (!tab->enableToggle) {
                MContent off(MStdIcon::Enable, uint8_t(0));
                off.SetImageAlpha(EnableToggleAlpha);
                tab->enableToggle = CreateTabButton(tab, MString("Enable"), off);
                tab->enableToggle->SetFlag(MButton::FlagSwitchable, true);
                tab->enableToggle->SetSwitchedContent(MContent(MStdIcon::Enable, uint8_t(0)));
                // Slot 0 carries the tab index for OnEnableClick. The link is set again on every
                // pass so that it follows the tab's current variable.
                tab->enableToggle->GetSlots().SetOrReplace(0, MTaggedHolder::Plain(uintptr_t(i)));
                tab->enableToggle->ClickedEvent.AddHandler(this, &MTabSet::OnEnableClick);
            }
            tab->enableToggle->SetVisible(true);
            tab->enableToggle->SetSwitchedLink(MValueLink(tab->enableVariable));
        } else if (tab->enableToggle) {
            tab->enableToggle->SetVisible(false);
        }
        if (MContainer* container = tab->tabContainer) {
            const MRect r = GetTabContentRect(GetTabRect(i));
            const int32_t m = container->GetMinimalSize().x;
            // The container sits right-aligned in the content rect. With r.x2=200 and minimal
            // width 30 it starts at 170 and is 31 wide, so it ends on pixel 200.
            container->SetPosition(MPoint(r.x2 - m, r.y1));
            container->SetSize(MPoint(m + 1, r.y2 - r.y1 + 1));
        }
    }
}

bool MTabSet::OnEnableClick(MOnClickParams* params)
{
    auto* button = static_cast<MControl*>(params->sender);
    // Posts the tab index stored in the toggle's slot 0 when the toggle was created.
    TabEvent.Post(nullptr, MOnItemParams<int>(this, int(button->GetSlots().Get(0).GetValue())));
    Relayout();
    return true;
}

void MTabSet::ShowContextMenu()
{
    // Each call replaces the previous menu; the item ids are the tab indices.
    contextMenu_ = std::make_unique<MMenu>(nullptr, MString("MTabSetContextMenu"));
    for (int32_t i = 0; i < tabs_.GetCount(); ++i)
        contextMenu_->AddItem(new MMenuItem(tabs_.GetItem(i)->caption, i));
    contextMenu_->NotifyEvents[NotifyClosed].AddHandler(this, &MTabSet::OnContextMenuClosed);
    contextMenu_->Popup(this);
}

bool MTabSet::OnContextMenuClosed(MOnNotifyParams* params)
{
    // Closing notices from a menu that has since been replaced are ignored.
    if (!contextMenu_ || params->sender != contextMenu_.get())
        return true;
    const int32_t k = contextMenu_->GetChosenIndex();
    if (k >= 0) {
        SetSelected(k, false);
        PostChange(); // also when the tab was selected already
    }
    return true;
}

void MTabSet::PopOutTab(int32_t index)
{
    // Popping out needs the pop-out flag, a valid index and a page; tabs from XML have no page and
    // never pop out.
    if (!GetFlag(FlagPopOut) || index < 0 || index >= tabs_.GetCount() || !tabs_.GetItem(index)->page)
        return;
    Button* tab = tabs_.GetItem(index);
    if (MControl* window = tab->popupWindow.get()) {
        window->Relayout();
        window->Show();
        window->Activate();
        return;
    }
    // The id comes from a definition: the window's state file name is checked where it is made.
    const MString name = MStringFormatter(MString("TabPopup{0}{1}")).Arg(GetId()).Arg(index).ToString();
    tab->popupWindow = std::make_unique<MWindow>(GetWindow(), name, tab->caption.GetText());
    MControl* window = tab->popupWindow.get();
    // Slot 0 holds the tab index so that OnTabPopupClosed can find the tab again.
    window->GetSlots().SetOrReplace(0, MTaggedHolder::Plain(uintptr_t(index)));
    window->SetCaptionContent(tab->caption);
    window->SetSaveSubControlState(false);
    window->SetHelpContainer(true);
    tab->popupContainer = new MContainer(window, MString("PopupContainer"));
    window->SetLayout(tab->popupContainer);
    tab->popupContainer->SetHelpContainer(true);
    // The page's children move into the window, so the page itself stays behind empty until the
    // popup closes.
    tab->page->MoveChildrenTo(tab->popupContainer);
    tab->page->Relayout();
    window->NotifyEvents[NotifyClosed].AddHandler(this, &MTabSet::OnTabPopupClosed);
    window->RecomputeSizes();
    window->Show();
}

void MTabSet::CloseTabPopup(int32_t index)
{
    if (!GetFlag(FlagPopOut) || index < 0 || index >= tabs_.GetCount())
        return;
    Button* tab = tabs_.GetItem(index);
    if (!tab->popupWindow || !tab->page)
        return;
    // The window leaves the tab before CloseWindow. A closed notification sent during that call
    // then fails the pointer check in OnTabPopupClosed and does not come back here.
    std::unique_ptr<MControl> window = std::move(tab->popupWindow);
    window->CloseWindow();
    tab->popupContainer->MoveChildrenTo(tab->page);
    tab->popupContainer = nullptr;
    // The window may be delivering the notification that brought us here: it goes once that is over.
    retired_.push_back(std::move(window));
    retiredEvent_.Post(nullptr, MOnNotifyParams(this));
}

bool MTabSet::OnTabPopupClosed(MOnNotifyParams* params)
{
    auto* window = static_cast<MControl*>(params->sender);
    const int32_t index = int32_t(window->GetSlots().Get(0).GetValue());
    // A closed notification of a window already retired comes late: the tab has moved on.
    if (index < tabs_.GetCount() && tabs_.GetItem(index)->popupWindow.get() == window)
        CloseTabPopup(index);
    return true;
}

bool MTabSet::OnRetiredPosted(MOnNotifyParams*)
{
    // Destroys every retired popup window at once.
    retired_.clear();
    return true;
}

void MTabSet::UpdateRectangles()
{
    MControl::UpdateRectangles();
    // Actualise may return early with no tabs or when nested, so the tab controls are laid out
    // again here. Open popups follow the new layout too.
    Actualise();
    LayoutTabControls();
    for (int32_t i = 0; i < tabs_.GetCount(); ++i)
        if (tabs_.GetItem(i)->page && tabs_.GetItem(i)->popupWindow)
            tabs_.GetItem(i)->popupWindow->Relayout();
}

void MTabSet::PaintTab(MDrawer& drawer, int32_t index, bool selected, bool styled, MDrawState state)
{
    const MRect tab = GetTabRect(index);
    const MRect client = GetClientRect();
    // The tab covers the control's full height. It is clipped to the client's horizontal span so
    // that parts scrolled under the arrows are not drawn.
    const MRect full(tab.x1, 0, tab.x2, GetHeight() - 1);
    MDrawerClipScope clip(&drawer, full.GetIntersection(MRect(client.x1, 0, client.x2, GetHeight() - 1)),
                          true);
    if (clip.IsEmpty())
        return;
    if (hovered_ == index)
        state.Set(MDrawState::Highlighted, true);
    if (styled) {
        GetStyle()->PaintTabItem(this, drawer, full, selected);
        PaintTabContent(drawer, index, GetTabContentRect(full), state);
        return;
    }
    if (!selected) {
        PaintTabContent(drawer, index, GetTabContentRect(full), state);
        return;
    }
    drawer.FillRectangle(full, GetShapeColor(), MColorOp::Alphablend);
    // The selected unstyled tab paints its content with FlagPaintState set; the previous value is
    // restored afterwards.
    const bool saved = GetFlag(FlagPaintState);
    SetFlag(FlagPaintState, true);
    PaintTabContent(drawer, index, GetTabContentRect(full), state);
    SetFlag(FlagPaintState, saved);
}

void MTabSet::Paint(MDrawer& drawer)
{
    const int32_t n = tabs_.GetCount();
    if (n == 0)
        return;
    MDrawState state = GetDrawState();
    // Highlight is cleared for the strip as a whole; PaintTab sets it again only for the hovered
    // tab.
    state.Set(MDrawState::Highlighted, false);
    // Style painting is used only while the control type is still TabSet; any other type gets the
    // plain fill and painting.
    const bool styled = GetControlType() == int32_t(MControlType::TabSet);
    if (!styled)
        drawer.FillRectangle(drawer.GetClipRect(), GetShapeColor().WithScaledAlpha(30), MColorOp::Alphablend);
    const int32_t selected = GetSelectedIndex();
    for (int32_t i = 0; i < n; ++i)
        if (i != selected)
            PaintTab(drawer, i, false, styled, state);
    // Last, so that the selected tab lies on its neighbours.
    if (selected >= 0 && selected < n)
        PaintTab(drawer, selected, true, styled, state);
}

void MTabSet::PaintTabContent(MDrawer& drawer, int32_t index, MRect rect, MDrawState state)
{
    tabs_.GetItem(index)->caption.Paint(drawer, rect, state);
}

int32_t MTabSet::OnSystemEvent(const MSystemEvent& event)
{
    namespace vk = platform::window;
    const MPoint p = WindowToControl(event.position);
    const int32_t n = tabs_.GetCount();
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        // Clicks outside the client rect select nothing. Ctrl with a page toggles that tab's popup
        // window. Afterwards the click falls through to update the hover.
        const int32_t j = GetClientRect().Contains(p) ? GetTabAt(p.x, p.y) : -1;
        if (j >= 0) {
            Button* tab = tabs_.GetItem(j);
            if (event.modifiers.IsControl() && tab->page) {
                if (tab->popupWindow)
                    CloseTabPopup(j);
                else
                    PopOutTab(j);
            } else {
                SetSelected(j, true);
            }
        }
        [[fallthrough]];
    }
    case MSystemEvent::MouseMove: {
        const int32_t hovered = GetTabAt(p.x, p.y);
        if (hovered != hovered_) {
            hovered_ = hovered;
            Invalidate();
        }
        return 1;
    }
    case MSystemEvent::RightDown:
        return 1;
    // Scrolled strips offer the menu of all tabs; fit-all strips pop out the tab under the
    // pointer.
    case MSystemEvent::RightUp:
        if (!GetFlag(FlagFitAllButtons))
            ShowContextMenu();
        else if (const int32_t j = GetTabAt(p.x, p.y); j >= 0)
            PopOutTab(j);
        return 1;
    case MSystemEvent::KeyDown:
        if (event.keyCode == vk::VK_LEFT || event.keyCode == vk::VK_RIGHT) {
            const int32_t selected = GetSelectedIndex();
            // The arrows move the selection by one tab without wrapping and are consumed even at
            // the ends.
            if (event.keyCode == vk::VK_LEFT && selected > 0)
                SetSelected(selected - 1, true);
            else if (event.keyCode == vk::VK_RIGHT && selected < n - 1)
                SetSelected(selected + 1, true);
            return 1;
        }
        [[fallthrough]];
    case MSystemEvent::KeyUp: {
        if (event.keyCode == vk::VK_LEFT || event.keyCode == vk::VK_RIGHT)
            return 1;
        // Other keys belong to the shown page's shortcuts.
        const int32_t selected = GetSelectedIndex();
        if (selected >= 0 && selected < n && tabs_.GetItem(selected)->page) {
            MControl* page = tabs_.GetItem(selected)->page;
            // A nonzero result from the page's shortcuts ends handling: firing on key down, only a
            // check on key up.
            if (const int32_t r = event.kind == MSystemEvent::KeyDown
                    ? page->KeyboardShortcuts.FireFromEvent(page, 0, event)
                    : page->KeyboardShortcuts.HasNormalShortcut(event.keyCode, event.modifiers.bits))
                return r;
        }
        return MControl::OnSystemEvent(event);
    }
    default:
        return MControl::OnSystemEvent(event);
    }
}

MStdCursor MTabSet::GetCursor(MPoint point, MCursor*& cursor)
{
    MSynchronizationLocker locker = ReadLock();
    // Any tab shows the link cursor; no custom cursor object is returned.
    if (GetTabAt(point.x, point.y) >= 0) {
        cursor = nullptr;
        return MStdCursor::Link;
    }
    return MControl::GetCursor(point, cursor);
}

bool MTabSet::SaveState(MXMLItem& item)
{
    MControl::SaveState(item);
    MSynchronizationLocker locker = ReadLock();
    item.SetAttribute(MString("selected"), GetSelectedIndex());
    return true;
}

void MTabSet::LoadState(MXMLItem& item)
{
    MControl::LoadState(item);
    const int32_t n = tabs_.GetCount();
    if (n == 0)
        return;
    // A missing attribute keeps the current selection. The stored index is clamped to the present
    // tabs and applied without a change notification.
    SetSelected(std::clamp(item.GetAttribute(MString("selected"), GetSelectedIndex()), 0, n - 1), false);
}

void MTabSet::GenerateDoc(MXMLItem& item)
{
    MControl::GenerateDoc(item);
    // Adds the user-facing description and input help to the generated control documentation.
    AddControlDoc(
        item, "Tab-set",
        "Tab-set is typically used whereever there is too much to edit, but not enough space to fit. It "
        "can be also used to switch between possible alternatives.",
        {"<control>Left mouse button</control> selects a tab.",
         "<control>Ctrl + Left mouse button or Right mouse button</control> displays the whole tab in a "
         "popup window. This comes handy when you want to have multiple tabs visible at the same time.",
         "<control>Left and right arrows</control> select neighboring tab.",
         "Click on one of the buttons on the border to scroll in the control and show currently invisible "
         "tabs."});
}
