#pragma once

#include "ui/layout/MLayout.h"

#include <array>
#include <vector>

// Places its children in a table filled in reading order: each added child
// takes the next cell and a new row starts when a row is full. Fills the area
// from its top down and passes on the part below its last row.
// A child's cell data holds its column span (low 16 bits) and row span (high).
class MLayoutGrid : public MLayout {
public:
    static constexpr int32_t MaxColumns = 32;

    // The column count is kept within 1 … 32.
    MLayoutGrid(MControl* parent, int32_t columns);

    // "columns", "rows", "verticalfill" and "columnspancount".
    void LoadXmlAttributes(MXMLItem& item) override;
    // "hspan" (the cursor skips the covered cells) and "vspan".
    void LoadChildXmlAttributes(MControl* control, MXMLItem& item) override;
    // A row left without controls is removed and the cursor moves up.
    void DetachControl(MControl* control) override;
    // Puts the control in the cursor cell and moves the cursor on.
    void AddControl(MControl* control) override;
    void SetSpan(MControl* control, int32_t span, bool advance) override;
    MRect Place(MControl* owner, MRect rect) override;
    void ComputeSize(MControl* owner, MLayoutSizes& sizes, const SizeComputer& computer) override;
    uint8_t GetGrowthAxes() override;

    // Fewer columns detach the controls of the dropped ones; kept within 1 … 32.
    void SetColumns(int32_t columns);
    // Appends empty rows or removes the last ones; their controls stay attached.
    void SetRows(int32_t rows);
    // Skips a cell.
    void AdvanceCursor();
    // Null for an empty cell or one outside the table.
    MControl* GetCell(int32_t column, int32_t row) const;
    void SetVerticalFill(uint8_t fill) { verticalFill_ = fill; }
    void SetColumnSpanCount(int32_t count) { columnSpanCount_ = count; }
    int32_t GetColumns() const { return columns_; }
    int32_t GetRowCount() const { return int32_t(rows_.size()); }
    MPoint GetCursor() const { return MPoint(cursorColumn_, cursorRow_); }

private:
    struct Row {
        std::array<MControl*, MaxColumns> cells {};
        // Scratch of every pass.
        int32_t height = 0;
        int32_t ratio = 0;
        bool allPlastic = false;
    };
    struct Columns {
        std::array<int32_t, MaxColumns> width {};
        std::array<int32_t, MaxColumns> ratio {};
    };

    int32_t SpanAt(const MControl* control, int32_t column) const;
    int32_t RowSpanAt(const MControl* control, int32_t row) const;
    void EnsureCursorRow();
    void RemoveFromCells(MControl* control, bool removeEmptyRow);
    // Row heights (current or from the computer), all-plastic flags and ratios.
    void MeasureRows(const SizeComputer* computer);
    // Widens the columns a child spans to its need.
    void ShareSpan(Columns& columns, int32_t first, int32_t span, int32_t need, bool proportional,
                   const MControl* control) const;
    void ApplyColumnSpanCount(Columns& columns) const;
    void SizePlasticRows(const Columns& columns);

    int32_t columns_;
    int32_t cursorRow_ = 0;
    int32_t cursorColumn_ = 0;
    int32_t columnSpanCount_ = 0;
    uint8_t verticalFill_ = 0;
    std::vector<Row> rows_;
};
