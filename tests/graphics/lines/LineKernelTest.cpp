/*
 * Pins down the line and poly-line kernels pixel by pixel by running them with RecordingFunctor,
 * which logs each (x, y, coverage) handed over in order and flags any pixel outside the target's
 * clip. IntLine and DoubleLine draw one segment on a clipped bitmap and check the flag. Sorted and
 * At reshape a log for checks that ignore order or look at one pixel. Hand-worked tables, random
 * symmetry sweeps, poly-line joint rules, an external oracle file and an alpha-mask run cover the
 * integer and double walks.
 */
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/color/MColorOpFunctor.h"
#include "graphics/color/MPixelFunctors.h"
#include "graphics/kernels/MLineKernel.h"
#include "graphics/kernels/MPolyLineAddPointKernel.h"
#include "graphics/kernels/MPolyLineKernel.h"
#include "tests/graphics/kernels/RecordingFunctor.h"
#include "tests/graphics/lines/LineCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using test::RecordingFunctor;
using test::Visit;
using test::Whole;

namespace {

// The bitmap only supplies the clip rectangle, because the recording functor writes no pixels.
MBitmap Target(const MRect& clip, int32_t size = 100)
{
    MBitmap b(size, size);
    b.SetClipRect(clip);
    return b;
}

std::vector<Visit> IntLine(const MRect& clip, MPoint a, MPoint b, int32_t size = 100)
{
    MBitmap target = Target(clip, size);
    RecordingFunctor f;
    MColorOpKernel::Line(target, a.x, a.y, b.x, b.y, f);
    // The clip flag is checked for every segment drawn through this helper, so every case here
    // also tests that the kernel stays inside the clip.
    EXPECT_FALSE(f.WentOutsideClip());
    return f.Log();
}

std::vector<Visit> DoubleLine(const MRect& clip, MPointDouble a, MPointDouble b, int32_t size = 100)
{
    MBitmap target = Target(clip, size);
    RecordingFunctor f;
    MColorOpKernel::Line(target, a, b, f);
    EXPECT_FALSE(f.WentOutsideClip());
    return f.Log();
}

// Sorts by row, then column, then coverage, so two logs of the same visits in different order
// compare equal.
std::vector<Visit> Sorted(std::vector<Visit> v)
{
    std::sort(v.begin(), v.end(), [](const Visit& a, const Visit& b) {
        return std::tie(a.y, a.x, a.coverage) < std::tie(b.y, b.x, b.coverage);
    });
    return v;
}

// The visits of one pixel, in order.
std::vector<int> At(const std::vector<Visit>& log, int32_t x, int32_t y)
{
    std::vector<int> v;
    for (const Visit& visit : log)
        if (visit.x == x && visit.y == y)
            v.push_back(visit.coverage);
    return v;
}

struct IntCase {
    const char* name;
    MRect clip;
    MPoint a, b;
    std::vector<Visit> expected;
};

} // namespace

// Each case lists the exact log, with end pixels at 255 and each inner step split between a main
// pixel and a side pixel. In the worked example (0,0)-(5,2) the exact y at x = 1 is 0.4, so (1,0)
// gets 153 and (1,1) gets 102. At x = 2 the y is 0.8, so (2,1) gets 204 and (2,0) gets 51. Each
// pair sums to 255.
TEST(IntegerLineKernel, StepsSplitCoverageBetweenMainAndSidePixel)
{
    const IntCase cases[] = {
        {"single point", Whole, {3, 3}, {3, 3}, {{3, 3, 255}}},
        {"worked example",
         Whole,
         {0, 0},
         {5, 2},
         {{0, 0, 255},
          {1, 0, 153},
          {1, 1, 102},
          {2, 1, 204},
          {2, 0, 51},
          {3, 1, 204},
          {3, 2, 51},
          {4, 2, 153},
          {4, 1, 102},
          {5, 2, 255}}},
        {"exact half: main 127, side 128 toward the start",
         Whole,
         {0, 0},
         {2, 1},
         {{0, 0, 255}, {1, 1, 127}, {1, 0, 128}, {2, 1, 255}}},
        {"exact half rising", Whole, {0, 1}, {2, 0}, {{0, 1, 255}, {1, 0, 127}, {1, 1, 128}, {2, 0, 255}}},
        {"steep runs along y",
         Whole,
         {0, 0},
         {1, 3},
         {{0, 0, 255}, {0, 1, 170}, {1, 1, 85}, {1, 2, 170}, {0, 2, 85}, {1, 3, 255}}},
        {"45 degrees", Whole, {0, 0}, {3, 3}, {{0, 0, 255}, {1, 1, 255}, {2, 2, 255}, {3, 3, 255}}},
        {"vertical", Whole, {0, 0}, {0, 3}, {{0, 0, 255}, {0, 1, 255}, {0, 2, 255}, {0, 3, 255}}},
        {"horizontal", Whole, {0, 0}, {3, 0}, {{0, 0, 255}, {1, 0, 255}, {2, 0, 255}, {3, 0, 255}}},
        {"drawn between the clipped ends",
         MRect(2, 0, 7, 2),
         {0, 0},
         {9, 3},
         {{2, 0, 255}, {3, 1, 127}, {3, 0, 128}, {4, 1, 255}, {5, 2, 127}, {5, 1, 128}, {6, 2, 255}}},
        {"touching the corner", MRect(0, 0, 9, 9), {-3, 3}, {3, -3}, {{0, 0, 255}}},
        {"passing outside the corner", MRect(0, 0, 9, 9), {-10, 5}, {5, -10}, {}},
        {"empty clip: right below left", MRect(5, 0, 4, 9), {0, 0}, {9, 9}, {}},
        {"empty clip: bottom above top", MRect(0, 5, 9, 4), {0, 0}, {9, 9}, {}},
    };
    // Running each case through IntLine also fails it if any logged pixel lies outside that case's
    // clip.
    for (const IntCase& c : cases) {
        EXPECT_EQ(IntLine(c.clip, c.a, c.b), c.expected) << c.name;
        // Ends of different x are put in order first, so the reverse is equal.
        if (c.a.x != c.b.x) {
            EXPECT_EQ(IntLine(c.clip, c.b, c.a), c.expected) << c.name << ", backwards";
        }
    }

    // The unclipped line, seen through the same rectangle.
    const std::vector<Visit> whole = IntLine(Whole, {0, 0}, {9, 3});
    std::vector<Visit> inside;
    for (const Visit& v : whole)
        if (MRect(2, 0, 7, 2).Contains(v.x, v.y))
            inside.push_back(v);
    // The unclipped line (0,0)-(9,3) has slope 1/3. At x = 2 the exact y is 2/3, so (2,1) gets 170
    // and (2,0) gets 85. At x = 3 the y is exactly 1, giving a single 255. The clipped case above
    // instead runs between (2,0) and (6,2) with slope 1/2, so the two logs differ.
    const std::vector<Visit> expected {{2, 1, 170}, {2, 0, 85}, {3, 1, 255}, {4, 1, 170}, {4, 2, 85},
                                       {5, 2, 170}, {5, 1, 85}, {6, 2, 255}, {7, 2, 170}};
    EXPECT_EQ(inside, expected);
}

struct DoubleCase {
    const char* name;
    MRect clip;
    MPointDouble a, b;
    std::vector<Visit> expected;
};

// The double walk takes unit samples along the segment and splits each one over the 2x2 pixels
// around it by its fractional parts. At y = 2.25, row 3 gets 63 and row 2 gets 192, which sum to
// 255. Samples start at the clipped boundary x = 0, not at -3.5.
TEST(DoubleLineKernel, SamplesSpreadOverTwoByTwoPixels)
{
    const DoubleCase cases[] = {
        {"on pixel centres",
         Whole,
         {2, 3},
         {6, 3},
         {{2, 3, 255}, {3, 3, 255}, {4, 3, 255}, {5, 3, 255}, {6, 3, 255}}},
        {"half-way samples: 127 right, then 128 left",
         Whole,
         {2.5, 3},
         {5.5, 3},
         {{3, 3, 127},
          {2, 3, 128},
          {4, 3, 127},
          {3, 3, 128},
          {5, 3, 127},
          {4, 3, 128},
          {6, 3, 127},
          {5, 3, 128}}},
        {"vertical",
         Whole,
         {4, 2},
         {4, 6},
         {{4, 2, 255}, {4, 3, 255}, {4, 4, 255}, {4, 5, 255}, {4, 6, 255}}},
        {"length 0", Whole, {5, 5}, {5, 5}, {{5, 5, 255}}},
        {"shorter than a unit: no sample at the end", Whole, {5, 5}, {5.3, 5.2}, {{5, 5, 255}}},
        {"samples from the clip boundary",
         MRect(0, 0, 3, 9),
         {-3.5, 2.25},
         {4.5, 2.25},
         {{0, 3, 63},
          {0, 2, 192},
          {1, 3, 63},
          {1, 2, 192},
          {2, 3, 63},
          {2, 2, 192},
          {3, 3, 63},
          {3, 2, 192}}},
        {"wholly outside", Whole, {-5, -5}, {-1, 50}, {}},
        {"clip one pixel wide admits nothing", MRect(5, 0, 5, 50), {0, 10}, {20, 12}, {}},
        {"clip one pixel high admits nothing", MRect(0, 5, 50, 5), {0, 5}, {20, 5}, {}},
    };
    for (const DoubleCase& c : cases) {
        EXPECT_EQ(DoubleLine(c.clip, c.a, c.b), c.expected) << c.name;
        // The backward run must give the same log in the same order, not just the same set of
        // pixels.
        EXPECT_EQ(DoubleLine(c.clip, c.b, c.a), c.expected) << c.name << ", backwards";
    }
}

// At returns every coverage handed to one pixel, in order, so a pixel reached by two neighbouring
// samples shows both; (5,0) on the shallow line gets 125 and then 3.
TEST(DoubleLineKernel, WalkDetailsOfLongerLines)
{
    const std::vector<Visit> shallow = DoubleLine(Whole, {0, 0}, {10, 1});
    EXPECT_EQ(At(shallow, 5, 0), (std::vector<int> {125, 3}));
    EXPECT_EQ(At(shallow, 5, 1), (std::vector<int> {122, 5}));
    EXPECT_EQ(At(shallow, 10, 1), (std::vector<int> {240}));
    EXPECT_EQ(At(shallow, 10, 0), (std::vector<int> {1}));

    const std::vector<Visit> diagonal = DoubleLine(Whole, {0, 0}, {10, 10});
    EXPECT_EQ(At(diagonal, 10, 10), (std::vector<int> {9, 205}));

    // |ux| just below 0.001: the walk runs up from the upper end, 801 samples.
    const std::vector<Visit> steep = DoubleLine(MRect(0, 0, 999, 999), {0, 800}, {0.79, 0}, 1000);
    // An ASSERT rather than an EXPECT, because the indexing below needs at least two entries.
    ASSERT_GE(steep.size(), 2u);
    EXPECT_EQ(steep[0], (Visit {1, 0, 201}));
    EXPECT_EQ(steep[1], (Visit {0, 0, 54}));
    // The last sample lies at about (0.0000004, 799.9996).
    EXPECT_EQ(steep[steep.size() - 2], (Visit {0, 800, 254}));
    EXPECT_EQ(steep.back(), (Visit {0, 799, 1}));
}

// Random ends partly beyond the 100 x 100 area. The integer walk may order its visits differently
// when the ends are swapped, so its logs are sorted before comparing.
TEST(LineKernels, BothDirectionsGiveTheSamePixels)
{
    // A fixed seed keeps the random sweep the same on every run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coordinate(-30, 130);
    std::uniform_real_distribution<double> real(-30.0, 130.0);
    for (int i = 0; i < 300; ++i) {
        const MPoint a(coordinate(random), coordinate(random)), b(coordinate(random), coordinate(random));
        EXPECT_EQ(Sorted(IntLine(Whole, a, b)), Sorted(IntLine(Whole, b, a)));
        const MPointDouble p(real(random), real(random)), q(real(random), real(random));
        // The double walk always starts at the same end, so even the order agrees.
        EXPECT_EQ(DoubleLine(Whole, p, q), DoubleLine(Whole, q, p));
    }
}

// After sorting, a repeated (x, y) would sit right next to its twin, so comparing each entry with
// the one before it finds any pixel handed over twice.
TEST(LineKernels, IntegerLineNeverHandsAPixelOverTwice)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-30, 130);
    for (int i = 0; i < 300; ++i) {
        const std::vector<Visit> log = Sorted(IntLine(Whole, {coordinate(random), coordinate(random)},
                                                      {coordinate(random), coordinate(random)}));
        for (size_t k = 1; k < log.size(); ++k)
            ASSERT_FALSE(log[k].x == log[k - 1].x && log[k].y == log[k - 1].y);
    }
}

TEST(PolyLineKernels, SharedVerticesAndRepeatedPoints)
{
    // Add at a shared vertex: two full-coverage visits, one from each segment.
    MBitmap target = Target(Whole);
    RecordingFunctor f;
    // The kernel draws from the target's current point and then moves it to each new point; the
    // second (5,2) equals the current point.
    target.SetCurrentPoint(MPoint(0, 0));
    MColorOpKernel::PolyLineAddPoint(target, MPoint(5, 2), f);
    MColorOpKernel::PolyLineAddPoint(target, MPoint(5, 2), f);
    MColorOpKernel::PolyLineAddPoint(target, MPoint(10, 0), f);
    EXPECT_EQ(At(f.Log(), 5, 2), (std::vector<int> {255, 255}));
    EXPECT_TRUE(target.GetCurrentPoint() == MPoint(10, 0));

    // The expected log is just the two segments back to back, so the repeated point adds no visits
    // of its own.
    std::vector<Visit> expected = IntLine(Whole, {0, 0}, {5, 2});
    const std::vector<Visit> second = IntLine(Whole, {5, 2}, {10, 0});
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(f.Log(), expected);

    // The same through the operation: Add lands twice on the vertex only.
    MBitmap added(20, 20);
    added.Fill(MColor(0, 0, 0, 255));
    target.SetCurrentPoint(MPoint(0, 0));
    added.SetCurrentPoint(MPoint(0, 0));
    // With red 10, one full-coverage pass adds (10 + 1) * 255 >> 8 = 10. The shared vertex, hit
    // twice at 255, reads 20, and the start (0,0), hit once, reads 10.
    const MColorOpFunctor<MColorOp::Add> add(MColor(10, 10, 10, 255));
    for (MPoint p : {MPoint(5, 2), MPoint(5, 2), MPoint(10, 0)})
        MColorOpKernel::PolyLineAddPoint(added, p, add);
    EXPECT_EQ(added.GetPixel(5, 2).r, 20) << "two full additions of (10 + 1) * 255 >> 8";
    EXPECT_EQ(added.GetPixel(0, 0).r, 10);
}

// Where two double segments meet, the joint pixel gets samples from both, listed in visit order.
// The second part checks an equal point and segments that lie wholly outside the clip.
TEST(PolyLineKernels, DoubleJointsAndTolerance)
{
    struct Joint {
        std::vector<MPointDouble> points;
        MPoint pixel;
        std::vector<int> coverages;
    };
    const Joint joints[] = {
        {{{4, 0}, {0, 4}, {4, 8}}, {0, 4}, {255, 21, 255, 22}},
        {{{0, 0}, {4, 4}, {8, 0}}, {4, 4}, {72, 255, 21}},
    };
    for (const Joint& j : joints) {
        MBitmap target = Target(Whole);
        RecordingFunctor f;
        MList<MPointDouble> list;
        for (const MPointDouble& p : j.points)
            list.Add(p);
        MColorOpKernel::PolyLine(target, list, MPoint(0, 0), f);
        EXPECT_EQ(At(f.Log(), j.pixel.x, j.pixel.y), j.coverages);
    }

    MBitmap target = Target(Whole);
    RecordingFunctor f;
    target.SetCurrentPoint(MPointDouble(10, 10));
    // Near 10, a change of 5e-21 is far below double resolution, so both coordinates round to
    // exactly 10.0 and the point equals the current one.
    MColorOpKernel::PolyLineAddPoint(target, MPointDouble(10 + 5e-21, 10 - 5e-21), f);
    EXPECT_TRUE(f.Log().empty());
    EXPECT_EQ(target.GetCurrentPointDouble().x, 10.0) << "an equal point does not become current";

    // A segment wholly outside still moves the current point.
    target.SetCurrentPoint(MPointDouble(-60, 10));
    MColorOpKernel::PolyLineAddPoint(target, MPointDouble(-50, -50), f);
    EXPECT_TRUE(f.Log().empty());
    EXPECT_EQ(target.GetCurrentPointDouble().x, -50.0);
    // The segment (-50,-50) to (-50,20) is also outside the clip. The next segment enters the clip
    // and must match a direct line from (-50,20), which shows the current point followed every
    // outside move.
    MColorOpKernel::PolyLineAddPoint(target, MPointDouble(-50, 20), f);
    EXPECT_TRUE(f.Log().empty());
    MColorOpKernel::PolyLineAddPoint(target, MPointDouble(3, 20), f);
    EXPECT_EQ(f.Log(), DoubleLine(Whole, {-50, 20}, {3, 20}));
}

// Covers the list forms. A single point draws nothing but becomes current, a repeated vertex is
// dropped, and the offset is added to each vertex. The list is open, with no closing segment.
TEST(PolyLineKernels, ListFormsAndOffsets)
{
    auto draw = [](std::vector<MPoint> points, MPoint offset, MPoint* current = nullptr) {
        MBitmap target = Target(Whole);
        RecordingFunctor f;
        MList<MPoint> list;
        for (const MPoint& p : points)
            list.Add(p);
        MColorOpKernel::PolyLine(target, list, offset, f);
        if (current)
            *current = target.GetCurrentPoint();
        return f.Log();
    };
    MPoint current;
    EXPECT_TRUE(draw({{7, 8}}, {0, 0}, &current).empty());
    EXPECT_TRUE(current == MPoint(7, 8));
    EXPECT_EQ(draw({{1, 1}, {1, 1}, {9, 4}}, {0, 0}), draw({{1, 1}, {9, 4}}, {0, 0}));
    // Applying offset (3,-2) by hand to each vertex must give the identical log, and the current
    // point lands on the last shifted vertex.
    EXPECT_EQ(draw({{10, 10}, {20, 15}, {12, 30}}, {3, -2}, &current),
              draw({{13, 8}, {23, 13}, {15, 28}}, {0, 0}));
    EXPECT_TRUE(current == MPoint(15, 28)) << "the current point is the last vertex plus the offset";
    std::vector<Visit> there = IntLine(Whole, {1, 1}, {9, 4});
    const std::vector<Visit> back = IntLine(Whole, {9, 4}, {1, 1});
    there.insert(there.end(), back.begin(), back.end());
    EXPECT_EQ(draw({{1, 1}, {9, 4}, {1, 1}}, {0, 0}), there) << "open: no closing segment";

    // Empty list: nothing, and the current point stays.
    MBitmap target = Target(Whole);
    target.SetCurrentPoint(MPoint(4, 4));
    RecordingFunctor f;
    MColorOpKernel::PolyLine(target, MList<MPoint>(), MPoint(1, 1), f);
    EXPECT_TRUE(target.GetCurrentPoint() == MPoint(4, 4));
    EXPECT_TRUE(f.Log().empty());

    // Fractions pass to the line kernel unchanged.
    MList<MPointDouble> doubles;
    doubles.Add(MPointDouble(0.5, 0.5));
    doubles.Add(MPointDouble(6.25, 3.5));
    MColorOpKernel::PolyLine(target, doubles, MPoint(2, 1), f);
    // (0.5,0.5) + (2,1) and (6.25,3.5) + (2,1) give the segment's ends, and the double current
    // point ends at the second, x 8.25.
    EXPECT_EQ(f.Log(), DoubleLine(Whole, {2.5, 1.5}, {8.25, 4.5}));
    EXPECT_EQ(target.GetCurrentPointDouble().x, 8.25);
}

// Compares each kernel's log exactly with line_cases.txt, written by a separate oracle script.
// Kinds int and polyint truncate the coordinates read as doubles to int32, and any other kind runs
// as a double poly-line. Each expected group is one visit of x, y and coverage. The two count
// checks keep a short or mostly empty file from passing trivially.
TEST(LineKernels, MatchTheIndependentOracle)
{
    const std::vector<test::OracleCase> cases = test::ReadOracleCases("line_cases.txt", false);
    ASSERT_GT(cases.size(), 400u);
    int drawn = 0;
    for (const test::OracleCase& c : cases) {
        MBitmap target = Target(c.clip);
        RecordingFunctor f;
        if (c.kind == "int") {
            MColorOpKernel::Line(target, int32_t(c.points[0].x), int32_t(c.points[0].y),
                                 int32_t(c.points[1].x), int32_t(c.points[1].y), f);
        } else if (c.kind == "double") {
            MColorOpKernel::Line(target, c.points[0], c.points[1], f);
        } else if (c.kind == "polyint") {
            MList<MPoint> list;
            for (const MPointDouble& p : c.points)
                list.Add(MPoint(int32_t(p.x), int32_t(p.y)));
            MColorOpKernel::PolyLine(target, list, MPoint(0, 0), f);
        } else {
            MList<MPointDouble> list;
            for (const MPointDouble& p : c.points)
                list.Add(p);
            MColorOpKernel::PolyLine(target, list, MPoint(0, 0), f);
        }
        std::vector<Visit> expected;
        for (const auto& v : c.expected)
            expected.push_back({int32_t(v[0]), int32_t(v[1]), int(v[2])});
        EXPECT_EQ(f.Log(), expected) << "oracle line " << c.line << " (" << c.kind << ")";
        drawn += expected.empty() ? 0 : 1;
    }
    EXPECT_GT(drawn, 300);
}

// This is the same segment as the half-way case above. (2,3) gets only 128, (3,3) gets 127 and
// then 128, which add to 255, and (6,3) gets only 127. (7,3) is never reached and stays 0 after
// Clear.
TEST(LineKernels, DoubleLineIntoACoverageMask)
{
    // The same template over the mask functor adds the coverages into the mask.
    MAlphaMask mask;
    mask.SetSize(20, 20);
    mask.Clear();
    MColorOpKernel::Line(mask, MPointDouble(2.5, 3), MPointDouble(5.5, 3), MAlphaMaskFunctor(0));
    EXPECT_EQ(mask.GetAt(2, 3), 128);
    EXPECT_EQ(mask.GetAt(3, 3), 255) << "127 + 128";
    EXPECT_EQ(mask.GetAt(6, 3), 127);
    EXPECT_EQ(mask.GetAt(7, 3), 0);

    // The mask keeps its own current double point.
    mask.SetCurrentPoint(MPointDouble(1, 10));
    // The segment from (1,10) to (4,10) lies on pixel centres, so both end pixels read a full 255.
    MColorOpKernel::PolyLineAddPoint(mask, MPointDouble(4, 10), MAlphaMaskFunctor(0));
    EXPECT_EQ(mask.GetAt(1, 10), 255);
    EXPECT_EQ(mask.GetAt(4, 10), 255);
    EXPECT_EQ(mask.GetCurrentPointDouble().x, 4.0);
}
