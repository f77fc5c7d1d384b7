/*
 * Tests MAlphaMask sizing, row spans, clearing and the per-colour coloured-bitmap cache, rotation,
 * region building, alpha extraction, MASK stream loading and dot filling. Each test builds its own
 * masks, mostly through test::FillMask, and reads them back with test::CoverageOf or the local
 * helpers. MaskFile writes the bytes of a MASK stream and LoadMask hands them to LoadFromMemory,
 * so the loading cases differ only in those bytes.
 */
#include "graphics/bitmap/MAlphaMask.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "graphics/color/MPixelFunctors.h"
#include "tests/graphics/bitmap/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using test::CoverageOf;
using test::FillMask;

namespace {

// A null list, as before BuildRowSpans or after Free or Clear, gives an empty vector instead of a
// dereference.
std::vector<MAlphaMaskSpan> SpansOf(const MAlphaMask& mask)
{
    std::vector<MAlphaMaskSpan> spans;
    const MAlphaMask::RowSpans* list = mask.GetRowSpans();
    for (int32_t i = 0; list && i < list->GetCount(); ++i)
        spans.push_back(list->GetItem(i));
    return spans;
}

// A MASK stream: magic, width, height, two unused words, then the given bytes.
std::string MaskFile(const char* magic, uint32_t width, uint32_t height, const std::string& coverage)
{
    std::string file(magic, 4);
    // Each word goes low byte first, so a width of 2 is 02 00 00 00; the header is 4 + 16 = 20
    // bytes, which is why a cut at 14 makes a short header.
    for (uint32_t word : {width, height, 7u, 9u})
        for (int i = 0; i < 4; ++i)
            file += char((word >> (8 * i)) & 0xFF);
    return file + coverage;
}

void LoadMask(MAlphaMask& mask, const std::string& file)
{
    mask.LoadFromMemory(file.data(), int32_t(file.size()));
}

} // namespace

TEST(MAlphaMask, SizesWithZeroCoverageAndFreesToEmpty)
{
    MAlphaMask mask;
    EXPECT_TRUE(mask.IsEmpty());
    EXPECT_EQ(mask.GetRowSpans(), nullptr);
    mask.SetSize(3, 2);
    EXPECT_EQ(mask.GetSize(), MPoint(3, 2));
    // Clip corners are inclusive: 3 x 2 gives a right edge of 2 and a bottom of 1, and an empty
    // mask shows -1, -1.
    EXPECT_EQ(mask.GetClipRect(), MRect(0, 0, 2, 1));
    EXPECT_EQ(CoverageOf(mask), std::vector<uint8_t>(6, 0)) << "new coverage is defined";
    mask.SetAt(2, 1, 77);
    EXPECT_EQ(*mask.GetAddress(2, 1), 77);
    mask.BuildRowSpans();
    mask.Free();
    EXPECT_TRUE(mask.IsEmpty());
    EXPECT_EQ(mask.GetClipRect(), MRect(0, 0, -1, -1));
    EXPECT_EQ(mask.GetRowSpans(), nullptr);
    mask.SetSize(0, 5);
    EXPECT_TRUE(mask.IsEmpty());
}

// Spans are {y, x1, x2} with inclusive ends, one per run of nonzero bytes, rows top down and runs
// left to right: in the first case row 0 (0 5 5 0) gives {0, 1, 2} and row 1 (7 0 0 9) gives {1,
// 0, 0} and {1, 3, 3}; differing values such as 1 2 3 stay one run.
TEST(MAlphaMask, RowSpansListEveryCoveredRun)
{
    struct Case {
        int32_t width, height;
        std::vector<uint8_t> coverage;
        std::vector<MAlphaMaskSpan> spans;
    };
    const Case cases[] = {
        {4, 2, {0, 5, 5, 0, 7, 0, 0, 9}, {{0, 1, 2}, {1, 0, 0}, {1, 3, 3}}},
        {3, 1, {1, 2, 3}, {{0, 0, 2}}},
        {5, 1, {0, 0, 0, 0, 1}, {{0, 4, 4}}},
        {2, 2, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        MAlphaMask mask;
        FillMask(mask, c.width, c.height, c.coverage);
        mask.BuildRowSpans();
        ASSERT_NE(mask.GetRowSpans(), nullptr) << "an all-zero mask still gets a list";
        EXPECT_EQ(SpansOf(mask), c.spans) << c.width << " x " << c.height;
    }
}

TEST(MAlphaMask, ClearKeepsSizeAndDropsSpansAndColouredBitmap)
{
    MAlphaMask mask;
    FillMask(mask, 2, 1, {9, 0});
    mask.BuildRowSpans();
    mask.GetColoredBitmap(MColor(1, 2, 3, 255));
    mask.Clear();
    EXPECT_EQ(mask.GetSize(), MPoint(2, 1));
    EXPECT_EQ(CoverageOf(mask), (std::vector<uint8_t> {0, 0}));
    EXPECT_EQ(mask.GetRowSpans(), nullptr);
    // The cache went with the coverage: the same colour builds from the cleared bytes.
    EXPECT_EQ(mask.GetColoredBitmap(MColor(1, 2, 3, 255))->GetPixel(0, 0).a, 0);
}

// The coloured bitmap has the mask's size, the colour's RGB and alpha ((A + 1) * coverage) >> 8,
// and is kept per colour; with A = 255, coverage 128 gives (256 * 128) >> 8 = 128 and coverage 0
// gives 0.
TEST(MAlphaMask, ColouredBitmapScalesAlphaAndIsKeptPerColour)
{
    MAlphaMask mask;
    FillMask(mask, 3, 1, {255, 128, 0});
    const MColor red(255, 0, 0, 255);
    MBitmap* first = mask.GetColoredBitmap(red);
    ASSERT_EQ(first->GetSize(), MPoint(3, 1));
    EXPECT_EQ(test::PixelsOf(*first),
              (std::vector<test::Rgba> {
                  {MColor(255, 0, 0, 255)}, {MColor(255, 0, 0, 128)}, {MColor(255, 0, 0, 0)}}));
    EXPECT_EQ(mask.GetColoredBitmap(red), first) << "the same colour returns the kept bitmap";

    // ((A + 1) * coverage) >> 8 with a half-transparent colour.
    MBitmap* second = mask.GetColoredBitmap(MColor(0, 0, 255, 100));
    EXPECT_EQ(second->GetPixel(0, 0), MColor(0, 0, 255, 100));
    // (101 * 128) >> 8 = 12928 >> 8 = 50, while coverage 255 keeps 100 from 25755 >> 8; alpha 101
    // gives (102 * 128) >> 8 = 51.
    EXPECT_EQ(second->GetPixel(1, 0), MColor(0, 0, 255, 50));
    // A colour that differs only in alpha is another colour.
    EXPECT_EQ(mask.GetColoredBitmap(MColor(0, 0, 255, 101))->GetPixel(1, 0).a, 51);
}

// Clockwise, (x, y) of a W x H mask goes to (H - 1 - y, x) of the H x W result, so one row becomes
// one column in the same order.
TEST(MAlphaMask, RotatesClockwiseIntoAnotherOrItself)
{
    MAlphaMask mask, turned;
    FillMask(mask, 3, 1, {10, 20, 30});
    mask.RotateClockwise(turned);
    EXPECT_EQ(turned.GetSize(), MPoint(1, 3));
    EXPECT_EQ(CoverageOf(turned), (std::vector<uint8_t> {10, 20, 30}));

    // 3 x 2: the top-left lands top-right.
    FillMask(mask, 3, 2, {1, 2, 3, 4, 5, 6});
    mask.RotateClockwise(mask);
    EXPECT_EQ(mask.GetSize(), MPoint(2, 3));
    EXPECT_EQ(mask.GetClipRect(), MRect(0, 0, 1, 2));
    EXPECT_EQ(CoverageOf(mask), (std::vector<uint8_t> {4, 1, 5, 2, 6, 3}));
}

// CreateRegion keeps the pixels with coverage of at least 100 as {y, x1, x2} spans: row 0 (100 99
// 255) keeps x 0 and x 2, row 1 (0 101 100) keeps x 1 to 2. The region starts as another
// rectangle, and its bounds show that rectangle is gone.
TEST(MAlphaMask, RegionKeepsCoverageFromOneHundred)
{
    MAlphaMask mask;
    FillMask(mask, 3, 2, {100, 99, 255, 0, 101, 100});
    MWin32Region region(5, 5, 6, 6);
    mask.CreateRegion(region);
    EXPECT_EQ(region.GetBounds(), MRect(0, 0, 2, 1));
    EXPECT_EQ(region.GetSpans(), (std::vector<MRegionSpan> {{0, 0, 0}, {0, 2, 2}, {1, 1, 2}}));

    MAlphaMask empty;
    empty.CreateRegion(region);
    EXPECT_TRUE(region.GetSpans().empty());
}

TEST(MAlphaMask, ExtractedFromBitmapAlpha)
{
    MBitmap bitmap;
    test::FillBitmap(bitmap, 2, 1, {MColor(1, 2, 3, 40), MColor(4, 5, 6, 250)});
    MAlphaMask mask;
    bitmap.ExtractAlphaMask(mask);
    EXPECT_EQ(CoverageOf(mask), (std::vector<uint8_t> {40, 250}));

    MColor palette[MBitmap::PaletteSize];
    palette[0] = MColor(0, 0, 0, 17);
    palette[3] = MColor(0, 0, 0, 33);
    bitmap.SetSizeWithPalette(MPoint(2, 1), palette);
    *bitmap.GetIndexAddress(1, 0) = 3;
    bitmap.ExtractAlphaMask(mask);
    EXPECT_EQ(CoverageOf(mask), (std::vector<uint8_t> {17, 33})) << "palette mode reads the entries' alpha";
}

TEST(MAlphaMask, LoadsMaskFiles)
{
    MAlphaMask mask;
    LoadMask(mask, MaskFile("MASK", 2, 2, "\x01\x02\x03\x04"));
    EXPECT_EQ(mask.GetSize(), MPoint(2, 2));
    EXPECT_EQ(CoverageOf(mask), (std::vector<uint8_t> {1, 2, 3, 4}));

    // Sizes of 2^31 and more, or zero, give an empty mask and read nothing more.
    for (auto [w, h] : {std::pair {0u, 5u}, {0x80000000u, 1u}, {3u, 0xFFFFFFFFu}}) {
        // Only the header is present, so an empty mask without an exception shows no coverage was
        // read.
        LoadMask(mask, MaskFile("MASK", w, h, ""));
        EXPECT_TRUE(mask.IsEmpty()) << w << " x " << h;
    }
}

// A wrong magic is invalid content; any stream that ends early, including one whose size asks for
// far more bytes than follow, is a failed read.
TEST(MAlphaMask, CorruptMaskFilesThrow)
{
    struct Case {
        const char* what;
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"reversed magic", MaskFile("KSAM", 2, 2, "\x01\x02\x03\x04"),
         "Alphamask stream content is invalid."},
        {"no magic", std::string("MA"), "Could not read required data from stream."},
        {"short header", MaskFile("MASK", 2, 2, "").substr(0, 14),
         "Could not read required data from stream."},
        {"coverage cut off", MaskFile("MASK", 2, 2, "\x01\x02\x03"),
         "Could not read required data from stream."},
        {"huge size", MaskFile("MASK", 0x7FFFFFFF, 0x7FFFFFFF, "\x01"),
         "Could not read required data from stream."},
    };
    for (const Case& c : cases) {
        MAlphaMask mask;
        try {
            LoadMask(mask, c.file);
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const MException& e) {
            EXPECT_EQ(e.GetMessage().ToUTF8(), c.message) << c.what;
        }
    }
}

// Without a known size, the three coverage bytes present are kept and the fourth stays 0, where
// the same bytes from memory throw the read error.
TEST(MAlphaMask, CoverageCutOffInAnUnsizedStreamLeavesTheRestZero)
{
    test::UnsizedStream stream(MaskFile("MASK", 2, 2, "\x05\x06\x07"));
    MAlphaMask mask;
    mask.Load(stream);
    EXPECT_EQ(CoverageOf(mask), (std::vector<uint8_t> {5, 6, 7, 0}));
}

namespace {

// Coverage of the 7 x 7 block around (cx, cy), row by row.
std::vector<std::vector<int>> Around(const MAlphaMask& mask, int32_t cx, int32_t cy)
{
    std::vector<std::vector<int>> rows;
    for (int32_t y = cy - 3; y <= cy + 3; ++y) {
        rows.emplace_back();
        for (int32_t x = cx - 3; x <= cx + 3; ++x)
            rows.back().push_back(mask.IsInClipRect(x, y) ? mask.GetAt(x, y) : -1);
    }
    return rows;
}

} // namespace

// With coverage 255 the dot covers dx and dy in -2..2 except the four corners: the eight cells
// with offsets 1 and 2 get 194, the other thirteen 255. A second dot puts 194 + 194 = 388 on the
// rim, which ends as 255.
TEST(MAlphaMask, DotIsTheFiveSquareWithoutCornersAndARimOf194)
{
    MAlphaMask mask;
    mask.SetSize(20, 20);
    mask.FillDot(MPoint(10, 10), MAlphaMaskFunctor(255));
    const std::vector<std::vector<int>> expected = {
        {0, 0, 0, 0, 0, 0, 0},         {0, 0, 194, 255, 194, 0, 0}, {0, 194, 255, 255, 255, 194, 0},
        {0, 255, 255, 255, 255, 255, 0}, {0, 194, 255, 255, 255, 194, 0}, {0, 0, 194, 255, 194, 0, 0},
        {0, 0, 0, 0, 0, 0, 0},
    };
    EXPECT_EQ(Around(mask, 10, 10), expected);
    int32_t covered = 0;
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x)
            covered += mask.GetAt(x, y) != 0;
    EXPECT_EQ(covered, 21);

    // A second dot saturates instead of wrapping.
    mask.FillDot(MPoint(10, 10), MAlphaMaskFunctor(255));
    EXPECT_EQ(mask.GetAt(11, 8), 255);
    EXPECT_EQ(mask.GetAt(10, 10), 255);
}

// In an 11 x 11 mask a centre on the top row keeps rows dy 0 to 2, 5 + 5 + 3 = 13 cells; the
// corner keeps 3 + 3 + 2 = 8; a centre at x = -3 reaches only x = -1, so nothing.
TEST(MAlphaMask, DotAtTheClipEdgeMakesTheCutRowsRims)
{
    struct Case {
        const char* name;
        MPoint centre;
        int32_t covered;
    };
    // Cut at the top: the first row inside (dy = 0) is no longer negative, so it keeps its middle.
    const Case cases[] = {
        {"inside", MPoint(5, 5), 21}, {"top row", MPoint(5, 0), 13},  {"left column", MPoint(0, 5), 13},
        {"corner", MPoint(0, 0), 8},  {"outside", MPoint(-3, 5), 0},  {"far away", MPoint(-2147483647, 5), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MAlphaMask mask;
        mask.SetSize(11, 11);
        mask.FillDot(c.centre, MAlphaMaskFunctor(255));
        int32_t covered = 0;
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 11; ++x)
                covered += mask.GetAt(x, y) != 0;
        EXPECT_EQ(covered, c.covered);
    }
}
