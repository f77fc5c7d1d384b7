#pragma once

#include "foundation/containers/MList.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"

#include <cstdint>
#include <span>

class MControl;
class MXMLItem;

// The running totals that a control's layouts add their needs to, in order.
struct MLayoutSizes {
    int32_t extentX = 0; // strips cut from the left and right, with spacing
    int32_t extentY = 0; // strips cut from the top and bottom
    int32_t clientMinX = 0; // what the area inside the strips still needs
    int32_t clientMinY = 0;
    int32_t left = 0; // the spacing next to the inner area that the extent holds
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Places some of a control's children in a part of its area and reports how
// much room they need. The layout does not own its controls.
class MLayout : public MObject {
public:
    // The room a control takes along an axis, twice its layout border included.
    class SizeComputer {
    public:
        virtual ~SizeComputer() = default;
        virtual int32_t GetSizeX(const MControl* control) const = 0;
        virtual int32_t GetSizeY(const MControl* control) const = 0;
    };
    class CurrentSizeComputer : public SizeComputer {
    public:
        int32_t GetSizeX(const MControl* control) const override;
        int32_t GetSizeY(const MControl* control) const override;
    };
    class MinimalSizeComputer : public SizeComputer {
    public:
        int32_t GetSizeX(const MControl* control) const override;
        int32_t GetSizeY(const MControl* control) const override;
    };

    // A layout made with a parent joins its layout list and becomes its current layout.
    explicit MLayout(MControl* parent);
    // Detaches every control still attached.
    ~MLayout() override;
    MLayout(const MLayout&) = delete;
    MLayout& operator=(const MLayout&) = delete;

    virtual void LoadXmlAttributes(MXMLItem& item);
    virtual void LoadChildXmlAttributes(MControl* control, MXMLItem& item);
    virtual void AttachControl(MControl* control);
    // "Index out of range." for a control that is not attached.
    virtual void DetachControl(MControl* control);
    virtual void AddControl(MControl* control);
    virtual void RemoveControl(MControl* control);
    virtual void SetSpan(MControl* control, int32_t span, bool advance);
    // Places the children in the rectangle and answers what is left.
    virtual MRect Place(MControl* owner, MRect rect);
    virtual void ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer& computer);
    virtual void ComputeMinimalSize(MControl* owner, MLayoutSizes& sizes);
    virtual void ComputeCurrentSize(MControl* owner, MLayoutSizes& sizes);
    virtual uint8_t GetGrowthAxes();

    void InsertControl(MControl* control, int32_t index);
    void SetDefaultBorder(MPoint border);
    // The spacing between neighbouring children.
    int32_t GetSpace(bool fromFirstChild) const;
    int32_t GetGridSpace() const;
    const MList<MControl*>& GetControls() const { return controls_; }
    // The attached controls in order, for range loops.
    std::span<MControl* const> Controls() const
    {
        if (controls_.IsEmpty())
            return {};
        return {&controls_.GetItem(0), std::size_t(controls_.GetCount())};
    }
    int32_t GetLayoutSpace() const { return layoutSpace_; }
    void SetLayoutSpace(int32_t space) { layoutSpace_ = space; }

protected:
    // Layouts size children without the relayout that MControl::SetSize starts.
    static void SetControlWidth(MControl* control, int32_t width);
    static void SetControlHeight(MControl* control, int32_t height);

private:
    void Detach(MControl* control);

    MList<MControl*> controls_;
    int32_t layoutSpace_ = 0;
    int32_t defaultBorderX_ = -1;
    int32_t defaultBorderY_ = -1;
};
