#pragma once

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

// Opens a display over the parent, showing the content as its first info
// line. The progress window installs itself here; without it the work
// shows nothing and cannot be cancelled.
using MProgressDisplayFactory
    = std::function<std::unique_ptr<MProgressDisplay>(MControl* parent, const MContent& info)>;
void MSetProgressDisplayFactory(MProgressDisplayFactory factory);
std::unique_ptr<MProgressDisplay> MOpenProgressDisplay(MControl* parent, const MContent& info);
