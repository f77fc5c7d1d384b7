#pragma once

#include "controls/basic/MPanel.h"
#include "foundation/containers/MCellGrid.h"

#include <cstdint>
#include <vector>

// Lays its child controls out in a grid of cells separated by bars that the
// user drags to move the boundary between two neighbouring columns or rows.
// Stretching tracks share the free pixels in proportion to their sizes, the
// others keep their minimum. Layout, hit test and bar painting all measure
// from the layout area's top left corner. Track sizes are saved with the
// window state ("row{0}" and "columns{0}").
class MSplitter : public MPanel {
public:
    struct Cell {
        int32_t minWidth = 1;
        int32_t minHeight = 1;
        bool stretch = true;
        MControl* control = nullptr; // a child, not owned
    };
    // A weight before the first layout, afterwards pixels.
    struct Track {
        double size = 100.0;
        int32_t minimum = 1;
        bool stretch = true;
    };

    MSplitter(MControl* parent, const MString& name);
    ~MSplitter() override;

    // "background", then "columns" and "rows"; the children fill the cells row by row.
    void LoadXmlAttributes(MXMLItem& item) override;
    MPoint GetContentSize() override;
    uint8_t GetGrowAxes() override;
    void UpdateRectangles() override;
    void Paint(MDrawer& drawer) override;
    int32_t OnSystemEvent(const MSystemEvent& event) override;
    MStdCursor GetCursor(MPoint point, MCursor*& cursor) override;
    bool SaveState(MXMLItem& state) override;
    void LoadState(MXMLItem& state) override;

    // Cells that still fit keep their content.
    void SetGridSize(MPoint size);
    MPoint GetGridSize() const { return MPoint(cells_.GetColumnCount(), cells_.GetRowCount()); }
    // The control must be a child of the splitter; its layout ratios become the track weights.
    void SetCellControl(MPoint cell, MControl* control);
    MControl* GetCellControl(MPoint cell) const { return cells_.At(cell.x, cell.y).control; }
    // Whether the cell's flag changed; the tracks stretch when any of their cells does.
    bool SetCellStretch(MPoint cell, bool stretch);
    // The first cell holding the control takes its minimal outer size as its tracks' sizes.
    void FitCellToControl(MControl* control);

    const std::vector<Track>& GetColumns() const { return columns_; }
    const std::vector<Track>& GetRows() const { return rows_; }
    std::vector<Track>& Columns() { return columns_; }
    std::vector<Track>& Rows() { return rows_; }
    int32_t GetColumnSeparatorWidth();
    int32_t GetRowSeparatorHeight();
    int32_t GetDraggedColumn() const { return draggedColumn_; }
    int32_t GetDraggedRow() const { return draggedRow_; }

    // The column and row separators under a point of the control (-1 for none).
    void HitTestSeparator(MPoint point, int32_t& column, int32_t& row, bool remember);

    // One axis: the tracks share the pixels (nothing happens for none).
    static void DistributeSizes(int32_t pixels, std::vector<Track>& tracks);
    // Moves separator i to the position, keeping the two neighbours' sum.
    static void DragSeparator(int32_t position, int32_t index, int32_t separator, std::vector<Track>& tracks);

private:
    void UpdateMinimums();
    static int32_t HitTestAxis(int32_t start, int32_t point, int32_t separator, const std::vector<Track>& tracks,
                               int32_t& offset);

    MCellGrid<Cell> cells_;
    std::vector<Track> rows_;
    std::vector<Track> columns_;
    int32_t draggedColumn_ = -1;
    int32_t draggedRow_ = -1;
    int32_t grabOffsetX_ = 0;
    int32_t grabOffsetY_ = 0;
    int32_t barInset_ = 2;
};
