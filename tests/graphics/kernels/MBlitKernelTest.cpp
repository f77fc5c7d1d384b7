/*
 * Checks the blit kernels through recording functors that log each visited pixel with the source
 * colour or coverage handed over. The logs are compared with visit lists built by hand from the
 * coded source, where each colour names the source pixel read. Other tests compare the colour-op
 * overloads with pixel-by-pixel functor results and check self-overlapping copies and zero
 * coverage. A final sweep runs operations 1 to 16 and every family with extreme rectangles over a
 * guarded target whose border must stay untouched.
 */
#include "graphics/kernels/MAlphaMaskKernel.h"
#include "graphics/kernels/MBitBltKernel.h"
#include "graphics/kernels/MPatBltKernel.h"
#include "graphics/kernels/MStretchBltKernel.h"
#include "tests/graphics/kernels/BlitTestSupport.h"
#include "tests/graphics/kernels/GuardBand.h"
#include "tests/graphics/kernels/RecordingFunctor.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using test::BlitRecorder;
using test::BlitVisit;
using test::Code;
using test::SourceRow;
using test::Visit;

namespace {

// A 10 x 10 target where only the clip varies between cases; the recorder flags any visit outside
// that clip.
MBitmap Target(MRect clip = MRect(0, 0, 9, 9))
{
    MBitmap t(10, 10);
    t.SetClipRect(clip);
    return t;
}

// Joins the per-row lists in order, because the comparisons require rows top to bottom and each
// row left to right.
std::vector<BlitVisit> Rows(std::initializer_list<std::vector<BlitVisit>> parts)
{
    std::vector<BlitVisit> v;
    for (const auto& p : parts)
        v.insert(v.end(), p.begin(), p.end());
    return v;
}

} // namespace

TEST(BitBltKernel, ClipsRectangleAndSourcePointTogether)
{
    const MBitmap source = test::CodedSource(10, 10);
    struct Case {
        const char* name;
        MRect clip, r;
        MPoint sp;
        std::vector<BlitVisit> expected;
    };
    // Clipping r moves the source point by the same amount: r cut from (-2, -1) to (0, 0) makes
    // destination (0, 0) read source (2, 1). The source bounds cut the other way: from (8, 8) only
    // two columns and two rows remain, and a source x of -3 moves the start to destination x 3.
    // Source points on the far edge, an inverted r and extreme values give no visits, so no step
    // may overflow.
    const Case cases[] = {
        {"left and top cut", MRect(0, 0, 9, 9), MRect(-2, -1, 3, 2), MPoint(0, 0),
         Rows({SourceRow(0, 0, 3, 2, 1), SourceRow(1, 0, 3, 2, 2), SourceRow(2, 0, 3, 2, 3)})},
        {"source end", MRect(0, 0, 9, 9), MRect(0, 0, 5, 5), MPoint(8, 8),
         Rows({SourceRow(0, 0, 1, 8, 8), SourceRow(1, 0, 1, 8, 9)})},
        {"negative source x", MRect(0, 0, 9, 9), MRect(0, 0, 5, 1), MPoint(-3, 0),
         Rows({SourceRow(0, 3, 5, 0, 0), SourceRow(1, 3, 5, 0, 1)})},
        {"source point at the right edge", MRect(0, 0, 9, 9), MRect(0, 0, 5, 5), MPoint(10, 0), {}},
        {"source point at the bottom edge", MRect(0, 0, 9, 9), MRect(0, 0, 5, 5), MPoint(0, 10), {}},
        {"inverted", MRect(0, 0, 9, 9), MRect(5, 5, 4, 9), MPoint(0, 0), {}},
        {"clip inside", MRect(2, 2, 7, 3), MRect(0, 0, 9, 9), MPoint(0, 0),
         Rows({SourceRow(2, 2, 7, 2, 2), SourceRow(3, 2, 7, 2, 3)})},
        {"huge offsets",
         MRect(0, 0, 9, 9),
         MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
         MPoint(INT_MAX, 0),
         {}},
        {"huge negative source", MRect(0, 0, 9, 9), MRect(0, 0, 9, 9), MPoint(INT_MIN, INT_MIN), {}},
    };
    for (const Case& c : cases) {
        MBitmap target = Target(c.clip);
        BlitRecorder recorder;
        MColorOpKernel::BitBlt(target, c.r, source, c.sp, recorder);
        EXPECT_EQ(recorder.Log(), c.expected) << c.name;
        EXPECT_FALSE(recorder.WentOutsideClip()) << c.name;
    }
}

TEST(BitBltKernel, SameBitmapReadsEachPixelAfterTheEarlierWrites)
{
    MBitmap row = test::CodedSource(10, 1);
    // Copying the row one place right onto itself, each pixel reads its left neighbour after that
    // neighbour was overwritten, so Code(0, 0) spreads along the whole row.
    MColorOpKernel::BitBlt(MColorOp::Copy, row, MRect(1, 0, 9, 0), row, MPoint(0, 0), 255);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(row.GetPixel(x, 0).GetWord(), Code(0, 0)) << x << ": the change runs along the row";
    MBitmap other = test::CodedSource(10, 1);
    // Copying one place left reads each right neighbour before it is overwritten, so pixels 0 to 8
    // get Code(x + 1, 0); pixel 9 lies outside r and is not checked.
    MColorOpKernel::BitBlt(MColorOp::Copy, other, MRect(0, 0, 8, 0), other, MPoint(1, 0), 255);
    for (int x = 0; x < 9; ++x)
        EXPECT_EQ(other.GetPixel(x, 0).GetWord(), Code(x + 1, 0)) << x << ": each reads its right neighbour";
}

TEST(BitBltKernel, RunsEqualThePixelRule)
{
    // Copy and Alphablend take SIMD runs; every alpha and width must give the
    // same bytes as the functor pixel by pixel.
    MBitmap source(13, 3), start(13, 3);
    // A fixed-seed linear congruential generator gives repeatable bytes from bits 16 to 23 of its
    // state; source row 0 gets alpha 0 so fully transparent pixels are included.
    uint32_t x = 12345;
    const auto next = [&x] { return x = x * 214013u + 2531011u, uint8_t(x >> 16); };
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 13; ++i) {
            *source.GetPixelAddress(i, y) = MColor(next(), next(), next(), uint8_t(y == 0 ? 0 : next()));
            *start.GetPixelAddress(i, y) = MColor(next(), next(), next(), next());
        }
    // Alphas 0, 1, 254 and 255 are the edge values, and the odd width of 13 leaves a tail after
    // any run of 2, 4 or 8 pixels.
    for (int alpha : {0, 1, 77, 128, 254, 255})
        for (MColorOp op : {MColorOp::Copy, MColorOp::Alphablend}) {
            MBitmap fast(start), slow(start);
            MColorOpKernel::BitBlt(op, fast, MRect(0, 0, 12, 2), source, MPoint(0, 0), uint8_t(alpha));
            for (int y = 0; y < 3; ++y)
                for (int i = 0; i < 13; ++i) {
                    if (op == MColorOp::Copy)
                        MColorOpFunctor<MColorOp::Copy>(uint8_t(alpha))
                            .Apply(slow, i, y, source.GetPixel(i, y));
                    else
                        MColorOpFunctor<MColorOp::Alphablend>(uint8_t(alpha))
                            .Apply(slow, i, y, source.GetPixel(i, y));
                }
            // The byte comparison covers all 39 pixels at 4 bytes each, assuming rows are stored
            // without padding.
            EXPECT_EQ(std::memcmp(fast.GetData(), slow.GetData(), 13 * 3 * 4), 0)
                << "op " << int(op) << " alpha " << alpha;
        }
}

TEST(PatBltKernel, TilesFromTheOrigin)
{
    const MBitmap source = test::CodedSource(6, 5);
    // Builds one destination row from x1 whose visits read the listed source columns, all in
    // source row sy.
    const auto pattern = [](int32_t y, int32_t x1, std::vector<int32_t> columns, int32_t sy) {
        std::vector<BlitVisit> v;
        for (int32_t sx : columns)
            v.push_back({x1++, y, Code(sx, sy)});
        return v;
    };
    struct Case {
        const char* name;
        MRect clip, r, tile;
        MPoint origin;
        std::vector<BlitVisit> expected;
    };
    // The source column is tile.x1 plus the floored modulo of (x - origin.x) by the tile width,
    // and rows work the same way, so destination (1, 1) reads tile (0, 0). With the clip starting
    // at (3, 2), x 3 gives (3 - 1) mod 3 = 2 and y 2 gives (2 - 1) mod 2 = 1. An origin of 5 gives
    // (0 - 5) mod 3 = 1, and INT_MAX, which is 1 mod 3, gives 2. Empty, inverted or out-of-source
    // tiles draw nothing and are not cut down.
    const Case cases[] = {
        {"3 x 2 tile", MRect(0, 0, 9, 9), MRect(1, 1, 8, 4), MRect(0, 0, 2, 1), MPoint(1, 1),
         Rows({pattern(1, 1, {0, 1, 2, 0, 1, 2, 0, 1}, 0), pattern(2, 1, {0, 1, 2, 0, 1, 2, 0, 1}, 1),
               pattern(3, 1, {0, 1, 2, 0, 1, 2, 0, 1}, 0), pattern(4, 1, {0, 1, 2, 0, 1, 2, 0, 1}, 1)})},
        {"clip keeps the pattern", MRect(3, 2, 9, 9), MRect(1, 1, 8, 4), MRect(0, 0, 2, 1), MPoint(1, 1),
         Rows({pattern(2, 3, {2, 0, 1, 2, 0, 1}, 1), pattern(3, 3, {2, 0, 1, 2, 0, 1}, 0),
               pattern(4, 3, {2, 0, 1, 2, 0, 1}, 1)})},
        {"tile inside the source", MRect(0, 0, 9, 9), MRect(0, 0, 6, 1), MRect(2, 3, 4, 3), MPoint(0, 0),
         Rows({pattern(0, 0, {2, 3, 4, 2, 3, 4, 2}, 3), pattern(1, 0, {2, 3, 4, 2, 3, 4, 2}, 3)})},
        {"origin right of the destination", MRect(0, 0, 9, 9), MRect(0, 0, 6, 0), MRect(0, 0, 2, 0),
         MPoint(5, 0), pattern(0, 0, {1, 2, 0, 1, 2, 0, 1}, 0)},
        {"origin far beyond 1024 tiles", MRect(0, 0, 9, 9), MRect(0, 0, 3, 0), MRect(0, 0, 2, 0),
         MPoint(INT_MAX, INT_MIN), pattern(0, 0, {2, 0, 1, 2}, 0)},
        {"one pixel wide", MRect(0, 0, 9, 9), MRect(4, 0, 4, 2), MRect(1, 1, 2, 2), MPoint(4, 0),
         Rows({pattern(0, 4, {1}, 1), pattern(1, 4, {1}, 2), pattern(2, 4, {1}, 1)})},
        {"tile of width 0", MRect(0, 0, 9, 9), MRect(0, 0, 6, 0), MRect(0, 0, -1, 0), MPoint(0, 0), {}},
        {"inverted tile", MRect(0, 0, 9, 9), MRect(0, 0, 6, 0), MRect(2, 0, 0, 0), MPoint(0, 0), {}},
        {"tile past the source", MRect(0, 0, 9, 9), MRect(0, 0, 6, 0), MRect(4, 0, 6, 0), MPoint(0, 0), {}},
        {"tile left of the source",
         MRect(0, 0, 9, 9),
         MRect(0, 0, 6, 0),
         MRect(-1, 0, 2, 0),
         MPoint(0, 0),
         {}},
    };
    for (const Case& c : cases) {
        MBitmap target = Target(c.clip);
        BlitRecorder recorder;
        MColorOpKernel::PatBlt(target, c.r, source, c.tile, recorder, c.origin.x, c.origin.y);
        EXPECT_EQ(recorder.Log(), c.expected) << c.name;
        EXPECT_FALSE(recorder.WentOutsideClip()) << c.name;
    }
}

namespace {

// A 4 x 4 mask of coverages 10 * (y + 1) + x where x + y is odd, else 0.
void FillChecker(MAlphaMask& m, bool spans)
{
    m.SetSize(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            m.SetAt(x, y, uint8_t((x + y) % 2 ? 10 * (y + 1) + x : 0));
    // With row spans the kernel is expected to skip coverage 0, so each test runs the mask both
    // ways.
    if (spans)
        m.BuildRowSpans();
}

// With skipZero set, pixels of coverage 0 are left out, matching what the span walk is expected to
// visit.
std::vector<Visit> MaskVisits(const MAlphaMask& m, MRect r, MPoint offset, bool skipZero)
{
    std::vector<Visit> v;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            const int c = m.GetAt(x - r.x1 + offset.x, y - r.y1 + offset.y);
            if (c != 0 || !skipZero)
                v.push_back({x, y, c});
        }
    return v;
}

} // namespace

TEST(AlphaMaskKernel, FullScanAndSpanWalkVisitTheSameMaskPixels)
{
    struct Case {
        const char* name;
        MRect clip, r;
        MPoint offset;
        MRect visible; // the clipped rectangle both walks cover
    };
    // The visible rectangle is r cut by the clip and by the 4 x 4 mask moved by the offset. An
    // offset of (2, 1) leaves mask columns 2 to 3 and rows 1 to 3, so destination (0, 0, 1, 2). An
    // x offset of -3 moves the mask's first column to destination x 13.
    const Case cases[] = {
        {"whole mask", MRect(0, 0, 19, 19), MRect(10, 12, 13, 15), MPoint(0, 0), MRect(10, 12, 13, 15)},
        {"offset", MRect(0, 0, 19, 19), MRect(0, 0, 9, 9), MPoint(2, 1), MRect(0, 0, 1, 2)},
        {"negative offset", MRect(0, 0, 19, 19), MRect(10, 0, 20, 0), MPoint(-3, 0), MRect(13, 0, 16, 0)},
        {"left of the clip", MRect(12, 0, 19, 19), MRect(10, 5, 13, 8), MPoint(0, 0), MRect(12, 5, 13, 8)},
        {"rows cut above and below", MRect(0, 6, 19, 7), MRect(3, 5, 6, 8), MPoint(0, 0), MRect(3, 6, 6, 7)},
        {"inverted", MRect(0, 0, 19, 19), MRect(5, 0, 4, 3), MPoint(0, 0), MRect()},
    };
    for (bool spans : {false, true})
        for (const Case& c : cases) {
            MAlphaMask mask;
            FillChecker(mask, spans);
            MBitmap target(20, 20);
            target.SetClipRect(c.clip);
            test::RecordingFunctor recorder;
            MColorOpKernel::AlphaMask(target, c.r, mask, c.offset, recorder);
            // Moving the start from r.x1 to visible.x1 moves the mask read by the same amount:
            // with the clip from x 12 and r from x 10, destination 12 reads mask column 2.
            const MPoint shift(c.offset.x + c.visible.x1 - c.r.x1, c.offset.y + c.visible.y1 - c.r.y1);
            const std::vector<Visit> expected
                = c.visible.IsEmpty() ? std::vector<Visit>() : MaskVisits(mask, c.visible, shift, spans);
            EXPECT_EQ(recorder.Log(), expected) << c.name << (spans ? " with spans" : " full scan");
            EXPECT_FALSE(recorder.WentOutsideClip()) << c.name;
        }
}

TEST(AlphaMaskKernel, CoverageZeroMattersOnlyWithoutSpans)
{
    for (bool spans : {false, true}) {
        MAlphaMask mask;
        FillChecker(mask, spans);
        // Both targets start at (1, 2, 3, 4) so an untouched pixel can be recognised.
        MBitmap copy(4, 4), add(4, 4);
        copy.Fill(MColor(1, 2, 3, 4));
        add.Fill(MColor(1, 2, 3, 4));
        MColorOpKernel::AlphaMask(MColorOp::Copy, copy, MRect(0, 0, 3, 3), mask, MPoint(0, 0),
                                  MColor(200, 100, 50, 255));
        MColorOpKernel::AlphaMask(MColorOp::AddAndOverflow, add, MRect(0, 0, 3, 3), mask, MPoint(0, 0),
                                  MColor(10, 10, 10, 255));
        // Pixel (0, 0) has coverage 0.
        EXPECT_EQ(copy.GetPixel(0, 0), spans ? MColor(1, 2, 3, 4) : MColor(200, 100, 50, 0));
        // Without spans the functor still runs at coverage 0: Copy writes the colour with alpha 0,
        // and AddAndOverflow adds 10 to each colour channel and keeps alpha 4. With spans the
        // pixel is skipped.
        EXPECT_EQ(add.GetPixel(0, 0), spans ? MColor(1, 2, 3, 4) : MColor(11, 12, 13, 4));
        // Pixel (1, 0) has coverage 11: alpha ((255 + 1) * 11) >> 8.
        EXPECT_EQ(copy.GetPixel(1, 0), MColor(200, 100, 50, 11));
        // Add at coverage 11 is expected to give the same result as at coverage 0, so for this
        // operation the added colour does not scale with coverage.
        EXPECT_EQ(add.GetPixel(1, 0), MColor(11, 12, 13, 4));
    }
}

TEST(AlphaMaskKernel, SpanListOfAnEmptyMaskDrawsNothing)
{
    MAlphaMask mask;
    mask.SetSize(3, 3);
    // The coverages are never set before the spans are built, so the span list has nothing to walk
    // and the functor must not run.
    mask.BuildRowSpans();
    MBitmap target(5, 5);
    test::RecordingFunctor recorder;
    MColorOpKernel::AlphaMask(target, MRect(0, 0, 4, 4), mask, MPoint(0, 0), recorder);
    EXPECT_TRUE(recorder.Log().empty());
}

TEST(BlitKernels, GuardBandStaysUntouchedForEveryFamilyAndOperation)
{
    // Destination rectangles that cover, overhang or cross the clip, are inverted, touch its
    // corner at (7, 7), lie right of it, lie far away or reach the limits of int.
    const MRect rects[] = {
        MRect(0, 0, 63, 63),
        MRect(-10, -10, 80, 80),
        MRect(50, 50, 10, 10),
        MRect(7, 7, 7, 7),
        MRect(56, 0, 60, 63),
        MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
        MRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN),
        MRect(INT_MIN, 20, INT_MAX, 20),
        MRect(1000, 1000, 2000, 2000),
        MRect(-3, -3, 0, 0),
        MRect(0, 0, 0, 0),
        MRect(2, 1, 4, 70),
    };
    const MRect sourceRects[] = {
        MRect(0, 0, 4, 3), MRect(-3, -3, 0, 0),           MRect(2, 1, 4, 70),
        MRect(4, 3, 9, 9), MRect(INT_MIN, 0, INT_MAX, 3), MRect(3, 3, 2, 2),
    };
    const MPoint points[] = {MPoint(0, 0), MPoint(-5, 3), MPoint(INT_MIN, INT_MAX), MPoint(INT_MAX, INT_MIN),
                             MPoint(3, 3), MPoint(70, 0)};
    // Source rectangles and points go past the source, invert or reach int's limits, and are tried
    // on source shapes of 5 x 4, 1 x 6 and 6 x 1.
    MBitmap sources[3] = {test::CodedSource(5, 4), test::CodedSource(1, 6), test::CodedSource(6, 1)};
    MAlphaMask masks[2];
    for (int i = 0; i < 2; ++i) {
        masks[i].SetSize(5, 4);
        // Coverage is 40 * k cut to a byte where k is not a multiple of 3, else 0; only the second
        // mask gets row spans.
        for (int k = 0; k < 20; ++k)
            masks[i].SetAt(k % 5, k / 5, uint8_t(k % 3 ? 40 * k : 0));
    }
    masks[1].BuildRowSpans();
    int checked = 0;
    for (int op = 1; op <= 16; ++op)
        for (const MRect& d : rects) {
            // Each draw gets a fresh guarded target. The border must keep the sentinel, and the
            // kernels must leave the changed mark cleared even when they draw inside the clip.
            const auto check = [&](const char* family, const auto& draw) {
                MBitmap target = test::GuardedTarget();
                draw(target);
                EXPECT_EQ(test::CountBorderChanges(target), 0) << family << " op " << op << " (" << d.x1 << ", "
                                                         << d.y1 << ", " << d.x2 << ", " << d.y2 << ")";
                EXPECT_FALSE(target.IsChanged()) << family;
                ++checked;
            };
            for (const MBitmap& s : sources)
                for (const MRect& sr : sourceRects) {
                    check("PatBlt", [&](MBitmap& t) {
                        // PatBlt runs twice, once with the origin at the destination's corner and
                        // once at the tile's right edge.
                        MColorOpKernel::PatBlt(MColorOp(op), t, d, s, sr, 200, d.x1, d.y1);
                        MColorOpKernel::PatBlt(MColorOp(op), t, d, s, sr, 200, sr.x2, sr.y1);
                    });
                    check("Stretch", [&](MBitmap& t) {
                        // All three stretch kernels draw on the same target before it is checked.
                        MColorOpKernel::StretchBlt(MColorOp(op), t, d, s, sr, 200);
                        MColorOpKernel::StretchBltH(MColorOp(op), t, d, s, sr, 200);
                        MColorOpKernel::StretchBltV(MColorOp(op), t, d, s, sr, 200);
                    });
                }
            for (const MPoint& p : points) {
                for (const MBitmap& s : sources)
                    check("BitBlt",
                          [&](MBitmap& t) { MColorOpKernel::BitBlt(MColorOp(op), t, d, s, p, 200); });
                for (const MAlphaMask& m : masks)
                    check("AlphaMask", [&](MBitmap& t) {
                        MColorOpKernel::AlphaMask(MColorOp(op), t, d, m, p, MColor(1, 2, 3, 200));
                    });
            }
        }
    // Each operation and rectangle gives 36 source draws and 30 point draws, so 12672 checks in
    // all; the lower bound shows the loops ran.
    EXPECT_GT(checked, 1000);
}
