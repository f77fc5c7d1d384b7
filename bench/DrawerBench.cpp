#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>

namespace {

constexpr int width = 1920, height = 1080;
constexpr int64_t pixels = int64_t(width) * height;
const MRect whole(0, 0, width - 1, height - 1);

struct Target {
    Target() : bitmap(width, height) { drawer.SetTarget(&bitmap); }
    MBitmap bitmap;
    MDrawerToMBitmap drawer;
};

} // namespace

// The floor: writing the same bytes with memset.
static void MemsetFullHD(benchmark::State& state)
{
    Target t;
    for (auto _ : state) {
        std::memset(t.bitmap.GetData(), int(state.iterations() & 255), size_t(pixels) * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(MemsetFullHD);

// FillRectangle of the whole target: Copy takes the region fill,
// half-transparent Alphablend the kernel with its SIMD run, Add the generic
// kernel with one rule call per pixel.
static void FillRectangle(benchmark::State& state, MColor colour, MColorOp op)
{
    Target t;
    for (auto _ : state) {
        t.drawer.FillRectangle(whole, colour, op);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK_CAPTURE(FillRectangle, Copy, MColor(10, 20, 30, 40), MColorOp::Copy);
BENCHMARK_CAPTURE(FillRectangle, Alphablend128, MColor(200, 100, 50, 128), MColorOp::Alphablend);
BENCHMARK_CAPTURE(FillRectangle, Add, MColor(1, 1, 1, 128), MColorOp::Add);

// The peer: pixman's OVER of a solid colour of alpha 128 on the same target.
static void PixmanOverSolid(benchmark::State& state)
{
    Target t;
    pixman_image_t* target = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, width, height, reinterpret_cast<uint32_t*>(t.bitmap.GetData()), width * 4);
    const pixman_color_t colour = {0x6464, 0x3232, 0x1919, 0x8080}; // premultiplied 16-bit channels
    pixman_image_t* solid = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, target, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    pixman_image_unref(target);
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(PixmanOverSolid);

// The outline of the whole target: two rows as runs, two columns pixel by pixel.
static void RectangleOutline(benchmark::State& state)
{
    Target t;
    for (auto _ : state) {
        t.drawer.Rectangle(whole, MColor(200, 100, 50, 128), MColorOp::Alphablend);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * (2 * width + 2 * (height - 2)));
}
BENCHMARK(RectangleOutline);
