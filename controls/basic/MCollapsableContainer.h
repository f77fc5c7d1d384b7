#pragma once

#include "controls/basic/MPanel.h"
#include "foundation/core/MValueLink.h"
#include "ui/value/MContent.h"

class MButton;
class MLayoutLeft;

// A container that folds down to its "Collapse" button. Expanded, the button
// sits left of the inner container, which holds the real children; collapsed,
// the button fills the control and the control takes no spare width. A click
// on the button also resizes the window: a collapse gives back what the last
// expansion took, or, before any, what the minimal size lost.
class MCollapsableContainer : public MContainer {
public:
    MCollapsableContainer(MControl* parent, const MString& name);
    ~MCollapsableContainer() override;

    void PrepareSizes() override;
    void Actualise() override;
    // Expands.
    void ResetState() override;

    // Assigns the link (a bound link binds the container to the owner's byte); no window resize.
    void SetCollapsed(const MValueLink& collapsed);
    bool IsCollapsedState() const { return collapsed_.GetValue() != 0; }
    MContainer* GetContainer() const { return container_; }
    MButton* GetCollapseButton() const { return button_; }
    void SetResizeWindow(bool resize) { resizeWindow_ = resize; }

private:
    void UpdateCollapsedState();
    bool OnCollapseClick(MOnClickParams* params);

    MContainer* container_ = nullptr;
    MButton* button_ = nullptr;
    MLayoutLeft* sideLayout_ = nullptr;
    bool horizontal_ = true;
    MValueLink collapsed_ {uint8_t(0)};
    bool shown_ = false;
    MContent buttonContent_;
    bool resizeWindow_ = true;
    MPoint sizeDelta_ {-1, -1};
    bool ratiosCaptured_ = false;
    MPoint collapsedRatio_;
    MPoint expandedRatio_;
};
