/*
 * Collects rectangles from AddRect under the invalidator's own lock and passes them to the bound
 * control's InvalidateRect when Process runs. Binding a non-null control registers the invalidator
 * with MWindows, and the destructor removes that registration.
 */
#include "ui/control/MControlInvalidator.h"

#include "foundation/core/MException.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindows.h"

// Each operation drops framework errors: a lost repaint request is not worth a failure.
MControlInvalidator::MControlInvalidator() { SetControl(nullptr); }

MControlInvalidator::~MControlInvalidator()
{
    try {
        if (registered_ && MWindows::Get())
            MWindows::Get()->RemoveInvalidator(this);
    } catch (const MException&) {
    }
}

void MControlInvalidator::SetControl(MControl* control)
{
    try {
        if (!registered_ && control) {
            // Set before the call, so registration is tried at most once.
            registered_ = true;
            if (MWindows::Get())
                MWindows::Get()->AddInvalidator(this);
        }
        control_ = control;
    } catch (const MException&) {
    }
}

void MControlInvalidator::AddRect(const MRect& rect)
{
    MLocker locker(&lock_);
    pending_.Union(rect);
}

void MControlInvalidator::Process()
{
    try {
        if (!control_)
            return;
        MRect rect;
        {
            MLocker locker(&lock_);
            // Taken and emptied under lock_, and invalidated only after the lock is released.
            rect = pending_;
            pending_.SetEmpty();
        }
        if (!rect.IsEmpty())
            control_->InvalidateRect(rect);
    } catch (const MException&) {
    }
}
