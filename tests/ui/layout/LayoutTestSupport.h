#pragma once

#include "tests/support/ui/UiTestSupport.h"
#include "ui/control/MControl.h"
#include "ui/layout/MLayout.h"

#include <memory>

namespace test {

// The flat style with settable layout spacings.
class SpacingStyle : public FlatStyle {
public:
    int32_t space = 4;
    int32_t gridSpace = 5;
    int32_t GetMetric(int32_t index) override
    {
        return index == 4 ? space : index == 5 ? gridSpace : FlatStyle::GetMetric(index);
    }
};

// Content of a fixed area: width × height never below it, so the plastic
// rules give numbers a reader checks by hand.
class AreaControl : public MControl {
public:
    AreaControl(MControl* parent, const char* name, int32_t area)
        : MControl(parent, MString(name)),
          area_(area)
    {
        SetPlastic(true);
    }
    int32_t ComputePlasticSize(bool, int32_t given) override
    {
        return given <= 0 ? area_ : (area_ + given - 1) / given;
    }

private:
    int32_t area_;
};

// Content that can use more room in both axes.
class GrowingControl : public MControl {
public:
    using MControl::MControl;
    uint8_t GetGrowAxes() override { return 3; }
};

class LayoutTest : public UiTest {
protected:
    LayoutTest()
    {
        auto spaced = std::make_unique<SpacingStyle>();
        spacing = spaced.get();
        style = spaced.get();
        windows.SetStyle(std::move(spaced));
    }

    // A child of the owner of the size and ratios, kept out of automatic sizing.
    static MControl* Child(MControl* owner, const char* name, MPoint size, MPoint ratio)
    {
        return Prepare(new MControl(owner, MString(name)), size, ratio);
    }
    static MControl* Prepare(MControl* control, MPoint size, MPoint ratio)
    {
        control->SetFlag(MControl::FlagGrowToMinimal, false);
        control->SetAutoDetectMinimalSize(false);
        control->SetSize(size);
        control->SetLayoutRatio(ratio);
        return control;
    }
    static MLayoutSizes Minimal(MLayout& layout, MControl* owner, MLayoutSizes sizes = {})
    {
        layout.ComputeMinimalSize(owner, sizes);
        return sizes;
    }

    SpacingStyle* spacing = nullptr;
    MControl owner {nullptr, MString("owner")};
};

// Where a layout put the control: position and size as an inclusive rectangle.
inline std::string Cell(const MControl* c)
{
    const MPoint p = c->GetPosition();
    return Text(MRect(p.x, p.y, p.x + c->GetWidth() - 1, p.y + c->GetHeight() - 1));
}

} // namespace test
