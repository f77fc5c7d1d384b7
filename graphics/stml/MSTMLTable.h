#pragma once

#include "graphics/stml/MSTMLItem.h"

// A cell of a one-row table: a container with padding, border and vertical placement.
class MSTMLTableCell : public MSTMLContainer {
public:
    MSTMLTableCell() = default;
    MSTMLTableCell(const MSTMLTableCell&) = default;

    MSTMLItem* Clone() const override { return new MSTMLTableCell(*this); }
    int32_t Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight) override;
    int32_t MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed) override;
    int32_t GetMinWidth(const MSTMLRenderContext& context) override;
    int32_t GetMinHeight(const MSTMLRenderContext& context) override;
    void Paint(const MSTMLRenderContext& context, MRect r, bool invert) override;

    // "width", "padding", "borderalpha" (hexadecimal), "border", "valign",
    // "autosize" and the background attributes.
    void ParseAttributes(const MSTMLAttributes& attributes);
    int32_t GetInset() const { return padding + border; }
    // A share of the row in percent, as opposed to a fixed or natural width.
    bool IsPercentage() const { return !autosize && !width.IsAbsolute(); }

    int32_t cellWidth = 0;
    MSTMLSize width {MSTMLSize::Percent, 0, 0};
    int16_t padding = 2;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int32_t valign = MSTMLPlaceStart;
    bool autosize = false;
};

// Cells left to right sharing the row's width.
class MSTMLTableRow : public MSTMLItem {
public:
    MSTMLTableRow() = default;
    MSTMLTableRow(const MSTMLTableRow& other);

    MSTMLItem* Clone() const override { return new MSTMLTableRow(*this); }
    int32_t Layout(const MSTMLRenderContext& context, int32_t width, int32_t availableHeight) override;
    int32_t MeasureHeight(const MSTMLRenderContext& context, int32_t width, int32_t& widthUsed) override;
    int32_t GetMinWidth(const MSTMLRenderContext& context) override;
    int32_t GetMinHeight(const MSTMLRenderContext& context) override;
    void Paint(const MSTMLRenderContext& context, MRect r, bool invert) override;
    bool IsMultiLine() const override;
    void AppendPlainText(MString& text) const override;

    // "height", "padding", "borderalpha" (hexadecimal), "border", "cellspaces".
    void ParseAttributes(const MSTMLAttributes& attributes);
    int32_t GetInset() const { return padding + border; }

    // The total of the autosize and absolute cell widths; shares out the percentage left.
    int32_t ComputeFixedWidths(const MSTMLRenderContext& context);
    void DistributePercent(int32_t percentSum, int32_t unset);
    void ComputeWidths(const MSTMLRenderContext& context, int32_t available);

    MList<MSTMLTableCell, MListOwnsItems> cells;
    MSTMLSize heightValue;
    int16_t padding = 0;
    uint8_t borderAlpha = 255;
    int16_t border = 0;
    int16_t cellSpacing = 0;

private:
    // Spacing between the cells and the row's inset on both sides.
    int64_t GetSpacing() const;
};
