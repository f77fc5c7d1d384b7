#pragma once

#include "foundation/core/MRect.h"

class MControl;
class MDrawer;

// Turns a request to repaint a rectangle of a control into pixels. Every
// top-level window owns one. Rectangles are in the control's coordinates.
class MRenderer {
public:
    virtual ~MRenderer() = default;

    virtual void SetTarget(void* target) { target_ = target; }
    virtual void BeginPaint(void*) {}
    // True when the rectangle added something to the control's dirty rectangle.
    virtual bool MarkDirty(MControl* control, const MRect& rect) = 0;
    virtual void PaintControl(MControl* control, const MRect& rect) = 0;
    // A drawer for measuring or painting the control outside the paint pass.
    virtual MDrawer* CreateDrawer(MControl* control) = 0;
    virtual void DeleteDrawer(MControl* control, MDrawer* drawer);
    // The control was hidden.
    virtual void ReleaseControl(MControl*) {}
    // The control is destroyed or re-initialised after a style change.
    virtual void ForgetControl(MControl*) {}

protected:
    void* target_ = nullptr;
};

// The software renderer: every control that is not of type "empty" paints into
// a layer bitmap of its own that starts as a copy of the nearest painting
// ancestor's layer; the changed part is then copied into the back buffer.
class MRenderer_MBitmap : public MRenderer {
public:
    static constexpr uint32_t LayerTag = 'M' | 'B' << 8 | 'C' << 16 | uint32_t('P') << 24;

    bool MarkDirty(MControl* control, const MRect& rect) override;
    void PaintControl(MControl* control, const MRect& rect) override;
    MDrawer* CreateDrawer(MControl* control) override;
    void ReleaseControl(MControl* control) override;
    void ForgetControl(MControl* control) override;

private:
    bool layerGDIShortcut_ = false;
    bool clearRoot_ = true;
};

// Paints every control straight into the window's drawer.
class MRenderer_ToWindow : public MRenderer {
public:
    bool MarkDirty(MControl* control, const MRect& rect) override;
    void PaintControl(MControl* control, const MRect& rect) override;
    MDrawer* CreateDrawer(MControl* control) override;

private:
    bool passToWindow_ = true;
};
