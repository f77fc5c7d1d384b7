#pragma once

#include "controls/dialogs/MProgressWindow.h"

#include <cstdint>
#include <functional>
#include <memory>

class MContent;
class MControl;

// What long work on the GUI thread shows while it runs: info lines and a
// total progress that advances. Once the user cancelled, SetInfoText and
// AdvanceProgress throw "Processing has been cancelled.".
class MProgressDisplay {
public:
    virtual ~MProgressDisplay() = default;

    virtual void SetInfoText(int32_t line, const MContent& content) = 0;
    virtual void AdvanceProgress(double delta) = 0;
    virtual void Hide() = 0;
};

// The progress window as the display: shown at once over the parent, without
// a modal loop, with Cancel and a bar that the steps fill.
class MProgressWindowDisplay : public MProgressDisplay {
public:
    MProgressWindowDisplay(MControl* parent, const MContent& info, double steps);

    void SetInfoText(int32_t line, const MContent& content) override;
    void AdvanceProgress(double delta) override;
    void Hide() override;

    MProgressWindow& GetWindow() { return window_; }

private:
    MProgressWindow window_;
};

// Opens a display over the parent, showing the content as its first info
// line, for work of the given number of steps. Unless a factory was set
// (tests set one to watch the work), it is the progress window.
using MProgressDisplayFactory
    = std::function<std::unique_ptr<MProgressDisplay>(MControl* parent, const MContent& info, double steps)>;
void MSetProgressDisplayFactory(MProgressDisplayFactory factory);
std::unique_ptr<MProgressDisplay> MOpenProgressDisplay(MControl* parent, const MContent& info, double steps);
