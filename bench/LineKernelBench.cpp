/*
 * Times MColorOpKernel's rasterisers on one shared 1920 × 1080 bitmap: rectangle fill with a run
 * functor and with a per-pixel one, polygon fill, integer and double lines, and the drawer's
 * horizontal graph, with pixman's triangle compositing as the peer. Before timing, the polygon,
 * line and graph benchmarks run the same geometry once with Counter in place of the blend. Items
 * per round then equal that count. The target and the random segments are function-local statics
 * built on first use, so the target is never cleared between benchmarks.
 */
#include "graphics/bitmap/MBitmap.h"
#include "graphics/color/MColorOpFunctor.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/kernels/MFillPolygonKernel.h"
#include "graphics/kernels/MFillRectangleKernel.h"
#include "graphics/kernels/MLineKernel.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Lines, polygons and graphs on a 1920 x 1080 target, all with Alphablend.
// Items are painted pixels (fills) or functor calls (lines), so each rate
// compares with the FillRectangle kernel's rate per pixel.

namespace {

constexpr int32_t Width = 1920, Height = 1080;
// Alpha 180 keeps every painted pixel a true blend rather than a plain store.
const MColor Ink(200, 120, 40, 180);
using Blend = MColorOpFunctor<MColorOp::Alphablend>;

MBitmap& Target()
{
    // Built once on first use and never cleared, so each benchmark paints over what earlier ones
    // left.
    static MBitmap target(Width, Height);
    return target;
}

// Counts the functor calls of a kernel, for the item counts.
struct Counter {
    // Points at the caller's tally. ApplyCoverage ignores position and coverage and counts each
    // call.
    int64_t* calls;
    void ApplyCoverage(MBitmap&, int32_t, int32_t, uint8_t) const { ++*calls; }
};

template <class Point>
MList<Point> Star(int vertices, double cx, double cy, double outer, double inner)
{
    MList<Point> list;
    for (int i = 0; i < vertices; ++i) {
        // Even vertices lie on the outer radius and odd ones on the inner radius; angles step by
        // 2π / vertices. For 200 vertices around (960, 540), vertex 0 is at (1490, 540). The outer
        // radius 530 keeps y within 10..1070. The casts truncate toward zero.
        const double r = i % 2 ? inner : outer, a = 2 * M_PI * i / vertices;
        list.Add(Point(int32_t(cx + r * std::cos(a)), int32_t(cy + r * std::sin(a))));
    }
    return list;
}

struct Segments {
    std::vector<MPoint> ints;
    std::vector<MPointDouble> doubles;
    Segments()
    {
        // Seed 3 yields the same segments on every run.
        std::mt19937 random(3);
        std::uniform_real_distribution<double> x(0, Width - 1), y(0, Height - 1);
        // 20,000 points make 10,000 segments, which pair points 2i and 2i + 1.
        for (int i = 0; i < 20000; ++i) {
            doubles.emplace_back(x(random), y(random));
            // The integer points truncate the double ones, so both line benchmarks draw the same
            // segments.
            ints.emplace_back(int32_t(doubles.back().x), int32_t(doubles.back().y));
        }
    }
};

const Segments& RandomSegments()
{
    static const Segments s;
    return s;
}

} // namespace

static void FillRectangleKernel(benchmark::State& state)
{
    for (auto _ : state)
        MColorOpKernel::FillRectangle(Target(), MRect(0, 0, Width - 1, Height - 1), Blend(Ink));
    // Each round covers 1920 × 1080 = 2,073,600 pixels.
    state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(FillRectangleKernel);

// The same kernel with a functor that has no run form: one ApplyCoverage
// per pixel, the reference for the lines' rate per functor call.
static void FillRectangleKernelPerPixel(benchmark::State& state)
{
    // Exposes only the blend's ApplyCoverage, so the kernel is handed a functor with nothing but
    // the per-pixel call.
    struct PerPixel {
        Blend blend;
        void ApplyCoverage(MBitmap& t, int32_t x, int32_t y, uint8_t c) const
        {
            blend.ApplyCoverage(t, x, y, c);
        }
    };
    for (auto _ : state)
        MColorOpKernel::FillRectangle(Target(), MRect(0, 0, Width - 1, Height - 1), PerPixel {Blend(Ink)});
    state.SetItemsProcessed(state.iterations() * Width * Height);
}
BENCHMARK(FillRectangleKernelPerPixel);

// Fills the polygon once per iteration; items are its painted pixels.
static void FillPolygonPixels(benchmark::State& state, const MList<MPoint>& polygon)
{
    int64_t pixels = 0;
    // The counting pass runs once, untimed, with the same polygon and offset as the timed fills.
    MColorOpKernel::FillPolygon(Target(), polygon, MPoint(0, 0), Counter {&pixels});
    for (auto _ : state)
        MColorOpKernel::FillPolygon(Target(), polygon, MPoint(0, 0), Blend(Ink));
    state.SetItemsProcessed(state.iterations() * pixels);
}

static void FillPolygonHalfTriangle(benchmark::State& state)
{
    MList<MPoint> triangle;
    // Right-angled at the top-left, this covers about half the target, near 1920 × 1080 / 2 =
    // 1,036,800 pixels.
    triangle.Add(MPoint(0, 0));
    triangle.Add(MPoint(Width - 1, 0));
    triangle.Add(MPoint(0, Height - 1));
    FillPolygonPixels(state, triangle);
}
BENCHMARK(FillPolygonHalfTriangle);

static void FillPolygonStar200(benchmark::State& state)
{
    FillPolygonPixels(state, Star<MPoint>(200, Width / 2.0, Height / 2.0, 530, 200));
}
BENCHMARK(FillPolygonStar200);

// Draws the 10,000 segments once per iteration; items are functor calls.
template <class Draw>
static void LinesPerCall(benchmark::State& state, Draw draw)
{
    int64_t calls = 0;
    // One untimed pass with Counter totals the functor calls for all 10,000 segments.
    for (int i = 0; i < 10000; ++i)
        draw(i, Counter {&calls});
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            draw(i, Blend(Ink));
    state.SetItemsProcessed(state.iterations() * calls);
}

static void LineIntRandom10k(benchmark::State& state)
{
    const Segments& s = RandomSegments();
    LinesPerCall(state, [&](int i, auto f) {
        // The largest index used is 2 × 9,999 + 1 = 19,999, the last of the 20,000 points.
        MColorOpKernel::Line(Target(), s.ints[2 * i].x, s.ints[2 * i].y, s.ints[2 * i + 1].x,
                             s.ints[2 * i + 1].y, f);
    });
}
BENCHMARK(LineIntRandom10k);

static void LineDoubleRandom10k(benchmark::State& state)
{
    const Segments& s = RandomSegments();
    LinesPerCall(state, [&](int i, auto f) {
        MColorOpKernel::Line(Target(), s.doubles[2 * i], s.doubles[2 * i + 1], f);
    });
}
BENCHMARK(LineDoubleRandom10k);

static void PaintHorizontalGraph1920(benchmark::State& state)
{
    MList<MPointDouble> curve;
    for (int x = 0; x < Width; ++x)
        curve.Add(MPointDouble(x, Height / 2.0 + 300 * std::sin(x / 90.0)));
    MList<MPointDouble> closed(curve);
    // Closing the curve through the two bottom corners gives the area between it and row Height -
    // 1, the same baseline passed to PaintHorizontalGraph. That area's pixel count becomes the
    // graph's item count.
    closed.Add(MPointDouble(Width - 1, Height - 1));
    closed.Add(MPointDouble(0, Height - 1));
    int64_t pixels = 0;
    MColorOpKernel::FillPolygon(Target(), closed, MPoint(0, 0), Counter {&pixels});
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&Target());
    for (auto _ : state)
        drawer.PaintHorizontalGraph(curve, Height - 1, Ink, MColorOp::Alphablend, MPoint(0, 0));
    state.SetItemsProcessed(state.iterations() * pixels);
}
BENCHMARK(PaintHorizontalGraph1920);

// The peer: pixman's triangle rasteriser composited OVER in the same colour
// (premultiplied, its own anti-aliased edges), over the same half triangle.
static void PeerPixmanHalfTriangle(benchmark::State& state)
{
    pixman_image_t* target = pixman_image_create_bits(
        PIXMAN_a8r8g8b8, Width, Height, reinterpret_cast<uint32_t*>(Target().GetData()), Width * 4);
    // Premultiplied colour scaled to 16 bits: 200 × 180 / 255 truncates to 141, and 141 × 257 =
    // 36,237. Alpha is 180 × 257 = 46,260.
    const pixman_color_t colour {uint16_t(200 * 180 / 255 * 257), uint16_t(120 * 180 / 255 * 257),
                                 uint16_t(40 * 180 / 255 * 257), uint16_t(180 * 257)};
    pixman_image_t* source = pixman_image_create_solid_fill(&colour);
    // pixman's vertices sit on pixel edges at Width and Height, where our triangle uses the
    // inclusive Width - 1 and Height - 1.
    const pixman_triangle_t triangle {{pixman_int_to_fixed(0), pixman_int_to_fixed(0)},
                                      {pixman_int_to_fixed(Width), pixman_int_to_fixed(0)},
                                      {pixman_int_to_fixed(0), pixman_int_to_fixed(Height)}};
    for (auto _ : state)
        pixman_composite_triangles(PIXMAN_OP_OVER, source, target, PIXMAN_a8, 0, 0, 0, 0, 1, &triangle);
    // Items per round are half the target area, 1,036,800 pixels.
    state.SetItemsProcessed(state.iterations() * int64_t(Width) * Height / 2);
    // Unreferencing the wrapper leaves the pixel buffer with the MBitmap, which still owns it.
    pixman_image_unref(source);
    pixman_image_unref(target);
}
BENCHMARK(PeerPixmanHalfTriangle);
