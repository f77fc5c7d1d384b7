#include "ui/window/MTimer.h"

#include "foundation/core/MException.h"
#include "foundation/core/MMemory.h"
#include "foundation/system/MBackgroundWindow.h"
#include "foundation/text/MTranslation.h"
#include "platform/window/WindowSystem.h"

#include <cassert>

namespace {

platform::window::WindowHandle timerWindow = nullptr;
MAtomicCounter timerCount;

} // namespace

MTimer::MTimer()
{
    // The timer window, and so every expiry, belongs to the GUI thread.
    assert(platform::window::IsGuiThread());
    if (!timerWindow) {
        timerWindow = CreateTemporaryBackgroundWindow();
        timerCount.SetToOne();
    } else {
        timerCount.Increment();
    }
}

MTimer::~MTimer()
{
    Stop();
    if (int32_t(timerCount.Decrement()) <= 0) {
        DestroyTemporaryBackgroundWindow(timerWindow);
        timerWindow = nullptr;
    }
}

void MTimer::Start(uint32_t milliseconds)
{
    Stop();
    if (!platform::window::SetTimer(timerWindow, reinterpret_cast<uintptr_t>(this), milliseconds,
                                    &TimerProcedure))
        throw MException(TranslateText("Could not set the timer."));
    running_ = true;
}

void MTimer::Stop()
{
    if (!running_)
        return;
    running_ = false;
    platform::window::KillTimer(timerWindow, reinterpret_cast<uintptr_t>(this));
}

void MTimer::OnTimer()
{
    // The timer is a part of some framework object; that object is the sender.
    TimerEvent.Fire(MOnNotifyParams(dynamic_cast<MObject*>(this)));
}

// A stopped or destroyed timer is no longer set, so no expiry reaches it.
void MTimer::TimerProcedure(platform::window::WindowHandle, uint32_t, uintptr_t id, uint32_t)
{
    reinterpret_cast<MTimer*>(id)->OnTimer();
}
