#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// A two-dimensional array of cells addressed by (column, row). Resizing keeps
// the cells that still fit; new cells are default-constructed.
template <typename Cell>
class MCellGrid {
public:
    int32_t GetColumnCount() const { return columns_; }
    int32_t GetRowCount() const { return int32_t(rows_.size()); }
    // No range check.
    Cell& At(int32_t column, int32_t row) { return rows_[size_t(row)][size_t(column)]; }
    const Cell& At(int32_t column, int32_t row) const { return rows_[size_t(row)][size_t(column)]; }

    // Negative sizes count as 0.
    void Resize(int32_t columns, int32_t rows)
    {
        columns = std::max(columns, 0);
        rows = std::max(rows, 0);
        if (columns == columns_ && rows == GetRowCount())
            return;
        rows_.resize(size_t(rows));
        for (std::vector<Cell>& row : rows_)
            row.resize(size_t(columns));
        columns_ = columns;
    }
    void Clear()
    {
        rows_.clear();
        rows_.shrink_to_fit();
        columns_ = 0;
    }

private:
    std::vector<std::vector<Cell>> rows_;
    int32_t columns_ = 0;
};
