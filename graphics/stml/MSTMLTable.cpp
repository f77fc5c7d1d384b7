/*
 * Lays out and paints a one-row table: a row shares its width among cells, and each cell is a
 * padded, bordered container. Before a row uses cellWidth, Layout, MeasureHeight and Paint each
 * recompute the widths with ComputeWidths. That call totals the autosize and absolute cells, hands
 * the unclaimed percentage to cells without a share, and splits the leftover width by percent.
 * Each cell adds its inset (padding plus border) on both sides around its children. A cell places
 * its content by the height stored in its last Layout, so Layout must run before Paint.
 */
#include "graphics/stml/MSTMLTable.h"

#include <algorithm>
#include <limits>

namespace {

int16_t ToShort(const MString& text) { return int16_t(text.ToInt()); }

// "padding", "borderalpha" (hexadecimal) and "border" of rows and cells; false for any other attribute.
bool ParseFrame(const MAttribute& a, int16_t& padding, uint8_t& borderAlpha, int16_t& border)
{
    if (a.GetName() == "padding")
        padding = ToShort(a.GetValue());
    else if (a.GetName() == "borderalpha")
        borderAlpha = uint8_t(a.GetValue().ToInt64Hex());
    else if (a.GetName() == "border")
        border = ToShort(a.GetValue());
    else
        return false;
    return true;
}

} // namespace

// --- Cell -----------------------------------------------------------------

void MSTMLTableCell::ParseAttributes(const MSTMLAttributes& attributes)
{
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        // Frame attributes are taken first, the rest fall through to the cell's own names, and
        // unknown names are ignored.
        if (ParseFrame(a, padding, borderAlpha, border))
            continue;
        if (a.GetName() == "width")
            width.Parse(a.GetValue());
        else if (a.GetName() == "valign")
            valign = MSTMLParseVerticalPlacement(a.GetValue());
        else if (a.GetName() == "autosize")
            autosize = a.GetValue().ToInt() != 0;
    }
    // The background attributes are read in a separate pass over the same list.
    ParseBackground(attributes);
}

int32_t MSTMLTableCell::Layout(const MSTMLRenderContext& context, int32_t w, int32_t availableHeight)
{
    // A cell without width (a zero or negative share) holds nothing visible.
    if (w <= 0)
        return height = 0;
    // The inset counts on both sides and is computed in 64 bits so the subtraction cannot
    // overflow. Example: w 100 with padding 2 and border 1 gives a content width of 94, and a
    // content height of 40 gives 46.
    const int64_t inset2 = 2 * int64_t(GetInset());
    const int32_t content = MSTMLContainer::Layout(context, MSTMLClampSize(w - inset2),
                                                   MSTMLClampSize(availableHeight - inset2));
    return height = MSTMLClampSize(content + inset2);
}

int32_t MSTMLTableCell::MeasureHeight(const MSTMLRenderContext& context, int32_t w, int32_t& widthUsed)
{
    if (w <= 0) {
        widthUsed = 0;
        return 0;
    }
    const int64_t inset2 = 2 * int64_t(GetInset());
    const int32_t h = MSTMLContainer::MeasureHeight(context, MSTMLClampSize(w - inset2), widthUsed);
    // The content's used width gains the same inset, so the caller sees the cell's outer width.
    widthUsed = MSTMLClampSize(widthUsed + inset2);
    return MSTMLClampSize(h + inset2);
}

int32_t MSTMLTableCell::GetMinWidth(const MSTMLRenderContext& context)
{
    int32_t w = MSTMLContainer::GetMinWidth(context);
    // Pixel and standard widths raise the minimum; a percentage cannot, because it depends on the
    // row.
    if (width.IsAbsolute())
        w = std::max(w, width.Evaluate(context, true));
    return MSTMLClampSize(w + 2 * int64_t(GetInset()));
}

int32_t MSTMLTableCell::GetMinHeight(const MSTMLRenderContext& context)
{
    return MSTMLClampSize(MSTMLContainer::GetMinHeight(context) + 2 * int64_t(GetInset()));
}

void MSTMLTableCell::Paint(const MSTMLRenderContext& context, MRect r, bool invertIn)
{
    if (r.GetWidth() <= 0)
        return;
    const bool contentInvert = PaintBackground(context, r, invertIn, border, borderAlpha);
    const int32_t inset = GetInset();
    MRect content(r.x1 + inset, r.y1 + inset, r.x2 - inset, r.y2 - inset);
    // c is the content height as a span from the first row to the last, matching the inclusive
    // rectangle coordinates.
    const int32_t c = MSTMLClampSize(int64_t(height) - 2 * int64_t(inset) - 1);
    if (valign == MSTMLPlaceCenter) {
        // The content is centred only when the rectangle has room. Example: content.y1 10, y2 59
        // and c 19 give y 25 and y2 44, leaving fifteen rows above and fifteen below. Content
        // taller than the rectangle stays at the top.
        const int32_t y = MSTMLClampSize((int64_t(content.y1) + content.y2 - c + 1) / 2);
        if (y > content.y1) {
            content.y1 = y;
            content.y2 = MSTMLClampSize(int64_t(y) + c);
        }
    } else if (valign == MSTMLPlaceEnd) {
        // Bottom placement moves the top down to y2 - c, but never above the rectangle's top.
        content.y1 = std::max(content.y1, MSTMLClampSize(int64_t(content.y2) - c));
    }
    PaintChildren(context, content, contentInvert);
}

// --- Row ------------------------------------------------------------------

MSTMLTableRow::MSTMLTableRow(const MSTMLTableRow& other)
    : MSTMLItem(other),
      heightValue(other.heightValue),
      padding(other.padding),
      borderAlpha(other.borderAlpha),
      border(other.border),
      cellSpacing(other.cellSpacing)
{
    // Each cell is copied into a new object that this row's list owns.
    for (int32_t k = 0; k < other.cells.GetCount(); ++k)
        cells.Add(new MSTMLTableCell(*other.cells.GetItem(k)));
}

void MSTMLTableRow::ParseAttributes(const MSTMLAttributes& attributes)
{
    for (int32_t k = 0; k < attributes.GetCount(); ++k) {
        const MAttribute& a = *attributes.GetItem(k);
        if (ParseFrame(a, padding, borderAlpha, border))
            continue;
        if (a.GetName() == "height")
            heightValue.Parse(a.GetValue());
        else if (a.GetName() == "cellspaces")
            cellSpacing = ToShort(a.GetValue());
    }
}

int64_t MSTMLTableRow::GetSpacing() const
{
    const int32_t n = cells.GetCount();
    // Example: three cells with spacing 4 and inset 2 give 4*2 + 2*2 = 12; a row with no cells
    // gives the insets alone.
    return int64_t(cellSpacing) * (n > 0 ? n - 1 : 0) + 2 * int64_t(GetInset());
}

int32_t MSTMLTableRow::ComputeFixedWidths(const MSTMLRenderContext& context)
{
    int64_t total = 0;
    int32_t percentSum = 0, unset = 0;
    for (int32_t k = 0; k < cells.GetCount(); ++k) {
        MSTMLTableCell* cell = cells.GetItem(k);
        const int64_t inset2 = 2 * int64_t(cell->GetInset());
        if (cell->autosize) {
            int32_t used = 0;
            // Measuring at the largest width keeps the content from wrapping; the cell keeps the
            // reported width plus the inset.
            cell->MeasureHeight(context, std::numeric_limits<int32_t>::max(), used); // unbounded
            cell->cellWidth = MSTMLClampSize(used + inset2);
            total += cell->cellWidth;
        } else if (cell->width.IsAbsolute()) {
            cell->cellWidth = MSTMLClampSize(cell->width.Evaluate(context, true) + inset2);
            total += cell->cellWidth;
        } else if (cell->width.value != 0) {
            percentSum += cell->width.value;
        } else {
            // Percentage cells with no share are counted for DistributePercent.
            ++unset;
        }
    }
    DistributePercent(percentSum, unset);
    return MSTMLClampSize(total);
}

void MSTMLTableRow::DistributePercent(int32_t percentSum, int32_t unset)
{
    // Splits what the explicit shares leave of 100 among the cells that have none, giving the
    // integer remainder to later cells. Example: a sum of 50 over three cells gives 16, 17, 17.
    // Writing the share into width.value makes later passes count these cells as explicit. A zero
    // share leaves the cell unset, so it is shared again on the next pass.
    int64_t remaining = 100 - int64_t(percentSum);
    int32_t left = unset;
    for (int32_t k = 0; k < cells.GetCount() && left > 0; ++k) {
        MSTMLTableCell* cell = cells.GetItem(k);
        if (!cell->IsPercentage() || cell->width.value != 0)
            continue;
        const int64_t share = remaining / left;
        cell->width.value = MSTMLClampSize(share);
        remaining -= share;
        --left;
    }
}

void MSTMLTableRow::ComputeWidths(const MSTMLRenderContext& context, int32_t available)
{
    // ComputeFixedWidths runs first because it sets the fixed widths and the shares used below.
    // Example: available 300 with fixed cells totalling 100 leaves 200, so a 25 percent cell gets
    // 50.
    const int64_t rest = int64_t(available) - ComputeFixedWidths(context);
    for (int32_t k = 0; k < cells.GetCount(); ++k) {
        MSTMLTableCell* cell = cells.GetItem(k);
        if (cell->IsPercentage())
            cell->cellWidth = MSTMLClampSize(int64_t(cell->width.value) * rest / 100);
    }
}

int32_t MSTMLTableRow::Layout(const MSTMLRenderContext& context, int32_t w, int32_t availableHeight)
{
    const int64_t inset2 = 2 * int64_t(GetInset());
    // The cells share the width left after the gaps between them and the row's inset.
    ComputeWidths(context, MSTMLClampSize(w - GetSpacing()));
    int32_t tallest = 0;
    for (int32_t k = 0; k < cells.GetCount(); ++k) {
        MSTMLTableCell* cell = cells.GetItem(k);
        tallest = std::max(tallest,
                           cell->Layout(context, cell->cellWidth, MSTMLClampSize(availableHeight - inset2)));
    }
    height = MSTMLClampSize(tallest + inset2);
    if (heightValue.IsSpecified())
        height = heightValue.Resolve(context, availableHeight, height, false);
    return height;
}

int32_t MSTMLTableRow::MeasureHeight(const MSTMLRenderContext& context, int32_t w, int32_t& widthUsed)
{
    // An absolute height answers without measuring the cells, and the used width is the row's
    // minimum width.
    if (heightValue.IsSpecified() && heightValue.IsAbsolute()) {
        widthUsed = GetMinWidth(context);
        return heightValue.Evaluate(context, false);
    }
    int64_t used = GetSpacing();
    ComputeWidths(context, MSTMLClampSize(w - used));
    int32_t tallest = 0;
    int64_t largestNeed = 0;
    for (int32_t k = 0; k < cells.GetCount(); ++k) {
        MSTMLTableCell* cell = cells.GetItem(k);
        int32_t u = 0;
        tallest = std::max(tallest, cell->MeasureHeight(context, cell->cellWidth, u));
        const int32_t p = cell->width.value;
        if (cell->IsPercentage()) {
            // A zero share needs nothing and is never divided by.
            if (p > 0)
                largestNeed = std::max(largestNeed, (int64_t(u) * 100 + p - 1) / p);
        } else {
            used += cell->cellWidth;
        }
    }
    // The row's width is the spacing, plus the fixed cell widths, plus the largest percentage
    // need.
    widthUsed = MSTMLClampSize(used + largestNeed);
    return MSTMLClampSize(tallest + 2 * int64_t(GetInset()));
}

int32_t MSTMLTableRow::GetMinWidth(const MSTMLRenderContext& context)
{
    const int32_t fixed = ComputeFixedWidths(context);
    int64_t largestNeed = 0;
    for (int32_t k = 0; k < cells.GetCount(); ++k) {
        MSTMLTableCell* cell = cells.GetItem(k);
        const int32_t p = cell->width.value;
        if (cell->IsPercentage() && p > 0)
            largestNeed = std::max(largestNeed, (int64_t(cell->GetMinWidth(context)) * 100 + p - 1) / p);
    }
    return MSTMLClampSize(GetSpacing() + largestNeed + fixed);
}

int32_t MSTMLTableRow::GetMinHeight(const MSTMLRenderContext& context)
{
    if (heightValue.IsSpecified() && heightValue.IsAbsolute())
        return heightValue.Evaluate(context, false);
    int32_t tallest = 0;
    for (int32_t k = 0; k < cells.GetCount(); ++k)
        tallest = std::max(tallest, cells.GetItem(k)->GetMinHeight(context));
    return MSTMLClampSize(tallest + 2 * int64_t(GetInset()));
}

void MSTMLTableRow::Paint(const MSTMLRenderContext& context, MRect r, bool invertIn)
{
    const bool contentInvert = PaintBackground(context, r, invertIn, border, borderAlpha);
    const int32_t inset = GetInset();
    r = MRect(r.x1 + inset, r.y1 + inset, r.x2 - inset, r.y2 - inset);
    const int32_t n = cells.GetCount();
    // Only the gaps between cells are subtracted, because the row's inset was already taken from
    // r.
    ComputeWidths(context, MSTMLClampSize(r.GetWidth() - int64_t(cellSpacing) * (n > 0 ? n - 1 : 0)));
    int64_t x = r.x1;
    for (int32_t k = 0; k < n; ++k) {
        MSTMLTableCell* cell = cells.GetItem(k);
        // Rectangles are inclusive, hence the -1. x moves on by the cell width plus the spacing,
        // summed in 64 bits before clamping.
        cell->Paint(context, MRect(MSTMLClampSize(x), r.y1, MSTMLClampSize(x + cell->cellWidth - 1), r.y2),
                    contentInvert);
        x += int64_t(cell->cellWidth) + cellSpacing;
    }
}

void MSTMLTableRow::AppendPlainText(MString& text) const
{
    // The row adds nothing between the cells' texts; they follow left to right.
    for (int32_t k = 0; k < cells.GetCount(); ++k)
        cells.GetItem(k)->AppendPlainText(text);
}

bool MSTMLTableRow::IsMultiLine() const
{
    for (int32_t k = 0; k < cells.GetCount(); ++k)
        if (cells.GetItem(k)->IsMultiLine())
            return true;
    return false;
}
