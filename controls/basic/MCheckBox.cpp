/*
 * Implements the check box, whose state byte sits behind a value link. A press inside the box, or
 * a key-down of Enter or Space, calls Toggle, which sets the next state through SetCheckState and
 * posts a change. SetCheckState repaints and, when the box has a group, lets
 * MCheckBoxGroup::Select switch the other members off by writing their links directly. Saved state
 * and XML defaults pass through the same link; LoadState clamps the saved value to 0..2 and
 * LoadNoState restores the default.
 */
#include "controls/basic/MCheckBox.h"

#include "controls/basic/MLinkCursor.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/xml/MXMLItem.h"

#include <algorithm>

namespace {

constexpr int32_t KeyEnter = 13;
constexpr int32_t KeySpace = 32;

// Enter, and Space as on every check box, toggle the focused box.
bool IsToggleKey(const MSystemEvent& event) { return event.keyCode == KeyEnter || event.keyCode == KeySpace; }

// Keeps only the low byte: -1 is stored as 255 and read back by GetCheckState as -1.
MValueLink Holding(int32_t state) { return MValueLink(uint8_t(state)); }

} // namespace

// The link's byte is read sign-extended and then clamped: 255 becomes -1 and then 0, and 5 becomes
// 2.
MCheckBox::MCheckBox(MControl* parent, const MString& name, const MValueLink& state, const MContent& content)
    : MControlContent(parent, name, content),
      state_(state)
{
    // Assigned again, so that a link bound to an owner's byte stays bound.
    state_.Assign(state);
    const int32_t initial = state.HasValue() ? int8_t(state.GetValue()) : 0;
    defaultState_ = std::clamp(initial, 0, 2);
    state_.Set(uint8_t(defaultState_));
    SetControlType(int32_t(MControlType::CheckBox));
    SetHighlightOnHover(true);
    SetLayoutRatioY(0);
    ApplyStyleDefaultSize();
}

MCheckBox::~MCheckBox() = default;

void MCheckBox::LoadXmlAttributes(MXMLItem& item)
{
    MControlContent::LoadXmlAttributes(item);
    if (item.HasAttribute(MString("threestate")))
        SetFlag(FlagThreeState, item.GetAttribute(MString("threestate"), 0) != 0);
    if (item.HasAttribute(MString("default")))
        SetDefaultState(item.GetAttribute(MString("default"), 0));
    // Not clamped: a state outside 0..2 makes painting fail.
    if (item.HasAttribute(MString("check")))
        SetCheckState(Holding(item.GetAttribute(MString("check"), 0)));
    if (item.HasAttribute(MString("radiobutton")))
        SetFlag(FlagRadioButton, item.GetAttribute(MString("radiobutton"), 0) != 0);
}

// A left press toggles only when the local point lies within the bounds, and is consumed either
// way. Key-ups of Enter and Space are consumed without action, so the base never sees them.
int32_t MCheckBox::OnSystemEvent(const MSystemEvent& event)
{
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        MSynchronizationLocker locker = WriteLock();
        if (GetBounds().Contains(WindowToControl(event.position)))
            Toggle();
        return 1;
    }
    case MSystemEvent::KeyDown:
        if (!IsToggleKey(event))
            break;
        Toggle();
        return 1;
    case MSystemEvent::KeyUp:
        if (!IsToggleKey(event))
            break;
        return 1;
    default:
        break;
    }
    return MControlContent::OnSystemEvent(event);
}

MStdCursor MCheckBox::GetCursor(MPoint, MCursor*& cursor) { return MLinkCursor(cursor); }

// Assign reporting no change skips the repaint and the group update.
void MCheckBox::SetCheckState(const MValueLink& state)
{
    MSynchronizationLocker locker = WriteLock();
    if (!state_.Assign(state))
        return;
    Invalidate();
    // The group then makes this box its selection and switches every other member off.
    if (group_)
        group_->Select(this);
}

// A two-state box goes from any non-zero state to 0, so 2 becomes 0; a three-state box goes 0, 1,
// 2, 0.
void MCheckBox::Toggle()
{
    MSynchronizationLocker locker = WriteLock();
    const int32_t state = GetCheckState();
    // The remainder keeps the sign of the state: -3 reaches 0 in three toggles.
    SetCheckState(Holding(GetFlag(FlagThreeState) ? (state + 1) % 3 : state == 0 ? 1 : 0));
    PostChange();
}

const MContent* MCheckBox::GetStateImage(int32_t state) const
{
    MSynchronizationLocker locker = ReadLock();
    if (state < 0 || state > 2)
        throw MException(MString("Invalid checkbox state to get image to."), 0);
    // Returns a pointer to the stored image only when that state's image was set.
    return imageSet_[state] ? &images_[state] : nullptr;
}

// Always writes "check" and returns true, whatever the base returned.
bool MCheckBox::SaveState(MXMLItem& item)
{
    MControlContent::SaveState(item);
    item.SetAttribute(MString("check"), GetCheckState());
    return true;
}

// A missing attribute gives defaultState_; check="7" loads as 2.
void MCheckBox::LoadState(MXMLItem& item)
{
    MControlContent::LoadState(item);
    // A state file may have been edited by hand: only a valid state is used.
    state_.Set(uint8_t(std::clamp(item.GetAttribute(MString("check"), defaultState_), 0, 2)));
}

void MCheckBox::LoadNoState() { state_.Set(uint8_t(defaultState_)); }

// The content is formatted as STML with the title in bold, a paragraph break, then the
// description, aligned left.
MCheckBoxWithInfo::MCheckBoxWithInfo(MControl* parent, const MString& name, const MValueLink& state,
                                     const MString& title, const MString& description)
    : MCheckBox(parent, name, state, MContent(MString(), 0x18))
{
    MContent content(MString(), 0x18);
    content.SetSTML(MStringFormatter(MString("<b>{0}</b><p>{1}")).Arg(title).Arg(description).ToString());
    content.SetAlignment(AlignLeft);
    SetContent(content);
}

// The group pointer is set directly. When a selection exists, the new box is forced off through
// its link without a repaint or change post; otherwise any non-zero state, including 2, makes it
// the selection.
void MCheckBoxGroup::Add(MCheckBox* box)
{
    members_.push_back(box);
    box->group_ = this;
    if (selected_)
        box->state_.Set(0);
    else if (box->GetCheckState() != 0)
        selected_ = box;
}

// Writes through each member's link rather than SetCheckState, so no member calls Select again and
// no change is posted. Select(nullptr) switches every member off.
void MCheckBoxGroup::Select(MCheckBox* box)
{
    for (MCheckBox* member : members_) {
        const int32_t wanted = member == box ? 1 : 0;
        if (member->GetCheckState() != wanted) {
            member->state_.Set(uint8_t(wanted));
            member->Invalidate();
        }
    }
    selected_ = box;
}
