/*
 * Implements the push button, where input sets a held flag, repaints, and then calls the press or
 * release hooks. A release inside the button, or any Enter release, reaches Click. Click toggles a
 * switchable button, posts ClickedEvent and, when a modal value is set, ends the window's modal
 * run. The switch state lives either in the switched_ byte link or, once a group pointer is set,
 * in the shared integer compared with switchedValue_. IsSwitched, SetSwitched, GetDrawState,
 * SaveState and LoadState all follow that choice. Background painting goes to the style unless the
 * control type is NoBackground, in which case the button fills its own translucent rectangle.
 */
#include "controls/basic/MButton.h"

#include "controls/basic/MLinkCursor.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"

#include <algorithm>
#include <vector>

namespace {

// Key codes compared against MSystemEvent::keyCode; the event kind is checked separately, so down
// and up are told apart by the caller.
constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;
// The alignment every button content is given, in OnContentChanged and SetSwitchedContent.
constexpr uint8_t CentreCentre = 0;

// Needs both the kind and the key to match, so a KeyUp of Enter never counts as a KeyDown.
bool IsEnter(const MSystemEvent& event, int32_t kind)
{
    return event.kind == kind && event.keyCode == KeyEnter;
}

// Space presses the focused button like Enter; its release clicks only after its own press.
bool IsSpace(const MSystemEvent& event, int32_t kind)
{
    return event.kind == kind && event.keyCode == KeySpace;
}

// One row of the standard-button table: untranslated text, icon, and the modal value that Click
// passes to EndModal.
struct StandardButton {
    const char* text;
    MStdIcon icon;
    MModalValue modalValue;
};

// Indexed directly by MButton::Kind, so the rows must stay in the order KindOk, KindCancel,
// KindClose, KindYes, KindNo, KindProcess. Close reuses Cancel's icon and modal value, and Process
// has MModalValue::None, so it ends no modal run.
constexpr StandardButton standardButtons[] = {
    {"Ok", MStdIcon::Ok, MModalValue::Ok},
    {"Cancel", MStdIcon::Cancel, MModalValue::Cancel},
    {"Close", MStdIcon::Cancel, MModalValue::Cancel},
    {"Yes", MStdIcon::Ok, MModalValue::Yes},
    {"No", MStdIcon::Cancel, MModalValue::No},
    {"Process", MStdIcon::Process, MModalValue::None},
};

} // namespace

// The base gets an empty content and the style default size is applied first. Then the content is
// written through the reference and OnContentChanged is called, so it is centred like every later
// content.
MButton::MButton(MControl* parent, const MString& name, const MContent& content)
    : MControlWithForwardGenerateDocCallback<MControlContent>(parent, name, MContent())
{
    SetHighlightOnHover(true);
    SetControlType(int32_t(MControlType::Button));
    ApplyStyleDefaultSize();
    GetContentRef() = content;
    OnContentChanged(GetContentRef());
}

// A kind outside 0..5 leaves an empty content and no modal value. For example, kind 1 gives the
// translated "Cancel", the cancel icon and MModalValue::Cancel.
MButton::MButton(MControl* parent, const MString& name, int32_t kind) : MButton(parent, name)
{
    MContent content;
    if (kind >= 0 && kind < int32_t(std::size(standardButtons))) {
        const StandardButton& standard = standardButtons[kind];
        content = MContent(TranslateText(MString(standard.text)), standard.icon);
        modalValue_ = standard.modalValue;
    }
    // Keeps a larger minimum height from the style; otherwise raises it to 24.
    SetMinClientSizeY(std::max(GetMinClientSize().y, 24));
    SetContent(content);
}

MButton::~MButton() = default;

// Each attribute is read only when present, so a missing one keeps what the constructor or earlier
// code set. Integer values are read as int64 and narrowed to int32.
void MButton::LoadXmlAttributes(MXMLItem& item)
{
    MControlWithForwardGenerateDocCallback<MControlContent>::LoadXmlAttributes(item);
    if (item.HasAttribute(MString("switchable")))
        SetFlag(FlagSwitchable, item.GetAttribute(MString("switchable"), 0) != 0);
    if (item.HasAttribute(MString("unswitchable")))
        SetFlag(FlagUnswitchable, item.GetAttribute(MString("unswitchable"), 0) != 0);
    if (item.HasAttribute(MString("switched")))
        SetSwitched(item.GetAttribute(MString("switched"), 0) != 0);
    if (item.HasAttribute(MString("switchedvalue")))
        SetSwitchedValue(int32_t(item.GetAttribute(MString("switchedvalue"), int64_t(0))));
    if (item.HasAttribute(MString("unswitchedvalue")))
        SetUnswitchedValue(int32_t(item.GetAttribute(MString("unswitchedvalue"), int64_t(0))));
    if (item.HasAttribute(MString("modalvalue")))
        SetModalValue(MModalValue(MParseModalValue(item.GetAttribute())));
    if (item.HasAttribute(MString("showbackground")))
        SetShowBackground(item.GetAttribute(MString("showbackground"), 0) != 0);
}

// Drawn as pressed while switched on or while held by the mouse or a key.
MDrawState MButton::GetDrawState()
{
    MDrawState state = MControlContent::GetDrawState();
    state.SetClicked(IsSwitched() || GetFlag(FlagHeldByMouse) || GetFlag(FlagHeldByKey));
    return state;
}

// With a style background the style paints. Otherwise a translucent fill marks the state: pressed
// (unless FlagNoPressedLook) uses the colour with opposite brightness at factor 230, hover 30,
// faint fill 10, and none means no fill. FlagPaintState records whether the pressed look was used.
// Returns true in every case.
bool MButton::PaintBackground(MDrawer& drawer)
{
    if (GetControlType() != int32_t(MControlType::NoBackground))
        return MControlContent::PaintBackground(drawer);
    const MDrawState state = GetDrawState();
    const bool pressedLook = state.IsClicked() && !GetFlag(FlagNoPressedLook);
    SetFlag(FlagPaintState, pressedLook);
    MColor color = drawer.GetColor(MStdColor(backgroundColorKind_));
    int32_t factor = 0;
    if (pressedLook) {
        color = color.GetOppositeBrightness();
        factor = 230;
    } else if (state.HasAll(MDrawState::Highlighted)) {
        factor = 30;
    } else if (GetFlag(FlagFaintFill)) {
        factor = 10;
    }
    if (factor != 0) {
        // Scales the colour's alpha by factor/256: alpha 255 with factor 230 gives (230*256)>>8 =
        // 230; with factor 30 it gives 30.
        color.a = uint8_t((factor * (color.a + 1)) >> 8);
        drawer.FillRectangle(MRect(0, 0, GetWidth() - 1, GetHeight() - 1), color, MColorOp::Alphablend);
    }
    return true;
}

// Handles only Enter, as key down or key up; everything else goes to the base. Down marks the
// button held by key and calls OnKeyPress; up clears it and calls OnKeyRelease, which clicks.
int32_t MButton::OnUnhandledSystemEvent(const MSystemEvent& event)
{
    const bool down = IsEnter(event, MSystemEvent::KeyDown);
    if (!down && !IsEnter(event, MSystemEvent::KeyUp))
        return MControlContent::OnUnhandledSystemEvent(event);
    // The write lock stays held through the press or release hook, so Click runs under it.
    MSynchronizationLocker locker = WriteLock();
    SetFlag(FlagHeldByKey, down);
    Invalidate();
    const MPoint local = WindowToControl(event.position);
    if (down)
        OnKeyPress(local.x, local.y);
    else
        OnKeyRelease(local.x, local.y);
    return 1;
}

// Mouse press and release set or clear FlagHeldByMouse, and the release hook clicks only inside
// the button. Enter or Space pressed marks it held by key.
int32_t MButton::OnSystemEvent(const MSystemEvent& event)
{
    const MPoint local = WindowToControl(event.position);
    if (event.kind == MSystemEvent::LeftDown || event.kind == MSystemEvent::LeftUp) {
        MSynchronizationLocker locker = WriteLock();
        const bool down = event.kind == MSystemEvent::LeftDown;
        SetFlag(FlagHeldByMouse, down);
        Invalidate();
        if (down)
            OnPress(local.x, local.y);
        else
            OnRelease(local.x, local.y);
        return 1;
    }
    if (IsEnter(event, MSystemEvent::KeyDown) || IsSpace(event, MSystemEvent::KeyDown)) {
        MSynchronizationLocker locker = WriteLock();
        SetFlag(FlagHeldByKey, true);
        Invalidate();
        OnKeyPress(local.x, local.y);
        return 1;
    }
    // Enter's release clicks even when no press was seen here; the held flag is cleared and
    // repainted only if it was set.
    if (IsEnter(event, MSystemEvent::KeyUp)
        || (IsSpace(event, MSystemEvent::KeyUp) && GetFlag(FlagHeldByKey))) {
        MSynchronizationLocker locker = WriteLock();
        if (GetFlag(FlagHeldByKey)) {
            SetFlag(FlagHeldByKey, false);
            Invalidate();
        }
        OnKeyRelease(local.x, local.y);
        return 1;
    }
    return MControlContent::OnSystemEvent(event);
}

// Shows the link cursor over the button.
MStdCursor MButton::GetCursor(MPoint, MCursor*& cursor) { return MLinkCursor(cursor); }

// Writes "switched" only for group members or switchable buttons; for other buttons it returns
// what the base wrote.
bool MButton::SaveState(MXMLItem& item)
{
    const bool written = MControlContent::SaveState(item);
    if (!group_ && !GetFlag(FlagSwitchable))
        return written;
    item.SetAttribute(MString("switched"), IsSwitched() ? 1 : 0);
    return true;
}

// In a group only a saved "switched" of 1 acts, making this button the selection, so a saved 0
// never clears the group. A missing value counts as 0. A switchable button without a group keeps
// its current state when the attribute is missing.
void MButton::LoadState(MXMLItem& item)
{
    MControlContent::LoadState(item);
    if (group_) {
        if (item.GetAttribute(MString("switched"), 0) != 0)
            SetSwitched(true);
    } else if (GetFlag(FlagSwitchable)) {
        SetSwitched(item.GetAttribute(MString("switched"), IsSwitched() ? 1 : 0) != 0);
    }
}

// Ignores the argument and centres the stored content.
void MButton::OnContentChanged(const MContent&) { GetContentRef().SetAlignment(CentreCentre); }

// Reads switched_ directly rather than IsSwitched, so in a group the switched content follows the
// byte link and not the group value.
MContent MButton::GetContent()
{
    MSynchronizationLocker locker = ReadLock();
    if (GetFlag(FlagHasSwitchedContent) && switched_.GetValue() != 0)
        return switchedContent_;
    return MControlContent::GetContent();
}

// Clicks at the centre: an 80 by 24 button gets Click(40, 12).
bool MButton::ClickIfAvailable()
{
    if (!IsVisibleOnScreen() || !IsEnabledInChain())
        return false;
    Click(GetWidth() / 2, GetHeight() / 2);
    return true;
}

// The switch state changes and the change is posted before ClickedEvent is posted, so handlers see
// the new state. EndModal comes last.
void MButton::Click(int32_t x, int32_t y)
{
    if (GetFlag(FlagSwitchable)) {
        SetSwitched(!IsSwitched());
        PostChange();
    }
    ClickedEvent.Post(nullptr, MOnClickParams(this, x, y));
    if (modalValue_ != MModalValue::None)
        GetWindow()->EndModal(int32_t(modalValue_));
}

void MButton::OnPress(int32_t, int32_t) {}

// A release outside the local rectangle does nothing, so dragging off the button before releasing
// cancels the click.
void MButton::OnRelease(int32_t x, int32_t y)
{
    if (GetLocalRect().Contains(MPoint(x, y)))
        Click(x, y);
}

void MButton::OnKeyPress(int32_t, int32_t) {}

void MButton::OnKeyRelease(int32_t x, int32_t y) { Click(x, y); }

// AddDefaultButton makes the window offer unhandled Enter presses to this button through
// OnUnhandledSystemEvent.
void MButton::SetDefault()
{
    MSynchronizationLocker locker = WriteLock();
    SetFlag(FlagDefault, true);
    SetFont(int32_t(MStdFont::Bold));
    AddDefaultButton(this);
}

// The default size depends on the control type, so it is applied again after the type changes.
void MButton::SetShowBackground(bool show)
{
    MSynchronizationLocker locker = WriteLock();
    SetControlType(int32_t(show ? MControlType::Button : MControlType::NoBackground));
    ApplyStyleDefaultSize();
}

// Without a group, an unchanged state returns early with no repaint; otherwise the byte link gets
// the new value. In a group with switchedValue_ 3 and the group at 1, the group becomes 3 and the
// other members are repainted. If the group is already 3 and the button is unswitchable, the group
// gets unswitchedValue_ (-1 unless set).
void MButton::SetSwitched(bool on)
{
    MSynchronizationLocker locker = ReadLock();
    if (!group_) {
        if ((switched_.GetValue() != 0) == on)
            return;
        switched_.Assign(MValueLink(uint8_t(on ? 1 : 0)));
        Invalidate();
        return;
    }
    if (*group_ != switchedValue_) {
        *group_ = switchedValue_;
        Invalidate();
        InvalidateGroup();
    } else if (GetFlag(FlagUnswitchable)) {
        *group_ = unswitchedValue_;
        Invalidate();
    }
}

// In a group, on exactly when the shared integer equals this button's switchedValue_.
bool MButton::IsSwitched()
{
    MSynchronizationLocker locker = ReadLock();
    return group_ ? *group_ == switchedValue_ : switched_.GetValue() != 0;
}

void MButton::SetSwitchedLink(const MValueLink& link)
{
    MSynchronizationLocker locker = WriteLock();
    switched_.Assign(link);
    Invalidate();
}

void MButton::SetSwitchGroup(int32_t* group)
{
    MSynchronizationLocker locker = WriteLock();
    group_ = group;
    Invalidate();
}

void MButton::SetSwitchedValue(int32_t value)
{
    MSynchronizationLocker locker = WriteLock();
    switchedValue_ = value;
    Invalidate();
}

void MButton::SetUnswitchedValue(int32_t value)
{
    MSynchronizationLocker locker = WriteLock();
    unswitchedValue_ = value;
    Invalidate();
}

void MButton::SetSwitchedContent(const MContent& content)
{
    MSynchronizationLocker locker = WriteLock();
    switchedContent_ = content;
    switchedContent_.SetAlignment(CentreCentre);
    SetFlag(FlagHasSwitchedContent, true);
    Invalidate();
}

void MButton::ClearSwitchedContent()
{
    MSynchronizationLocker locker = WriteLock();
    SetFlag(FlagHasSwitchedContent, false);
    Invalidate();
}

// Walks the whole control tree of the window depth first, starting from the window, and repaints
// every other MButton with the same group pointer. Every control is visited, so the cost grows
// with the size of the window.
void MButton::InvalidateGroup()
{
    // A group's buttons may sit in different panels of the window.
    std::vector<MControl*> pending {GetWindow()};
    while (!pending.empty()) {
        MControl* control = pending.back();
        pending.pop_back();
        auto* button = dynamic_cast<MButton*>(control);
        if (button && button != this && button->group_ == group_)
            button->Invalidate();
        pending.insert(pending.end(), control->GetChildren().begin(), control->GetChildren().end());
    }
}
