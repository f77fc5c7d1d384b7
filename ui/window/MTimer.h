#pragma once

#include "foundation/events/MEvent.h"
#include "platform/window/WindowTypes.h"

#include <cstdint>

// A periodic callback on the GUI thread, used as an additional base class.
// Every timer of the process hangs on one hidden window that lives from the
// first timer object to the last; a timer's identifier is its own address.
// Timers are started, stopped and destroyed on the GUI thread.
class MTimer {
public:
    MTimer();
    // Virtual, so that a derived timer deleted through this base is destroyed whole.
    virtual ~MTimer();
    MTimer(const MTimer&) = delete;
    MTimer& operator=(const MTimer&) = delete;

    // Restarts the period when the timer runs already. An MException when the
    // system refuses the timer; the timer is then stopped.
    void Start(uint32_t milliseconds);
    void Stop();
    bool IsRunning() const { return running_; }

    // Fires TimerEvent with this timer (as the framework object it is part of) as sender.
    virtual void OnTimer();

    MEvent<MOnNotifyParams, MHandlerNoAdditionals> TimerEvent;

private:
    static void TimerProcedure(platform::window::WindowHandle window, uint32_t message, uintptr_t id,
                               uint32_t time);

    bool running_ = false;
};
