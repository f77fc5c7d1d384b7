/*
 * Repeats clicks on a timer while the button is held: the first click fires on the press, then
 * each tick clicks at the pointer and shortens the interval by a tenth, never below the minimum.
 */
#include "controls/basic/MRepeaterButton.h"

#include <algorithm>

MRepeaterButton::MRepeaterButton(MControl* parent, const MString& name, const MContent& content)
    : MButton(parent, name, content)
{
    InitTiming(200, 40);
}

MRepeaterButton::~MRepeaterButton() = default;

void MRepeaterButton::InitTiming(int32_t initialInterval, int32_t minimumInterval)
{
    initialInterval_ = initialInterval;
    minimumInterval_ = minimumInterval;
}

void MRepeaterButton::StartRepeat(int32_t x, int32_t y)
{
    MSynchronizationLocker locker = ReadLock();
    if (HeldTwice())
        return;
    Click(x, y);
    interval_ = initialInterval_;
    Start(uint32_t(interval_));
}

void MRepeaterButton::OnTimer()
{
    MSynchronizationLocker locker = WriteLock();
    const MPoint pointer = GetMousePosition();
    Click(pointer.x, pointer.y);
    // From 200 the intervals run 180, 162, 145 and so on until 40 is reached.
    interval_ = std::max(int32_t(interval_ * 0.9), minimumInterval_);
    Start(uint32_t(interval_));
}

void MRepeaterButton::StopRepeat()
{
    MSynchronizationLocker locker = ReadLock();
    if (!HeldTwice())
        Stop();
}
