/*
 * Lays child controls out in a grid whose columns and rows are divided by draggable bars, with one
 * track record per column and one per row. Each track holds a size, which is pixels or a stretch
 * weight, a minimum drawn from its cells' controls, and a stretch flag derived from its cells.
 * UpdateRectangles refreshes the minimums, has DistributeSizes turn the sizes into pixels for the
 * layout area, and places each cell control. Paint and HitTestSeparator walk the same sizes to
 * find the bars. A press on a bar records the dragged column or row, held moves resize the two
 * tracks beside it and relayout, and the sizes persist through SaveState and LoadState.
 */
#include "controls/scrolling/MSplitter.h"

#include "foundation/core/MNumeric.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/xml/MXMLItem.h"
#include "graphics/drawer/MDrawer.h"
#include "ui/style/MStyle.h"
#include "ui/value/MGuiNames.h"

#include <algorithm>
#include <cmath>

namespace {

// Style metric indices for bar thickness: rows use the horizontal one, columns the vertical one.
enum Metric : int32_t { HorizontalSplitterSize = 22, VerticalSplitterSize = 23 };
// Passed to the style when painting: bars between columns are Vertical, bars between rows
// Horizontal.
enum Orientation : int32_t { Horizontal = 1, Vertical = 2 };

// Toward zero, saturating at the ends of the int range.
int32_t Trunc(double value) { return MTruncateToInt(value); }

// A stored track size is pixels or a weight: anything beyond this is damage,
// and sums of sizes within it stay in the int range.
constexpr double MaxStoredTrackSize = 1 << 24;

// The stored size when it is one a track can have; else the size stays.
void ReadTrackSize(MXMLItem& state, const MString& key, double& size)
{
    // The current size is the default, so a missing key keeps it; NaN, infinity, negatives and
    // values above the limit are ignored the same way.
    const double stored = state.GetAttribute(key, size);
    if (std::isfinite(stored) && stored >= 0 && stored <= MaxStoredTrackSize)
        size = stored;
}

// One key per track index, built the same way by SaveState and LoadState.
MString RowKey(size_t i) { return MStringFormatter(MString("row{0}")).Arg(int32_t(i)).ToString(); }
MString ColumnKey(size_t i) { return MStringFormatter(MString("columns{0}")).Arg(int32_t(i)).ToString(); }

// Minimal size plus the layout border on both sides: minimal width 50 with border 2 gives 54.
int32_t MinOuterWidth(const MControl* c) { return c->GetMinimalSize().x + 2 * c->GetLayoutBorder().x; }
int32_t MinOuterHeight(const MControl* c) { return c->GetMinimalSize().y + 2 * c->GetLayoutBorder().y; }

} // namespace

MSplitter::MSplitter(MControl* parent, const MString& name) : MPanel(parent, name, false)
{
    // No background by default; the background attribute can switch to a painted one.
    SetControlType(int32_t(MControlType::NoBackground));
    SetFlag(FlagHighlightOnHover, true);
    SetHelpContainer(true);
    SetFlag(FlagFreeChildrenExtend, false);
    ApplyStyleDefaultSize();
}

MSplitter::~MSplitter() = default;

// The style's bar thickness plus barInset_ on each side. Paint draws only the middle part, so the
// zone that can be grabbed is wider than the drawn bar.
int32_t MSplitter::GetColumnSeparatorWidth() { return GetStyle()->GetMetric(VerticalSplitterSize) + 2 * barInset_; }

int32_t MSplitter::GetRowSeparatorHeight() { return GetStyle()->GetMetric(HorizontalSplitterSize) + 2 * barInset_; }

void MSplitter::LoadXmlAttributes(MXMLItem& item)
{
    MPanel::LoadXmlAttributes(item);
    if (item.HasAttribute(MString("background")))
        SetControlType(int32_t(item.GetAttribute(MString("background"), 0) != 0 ? MControlType::Control
                                                                                 : MControlType::NoBackground));
    // Columns and rows each default to 1, a single cell.
    SetGridSize(MPoint(item.GetAttribute(MString("columns"), 1), item.GetAttribute(MString("rows"), 1)));
    // Children fill the cells row by row in child order; surplus children get no cell, and
    // leftover cells stay empty.
    const std::vector<MControl*> children = GetChildren();
    size_t next = 0;
    for (int32_t row = 0; row < cells_.GetRowCount(); ++row)
        for (int32_t column = 0; column < cells_.GetColumnCount() && next < children.size(); ++column)
            SetCellControl(MPoint(column, row), children[next++]);
}

void MSplitter::SetGridSize(MPoint size)
{
    {
        MSynchronizationLocker locker = WriteLock();
        // The track vectors follow the grid, so every cell index has a column and a row track.
        cells_.Resize(size.x, size.y);
        columns_.resize(size_t(cells_.GetColumnCount()));
        rows_.resize(size_t(cells_.GetRowCount()));
    }
    if (IsWindowLayoutEnabled())
        Relayout();
}

void MSplitter::SetCellControl(MPoint cell, MControl* control)
{
    MSynchronizationLocker locker = WriteLock();
    // A null control empties the cell and keeps the track sizes. Otherwise the control's layout
    // ratio becomes its column and row size, so the last control set in a track decides that size.
    cells_.At(cell.x, cell.y).control = control;
    if (!control)
        return;
    columns_[size_t(cell.x)].size = control->GetLayoutRatio().x;
    rows_[size_t(cell.y)].size = control->GetLayoutRatio().y;
}

bool MSplitter::SetCellStretch(MPoint cell, bool stretch)
{
    MSynchronizationLocker locker = WriteLock();
    // Track flags are rebuilt from every cell rather than patched: with only cell (1, 0)
    // stretching, column 1 and row 0 stretch. The result reports whether this cell's own flag
    // changed.
    bool& flag = cells_.At(cell.x, cell.y).stretch;
    const bool changed = flag != stretch;
    flag = stretch;
    for (Track& track : columns_)
        track.stretch = false;
    for (Track& track : rows_)
        track.stretch = false;
    for (int32_t row = 0; row < cells_.GetRowCount(); ++row)
        for (int32_t column = 0; column < cells_.GetColumnCount(); ++column)
            if (cells_.At(column, row).stretch) {
                columns_[size_t(column)].stretch = true;
                rows_[size_t(row)].stretch = true;
            }
    return changed;
}

void MSplitter::FitCellToControl(MControl* control)
{
    MSynchronizationLocker locker = ReadLock();
    // Only the first cell holding the control is resized; DistributeSizes later lifts the size to
    // the track minimum, which is one more.
    for (int32_t row = 0; row < cells_.GetRowCount(); ++row)
        for (int32_t column = 0; column < cells_.GetColumnCount(); ++column)
            if (cells_.At(column, row).control == control) {
                columns_[size_t(column)].size = MinOuterWidth(control);
                rows_[size_t(row)].size = MinOuterHeight(control);
                return;
            }
}

void MSplitter::UpdateMinimums()
{
    // Minimums start at 1 and become one more than the largest minimal size in the track. An empty
    // cell counts as 1, so a track of empty cells has minimum 2, and a control of outer width 54
    // gives its column 55.
    for (Track& track : columns_)
        track.minimum = 1;
    for (Track& track : rows_)
        track.minimum = 1;
    for (int32_t row = 0; row < cells_.GetRowCount(); ++row)
        for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
            Cell& cell = cells_.At(column, row);
            cell.minWidth = cell.control ? MinOuterWidth(cell.control) : 1;
            cell.minHeight = cell.control ? MinOuterHeight(cell.control) : 1;
            Track& c = columns_[size_t(column)];
            Track& r = rows_[size_t(row)];
            c.minimum = std::max(c.minimum, cell.minWidth + 1);
            r.minimum = std::max(r.minimum, cell.minHeight + 1);
        }
}

MPoint MSplitter::GetContentSize()
{
    // Also refreshes the minimums, then asks for at least their sum plus the bars between tracks:
    // minimums 55, 10 and 2 with bars of 6 need 79.
    MPoint size = MPanel::GetContentSize();
    UpdateMinimums();
    const auto total = [](const std::vector<Track>& tracks, int32_t separator) {
        int64_t sum = tracks.empty() ? 0 : int64_t(tracks.size() - 1) * separator;
        for (const Track& track : tracks)
            sum += track.minimum;
        // Capped so that very many or very large tracks cannot overflow the result.
        return int32_t(std::min<int64_t>(sum, INT32_MAX));
    };
    size.x = std::max(size.x, total(columns_, GetColumnSeparatorWidth()));
    size.y = std::max(size.y, total(rows_, GetRowSeparatorHeight()));
    return size;
}

uint8_t MSplitter::GetGrowAxes()
{
    // Bit 1 means a visible cell control grows horizontally and bit 2 vertically, judged by a
    // positive layout ratio.
    uint8_t axes = 0;
    for (int32_t row = 0; row < cells_.GetRowCount(); ++row)
        for (int32_t column = 0; column < cells_.GetColumnCount(); ++column)
            if (MControl* control = cells_.At(column, row).control; control && control->IsVisible()) {
                if (control->GetLayoutRatio().x > 0)
                    axes |= 1;
                if (control->GetLayoutRatio().y > 0)
                    axes |= 2;
            }
    return axes;
}

void MSplitter::DistributeSizes(int32_t pixels, std::vector<Track>& tracks)
{
    // A non-positive budget leaves every size untouched.
    if (pixels <= 0)
        return;
    double fixed = 0, weights = 0;
    for (Track& track : tracks) {
        // Non-stretch tracks take exactly their minimum; stretch tracks keep their size as a
        // weight, counted as at least 1.
        track.size = std::max(track.size, double(track.minimum));
        if (!track.stretch) {
            track.size = track.minimum;
            fixed += std::max(1.0, track.size);
        } else {
            weights += std::max(1.0, track.size);
        }
    }
    const double free = std::max(pixels - fixed, 0.0);
    // Each stretch track adds at least 1, so this branch means nothing stretches: the pixels are
    // split evenly and later tracks take the remainder. For example, 10 pixels over 3 tracks give
    // 3, 3 and 4.
    if (weights < 1) {
        int32_t left = pixels;
        for (size_t i = 0; i < tracks.size(); ++i) {
            const int32_t share = left / int32_t(tracks.size() - i);
            tracks[i].size = share;
            left -= share;
        }
    } else if (weights != free) {
        for (Track& track : tracks)
            if (track.stretch)
                track.size = std::max(0.0, std::max(1.0, std::min(free * track.size / weights, free)));
    }
    // Deficit is how far tracks fall short of their minimums and surplus how far they exceed them,
    // both in whole pixels.
    int64_t deficit = 0, surplus = 0;
    for (const Track& track : tracks) {
        const int32_t d = Trunc(track.size - track.minimum);
        (d < 0 ? deficit : surplus) += std::abs(d);
    }
    // With no shortfall, or too little excess to cover it, the sizes stay as computed.
    if (deficit < 1 || surplus < deficit)
        return;
    // Short tracks rise to their minimum, and stretch tracks give up their excess in order until
    // the deficit is paid.
    for (Track& track : tracks) {
        const int32_t d = Trunc(track.size - track.minimum);
        if (track.size < track.minimum) {
            track.size = track.minimum;
        } else if (track.stretch && d >= 0) {
            const int64_t given = std::min<int64_t>(d, deficit);
            track.size -= double(given);
            deficit -= given;
        }
    }
}

void MSplitter::DragSeparator(int32_t position, int32_t index, int32_t separator, std::vector<Track>& tracks)
{
    // The index needs a following track. Position is the bar's wanted start within the layout
    // area; subtracting each earlier track and its bar makes it relative to the first of the pair.
    if (index < 0 || size_t(index) + 1 >= tracks.size())
        return;
    for (int32_t k = 0; k < index; ++k)
        position -= Trunc(tracks[size_t(k)].size + separator);
    Track& first = tracks[size_t(index)];
    Track& second = tracks[size_t(index) + 1];
    // The pair's total stays fixed, and the first track is clamped so both keep their minimums:
    // tracks of 100 and 200, minimums 55 and position 250 give 245 and 55.
    const int32_t total = Trunc(first.size + second.size);
    first.size = std::max(first.minimum, std::min(position, total - second.minimum));
    second.size = total - first.size;
}

void MSplitter::UpdateRectangles()
{
    MPanel::UpdateRectangles();
    // Minimums are refreshed before the split because DistributeSizes relies on them; each axis
    // gets the layout area minus one bar between each pair of tracks.
    UpdateMinimums();
    const MRect frame = GetLayoutArea();
    const int32_t columnBar = GetColumnSeparatorWidth(), rowBar = GetRowSeparatorHeight();
    const auto bars = [](const std::vector<Track>& tracks, int32_t bar) {
        return tracks.empty() ? 0 : int32_t(tracks.size() - 1) * bar;
    };
    DistributeSizes(frame.GetWidth() - bars(columns_, columnBar), columns_);
    DistributeSizes(frame.GetHeight() - bars(rows_, rowBar), rows_);
    // Cell controls are in no layout: their positions count from the layout area's corner.
    int32_t x = 0;
    for (int32_t column = 0; column < cells_.GetColumnCount(); ++column) {
        // Right and bottom are inclusive: a column of 100 at x 0 ends at 99, and the next one
        // starts at 100 plus the bar.
        const int32_t right = Trunc(x + columns_[size_t(column)].size - 1.0);
        int32_t y = 0;
        for (int32_t row = 0; row < cells_.GetRowCount(); ++row) {
            const int32_t bottom = Trunc(y + rows_[size_t(row)].size - 1.0);
            if (MControl* control = cells_.At(column, row).control)
                control->PlaceInCell(MRect(x, y, right, bottom));
            y = bottom + rowBar + 1;
        }
        x = right + columnBar + 1;
    }
}

int32_t MSplitter::HitTestAxis(int32_t start, int32_t point, int32_t separator, const std::vector<Track>& tracks,
                               int32_t& offset)
{
    // Bar i lies right after track i. The result is its index, with offset set to the point's
    // distance into it, or -1. Example: first track 100 from 0 with bar 6 puts bar 0 at 100 to
    // 105, so point 103 gives 0 with offset 3.
    int32_t x0 = start;
    for (size_t i = 0; i + 1 < tracks.size(); ++i) {
        const int32_t first = x0 + Trunc(tracks[i].size), last = first + separator - 1;
        if (point >= first && point <= last) {
            offset = point - first;
            return int32_t(i);
        }
        x0 = last + 1;
    }
    return -1;
}

void MSplitter::HitTestSeparator(MPoint point, int32_t& column, int32_t& row, bool remember)
{
    MSynchronizationLocker locker = ReadLock();
    column = row = -1;
    const MRect frame = GetLayoutArea();
    // A point outside the layout area hits nothing on either axis.
    if (!frame.Contains(point))
        return;
    int32_t offsetX = 0, offsetY = 0;
    column = HitTestAxis(frame.x1, point.x, GetColumnSeparatorWidth(), columns_, offsetX);
    row = HitTestAxis(frame.y1, point.y, GetRowSeparatorHeight(), rows_, offsetY);
    // Offsets are stored only on request and only for an axis that was hit, so a drag keeps the
    // bar at the same spot under the pointer.
    if (!remember)
        return;
    if (column >= 0)
        grabOffsetX_ = offsetX;
    if (row >= 0)
        grabOffsetY_ = offsetY;
}

int32_t MSplitter::OnSystemEvent(const MSystemEvent& event)
{
    switch (event.kind) {
    case MSystemEvent::LeftDown: {
        // A press on a bar drags its column, its row, or both where bars cross; the press is
        // consumed even off the bars.
        int32_t column = -1, row = -1;
        HitTestSeparator(WindowToControl(event.position), column, row, true);
        if (column >= 0 || row >= 0) {
            MSynchronizationLocker locker = WriteLock();
            draggedColumn_ = column;
            draggedRow_ = row;
            Invalidate();
        }
        return 1;
    }
    case MSystemEvent::LeftUp: {
        MSynchronizationLocker locker = WriteLock();
        // Any release ends both drags.
        draggedColumn_ = draggedRow_ = -1;
        Invalidate();
        return 1;
    }
    case MSystemEvent::MouseMove: {
        if (!GetFlag(FlagLeftDown))
            return MPanel::OnSystemEvent(event);
        const MPoint point = WindowToControl(event.position);
        {
            MSynchronizationLocker locker = WriteLock();
            // Positions are relative to the layout area, where the tracks start.
            const MPoint origin = GetLayoutArea().GetTopLeft();
            if (draggedColumn_ >= 0)
                DragSeparator(point.x - grabOffsetX_ - origin.x, draggedColumn_, GetColumnSeparatorWidth(),
                              columns_);
            if (draggedRow_ >= 0)
                DragSeparator(point.y - grabOffsetY_ - origin.y, draggedRow_, GetRowSeparatorHeight(), rows_);
        }
        // Only an active drag changes the layout; other held moves are consumed without one.
        if (draggedColumn_ >= 0 || draggedRow_ >= 0)
            Relayout();
        return 1;
    }
    default:
        return MPanel::OnSystemEvent(event);
    }
}

MStdCursor MSplitter::GetCursor(MPoint point, MCursor*& cursor)
{
    MSynchronizationLocker locker = ReadLock();
    // A running drag fixes the cursor even after the pointer slips off the bar, and otherwise the
    // bar under the point decides. A crossing of both axes gives the sizing cursor.
    int32_t column = draggedColumn_, row = draggedRow_;
    if (column < 0 && row < 0)
        HitTestSeparator(point, column, row, false);
    if (column >= 0)
        return row >= 0 ? MStdCursor::Size : MStdCursor::ArrowLR;
    if (row >= 0)
        return MStdCursor::ArrowUD;
    return MPanel::GetCursor(point, cursor);
}

void MSplitter::Paint(MDrawer& drawer)
{
    MPanel::Paint(drawer);
    MStyle* style = GetStyle();
    const MRect frame = GetLayoutArea();
    const int32_t columnBar = GetColumnSeparatorWidth(), rowBar = GetRowSeparatorHeight();
    // Bars follow each track but the last, at the positions HitTestSeparator finds, inset by
    // barInset_ across their thickness; the dragged one is flagged for the style.
    int32_t x0 = frame.x1;
    for (size_t i = 0; i + 1 < columns_.size(); ++i) {
        const int32_t s = Trunc(x0 + columns_[i].size);
        style->PaintSplitterBar(this, drawer, MRect(s + barInset_, frame.y1, s + columnBar - 1 - barInset_, frame.y2),
                                Vertical, int32_t(i) == draggedColumn_);
        x0 = s + columnBar;
    }
    int32_t y0 = frame.y1;
    for (size_t i = 0; i + 1 < rows_.size(); ++i) {
        const int32_t s = Trunc(y0 + rows_[i].size);
        style->PaintSplitterBar(this, drawer, MRect(frame.x1, s + barInset_, frame.x2, s + rowBar - 1 - barInset_),
                                Horizontal, int32_t(i) == draggedRow_);
        y0 = s + rowBar;
    }
}

bool MSplitter::SaveState(MXMLItem& state)
{
    MSynchronizationLocker locker = WriteLock();
    MPanel::SaveState(state);
    // Sizes are saved as stored, weights or pixels alike.
    for (size_t i = 0; i < rows_.size(); ++i)
        state.SetAttribute(RowKey(i), rows_[i].size);
    for (size_t i = 0; i < columns_.size(); ++i)
        state.SetAttribute(ColumnKey(i), columns_[i].size);
    return true;
}

void MSplitter::LoadState(MXMLItem& state)
{
    // Loaded sizes are only stored here; the next layout raises them to the minimums or treats
    // them as weights.
    MPanel::LoadState(state);
    MSynchronizationLocker locker = WriteLock();
    for (size_t i = 0; i < rows_.size(); ++i)
        ReadTrackSize(state, RowKey(i), rows_[i].size);
    for (size_t i = 0; i < columns_.size(); ++i)
        ReadTrackSize(state, ColumnKey(i), columns_[i].size);
}
