/*
 * Times round shapes and the rectangle outline against a full-screen FillRectangle on a 1920 x
 * 1080 bitmap, all drawn with a half-transparent colour and Alphablend. Each benchmark hands Shape
 * a drawing lambda and the number of pixels it paints; Shape repeats the draw and reports items
 * per second. For round shapes that number comes from Painted, which runs the matching kernel once
 * with a counting functor. The rectangle counts are written out by hand.
 */
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/kernels/MCircleKernel.h"
#include "graphics/kernels/MFillCircleKernel.h"
#include "graphics/kernels/MFillRoundRectangleKernel.h"
#include "graphics/kernels/MRoundRectangleKernel.h"

#include <benchmark/benchmark.h>

#include <functional>

// The round shapes against FillRectangle with the same operation
// (half-transparent Alphablend), all per pixel handed to the functor.

namespace {

constexpr int width = 1920, height = 1080;
const MColor colour(200, 100, 50, 128);
// This is the bitmap's middle, so a radius of 500 stays inside vertically: 540 - 500 = 40.
const MPoint centre(960, 540);
const MRect wide(160, 90, 1759, 989); // 1600 x 900

struct Target {
    Target() : bitmap(width, height) { drawer.SetTarget(&bitmap); }
    MBitmap bitmap;
    MDrawerToMBitmap drawer;
};

// Counts what a shape hands over, so that rates are per painted pixel.
struct CountingFunctor {
    int64_t* count;
    // Coverage is ignored; each pixel handed over counts once.
    void ApplyCoverage(MBitmap&, int32_t, int32_t, uint8_t) const { ++*count; }
};

using Draw = std::function<void(MDrawerToMBitmap&)>;

void Shape(benchmark::State& state, Draw draw, int64_t painted)
{
    Target t;
    for (auto _ : state) {
        // Every iteration blends into the same bitmap again.
        draw(t.drawer);
        benchmark::ClobberMemory();
    }
    // Items per iteration are painted pixels, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * painted);
}

template <class Kernel>
int64_t Painted(Kernel kernel)
{
    // The count runs on a bitmap of the drawer target's size, so the kernel sees the same bounds.
    MBitmap b(width, height);
    int64_t n = 0;
    kernel(b, CountingFunctor {&n});
    return n;
}

} // namespace

static void FillRectangleAlphablend(benchmark::State& state)
{
    Shape(
        state,
        [](MDrawerToMBitmap& d) {
            d.FillRectangle(MRect(0, 0, width - 1, height - 1), colour, MColorOp::Alphablend);
        },
        int64_t(width) * height);
}
BENCHMARK(FillRectangleAlphablend);

static void FillCircle500(benchmark::State& state)
{
    Shape(
        state, [](MDrawerToMBitmap& d) { d.FillCircle(centre, 500, colour, MColorOp::Alphablend); },
        Painted([](MBitmap& b, CountingFunctor f) { MColorOpKernel::FillCircle(b, centre, 500, f); }));
}
BENCHMARK(FillCircle500);

static void FillRoundRectangle1600x900(benchmark::State& state)
{
    Shape(
        state, [](MDrawerToMBitmap& d) { d.FillRoundRectangle(wide, 40, colour, MColorOp::Alphablend); },
        Painted([](MBitmap& b, CountingFunctor f) { MColorOpKernel::FillRoundRectangle(b, wide, 40, f); }));
}
BENCHMARK(FillRoundRectangle1600x900);

// The outlines against the rectangle outline's straight runs and single pixels.
static void RectangleOutline1600x900(benchmark::State& state)
{
    Shape(
        state, [](MDrawerToMBitmap& d) { d.Rectangle(wide, colour, MColorOp::Alphablend); },
        2 * 1600 + 2 * (900 - 2));
}
BENCHMARK(RectangleOutline1600x900);

static void Circle500(benchmark::State& state)
{
    Shape(
        state, [](MDrawerToMBitmap& d) { d.Circle(centre, 500, colour, MColorOp::Alphablend); },
        Painted([](MBitmap& b, CountingFunctor f) { MColorOpKernel::Circle(b, centre, 500, f); }));
}
BENCHMARK(Circle500);

static void RoundRectangle1600x900(benchmark::State& state)
{
    Shape(
        state, [](MDrawerToMBitmap& d) { d.RoundRectangle(wide, 40, colour, MColorOp::Alphablend); },
        Painted([](MBitmap& b, CountingFunctor f) { MColorOpKernel::RoundRectangle(b, wide, 40, f); }));
}
BENCHMARK(RoundRectangle1600x900);
