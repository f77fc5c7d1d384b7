/*
 * Opens progress displays: the progress window by default, or whatever a factory set through
 * MSetProgressDisplayFactory builds. The factory is held in a function-local static, and setting
 * an empty function restores the default.
 */
#include "presets/exchange/MProgressDisplay.h"

#include "foundation/text/MString.h"

namespace {

MProgressDisplayFactory& Factory()
{
    static MProgressDisplayFactory factory;
    return factory;
}

} // namespace

// The window opens in the constructor, so it shows as soon as the display exists.
MProgressWindowDisplay::MProgressWindowDisplay(MControl* parent, const MContent& info, double steps)
    : window_(parent, true, 1, MString(), info, 0.0, steps, 0.0)
{
    window_.Open();
}

void MProgressWindowDisplay::SetInfoText(int32_t line, const MContent& content)
{
    window_.SetInfoText(line, content);
}

void MProgressWindowDisplay::AdvanceProgress(double delta) { window_.AdvanceProgress(delta); }

void MProgressWindowDisplay::Hide() { window_.Hide(); }

void MSetProgressDisplayFactory(MProgressDisplayFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<MProgressDisplay> MOpenProgressDisplay(MControl* parent, const MContent& info, double steps)
{
    if (Factory())
        return Factory()(parent, info, steps);
    return std::make_unique<MProgressWindowDisplay>(parent, info, steps);
}
