/*
 * Tests MSampleBuffer::RenderToBitmap, which draws a range of samples from each channel into a
 * bitmap in a chosen value mapping and then blurs it. Helpers build buffers from sample lists,
 * make a canvas of transparent white, and list which rows of a column keep alpha above 120. The
 * cases show that two samples on two columns draw a poly-line while three draw per-column spans,
 * and check row positions for linear, absolute and decibel mappings, channel colours on bitmaps
 * too narrow to blur, vertical time, rejected arguments, clamping of far values, and finally every
 * pixel of column mode against a Python oracle fed the same seeded draws.
 */
#include "audio/files/MSampleBuffer.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColor.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using test::ExceptionMessage;

namespace {

// kRed is always passed as the first colour and kBlue as the second.
const MColor kRed(255, 0, 0, 255);
const MColor kBlue(0, 0, 255, 255);

// A fresh buffer of the given channels, each holding its sample list.
MSampleBuffer MakeBuffer(const std::vector<std::vector<float>>& channels)
{
    MSampleBuffer buffer;
    // The length comes from the first channel; every channel is written up to its own length.
    buffer.SetSize(int32_t(channels.size()), int32_t(channels[0].size()));
    for (size_t c = 0; c < channels.size(); ++c)
        for (size_t i = 0; i < channels[c].size(); ++i)
            buffer.GetChannel(int32_t(c))[i] = channels[c][i];
    return buffer;
}

// The picture's usual background: white of alpha 0.
MBitmap Canvas(int32_t width, int32_t height)
{
    MBitmap bitmap(width, height);
    // Alpha 0 lets IsDrawn tell any trace pixel from the background, even after the blur.
    bitmap.Fill(MColor(255, 255, 255, 0));
    return bitmap;
}

// A trace pixel keeps more than half its alpha through the blur; a pixel
// beside one gets at most a fifth of it.
bool IsDrawn(const MBitmap& bitmap, int32_t x, int32_t y) { return bitmap.GetPixel(x, y).a > 120; }

// Lists, top to bottom, the rows of column x that IsDrawn accepts.
std::vector<int32_t> DrawnRows(const MBitmap& bitmap, int32_t x)
{
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        if (IsDrawn(bitmap, x, y))
            rows.push_back(y);
    return rows;
}

// Inclusive on both ends, e.g. Range(70, 151) holds 82 rows; from above to gives an empty list.
std::vector<int32_t> Range(int32_t from, int32_t to)
{
    std::vector<int32_t> rows;
    for (int32_t y = from; y <= to; ++y)
        rows.push_back(y);
    return rows;
}

// Row-major words of every pixel, so whole bitmaps compare as vectors.
std::vector<uint32_t> Words(const MBitmap& bitmap)
{
    std::vector<uint32_t> words;
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            words.push_back(bitmap.GetPixel(x, y).GetWord());
    return words;
}

// Renders horizontally with kRed and kBlue; a negative last means up to the buffer's final sample,
// which for an empty buffer is -1.
void Render(const MSampleBuffer& buffer, MBitmap& bitmap, float low, float high, int32_t mapping,
            int32_t first = 0, int32_t last = -1)
{
    buffer.RenderToBitmap(&bitmap, false, first, last < 0 ? buffer.GetLength() - 1 : last, low, high, kRed,
                          kBlue, mapping);
}

// The drawn rows of one column after rendering every sample of a mono
// buffer, horizontally.
TEST(SampleBufferImage, DrawnRowsFollowTheModeTheMappingAndTheRange)
{
    // One mono rendering: the samples, the canvas size, the low..high range, the mapping number,
    // and the column whose drawn rows must equal rows.
    struct Case {
        const char* name;
        std::vector<float> samples;
        int32_t width, height;
        float low, high;
        int32_t mapping;
        int32_t column;
        std::vector<int32_t> rows;
    };
    // With height 202 and the range -1 .. 1 a value g lies on row trunc((1 - g) * 101).
    const Case cases[] = {
        {"one sample is a line across the width", {0.5f}, 50, 20, -1, 1, 0, 49, {5}},
        {"zeros lie on the middle row", std::vector<float>(10, 0.0f), 100, 100, -1, 1, 0, 0, {50}},
        {"zeros, last column", std::vector<float>(10, 0.0f), 100, 100, -1, 1, 0, 99, {50}},
        {"decibels 80: 1e-5 is 0", {1e-5f}, 20, 202, -1, 1, 3, 10, {101}},
        {"decibels 80: 0.1 is 0.75", {0.1f}, 20, 202, -1, 1, 3, 10, {25}},
        {"decibels 80: 1 is 1", {1.0f}, 20, 202, -1, 1, 3, 10, {0}},
        {"decibels 80: -1 is 1", {-1.0f}, 20, 202, -1, 1, 3, 10, {0}},
        {"decibels 120: 1e-3 is 0.5", {1e-3f}, 20, 202, -1, 1, 4, 10, {50}},
        {"decibels 120: 1e-7 is 0", {1e-7f}, 20, 202, -1, 1, 4, 10, {101}},
        {"columns, absolute: from the larger magnitude to the bottom",
         {-0.5f, 0.3f},
         1,
         202,
         -1,
         1,
         1,
         0,
         Range(50, 201)},
        {"columns, signed: from the maximum to the minimum",
         {-0.5f, 0.3f},
         1,
         202,
         -1,
         1,
         0,
         0,
         Range(70, 151)},
        {"the first column reaches 0", {0.2f, 0.4f, 0.3f}, 1, 202, -1, 1, 0, 0, Range(60, 101)},
        // Rows of g: trunc((5 - g) * 10); 3 is drawn at 1, the minimum 2 joins to 0.
        {"a maximum above 1 is drawn at 1", {3.0f, 2.0f}, 1, 60, -1, 5, 0, 0, Range(40, 50)},
        {"silence in decibels draws nothing", std::vector<float>(20, 0.0f), 10, 10, 0, 1, 3, 5, {}},
    };
    // Worked through the row rule: 0.1 in mapping 3 maps to 0.75, giving trunc(0.25 × 101) = 25;
    // the signed span of -0.5 and 0.3 runs from trunc(0.7 × 101) = 70 to trunc(1.5 × 101) = 151;
    // the absolute span starts at 0.5, trunc(0.5 × 101) = 50, and reaches the bottom row 201.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh buffer and canvas per case, so no earlier drawing or blur leaks into the next.
        const MSampleBuffer buffer = MakeBuffer({c.samples});
        MBitmap bitmap = Canvas(c.width, c.height);
        Render(buffer, bitmap, c.low, c.high, c.mapping);
        EXPECT_EQ(DrawnRows(bitmap, c.column), c.rows);
    }
}

// Mapping 3 on zeros: every pixel must keep alpha 0, through the blur as well.
TEST(SampleBufferImage, SilenceInDecibelsLeavesEveryPixelTransparent)
{
    const MSampleBuffer buffer = MakeBuffer({std::vector<float>(20, 0.0f)});
    MBitmap bitmap = Canvas(10, 10);
    Render(buffer, bitmap, 0, 1, 3);
    // The top byte of each word must be 0.
    for (const uint32_t word : Words(bitmap))
        ASSERT_EQ(word >> 24, 0u);
}

// Bitmaps narrower than 3 pixels are not blurred, so the trace pixels are exact.
TEST(SampleBufferImage, TracePixelsTakeTheChannelColourAndAlpha240)
{
    struct Case {
        const char* name;
        std::vector<std::vector<float>> channels;
        int32_t height;
        MPoint pixel;
        MColor expected;
    };
    // Mono traces come out black at alpha 240 whatever kRed and kBlue are.
    const MColor black240(0, 0, 0, 240);
    // Modulate of black over white at alpha 240 leaves 15/256 of the white.
    const MColor modulated(14, 14, 14, 240);
    const Case cases[] = {
        {"one channel is black whatever the colours", {{0.0f}}, 2, {0, 1}, black240},
        {"one channel, right end", {{0.0f}}, 2, {1, 1}, black240},
        {"stereo: channel 0 in the second colour", {{0.5f}, {-0.5f}}, 4, {0, 1}, MColor(0, 0, 255, 240)},
        {"stereo: channel 1 in the first colour", {{0.5f}, {-0.5f}}, 4, {1, 3}, MColor(255, 0, 0, 240)},
        // Two samples on two columns: a poly-line, drawn with Copy.
        {"n = T is a poly-line", {{0.0f, 0.0f}}, 4, {0, 2}, black240},
        {"n = T is a poly-line, second column", {{0.0f, 0.0f}}, 4, {1, 2}, black240},
        // Three samples: columns, drawn with Modulate.
        {"n = T + 1 is columns", {{0.0f, 0.0f, 0.0f}}, 4, {0, 2}, modulated},
        {"n = T + 1 is columns, second column", {{0.0f, 0.0f, 0.0f}}, 4, {1, 2}, modulated},
    };
    // Width 2 keeps every bitmap below the blur's minimum width, so the expected words are exact.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MSampleBuffer buffer = MakeBuffer(c.channels);
        MBitmap bitmap = Canvas(2, c.height);
        Render(buffer, bitmap, -1, 1, 0);
        EXPECT_EQ(bitmap.GetPixel(c.pixel.x, c.pixel.y).GetWord(), c.expected.GetWord());
    }
}

// Five samples all at the top of a 100 by 100 bitmap, drawn as a poly-line.
TEST(SampleBufferImage, PolyLineStartsAtTheMiddleOfTheLeftEdge)
{
    // The first sample lies at the top; the first segment climbs from (0, 50).
    const MSampleBuffer buffer = MakeBuffer({{1.0f, 1.0f, 1.0f, 1.0f, 1.0f}});
    MBitmap bitmap = Canvas(100, 100);
    Render(buffer, bitmap, -1, 1, 0);
    // Row 50 is the middle of a 100-row bitmap, where the line starts.
    EXPECT_TRUE(IsDrawn(bitmap, 0, 50));
    EXPECT_TRUE(IsDrawn(bitmap, 0, 0));
    // Column 50 lies inside the flat run at the top, so only row 0 is drawn there.
    EXPECT_EQ(DrawnRows(bitmap, 50), std::vector<int32_t> {0});
}

// Forty samples on ten rows put four samples on each row.
TEST(SampleBufferImage, VerticalTimeRunsFromTheBottom)
{
    // Columns: the first block is at the bottom row, high at the left.
    std::vector<float> samples(40, 0.0f);
    for (int32_t i = 0; i < 4; ++i)
        samples[i] = 1.0f;
    const MSampleBuffer buffer = MakeBuffer({samples});
    MBitmap bitmap = Canvas(2, 10);
    // true selects vertical time; the range covers all 40 samples.
    buffer.RenderToBitmap(&bitmap, true, 0, 39, -1, 1, kRed, kBlue, 0);
    // Bottom row: the block 1 .. 1 joined to 0, from x = 0 to x = 1.
    EXPECT_EQ(bitmap.GetPixel(0, 9).a, 240);
    EXPECT_EQ(bitmap.GetPixel(1, 9).a, 240);
    // Higher rows: zeros, at x = 1 only.
    EXPECT_EQ(bitmap.GetPixel(0, 2).a, 0);
    EXPECT_EQ(bitmap.GetPixel(1, 2).a, 240);
}

TEST(SampleBufferImage, EmptyBitmapThrowsBeforeTheBufferIsLookedAt)
{
    // Zero width, zero height or both.
    for (const MPoint size : {MPoint(0, 0), MPoint(5, 0), MPoint(0, 5)}) {
        MBitmap bitmap(size.x, size.y);
        MSampleBuffer empty;
        // Even an empty buffer with range 0..0 gets the bitmap message, so the bitmap is checked
        // first.
        EXPECT_EQ(ExceptionMessage([&] { Render(empty, bitmap, -1, 1, 0, 0, 0); }),
                  "Bitmap is not initialized.");
        const MSampleBuffer full = MakeBuffer({{0.5f, 0.25f}});
        EXPECT_EQ(ExceptionMessage([&] { Render(full, bitmap, -1, 1, 0); }), "Bitmap is not initialized.");
    }
}

// An empty buffer must leave every pixel and the changed flag as they were; no blur runs.
TEST(SampleBufferImage, EmptyBufferLeavesTheBitmapUnchangedAndUnblurred)
{
    MBitmap bitmap(8, 8);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            *bitmap.GetPixelAddress(x, y) = MColor(uint8_t(x * 30), uint8_t(y * 30), 7, uint8_t(x * y));
    const std::vector<uint32_t> before = Words(bitmap);
    // Clearing the flag lets IsChanged show whether the render touched the bitmap at all.
    bitmap.SetChanged(0);
    MSampleBuffer empty;
    Render(empty, bitmap, -1, 1, 0, 0, 10);
    EXPECT_EQ(Words(bitmap), before);
    EXPECT_FALSE(bitmap.IsChanged());
}

// A bitmap of varied pixels only blurred, for the calls that must draw nothing.
MBitmap BlurredOnly(const MBitmap& start)
{
    // Copies, then applies Blur(0.2), the only change the rejected calls below are expected to
    // make.
    MBitmap copy(start);
    copy.Blur(0.2f);
    return copy;
}

// Opaque pixels that vary by position, so the blur visibly changes them.
MBitmap Varied(int32_t width, int32_t height)
{
    MBitmap bitmap(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            *bitmap.GetPixelAddress(x, y) = MColor(uint8_t(x * 13), uint8_t(y * 17), uint8_t(x ^ y), 255);
    return bitmap;
}

TEST(SampleBufferImage, UntrustedArgumentsDrawNothingOrStayInTheBuffer)
{
    const MSampleBuffer buffer = MakeBuffer({{0.1f, -0.4f, 0.9f, 0.3f, -0.8f, 0.5f}});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Nothing {
        const char* name;
        int32_t first, last;
        float low, high;
        int32_t mapping;
    };
    // Each of these calls must draw nothing, so the result equals the starting bitmap blurred
    // once.
    const Nothing nothing[] = {
        {"high equal to low", 0, 5, 0.5f, 0.5f, 0},
        {"high below low", 0, 5, 1, -1, 0},
        {"high not a number", 0, 5, -1, nan, 0},
        {"mapping 7", 0, 5, -1, 1, 7},
        {"mapping -1", 0, 5, -1, 1, -1},
        {"first after last", 4, 2, -1, 1, 0},
        {"first beyond the buffer", 6, 9, -1, 1, 0},
        {"last before the buffer", -9, -1, -1, 1, 0},
    };
    for (const Nothing& c : nothing) {
        SCOPED_TRACE(c.name);
        MBitmap bitmap = Varied(12, 9);
        const MBitmap expected = BlurredOnly(bitmap);
        bitmap.SetChanged(0);
        buffer.RenderToBitmap(&bitmap, false, c.first, c.last, c.low, c.high, kRed, kBlue, c.mapping);
        EXPECT_EQ(Words(bitmap), Words(expected));
        // The blur alone marks the bitmap as changed.
        EXPECT_TRUE(bitmap.IsChanged());
    }
    // Ends beyond the buffer are clamped to it, in both modes.
    for (const int32_t width : {12, 3}) {
        SCOPED_TRACE(width);
        MBitmap clamped = Varied(width, 9), whole = Varied(width, 9);
        buffer.RenderToBitmap(&clamped, false, -5, 1000000000, -1, 1, kRed, kBlue, 0);
        buffer.RenderToBitmap(&whole, false, 0, 5, -1, 1, kRed, kBlue, 0);
        EXPECT_EQ(Words(clamped), Words(whole));
    }
}

// The first loop has no expectations: it must only finish for huge, infinite and NaN samples in
// both directions, including a range of width 1e-30.
TEST(SampleBufferImage, FarSampleValuesAreClippedNotOverflowed)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> traces
        = {{0.0f, 1e30f, 0.0f}, {-1e30f, 0.0f, 1e30f}, {inf, -inf, 0.0f}, {nan, 0.0f, nan}, {1e30f}};
    for (const auto& samples : traces) {
        const MSampleBuffer buffer = MakeBuffer({samples});
        for (const bool vertical : {false, true}) {
            MBitmap bitmap = Canvas(20, 20);
            buffer.RenderToBitmap(&bitmap, vertical, 0, int32_t(samples.size()) - 1, -1, 1, kRed, kBlue, 0);
            // Narrow range: the span ends lie far outside as well.
            MBitmap narrow = Canvas(2, 20);
            buffer.RenderToBitmap(&narrow, vertical, 0, int32_t(samples.size()) - 1, 0.0f, 1e-30f, kRed,
                                  kBlue, 0);
        }
    }
    // The segment to a far value leaves the bitmap almost straight up.
    const MSampleBuffer buffer = MakeBuffer({{0.0f, 1e30f, 0.0f}});
    MBitmap bitmap = Canvas(20, 20);
    Render(buffer, bitmap, -1, 1, 0);
    // Row 10 of column 0 is the left edge's middle, where the line starts.
    EXPECT_TRUE(IsDrawn(bitmap, 0, 10));
    EXPECT_TRUE(IsDrawn(bitmap, 0, 0) || IsDrawn(bitmap, 1, 0));
    // The segments to 1e30 leave the bitmap near the left edge, so column 10 holds no trace.
    EXPECT_EQ(DrawnRows(bitmap, 10), std::vector<int32_t> {});
}

// The oracle's generator: 24 bits from bit 40 of a 64-bit linear congruence.
class Draws {
public:
    // The seed is the first state, so equal seeds give equal draws.
    explicit Draws(uint64_t seed) : state_(seed) {}
    uint32_t Next()
    {
        // Unsigned 64-bit arithmetic wraps modulo 2^64, so the sequence is fixed for a given seed.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        // The top 24 bits, so each draw lies in 0..16777215.
        return uint32_t(state_ >> 40);
    }

private:
    uint64_t state_;
};

TEST(SampleBufferImage, ColumnModeMatchesTheOracleExactly)
{
    struct Case {
        uint64_t seed;
        int32_t channels, frames, width, height, first, last;
        const char *low, *high;
        int32_t mapping;
        bool vertical;
        int32_t shift; // samples are (draw - 2^23) / 2^shift
    };
    const Case cases[] = {
        {1, 1, 400, 37, 23, 0, 399, "-1", "1", 0, false, 23},
        {2, 2, 1000, 41, 19, 17, 950, "-0.75", "0.5", 0, false, 22},
        {3, 2, 333, 29, 31, 0, 332, "0", "1", 1, false, 24},
        {4, 1, 500, 33, 17, 3, 480, "0", "1", 2, false, 23},
        {5, 3, 700, 31, 21, 0, 699, "0", "1", 3, false, 25},
        {6, 2, 900, 27, 25, 100, 899, "0", "1", 4, false, 28},
        {7, 2, 640, 23, 35, 0, 639, "-1", "1", 0, true, 23},
        {8, 1, 512, 19, 40, 5, 500, "0", "0.75", 3, true, 24},
        {9, 4, 260, 21, 13, 0, 259, "-0.5", "0.25", 1, false, 23},
    };
    const MColor colourA(192, 128, 64, 255), colourB(64, 160, 224, 200);
    std::vector<std::string> arguments;
    std::vector<std::vector<uint32_t>> rendered;
    for (const Case& c : cases) {
        Draws draws(c.seed);
        MSampleBuffer buffer;
        buffer.SetSize(c.channels, c.frames);
        for (int32_t ch = 0; ch < c.channels; ++ch)
            for (int32_t i = 0; i < c.frames; ++i)
                buffer.GetChannel(ch)[i]
                    = float(double(int32_t(draws.Next()) - (1 << 23)) / double(1 << c.shift));
        // The background comes from the same draws, after the samples: 24 bits shifted up by 8,
        // joined with 8 more bits.
        MBitmap bitmap(c.width, c.height);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x) {
                const uint32_t high = draws.Next();
                const uint32_t low = draws.Next() & 255;
                *bitmap.GetPixelAddress(x, y) = MColor::FromWord((high << 8) | low);
            }
        // low and high stay strings so the oracle receives the same text that stof turns into the
        // floats here.
        buffer.RenderToBitmap(&bitmap, c.vertical, c.first, c.last, std::stof(c.low), std::stof(c.high),
                              colourA, colourB, c.mapping);
        rendered.push_back(Words(bitmap));
        char colours[32];
        // Each colour as 8 hex digits, separated by a colon.
        std::snprintf(colours, sizeof colours, "%08x:%08x", colourA.GetWord(), colourB.GetWord());
        std::ostringstream argument;
        // One colon-separated argument per case; the oracle answers one line per argument, in the
        // same order.
        argument << c.seed << ':' << c.channels << ':' << c.frames << ':' << c.width << ':' << c.height << ':'
                 << c.first << ':' << c.last << ':' << c.low << ':' << c.high << ':' << c.mapping << ':'
                 << (c.vertical ? 1 : 0) << ':' << c.shift << ':' << colours;
        arguments.push_back(argument.str());
    }
    std::istringstream lines(test::RunPythonScript("audio/files/audio_image_oracle.py", arguments));
    for (size_t k = 0; k < rendered.size(); ++k) {
        SCOPED_TRACE(arguments[k]);
        std::string line;
        // A missing line stops the comparison for that and later cases.
        ASSERT_TRUE(std::getline(lines, line));
        std::istringstream words(line);
        std::vector<uint32_t> expected;
        for (std::string word; words >> word;)
            expected.push_back(uint32_t(std::stoul(word, nullptr, 16)));
        ASSERT_EQ(expected.size(), rendered[k].size());
        int32_t differing = 0;
        // Counts every differing pixel but reports only the first three.
        for (size_t i = 0; i < expected.size(); ++i)
            if (expected[i] != rendered[k][i] && ++differing <= 3)
                ADD_FAILURE() << "pixel " << i << ": " << std::hex << rendered[k][i] << " instead of "
                              << expected[i];
        EXPECT_EQ(differing, 0);
    }
}

} // namespace
