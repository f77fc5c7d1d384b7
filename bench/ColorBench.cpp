/*
 * Times per-pixel colour work and line clipping: straight-alpha blending of a 4096-pixel row
 * beside pixman compositing the same row, an HSV round trip of each pixel, and clipping random
 * segments to a 1920 x 1080 rectangle with integer and double points. The colour cases share Rows,
 * which is seeded the same way each time, so each case starts from the same pixels.
 */
#include "graphics/bitmap/MClipLineToRect.h"
#include "graphics/color/MColor.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int rowLength = 4096;

// A row of sources with every alpha and a row of opaque targets.
struct Rows {
    Rows() : source(rowLength), target(rowLength)
    {
        // The seed is fixed, so every run sees the same colours.
        std::mt19937 random(1);
        for (int i = 0; i < rowLength; ++i) {
            source[i] = MColor::FromWord(uint32_t(random()));
            // The top byte forced to 0xFF is the alpha byte in pixman's a8r8g8b8 view of the same
            // words.
            target[i] = MColor::FromWord(uint32_t(random()) | 0xFF000000u);
        }
    }
    std::vector<MColor> source, target;
};

} // namespace

// Straight-alpha blend of a row, one inline BlendOver per pixel.
static void BlendOverRow(benchmark::State& state)
{
    Rows rows;
    for (auto _ : state) {
        MColor* t = rows.target.data();
        const MColor* s = rows.source.data();
        for (int i = 0; i < rowLength; ++i)
            t[i].BlendOver(s[i]);
        // Nothing reads the row afterwards, so without these two calls the blends could be
        // dropped.
        benchmark::DoNotOptimize(t);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rowLength);
}
BENCHMARK(BlendOverRow);

// The peer: the same row composited OVER by pixman (premultiplied, SIMD).
static void PixmanOverRow(benchmark::State& state)
{
    Rows rows;
    pixman_image_t* source = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, rowLength, 1, reinterpret_cast<uint32_t*>(rows.source.data()), rowLength * 4);
    pixman_image_t* target = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, rowLength, 1, reinterpret_cast<uint32_t*>(rows.target.data()), rowLength * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, target, 0, 0, 0, 0, 0, 0, rowLength, 1);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(source);
    pixman_image_unref(target);
    state.SetItemsProcessed(state.iterations() * rowLength);
}
BENCHMARK(PixmanOverRow);

static void HsvRoundTrip(benchmark::State& state)
{
    Rows rows;
    for (auto _ : state) {
        for (MColor& c : rows.target) {
            uint8_t h, s, v;
            c.GetHSV(h, s, v);
            c.SetHSV(h, s, v);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * rowLength);
}
BENCHMARK(HsvRoundTrip);

// Random segments, half of them crossing the clip of a full-HD back buffer.
template <typename Point, typename Rect, typename Distribution>
static void ClipLines(benchmark::State& state)
{
    std::mt19937 random(2);
    // Over -2000..4000, an x lies inside 0..1919 with a chance of 1920/6001, about 32 %.
    Distribution coordinate(-2000, 4000);
    std::vector<Point> ends(2048);
    for (Point& p : ends)
        p = Point(coordinate(random), coordinate(random));
    // The corners are inclusive, which gives 1920 x 1080 pixels; the MRect conversion serves both
    // rectangle types.
    const Rect clip(MRect(0, 0, 1919, 1079));
    for (auto _ : state)
        for (size_t i = 0; i < ends.size(); i += 2) {
            // Passing copies keeps ends the same for every iteration; 2048 ends make 1024
            // segments.
            Point a = ends[i], b = ends[i + 1];
            benchmark::DoNotOptimize(MClipLineToRect(clip, a, b));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(ends.size() / 2));
}
BENCHMARK(ClipLines<MPoint, MRect, std::uniform_int_distribution<int32_t>>)->Name("ClipIntegerLines");
BENCHMARK(ClipLines<MPointDouble, MRectDouble, std::uniform_real_distribution<double>>)
    ->Name("ClipDoubleLines");
