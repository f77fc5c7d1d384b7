/*
 * Each kernel case builds its bitmaps from seeded noise outside the timed loop and reuses the same
 * target every iteration. It reports pixels of the full-HD target, or 2,000 glyphs, as items per
 * iteration. The pixman cases wrap the bitmaps' own memory, so both contenders read and write
 * identical buffers. Each kernel is paired with a reference doing the same work: BitBlt copy
 * against memcpy, alpha blend against OVER, a 640 x 360 upscale against bilinear SRC, and PatBlt
 * tiling against BitBlt per tile. AlphaMaskGlyphs lays the text out once and replays only the mask
 * draws, setting glyph layout and drawing against drawing alone.
 */
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MFontEngine.h"
#include "graphics/font/MTextLayout.h"
#include "graphics/kernels/MAlignedTextOutKernel.h"
#include "graphics/kernels/MAlphaMaskKernel.h"
#include "graphics/kernels/MBitBltKernel.h"
#include "graphics/kernels/MPatBltKernel.h"
#include "graphics/kernels/MStretchBltKernel.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <random>
#include <vector>

// The blit kernels at full HD against libc and pixman doing the same work.

namespace {

constexpr int width = 1920, height = 1080;

// Random pixels: half of them opaque, the others of any alpha.
MBitmap Noise(int w, int h, uint32_t seed)
{
    MBitmap b(w, h);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t v = uint32_t(random());
            // Odd columns get the top byte set, which under the a8r8g8b8 layout used by Wrap is
            // alpha, so a blend meets both opaque and translucent source pixels.
            if (x % 2)
                v |= 0xFF000000u;
            *b.GetPixelAddress(x, y) = MColor::FromWord(v);
        }
    return b;
}

pixman_image_t* Wrap(const MBitmap& b)
{
    // The stride is width * 4 bytes, so the bitmap's rows must be packed 32-bit pixels with no
    // padding. pixman draws straight into the bitmap's memory.
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, b.GetWidth(), b.GetHeight(),
                                    reinterpret_cast<uint32_t*>(b.GetData()), b.GetWidth() * 4);
}

} // namespace

static void BitBltCopy(benchmark::State& state)
{
    const MBitmap source = Noise(width, height, 1);
    MBitmap target(width, height);
    for (auto _ : state) {
        MColorOpKernel::BitBlt(MColorOp::Copy, target, target.GetRect(), source, MPoint(0, 0), 255);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BitBltCopy)->Unit(benchmark::kMillisecond);

static void MemcpyFrame(benchmark::State& state)
{
    const MBitmap source = Noise(width, height, 1);
    MBitmap target(width, height);
    for (auto _ : state) {
        // One flat copy of 1920 * 1080 * 4 bytes is the floor BitBltCopy is measured against.
        std::memcpy(target.GetData(), source.GetData(), size_t(width) * height * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(MemcpyFrame)->Unit(benchmark::kMillisecond);

static void BitBltAlphablend(benchmark::State& state)
{
    const MBitmap source = Noise(width, height, 1);
    MBitmap target = Noise(width, height, 2);
    for (auto _ : state) {
        MColorOpKernel::BitBlt(MColorOp::Alphablend, target, target.GetRect(), source, MPoint(0, 0), 255);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BitBltAlphablend)->Unit(benchmark::kMillisecond);

static void PixmanOver(benchmark::State& state)
{
    const MBitmap source = Noise(width, height, 1);
    MBitmap target = Noise(width, height, 2);
    pixman_image_t* s = Wrap(source);
    pixman_image_t* t = Wrap(target);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, t, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(t);
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(PixmanOver)->Unit(benchmark::kMillisecond);

static void StretchBltCopy(benchmark::State& state)
{
    const MBitmap source = Noise(640, 360, 3);
    MBitmap target(width, height);
    for (auto _ : state) {
        MColorOpKernel::StretchBlt(MColorOp::Copy, target, target.GetRect(), source, source.GetRect(), 255);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(StretchBltCopy)->Unit(benchmark::kMillisecond);

static void PixmanBilinearScale(benchmark::State& state)
{
    const MBitmap source = Noise(640, 360, 3);
    MBitmap target(width, height);
    pixman_image_t* s = Wrap(source);
    pixman_image_t* t = Wrap(target);
    // The same index-to-index mapping: source = destination * 639 / 1919.
    pixman_transform_t transform;
    // The transform is set on the source, so it maps each destination coordinate into the 640 x
    // 360 bitmap. SRC replaces the target pixels, as MColorOp::Copy does.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(639.0 / 1919.0),
                                pixman_double_to_fixed(359.0 / 1079.0));
    pixman_image_set_transform(s, &transform);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, t, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(t);
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(PixmanBilinearScale)->Unit(benchmark::kMillisecond);

static void PatBltTile(benchmark::State& state)
{
    const MBitmap source = Noise(64, 64, 4);
    MBitmap target = Noise(width, height, 2);
    for (auto _ : state) {
        // The 64 x 64 tile repeats over the whole target: 1920 / 64 = 30 tiles across and 1080 /
        // 64 = 16.875 down, so the bottom row of tiles is partial.
        MColorOpKernel::PatBlt(MColorOp::Alphablend, target, target.GetRect(), source, source.GetRect(), 255,
                               0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(PatBltTile)->Unit(benchmark::kMillisecond);

// The same tiling done by BitBlt, one tile at a time.
static void BitBltTiles(benchmark::State& state)
{
    const MBitmap source = Noise(64, 64, 4);
    MBitmap target = Noise(width, height, 2);
    for (auto _ : state) {
        // 30 columns by 17 rows gives 510 calls. The last row starts at y = 1024, and its
        // rectangles span to 1087, past the target's last row 1079.
        for (int y = 0; y < height; y += 64)
            for (int x = 0; x < width; x += 64)
                MColorOpKernel::BitBlt(MColorOp::Alphablend, target, MRect(x, y, x + 63, y + 63), source,
                                       MPoint(0, 0), 255);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}
BENCHMARK(BitBltTiles)->Unit(benchmark::kMillisecond);

namespace {

// 2,000 glyphs of the system's sans font: 40 lines of 50 characters.
struct Text {
    Text()
    {
        // The font engine is set up before a font is opened.
        MInitFontEngine();
        font.OpenSystemFont(MString("DejaVu Sans"), false, false, true);
        font.SetSize(-14, 0);
        std::string line;
        for (int i = 0; i < 50; ++i)
            line += char('a' + (i * 7) % 26);
        std::string all;
        for (int i = 0; i < 40; ++i)
            all += line + "\n";
        text = MString::FromUTF8(all);
    }
    MFont font;
    MString text;
    // Inclusive corners: the whole 1920 x 1080 target.
    MRect rect {0, 0, 1919, 1079};
};

} // namespace

static void AlignedTextOutGlyphs(benchmark::State& state)
{
    Text t;
    MBitmap target(width, height);
    for (auto _ : state) {
        MColorOpKernel::AlignedTextOut(MColorOp::Alphablend, target, t.rect, t.text, &t.font, 0,
                                       MColor(10, 20, 30, 255));
        benchmark::ClobberMemory();
    }
    // 40 lines of 50 letters; the newlines are not counted.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(AlignedTextOutGlyphs)->Unit(benchmark::kMicrosecond);

// The same masks at the same places, drawn straight with AlphaMask.
static void AlphaMaskGlyphs(benchmark::State& state)
{
    Text t;
    MBitmap target(width, height);
    struct Placed {
        MRect r;
        MAlphaMask* mask;
    };
    std::vector<Placed> glyphs;
    MTextLayout layout;
    // The same bounds and trailing 0 that AlignedTextOutGlyphs passes, so the glyphs land where
    // that benchmark puts them.
    layout.Begin(0, 0, 1919, 1079, MTextRun(t.text, &t.font), 0);
    MTextLayoutGlyph g;
    // Glyphs without a mask are skipped, so the list may hold fewer than the 2,000 items reported.
    while (layout.NextGlyph(g))
        if (g.mask)
            glyphs.push_back(
                {MRect(g.x, g.y, g.x + g.mask->GetWidth() - 1, g.y + g.mask->GetHeight() - 1), g.mask});
    for (auto _ : state) {
        for (const Placed& p : glyphs)
            MColorOpKernel::AlphaMask(MColorOp::Alphablend, target, p.r, *p.mask, MPoint(0, 0),
                                      MColor(10, 20, 30, 255));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(AlphaMaskGlyphs)->Unit(benchmark::kMicrosecond);
