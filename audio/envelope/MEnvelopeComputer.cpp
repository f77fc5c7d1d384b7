/*
 * Builds a chain of items from an envelope's points and evaluates it through a cursor. Each item
 * is valid up to its End. Compute hands the points to ChainBuilder, which makes one item per span
 * between a leading and a trailing constant, replaces the Smooth spans with cubics, and then
 * inserts bridge curves around smoothed points. Each of those steps reads values or slopes of
 * items the step before made. GetValue, Seek and the render calls share index_ and position_, so
 * each call starts where the previous one left the cursor.
 */
#include "audio/envelope/MEnvelopeComputer.h"

#include "audio/envelope/MEnvelope.h"
#include "audio/envelope/MEnvelopeItems.h"
#include "foundation/core/MException.h"
#include "foundation/core/MNumeric.h"

#include <algorithm>
#include <cmath>

using Item = MEnvelopeComputer::Item;
using Point = MEnvelope::Point;

namespace {

// Closer points form a vertical jump.
constexpr double JumpWidth = 1e-8;

MPointDouble At(const Point& p) { return MPointDouble(p.GetX(), p.GetY()); }

// The slope of a "Smooth 2" segment at b: the mean of the chords to its
// neighbours, 0 at a valley or next to a jump.
double AveragedSlope(const Point& a, const Point& b, const Point& c)
{
    if (MAbs(a.GetX() - b.GetX()) < 1e-6 || MAbs(b.GetX() - c.GetX()) < 1e-6)
        return 0;
    if (!(std::min(a.GetY(), c.GetY()) < b.GetY() - MEqualityTolerance))
        return 0;
    // E.g. a (0, 0), b (1, 2), c (2, 1) give chords 2 and −1, so the slope is 0.5.
    return ((b.GetY() - a.GetY()) / (b.GetX() - a.GetX()) + (c.GetY() - b.GetY()) / (c.GetX() - b.GetX()))
        / 2;
}

// Builds the chain of one computation; the SSE kinds when sse is set.
class ChainBuilder {
public:
    // Appends straight to the computer's items_, so a throw from Build leaves a partial chain
    // there that Compute then replaces.
    ChainBuilder(const MEnvelope& envelope, std::vector<std::unique_ptr<Item>>& items, bool sse)
        : envelope_(envelope),
          items_(items),
          sse_(sse)
    {
    }

    // The order matters: FillSmoothSegments reads slopes of items AddSegments made, and
    // BridgeSmoothingAreas expects the item ending at point i at index i, which holds only before
    // any bridge is inserted.
    void Build()
    {
        AddSegments();
        FillSmoothSegments();
        BridgeSmoothingAreas();
    }

private:
    // A "Smooth" segment waiting for its neighbours: its index in the chain,
    // its type and its first point.
    struct SmoothSegment {
        size_t index;
        int type, point;
    };

    // Clamping to 0 .. n − 1 makes the neighbours P(−1) and P(n), asked for at the ends, repeat
    // the first and last point.
    const Point& P(int i) const { return envelope_.GetPoint(std::clamp(i, 0, envelope_.GetCount() - 1)); }

    template <typename Plain, typename Sse, typename... Args>
    std::unique_ptr<Item> Make(Args&&... args) const
    {
        // The SSE kind is used only when the computer found SSE2; both kinds take the same
        // constructor arguments.
        if (sse_)
            return std::make_unique<Sse>(std::forward<Args>(args)...);
        return std::make_unique<Plain>(std::forward<Args>(args)...);
    }

    std::unique_ptr<Item> Segment(const Point& p, const Point& q) const
    {
        using C = MEnvelopeComputer;
        const MPointDouble a = At(p), b = At(q);
        const double c = p.GetC();
        // Points closer than JumpWidth give a constant at p's y that ends at q, so the value jumps
        // to q's level there.
        if (MAbs(q.GetX() - p.GetX()) <= JumpWidth)
            return std::make_unique<C::ItemConstant>(q.GetX(), p.GetY());
        switch (p.GetType()) {
        case MEnvelope::Stairs:
            // GetStepCount is 1 for |c| below about 0.153 (64c² < 1.5), and one step is simply p's
            // level.
            if (C::GetStepCount(c) <= 1)
                return std::make_unique<C::ItemConstant>(q.GetX(), p.GetY());
            return std::make_unique<C::ItemStairs>(a, b, c);
        case MEnvelope::Pulses:
            return std::make_unique<C::ItemPulses>(a, b, c);
        case MEnvelope::Saw:
            return std::make_unique<C::ItemSaw>(a, b, c);
        case MEnvelope::Triangles:
            return std::make_unique<C::ItemTriangles>(a, b, c);
        case MEnvelope::Sines:
            return std::make_unique<C::ItemSines>(a, b, c);
        case MEnvelope::Smooth1:
        case MEnvelope::Smooth2:
            // A null item marks a Smooth span; FillSmoothSegments builds it once both neighbours
            // exist.
            return nullptr;
        default:
            break;
        }
        // Reached only by types not handled above; a point without curvature then has an unknown
        // type and Compute fails.
        if (!p.HasCurvature())
            throw MException("Invalid control point type.");
        if (MAbs(p.GetY() - q.GetY()) < MEqualityTolerance)
            return std::make_unique<C::ItemConstant>(q.GetX(), p.GetY());
        if (p.IsCurvatureNeutral())
            return std::make_unique<C::ItemLinear>(a.x, a.y, b.x, b.y);
        switch (p.GetType()) {
        case MEnvelope::Mode1:
            return Make<C::ItemQuadratic, C::ItemQuadraticSSE>(a, b, c);
        case MEnvelope::Mode2:
            return Make<C::ItemFourthOrder, C::ItemFourthOrderSSE>(a, b, c);
        case MEnvelope::Mode3:
            return std::make_unique<C::ItemExponencial>(a, b, c);
        case MEnvelope::Free1:
            return Make<C::ItemBezier, C::ItemBezierSSE>(a, b, p.GetCX(), c);
        default:
            return std::make_unique<C::ItemDouble>(a, b, c);
        }
    }

    void AddSegments()
    {
        using C = MEnvelopeComputer;
        const int n = envelope_.GetCount();
        // With n points the chain gets n + 1 items: a constant ending at the first point, item i +
        // 1 for the span from point i to i + 1, and a constant to Infinity at the last y.
        items_.push_back(std::make_unique<C::ItemConstant>(P(0).GetX(), P(0).GetY()));
        for (int i = 0; i + 1 < n; ++i) {
            std::unique_ptr<Item> item = Segment(P(i), P(i + 1));
            if (!item)
                smooth_.push_back({items_.size(), P(i).GetType(), i});
            items_.push_back(std::move(item));
        }
        items_.push_back(std::make_unique<C::ItemConstant>(C::Infinity, P(n - 1).GetY()));
    }

    void FillSmoothSegments()
    {
        for (const SmoothSegment& s : smooth_) {
            const Point &p = P(s.point), &q = P(s.point + 1);
            double m1, m2;
            // Segments come in chain order, so a Smooth1 span's left neighbour is already a cubic
            // if it was Smooth too, while its right one may still be null; the leading constant
            // makes index − 1 valid.
            if (s.type == MEnvelope::Smooth1) {
                // The neighbours' slopes; 0 where the next one is still waiting.
                m1 = items_[s.index - 1]->GetLeftDerivative(p.GetX());
                const Item* next = items_[s.index + 1].get();
                m2 = next ? next->GetRightDerivative(q.GetX()) : 0;
            } else {
                // At the first and last point P clamps the missing neighbour onto p or q, and the
                // x difference of 0 makes that end's slope 0.
                m1 = AveragedSlope(P(s.point - 1), p, q);
                m2 = AveragedSlope(p, q, P(s.point + 2));
            }
            items_[s.index] = Cubic(At(p), At(q), m1, m2);
        }
    }

    std::unique_ptr<Item> Cubic(const MPointDouble& a, const MPointDouble& b, double m1, double m2) const
    {
        return Make<MEnvelopeComputer::ItemCubic, MEnvelopeComputer::ItemCubicSSE>(a, b, m1, m2);
    }

    // From the last point down, so that the items of point i stay at i and
    // i + 1 while bridges are inserted above them.
    void BridgeSmoothingAreas()
    {
        const int n = envelope_.GetCount();
        for (int i = n - 1; i >= 0; --i) {
            const Point& p = P(i);
            // A point beside a jump, or smoothed on neither side, keeps its corner.
            if ((i < n - 1 && MAbs(P(i + 1).GetX() - p.GetX()) <= JumpWidth)
                || (i > 0 && MAbs(P(i - 1).GetX() - p.GetX()) <= JumpWidth)
                || (!p.IsSmoothedRight() && !p.IsSmoothedLeft()))
                continue;
            double xl, xr;
            envelope_.GetSmoothingBounds(i, xl, xr);
            // A share of 0 on the side that counts leaves nothing to bridge
            // (a curve over no width has no coefficients).
            if (!(xr > xl))
                continue;
            // before ends at point i and after starts there; the bridge takes over from before at
            // xl and hands over to after at xr, its own End.
            Item& before = *items_[size_t(i)];
            const Item& after = *items_[size_t(i) + 1];
            const double yl = before.GetValue(xl), yr = after.GetValue(xr);
            // Nothing needs rounding when both sides already sit at p's level at the bounds, as
            // with two constants at p's y.
            if (MIsEqual(yl, yr) && MIsEqual(yl, p.GetY()))
                continue;
            const double ml = before.GetLeftDerivative(xl), mr = after.GetRightDerivative(xr);
            std::unique_ptr<Item> bridge;
            if (p.GetSmoothingType() == MEnvelope::SmoothingMode1) {
                // E.g. xl 0, yl 0, ml 1 and xr 2, yr 0, mr −1 give t 1: the control point (1, 1)
                // lies on both tangents, so the Bezier leaves and joins with the neighbours'
                // slopes.
                const double t = MEnvelopeComputer::SolveTangentIntersection(xl, yl, ml, xr, yr, mr);
                // The control x must lie strictly between xl and xr so that x rises along the
                // curve; outside that, and for parallel tangents (Infinity), the cubic is used.
                if (t >= 1e-10 && t <= (xr - xl) - 1e-10)
                    bridge = Make<MEnvelopeComputer::ItemBezier, MEnvelopeComputer::ItemBezierSSE>(
                        MPointDouble(xl, yl), MPointDouble(xl + t, yl + t * ml), MPointDouble(xr, yr));
            }
            if (!bridge)
                bridge = Cubic(MPointDouble(xl, yl), MPointDouble(xr, yr), ml, mr);
            // Shortening before moves the cursor onto the bridge at xl; inserting at i + 1 shifts
            // only items of later points, which are already handled.
            before.End = xl;
            items_.insert(items_.begin() + i + 1, std::move(bridge));
        }
    }

    const MEnvelope& envelope_;
    std::vector<std::unique_ptr<Item>>& items_;
    const bool sse_;
    std::vector<SmoothSegment> smooth_;
};

} // namespace

MEnvelopeComputer::MEnvelopeComputer() = default;

MEnvelopeComputer::MEnvelopeComputer(const MEnvelope& envelope) { Compute(envelope); }

MEnvelopeComputer::~MEnvelopeComputer() = default;

double MEnvelopeComputer::SolveTangentIntersection(double xl, double yl, double ml, double xr, double yr,
                                                   double mr)
{
    if (MAbs(ml - mr) < MEqualityTolerance)
        return Infinity;
    // Solves yl + ml·t = yr + mr·(xl + t − xr) for t.
    return ((yl - yr) - (xl - xr) * mr) / (mr - ml);
}

void MEnvelopeComputer::Compute(const MEnvelope& envelope)
{
    items_.clear();
    index_ = 0;
    position_ = envelope.GetMinX();
    const int n = envelope.GetCount();
    const double middle = (envelope.GetMinY() + envelope.GetMaxY()) / 2;
    // Fewer than two points give one constant: the first point's y, or the middle of the y range
    // when there is none.
    if (n < 2) {
        items_.push_back(
            std::make_unique<ItemConstant>(Infinity, n == 0 ? middle : envelope.GetPoint(0).GetY()));
        return;
    }
    try {
        ChainBuilder(envelope, items_, MHasSSE2()).Build();
    } catch (...) {
        // A chain that can still be evaluated: the constant of no points.
        items_.clear();
        items_.push_back(std::make_unique<ItemConstant>(Infinity, middle));
        throw;
    }
}

void MEnvelopeComputer::Advance(double x)
{
    // Moves forward only and never past the last item, whose End is Infinity.
    while (!IsLast() && x >= items_[size_t(index_)]->End)
        ++index_;
}

double MEnvelopeComputer::GetValue(double x)
{
    Advance(x);
    position_ = x;
    // items_ is empty only before the first Compute, since Compute always leaves at least one
    // item.
    return items_.empty() ? 0 : items_[size_t(index_)]->GetValue(x);
}

void MEnvelopeComputer::Seek(double x)
{
    // Walks back to the first item whose predecessor ends at or before x; moving forward is left
    // to the next Advance.
    if (x < position_)
        while (index_ > 0 && items_[size_t(index_) - 1]->End > x)
            --index_;
    position_ = x;
}

double MEnvelopeComputer::GetValueAt(double x)
{
    Seek(x);
    return GetValue(x);
}

void MEnvelopeComputer::Render(double* dst, int n, double x, double dx) { RenderRuns(dst, n, x, dx, false); }

void MEnvelopeComputer::RenderTable(float* dst, double x, double dx)
{
    RenderRuns(dst, TableLength, x, dx, true);
}

// Hands each item the run of samples before its End. The run length is
// computed in double and clamped to 0 .. samples left, so that no x, dx or
// ratio leaves the int range; a dx that is not positive (or NaN) never
// reaches an End, and the current item fills every sample.
template <typename T>
void MEnvelopeComputer::RenderRuns(T* dst, int n, double x, double dx, bool table)
{
    if (items_.empty()) {
        // Not computed yet: zeros, as GetValue gives.
        std::fill_n(dst, std::max(n, 0), T(0));
        position_ = x;
        return;
    }
    Advance(x);
    int left = std::max(n, 0);
    while (left > 0) {
        const Item& item = *items_[size_t(index_)];
        int run = left;
        bool endsItem = false;
        if (!IsLast() && dx > 0) {
            // k counts the samples below End: End 1, x 0.25, dx 0.25 give ceil(3) = 3 samples at
            // 0.25, 0.5 and 0.75, and the next run starts at 1 on the next item.
            const double k = std::ceil((item.End - x) * (1 / dx));
            if (k < left) {
                // A k of 0 or less gives an empty run that only moves on to the next item.
                run = int(std::max(k, 0.0));
                endsItem = true;
            }
        }
        item.Fill(dst, x, dx, run);
        dst += run;
        left -= run;
        x += run * dx;
        if (endsItem) {
            // x += run·dx may stop just short of End; the table snaps x onto End so the next item
            // starts from its own beginning.
            if (table && x < item.End)
                x = item.End;
            ++index_;
        }
    }
    position_ = x;
}
