#pragma once

#include "ui/layout/MLayout.h"

// The stacking shared by the side and client layouts: children with a ratio
// along the stack share the free length, the others keep their extent, and
// the spacing separates neighbours. A child's cell data is its extra space.
class MLayoutSideBase : public MLayout {
public:
    struct Thickness {
        int32_t size = 0;
        int32_t count = 0; // visible children
    };
    struct StackSums {
        int64_t ratioSum = 0; // 64 bits: large ratios add up without overflow
        int32_t fixedSum = 0; // kept extents, extra spaces and spacing
        int32_t plasticRatioSum = 0; // plastic extents of stretching children
        int32_t plasticFixedSum = 0; // plastic extents of the others
        int32_t count = 0;
    };

    using MLayout::MLayout;

    // "space": the child's extra space after it.
    void LoadChildXmlAttributes(MControl* control, MXMLItem& item) override;

    // A column stacks along y, a row along x.
    Thickness GetColumnWidth(const SizeComputer& computer) const { return GetThickness(true, computer); }
    Thickness GetRowHeight(const SizeComputer& computer) const { return GetThickness(false, computer); }
    StackSums SumColumn(int32_t width, const SizeComputer& computer) { return Sum(true, width, computer); }
    StackSums SumRow(int32_t height, const SizeComputer& computer) { return Sum(false, height, computer); }
    void PlaceColumn(int32_t fixed, int64_t ratioSum, MRect rect) { PlaceStack(true, fixed, ratioSum, rect); }
    void PlaceRow(int32_t fixed, int64_t ratioSum, MRect rect) { PlaceStack(false, fixed, ratioSum, rect); }
    // The smallest length in which every stretching child gets its own extent.
    int32_t GetColumnLength(int32_t fixed, int64_t ratioSum, const SizeComputer& computer) const
    {
        return GetLength(true, fixed, ratioSum, computer);
    }
    int32_t GetRowLength(int32_t fixed, int64_t ratioSum, const SizeComputer& computer) const
    {
        return GetLength(false, fixed, ratioSum, computer);
    }

protected:
    Thickness GetThickness(bool column, const SizeComputer& computer) const;
    StackSums Sum(bool column, int32_t thickness, const SizeComputer& computer);
    void PlaceStack(bool column, int32_t fixed, int64_t ratioSum, MRect rect);
    int32_t GetLength(bool column, int32_t fixed, int64_t ratioSum, const SizeComputer& computer) const;
};

// Stacks its children in a strip along one edge of the area and passes the
// rest on: a column at the left or right, a row at the top or bottom.
class MLayoutSide : public MLayoutSideBase {
public:
    enum Direction : int32_t { Left, Right, Top, Bottom };

    MLayoutSide(MControl* parent, int32_t direction) : MLayoutSideBase(parent), direction_(direction) {}

    // "Invalid side-layout direction." for a direction outside the four.
    MRect Place(MControl* owner, MRect rect) override;
    void ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer& computer) override;
    void ComputeMinimalSize(MControl* owner, MLayoutSizes& sizes) override;
    uint8_t GetGrowthAxes() override;

private:
    bool IsColumn() const { return direction_ == Left || direction_ == Right; }
    // The only child when it is visible and plastic.
    MControl* GetSinglePlasticChild() const;

    int32_t direction_;
};

class MLayoutLeft : public MLayoutSide {
public:
    explicit MLayoutLeft(MControl* parent) : MLayoutSide(parent, Left) {}
};

class MLayoutRight : public MLayoutSide {
public:
    explicit MLayoutRight(MControl* parent) : MLayoutSide(parent, Right) {}
};

class MLayoutTop : public MLayoutSide {
public:
    explicit MLayoutTop(MControl* parent) : MLayoutSide(parent, Top) {}
};

class MLayoutBottom : public MLayoutSide {
public:
    explicit MLayoutBottom(MControl* parent) : MLayoutSide(parent, Bottom) {}
};

// Stacks its children across the whole remaining area, a row or a column,
// and leaves nothing for later layouts.
class MLayoutClient : public MLayoutSideBase {
public:
    enum Direction : int32_t { Horizontal, Vertical };

    MLayoutClient(MControl* parent, int32_t direction) : MLayoutSideBase(parent), direction_(direction) {}

    MRect Place(MControl* owner, MRect rect) override;
    void ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer& computer) override;
    uint8_t GetGrowthAxes() override;

private:
    int32_t direction_;
};

class MLayoutHorizontal : public MLayoutClient {
public:
    explicit MLayoutHorizontal(MControl* parent) : MLayoutClient(parent, Horizontal) {}
};

class MLayoutVertical : public MLayoutClient {
public:
    explicit MLayoutVertical(MControl* parent) : MLayoutClient(parent, Vertical) {}
};
