/*
 * Holds the entries of a list axis renderer and lays them out as labels. Positions are mapped
 * through the visible view to pixels. Entries at exactly 0 or 1 are placed flush inside the axis
 * first. The rest are accepted from the far end toward the start while they fit inside the
 * remaining room and keep the gap, and visible entries that do not fit become minor lines when
 * minorLines is set.
 */
#include "audio/graphs/MAxisRenderer.h"

#include "audio/graphs/MGraph.h"
#include "graphics/drawer/MDrawer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr uint8_t LabelTextFlags = 0x18; // single line, centred vertically

// The tolerance is so small that this is, in practice, an exact comparison.
bool Equal(double a, double b) { return std::fabs(a - b) < 1e-20; }

// Interval ends are kept in 64 bits: p - extent - gap must not wrap for a pixel clamped to the int range.
int32_t ToInt(int64_t v)
{
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// An accepted label and the inclusive pixel interval it covers along the axis.
struct Placed {
    MAxisRenderer::Label* entry;
    int64_t start, end;
};

} // namespace

void MAxisRendererList::AddEntry(const MContent& text, double position)
{
    MLocker locker(&lock_);
    auto entry = std::make_unique<Label>();
    entry->text = text;
    entry->position = position;
    entries_.push_back(std::move(entry));
}

void MAxisRendererList::Clear()
{
    MLocker locker(&lock_);
    entries_.clear();
}

void MAxisRendererList::FillRange(int32_t from, int32_t to, int32_t step, const char* suffix)
{
    MLocker locker(&lock_);
    entries_.clear();
    // A step below 1 would never end: only from's entry then.
    const int64_t increment = step >= 1 ? step : int64_t(to) - from + 1;
    // Positions are fractions of from .. to: from 0 to 100 by 25 gives 0, 0.25, 0.5, 0.75 and 1.
    // The 64-bit counter lets v pass to without wrapping.
    const double span = double(to) - from;
    for (int64_t v = from; v <= to; v += increment)
        AddEntry(MContent(MString::FromInt64(v) + MString(suffix), LabelTextFlags),
                 span == 0 ? 0.0 : double(v - from) / span);
}

void MAxisRendererList::BuildLabels(MDrawer* drawer, const MRect& strip, int32_t orientation, Layout& out,
                                    const int32_t& gap, const double& viewStart, const double& viewEnd)
{
    MLocker locker(&lock_);
    out = Layout();
    if (entries_.empty())
        return;
    out.minorLinesFlag = minorLines;
    const bool horizontal = orientation == 1;
    const bool whole = Equal(viewStart, 0) && Equal(viewEnd, 1);
    const double offset = whole ? 0 : -viewStart;
    const double width = viewEnd - viewStart;
    // A zero-width view maps every entry to 0.
    const double scale = whole ? 1 : (width == 0 ? 0 : 1 / width);
    const double s = horizontal ? strip.x1 : 0;
    // A vertical axis is laid out from 0 to height - 1 counted from the bottom and flipped into
    // the strip afterwards.
    const double e = horizontal ? strip.x2 : strip.GetHeight() - 1;
    std::vector<int64_t> pixels;
    for (auto& entry : entries_) {
        // A view of 0.25 .. 0.75 puts position 0.5 at 0.5 and position 0.25 at 0.
        entry->viewPosition = (entry->position + offset) * scale;
        const MPoint size = entry->text.GetSize(*drawer);
        entry->extent = horizontal ? size.x : size.y;
        entry->pixel = entry->viewPosition * (e - s) + s;
        pixels.push_back(MGraphPixel(entry->pixel, int32_t(s)));
    }

    int64_t low = std::numeric_limits<int32_t>::min();
    int64_t high = std::numeric_limits<int32_t>::max();
    std::vector<Placed> accepted; // end, middle from high to low, start
    std::vector<Label*> dropped;
    size_t first = 0, last = entries_.size(); // the entries left for the middle pass: [first, last)
    // An entry at position 1 ends at its pixel, and every other label must end at least gap pixels
    // before its start.
    if (Equal(entries_.back()->position, 1)) {
        const int64_t p = pixels.back();
        const int64_t extent = entries_.back()->extent;
        accepted.push_back({entries_.back().get(), p - extent + 1, p});
        high = p - extent - gap;
        --last;
    }
    std::optional<Placed> startEntry;
    // The first entry gets start treatment only when it is not also the only entry, so a single
    // entry is never placed twice.
    if (entries_.size() > 1 && Equal(entries_.front()->position, 0)) {
        const int64_t p = pixels.front();
        const int64_t extent = entries_.front()->extent;
        startEntry = Placed {entries_.front().get(), p, p + extent - 1};
        low = p + extent + gap;
        first = 1;
    }
    // Walks backward through the middle entries, each centred on its pixel; with gap 4, accepting
    // a label that starts at 100 limits the next one to end at 95, leaving 96 .. 99 free.
    for (size_t i = last; i-- > first;) {
        Label* entry = entries_[i].get();
        const int64_t start = pixels[i] - entry->extent / 2;
        const int64_t end = start + entry->extent - 1;
        if (start >= low && end <= high) {
            accepted.push_back({entry, start, end});
            high = start - gap - 1;
        } else if (minorLines && (whole || (entry->viewPosition >= 0 && entry->viewPosition < 1))) {
            dropped.push_back(entry);
        }
    }
    // Pushed last so accepted runs from the end to the start and reverse iteration yields
    // increasing positions.
    if (startEntry)
        accepted.push_back(*startEntry);

    for (auto it = accepted.rbegin(); it != accepted.rend(); ++it) {
        Label& entry = *it->entry;
        if (horizontal) {
            entry.rect = MRect(ToInt(it->start), strip.y1, ToInt(it->end), strip.y2);
        } else {
            // Rows are flipped against the strip's bottom, and the label's pixel is flipped along
            // with them.
            entry.rect = MRect(strip.x1, ToInt(strip.y2 - it->end), strip.x2, ToInt(strip.y2 - it->start));
            entry.pixel = strip.y2 - entry.pixel;
        }
        out.labels.push_back(entry);
    }
    for (Label* entry : dropped) {
        // The pixel is recomputed because dropped entries never had it flipped for a vertical
        // axis.
        const double pixel = entry->viewPosition * (e - s) + s;
        out.minorLines.emplace_back(horizontal ? pixel : strip.y2 - pixel, entry->position);
    }
}
