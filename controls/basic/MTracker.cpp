/*
 * Turns mouse, wheel and key input into changes of one value or, when a maximum value is set, of
 * an interval's bottom and top. Two drag modes run through flags: a position drag follows the
 * pointer horizontally through the style's mapping, and a fine drag steps by vertical movement
 * while the pointer is sent back to an anchor. Each press stores the target's position first so
 * that Esc or Backspace during a drag can restore it. Text editing is chosen on release, by Shift
 * or by a click on the style's value rectangle.
 */
#include "controls/basic/MTracker.h"

#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "ui/style/MStyle.h"
#include "ui/value/MValue.h"

#include <initializer_list>

namespace {

namespace vk = platform::window;

// Adds one translated controlitem child per row; null rows, used for features that are off, are
// skipped.
void AddRows(MXMLItem& item, std::initializer_list<const char*> rows)
{
    for (const char* row : rows)
        if (row)
            (new MXMLItem(&item, MString("controlitem")))->SetText(TranslateText(MString(row)));
}

} // namespace

MTracker::MTracker(MControl* parent, const MString& name, MValue* value, bool ownsValue)
    : MControlValue(parent, name, value, ownsValue)
{
    SetControlType(int32_t(MControlType::Tracker));
    // Both drag modes start off; a press or the middle button sets one of them.
    SetFlag(FlagFineDrag, false);
    SetFlag(FlagPositionDrag, false);
    SetHighlightOnHover(true);
    SetLayoutRatioY(0);
    ApplyStyleDefaultSize();
}

MTracker::~MTracker() = default;

uint8_t MTracker::GetGrowAxes() { return 1; }

bool MTracker::HasUsageHelp() { return true; }

bool MTracker::IsOnText(MPoint point) { return GetStyle()->GetTrackerValueButtonRect(this).Contains(point); }

bool MTracker::TargetsTop(const MSystemEvent& event) const
{
    // Alt aims input at the top value, but only on an interval tracker; otherwise the bottom value
    // is the target.
    return GetMaxValue() && event.modifiers.IsAlt();
}

bool MTracker::IsTextClick(MPoint point, const MSystemEvent& event)
{
    // Text editing must be enabled; then Shift anywhere, or a click on the value rectangle,
    // selects it.
    return GetFlag(FlagTextEdit) && (event.modifiers.IsShift() || IsOnText(point));
}

void MTracker::StartFineDrag(MPoint point)
{
    SetFlag(FlagFineDrag, true);
    // The anchor is where the pointer is sent back to after each fine-drag step.
    anchor_ = point;
}

// Every press remembers where its target stood, for Esc, so that Esc never
// restores a position from an earlier drag.
void MTracker::RememberStartPosition(const MSystemEvent& event)
{
    MSynchronizationLocker locker = ReadLock();
    const MValue* target = TargetsTop(event) ? GetMaxValue() : GetValue();
    startPosition_ = target ? target->GetPosition() : 0.0;
}

void MTracker::Press(MPoint point, const MSystemEvent& event, bool right)
{
    RememberStartPosition(event);
    // Ctrl outranks text clicks and positioning: the press only starts a fine drag.
    if (event.modifiers.IsControl()) {
        StartFineDrag(point);
        return;
    }
    if (IsTextClick(point, event))
        return; // the release decides
    // A right press on a single-value tracker resets it to its default; on an interval tracker the
    // right button positions the top value instead.
    if (right && !GetMaxValue()) {
        ResetToDefault();
        return;
    }
    SetFlag(FlagPositionDrag, true);
    // The press itself jumps the value to the pointer's position, before any move.
    SetNormalizedPosition(GetStyle()->GetTrackerPosition(this, point.x), right);
}

void MTracker::RestoreStartPosition(bool top)
{
    {
        MSynchronizationLocker locker = WriteLock();
        MValue* target = top ? GetMaxValue() : GetValue();
        if (!target)
            return;
        target->SetPosition(startPosition_);
    }
    // Notify runs after the lock is released.
    Notify();
}

int32_t MTracker::OnSystemEvent(const MSystemEvent& event)
{
    const MPoint p = WindowToControl(event.position);
    const bool top = TargetsTop(event);
    const bool ctrl = event.modifiers.IsControl();
    // The drag state is captured before handling, so Esc counts only if a drag was under way when
    // the key arrived.
    const bool dragging = GetFlag(FlagFineDrag) || GetFlag(FlagPositionDrag);
    switch (event.kind) {
    case MSystemEvent::LeftDown:
        Press(p, event, false);
        return 1;
    case MSystemEvent::RightDown:
        Press(p, event, true);
        return 1;
    case MSystemEvent::MiddleDown:
        RememberStartPosition(event);
        StartFineDrag(p);
        return 1;
    case MSystemEvent::LeftUp:
        // Without the left-down flag no press began here, so the release is swallowed without
        // effect.
        if (!GetFlag(FlagLeftDown))
            return 1;
        // A release ends a position drag; otherwise, if no fine drag ran, a text click opens the
        // editor for the bottom value.
        if (GetFlag(FlagPositionDrag))
            SetFlag(FlagPositionDrag, false);
        else if (!GetFlag(FlagFineDrag) && IsTextClick(p, event))
            EditValueAsText(false);
        // The fine drag ends on release whichever branch ran.
        SetFlag(FlagFineDrag, false);
        return 1;
    case MSystemEvent::RightUp: {
        if (!GetFlag(FlagRightDown))
            break;
        // A Ctrl fine drag with the right button ends here even without a maximum value.
        const bool fine = GetFlag(FlagFineDrag);
        SetFlag(FlagFineDrag, false);
        // Without a maximum value the right release goes on to the base class, since a right press
        // there reset the value.
        if (!GetMaxValue())
            break;
        if (GetFlag(FlagPositionDrag))
            SetFlag(FlagPositionDrag, false);
        else if (!fine && IsTextClick(p, event))
            EditValueAsText(true);
        return 1;
    }
    case MSystemEvent::MiddleUp:
        SetFlag(FlagFineDrag, false);
        return 1;
    case MSystemEvent::LeftDoubleClick:
        // Without text editing a double click acts as another press; with it, the editor opens
        // directly.
        if (!GetFlag(FlagTextEdit))
            Press(p, event, false);
        else
            EditValueAsText(false);
        return 1;
    case MSystemEvent::RightDoubleClick:
        if (!GetFlag(FlagTextEdit))
            Press(p, event, true);
        else if (GetMaxValue())
            EditValueAsText(true);
        return 1;
    case MSystemEvent::MouseMove:
        if (GetFlag(FlagFineDrag)) {
            // Moving up 3 pixels steps by +3; the pointer is then moved back to the anchor, so the
            // next move is measured from it again.
            StepValue(anchor_.y - p.y, top);
            if (p != anchor_)
                anchor_ = SetMousePosition(anchor_);
            return 1;
        }
        if (GetFlag(FlagPositionDrag)) {
            const double position = GetStyle()->GetTrackerPosition(this, p.x);
            // The held button picks the target during a drag: left moves the bottom value, right
            // moves the top one only on an interval tracker.
            if (event.modifiers.bits & MKeyModifiers::LeftButton)
                SetNormalizedPosition(position, false);
            else if ((event.modifiers.bits & MKeyModifiers::RightButton) && GetMaxValue())
                SetNormalizedPosition(position, true);
            return 1;
        }
        break;
    case MSystemEvent::MouseWheel:
        StepValue(event.GetWheelSteps(), top);
        return 1;
    case MSystemEvent::KeyDown:
        switch (event.keyCode) {
        case vk::VK_HOME:
            SetNormalizedPosition(0.0, top);
            return 1;
        case vk::VK_END:
            SetNormalizedPosition(1.0, top);
            return 1;
        case vk::VK_LEFT:
        case vk::VK_DOWN:
            // Arrow keys step by 10, or by 1 with Ctrl for finer control.
            StepValue(ctrl ? -1 : -10, top);
            return 1;
        case vk::VK_UP:
        case vk::VK_RIGHT:
            StepValue(ctrl ? 1 : 10, top);
            return 1;
        case vk::VK_ESCAPE:
        case vk::VK_BACK:
            // Outside a drag these keys go on to the base class.
            if (!dragging)
                break;
            RestoreStartPosition(top);
            return 1;
        default:
            break;
        }
        break;
    case MSystemEvent::KeyUp:
        // Releases of the keys from End to Down are swallowed, which includes the navigation keys
        // handled on KeyDown.
        if (event.keyCode >= vk::VK_END && event.keyCode <= vk::VK_DOWN)
            return 1;
        // Esc and Backspace releases are swallowed only during a fine drag; a position drag lets
        // them through.
        if ((event.keyCode == vk::VK_ESCAPE || event.keyCode == vk::VK_BACK) && GetFlag(FlagFineDrag))
            return 1;
        break;
    default:
        break;
    }
    return MControlValue::OnSystemEvent(event);
}

MStdCursor MTracker::GetCursor(MPoint point, MCursor*& cursor)
{
    // Text-edit hints win over drag cursors, so Shift shows the link cursor even mid-drag.
    if (GetFlag(FlagTextEdit) && (GetMouseButtons().IsShift() || IsOnText(point))) {
        cursor = nullptr;
        return MStdCursor::Link;
    }
    if (GetFlag(FlagFineDrag)) {
        cursor = nullptr;
        return MStdCursor::Hollow;
    }
    if (GetFlag(FlagPositionDrag)) {
        cursor = nullptr;
        return MStdCursor::Arrow;
    }
    return MControlValue::GetCursor(point, cursor);
}

void MTracker::GenerateDoc(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControlValue::GenerateDoc(item);
    // Rows for text editing appear only when it is enabled; the other rows depend on whether an
    // interval is edited.
    const bool text = GetFlag(FlagTextEdit);
    item.SetAttribute(
        MString("control"),
        TranslateText(MString(
            "Tracker (also known an slider) is an alternative to common knob control. However the "
            "tracker is typically quite small, easy to use and capable of quite high precision and in "
            "most cases provides immediate text or similar representation of value you are editing.")));
    if (!GetMaxValue()) {
        item.SetAttribute(MString("controlname"), TranslateText(MString("Tracker")));
        AddRows(
            item,
            {"<control>Click/drag using left mouse button</control> to change the value.",
             "<control>Right mouse button</control> selects default value.",
             "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
             "<control>middle mouse button</control> or using <control>left mouse button while holding "
             "Ctrl</control> modifies the value more accurately.",
             "<control>Home key</control> configures minimal possible value, conversely <control>end "
             "key</control> setups a maximal one.",
             "<control>Esc or Backspace keys</control> restore the original value when hit during dragging.",
             text ? "<control>Shift + left mouse button or double-click</control> lets you edit the value as "
                    "text."
                  : nullptr});
        return;
    }
    item.SetAttribute(MString("controlname"), TranslateText(MString("Interval tracker")));
    AddRows(
        item,
        {"<control>Click/drag using left mouse button</control> to change the bottom limit.",
         text ? "<control>Shift + left mouse button or double-click</control> lets you edit the bottom value "
                "as text."
              : nullptr,
         "<control>Click/drag using right mouse button</control> to change the top limit.",
         text
             ? "<control>Shift + right mouse button or double-click</control> lets you edit the top value as "
               "text."
             : nullptr,
         "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using "
         "<control>middle mouse button</control> or using <control>left mouse button while holding "
         "Ctrl</control> modifies the bottom limit more accurately.",
         "<control>Esc or Backspace keys</control> restore the original value when hit during dragging.",
         "<control>Home key</control> configures minimal possible value, conversely <control>End "
         "key</control> "
         "setups maximal one to the bottom limit. Hold <control>Alt key</control> to apply remarked tasks to "
         "the top limit."});
}
