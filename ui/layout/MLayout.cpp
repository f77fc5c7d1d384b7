/*
 * Implements the base layout, which keeps an ordered list of attached controls and marks each with
 * FlagInLayout and its containing layout, while subclasses override placing and measuring.
 * Measuring always goes through ComputeSize with one of two SizeComputer strategies: the current
 * one uses a control's present size, and the minimal one uses its minimal size unless the control
 * keeps its own. Spacing is a style metric plus the layout's own layoutSpace_.
 */
#include "ui/layout/MLayout.h"

#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"
#include "ui/style/MStyle.h"
#include "ui/window/MWindows.h"

#include <algorithm>

namespace {

// Style metric indices of the spacings.
constexpr int32_t MetricLayoutSpace = 4;
constexpr int32_t MetricGridLayoutSpace = 5;

} // namespace

int32_t MLayout::CurrentSizeComputer::GetSizeX(const MControl* c) const
{
    // Plastic controls count with their minimal size even here: width 80, minimal 50 and border 3
    // give 56 when plastic, else 86.
    return (c->GetFlag(MControl::FlagPlastic) ? c->GetMinimalSize().x : c->GetWidth())
        + 2 * c->GetLayoutBorder().x;
}

int32_t MLayout::CurrentSizeComputer::GetSizeY(const MControl* c) const
{
    return (c->GetFlag(MControl::FlagPlastic) ? c->GetMinimalSize().y : c->GetHeight())
        + 2 * c->GetLayoutBorder().y;
}

int32_t MLayout::MinimalSizeComputer::GetSizeX(const MControl* c) const
{
    // A control keeps its own width only with a zero x ratio and when not plastic, and then the
    // larger of width and minimal width counts: width 40 and minimal 60 give 60 plus the borders.
    const bool keepsOwn = c->GetLayoutRatio().x == 0 && !c->GetFlag(MControl::FlagPlastic);
    return (keepsOwn ? std::max(c->GetWidth(), c->GetMinimalSize().x) : c->GetMinimalSize().x)
        + 2 * c->GetLayoutBorder().x;
}

int32_t MLayout::MinimalSizeComputer::GetSizeY(const MControl* c) const
{
    const bool keepsOwn = c->GetLayoutRatio().y == 0 && !c->GetFlag(MControl::FlagPlastic);
    // A collapsed control counts with its collapsed height, ahead of the ratio and plastic rules.
    const int32_t height = c->IsCollapsed() ? c->GetCollapsedSize().y
        : keepsOwn                          ? std::max(c->GetHeight(), c->GetMinimalSize().y)
                                            : c->GetMinimalSize().y;
    return height + 2 * c->GetLayoutBorder().y;
}

MLayout::MLayout(MControl* parent)
{
    if (parent)
        parent->AddLayout(this);
}

MLayout::~MLayout()
{
    // Each pass removes index 0, so the loop ends once the list is empty; the controls themselves
    // are not deleted.
    while (!controls_.IsEmpty())
        Detach(controls_.GetItem(0));
}

void MLayout::LoadXmlAttributes(MXMLItem& item)
{
    layoutSpace_ = item.GetAttribute(MString("layoutspace"), layoutSpace_);
    defaultBorderX_ = item.GetAttribute(MString("deflayoutborderx"), defaultBorderX_);
    defaultBorderY_ = item.GetAttribute(MString("deflayoutbordery"), defaultBorderY_);
}

void MLayout::LoadChildXmlAttributes(MControl*, MXMLItem&) {}

void MLayout::AttachControl(MControl* control)
{
    control->SetFlag(MControl::FlagInLayout, true);
    // A negative default border, as the initial -1, leaves the control's own border as it is.
    if (defaultBorderX_ >= 0)
        control->SetLayoutBorderX(defaultBorderX_);
    if (defaultBorderY_ >= 0)
        control->SetLayoutBorderY(defaultBorderY_);
    control->SetContainingLayout(this);
    controls_.Add(control);
}

void MLayout::DetachControl(MControl* control) { Detach(control); }

void MLayout::Detach(MControl* control)
{
    controls_.RemoveAt(controls_.IndexOf(control));
    control->SetFlag(MControl::FlagInLayout, false);
    control->SetContainingLayout(nullptr);
}

void MLayout::AddControl(MControl* control)
{
    AttachControl(control);
    // Clears the cell data, so a control that comes from another layout brings none of its spans
    // along.
    control->SetLayoutCellData(0);
}

void MLayout::RemoveControl(MControl* control) { DetachControl(control); }
void MLayout::SetSpan(MControl*, int32_t, bool) {}
// The base places nothing and hands back the whole rectangle.
MRect MLayout::Place(MControl*, MRect rect) { return rect; }
void MLayout::ComputeSize(MControl*, MLayoutSizes&, const SizeComputer&) {}

void MLayout::ComputeMinimalSize(MControl* owner, MLayoutSizes& sizes)
{
    ComputeSize(owner, sizes, MinimalSizeComputer());
}

void MLayout::ComputeCurrentSize(MControl* owner, MLayoutSizes& sizes)
{
    ComputeSize(owner, sizes, CurrentSizeComputer());
}

uint8_t MLayout::GetGrowthAxes() { return 0; }

void MLayout::SetControlWidth(MControl* control, int32_t width) { control->size_.x = width; }
void MLayout::SetControlHeight(MControl* control, int32_t height) { control->size_.y = height; }

void MLayout::InsertControl(MControl* control, int32_t index)
{
    AddControl(control);
    // Adds at the end through the virtual AddControl, then moves the control to the clamped index:
    // with 3 controls before, index 10 becomes 3 and index -2 becomes 0.
    const int32_t last = controls_.GetCount() - 1;
    controls_.RemoveAt(last);
    controls_.Insert(std::clamp(index, 0, last), control);
}

void MLayout::SetDefaultBorder(MPoint border)
{
    defaultBorderX_ = border.x;
    defaultBorderY_ = border.y;
}

int32_t MLayout::GetSpace(bool fromFirstChild) const
{
    // With fromFirstChild the first child's style supplies the metric and an empty layout has no
    // spacing; otherwise the global window style is used, so metric 4 plus layoutSpace_ 2 gives 6.
    if (fromFirstChild && controls_.IsEmpty())
        return 0;
    MStyle* style = fromFirstChild ? controls_.GetItem(0)->GetStyle() : MWindows::Get()->GetStyle();
    return style->GetMetric(MetricLayoutSpace) + layoutSpace_;
}

int32_t MLayout::GetGridSpace() const
{
    // An empty grid has no spacing, since there is no first child to take the style from.
    if (controls_.IsEmpty())
        return 0;
    return controls_.GetItem(0)->GetStyle()->GetMetric(MetricGridLayoutSpace) + layoutSpace_;
}
