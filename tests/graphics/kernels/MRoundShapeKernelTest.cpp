/*
 * Checks the antialiased circle, filled circle, rounded outline and filled rounded rectangle
 * kernels pixel by pixel. DrawShape takes a shape name, its integer fields and a clip. It returns
 * a recorder whose Log lists each visit as x, y and coverage, in the order the kernel hands them
 * over. The helpers here turn those logs into rows, grids and visit counts, or build the expected
 * ones. The tests fix worked examples, step and raster order, clip behaviour, clamping of the
 * corner radius, and the step at which the arc walk computed by MRoundShape::ArcStepAt closes.
 */
#include "tests/graphics/kernels/RoundShapeSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

using test::Concat;
using test::CoverageGrid;
using test::DrawShape;
using test::EightWay;
using test::FourWay;
using test::Visit;

namespace {

// Reaches far past every shape drawn here, so logs drawn under it are uncut.
const MRect WideClip(-1000, -1000, 1000, 1000);

std::vector<Visit> CircleLog(MPoint centre, int32_t radius, const MRect& clip = WideClip)
{
    // The fields are centre x, centre y and radius.
    return DrawShape("circle", {centre.x, centre.y, radius}, clip).Log();
}

std::vector<Visit> FillCircleLog(MPoint centre, int32_t radius, const MRect& clip = WideClip)
{
    return DrawShape("fillcircle", {centre.x, centre.y, radius}, clip).Log();
}

// The fields are the corners x1, y1, x2, y2 followed by the corner radius.
std::vector<Visit> RoundLog(const char* shape, const MRect& r, int32_t radius, const MRect& clip = WideClip)
{
    return DrawShape(shape, {r.x1, r.y1, r.x2, r.y2, radius}, clip).Log();
}

// The four axis pixels in handing order: below, above, right and left of the centre. Radius 0
// gives the centre four times. A negative radius swaps each pair, so the pixel above comes first.
std::vector<Visit> Axis(int32_t cx, int32_t cy, int32_t r)
{
    return {{cx, cy + r, 255}, {cx, cy - r, 255}, {cx + r, cy, 255}, {cx - r, cy, 255}};
}

// The coverages of row y from column x1 on, as the test tables write them.
std::vector<Visit> RowOf(int32_t y, int32_t x1, std::vector<int> coverages)
{
    // For example RowOf(19, 19, {149, 255, 149}) gives (19, 19, 149), (20, 19, 255), (21, 19,
    // 149).
    std::vector<Visit> v;
    for (int c : coverages)
        v.push_back({x1++, y, c});
    return v;
}

std::vector<Visit> RowAt(const std::vector<Visit>& log, int32_t y)
{
    // Keeps the visits of row y in log order, so comparing the result checks order as well as
    // coverage.
    std::vector<Visit> row;
    for (const Visit& v : log)
        if (v.y == y)
            row.push_back(v);
    return row;
}

// n coverages of 255, a run of fully covered pixels.
std::vector<int> Full(int n) { return std::vector<int>(size_t(n), 255); }

// Concatenates coverage lists: Join({{100}, Full(5), {100}}) has seven entries.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

using Grid = std::vector<std::vector<int>>;

// The top-left part of the grid, as large as the expected table.
Grid TopLeft(const Grid& g, const Grid& like)
{
    Grid corner;
    for (size_t y = 0; y < like.size(); ++y)
        corner.emplace_back(g[y].begin(), g[y].begin() + long(like[0].size()));
    return corner;
}

// True when the grid reads the same mirrored left to right and top to bottom.
bool MirrorSymmetric(const Grid& g)
{
    // Each cell is compared with its left-right mirror g[y][w - 1 - x] and its top-bottom mirror
    // g[h - 1 - y][x]. In a grid 10 wide, column 0 pairs with column 9.
    const size_t h = g.size(), w = g[0].size();
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            if (g[y][x] != g[y][w - 1 - x] || g[y][x] != g[h - 1 - y][x])
                return false;
    return true;
}

std::map<std::pair<int, int>, int> VisitCounts(const std::vector<Visit>& log)
{
    // Counts the visits to each pixel whatever their coverage, so a pixel handed over more than
    // once shows a count above 1.
    std::map<std::pair<int, int>, int> counts;
    for (const Visit& v : log)
        ++counts[{v.x, v.y}];
    return counts;
}

constexpr int N = -1; // not handed over

// A circle or disc around (20, 20) and what it must hand over, in order.
struct DiscCase {
    const char* name;
    int32_t radius;
    MRect clip;
    std::vector<Visit> expected;
};

} // namespace

// E and F build the eight-way and four-way mirrored visits of an offset (p, q) around centre (20,
// 20). After the axis, each step hands over its outer pixel and then its inner one, and their
// coverages sum to 255 (radius 5: 229 + 26, then 148 + 107). The walk ends with a four-way
// diagonal pixel. At radius 5 the offset (3, 4) lies exactly on the circle, since 9 + 16 = 25, so
// the outer pixel gets 0 and the inner one 255.
TEST(CircleKernel, WorkedExamplesAndEdgeCasesInOrder)
{
    const int32_t c = 20;
    const auto E = [&](int p, int q, int cov) { return EightWay(c, c, p, q, cov); };
    const auto F = [&](int p, int q, int cov) { return FourWay(c, c, p, q, cov); };
    // With radius -5, reaching past the clip yields no visits at all. With radius 5 and a clip
    // starting at column 25, the seven pixels in column 25 are kept, and a clip starting at 26
    // keeps none.
    const DiscCase cases[] = {
        {"radius 0: the centre four times", 0, WideClip, Axis(c, c, 0)},
        {"radius 1: diagonals at 0", 1, WideClip, Concat({Axis(c, c, 1), F(1, 1, 0)})},
        {"radius 2", 2, WideClip, Concat({Axis(c, c, 2), E(1, 2, 186), F(1, 1, 69)})},
        {"radius 3", 3, WideClip,
         Concat({Axis(c, c, 3), E(1, 3, 211), E(1, 2, 44), E(2, 3, 60), F(2, 2, 195)})},
        {"radius 4 closes with b = a", 4, WideClip,
         Concat({Axis(c, c, 4), E(1, 4, 222), E(1, 3, 33), E(2, 4, 118), E(2, 3, 137), F(3, 3, 164)})},
        {"radius 5: a whole root hands over coverage 0", 5, WideClip,
         Concat({Axis(c, c, 5), E(1, 5, 229), E(1, 4, 26), E(2, 5, 148), E(2, 4, 107), E(3, 5, 0),
                 E(3, 4, 255), F(4, 4, 0)})},
        {"radius 10", 10, WideClip,
         Concat({Axis(c, c, 10), E(1, 10, 242), E(1, 9, 13), E(2, 10, 203), E(2, 9, 52), E(3, 10, 137),
                 E(3, 9, 118), E(4, 10, 42), E(4, 9, 213), E(5, 9, 168), E(5, 8, 87), E(6, 9, 0),
                 E(6, 8, 255), E(7, 8, 36), F(7, 7, 219)})},
        {"radius -5 inside the clip: mirrored axis order", -5, WideClip,
         Concat({Axis(c, c, -5), E(1, 5, 229), E(1, 4, 26), E(2, 5, 148), E(2, 4, 107), E(3, 5, 0),
                 E(3, 4, 255), F(4, 4, 0)})},
        {"radius -5 reaching out of the clip", -5, MRect(0, 0, 24, 99), {}},
        {"square touching the clip's left edge",
         5,
         MRect(25, 0, 99, 99),
         {{25, 20, 255},
          {25, 21, 229},
          {25, 19, 229},
          {25, 22, 148},
          {25, 18, 148},
          {25, 23, 0},
          {25, 17, 0}}},
        {"square missing the clip by one", 5, MRect(26, 0, 99, 99), {}},
        {"empty clip", 5, MRect(), {}},
    };
    for (const DiscCase& k : cases)
        EXPECT_EQ(CircleLog(MPoint(c, c), k.radius, k.clip), k.expected) << k.name;
}

// Unlike the outline, a radius of 0 or less draws nothing. Rows go top to bottom and each row left
// to right. At radius 3, rows 17 and 23 span only x 18 to 22, so a clip starting at column 23
// keeps one pixel from each of rows 18 to 22, and a clip starting at 24 keeps none.
TEST(FillCircleKernel, RowsCapsAndClipsInRasterOrder)
{
    const int32_t c = 20;
    const DiscCase cases[] = {
        {"radius 0 draws nothing", 0, WideClip, {}},
        {"radius -3 draws nothing", -3, WideClip, {}},
        {"radius 1", 1, WideClip,
         Concat({RowOf(19, 19, {149, 255, 149}), RowOf(20, 19, Full(3)), RowOf(21, 19, {149, 255, 149})})},
        {"radius 2", 2, WideClip,
         Concat({RowOf(18, 19, {194, 255, 194}), RowOf(19, 18, {194, 255, 255, 255, 194}),
                 RowOf(20, 18, Full(5)), RowOf(21, 18, {194, 255, 255, 255, 194}),
                 RowOf(22, 19, {194, 255, 194})})},
        {"radius 3", 3, WideClip,
         Concat({RowOf(17, 18, {100, 213, 255, 213, 100}), RowOf(18, 17, Join({{100}, Full(5), {100}})),
                 RowOf(19, 17, Join({{213}, Full(5), {213}})), RowOf(20, 17, Full(7)),
                 RowOf(21, 17, Join({{213}, Full(5), {213}})), RowOf(22, 17, Join({{100}, Full(5), {100}})),
                 RowOf(23, 18, {100, 213, 255, 213, 100})})},
        {"square touching the clip: only the span ends inside",
         3,
         MRect(23, 0, 99, 99),
         {{23, 18, 100}, {23, 19, 213}, {23, 20, 255}, {23, 21, 213}, {23, 22, 100}}},
        {"square missing the clip by one", 3, MRect(24, 0, 99, 99), {}},
        {"clip inverted in y", 3, MRect(0, 50, 99, 40), {}},
        {"clip inverted in x", 3, MRect(50, 0, 40, 99), {}},
    };
    for (const DiscCase& k : cases)
        EXPECT_EQ(FillCircleLog(MPoint(c, c), k.radius, k.clip), k.expected) << k.name;
}

// At radius 8, row 13 (dy = -7) drawn uncut is a body row whose ends are 101. A clip that makes it
// the first visible row above the centre, or the only visible row, turns it into a cap: the pixels
// next to the ends drop from 255 to 239.
TEST(FillCircleKernel, FirstVisibleRowAboveTheCentreAndTheLastAreCaps)
{
    const MPoint centre(20, 20);
    const std::vector<Visit> uncut = FillCircleLog(centre, 8);
    const std::vector<Visit> body = RowOf(13, 15, Join({{101}, Full(9), {101}}));
    const std::vector<Visit> cap = RowOf(13, 15, Join({{101, 239}, Full(7), {239, 101}}));
    EXPECT_EQ(RowAt(uncut, 13), body) << "uncut: a body row";
    EXPECT_EQ(RowAt(FillCircleLog(centre, 8, MRect(0, 13, 99, 99)), 13), cap) << "clip top at dy = -7";
    EXPECT_EQ(FillCircleLog(centre, 8, MRect(0, 13, 99, 13)), cap) << "a clip one row high";
    // A clip top below the centre row leaves row 21 as drawn uncut, while a clip bottom at dy = 7
    // turns row 27 into the same cap as row 13.
    EXPECT_EQ(RowAt(FillCircleLog(centre, 8, MRect(0, 21, 99, 99)), 21), RowAt(uncut, 21))
        << "clip top below the centre row: a body row as uncut";
    std::vector<Visit> bottomCap = cap;
    for (Visit& v : bottomCap)
        v.y = 27;
    EXPECT_EQ(RowAt(FillCircleLog(centre, 8, MRect(0, 0, 99, 27)), 27), bottomCap) << "clip bottom at dy = 7";
}

TEST(FillCircleKernel, DrawsIntoMasksWithinTheMasksClip)
{
    MAlphaMask mask;
    mask.SetSize(7, 7);
    mask.SetClipRect(MRect(0, 0, 6, 4));
    // The second call adds to the first. Rim pixels of 194 would reach 388 and are held at 255, so
    // every pixel inside the clip rows reads 255.
    MColorOpKernel::FillCircle(mask, MPoint(3, 3), 2, MAlphaMaskFunctor(0));
    MColorOpKernel::FillCircle(mask, MPoint(3, 3), 2, MAlphaMaskFunctor(0));
    // Coverage adds up and saturates; rows 5 and 6 lie outside the clip.
    const int expected[7][7] = {
        {0, 0, 0, 0, 0, 0, 0},           {0, 0, 255, 255, 255, 0, 0},     {0, 255, 255, 255, 255, 255, 0},
        {0, 255, 255, 255, 255, 255, 0}, {0, 255, 255, 255, 255, 255, 0}, {0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(mask.GetAt(x, y), expected[y][x]) << x << ", " << y;
    // Once only: the rim keeps its own coverage.
    MAlphaMask once;
    once.SetSize(7, 7);
    // A single draw keeps the radius-2 rim value 194 that the fill-circle table shows.
    MColorOpKernel::FillCircle(once, MPoint(3, 3), 2, MAlphaMaskFunctor(0));
    EXPECT_EQ(once.GetAt(2, 1), 194);
    EXPECT_EQ(once.GetAt(1, 2), 194);
    EXPECT_EQ(once.GetAt(3, 3), 255);
}

// The corner arcs repeat the circle coverages of the same radius (radius 3: 60, 211, 195, 44), and
// the straight edges run at 255. For 10 by 10 at radius 3, each corner adds seven arc pixels off
// the axes, and each edge adds four pixels at positions 3 to 6: 4 x 7 + 4 x 4 = 44 visits. At
// radius 2 this gives 4 x 3 + 4 x 6 = 36. A visits value of 0 skips the count check.
TEST(RoundRectangleKernel, CornerGridsOfTheWorkedExamples)
{
    struct Case {
        const char* name;
        MRect rect;
        int32_t radius;
        size_t visits;
        Grid corner;
    };
    const Case cases[] = {
        {"10 x 10, radius 3",
         MRect(0, 0, 9, 9),
         3,
         44,
         {{N, 60, 211, 255}, {60, 195, 44, N}, {211, 44, N, N}, {255, N, N, N}}},
        {"10 x 10, radius 2", MRect(0, 0, 9, 9), 2, 36, {{N, 186, 255}, {186, 69, N}, {255, N, N}}},
        {"10 x 10, radius 1: corners at 0",
         MRect(0, 0, 9, 9),
         1,
         36,
         {{0, 255, 255}, {255, N, N}, {255, N, N}}},
        {"12 x 12, radius 5",
         MRect(0, 0, 11, 11),
         5,
         0,
         {{N, N, 0, 148, 229, 255},
          {N, 0, 255, 107, 26, N},
          {0, 255, N, N, N, N},
          {148, 107, N, N, N, N},
          {229, 26, N, N, N, N},
          {255, N, N, N, N, N}}},
    };
    for (const Case& k : cases) {
        const std::vector<Visit> log = RoundLog("roundrect", k.rect, k.radius);
        // Lays the log onto a grid the size of the rectangle, with N where no visit landed.
        const Grid grid = CoverageGrid(log, k.rect.x2 + 1, k.rect.y2 + 1);
        EXPECT_EQ(TopLeft(grid, k.corner), k.corner) << k.name;
        EXPECT_TRUE(MirrorSymmetric(grid)) << k.name;
        if (k.visits != 0) {
            EXPECT_EQ(log.size(), k.visits) << k.name;
        }
    }
    // The straight edges run at 255 between the corner centres.
    const Grid grid = CoverageGrid(RoundLog("roundrect", MRect(0, 0, 9, 9), 3), 10, 10);
    for (int i = 3; i <= 6; ++i) {
        EXPECT_EQ(grid[0][size_t(i)], 255);
        EXPECT_EQ(grid[size_t(i)][9], 255);
    }
}

// The corner radius is clamped to (shorter side - 1) / 2. A 10 by 10 square gives (10 - 1) / 2 =
// 4, 10 by 6 gives 2, and 40 by 21 gives 10; the EXPECT_NE below shows the clamp lands on 10, not
// 9. Negative radii, INT_MIN included, act as 0.
TEST(RoundRectangleKernel, CornerRadiusLimitsAndDegenerateRectangles)
{
    const MRect square(0, 0, 9, 9);
    struct Same {
        const char* name;
        MRect rect;
        int32_t radius, sameAs;
    };
    const Same same[] = {
        {"radius above half the side", square, 7, 4},
        {"radius INT_MAX", square, INT_MAX, 4},
        {"10 x 6 asked for 100", MRect(0, 0, 9, 5), 100, 2},
        {"40 x 21 asked for 50 gets (21 - 1) / 2", MRect(0, 0, 39, 20), 50, 10},
        {"a negative radius counts as 0", square, -3, 0},
        {"INT_MIN counts as 0", square, INT_MIN, 0},
    };
    for (const Same& s : same)
        for (const char* shape : {"roundrect", "fillroundrect"})
            EXPECT_EQ(RoundLog(shape, s.rect, s.radius), RoundLog(shape, s.rect, s.sameAs))
                << shape << ": " << s.name;
    EXPECT_NE(RoundLog("roundrect", MRect(0, 0, 39, 20), 50), RoundLog("roundrect", MRect(0, 0, 39, 20), 9));

    // Radius 0: the border, its four corner pixels handed over twice.
    const auto zero = VisitCounts(RoundLog("roundrect", square, 0));
    // A 10 by 10 border has 4 x 10 - 4 = 36 distinct pixels.
    EXPECT_EQ(zero.size(), 36u);
    for (const auto& [pixel, count] : zero) {
        const bool corner
            = (pixel.first == 0 || pixel.first == 9) && (pixel.second == 0 || pixel.second == 9);
        EXPECT_EQ(count, corner ? 2 : 1) << pixel.first << ", " << pixel.second;
    }
    // One row: the ends three times, the rest twice.
    const auto row = VisitCounts(RoundLog("roundrect", MRect(0, 0, 4, 0), 9));
    for (int x = 0; x <= 4; ++x)
        EXPECT_EQ((row.at({x, 0})), x == 0 || x == 4 ? 3 : 2) << x;
    for (const auto& [pixel, count] : VisitCounts(RoundLog("roundrect", MRect(3, 3, 4, 4), 1)))
        EXPECT_EQ(count, 2) << "2 x 2: " << pixel.first << ", " << pixel.second;
    // A 1 by 1 rectangle hands its one pixel over four times at 255, whatever radius is asked for.
    EXPECT_EQ(RoundLog("roundrect", MRect(3, 3, 3, 3), 5), std::vector<Visit>(4, Visit {3, 3, 255}));
    // Reversed corners draw nothing for either shape, unlike the plain outline kernel, which
    // orders them.
    for (const MRect& inverted : {MRect(5, 0, 4, 9), MRect(0, 5, 9, 4), MRect(INT_MAX, 0, INT_MIN, 9)}) {
        EXPECT_TRUE(RoundLog("roundrect", inverted, 2).empty());
        EXPECT_TRUE(RoundLog("fillroundrect", inverted, 2).empty());
    }
}

TEST(FillRoundRectangleKernel, GridsOfTheWorkedExamples)
{
    struct Case {
        const char* name;
        MRect rect;
        int32_t radius;
        Grid expected; // the top-left corner, or the whole shape
    };
    const std::vector<int> row0 = {43, 194, 255, 255, 255, 255, 194, 43};
    const std::vector<int> row1 = {194, 255, 255, 255, 255, 255, 255, 194};
    // 10 by 10 at radius 4 hands (0, 1) over at coverage 0. 8 by 6 at radius 2 covers every cell
    // of its grid, matching the 8 x 6 = 48 visits checked below, so each pixel is handed over
    // once.
    const Case cases[] = {
        {"10 x 10, radius 4",
         MRect(0, 0, 9, 9),
         4,
         {{N, N, 134, 223, 255},
          {0, 255, 255, 255, 255},
          {134, 255, 255, 255, 255},
          {223, 255, 255, 255, 255},
          Full(5)}},
        {"8 x 6, radius 2", MRect(0, 0, 7, 5), 2, {row0, row1, Full(8), Full(8), row1, row0}},
        {"3 x 3, radius 5", MRect(0, 0, 2, 2), 5, {{149, 255, 149}, Full(3), {149, 255, 149}}},
        {"4 x 4, radius 1",
         MRect(0, 0, 3, 3),
         1,
         {{149, 255, 255, 149}, Full(4), Full(4), {149, 255, 255, 149}}},
        {"2 x 2, any radius", MRect(0, 0, 1, 1), 9, {Full(2), Full(2)}},
        {"1 x 1", MRect(0, 0, 0, 0), 3, {Full(1)}},
        {"one row", MRect(0, 0, 6, 0), 3, {Full(7)}},
        {"one column", MRect(0, 0, 0, 2), 3, {Full(1), Full(1), Full(1)}},
    };
    for (const Case& k : cases) {
        const std::vector<Visit> log = RoundLog("fillroundrect", k.rect, k.radius);
        const Grid grid = CoverageGrid(log, k.rect.x2 + 1, k.rect.y2 + 1);
        EXPECT_EQ(TopLeft(grid, k.expected), k.expected) << k.name;
        EXPECT_TRUE(MirrorSymmetric(grid)) << k.name;
    }
    EXPECT_EQ(RoundLog("fillroundrect", MRect(0, 0, 7, 5), 2).size(), 48u);
    // Corner radius 0 fills row by row, each pixel once.
    std::vector<Visit> plain;
    for (int y = 2; y <= 4; ++y)
        plain = Concat({plain, test::Row(y, 1, 5)});
    EXPECT_EQ(RoundLog("fillroundrect", MRect(1, 2, 5, 4), 0), plain);
    // Odd width with r = half the width: the centre columns meet.
    const Grid odd = CoverageGrid(RoundLog("fillroundrect", MRect(0, 0, 8, 12), 9), 9, 13);
    EXPECT_TRUE(MirrorSymmetric(odd));
    // No cell may read -2, which the failure message describes as a pixel handed over twice.
    for (const auto& line : odd)
        for (int v : line)
            EXPECT_NE(v, -2) << "a pixel handed over twice";
}

TEST(FillRoundRectangleKernel, TheOutermostPixelIsChosenByTheGeometryNotTheClip)
{
    const std::vector<Visit> log = RoundLog("fillroundrect", MRect(0, 0, 9, 9), 4, MRect(1, 0, 99, 99));
    // Row 1 reaches column 0 (coverage 0), which the clip removes; column 1
    // keeps 255.
    EXPECT_EQ(CoverageGrid(log, 10, 10)[1][1], 255);
    // N here comes from the clip removing the pixel, not from the geometry skipping it.
    EXPECT_EQ(CoverageGrid(log, 10, 10)[1][0], N);
}

TEST(RoundShapeKernels, ClipCutsOnlyWhereEachPixelIsTested)
{
    // The outlines and the filled rounded rectangle decide every pixel by
    // geometry alone: clipping only removes pixels, it never changes one.
    const MRect clips[] = {MRect(23, 17, 99, 99), MRect(-5, -5, 24, 21), MRect(0, 19, 99, 19),
                           MRect(26, 0, 26, 99), MRect(10, 10, 30, 30)};
    struct Shape {
        const char* name;
        std::vector<int32_t> fields;
    };
    const Shape shapes[] = {{"circle", {20, 20, 9}},
                            {"circle", {20, 20, 17}},
                            {"roundrect", {4, 6, 33, 29, 7}},
                            {"roundrect", {0, 0, 40, 20, 50}},
                            {"fillroundrect", {4, 6, 33, 29, 7}},
                            {"fillroundrect", {9, 1, 27, 40, 9}}};
    for (const Shape& s : shapes)
        for (const MRect& clip : clips) {
            // The clipped log must equal the uncut log filtered by the clip, in the same order.
            // fillcircle is left out because its cap rows change with the clip, as the cap test
            // above shows.
            std::vector<Visit> filtered;
            const test::ClipRecorder uncut = DrawShape(s.name, s.fields, WideClip);
            for (const Visit& v : uncut.Log())
                if (clip.Contains(v.x, v.y))
                    filtered.push_back(v);
            EXPECT_EQ(DrawShape(s.name, s.fields, clip).Log(), filtered)
                << s.name << " " << s.fields[0] << ", clip " << clip.x1 << ", " << clip.y1;
        }
}

TEST(RoundShapeKernels, ClosingStepOnTheDiagonalOrBesideIt)
{
    // The walk closes at the first step whose outer offset is at most one
    // beyond the step: on the diagonal (k = i) or beside it (k = i + 1).
    const auto closing = [](int64_t r) {
        // Starts at step 1 and returns the outer offset minus the step at the first step where
        // that offset is at most one beyond it.
        int64_t i = 1;
        while (MRoundShape::ArcStepAt(r * r, i).outer > i + 1)
            ++i;
        return MRoundShape::ArcStepAt(r * r, i).outer - i;
    };
    // These agree with the circle tables: radius 4 ends with E(2, 3) and then F(3, 3) on the
    // diagonal, while radius 10 ends with E(7, 8) beside it and then F(7, 7).
    for (int64_t r : {4, 5, 8, 100})
        EXPECT_EQ(closing(r), 0) << "radius " << r;
    for (int64_t r : {2, 3, 10, 50})
        EXPECT_EQ(closing(r), 1) << "radius " << r;
    // At radius 24764 the walk still closes on the diagonal. At 24765 the returned outer offset is
    // one below the step, which the message ties to single precision.
    EXPECT_EQ(closing(24764), 0);
    EXPECT_EQ(closing(24765), -1) << "single precision falls one row short";
}
