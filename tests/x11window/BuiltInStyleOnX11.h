#pragma once

// The built-in style at factor 1.0 on the started X11 back-end, as the
// application module sets it up, and the screen's viewable top-level windows.

#include "foundation/app/MModule.h"
#include "graphics/font/MFontEngine.h"
#include "ui/window/MWindows.h"

#include <X11/Xlib.h>

#include <set>

namespace test::x11 {

struct BuiltInStyleOnX11 {
    BuiltInStyleOnX11()
    {
        MInitFontEngine();
        MGetWindowsSwitches() = MWindowsSwitches();
        MGetWindowsSwitches().openGL = false;
        MLoadGlobalResources(module);
        windows.Initialize(&module);
        MWindows::SetGlobal(&windows);
    }
    ~BuiltInStyleOnX11()
    {
        MWindows::SetGlobal(nullptr);
        MGetWindowsSwitches() = MWindowsSwitches();
    }
    MModule module;
    MWindows windows;
};

inline std::set<Window> ViewableTopLevelWindows(Display* display)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::set<Window> found;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found.insert(children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace test::x11
