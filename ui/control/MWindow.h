#pragma once

#include "ui/control/MControl.h"

// A control made a top-level window at construction.
class MWindow : public MControl {
public:
    // Without parent, then a native window of 1 x 1 at (0, 0) in the task bar.
    MWindow(MControl* owner, const MString& name, const MString& title);
};

// The popup window that hosts a menu: closes on Escape and on losing the focus.
class MWindowMenu : public MWindow {
public:
    explicit MWindowMenu(const MString& name);

    // Opens the menu at the mouse, inside the work area there, and runs it
    // modally for the owner; the modal result.
    int32_t ShowAtMouse(MControl* owner);
};
