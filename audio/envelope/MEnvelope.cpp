/*
 * Implements the envelope's point handling and XML persistence. Each point type is looked up in a
 * per-type record table that says which curvatures it uses, and the name tables map type values to
 * the attribute text. Normalize clamps points into the ranges, keeps free points apart and sorts
 * them. Loading reads the points with ExchangePoints and then calls Normalize. Evaluation goes
 * through a temporary MEnvelopeComputer.
 */
#include "audio/envelope/MEnvelope.h"

#include "audio/envelope/MEnvelopeComputer.h"
#include "foundation/core/MNumeric.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/xml/MXMLItem.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "foundation/xml/MXMLSerializer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>

using Point = MEnvelope::Point;

namespace {

// The index in each table is the stored enum value, so the names must follow the enum order; the
// static_asserts below check only the counts.
const char* const pointTypeNames[] = {"Mode 1",   "Mode 2", "Mode 3", "Free 1", "Double 1",  "Smooth 1",
                                      "Smooth 2", "Stairs", "Pulses", "Saw",    "Triangles", "Sines"};
const char* const smoothingTypeNames[] = {"Mode 1", "Mode 2"};
static_assert(std::size(pointTypeNames) == MEnvelope::PointTypeCount);
static_assert(std::size(smoothingTypeNames) == MEnvelope::SmoothingTypeCount);

// What each point type uses and shows.
struct TypeRecord {
    // One row per point type, indexed by the enum value.
    bool usesCurvatureX, usesCurvature, handleOnCurve;
    const char* description;
};

const char* const smoothText = "Fast, no curvature, provides smooth connection between neighboring segments.";
const TypeRecord typeRecords[] = {
    {false, true, true, "Fastest, minimal curvature freedom."},
    {false, true, true, "Fast, average curvature freedom."},
    {false, true, true, "Very slow, very high curvature freedom."},
    {true, true, false, "Normal speed, curvature adjustable in both axes."},
    {false, true, true, "Double curved shape."},
    {false, false, true, smoothText},
    {false, false, true, smoothText},
    {false, true, false, "Stairs-like image, curvature controls number of stairs."},
    {false, true, false, "Pulses, curvature controls number of pulses."},
    {false, true, false, "Saw, curvature controls number of saw teeth."},
    {false, true, false, "Triangles, curvature controls number of triangles."},
    {false, true, false, "Sines, curvature controls number of waves."},
};

// A type outside 0 .. PointTypeCount-1 gets null, so the Uses and Has queries answer false for it.
const TypeRecord* RecordOf(int type)
{
    return type >= 0 && type < MEnvelope::PointTypeCount ? &typeRecords[type] : nullptr;
}

// Separation is the gap Normalize leaves between a free point and a neighbour it collided with;
// SmoothedShare is the smallest share magnitude that counts as smoothing.
constexpr double Separation = 1e-10;
constexpr double SmoothedShare = 1e-5;

// A negative result from Find, such as for a name the table lacks, becomes 0.
int FindOrZero(const MEnumNameTable& table, const MString& name) { return std::max(table.Find(name), 0); }

// An enumeration stored by name, left out at its default. A value outside
// the table is stored as the empty name, which loads as 0.
void ExchangeName(MXMLSerializer& s, const MString& attribute, const MEnumNameTable& table, int& value,
                  int defaultValue)
{
    // A value equal to its default is removed rather than written, so loading the missing
    // attribute gives the default back.
    if (s.IsStoring()) {
        if (value == defaultValue)
            s.GetItem()->RemoveAttribute(attribute);
        else
            s.SetAttribute(attribute,
                           value >= 0 && value < table.GetCount() ? table.GetName(value) : MString());
        return;
    }
    // A missing attribute loads the default, but an unknown name loads 0, not the default.
    value = s.HasAttribute(attribute) ? FindOrZero(table, s.GetAttribute()) : defaultValue;
}

// A number that loads as not finite ("nan", "inf") takes the default 0, so
// that clamping, sorting and the computer only see numbers.
void ExchangeFinite(MXMLSerializer& s, const MString& attribute, double& value, double minimum = -HUGE_VAL,
                    double maximum = HUGE_VAL)
{
    s.Exchange(attribute, value, 0.0);
    if (s.IsStoring())
        return;
    if (!std::isfinite(value))
        value = 0;
    // The clamp follows the finiteness check; for example a stored c of 1.7 loads as 1.
    value = MMaxOfMin(value, minimum, maximum);
}

} // namespace

const MEnumNameTable MEnvelope::PointTypeNames(pointTypeNames);
const MEnumNameTable MEnvelope::SmoothingTypeNames(smoothingTypeNames);

MString MEnvelope::GetPointTypeName(int type) { return PointTypeNames.GetName(type); }
MString MEnvelope::GetSmoothingTypeName(int type) { return SmoothingTypeNames.GetName(type); }
int MEnvelope::ParsePointType(const MString& name) { return FindOrZero(PointTypeNames, name); }
int MEnvelope::ParseSmoothingType(const MString& name) { return FindOrZero(SmoothingTypeNames, name); }

MString MEnvelope::GetPointTypeDescription(int type)
{
    const TypeRecord* record = RecordOf(type);
    return record ? MString(record->description) : MString();
}

// --- Point ------------------------------------------------------------------

Point::Point() { SetDefaults(); }

// SetDefaults zeroes c_, so c is assigned only after it.
Point::Point(double x, double y, double c) : x_(x), y_(y)
{
    SetDefaults();
    c_ = c;
}

void Point::SetDefaults()
{
    cx_ = c_ = smoothX1_ = smoothX2_ = 0;
    type_ = Mode2;
    smoothingType_ = SmoothingMode1;
    // FixedX, FixedY and Selected are left as they were.
    flags_.SetFlag(LockSides, true);
    flags_.SetFlag(Proportional, true);
    flags_.SetFlag(Locked, false);
}

void Point::CopyOptions(const Point& other)
{
    type_ = other.type_;
    smoothingType_ = other.smoothingType_;
    SetLockSides(other.IsLockSides());
    SetProportional(other.IsProportional());
}

bool Point::UsesCurvatureX() const
{
    const TypeRecord* record = RecordOf(type_);
    return record && record->usesCurvatureX;
}

bool Point::UsesCurvature() const
{
    const TypeRecord* record = RecordOf(type_);
    return record && record->usesCurvature;
}

bool Point::HasHandleOnCurve() const
{
    const TypeRecord* record = RecordOf(type_);
    return record && record->handleOnCurve;
}

bool Point::IsCurvatureNeutral() const
{
    // Only the curvatures the type uses count; for example Smooth1 with c = 0.5 is neutral.
    return !(UsesCurvatureX() && !MIsEqual(cx_, 0.0)) && !(UsesCurvature() && !MIsEqual(c_, 0.0));
}

bool Point::IsSmoothedLeft() const { return MAbs(smoothX1_) >= SmoothedShare; }
bool Point::IsSmoothedRight() const { return MAbs(smoothX2_) >= SmoothedShare; }

// Points whose x lie within MEqualityTolerance are taken as equal, and then a fully fixed a sorts
// first.
int Point::Compare(const Point& a, const Point& b)
{
    if (a.x_ < b.x_ - MEqualityTolerance)
        return -1;
    if (a.x_ > b.x_ + MEqualityTolerance)
        return 1;
    if (a.IsFullyFixed())
        return -1;
    return b.IsFullyFixed() ? 1 : 0;
}

MString Point::GetCurvatureText() const
{
    switch (type_) {
    case Mode1:
    case Mode2:
    case Mode3:
    case Double1:
        // For example c = 0.4 gives "40%".
        return MString::FromInt64(MRoundToInt(c_ * 100)) + "%";
    case Free1:
        // For example cx = -0.25 and c = 0.5 give "-25% x 50%".
        return MStringFormatter("{0}% x {1}%")
            .Arg(MRoundToInt(cx_ * 100))
            .Arg(MRoundToInt(c_ * 100))
            .ToString();
    case Stairs:
    case Pulses:
    case Saw:
    case Triangles:
    case Sines: {
        static const char* const one[] = {"1 stair", "1 pulse", "1 tooth", "1 triangle", "1 wave"};
        static const char* const many[] = {" stairs", " pulses", " teeth", " triangles", " waves"};
        const int n = MEnvelopeComputer::GetStepCount(c_);
        // Stairs .. Sines are consecutive enum values, so k runs 0 .. 4 over both arrays; for
        // example Saw with n = 16 gives "16 teeth".
        const int k = type_ - Stairs;
        return n < 2 ? MString(one[k]) : MString::FromInt64(n) + many[k];
    }
    default:
        return MString();
    }
}

void Point::Exchange(MXMLSerializer& s)
{
    // x and y are not clamped here; Normalize clamps them after a load.
    ExchangeFinite(s, "x", x_);
    ExchangeFinite(s, "y", y_);
    ExchangeFinite(s, "c", c_, -1, 1);
    ExchangeFinite(s, "cx", cx_, -1, 1);
    // The default type depends on c, so c must be exchanged first: a Mode2 point with c near 0 or
    // a Mode3 point with other c stores no Type.
    ExchangeName(s, "Type", PointTypeNames, type_, MAbs(c_) < MEqualityTolerance ? Mode2 : Mode3);

    if (s.IsStoring()) {
        // Flag i becomes bit i, and flags above 7 are not stored; for example FixedX, LockSides
        // and Proportional give 1 + 4 + 8 = 13.
        int bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= int(flags_.GetFlag(i)) << i;
        s.SetAttribute("Flags", bits);
    } else if (s.HasAttribute("Flags")) {
        const int bits = s.GetAttribute("Flags", 0);
        for (int i = 0; i < 8; ++i)
            flags_.SetFlag(i, (bits >> i) & 1);
    } else {
        // The older form: one "fixed" boolean for the low byte.
        bool fixed = false;
        // Only FixedX can come from the old boolean; all other low flags are cleared before
        // LockSides and Proportional are set.
        s.Exchange("fixed", fixed, false);
        for (int i = 0; i < 8; ++i)
            flags_.SetFlag(i, i == FixedX && fixed);
        SetLockSides(true);
        SetProportional(true);
    }

    ExchangeName(s, "SmoothingType", SmoothingTypeNames, smoothingType_, SmoothingMode1);
    ExchangeFinite(s, "SmoothX1", smoothX1_);
    // The flags must already be loaded, since LockSides decides whether SmoothX2 is read or copied
    // from SmoothX1.
    if (IsLockSides()) {
        if (!s.IsStoring())
            smoothX2_ = smoothX1_;
    } else {
        ExchangeFinite(s, "SmoothX2", smoothX2_);
    }
}

// --- Envelope ---------------------------------------------------------------

void MEnvelope::InitEnds(const double& y0, const double& y1)
{
    for (const auto& [x, y] : {std::pair {minX_, y0}, std::pair {maxX_, y1}}) {
        // The point is held by the unique_ptr until the owning list takes it.
        auto point = std::make_unique<Point>(x, y, 0.0);
        point->SetFixedX();
        points_.Add(point.release());
    }
}

void MEnvelope::Normalize()
{
    // Every point is clamped first, and any decrease of x along the list is noted for the sort at
    // the end.
    bool outOfOrder = false;
    for (int i = 0; i < GetCount(); ++i) {
        Point& p = GetPoint(i);
        p.SetX(MMaxOfMin(p.GetX(), minX_, maxX_));
        p.SetY(MMaxOfMin(p.GetY(), minY_, maxY_));
        if (i > 0 && p.GetX() < GetPoint(i - 1).GetX())
            outOfOrder = true;
    }

    // Free points keep apart from their neighbours; those pushed out of the
    // range are removed.
    for (int i = 0; i < GetCount();) {
        Point& p = GetPoint(i);
        // Fixed and locked points keep their x and are never removed here.
        if (p.IsFixedX() || p.IsLocked()) {
            ++i;
            continue;
        }
        // For example a predecessor at 0.5 moves a free point at 0.4 to 0.5 + 1e-10; on removal i
        // stays, since the next point shifts into it.
        if (i > 0 && GetPoint(i - 1).GetX() >= p.GetX()) {
            p.SetX(GetPoint(i - 1).GetX() + Separation);
            if (p.GetX() > maxX_) {
                RemovePoint(i);
                continue;
            }
        }
        if (i < GetCount() - 1 && p.GetX() >= GetPoint(i + 1).GetX()) {
            p.SetX(GetPoint(i + 1).GetX() - Separation);
            if (p.GetX() < minX_) {
                RemovePoint(i);
                continue;
            }
        }
        ++i;
    }

    // The separation pass worked on neighbours in the unsorted order; only then is the list
    // sorted.
    if (outOfOrder)
        Sort();
}

void MEnvelope::Sort()
{
    // Bidirectional bubble passes: the lists are short and nearly ordered.
    const int n = GetCount();
    // Each step compares one adjacent pair a < b and swaps only on a strict excess, so equal
    // points keep their order.
    const auto pass = [&](int from, int to, int step) {
        bool exchanged = false;
        for (int i = from; i != to; i += step) {
            const int a = std::min(i, i + step), b = std::max(i, i + step);
            if (Point::Compare(GetPoint(a), GetPoint(b)) > 0) {
                points_.Swap(a, b);
                exchanged = true;
            }
        }
        return exchanged;
    };
    // Until a pass exchanges nothing.
    for (bool ordered = n < 2; !ordered;)
        ordered = !pass(0, n - 1, 1) || !pass(n - 1, 0, -1);
}

void MEnvelope::RemoveDuplicates()
{
    // Each point is compared with the one now before it, so a run of duplicates shrinks to its
    // first point.
    for (int i = 1; i < GetCount();) {
        const Point &p = GetPoint(i), &previous = GetPoint(i - 1);
        if (MIsEqual(p.GetX(), previous.GetX()) && MIsEqual(p.GetY(), previous.GetY()))
            RemovePoint(i);
        else
            ++i;
    }
}

int MEnvelope::GetSelectedCount() const
{
    int n = 0;
    for (int i = 0; i < GetCount(); ++i)
        n += GetPoint(i).IsSelected();
    return n;
}

void MEnvelope::SelectAll()
{
    for (int i = 0; i < GetCount(); ++i)
        GetPoint(i).SetSelected(true);
}

void MEnvelope::DeselectAll()
{
    for (int i = 0; i < GetCount(); ++i)
        GetPoint(i).SetSelected(false);
}

void MEnvelope::DeleteSelected()
{
    // Removal goes from the end so that indices not yet visited do not shift; fixed points stay
    // selected.
    for (int i = GetCount() - 1; i >= 0; --i)
        if (GetPoint(i).IsSelected() && GetPoint(i).IsRemovable())
            RemovePoint(i);
}

int MEnvelope::FindSegment(double x) const
{
    const int n = GetCount();
    // For example with x values 0, 0.5 and 1: x = 0.7 gives 1, x = 1 gives 3 and x = -0.1 gives
    // -1.
    if (n == 0 || x >= GetPoint(n - 1).GetX())
        return n;
    int i = n - 1;
    while (i >= 0 && GetPoint(i).GetX() > x)
        --i;
    return i;
}

void MEnvelope::GetSmoothingArea(int i, double& left, double& right) const
{
    const int n = GetCount();
    if (i < 0 || i >= n)
        MThrowIndexOutOfRange();
    const Point& p = GetPoint(i);
    const double x = p.GetX();
    left = right = x;
    if (n < 2)
        return;
    // Half the distance to the nearer neighbour on both sides; with n >= 2 one neighbour always
    // exists, so d is finite. For example neighbours 0.2 and 1.0 around x = 0.4 give 0.3 .. 0.5.
    if (p.IsProportional()) {
        double d = MEnvelopeComputer::Infinity;
        if (i > 0)
            d = std::min(d, (x - GetPoint(i - 1).GetX()) / 2);
        if (i < n - 1)
            d = std::min(d, (GetPoint(i + 1).GetX() - x) / 2);
        left = x - d;
        right = x + d;
        return;
    }
    // Otherwise the midpoints to each neighbour; an end point mirrors its one side. The same
    // example gives 0.3 .. 0.7.
    if (i > 0)
        left = (GetPoint(i - 1).GetX() + x) / 2;
    if (i < n - 1)
        right = (x + GetPoint(i + 1).GetX()) / 2;
    if (i == 0)
        left = x - (right - x);
    if (i == n - 1)
        right = x + (x - left);
}

void MEnvelope::GetSmoothingBounds(int i, double& left, double& right) const
{
    GetSmoothingArea(i, left, right);
    const Point& p = GetPoint(i);
    const double x = p.GetX();
    const double s1 = p.GetSmoothX1();
    const double s2 = p.IsLockSides() ? s1 : p.GetSmoothX2();
    // Share 0 gives x and share 1 the area's edge; for example x = 0.4, left = 0.3 and s1 = 0.5
    // give 0.35.
    left = (1 - s1) * x + s1 * left;
    right = (1 - s2) * x + s2 * right;
}

double MEnvelope::GetValue(double x) const { return MEnvelopeComputer(*this).GetValue(x); }

void MEnvelope::ExchangePoints(MXMLSerializer& s, const MString& name)
{
    if (s.IsStoring()) {
        for (int i = 0; i < GetCount(); ++i) {
            // Each point is written into a new child element of the current item, named by name.
            MXMLSerializer point(new MXMLItem(s.GetItem(), name), true);
            GetPoint(i).Exchange(point);
        }
        return;
    }
    // Loading replaces all points with those read, in document order and unsorted until Normalize
    // runs.
    points_.DeleteAll();
    MXMLItemIterator items(s.GetItem(), name);
    while (MXMLItem* item = items.Next()) {
        auto point = std::make_unique<Point>();
        MXMLSerializer serializer(item, false);
        point->Exchange(serializer);
        points_.Add(point.release());
    }
}

void MEnvelope::Exchange(MXMLSerializer& s)
{
    s.Exchange("DrawingMode", drawingMode_, false);
    s.Exchange("SnapToGridX", snapToGridX_, false);
    s.Exchange("SnapToGridY", snapToGridY_, false);
    s.Exchange("OverrideUnitsX", overrideUnitsX_, 0);
    s.Exchange("OverrideUnitsY", overrideUnitsY_, 0);
    ExchangePoints(s, "Point");
    // The ranges must already be set, since Normalize clamps the loaded points into them.
    if (!s.IsStoring())
        Normalize();
}
