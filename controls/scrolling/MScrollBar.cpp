/*
 * Implements a scroll bar that keeps an integer range, a page, a position and a step, and clamps
 * every position so the page stays inside the range. SetRange sets the content without notifying.
 * MoveTo, which every user move goes through, invalidates the bar and posts a change only when the
 * position really changes. The style drives painting and mouse input: it calls ComputeThumb to
 * place the thumb in pixels, and HandleStyleMouse and GetStyleCursor test the pointer against the
 * arrow zones and that stored thumb, so they use the thumb from the last paint. Position
 * arithmetic runs in 64 bits and saturates back to the int range.
 */
#include "controls/scrolling/MScrollBar.h"

#include "foundation/core/MNumeric.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/window/VirtualKeys.h"
#include "ui/style/MStyle.h"

#include <algorithm>
#include <cmath>

namespace {

namespace vk = platform::window;

// Saturates rather than wraps: 3000000000 becomes INT32_MAX.
int32_t ClampToInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// Truncated toward zero; far beyond any int range the value saturates, NaN gives 0.
int64_t TruncateToInt64(double value)
{
    // A bound well inside the int64 range keeps the conversion below defined even for infinite
    // input, while staying far beyond any sum of int32 values.
    constexpr double limit = 1e15;
    return std::isnan(value) ? 0 : int64_t(std::clamp(value, -limit, limit));
}

// The number of values in the range, in 64 bits.
int64_t RangeCount(int32_t minimum, int32_t maximum) { return int64_t(maximum) - minimum + 1; }

} // namespace

MScrollBar::MScrollBar(MControl* parent, const MString& name, int32_t orientation) : MControl(parent, name)
{
    SetTabStop(false);
    SetOrientation(orientation);
    SetFlag(FlagFixedOnScroll, true);
    SetFlag(FlagHighlightOnHover, true);
    SetFlag(FlagUseParentHelp, true);
    ApplyStyleDefaultSize();
    SetLayoutPlacement(0);
    // Clamps position 0 against the field defaults (range 0 to 100, page 10) and posts nothing.
    SetPosition(0, false);
}

MScrollBar::~MScrollBar() = default;

void MScrollBar::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    // Stored as given: the owner's first SetRange brings them into order.
    const auto intFrom
        = [&](const char* name, int32_t& field) { field = item.GetAttribute(MString(name), field); };
    // A value of 0 selects horizontal; any other value selects vertical.
    if (item.HasAttribute(MString("vertical")))
        SetOrientation(item.GetAttribute(MString("vertical"), 1) == 0 ? Horizontal : Vertical);
    // Each field is its own default, so a missing attribute leaves it unchanged.
    intFrom("mmin", minimum_);
    intFrom("mmax", maximum_);
    intFrom("pagesize", pageSize_);
    intFrom("increase", increase_);
    intFrom("position", position_);
}

void MScrollBar::ResetState() {}

void MScrollBar::SetOrientation(int32_t orientation)
{
    // Any value other than Horizontal counts as vertical; the layout ratio is non-zero only along
    // the bar's own axis.
    const bool horizontal = orientation == Horizontal;
    SetControlType(int32_t(horizontal ? MControlType::HScrollBar : MControlType::VScrollBar));
    SetLayoutRatio(horizontal ? MPoint(100, 0) : MPoint(0, 100));
    ApplyStyleDefaultSize();
}

void MScrollBar::SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize)
{
    MSynchronizationLocker locker = WriteLock();
    minimum_ = minimum;
    maximum_ = maximum;
    // The page is cut to between 0 and the number of values: range 0 to 99 with page 150 keeps a
    // page of 100, and the position then has 0 as its only allowed value.
    const int64_t page = std::max<int64_t>(0, std::min<int64_t>(pageSize, RangeCount(minimum, maximum)));
    pageSize_ = int32_t(page);
    // When the bounds cross, the minimum wins.
    position_
        = ClampToInt(std::max<int64_t>(minimum, std::min<int64_t>(position, int64_t(maximum) - page + 1)));
    // Enabled only while some values lie outside one page: range 0 to 99 is enabled with page 10
    // and disabled with page 100.
    SetEnabled(int64_t(minimum) + page <= maximum);
    // Invalidates unconditionally but never posts a change, since this describes content rather
    // than a user move.
    Invalidate();
}

void MScrollBar::SetPosition(int32_t position, bool notify) { MoveTo(position, notify); }

// The lower bound is tested first, then the page end: range 0 to 99, page 10, p 95 stops at 90.
// Only a real change invalidates and, with notify, posts, so repeated steps at an end send
// nothing.
void MScrollBar::MoveTo(int64_t p, bool notify)
{
    MSynchronizationLocker locker = WriteLock();
    const int32_t old = position_;
    if (p < minimum_)
        p = minimum_;
    else if (p + pageSize_ - 1 > maximum_)
        p = int64_t(maximum_) - pageSize_ + 1;
    position_ = ClampToInt(p);
    if (position_ == old)
        return;
    Invalidate();
    if (notify)
        PostChange();
}

void MScrollBar::ResetAndDisable()
{
    // Range 0 to 100 holds 101 values, one more than the page of 100, so SetRange enables the bar;
    // the explicit disable after it is what leaves it off.
    SetRange(0, 100, 0, 100);
    SetEnabled(false);
}

// Added in 64 bits, so a large step cannot overflow before MoveTo clamps it.
void MScrollBar::StepBackward() { MoveTo(int64_t(position_) - increase_, true); }
void MScrollBar::StepForward() { MoveTo(int64_t(position_) + increase_, true); }
void MScrollBar::PageBackward() { MoveTo(int64_t(position_) - pageSize_, true); }
void MScrollBar::PageForward() { MoveTo(int64_t(position_) + pageSize_, true); }
void MScrollBar::GoToStart() { MoveTo(minimum_, true); }
// MoveTo pulls maximum back to maximum - page + 1, the start of the last full page.
void MScrollBar::GoToEnd() { MoveTo(maximum_, true); }

int32_t MScrollBar::OnSystemEvent(const MSystemEvent& event)
{
    switch (event.kind) {
    case MSystemEvent::MouseMove:
        // A mouse move reaches the style only while the left button is held; plain hovering goes
        // to the base handler.
        if (!IsLeftButtonDown())
            break;
        [[fallthrough]];
    case MSystemEvent::LeftDown:
    case MSystemEvent::LeftUp:
        GetStyle()->HandleScrollBarEvent(this, event);
        return 1;
    case MSystemEvent::MouseWheel: {
        // Wheel notches times the step, rounded, so a fraction of a notch may round to no move at
        // all.
        const int64_t d = TruncateToInt64(MRound(event.GetWheelNotches() * increase_));
        // Turning away from the user moves a vertical bar towards its start.
        MoveTo(IsHorizontal() ? int64_t(position_) + d : int64_t(position_) - d, true);
        return 1;
    }
    case MSystemEvent::KeyDown:
    case MSystemEvent::KeyUp: {
        const int32_t key = event.keyCode;
        // Only the keys from VK_PRIOR to VK_DOWN are handled: the page, End, Home and arrow keys.
        // All others go to the base handler.
        if (key < vk::VK_PRIOR || key > vk::VK_DOWN)
            break;
        // Releases of these keys are consumed without moving, so each press moves once.
        if (event.kind == MSystemEvent::KeyUp)
            return 1;
        switch (key) {
        case vk::VK_PRIOR:
            PageBackward();
            break;
        case vk::VK_NEXT:
            PageForward();
            break;
        case vk::VK_END:
            GoToEnd();
            break;
        case vk::VK_HOME:
            GoToStart();
            break;
        // The same table for both orientations: Left adds the step, Right subtracts it.
        case vk::VK_LEFT:
        case vk::VK_DOWN:
            StepForward();
            break;
        // Reached by VK_UP and VK_RIGHT.
        default:
            StepBackward();
            break;
        }
        return 1;
    }
    default:
        break;
    }
    return MControl::OnSystemEvent(event);
}

MStdCursor MScrollBar::GetCursor(MPoint point, MCursor*& cursor)
{
    MSynchronizationLocker locker = ReadLock();
    return GetStyle()->GetScrollBarCursor(this, point, cursor);
}

// The step is not part of the saved state; LoadState reads back these same four keys.
bool MScrollBar::SaveState(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::SaveState(item);
    item.SetAttribute(MString("mmin"), minimum_);
    item.SetAttribute(MString("mmax"), maximum_);
    item.SetAttribute(MString("pos"), position_);
    item.SetAttribute(MString("pagesize"), pageSize_);
    return true;
}

void MScrollBar::LoadState(MXMLItem& item)
{
    MControl::LoadState(item);
    // Current values are the defaults for missing keys, and SetRange then brings the whole set
    // into order, so a stored position cannot end up outside the stored range.
    const int32_t minimum = item.GetAttribute(MString("mmin"), minimum_);
    const int32_t maximum = item.GetAttribute(MString("mmax"), maximum_);
    const int32_t position = item.GetAttribute(MString("pos"), position_);
    const int32_t pageSize = item.GetAttribute(MString("pagesize"), pageSize_);
    SetRange(minimum, maximum, position, pageSize);
}

// Runs inside the style's paint, which holds the window lock.
void MScrollBar::ComputeThumb(int32_t arrowLength, int32_t minimumThumbLength)
{
    // The thumb edges are the fractions of the range before the position and after the page: n
    // 100, position 20 and page 10 give 0.2 and 0.3. An empty or crossed range gives a thumb that
    // fills the whole track.
    const int64_t n = RangeCount(minimum_, maximum_);
    double s = 0, e = 1;
    if (n > 0) {
        const double offset = double(int64_t(position_) - minimum_);
        s = std::clamp(offset / double(n), 0.0, 1.0);
        e = std::clamp((offset + pageSize_) / double(n), 0.0, 1.0);
    }
    // The track lies between the two arrow zones: extent 240 with arrows of 20 gives 200, so the
    // thumb spans 40 to 60.
    const double track = double(int64_t(GetExtent()) - 2 * int64_t(arrowLength));
    double start = track * s, end = track * e;
    // Example: a minimum of 30 against 21 pixels grows each side by 4.5, to 35.5 and 64.5.
    if (minimumThumbLength > end - start + 1) {
        // Grown around its centre, then pushed back inside the track.
        const double grow = (minimumThumbLength - (end - start + 1)) * 0.5;
        start -= grow;
        end += grow;
        if (start < 0) {
            end -= start;
            start = 0;
        }
        if (end > track) {
            start -= end - track;
            end = track;
        }
        // When the track is shorter than the minimum length, the thumb covers the whole track
        // instead.
        if (start < 0)
            start = 0;
    }
    // Rounded and shifted past the first arrow zone into control coordinates: 40 and 60 become 60
    // and 80.
    thumbStart_ = ClampToInt(TruncateToInt64(MRound(start)) + arrowLength);
    thumbEnd_ = ClampToInt(TruncateToInt64(MRound(end)) + arrowLength);
}

void MScrollBar::PageTowards(int32_t p)
{
    // Points before the thumb page backward; any other point pages forward.
    if (p < thumbStart_)
        PageBackward();
    else
        PageForward();
}

void MScrollBar::HandleStyleMouse(int32_t arrowLength, const MSystemEvent& event)
{
    const int32_t extent = GetExtent();
    // Clamped into the bar, so a drag that runs past either end still gives a pixel along the
    // axis.
    const int32_t p = std::clamp(AlongAxis(WindowToControl(event.position)), 0, std::max(extent - 1, 0));
    // Zone tests apply only while no drag runs, so a dragged thumb follows the pointer even over
    // the arrows.
    if (!dragging_) {
        // Each press, release and held move in a zone acts once: a click steps twice.
        if (p < arrowLength) {
            StepBackward();
            return;
        }
        if (p > int64_t(extent) - arrowLength) {
            StepForward();
            return;
        }
        if (p < thumbStart_ || p > thumbEnd_) {
            // Clearing the grab offset marks a press on the track, so held moves keep paging
            // instead of dragging.
            dragOffset_ = -1;
            PageTowards(p);
            return;
        }
    }
    switch (event.kind) {
    case MSystemEvent::LeftDown:
        // Keeps the grabbed point of the thumb under the pointer while dragging.
        dragOffset_ = p - thumbStart_;
        dragging_ = true;
        break;
    case MSystemEvent::LeftUp:
        dragOffset_ = -1;
        dragging_ = false;
        break;
    case MSystemEvent::MouseMove: {
        if (dragOffset_ < 0) {
            PageTowards(p);
            break;
        }
        const int64_t track = int64_t(extent) - 2 * int64_t(arrowLength);
        // Without a track there is nothing to follow: the position stays.
        if (track <= 0)
            break;
        const double n = double(RangeCount(minimum_, maximum_));
        // Pixels from the track start map linearly onto the range: n 100, track 200, arrows 20,
        // offset 5 and pointer 125 give 100 pixels, then position 50, which MoveTo clamps.
        const double moved = double(int64_t(p) - dragOffset_ - arrowLength);
        MoveTo(int64_t(minimum_) + TruncateToInt64(n * moved / double(track)), true);
        break;
    }
    default:
        break;
    }
}

MStdCursor MScrollBar::GetStyleCursor(int32_t arrowLength, MPoint point) const
{
    // A running drag keeps the move cursor even after the pointer has left the thumb.
    if (dragging_)
        return MStdCursor::Move;
    const int32_t p = AlongAxis(point);
    // Same zones as HandleStyleMouse: arrow zones first, then the stored thumb, then the bare
    // track.
    if (p < arrowLength || p > int64_t(GetExtent()) - arrowLength)
        return MStdCursor::Link;
    if (p >= thumbStart_ && p <= thumbEnd_)
        return MStdCursor::Move;
    return MStdCursor::Arrow;
}
