#pragma once

#include "controls/basic/MButton.h"
#include "ui/window/MTimer.h"

// A button that clicks while it is held, by the mouse or by Enter: at once,
// then after 200 ms and ever faster down to one click every 40 ms. Its
// release does not click.
class MRepeaterButton : public MButton, public MTimer {
public:
    MRepeaterButton(MControl* parent, const MString& name, const MContent& content);
    ~MRepeaterButton() override;

    void OnPress(int32_t x, int32_t y) override { StartRepeat(x, y); }
    void OnKeyPress(int32_t x, int32_t y) override { StartRepeat(x, y); }
    void OnRelease(int32_t, int32_t) override { StopRepeat(); }
    void OnKeyRelease(int32_t, int32_t) override { StopRepeat(); }
    // Clicks at the pointer and shortens the interval.
    void OnTimer() override;

    void InitTiming(int32_t initialInterval, int32_t minimumInterval);

private:
    void StartRepeat(int32_t x, int32_t y);
    void StopRepeat();
    // Whether the mouse and Enter both hold the button: the other input started it already.
    bool HeldTwice() const { return GetFlag(FlagHeldByMouse) && GetFlag(FlagHeldByKey); }

    int32_t interval_ = 0;
    int32_t minimumInterval_ = 40;
    int32_t initialInterval_ = 200;
};
