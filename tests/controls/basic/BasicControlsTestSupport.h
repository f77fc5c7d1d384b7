#pragma once

#include "tests/support/ui/ControlWindowTest.h"

#include <string>
#include <vector>

namespace test {

// Places a control at a fixed rectangle of its parent as an overlay, outside any layout,
// with its client rectangles up to date.
inline void PlaceOverlayAt(MControl* control, MPoint position, MPoint size)
{
    control->SetOverlayControl(true);
    control->SetPosition(position);
    control->SetFlag(MControl::FlagGrowToMinimal, false);
    control->SetAutoDetectMinimalSize(false);
    control->SetSize(size);
    control->UpdateClientRects();
}

// Records the click and notify events it is given, as "click (x,y)" and "notify".
class EventRecorder : public MEventTarget {
public:
    bool OnClick(MOnClickParams* params)
    {
        log.push_back("click (" + std::to_string(params->x) + "," + std::to_string(params->y) + ")");
        return true;
    }
    bool OnNotify(MOnNotifyParams*)
    {
        log.push_back("notify");
        return true;
    }
    template <typename Control>
    void Watch(Control* control)
    {
        control->ClickedEvent.AddHandler(this, &EventRecorder::OnClick);
        control->NotifyEvents[MControl::NotifyChange].AddHandler(this, &EventRecorder::OnNotify);
    }
    std::vector<std::string> log;
};

// A shown window of 200 x 100 whose controls the test places itself.
class BasicControlTest : public ControlWindowTest {
protected:
    BasicControlTest() : window(MakeWindow("w", MPoint(200, 100))) {}

    template <typename Control, typename... Args>
    Control* Add(MPoint position, MPoint size, Args&&... args)
    {
        auto* control = new Control(window.get(), std::forward<Args>(args)...);
        PlaceOverlayAt(control, position, size);
        return control;
    }
    void Show() { ShowWindow(window.get()); }

    std::unique_ptr<MControl> window;
};

} // namespace test
