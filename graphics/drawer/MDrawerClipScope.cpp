/*
 * Saves a drawer's clip when built and puts it back on Restore or destruction; SetClip narrows it
 * in between, and a narrowing that leaves nothing only marks the scope.
 */
#include "graphics/drawer/MDrawerClipScope.h"

#include "graphics/drawer/MDrawer.h"

MDrawerClipScope::MDrawerClipScope(MDrawer* drawer) : drawer_(drawer), savedClip_(drawer->GetClipRect()) {}

MDrawerClipScope::MDrawerClipScope(MDrawer* drawer, const MRect& clip, bool intersect)
    : MDrawerClipScope(drawer)
{
    SetClip(clip, intersect);
}

void MDrawerClipScope::SetClip(const MRect& clip, bool intersect)
{
    // Intersecting with the saved clip, not the current one, keeps repeated SetClip calls from
    // narrowing each other.
    const MRect wanted = intersect ? clip.GetIntersection(savedClip_) : clip;
    if (wanted.IsEmpty()) {
        isEmpty_ = 1;
        return;
    }
    drawer_->SetClipRect(wanted);
    isEmpty_ = 0;
    mustRestore_ = 1;
}

void MDrawerClipScope::Restore()
{
    if (!mustRestore_)
        return;
    drawer_->SetClipRect(savedClip_);
    mustRestore_ = 0;
}
