#pragma once

#include "tests/support/ui/UiTestSupport.h"
#include "ui/control/MControl.h"

#include <string>
#include <vector>

namespace test {

// A control that logs the events it handles itself (kind and its id) into a
// shared log and answers as told.
class LoggingControl : public MControl {
public:
    LoggingControl(MControl* parent, const char* name, std::vector<std::string>* log)
        : MControl(parent, MString(name)),
          log_(log)
    {
    }

    int32_t answer = 0;
    int32_t helpCalls = 0;

    int32_t OnSystemEvent(const MSystemEvent& event) override
    {
        if (log_)
            log_->push_back(GetId().ToUTF8() + ":" + std::to_string(event.kind));
        const int32_t base = MControl::OnSystemEvent(event);
        return answer ? answer : base;
    }
    void ShowHelp(int32_t, MControl*) override { ++helpCalls; }

private:
    std::vector<std::string>* log_;
};

// Places a child at a fixed rectangle outside any layout.
inline void PlaceAt(MControl* control, MPoint position, MPoint size)
{
    control->SetPosition(position);
    control->SetFlag(MControl::FlagGrowToMinimal, false);
    control->SetAutoDetectMinimalSize(false);
    control->SetSize(size);
}

} // namespace test
