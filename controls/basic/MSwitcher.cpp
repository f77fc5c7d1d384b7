/*
 * Steps an MValue by one unit from two arrow buttons, the Up and Down keys and the mouse wheel,
 * and opens a menu of all values on a click or Enter when the value is enumerable. Each change is
 * made while the control's lock is held, and Notify runs only after the lock is released and only
 * when the value reported a change. The arrows are repeater buttons in right-side layouts, so
 * holding one keeps stepping.
 */
#include "controls/basic/MSwitcher.h"

#include "controls/ControlDoc.h"
#include "controls/basic/MRepeaterButton.h"
#include "platform/window/VirtualKeys.h"
#include "ui/layout/MLayoutSide.h"
#include "ui/value/MValue.h"

namespace vk = platform::window;

MSwitcher::MSwitcher(MControl* parent, const MString& name, MValue* value, bool ownsValue)
    : MControlValue(parent, name, value, ownsValue)
{
    SetTabStop(true);
    SetControlType(int32_t(MControlType::Switcher));
    // Each button is a child of the switcher, forwards its clicks to the given member and shows
    // the switcher's help.
    const auto arrow = [this](const char* id, MStdIcon icon, bool (MSwitcher::*onClick)(MOnClickParams*)) {
        auto* button = new MRepeaterButton(this, MString(id), MContent(icon, uint8_t(0)));
        button->SetNoBackground(true);
        button->ClickedEvent.AddHandler(this, onClick);
        button->SetUseParentHelp(true);
        (new MLayoutRight(this))->AddControl(button);
        return button;
    };
    // The second right-side layout stands left of the first.
    right_ = arrow("Right", MStdIcon::Righttriangle, &MSwitcher::OnRightClick);
    left_ = arrow("Left", MStdIcon::Lefttriangle, &MSwitcher::OnLeftClick);
    SetLayoutRatioY(0);
    ApplyStyleDefaultSize();
}

MSwitcher::~MSwitcher() = default;

uint8_t MSwitcher::GetGrowAxes() { return 1; }

bool MSwitcher::HasUsageHelp() { return true; }

void MSwitcher::StepBy(int32_t steps)
{
    bool changed = false;
    {
        MSynchronizationLocker locker = ReadLock();
        // A missing value counts as no change, so nothing is notified.
        changed = GetValue() && GetValue()->StepAccelerated(steps, 0);
    }
    if (changed)
        Notify();
}

bool MSwitcher::OnRightClick(MOnClickParams*)
{
    StepBy(+1);
    return true;
}

bool MSwitcher::OnLeftClick(MOnClickParams*)
{
    StepBy(-1);
    return true;
}

int32_t MSwitcher::OnSystemEvent(const MSystemEvent& event)
{
    switch (event.kind) {
    case MSystemEvent::LeftUp:
        // A release outside the client area, or on a value that is not enumerable, falls through
        // to the base handling.
        if (!GetClientRect().Contains(WindowToControl(event.position)) || !IsEnumerable())
            break;
        ShowValueMenu();
        return 1;
    case MSystemEvent::MouseWheel: {
        bool changed = false;
        {
            MSynchronizationLocker locker = WriteLock();
            // The wheel steps by its step count through plain Step, while buttons and arrow keys
            // step by one through StepAccelerated.
            changed = GetValue() && GetValue()->Step(event.GetWheelSteps());
        }
        if (changed)
            Notify();
        return 1;
    }
    case MSystemEvent::KeyDown:
        if (event.keyCode == vk::VK_UP || event.keyCode == vk::VK_DOWN) {
            StepBy(event.keyCode == vk::VK_UP ? +1 : -1);
            return 1;
        }
        if (event.keyCode == vk::VK_RETURN && IsEnumerable()) {
            ShowValueMenu();
            return 1;
        }
        break;
    case MSystemEvent::KeyUp:
        // Releases of the keys handled on KeyDown are swallowed too, so the base class never sees
        // half a keystroke.
        if (event.keyCode == vk::VK_UP || event.keyCode == vk::VK_DOWN
            || (event.keyCode == vk::VK_RETURN && IsEnumerable()))
            return 1;
        break;
    default:
        break;
    }
    return MControlValue::OnSystemEvent(event);
}

MStdCursor MSwitcher::GetCursor(MPoint point, MCursor*& cursor)
{
    if (!IsEnumerable())
        return MControlValue::GetCursor(point, cursor);
    // An enumerable switcher shows the link cursor anywhere, since a click opens its menu.
    cursor = nullptr;
    return MStdCursor::Link;
}

void MSwitcher::GenerateDoc(MXMLItem& item)
{
    MControlValue::GenerateDoc(item);
    AddControlDoc(
        item, "Switcher",
        "Switcher is an alternative to tracker or knob controls, but it has only a limited set of values.",
        {"<control>Left mouse button</control> shows a menu with list of all possible values. This "
         "function might be unavailable in certain cases when the number of possible values is too high.",
         "<control>Up</control> and <control>down</control> arrow keys, <control>buttons</control> in the "
         "control and <control>mouse-wheel</control> increase or decrease the value."});
}
