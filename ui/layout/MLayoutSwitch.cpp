/*
 * Shows one child at a time in the whole area. Select hides every child but one and then relays
 * the parent out once. Place gives the area to the first visible child. ComputeSize measures every
 * child, hidden ones included, so the size stays the same when another child is selected.
 */
#include "ui/layout/MLayoutSwitch.h"

#include "ui/control/MControl.h"

#include <algorithm>

void MLayoutSwitch::Select(MControl* control)
{
    if (GetControls().IsEmpty())
        return;
    // A null control hides every child; the parent is then taken from the first child.
    MControl* parent = control ? control->GetParent() : GetControls().GetItem(0)->GetParent();
    if (!parent)
        return;
    {
        // Hiding and showing would each lay the parent out.
        MWindowLayoutSuspender suspend(parent->GetWindow());
        for (MControl* child : Controls())
            child->SetVisible(child == control);
    }
    // The block closes first, so the suspension has ended before the single relayout.
    parent->Relayout();
}

MRect MLayoutSwitch::Place(MControl*, MRect rect)
{
    const auto controls = Controls();
    const auto shown
        = std::find_if(controls.begin(), controls.end(), [](MControl* c) { return c->IsVisible(); });
    // With no child visible, the area passes on untouched; otherwise the shown child takes all of
    // it and nothing is left.
    if (shown == controls.end())
        return rect;
    (*shown)->PlaceInCell(rect);
    return MRect(0, 0, -1, -1);
}

void MLayoutSwitch::ComputeSize(MControl*, MLayoutSizes& sizes, const SizeComputer& computer)
{
    int32_t height = 0;
    for (MControl* child : Controls())
        height = std::max(height, computer.GetSizeY(child));
    int32_t width = 0;
    for (MControl* child : Controls())
        width = std::max(width,
                         child->GetFlag(MControl::FlagPlastic) ? child->GetPlasticSize(true, height)
                                                               : computer.GetSizeX(child));
    sizes.clientMinX = std::max(sizes.clientMinX, width);
    sizes.clientMinY = std::max(sizes.clientMinY, height);
    sizes.left = sizes.top = sizes.right = sizes.bottom = 0;
}

uint8_t MLayoutSwitch::GetGrowthAxes()
{
    uint8_t axes = 0;
    // Hidden children count here too, as they do in ComputeSize.
    for (MControl* child : Controls())
        axes |= child->GetGrowAxes();
    return axes;
}
