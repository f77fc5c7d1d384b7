#pragma once

#include "foundation/core/MRect.h"
#include "foundation/events/MEvent.h"
#include "foundation/system/MSynchronizer.h"

class MControl;

// A rectangle waiting to be invalidated for one control, recorded under its own
// lock (so from any thread) and handed to the control on the next GUI tick.
class MControlInvalidator : public MEventTarget {
public:
    MControlInvalidator();
    ~MControlInvalidator() override;
    MControlInvalidator(const MControlInvalidator&) = delete;
    MControlInvalidator& operator=(const MControlInvalidator&) = delete;

    // Binds the control (null unbinds); the first binding registers with the window manager.
    void SetControl(MControl* control);
    // Adds a rectangle in the control's coordinates.
    void AddRect(const MRect& rect);
    // Invalidates the pending rectangle of the bound control and empties it.
    void Process();

private:
    bool registered_ = false;
    MControl* control_ = nullptr;
    MRect pending_;
    MLock lock_;
};
