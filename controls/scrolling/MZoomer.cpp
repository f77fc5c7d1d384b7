/*
 * Keeps a view, a start and a length, inside a range of doubles and shows it on a scroll bar
 * scaled to BarMaximum, with optional zoom buttons beside it. Every change goes through Update,
 * which clamps the view, sets the bar, enables or disables the buttons, writes any bound variables
 * and, only for button and bar actions, posts the change. The first constructor builds the
 * children at once; the XML constructor leaves them to LoadXmlAttributes, which builds them only
 * if no scroll bar exists yet.
 */
#include "controls/scrolling/MZoomer.h"

#include "controls/ControlDoc.h"
#include "controls/basic/MButton.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/xml/MXMLItem.h"
#include "ui/layout/MLayoutSide.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest positive double: a button is enabled only when the view
// differs from its limit by more than rounding noise.
constexpr double Epsilon = 2.3e-308;

// Doubles become the bar's integers within its range; NaN gives the low end.
int32_t ToBar(double value, int32_t low)
{
    // The negated comparison also catches NaN, which fails every comparison and so maps to the low
    // end.
    if (!(value >= low))
        return low;
    // Larger values clamp to BarMaximum; the rest are truncated toward zero by the cast.
    return value >= MZoomer::BarMaximum ? MZoomer::BarMaximum : int32_t(value);
}

// A finite attribute replaces the value; others leave it as it is.
void ReadFinite(MXMLItem& item, const char* name, double& value)
{
    const MString key(name);
    if (!item.HasAttribute(key))
        return;
    // The current value is the default, so a missing or unreadable attribute keeps it; infinities
    // and NaN are dropped as well.
    const double read = item.GetAttribute(key, value);
    if (std::isfinite(read))
        value = read;
}

} // namespace

MZoomer::MZoomer(MControl* parent, const MString& name, int32_t orientation, uint8_t buttons,
                 double rangeMinimum, double rangeMaximum, double minimumPageSize)
    : MControl(parent, name),
      rangeMinimum_(rangeMinimum),
      rangeMaximum_(rangeMaximum),
      minimumPageSize_(minimumPageSize),
      viewStart_(rangeMinimum),
      viewLength_(rangeMaximum - rangeMinimum)
{
    SetTabStop(false);
    SetControlType(int32_t(MControlType::Empty));
    Build(orientation, buttons);
    // Clamps the initial view and sets the bar without posting a change.
    Update(false);
}

MZoomer::MZoomer(MControl* parent, const MString& name) : MControl(parent, name)
{
    SetTabStop(false);
    ApplyStyleDefaultSize();
    SetControlType(int32_t(MControlType::Empty));
}

MZoomer::~MZoomer() = default;

void MZoomer::Build(int32_t orientation, uint8_t buttons)
{
    horizontal_ = orientation == MScrollBar::Horizontal;
    // Orientations other than MScrollBar::Horizontal give a vertical bar.
    scrollBar_ = new MScrollBar(this, MString("ScrollBar"),
                                horizontal_ ? MScrollBar::Horizontal : MScrollBar::Vertical);
    SetLayout(scrollBar_);
    scrollBar_->SetUseParentHelp(true);
    scrollBar_->NotifyEvents[NotifyChange].AddHandler(this, &MZoomer::OnScrollBarNotify);
    // Buttons are made in the order default, out, in, each only when its bit is set in the mask.
    if (buttons & ZoomerButtonDefault)
        zoomDefault_ = CreateButton("ZoomDefault", MStdIcon::Zoomdefault, &MZoomer::OnZoomDefaultClick);
    if (buttons & ZoomerButtonOut)
        zoomOut_ = CreateButton("ZoomOut", MStdIcon::Zoomout, &MZoomer::OnZoomOutClick);
    if (buttons & ZoomerButtonIn)
        zoomIn_ = CreateButton("ZoomIn", MStdIcon::Zoomin, &MZoomer::OnZoomInClick);
}

MButton* MZoomer::CreateButton(const char* name, MStdIcon icon, bool (MZoomer::*onClick)(MOnClickParams*))
{
    MContent caption(icon, uint8_t(0));
    // The border lies along the bar's axis, separating the icon from its neighbours in that
    // direction.
    if (horizontal_)
        caption.SetBorderX(4);
    else
        caption.SetBorderY(4);
    auto* button = new MButton(this, MString(name), caption, this, onClick);
    button->SetUseParentHelp(true);
    button->SetNoBackground(true);
    button->SetTabStop(false);
    button->SetLayoutPlacement(0);
    // Each button gets a side layout of its own: right-hand for a horizontal zoomer, bottom for a
    // vertical one.
    MLayout* side = horizontal_ ? static_cast<MLayout*>(new MLayoutRight(this)) : new MLayoutBottom(this);
    side->AddControl(button);
    return button;
}

void MZoomer::LoadXmlAttributes(MXMLItem& item)
{
    MControl::LoadXmlAttributes(item);
    // A missing "vertical" means 1, a vertical zoomer; only 0 gives a horizontal one.
    const int32_t vertical = item.GetAttribute(MString("vertical"), 1);
    ReadFinite(item, "mmin", rangeMinimum_);
    ReadFinite(item, "mmax", rangeMaximum_);
    ReadFinite(item, "minpagesize", minimumPageSize_);
    ReadFinite(item, "pagesize", viewLength_);
    ReadFinite(item, "position", viewStart_);
    // Building only when no bar exists keeps a second attribute load from adding a second set of
    // children; the XML path always gets all three buttons.
    if (!scrollBar_) {
        Build(vertical == 0 ? MScrollBar::Horizontal : MScrollBar::Vertical,
              ZoomerButtonIn | ZoomerButtonOut | ZoomerButtonDefault);
        scrollBar_->SetLayoutPlacement(0);
    }
    Update(false);
}

void MZoomer::GenerateDoc(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::GenerateDoc(item);
    AddControlDoc(item, "Zoomer", "Zoomer provides a simple way to zoom and move in an enlargeable view. ",
                  {"<control>Plus (+) button</control> zooms-in.",
                   "<control>Minus (-) button</control> zooms-out.",
                   "<control>Slash (/) button</control> zooms to default ratio, which typically means full "
                   "zoom-out."});
}

bool MZoomer::HasUsageHelp() { return true; }

bool MZoomer::SaveState(MXMLItem& item)
{
    MSynchronizationLocker locker = ReadLock();
    MControl::SaveState(item);
    item.SetAttribute(MString("mmin"), rangeMinimum_);
    item.SetAttribute(MString("mmax"), rangeMaximum_);
    // The state stores the start as "pos", whereas the XML attributes read it as "position".
    item.SetAttribute(MString("pos"), viewStart_);
    item.SetAttribute(MString("pagesize"), viewLength_);
    return true;
}

void MZoomer::LoadState(MXMLItem& item)
{
    MSynchronizationLocker locker = WriteLock();
    MControl::LoadState(item);
    // The four values start as the current ones so that missing or non-finite attributes keep
    // them, then go in together and are clamped once, without a notification.
    double minimum = rangeMinimum_, maximum = rangeMaximum_, start = viewStart_, length = viewLength_;
    ReadFinite(item, "mmin", minimum);
    ReadFinite(item, "mmax", maximum);
    ReadFinite(item, "pos", start);
    ReadFinite(item, "pagesize", length);
    SetRangeAndView(minimum, maximum, start, length);
}

void MZoomer::SetViewStart(double start)
{
    MSynchronizationLocker locker = WriteLock();
    // An unchanged value returns before Update, so nothing is clamped or written again.
    if (start == viewStart_)
        return;
    viewStart_ = start;
    Update(false);
}

void MZoomer::SetViewLength(double length)
{
    MSynchronizationLocker locker = WriteLock();
    if (length == viewLength_)
        return;
    viewLength_ = length;
    Update(false);
}

void MZoomer::SetRangeAndView(double rangeMinimum, double rangeMaximum, double viewStart, double viewLength)
{
    MSynchronizationLocker locker = WriteLock();
    rangeMinimum_ = rangeMinimum;
    rangeMaximum_ = rangeMaximum;
    viewStart_ = viewStart;
    viewLength_ = viewLength;
    Update(false);
}

void MZoomer::BindViewVariables(double* start, double* end)
{
    startVariable_ = start;
    endVariable_ = end;
    // Update writes the current view into the new variables at once.
    Update(false);
}

void MZoomer::ZoomIn()
{
    MSynchronizationLocker locker = WriteLock();
    // Moves the start by a tenth of the length so the centre stays put. Example: view 0..1 becomes
    // start 0.1, length 0.8.
    viewStart_ += (1 - ZoomFactor) * viewLength_ * 0.5;
    viewLength_ *= ZoomFactor;
    Update(true);
}

void MZoomer::ZoomOut()
{
    MSynchronizationLocker locker = WriteLock();
    const double length = viewLength_ / ZoomFactor;
    // With the new length L, the start moves back by 0.1 L, which again keeps the centre. Example:
    // start 0.1, length 0.8 becomes start 0, length 1.
    viewStart_ -= (1 - ZoomFactor) * length * 0.5;
    viewLength_ = length;
    Update(true);
}

void MZoomer::ZoomDefault()
{
    MSynchronizationLocker locker = WriteLock();
    viewStart_ = rangeMinimum_;
    viewLength_ = rangeMaximum_ - rangeMinimum_;
    Update(true);
}

void MZoomer::ZoomInAt(double x)
{
    MSynchronizationLocker locker = WriteLock();
    // Shrinks the distance from x to the start by the same factor as the length, so x keeps its
    // fraction of the view. Example: view 0..1 and x 0.5 give start 0.1, length 0.8.
    viewStart_ = x - (x - viewStart_) * ZoomFactor;
    viewLength_ *= ZoomFactor;
    Update(false);
}

void MZoomer::ZoomOutAt(double x)
{
    MSynchronizationLocker locker = WriteLock();
    viewLength_ /= ZoomFactor;
    viewStart_ = x - (x - viewStart_) / ZoomFactor;
    Update(false);
}

void MZoomer::Update(bool notify)
{
    MSynchronizationLocker locker = WriteLock();
    const double span = rangeMaximum_ - rangeMinimum_;
    // The length is first capped at the whole range, then raised to at least the minimum page
    // size; the start is then held where the view ends inside the range. Example: range 0..10,
    // length 20 and start 5 become length 10 and start 0.
    viewLength_ = std::max(minimumPageSize_, std::min(viewLength_, span));
    viewStart_ = std::max(rangeMinimum_, std::min(viewStart_, rangeMaximum_ - viewLength_));
    // A span of almost nothing scales by 1 so the bar math never divides by zero.
    const double inv = std::fabs(span) < 1e-20 ? 1.0 : 1.0 / span;
    if (scrollBar_) {
        const double scale = inv * BarMaximum;
        scrollBar_->SetRange(0, BarMaximum, ToBar((viewStart_ - rangeMinimum_) * scale, 0),
                             ToBar(std::floor(viewLength_ * scale + 0.5), 1));
        scrollBar_->SetIncrease(ToBar(ScrollStepFraction * viewLength_ * scale, 0));
    }
    if (zoomIn_)
        zoomIn_->SetEnabled(viewLength_ > minimumPageSize_ + Epsilon);
    // Zoom out and default stay enabled only while the view is shorter than the whole range.
    const bool zoomedIn = span - Epsilon > viewLength_;
    if (zoomOut_)
        zoomOut_->SetEnabled(zoomedIn);
    if (zoomDefault_)
        zoomDefault_->SetEnabled(zoomedIn);
    if (startVariable_)
        *startVariable_ = viewStart_;
    if (endVariable_)
        *endVariable_ = viewStart_ + viewLength_;
    if (notify)
        PostChange();
}

bool MZoomer::OnScrollBarNotify(MOnNotifyParams*)
{
    MSynchronizationLocker locker = WriteLock();
    // 2^-30: the bar's 2^30 steps, not its maximum, divide the span.
    viewStart_ = rangeMinimum_
        + (rangeMaximum_ - rangeMinimum_) * std::ldexp(double(scrollBar_->GetPosition()), -30);
    Update(true);
    return true;
}

bool MZoomer::OnZoomInClick(MOnClickParams*)
{
    ZoomIn();
    return true;
}

bool MZoomer::OnZoomOutClick(MOnClickParams*)
{
    ZoomOut();
    return true;
}

bool MZoomer::OnZoomDefaultClick(MOnClickParams*)
{
    ZoomDefault();
    return true;
}
