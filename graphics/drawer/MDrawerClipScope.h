#pragma once

#include "foundation/core/MRect.h"

#include <cstdint>

class MDrawer;

// Narrows a drawer's clip for the life of the scope and restores the clip it
// found. A narrowing that leaves nothing marks the scope empty and leaves the
// drawer alone; painters then skip their drawing.
class MDrawerClipScope {
public:
    explicit MDrawerClipScope(MDrawer* drawer);
    MDrawerClipScope(MDrawer* drawer, const MRect& clip, bool intersect);
    MDrawerClipScope(const MDrawerClipScope&) = delete;
    MDrawerClipScope& operator=(const MDrawerClipScope&) = delete;
    ~MDrawerClipScope() { Restore(); }

    // clip, or clip within the saved clip when intersect is true.
    void SetClip(const MRect& clip, bool intersect);
    bool IsEmpty() const { return isEmpty_ != 0; }
    void Restore();

private:
    MDrawer* drawer_;
    MRect savedClip_;
    uint8_t isEmpty_ = 0;
    uint8_t mustRestore_ = 0;
};
