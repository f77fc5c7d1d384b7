/*
 * Checks properties of the round-shape kernels that need no oracle. These are: each pixel handed
 * over once, mirror symmetry, Add and Invert agreeing with the recorded coverage, the repeat count
 * at a few large radii, how over-large radii and corner radii are treated, and that no write lands
 * outside a guarded clip. VisitGrid stores the coverage per cell in one flat square array, and
 * GridFunctor, a pointer that the kernels copy, forwards every visit into it.
 * ExpectOnceAndSymmetric calls Start, draws, and then checks. Start has to come before each shape,
 * since it only resets the cells the previous shape touched.
 */
#include "tests/graphics/kernels/GuardedTarget.h"
#include "tests/graphics/kernels/RoundShapeSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

using test::DrawShape;
using test::Visit;

namespace {

// Coverage per pixel of a square window, written by the kernel itself (a
// functor with no log of its own to fill), so that thousands of shapes stay
// quick; each new shape first clears the cells of the one before.
class VisitGrid {
public:
    // A cell holds -1 until it is visited. The size is multiplied in size_t because 4100 by 4100
    // is 16,810,000 cells.
    explicit VisitGrid(int32_t side) : side_(side), cells_(size_t(side) * size_t(side), -1) {}

    void ApplyCoverage(const MBaseBitmap&, int32_t x, int32_t y, uint8_t coverage)
    {
        int& cell = At(x, y);
        // This is sticky: once any cell is written a second time, AnyTwice stays true until the
        // next Start.
        twice_ = twice_ || cell != -1;
        cell = coverage;
        // The visit list lets Start reset only the touched cells instead of all 16.8 million for
        // each of the thousands of shapes.
        visits_.push_back({x, y, coverage});
    }
    void Start()
    {
        for (const Visit& v : visits_)
            At(v.x, v.y) = -1;
        visits_.clear();
        twice_ = false;
    }
    int Get(int32_t x, int32_t y) { return At(x, y); }
    const std::vector<Visit>& Visits() const { return visits_; }
    bool AnyTwice() const { return twice_; }

private:
    // There is no bounds check, so callers must keep x and y within 0 to side - 1.
    int& At(int32_t x, int32_t y) { return cells_[size_t(y) * size_t(side_) + size_t(x)]; }
    int32_t side_;
    std::vector<int> cells_;
    std::vector<Visit> visits_;
    bool twice_ = false;
};

// The functor the kernels copy: a pointer to the grid.
struct GridFunctor {
    // A pointer, so that every copy the kernel makes of the functor writes to the same grid.
    VisitGrid* grid;
    void ApplyCoverage(const MBaseBitmap& t, int32_t x, int32_t y, uint8_t c) const
    {
        grid->ApplyCoverage(t, x, y, c);
    }
};

// Every pixel once, and the same coverage at its mirror images across the
// lines x = mx / 2 and y = my / 2 (and across the diagonal when asked).
template <class Draw>
void ExpectOnceAndSymmetric(VisitGrid& grid, Draw draw, int32_t mx, int32_t my, bool diagonal,
                            const std::string& what)
{
    grid.Start();
    // The clip starts at 0, which keeps every handed-over coordinate a valid grid index.
    test::ClipOnlyTarget target(MRect(0, 0, INT_MAX, INT_MAX));
    draw(target, GridFunctor {&grid});
    ASSERT_FALSE(grid.AnyTwice()) << what << ": a pixel handed over twice";
    for (const Visit& v : grid.Visits()) {
        // Mirroring across x = mx / 2 maps x to mx - x; with mx 4080, x 2000 maps to 2080. An
        // unvisited mirror reads -1 and fails the check.
        ASSERT_EQ(grid.Get(mx - v.x, v.y), v.coverage) << what << " at " << v;
        ASSERT_EQ(grid.Get(v.x, my - v.y), v.coverage) << what << " at " << v;
        if (diagonal) {
            ASSERT_EQ(grid.Get(v.y, v.x), v.coverage) << what << " at " << v;
        }
    }
}

const MRect Everything(INT_MIN, INT_MIN, INT_MAX, INT_MAX);

} // namespace

TEST(RoundShapeProperties, OutlinesOfRadius1To2000HandEachPixelOverOnceAndAreSymmetric)
{
    // With the centre at 2040, a radius-2000 circle spans 40 to 4080, and the largest sampled
    // round rectangle ends at 4017, both inside the 4100-cell side.
    VisitGrid grid(4100);
    const int32_t c = 2040;
    for (int32_t r = 1; r <= 2000; ++r) {
        // Circles are centred on the same value on both axes, so the diagonal swap (x, y) to (y,
        // x) must also hold.
        ExpectOnceAndSymmetric(
            grid, [&](auto& t, GridFunctor f) { MColorOpKernel::Circle(t, MPoint(c, c), r, f); }, 2 * c,
            2 * c, true, "circle " + std::to_string(r));
        // Corner radius r with straight edges of 7 and 12 pixels between the
        // arcs; the walk is the circle's, so a sample of the larger radii does.
        if (r > 400 && r % 16 != 0)
            continue;
        // The mirror sums are taken from the rectangle's own corners, 2 * 3 + 2r + 7 across and 2
        // * 5 + 2r + 12 down.
        const MRect rect(3, 5, 3 + 2 * r + 7, 5 + 2 * r + 12);
        ExpectOnceAndSymmetric(
            grid, [&](auto& t, GridFunctor f) { MColorOpKernel::RoundRectangle(t, rect, r, f); },
            rect.x1 + rect.x2, rect.y1 + rect.y2, false, "roundrect " + std::to_string(r));
    }
}

TEST(RoundShapeProperties, FillsHandEachPixelOverOnceAndAreSymmetric)
{
    // The largest disc, radius 1000 around 1020, spans 20 to 2020; the largest rectangle reaches
    // 2016 down, which fits in 2100.
    VisitGrid grid(2100);
    std::vector<int32_t> radii;
    for (int32_t r = 1; r <= 64; ++r)
        radii.push_back(r);
    for (int32_t r : {97, 211, 500, 1000})
        radii.push_back(r);
    const int32_t c = 1020;
    for (int32_t r : radii) {
        // A disc is symmetric about its centre row and column, not its diagonals.
        ExpectOnceAndSymmetric(
            grid, [&](auto& t, GridFunctor f) { MColorOpKernel::FillCircle(t, MPoint(c, c), r, f); }, 2 * c,
            2 * c, false, "fillcircle " + std::to_string(r));
        // Extra widens both sides by 0, 1 or 9, so the spans between the corner arcs take both odd
        // and even lengths.
        for (int32_t extra : {0, 1, 9}) {
            const MRect rect(2, 4, 2 + 2 * r + extra, 4 + 2 * r + 3 + extra);
            ExpectOnceAndSymmetric(
                grid, [&](auto& t, GridFunctor f) { MColorOpKernel::FillRoundRectangle(t, rect, r, f); },
                rect.x1 + rect.x2, rect.y1 + rect.y2, false, "fillroundrect " + std::to_string(r));
        }
    }
}

TEST(RoundShapeProperties, AddAndInvertChangeEveryPixelOnceWithoutSeams)
{
    // Add of white at full alpha raises a black pixel by its coverage, so a
    // second visit shows; Invert at coverage 255 twice would restore it.
    const MColor white(255, 255, 255, 255);
    using Draw = std::function<void(MColorOp, MBitmap&)>;
    // Each shape has the same geometry as its entry in fields, so the recorded coverage and the
    // bitmap drawing describe the same pixels.
    const std::pair<std::string, Draw> shapes[] = {
        {"circle",
         [&](MColorOp op, MBitmap& b) { MColorOpKernel::Circle(op, b, MPoint(60, 60), 47, white); }},
        {"fillcircle",
         [&](MColorOp op, MBitmap& b) { MColorOpKernel::FillCircle(op, b, MPoint(60, 60), 47, white); }},
        {"roundrect",
         [&](MColorOp op, MBitmap& b) {
             MColorOpKernel::RoundRectangle(op, b, MRect(3, 9, 110, 100), 31, white);
         }},
        {"fillroundrect",
         [&](MColorOp op, MBitmap& b) {
             MColorOpKernel::FillRoundRectangle(op, b, MRect(3, 9, 110, 100), 31, white);
         }},
    };
    const std::vector<int32_t> fields[]
        = {{60, 60, 47}, {60, 60, 47}, {3, 9, 110, 100, 31}, {3, 9, 110, 100, 31}};
    for (size_t i = 0; i < 4; ++i) {
        const auto& [name, draw] = shapes[i];
        // The recorder's log gives the coverage that each pixel of this shape should receive
        // within the 120 by 120 bitmap.
        const test::ClipRecorder recorded = DrawShape(name, fields[i], MRect(0, 0, 119, 119));
        std::vector<int> coverage(120 * 120, 0), inverted(120 * 120, 0);
        for (const Visit& v : recorded.Log()) {
            coverage[size_t(v.y * 120 + v.x)] = v.coverage;
            // Invert at coverage c is expected to leave the green channel of black at (255 * c) >>
            // 8; coverage 128 gives 127, and untouched pixels stay 0.
            inverted[size_t(v.y * 120 + v.x)] = (255 * v.coverage) >> 8;
        }
        MBitmap added(120, 120), flipped(120, 120);
        // Both bitmaps start as opaque black, so Add shows the coverage directly in red and Invert
        // shows it in green.
        added.Fill(MColor(0, 0, 0, 255));
        flipped.Fill(MColor(0, 0, 0, 255));
        draw(MColorOp::Add, added);
        draw(MColorOp::Invert, flipped);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 120; ++x) {
                ASSERT_EQ(added.GetPixel(x, y).r, coverage[size_t(y * 120 + x)])
                    << name << " Add at " << x << ", " << y;
                ASSERT_EQ(flipped.GetPixel(x, y).g, inverted[size_t(y * 120 + x)])
                    << name << " Invert at " << x << ", " << y;
            }
    }
}

TEST(RoundShapeProperties, SinglePrecisionClosingStepRepeatsExactlyFourPixels)
{
    // After sorting by row and then column, equal neighbours are pixels visited more than once,
    // and the lambda counts them.
    const auto repeats = [](int32_t radius) {
        std::vector<Visit> log = DrawShape("circle", {0, 0, radius}, Everything).Log();
        std::sort(log.begin(), log.end(),
                  [](const Visit& a, const Visit& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
        int n = 0;
        for (size_t i = 1; i < log.size(); ++i)
            n += log[i].x == log[i - 1].x && log[i].y == log[i - 1].y;
        return n;
    };
    // The count is 0 at 24764 and 4 at 24765 and at each larger radius tested.
    EXPECT_EQ(repeats(24764), 0);
    EXPECT_EQ(repeats(24765), 4);
    EXPECT_EQ(repeats(39610), 4);
    EXPECT_EQ(repeats(42973), 4);
}

TEST(RoundShapeProperties, RangeLimitsOfRadiiAndCorners)
{
    const MRect clip(0, 0, 63, 63);
    // The circle's top axis pixel lies in the clip for either radius; 46341
    // has a square beyond 32 bits and draws nothing.
    EXPECT_FALSE(DrawShape("circle", {31, 31 + 46340, 46340}, clip).Log().empty());
    // 46340 squared is 2,147,395,600, which fits in int32_t, while 46341 squared is 2,147,488,281,
    // which does not. With the centre 31 + r below, the top pixel is at y = 31 either way.
    EXPECT_TRUE(DrawShape("circle", {31, 31 + 46341, 46341}, clip).Log().empty());
    // A negative radius of the same size also draws nothing.
    EXPECT_TRUE(DrawShape("circle", {31, 31 - 46341, -46341}, clip).Log().empty());
    EXPECT_FALSE(DrawShape("fillcircle", {31, 31 + 46340, 46340}, clip).Log().empty());
    EXPECT_TRUE(DrawShape("fillcircle", {31, 31 + 46341, 46341}, clip).Log().empty());
    // A corner radius beyond 46340 is cut to it; the clip sits where the
    // top-left arc crosses the corner's diagonal.
    const MRect diagonal(13540, 13540, 13603, 13603);
    for (const char* shape : {"roundrect", "fillroundrect"}) {
        const auto corner = [&](int32_t radius) {
            return DrawShape(shape, {0, 0, 300000, 300000, radius}, diagonal).Log();
        };
        // INT_MAX and 46341 must both give exactly the records of 46340, while 46339 must differ,
        // which shows the window notices a change of one.
        EXPECT_EQ(corner(INT_MAX), corner(46340)) << shape;
        EXPECT_EQ(corner(46341), corner(46340)) << shape;
        EXPECT_NE(corner(46339), corner(46340)) << shape;
        EXPECT_FALSE(corner(46340).empty()) << shape;
    }
}

TEST(RoundShapeProperties, GuardBandStaysUntouchedAtTheLimits)
{
    struct Disc {
        MPoint centre;
        int32_t radius;
    };
    std::vector<Disc> discs;
    // The centres include both ends of the int range, and the radii include 0, negatives and both
    // limits, so every disc is tried at every edge case.
    for (MPoint centre :
         {MPoint(31, 31), MPoint(8, 8), MPoint(55, 55), MPoint(INT_MIN, INT_MIN), MPoint(INT_MAX, INT_MAX),
          MPoint(INT_MIN, 31), MPoint(31, INT_MAX), MPoint(31, 31 + 46340)})
        for (int32_t radius : {0, 1, 30, 47, 46340, 46341, -1, -30, -46340, -46341, INT_MIN, INT_MAX})
            discs.push_back({centre, radius});
    // The rectangles include inverted, single-pixel and zero-width ones, as well as ones that span
    // the whole int range or start near INT_MAX.
    const MRect rects[] = {
        MRect(0, 0, 63, 63),
        MRect(8, 8, 55, 55),
        MRect(7, 7, 56, 56),
        MRect(-20, -20, 40, 40),
        MRect(30, 30, 90, 90),
        MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
        MRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN),
        MRect(INT_MIN, 20, INT_MAX, 30),
        MRect(20, INT_MIN, 30, INT_MAX),
        MRect(20, 20, 20, 20),
        MRect(20, 20, 19, 40),
        MRect(INT_MAX - 5, 10, INT_MAX, 40),
    };
    const MColor colour(200, 100, 50, 180);
    // Every op value from 1 to 16 is cast straight to MColorOp and run over every disc and
    // rectangle.
    for (int op = 1; op <= 16; ++op) {
        for (const Disc& d : discs) {
            MBitmap target = test::GuardedTarget();
            MColorOpKernel::Circle(MColorOp(op), target, d.centre, d.radius, colour);
            MColorOpKernel::FillCircle(MColorOp(op), target, d.centre, d.radius, colour);
            ASSERT_EQ(test::CountBorderChanges(target), 0)
                << "op " << op << " centre " << d.centre.x << ", " << d.centre.y << " radius " << d.radius;
            EXPECT_FALSE(target.IsChanged());
        }
        for (const MRect& r : rects)
            for (int32_t radius : {0, 3, 20, 46340, 46341, INT_MAX, -5, INT_MIN}) {
                MBitmap target = test::GuardedTarget();
                MColorOpKernel::RoundRectangle(MColorOp(op), target, r, radius, colour);
                MColorOpKernel::FillRoundRectangle(MColorOp(op), target, r, radius, colour);
                // Drawing both the outline and the fill into the same target must leave the guard
                // band around the clip unchanged for every op.
                ASSERT_EQ(test::CountBorderChanges(target), 0)
                    << "op " << op << " (" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2
                    << ") radius " << radius;
            }
    }
    // Discs into a mask stay inside the mask's clip.
    MAlphaMask mask;
    mask.SetSize(64, 64);
    // The mask's clip is the guarded clip, so after every disc is filled, each cell outside it
    // must still read 0.
    mask.SetClipRect(test::GuardedClip);
    for (const Disc& d : discs)
        MColorOpKernel::FillCircle(mask, d.centre, d.radius, MAlphaMaskFunctor(0));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (!test::GuardedClip.Contains(x, y)) {
                ASSERT_EQ(mask.GetAt(x, y), 0) << x << ", " << y;
            }
}
