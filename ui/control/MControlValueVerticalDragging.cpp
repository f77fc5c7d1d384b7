/*
 * Turns pointer, wheel and key input into changes of the value held by MControlValue. A drag
 * measures the vertical distance from a fixed origin, turns it into steps at pixelsPerStep_, and
 * moves the pointer back to that origin after each step. The wheel and arrows step the value, Home
 * and End set its ends, and Esc or Backspace during a drag restore the position saved when the
 * drag began. pixelsPerStep_ is recomputed whenever a value arrives through the constructor,
 * SetValue or XML.
 */
#include "ui/control/MControlValueVerticalDragging.h"

#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/value/MValue.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

enum Key : int32_t {
    KeyBackspace = 8,
    KeyEscape = 27,
    KeyEnd = 35,
    KeyHome = 36,
    KeyLeft = 37,
    KeyUp = 38,
    KeyRight = 39,
    KeyDown = 40,
};

} // namespace

MControlValueVerticalDragging::MControlValueVerticalDragging(MControl* parent, const MString& name, MValue* value,
                                                             bool ownsValue)
    : MControlValue(parent, name, value, ownsValue)
{
    // The click flags start cleared, so a plain left press drags.
    SetFlag(FlagValueDragging, false);
    SetFlag(FlagClickShowsMenu, false);
    SetFlag(FlagClickStepsEnum, false);
    UpdatePixelsPerStep();
}

bool MControlValueVerticalDragging::IsTextEditPoint(MPoint) { return false; }

// Kept with the value, so a value given later (by XML, for one) drags at its own pace.
void MControlValueVerticalDragging::UpdatePixelsPerStep()
{
    const int32_t n = GetValue() ? GetValue()->GetCount() : 0;
    // Only counts from 1 to 99 get more than one pixel per step, at floor(sqrt(101 - n)): 1 value
    // gives 10, 5 give 9, and 98 or more, or none, give 1.
    pixelsPerStep_ = n >= 1 && n <= 99 ? std::max(1, int32_t(std::sqrt(double(101 - n)))) : 1;
}

void MControlValueVerticalDragging::SetValue(MValue* value, bool owns)
{
    MControlValue::SetValue(value, owns);
    UpdatePixelsPerStep();
}

void MControlValueVerticalDragging::LoadXmlAttributes(MXMLItem& item)
{
    MControlValue::LoadXmlAttributes(item);
    UpdatePixelsPerStep();
}

bool MControlValueVerticalDragging::HasUsageHelp() { return true; }

void MControlValueVerticalDragging::GenerateDoc(MXMLItem& item)
{
    MControl::GenerateDoc(item);
    const char* const usage[] = {
        "<control>Click/drag using left mouse button</control> to change the value.",
        "<control>Right mouse button</control> selects default value.",
        "<control>Mouse wheel</control>, <control>arrow keys</control> and vertical drag using <control>middle "
        "mouse button</control> or using <control>left mouse button while holding Ctrl</control> modifies the "
        "value more accurately.",
        "<control>Home key</control> configures minimal possible value, conversely <control>end key</control> "
        "setups a maximal one.",
        "<control>Esc or Backspace keys</control> restore the original value when hit during dragging.",
        "<control>Shift + left mouse button</control> or <control>double-click using left mouse button</control> "
        "lets you edit the value as text. In some cases this shows a menu with all possible values instead.",
    };
    // The last entry, about text editing, is left out when FlagTextEdit is off.
    const size_t count = GetFlag(FlagTextEdit) ? std::size(usage) : std::size(usage) - 1;
    for (size_t i = 0; i < count; ++i)
        (new MXMLItem(&item, MString("controlitem")))->SetText(TranslateText(MString(usage[i])));
}

bool MControlValueVerticalDragging::IsTextClick(MPoint point, const MSystemEvent& event)
{
    return GetFlag(FlagTextEdit) && (event.modifiers.IsShift() || IsTextEditPoint(point));
}

void MControlValueVerticalDragging::ShowMenuOrEditText()
{
    // The menu is used only when pixelsPerStep_ exceeds 1, which by the formula above means counts
    // of 1 to 97. Anything else gets the text dialog.
    if (pixelsPerStep_ > 1 && IsEnumerable() && GetFlag(FlagValueMenu))
        ShowValueMenu();
    else
        EditValueAsText(false);
}

void MControlValueVerticalDragging::DragStep(MPoint point, const MSystemEvent& event)
{
    // remainder_ carries pixels short of a whole step into the next move: at 9 pixels per step, a
    // 20-pixel rise gives 2 steps and keeps 2.
    const int32_t d = origin_.y - point.y + remainder_;
    int32_t steps = d / pixelsPerStep_;
    remainder_ = d - steps * pixelsPerStep_;
    // At one pixel per step, a plain left drag moves four times as fast; Ctrl or the middle button
    // keep single steps.
    if (pixelsPerStep_ == 1 && !event.modifiers.IsControl() && !GetFlag(FlagMiddleDown))
        steps *= 4;
    StepValue(steps);
    // The pointer goes back to origin_ after each move, so every move is measured from the same
    // point.
    if (point != origin_)
        origin_ = SetMousePosition(origin_);
}

int32_t MControlValueVerticalDragging::OnSystemEvent(const MSystemEvent& event)
{
    const MPoint p = WindowToControl(event.position);
    const bool ctrl = event.modifiers.IsControl();
    switch (event.kind) {
    case MSystemEvent::LeftDown:
        // For menu, enum-step or text clicks, the press only consumes the event and LeftUp does
        // the work.
        if (GetFlag(FlagClickShowsMenu) || GetFlag(FlagClickStepsEnum) || IsTextClick(p, event))
            return 1;
        SetFlag(FlagValueDragging, true);
        origin_ = p;
        remainder_ = 0;
        // Saved so Esc or Backspace can undo the whole drag.
        startPosition_ = GetValue() ? GetValue()->GetPosition() : 0.0;
        return 1;
    case MSystemEvent::RightDown:
        // Ctrl turns the backward enum step into a reset to the default.
        if (GetFlag(FlagClickStepsEnum) && !ctrl)
            StepEnumValue(-1);
        else
            ResetToDefault();
        return 1;
    case MSystemEvent::MiddleDown:
        SetFlag(FlagValueDragging, true);
        origin_ = p;
        return 1;
    case MSystemEvent::LeftUp:
        if (!GetFlag(FlagLeftDown))
            return 1;
        // The first match wins: end a drag, step the enum forward, show the menu for an
        // enumeration, then a text click.
        if (GetFlag(FlagValueDragging))
            SetFlag(FlagValueDragging, false);
        else if (GetFlag(FlagClickStepsEnum) && !ctrl)
            StepEnumValue(+1);
        else if (GetFlag(FlagClickShowsMenu)) {
            if (IsEnumerable())
                ShowMenuOrEditText();
        } else if (IsTextClick(p, event))
            ShowMenuOrEditText();
        return 1;
    case MSystemEvent::MiddleUp:
        SetFlag(FlagValueDragging, false);
        return 1;
    case MSystemEvent::LeftDoubleClick:
        if (!GetFlag(FlagTextEdit))
            break;
        SetFlag(FlagValueDragging, false);
        ShowMenuOrEditText();
        return 1;
    case MSystemEvent::MouseMove:
        if (!GetFlag(FlagValueDragging))
            break;
        DragStep(p, event);
        return 1;
    case MSystemEvent::MouseWheel:
        StepValue(event.GetWheelSteps());
        return 1;
    case MSystemEvent::KeyDown:
        switch (event.keyCode) {
        case KeyHome:
            SetNormalizedPosition(0.0);
            return 1;
        case KeyEnd:
            SetNormalizedPosition(1.0);
            return 1;
        case KeyEscape:
        case KeyBackspace:
            if (!GetFlag(FlagValueDragging))
                break;
            {
                MSynchronizationLocker locker = WriteLock();
                // The position is restored under the lock, then Notify rebuilds the content and
                // posts the change.
                if (GetValue())
                    GetValue()->SetPosition(startPosition_);
            }
            Notify();
            return 1;
        case KeyLeft:
        case KeyDown:
            // Ten steps, or one with Ctrl.
            StepValue(ctrl ? -1 : -10);
            return 1;
        case KeyUp:
        case KeyRight:
            StepValue(ctrl ? 1 : 10);
            return 1;
        default:
            break;
        }
        break;
    case MSystemEvent::KeyUp:
        // Releases of End through Down are consumed, and so are Esc and Backspace while dragging,
        // matching the presses handled above.
        if ((event.keyCode >= KeyEnd && event.keyCode <= KeyDown)
            || ((event.keyCode == KeyEscape || event.keyCode == KeyBackspace) && GetFlag(FlagValueDragging)))
            return 1;
        break;
    case MSystemEvent::FocusLost:
        // Losing focus ends any drag; the event still reaches the base class.
        SetFlag(FlagValueDragging, false);
        break;
    default:
        break;
    }
    return MControlValue::OnSystemEvent(event);
}

MStdCursor MControlValueVerticalDragging::GetCursor(MPoint point, MCursor*& cursor)
{
    cursor = nullptr;
    // A Link cursor marks where a press acts on release; otherwise the cursor is hollow while
    // dragging and an up-down arrow when idle.
    if (GetFlag(FlagClickShowsMenu) || GetFlag(FlagClickStepsEnum)
        || (GetFlag(FlagTextEdit) && (GetMouseButtons().IsShift() || IsTextEditPoint(point))))
        return MStdCursor::Link;
    return GetFlag(FlagValueDragging) ? MStdCursor::Hollow : MStdCursor::ArrowUD;
}
