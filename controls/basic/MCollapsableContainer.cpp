/*
 * Implements a container that holds an inner container and a collapse button, with the collapsed
 * state kept in a byte link. UpdateCollapsedState swaps the layout between the button alone and
 * the inner container with the button in a left side layout. It also switches between the expanded
 * and collapsed layout ratios captured in PrepareSizes. A click flips the state and may shrink the
 * window, and each expansion records how much the window grew.
 */
#include "controls/basic/MCollapsableContainer.h"

#include "controls/basic/MButton.h"
#include "foundation/text/MTranslation.h"
#include "ui/layout/MLayoutSide.h"

#include <algorithm>

MCollapsableContainer::MCollapsableContainer(MControl* parent, const MString& name)
    : MContainer(parent, name),
      buttonContent_(MStdIcon::Collapseh, uint8_t(0))
{
    container_ = new MContainer(this, MString("Container"));
    button_ = new MButton(this, MString("Collapse"), buttonContent_);
    button_->SetHelp(TranslateText(MString("<name><img icon=collapse> Collapse button</name> minimizes or "
                                           "enlarges the panel to save space for other editors.")));
    button_->ClickedEvent.AddHandler(this, &MCollapsableContainer::OnCollapseClick);
    sideLayout_ = new MLayoutLeft(this);
}

MCollapsableContainer::~MCollapsableContainer() = default;

// Captures the ratios once: a ratio of (1, 1) in a horizontal container gives a collapsed ratio of
// (0, 1).
void MCollapsableContainer::PrepareSizes()
{
    if (!ratiosCaptured_) {
        expandedRatio_ = collapsedRatio_ = GetLayoutRatio();
        (horizontal_ ? collapsedRatio_.x : collapsedRatio_.y) = 0;
        ratiosCaptured_ = true;
    }
    UpdateCollapsedState();
}

// Catches a state changed through the bound byte without SetCollapsed by comparing it with shown_.
void MCollapsableContainer::Actualise()
{
    if (shown_ != IsCollapsedState())
        UpdateCollapsedState();
    MContainer::Actualise();
}

void MCollapsableContainer::ResetState()
{
    MContainer::ResetState();
    SetCollapsed(MValueLink(uint8_t(0)));
}

void MCollapsableContainer::SetCollapsed(const MValueLink& collapsed)
{
    if (collapsed_.Assign(collapsed))
        UpdateCollapsedState();
}

void MCollapsableContainer::UpdateCollapsedState()
{
    MWindowLayoutSuspender suspend(GetWindow());
    const bool collapsed = IsCollapsedState();
    // Taken out of any layout first, so the button is never in both the side layout and the main
    // layout.
    button_->RemoveFromLayout();
    container_->SetVisible(!collapsed);
    if (collapsed) {
        // Shrinks to 1 by 1 only on the change from expanded to collapsed.
        if (!shown_) {
            SetMinimalSize(MPoint(1, 1));
            SetSize(MPoint(1, 1));
        }
        SetLayout(button_);
    } else {
        SetLayout(container_);
        sideLayout_->AddControl(button_);
    }
    shown_ = collapsed;
    if (ratiosCaptured_)
        SetLayoutRatio(collapsed ? collapsedRatio_ : expandedRatio_);
}

// When sizeDelta_ has a non-negative component the window shrinks by that delta. Otherwise it
// shrinks by the drop in its minimal size: if the minimal height falls from 200 to 120, a 640x480
// window becomes 640x400.
bool MCollapsableContainer::OnCollapseClick(MOnClickParams*)
{
    MControl* window = GetWindow();
    collapsed_.Assign(MValueLink(uint8_t(IsCollapsedState() ? 0 : 1)));
    const MPoint before = window->GetSize();
    MPoint size = before;
    {
        MWindowLayoutSuspender suspend(window);
        UpdateCollapsedState();
        FireChange();
        if (resizeWindow_ && IsCollapsedState()) {
            if (std::max(sizeDelta_.x, sizeDelta_.y) >= 0) {
                size = before - sizeDelta_;
            } else {
                const MPoint minimal = window->GetMinimalSize();
                window->RecomputeSizes();
                const MPoint shrink = minimal - window->GetMinimalSize();
                size = MPoint(std::max(before.x - std::max(shrink.x, 0), 0),
                              std::max(before.y - std::max(shrink.y, 0), 0));
            }
            window->SetSize(size);
        }
    }
    // Marks the sizes as invalid after the suspender ends, so Relayout recomputes them.
    window->SetFlag(FlagSizesValid, false);
    window->Relayout();
    // After an expansion the growth is recorded: going from 640x400 to 640x480 gives (0, 80) for
    // the next collapse.
    if (!IsCollapsedState()) {
        const MPoint after = window->GetSize();
        sizeDelta_ = MPoint(std::max(after.x - before.x, 0), std::max(after.y - before.y, 0));
    }
    PostChange();
    return true;
}
