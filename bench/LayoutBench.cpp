// The style recipes against the primitives they are made of, at 1920 x 1080
// with Alphablend: a nine-piece layout of a 48 x 48 skin image against its
// nine primitive calls in a row, and a style rectangle with round border
// corners against one FillRectangle of the same rectangle.
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MBitmapLayout.h"
#include "graphics/drawer/MDrawerToMBitmap.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int Width = 1920, Height = 1080;
// Right and bottom are Width - 1 and Height - 1. The rectangles below treat both edges as
// inclusive, for example 0..15 spanning 16 pixels.
const MRect Whole(0, 0, Width - 1, Height - 1);

MBitmap Skin()
{
    // Red and green step by 5 up to 235, and alpha runs from 128 at (0,0) to 222 at (47,47). No
    // skin pixel is fully opaque, so Alphablend has to mix every pixel.
    MBitmap skin(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            *skin.GetPixelAddress(x, y) = MColor(uint8_t(x * 5), uint8_t(y * 5), 128, uint8_t(128 + x + y));
    return skin;
}

// Each benchmark builds its own Scene: an opaque-filled target with the drawer aimed at it, and
// the skin as the source image.
struct Scene {
    MBitmap target = MBitmap(Width, Height);
    MBitmap skin = Skin();
    MDrawerToMBitmap drawer;
    Scene()
    {
        target.Fill(MColor(20, 30, 40, 255));
        drawer.SetTarget(&target);
    }
};

void PaintBitmapLayout(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        // The whole 48 × 48 source with a 16-pixel margin splits the skin into 16 × 16 corners,
        // edges and a centre. All three fills stretch, at full alpha 255.
        s.drawer.PaintBitmapLayout(Whole, &s.skin, MRect(0, 0, 47, 47), MPoint(16, 16), MBitmapFill::Stretch,
                                   MBitmapFill::Stretch, MBitmapFill::Stretch, MColorOp::Alphablend, 255);
        benchmark::DoNotOptimize(s.target.GetPixelAddress(0, 0));
    }
}

// The same nine pieces called one after the other.
void NinePrimitives(benchmark::State& state)
{
    Scene s;
    const int r = Width - 1, b = Height - 1;
    const MColorOp op = MColorOp::Alphablend;
    for (auto _ : state) {
        MDrawer& d = s.drawer;
        // Source columns 16..31 are the skin's middle third. Here the top edge's rows 0..15
        // stretch across target columns 16..1903.
        d.StretchBlt(MRect(16, 0, r - 16, 15), &s.skin, MRect(16, 0, 31, 15), 255, op);
        d.StretchBlt(MRect(16, b - 15, r - 16, b), &s.skin, MRect(16, 32, 31, 47), 255, op);
        // The four corners are copied unscaled, each 16 × 16, from skin offsets (0,0), (0,32),
        // (32,0) and (32,32).
        d.BitBlt(MRect(0, 0, 15, 15), &s.skin, MPoint(0, 0), 255, op);
        d.BitBlt(MRect(0, b - 15, 15, b), &s.skin, MPoint(0, 32), 255, op);
        d.BitBlt(MRect(r - 15, 0, r, 15), &s.skin, MPoint(32, 0), 255, op);
        d.BitBlt(MRect(r - 15, b - 15, r, b), &s.skin, MPoint(32, 32), 255, op);
        // The left and right edges stretch the skin's rows 16..31 down target rows 16..1063.
        d.StretchBlt(MRect(0, 16, 15, b - 16), &s.skin, MRect(0, 16, 15, 31), 255, op);
        d.StretchBlt(MRect(r - 15, 16, r, b - 16), &s.skin, MRect(32, 16, 47, 31), 255, op);
        // The centre's 16 × 16 source stretches to 1888 × 1048 pixels: columns 16..1903 and rows
        // 16..1063.
        d.StretchBlt(MRect(16, 16, r - 16, b - 16), &s.skin, MRect(16, 16, 31, 31), 255, op);
        benchmark::DoNotOptimize(s.target.GetPixelAddress(0, 0));
    }
}

void PaintStyleRectangle(benchmark::State& state)
{
    Scene s;
    MStyleRectangle style;
    style.rect = Whole;
    // Border and fill share Alphablend. The fill's alpha of 160 makes every interior pixel a real
    // blend.
    style.borderOp = style.fillOp = MColorOp::Alphablend;
    style.borderColor = MColor(200, 40, 40, 255);
    style.fillColor = style.gradientColor = MColor(40, 200, 90, 160);
    style.lineWidth = 4;
    style.cornerType = 1;
    for (auto _ : state) {
        s.drawer.PaintStyleRectangle(style);
        benchmark::DoNotOptimize(s.target.GetPixelAddress(0, 0));
    }
}

void FillRectangle(benchmark::State& state)
{
    Scene s;
    for (auto _ : state) {
        // The same colour and op as the style's fill, so the gap between the two benchmarks is the
        // cost of the border and the corners.
        s.drawer.FillRectangle(Whole, MColor(40, 200, 90, 160), MColorOp::Alphablend);
        benchmark::DoNotOptimize(s.target.GetPixelAddress(0, 0));
    }
}

} // namespace

BENCHMARK(PaintBitmapLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(NinePrimitives)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintStyleRectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(FillRectangle)->Unit(benchmark::kMillisecond);
