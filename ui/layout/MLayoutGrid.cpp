/*
 * Implements a grid layout whose controls fill cells row by row from a cursor; each control's
 * column and row spans are packed into its cell data as two 16-bit halves. Place and ComputeSize
 * share one pipeline: MeasureRows sets row heights, single-span cells give column widths and
 * ratios, ShareSpan spreads spanning cells over their columns, ApplyColumnSpanCount evens out
 * column classes, ratio columns get their shares, and SizePlasticRows sizes all-plastic rows from
 * the final widths. Place then positions every cell, while ComputeSize adds the totals to
 * MLayoutSizes.
 */
#include "ui/layout/MLayoutGrid.h"

#include "foundation/xml/MXMLItem.h"
#include "ui/control/MControl.h"
#include "ui/layout/MLayoutShare.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace {

// The low half holds the column span and the high half the row span, each read as signed: data
// 0x00020003 gives column span 3 and row span 2.
int32_t ColumnSpan(const MControl* control) { return int16_t(control->GetLayoutCellData() & 0xFFFF); }
int32_t RowSpan(const MControl* control) { return int16_t(control->GetLayoutCellData() >> 16); }

void SetColumnSpan(MControl* control, int32_t span)
{
    // The span is cut to 16 bits and the row span half is kept.
    control->SetLayoutCellData((control->GetLayoutCellData() & 0xFFFF0000u) | uint16_t(span));
}

void SetRowSpan(MControl* control, int32_t span)
{
    control->SetLayoutCellData((control->GetLayoutCellData() & 0xFFFFu) | uint32_t(uint16_t(span)) << 16);
}

bool IsPlastic(const MControl* control) { return control->GetFlag(MControl::FlagPlastic); }

int32_t OwnWidth(const MControl* control) { return control->GetWidth() + 2 * control->GetLayoutBorder().x; }

} // namespace

// The column count is clamped to 1 … MaxColumns, so 0 becomes 1.
MLayoutGrid::MLayoutGrid(MControl* parent, int32_t columns)
    : MLayout(parent),
      columns_(std::clamp(columns, 1, MaxColumns))
{
}

void MLayoutGrid::LoadXmlAttributes(MXMLItem& item)
{
    MLayout::LoadXmlAttributes(item);
    // Columns are set before rows, each defaulting to its current value.
    if (item.HasAttribute(MString("columns")))
        SetColumns(item.GetAttribute(MString("columns"), columns_));
    if (item.HasAttribute(MString("rows")))
        SetRows(item.GetAttribute(MString("rows"), GetRowCount()));
    verticalFill_ = uint8_t(item.GetAttribute(MString("verticalfill"), int(verticalFill_)));
    columnSpanCount_ = item.GetAttribute(MString("columnspancount"), columnSpanCount_);
}

void MLayoutGrid::LoadChildXmlAttributes(MControl* control, MXMLItem& item)
{
    if (item.HasAttribute(MString("hspan")))
        SetSpan(control, item.GetAttribute(MString("hspan"), 1), true);
    if (item.HasAttribute(MString("vspan")))
        SetRowSpan(control, item.GetAttribute(MString("vspan"), 1));
}

void MLayoutGrid::SetSpan(MControl* control, int32_t span, bool advance)
{
    // The cursor moves span - 1 cells; after AddControl has passed the control's own cell this
    // skips the rest it covers: span 3 added at column 1 of 4 leaves the cursor at column 0 of the
    // next row.
    SetColumnSpan(control, span);
    // A span covers at most one row's columns: a larger one (from XML, say)
    // must not walk the cursor through rows without end.
    if (advance)
        for (int32_t i = 1; i < std::min(span, MaxColumns); ++i)
            AdvanceCursor();
}

// Rows that "rows" removed may leave the cursor further down: the rows up to
// it are appended.
void MLayoutGrid::EnsureCursorRow()
{
    if (cursorRow_ < GetRowCount())
        return;
    // Adds empty rows through the cursor row, which starts at column 0: 2 rows with the cursor at
    // row 4 give 5 rows.
    rows_.resize(std::size_t(cursorRow_) + 1);
    cursorColumn_ = 0;
}

void MLayoutGrid::AdvanceCursor()
{
    EnsureCursorRow();
    if (++cursorColumn_ >= columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
    }
}

void MLayoutGrid::AddControl(MControl* control)
{
    EnsureCursorRow();
    // The cursor cell takes the new control, and one already there is replaced.
    MControl*& cell = rows_[std::size_t(cursorRow_)].cells[std::size_t(cursorColumn_)];
    if (cell) {
        // The row keeps its place even when this empties it.
        MLayout::DetachControl(cell);
        RemoveFromCells(cell, false);
    }
    rows_[std::size_t(cursorRow_)].cells[std::size_t(cursorColumn_)] = control;
    AttachControl(control);
    // Spans become 1 x 1 without moving the cursor, which then steps one cell and wraps to the
    // next row at the last column.
    SetSpan(control, 1, false);
    SetRowSpan(control, 1);
    if (++cursorColumn_ >= columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
    }
}

void MLayoutGrid::DetachControl(MControl* control)
{
    MLayout::DetachControl(control);
    // A row that this leaves empty is erased.
    RemoveFromCells(control, true);
}

void MLayoutGrid::RemoveFromCells(MControl* control, bool removeEmptyRow)
{
    for (auto row = rows_.begin(); row != rows_.end(); ++row) {
        // Only the first columns_ cells of a row are searched, and only the first match is cleared
        // before the search stops.
        const auto end = row->cells.begin() + columns_;
        const auto cell = std::find(row->cells.begin(), end, control);
        if (cell == end)
            continue;
        *cell = nullptr;
        // Erasing shifts the later rows up, and the cursor row drops by one, not below 0,
        // whichever row was erased.
        if (removeEmptyRow && std::all_of(row->cells.begin(), end, [](MControl* c) { return !c; })) {
            rows_.erase(row);
            cursorRow_ = std::max(0, cursorRow_ - 1);
        }
        return;
    }
}

void MLayoutGrid::SetColumns(int32_t columns)
{
    // Narrowing detaches the controls in the dropped columns and clears those cells: going from 4
    // to 2 columns detaches columns 2 and 3 of every row.
    columns = std::clamp(columns, 1, MaxColumns);
    for (Row& row : rows_)
        for (int32_t i = columns; i < columns_; ++i)
            if (MControl*& cell = row.cells[std::size_t(i)])
                MLayout::DetachControl(std::exchange(cell, nullptr));
    columns_ = columns;
    // A cursor beyond the new width wraps to the start of the next row.
    if (cursorColumn_ >= columns_) {
        cursorColumn_ = 0;
        ++cursorRow_;
    }
}

// A negative count gives no rows.
void MLayoutGrid::SetRows(int32_t rows) { rows_.resize(std::size_t(std::max(0, rows))); }

MControl* MLayoutGrid::GetCell(int32_t column, int32_t row) const
{
    // Any column or row outside the grid gives null.
    if (column < 0 || column >= columns_ || row < 0 || row >= GetRowCount())
        return nullptr;
    return rows_[std::size_t(row)].cells[std::size_t(column)];
}

int32_t MLayoutGrid::SpanAt(const MControl* control, int32_t column) const
{
    // The span is cut at the grid's right edge: span 3 at column 2 of 4 gives 2.
    return std::min(ColumnSpan(control), columns_ - column);
}

int32_t MLayoutGrid::RowSpanAt(const MControl* control, int32_t row) const
{
    return std::min(RowSpan(control), GetRowCount() - row);
}

void MLayoutGrid::MeasureRows(const SizeComputer* computer)
{
    for (Row& row : rows_) {
        // A row's height is that of its tallest visible single-row control, borders included, and
        // row-spanning controls are skipped. allPlastic stays true only when every counted control
        // is plastic, or when none is counted. With a computer, heights come from it and ratios
        // stay 0; without one, heights are current and the largest y ratio is kept.
        row.allPlastic = true;
        row.height = 0;
        row.ratio = 0;
        for (int32_t i = 0; i < columns_; ++i) {
            const MControl* c = row.cells[std::size_t(i)];
            if (!c || !c->IsVisible() || RowSpan(c) > 1)
                continue;
            if (!IsPlastic(c))
                row.allPlastic = false;
            const int32_t height
                = computer ? computer->GetSizeY(c) : c->GetHeight() + 2 * c->GetLayoutBorder().y;
            row.height = std::max(row.height, height);
            if (!computer)
                row.ratio = std::max(row.ratio, c->GetLayoutRatio().y);
        }
    }
}

void MLayoutGrid::ShareSpan(Columns& columns, int32_t first, int32_t span, int32_t need, bool proportional,
                            const MControl* control) const
{
    // Widths are summed up to the first ratio column in the span, which stops the sum.
    int32_t sum = 0;
    int32_t ratioColumn = -1;
    for (int32_t k = first; k < first + span; ++k) {
        sum += columns.width[std::size_t(k)];
        if (columns.ratio[std::size_t(k)] != 0) {
            ratioColumn = k;
            break;
        }
    }
    // With a ratio column in the span and a sum still short of need, each ratio column becomes at
    // least its LayoutShare of need minus the widths of the non-ratio columns.
    if (ratioColumn >= 0) {
        if (sum >= need)
            return;
        int64_t ratioSum = 0;
        int32_t rest = need;
        for (int32_t k = first; k < first + span; ++k) {
            ratioSum += columns.ratio[std::size_t(k)];
            if (columns.ratio[std::size_t(k)] == 0)
                rest -= columns.width[std::size_t(k)];
        }
        for (int32_t k = first; k < first + span; ++k)
            if (const int32_t ratio = columns.ratio[std::size_t(k)])
                columns.width[std::size_t(k)]
                    = std::max(columns.width[std::size_t(k)], LayoutShare(ratio, rest, ratioSum));
        return;
    }
    if (sum >= need)
        return;
    int32_t extra = need - sum;
    // Without proportion the extra is split evenly with the remainder to the first column: 10 over
    // 3 columns adds 3 to each of the last two and 4 to the first.
    if (!proportional) {
        const int32_t each = extra / span;
        for (int32_t k = first + 1; k < first + span; ++k)
            columns.width[std::size_t(k)] += each;
        columns.width[std::size_t(first)] += extra - (span - 1) * each;
    } else if (sum == 0) {
        // With no width at all, the first column takes the whole need and at least the control's x
        // ratio.
        columns.width[std::size_t(first)] = need;
        columns.ratio[std::size_t(first)]
            = std::max(columns.ratio[std::size_t(first)], control->GetLayoutRatio().x);
    } else {
        // In proportion to the widths the columns already have.
        int32_t remaining = sum;
        // Each column's share is weighted by its width; remaining and extra both shrink as columns
        // are served.
        for (int32_t k = first; k < first + span && remaining > 0; ++k) {
            const int32_t width = columns.width[std::size_t(k)];
            const int32_t add = LayoutShare(width, extra, remaining);
            remaining -= width;
            columns.width[std::size_t(k)] += add;
            extra -= add;
        }
    }
}

void MLayoutGrid::ApplyColumnSpanCount(Columns& columns) const
{
    // Columns are grouped by index modulo columnSpanCount_: 2 with 6 columns gives classes {0,2,4}
    // and {1,3,5}. In a class that mixes ratio and non-ratio columns, its ratio columns lose their
    // ratio and take the class's widest width; a count of 0 or less, or of at least the column
    // count, turns this off.
    const int32_t classes = columnSpanCount_;
    if (classes <= 0 || classes >= columns_)
        return;
    for (int32_t c = 0; c < classes; ++c) {
        int32_t maxRatio = INT32_MIN, minRatio = INT32_MAX, maxWidth = INT32_MIN;
        for (int32_t i = c; i < columns_; i += classes) {
            maxRatio = std::max(maxRatio, columns.ratio[std::size_t(i)]);
            minRatio = std::min(minRatio, columns.ratio[std::size_t(i)]);
            maxWidth = std::max(maxWidth, columns.width[std::size_t(i)]);
        }
        if (maxRatio <= 0 || minRatio > 0)
            continue;
        for (int32_t i = c; i < columns_; i += classes)
            if (columns.ratio[std::size_t(i)] > 0) {
                columns.ratio[std::size_t(i)] = 0;
                columns.width[std::size_t(i)] = maxWidth;
            }
    }
}

void MLayoutGrid::SizePlasticRows(const Columns& columns)
{
    // Only all-plastic rows are resized, to the largest plastic height of their visible single-row
    // plastic cells at that column's width.
    for (Row& row : rows_) {
        if (!row.allPlastic)
            continue;
        row.height = 0;
        for (int32_t i = 0; i < columns_; ++i) {
            MControl* c = row.cells[std::size_t(i)];
            if (c && c->IsVisible() && IsPlastic(c) && RowSpan(c) <= 1)
                row.height = std::max(row.height, c->GetPlasticSize(false, columns.width[std::size_t(i)]));
        }
    }
}

MRect MLayoutGrid::Place(MControl*, MRect rect)
{
    // Rows are spaced by the first child's layout space, columns by the grid space.
    const int32_t rowGap = GetSpace(true);
    const int32_t columnGap = GetGridSpace();
    MeasureRows(nullptr);

    // Free height is the rect height less the fixed rows and the gaps between counted rows; ratio
    // rows share the rest in order, each share coming off both free and ratioSum. Height 200 with
    // one fixed row of 40, two ratio rows and gap 5 leaves 200 - 40 - 10 = 150.
    if (verticalFill_) {
        int64_t free = rect.GetHeight();
        int64_t ratioSum = 0;
        int32_t count = 0;
        for (const Row& row : rows_) {
            if (row.ratio != 0) {
                ratioSum += row.ratio;
                ++count;
            } else if (row.height > 0) {
                free -= row.height;
                ++count;
            }
        }
        free -= int64_t(count - 1) * rowGap;
        for (Row& row : rows_)
            if (row.ratio != 0) {
                row.height = LayoutShare(row.ratio, free, ratioSum);
                free -= row.height;
                ratioSum -= row.ratio;
            }
    }

    Columns columns;
    // All-plastic rows are skipped here; a spanning cell only marks the column, a plastic cell
    // gives its width at the row's height, a fixed cell its own width and a ratio cell its ratio.
    for (int32_t i = 0; i < columns_; ++i) {
        int32_t width = 0, ratio = 0;
        bool spanned = false;
        for (const Row& row : rows_) {
            MControl* c = row.cells[std::size_t(i)];
            if (row.allPlastic || !c)
                continue;
            if (SpanAt(c, i) > 1)
                spanned = true;
            else if (IsPlastic(c))
                width = std::max(width, c->GetPlasticSize(true, row.height));
            else if (c->GetLayoutRatio().x == 0)
                width = std::max(width, OwnWidth(c));
            else
                ratio = std::max(ratio, c->GetLayoutRatio().x);
        }
        // A column with no width or ratio also gets ratio 100 when a spanning cell starts in it.
        if (width == 0 && ratio == 0 && (spanned || (i > 0 && columns.width[std::size_t(i - 1)] > 0)))
            ratio = 100; // an empty column after a used one takes free width
        columns.width[std::size_t(i)] = width;
        columns.ratio[std::size_t(i)] = ratio;
    }

    // Spanning cells with a zero x ratio spread their need evenly over their columns; spanning
    // ratio cells add nothing here.
    for (int32_t i = 0; i < columns_; ++i)
        for (const Row& row : rows_) {
            MControl* c = row.cells[std::size_t(i)];
            if (!c || c->GetLayoutRatio().x != 0 || SpanAt(c, i) <= 1)
                continue;
            const int32_t need = IsPlastic(c) ? c->GetPlasticSize(true, row.height) : OwnWidth(c);
            ShareSpan(columns, i, SpanAt(c, i), need, false, c);
        }

    ApplyColumnSpanCount(columns);

    // Free width is the rect width less the gaps and the fixed columns: 300 wide with 3 columns,
    // gap 10 and 80 fixed gives 200. Ratio columns then take their shares in order, never narrower
    // than their own width.
    int64_t free = int64_t(rect.GetWidth()) - int64_t(columns_ - 1) * columnGap;
    int64_t ratioSum = 0;
    for (int32_t i = 0; i < columns_; ++i) {
        if (columns.ratio[std::size_t(i)] == 0)
            free -= columns.width[std::size_t(i)];
        ratioSum += columns.ratio[std::size_t(i)];
    }
    for (int32_t i = 0; i < columns_; ++i) {
        const int32_t ratio = columns.ratio[std::size_t(i)];
        if (ratio <= 0)
            continue;
        const int32_t width = std::max(columns.width[std::size_t(i)], LayoutShare(ratio, free, ratioSum));
        free -= width;
        ratioSum -= ratio;
        columns.width[std::size_t(i)] = width;
    }

    // Plastic rows are sized only now that the column widths are final.
    SizePlasticRows(columns);

    // Rows of no height take neither space nor gap; a row-spanning cell adds the following rows'
    // heights and the gaps between them, and x advances by every column whether or not it holds a
    // control.
    int32_t y = rect.y1;
    for (int32_t j = 0; j < GetRowCount(); ++j) {
        const Row& row = rows_[std::size_t(j)];
        if (row.height <= 0)
            continue;
        int32_t x = rect.x1;
        for (int32_t i = 0; i < columns_; ++i) {
            if (MControl* c = row.cells[std::size_t(i)]) {
                const int32_t span = SpanAt(c, i);
                const int32_t rowSpan = RowSpanAt(c, j);
                int32_t w = (span - 1) * columnGap;
                for (int32_t k = i; k < i + span; ++k)
                    w += columns.width[std::size_t(k)];
                int32_t h = (rowSpan - 1) * rowGap;
                for (int32_t k = j; k < j + rowSpan; ++k)
                    h += rows_[std::size_t(k)].height;
                c->PlaceInCell(MRect(x, y, x + w - 1, y + h - 1));
            }
            x += columns.width[std::size_t(i)] + columnGap;
        }
        y += row.height + rowGap;
    }
    // The area below the last placed row, its gap included.
    return MRect(rect.x1, y, rect.x2, rect.y2);
}

void MLayoutGrid::ComputeSize(MControl*, MLayoutSizes& sizes, const SizeComputer& computer)
{
    const int32_t rowGap = GetSpace(true);
    const int32_t columnGap = GetGridSpace();
    MeasureRows(&computer);

    Columns columns;
    // count counts visible cells in rows that are not all plastic; with none, sizes stay
    // untouched.
    int32_t count = 0;
    for (int32_t i = 0; i < columns_; ++i) {
        int32_t width = 0, ratio = 0;
        for (const Row& row : rows_) {
            MControl* c = row.cells[std::size_t(i)];
            if (row.allPlastic || !c || !c->IsVisible())
                continue;
            ++count;
            // Spanning cells count toward count but are measured in the next pass.
            if (SpanAt(c, i) > 1)
                continue;
            if (IsPlastic(c)) {
                width = std::max(width, c->GetPlasticSize(true, row.height));
            } else {
                width = std::max(width, computer.GetSizeX(c));
                ratio = std::max(ratio, c->GetLayoutRatio().x);
            }
        }
        columns.width[std::size_t(i)] = width;
        columns.ratio[std::size_t(i)] = ratio;
    }
    if (count == 0)
        return;

    // Visible spanning cells spread their computed width in proportion to the columns' widths.
    for (int32_t i = 0; i < columns_; ++i)
        for (const Row& row : rows_) {
            const MControl* c = row.cells[std::size_t(i)];
            if (!row.allPlastic && c && c->IsVisible() && SpanAt(c, i) > 1)
                ShareSpan(columns, i, SpanAt(c, i), computer.GetSizeX(c), true, c);
        }

    // Ratio columns keep their proportions, none narrower than it needs.
    int64_t ratioSum = 0;
    for (int32_t i = 0; i < columns_; ++i)
        ratioSum += columns.ratio[std::size_t(i)];
    // full is the total at which every ratio column meets its width in proportion: ratios 1 and 3
    // with widths 50 and 90 give max(50 * 4 / 1, 90 * 4 / 3) = 200, and each then gets its
    // LayoutShare of 200.
    int64_t full = 0;
    for (int32_t i = 0; i < columns_; ++i)
        if (const int32_t ratio = columns.ratio[std::size_t(i)]; ratio > 0)
            full = std::max(full, int64_t(columns.width[std::size_t(i)]) * ratioSum / ratio);
    for (int32_t i = 0; i < columns_; ++i)
        if (const int32_t ratio = columns.ratio[std::size_t(i)]; ratio > 0)
            columns.width[std::size_t(i)] = LayoutShare(ratio, full, ratioSum);

    // Here plastic rows are sized before the column classes are applied, the reverse of Place.
    SizePlasticRows(columns);
    ApplyColumnSpanCount(columns);

    int64_t width = int64_t(columns_ - 1) * columnGap;
    for (int32_t i = 0; i < columns_; ++i)
        width += columns.width[std::size_t(i)];
    // Starting at -rowGap gives n - 1 gaps for n rows of height: rows 20 and 30 with gap 5 give
    // 55, and no such rows give 0 after the clamp.
    int64_t height = -rowGap;
    for (const Row& row : rows_)
        if (row.height > 0)
            height += row.height + rowGap;
    const int32_t h = ClampToInt32(std::max<int64_t>(0, height));
    // The extent adds the grid plus one trailing gap, which also comes off clientMinY; what the
    // inner minimum cannot absorb goes to top, at most rowGap. clientMinY 3, h 55 and gap 5 give
    // top 5 and clientMinY 0.
    sizes.extentY += h + rowGap;
    sizes.clientMinY -= h + rowGap;
    sizes.left = 0;
    sizes.right = 0;
    sizes.top = std::max(0, std::min(rowGap, -sizes.clientMinY));
    sizes.clientMinY = std::max(0, sizes.clientMinY);
    sizes.clientMinX = std::max(sizes.clientMinX, ClampToInt32(width));
}

uint8_t MLayoutGrid::GetGrowthAxes()
{
    // Bit 1 is x and bit 2 is y; a visible control adds x when it has a positive x ratio and grows
    // in x, and y only with verticalFill_.
    uint8_t axes = 0;
    for (const Row& row : rows_)
        for (int32_t i = 0; i < columns_; ++i) {
            MControl* c = row.cells[std::size_t(i)];
            if (!c || !c->IsVisible())
                continue;
            const uint8_t own = c->GetGrowAxes();
            if (c->GetLayoutRatio().x > 0 && (own & 1))
                axes |= 1;
            if (verticalFill_ && c->GetLayoutRatio().y > 0 && (own & 2))
                axes |= 2;
        }
    return axes;
}
