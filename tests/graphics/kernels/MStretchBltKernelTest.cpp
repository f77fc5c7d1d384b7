/*
 * Tests the stretch-blit kernels StretchBlt, StretchBltH and StretchBltV, along with MBitmap's
 * scaled copy and Resize. The first test replays a committed table: it rebuilds the source and
 * target from a seeded byte generator, runs the case, and compares every target pixel word. The
 * others pass a BlitRecorder to the kernels and check which target pixels are visited and which
 * source sample each one gets. They cover clipping, inverted, one-pixel and off-bitmap rectangles,
 * repetition in the unstretched direction, far-off coordinates and corner alignment. Every
 * expected colour comes from GetInterpolatedPixel, so the kernels' mapping is tied to that
 * sampler.
 */
#include "graphics/kernels/MStretchBltKernel.h"
#include "tests/graphics/kernels/BlitTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <sstream>
#include <string>

using test::BlitRecorder;
using test::BlitVisit;

namespace {

// The generator the oracle fills its bitmaps from.
class Bytes {
public:
    explicit Bytes(uint32_t seed) : x_(seed) {}
    // Each call advances the state with unsigned wraparound and returns bits 16 to 23. A seed must
    // reproduce exactly the byte sequence the script drew.
    uint8_t Next() { return x_ = x_ * 214013u + 2531011u, uint8_t(x_ >> 16); }

private:
    uint32_t x_;
};

MBitmap Generated(Bytes& bytes, int32_t width, int32_t height)
{
    MBitmap b(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            MColor c;
            // Four draws per pixel, in blue, green, red, alpha order; that order is part of
            // matching the script's bitmaps.
            c.b = bytes.Next(), c.g = bytes.Next(), c.r = bytes.Next(), c.a = bytes.Next();
            // Alpha below 40 becomes 0 and alpha above 215 becomes 255, so 30 gives 0, 220 gives
            // 255 and 100 is kept.
            c.a = c.a < 40 ? 0 : c.a > 215 ? 255 : c.a;
            *b.GetPixelAddress(x, y) = c;
        }
    return b;
}

std::string Words(const MBitmap& b)
{
    std::ostringstream out;
    char word[16];
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x) {
            std::snprintf(word, sizeof word, "%08X", b.GetPixel(x, y).GetWord());
            // x + y is zero only at the first pixel, so every word except the first is preceded by
            // a space.
            out << (x + y ? " " : "") << word;
        }
    return out.str();
}

} // namespace

TEST(StretchBltKernel, MatchesTheIndependentOracle)
{
    // Cases and pixels written by tests/graphics/kernels/stretch_oracle.py.
    std::ifstream in(TARNWICK_TEST_DATA "/kernels/stretch_oracle.txt");
    ASSERT_TRUE(in.good());
    std::string header, expected;
    int count = 0;
    // Each case takes two lines, a header of fields and then the expected pixel words; a trailing
    // unpaired header is ignored.
    while (std::getline(in, header) && std::getline(in, expected)) {
        std::istringstream fields(header);
        char kind = 0;
        int op = 0, alpha = 0;
        uint32_t seed = 0;
        int32_t sw = 0, sh = 0, tw = 0, th = 0;
        MRect clip, d, s;
        fields >> kind >> op >> alpha >> seed >> sw >> sh >> tw >> th >> clip.x1 >> clip.y1 >> clip.x2
            >> clip.y2 >> d.x1 >> d.y1 >> d.x2 >> d.y2 >> s.x1 >> s.y1 >> s.x2 >> s.y2;
        Bytes bytes(seed);
        const MBitmap source = Generated(bytes, sw, sh);
        // The target is drawn from the same generator right after the source, so its bytes
        // continue the sequence instead of restarting it.
        MBitmap target = Generated(bytes, tw, th);
        // A 'Z' case tests SetScaledCopy alone. Otherwise the letter picks the kernel, and any
        // letter other than S or H runs StretchBltV.
        if (kind == 'Z') {
            target.SetScaledCopy(source, MPoint(tw, th));
        } else {
            target.SetClipRect(clip);
            using Blit = void (*)(MColorOp, MBitmap&, MRect, const MBitmap&, MRect, uint8_t);
            const Blit blit = kind == 'S' ? Blit(&MColorOpKernel::StretchBlt)
                : kind == 'H'             ? Blit(&MColorOpKernel::StretchBltH)
                                          : Blit(&MColorOpKernel::StretchBltV);
            blit(MColorOp(op), target, d, source, s, uint8_t(alpha));
        }
        EXPECT_EQ(Words(target), expected) << "case " << count << ": " << header;
        ++count;
    }
    EXPECT_GT(count, 50);
}

TEST(StretchBltKernel, SamplePositionsFollowTheCutMapping)
{
    // An 8 x 1 source of distinct pixels; each logged colour is compared with
    // the sample at the position the rules give.
    MBitmap source(8, 1);
    // Every column has a different colour, so sampling at the wrong position changes the logged
    // word.
    for (int x = 0; x < 8; ++x)
        *source.GetPixelAddress(x, 0) = MColor(uint8_t(30 * x), uint8_t(255 - 30 * x), 7, 255);
    struct Case {
        const char* name;
        MRect d, s;
        std::vector<std::pair<int32_t, float>> samples; // target x, source position
    };
    // In the first case the destination starts at -2 at scale 1 and is cut at the clip's left
    // edge, so target 0 samples source 2. The inverted and off-bitmap cases must log nothing at
    // all.
    const Case cases[] = {
        {"cut at the clip",
         MRect(-2, 0, 5, 0),
         MRect(0, 0, 7, 0),
         {{0, 2.0f}, {1, 3.0f}, {2, 4.0f}, {3, 5.0f}, {4, 6.0f}, {5, 7.0f}}},
        {"negative source start",
         MRect(0, 0, 5, 0),
         MRect(-1, 0, 3, 0),
         {{1, 0.0f}, {2, 0.8f}, {3, 1.6f}, {4, 2.4f}, {5, 3.2f}}},
        {"one pixel wide", MRect(4, 0, 4, 0), MRect(3, 0, 7, 0), {{4, 3.0f}}},
        {"source past the right edge",
         MRect(0, 0, 9, 0),
         MRect(0, 0, 9, 0),
         {{0, 0.0f}, {1, 1.0f}, {2, 2.0f}, {3, 3.0f}, {4, 4.0f}, {5, 5.0f}, {6, 6.0f}, {7, 7.0f}}},
        {"five columns before the source",
         MRect(0, 0, 9, 0),
         MRect(-5, 0, 4, 0),
         {{5, 0.0f}, {6, 1.0f}, {7, 2.0f}, {8, 3.0f}, {9, 4.0f}}},
        {"inverted source", MRect(0, 0, 5, 0), MRect(3, 0, 2, 0), {}},
        {"inverted destination", MRect(5, 0, 4, 0), MRect(0, 0, 7, 0), {}},
        {"zero-width source right of the bitmap", MRect(0, 0, 5, 0), MRect(9, 0, 9, 0), {}},
    };
    for (const Case& c : cases) {
        MBitmap target(10, 1);
        BlitRecorder recorder;
        MColorOpKernel::StretchBlt(target, c.d, source, c.s, recorder);
        std::vector<BlitVisit> expected;
        for (const auto& [x, position] : c.samples)
            expected.push_back({x, 0, source.GetInterpolatedPixel(position, 0.0f).GetWord()});
        // Comparing whole logs catches an extra or missing visit as well as a wrong colour.
        EXPECT_EQ(recorder.Log(), expected) << c.name;
    }
}

TEST(StretchBltKernel, RepeatedDirectionIsAnchoredAtTheUnclippedEdge)
{
    const MBitmap source = test::CodedSource(3, 5);
    struct Case {
        const char* name;
        bool vertical;
        MRect clip, d, s;
        std::vector<int32_t> sources; // source row (column) of each drawn target row (column)
        int32_t first;
    };
    // StretchBltH repeats source rows 2 to 4 from d.y1, so target row 4 gets row 2 + (4 mod 3) =
    // 3. The clipped case must start there too, not at row 2.
    const Case cases[] = {
        {"rows 2 to 4",
         false,
         MRect(0, 0, 9, 9),
         MRect(0, 0, 0, 9),
         MRect(0, 2, 0, 4),
         {2, 3, 4, 2, 3, 4, 2, 3, 4, 2},
         0},
        {"clip top at row 4",
         false,
         MRect(0, 4, 9, 9),
         MRect(0, 0, 0, 9),
         MRect(0, 2, 0, 4),
         {3, 4, 2, 3, 4, 2},
         4},
        {"start above the target",
         false,
         MRect(0, 0, 9, 9),
         MRect(0, -1, 0, 4),
         MRect(0, 0, 0, 1),
         {1, 0, 1, 0, 1},
         0},
        {"rows clamped to the bitmap",
         false,
         MRect(0, 0, 9, 9),
         MRect(0, 0, 0, 5),
         MRect(0, -2, 0, 9),
         {0, 1, 2, 3, 4, 0},
         0},
        {"rows below the bitmap", false, MRect(0, 0, 9, 9), MRect(0, 0, 0, 5), MRect(0, 5, 0, 9), {}, 0},
        {"columns from the left edge",
         true,
         MRect(0, 0, 9, 9),
         MRect(-1, 0, 4, 0),
         MRect(0, 0, 1, 0),
         {1, 0, 1, 0, 1},
         0},
        {"columns right of the bitmap", true, MRect(0, 0, 9, 9), MRect(0, 0, 4, 0), MRect(3, 0, 5, 0), {}, 0},
    };
    for (const Case& c : cases) {
        MBitmap target(10, 10);
        target.SetClipRect(c.clip);
        BlitRecorder recorder;
        if (c.vertical)
            MColorOpKernel::StretchBltV(target, c.d, source, c.s, recorder);
        else
            MColorOpKernel::StretchBltH(target, c.d, source, c.s, recorder);
        std::vector<BlitVisit> expected;
        int32_t i = c.first;
        // Each expected sample comes from the fixed column s.x1 (or row s.y1 for V) at the listed
        // row (or column), with the target's other coordinate at 0.
        for (int32_t k : c.sources) {
            const float fx = c.vertical ? float(k) : float(c.s.x1),
                        fy = c.vertical ? float(c.s.y1) : float(k);
            const uint32_t sample = source.GetInterpolatedPixel(fx, fy).GetWord();
            expected.push_back(c.vertical ? BlitVisit {i, 0, sample} : BlitVisit {0, i, sample});
            ++i;
        }
        EXPECT_EQ(recorder.Log(), expected) << c.name;
    }
}

TEST(StretchBltKernel, SameSizeLosesUpToTwoLevels)
{
    MBitmap source(3, 3), target(3, 3);
    source.Fill(MColor(255, 255, 255, 255));
    MColorOpKernel::StretchBlt(MColorOp::Copy, target, MRect(0, 0, 2, 2), source, MRect(0, 0, 2, 2), 255);
    // A same-size Copy of opaque white lands on 253 in every channel, not 255.
    EXPECT_EQ(target.GetPixel(1, 1), MColor(253, 253, 253, 253));
}

TEST(StretchBltKernel, FarOffCoordinatesStayInsideTheClip)
{
    const MBitmap source = test::CodedSource(4, 4);
    // Each rectangle is used both as destination and as source, paired with every other one,
    // including spans of the whole int range and starts near INT_MAX or -2^30.
    const MRect rects[] = {
        MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX),
        MRect(INT_MAX, 0, INT_MAX, 3),
        MRect(-5, -5, 20, 20),
        MRect(1 << 25, -(1 << 25), (1 << 25) + 3, 1 << 25),
        MRect(0, 0, 0, 0),
        MRect(-(1 << 30), 0, 3, 3),
    };
    for (const MRect& d : rects)
        for (const MRect& s : rects) {
            MBitmap target(8, 8);
            target.SetClipRect(MRect(1, 1, 6, 6));
            BlitRecorder recorder;
            MColorOpKernel::StretchBlt(target, d, source, s, recorder);
            MColorOpKernel::StretchBltH(target, d, source, s, recorder);
            MColorOpKernel::StretchBltV(target, d, source, s, recorder);
            EXPECT_FALSE(recorder.WentOutsideClip());
            // The 6 by 6 clip holds 36 pixels, and each of the three kernels may visit each one at
            // most once, giving the limit of 108.
            EXPECT_LE(recorder.Log().size(), 3u * 36u);
        }
}

TEST(BitmapScaling, ResizeAndSameSizeCopy)
{
    const MBitmap source = test::CodedSource(4, 3);
    MBitmap same;
    same.SetScaledCopy(source, MPoint(4, 3));
    EXPECT_EQ(Words(same), Words(source)) << "the same size is a plain copy";
    EXPECT_TRUE(same.IsChanged());

    MBitmap resized(source);
    // The clip is narrowed before Resize, yet the resized pixels must still equal a full
    // SetScaledCopy to 7 by 5.
    resized.SetClipRect(MRect(0, 0, 0, 0));
    resized.Resize(MPoint(7, 5));
    MBitmap scaled;
    scaled.SetScaledCopy(source, MPoint(7, 5));
    EXPECT_EQ(resized.GetSize(), MPoint(7, 5));
    EXPECT_EQ(Words(resized), Words(scaled));
    // The corners sample the corners, through the sampler's byte weights.
    EXPECT_EQ(scaled.GetPixel(6, 4), source.GetInterpolatedPixel(3.0f, 2.0f));
}

TEST(StretchBltKernel, CornersSampleCornersInBothDirections)
{
    struct Case {
        const char* name;
        int32_t sourceSize, targetSize;
        std::vector<std::pair<int32_t, float>> samples; // target index, source position on both axes
    };
    // Corners map to corners, so 2 onto 3 puts target 1 at the midpoint 0.5, and 10 onto 20 sends
    // target 19 to source 9.
    const Case cases[] = {
        {"2 x 2 onto 3 x 3", 2, 3, {{0, 0.0f}, {1, 0.5f}, {2, 1.0f}}},
        {"10 x 10 onto 20 x 20", 10, 20, {{0, 0.0f}, {19, 9.0f}}},
    };
    for (const Case& c : cases) {
        MBitmap source(c.sourceSize, c.sourceSize);
        for (int y = 0; y < c.sourceSize; ++y)
            for (int x = 0; x < c.sourceSize; ++x)
                *source.GetPixelAddress(x, y)
                    = MColor(uint8_t(200 * x / c.sourceSize), uint8_t(200 * y / c.sourceSize),
                             uint8_t(17 * x + 3 * y), 255);
        MBitmap target(c.targetSize, c.targetSize);
        BlitRecorder recorder;
        MColorOpKernel::StretchBlt(target, target.GetRect(), source, source.GetRect(), recorder);
        // Each target pixel must be visited exactly once, in row order, so the visit for (ix, iy)
        // sits at index iy * size + ix.
        ASSERT_EQ(recorder.Log().size(), size_t(c.targetSize * c.targetSize)) << c.name;
        for (const auto& [ix, px] : c.samples)
            for (const auto& [iy, py] : c.samples) {
                const BlitVisit& v = recorder.Log()[size_t(iy * c.targetSize + ix)];
                EXPECT_EQ(v, (BlitVisit {ix, iy, source.GetInterpolatedPixel(px, py).GetWord()}))
                    << c.name << " at " << ix << ", " << iy;
            }
    }
}
