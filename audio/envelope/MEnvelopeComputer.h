#pragma once

#include <memory>
#include <vector>

class MEnvelope;

// Evaluates an envelope as a chain of segment items ordered by their End, the
// last one reaching 1.7e308. A cursor remembers the current item, so that
// evaluation at rising x walks the chain once; going back needs Seek. The
// item kinds are declared in MEnvelopeItems.h.
class MEnvelopeComputer {
public:
    class Item;
    class ItemConstant;
    class ItemStairs;
    class ItemPulses;
    class ItemSaw;
    class ItemTriangles;
    class ItemSines;
    class ItemLinear;
    class ItemQuadratic;
    class ItemFourthOrder;
    class ItemDouble;
    class ItemBezier;
    class ItemExponencial;
    class ItemCubic;
    class ItemQuadraticSSE;
    class ItemFourthOrderSSE;
    class ItemBezierSSE;
    class ItemCubicSSE;

    // The length of RenderTable's output.
    static constexpr int TableLength = 8192;
    // The End of the last item.
    static constexpr double Infinity = 1.7e308;

    MEnvelopeComputer();
    explicit MEnvelopeComputer(const MEnvelope& envelope);
    ~MEnvelopeComputer();
    MEnvelopeComputer(const MEnvelopeComputer&) = delete;
    MEnvelopeComputer& operator=(const MEnvelopeComputer&) = delete;

    // max(1, round(64 c²)), a half rounding up.
    static int GetStepCount(double c);
    // The distance from xl to where the tangents at (xl, yl) and (xr, yr)
    // meet; 1.7e308 when they are parallel.
    static double SolveTangentIntersection(double xl, double yl, double ml, double xr, double yr, double mr);

    // Rebuilds the chain. Throws "Invalid control point type." for a point
    // type outside 0 .. 11; the chain is then the constant of an empty
    // envelope.
    void Compute(const MEnvelope& envelope);

    // For x not below the previous evaluation's x; a smaller x extrapolates
    // the current item. Before the first Compute every value is 0.
    double GetValue(double x);
    // Moves the cursor back when x lies before the last evaluated x.
    void Seek(double x);
    double GetValueAt(double x);
    // n samples for x, x + dx, ...; a dx that is not positive fills them all
    // from the item of x.
    void Render(double* dst, int n, double x, double dx);
    // TableLength samples for x, x + dx, ...; after a run that ends an item x
    // restarts at that item's End when rounding left it below.
    void RenderTable(float* dst, double x, double dx);

    int GetItemCount() const { return int(items_.size()); }
    const Item& GetItem(int i) const { return *items_[size_t(i)]; }

private:
    template <typename T>
    void RenderRuns(T* dst, int n, double x, double dx, bool table);
    void Advance(double x);
    bool IsLast() const { return size_t(index_) + 1 >= items_.size(); }

    std::vector<std::unique_ptr<Item>> items_;
    int index_ = 0;
    double position_ = 0;
};
