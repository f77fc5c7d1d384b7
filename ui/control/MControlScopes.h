#pragma once

#include "graphics/drawer/MDrawerToMBitmap.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <cstdint>

class MControl;
class MDrawer;

// Lends a control a drawer outside the paint pass: its window renderer's, or
// one over the control's style when the window has no renderer yet.
class MControlDrawerScope {
public:
    explicit MControlDrawerScope(MControl* control);
    ~MControlDrawerScope();
    MControlDrawerScope(const MControlDrawerScope&) = delete;
    MControlDrawerScope& operator=(const MControlDrawerScope&) = delete;

    MDrawer& GetDrawer() { return *drawer_; }

private:
    MControl* control_;
    MDrawerUsingStyle<MDrawerToMBitmap> fallback_;
    MDrawer* drawer_ = nullptr;
};

// Clears the window manager's cursor override for a block (modal dialogs),
// then restores it.
class MCursorOverrideSuspender {
public:
    MCursorOverrideSuspender();
    ~MCursorOverrideSuspender();
    MCursorOverrideSuspender(const MCursorOverrideSuspender&) = delete;
    MCursorOverrideSuspender& operator=(const MCursorOverrideSuspender&) = delete;

private:
    int32_t saved_ = -1;
};

// Shows the wait cursor on every window for a block.
class MWaitCursorScope {
public:
    MWaitCursorScope();
    ~MWaitCursorScope();
    MWaitCursorScope(const MWaitCursorScope&) = delete;
    MWaitCursorScope& operator=(const MWaitCursorScope&) = delete;
};
