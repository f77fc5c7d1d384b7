/*
 * Scopes that lend a control a drawer, or change the shared cursor override, for their lifetime;
 * -1 is the value that means no override. The drawer scope hands a drawer the renderer made back
 * to that renderer in its destructor, and uses the member fallback otherwise.
 */
#include "ui/control/MControlScopes.h"

#include "ui/control/MControl.h"
#include "ui/window/MRenderer.h"
#include "ui/window/MWindows.h"

MControlDrawerScope::MControlDrawerScope(MControl* control)
    : control_(control),
      fallback_(control, control->GetStyle())
{
    MRenderer* renderer = control->GetRenderer();
    drawer_ = renderer ? renderer->CreateDrawer(control) : nullptr;
    if (!drawer_)
        drawer_ = &fallback_;
}

MControlDrawerScope::~MControlDrawerScope()
{
    if (drawer_ != &fallback_)
        control_->GetRenderer()->DeleteDrawer(control_, drawer_);
}

namespace {

void SetOverride(int32_t cursor)
{
    if (MWindows* windows = MWindows::Get())
        windows->SetCursorOverride(cursor);
}

} // namespace

MCursorOverrideSuspender::MCursorOverrideSuspender()
{
    if (MWindows* windows = MWindows::Get())
        saved_ = windows->GetCursorOverride();
    SetOverride(-1);
}

MCursorOverrideSuspender::~MCursorOverrideSuspender() { SetOverride(saved_); }

MWaitCursorScope::MWaitCursorScope() { SetOverride(int32_t(MStdCursor::Wait)); }
// Leaves no override, rather than the one in place before.
MWaitCursorScope::~MWaitCursorScope() { SetOverride(-1); }
