/*
 * Holds a value between a minimum and maximum, turns it into an unclamped position, and paints
 * that position as a whole percentage while the style draws the bar. Value changes are made under
 * the write lock and repaint as little as possible: the whole control when the shown percentage
 * changes, otherwise only the columns between the old and new bar ends.
 */
#include "controls/basic/MProgressBar.h"

#include "foundation/core/MNumeric.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/value/MContent.h"

#include <algorithm>
#include <utility>

namespace {

// The percentage of a position, rounded half up; NaN and far values stay inside the int range.
int32_t Percent(double position) { return MRoundToInt(position * 100); }

// The pixel column of the bar end at a position, inside the control.
int32_t BarEnd(int32_t width, double position)
{
    // The position scales the last pixel column and is clamped, so out-of-range values stay inside
    // the control: width 101 at position 0.5 gives column 50, and width 0 gives column 0.
    return std::clamp(MTruncateToInt((width - 1) * position), 0, std::max(width - 1, 0));
}

} // namespace

MProgressBar::MProgressBar(MControl* parent, const MString& name, double minimum, double maximum)
    : MControl(parent, name),
      minimum_(minimum),
      maximum_(maximum),
      value_(minimum)
{
    SetControlType(int32_t(MControlType::ProgressBar));
    SetLayoutRatioY(0);
    SetTabStop(false);
    SetPassMouseToParent(true);
    ApplyStyleDefaultSize();
}

MProgressBar::~MProgressBar() = default;

void MProgressBar::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    minimum_ = item.GetAttribute(MString("min"), minimum_);
    maximum_ = item.GetAttribute(MString("max"), maximum_);
    value_ = item.GetAttribute(MString("value"), value_);
}

uint8_t MProgressBar::GetGrowAxes() { return 1; }

void MProgressBar::SetValue(double value)
{
    MSynchronizationLocker locker = WriteLock();
    // A NaN never equals the stored value, so it is always stored.
    if (value == value_)
        return;
    const double oldPosition = GetPosition();
    const double newPosition = GetPositionOf(value);
    value_ = value;
    // Rounded percentages decide whether the painted text changes: 0.421 and 0.424 both show 42%,
    // so only the strip is redrawn.
    if (Percent(newPosition) != Percent(oldPosition)) {
        Invalidate();
        return;
    }
    int32_t x1 = BarEnd(GetWidth(), oldPosition), x2 = BarEnd(GetWidth(), newPosition);
    if (x1 > x2)
        std::swap(x1, x2);
    InvalidateRect(MRect(x1, 0, x2, GetHeight() - 1));
}

double MProgressBar::AddValue(double delta)
{
    MSynchronizationLocker locker = WriteLock();
    SetValue(value_ + delta);
    return value_;
}

void MProgressBar::SetRange(double minimum, double maximum, double value)
{
    MSynchronizationLocker locker = WriteLock();
    minimum_ = minimum;
    maximum_ = maximum;
    SetValue(value);
    // Repaints fully even when SetValue saw no change, since a new range moves the bar for the
    // same value.
    Invalidate();
}

double MProgressBar::GetPositionOf(double value) const
{
    MSynchronizationLocker locker = ReadLock();
    // An empty range reads as complete, which avoids dividing by zero.
    if (maximum_ == minimum_)
        return 1.0;
    return (value - minimum_) / (maximum_ - minimum_);
}

double MProgressBar::GetPosition() const
{
    MSynchronizationLocker locker = ReadLock();
    return GetPositionOf(value_);
}

void MProgressBar::Paint(MDrawer& drawer)
{
    const MContent text(MString::FromInt64(Percent(GetPosition())) + MString("%"), 0x19);
    text.Paint(drawer, GetClientRect());
}

void MProgressBar::GenerateDoc(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::GenerateDoc(item);
    item.SetAttribute(MString("controlname"), TranslateText(MString("Progress-bar")));
    item.SetAttribute(MString("control"),
                      TranslateText(MString("Progressbar shows state during a time consuming operation. The "
                                            "operation shall finish when the percentage reaches 100%.")));
}

bool MProgressBar::HasUsageHelp() { return true; }
