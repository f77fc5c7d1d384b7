#include "presets/exchange/MProgressDisplay.h"

namespace {

class SilentProgress : public MProgressDisplay {
public:
    void SetInfoText(int32_t, const MContent&) override {}
    void AdvanceProgress(double) override {}
    void Hide() override {}
};

MProgressDisplayFactory& Factory()
{
    static MProgressDisplayFactory factory;
    return factory;
}

} // namespace

void MSetProgressDisplayFactory(MProgressDisplayFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<MProgressDisplay> MOpenProgressDisplay(MControl* parent, const MContent& info)
{
    if (Factory())
        return Factory()(parent, info);
    return std::make_unique<SilentProgress>();
}
