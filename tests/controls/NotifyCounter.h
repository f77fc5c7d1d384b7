#pragma once

#include "foundation/events/MEvent.h"
#include "ui/control/MControl.h"

namespace test {

// Counts the change notifications a control posts once they are delivered.
class NotifyCounter : public MEventTarget {
public:
    explicit NotifyCounter(MControl* control)
    {
        control->NotifyEvents[MControl::NotifyChange].AddHandler(this, &NotifyCounter::OnNotify);
    }
    bool OnNotify(MOnNotifyParams*)
    {
        ++count;
        return true;
    }

    int32_t count = 0;
};

} // namespace test
