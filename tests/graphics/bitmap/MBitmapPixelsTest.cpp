/*
 * Tests the pixel operations of MBitmap and the free functions MBitmapRegionCopy and
 * MBitmapRegionFill on tiny bitmaps of known colours. Colour operations are checked against the
 * matching MColor method applied to each input colour; blur and interpolation against fixed-point
 * sums worked in comments, where each mix weights by f and 255 - f and shifts by 8, so it loses
 * about a unit. FillPaletteBitmap gives palette cases whose entry i is (i, 2i, 3i, 255), and they
 * show which operations keep palette mode.
 */
#include "graphics/bitmap/MBitmap.h"

#include "tests/graphics/bitmap/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using test::FillBitmap;
using test::PixelsOf;
using test::Rgba;

namespace {

const MColor black(0, 0, 0, 255);
const MColor white(255, 255, 255, 255);

std::vector<Rgba> Colors(std::initializer_list<MColor> colors)
{
    std::vector<Rgba> out;
    for (const MColor& c : colors)
        out.push_back({c});
    return out;
}

// A palette bitmap whose entry i is (i, 2i, 3i, 255) and whose indices are given.
void FillPaletteBitmap(MBitmap& bitmap, int32_t width, int32_t height, const std::vector<uint8_t>& indices)
{
    MColor palette[MBitmap::PaletteSize];
    // The products wrap in uint8_t: entry 200 is (200, 144, 88, 255).
    for (int i = 0; i < MBitmap::PaletteSize; ++i)
        palette[i] = MColor(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255);
    bitmap.SetSizeWithPalette(MPoint(width, height), palette);
    // indices needs width * height bytes in row order; they go straight into the index plane,
    // whose rows are width bytes long.
    for (int32_t i = 0; i < width * height; ++i)
        bitmap.GetIndexPlane()[i] = indices[size_t(i)];
}

} // namespace

// Each case pairs a bitmap operation with the MColor rule it must equal on each input colour,
// checked on a two-pixel 32-bit bitmap and then on palette entries.
TEST(MBitmapPixels, ColourOperationsApplyPerPixelOrPerPaletteEntry)
{
    const MColor a(10, 200, 30, 40), b(250, 5, 128, 255), tint(200, 40, 90, 255);
    struct Case {
        const char* what;
        std::function<void(MBitmap&)> apply;
        std::function<void(MColor&)> rule;
    };
    const Case cases[] = {
        {"Fill", [](MBitmap& m) { m.Fill(MColor(10, 20, 30, 40)); },
         [](MColor& c) { c = MColor(10, 20, 30, 40); }},
        {"InvertRGB", [](MBitmap& m) { m.InvertRGB(); }, [](MColor& c) { c.InvertRGB(); }},
        {"MakeOpaque", [](MBitmap& m) { m.MakeOpaque(); }, [](MColor& c) { c.a = 255; }},
        {"Colorize", [&](MBitmap& m) { m.Colorize(tint, false, false); },
         [&](MColor& c) { c.Colorize(tint); }},
        {"Colorize keeping saturation", [&](MBitmap& m) { m.Colorize(tint, true, false); },
         [&](MColor& c) { c.TintKeepBrightness(tint); }},
        {"Colorize shaping brightness", [&](MBitmap& m) { m.Colorize(tint, true, true); },
         [&](MColor& c) { c.ColorizeEx(tint, true, true); }},
        {"AdjustSaturation", [](MBitmap& m) { m.AdjustSaturation(-20, 1.5f); },
         [](MColor& c) { c.AdjustSaturation(-20, 1.5f); }},
        {"InvertBrightness", [](MBitmap& m) { m.InvertBrightness(); },
         [](MColor& c) { c.InvertBrightness(); }},
    };
    for (const Case& c : cases) {
        MBitmap bitmap;
        FillBitmap(bitmap, 2, 1, {a, b});
        // The clip covers only pixel (1, 0), so pixel (0, 0) matching the rule shows the clip is
        // not applied.
        bitmap.SetClipRect(MRect(1, 0, 1, 0));
        bitmap.SetChanged(0);
        c.apply(bitmap);
        MColor ea = a, eb = b;
        c.rule(ea);
        c.rule(eb);
        EXPECT_EQ(PixelsOf(bitmap), Colors({ea, eb})) << c.what << ": every pixel, the clip ignored";
        EXPECT_TRUE(bitmap.IsChanged()) << c.what;

        // Palette mode: the 256 entries change, the indices stay.
        FillPaletteBitmap(bitmap, 2, 1, {7, 200});
        c.apply(bitmap);
        for (int i : {0, 7, 200, 255}) {
            MColor expected(uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255);
            c.rule(expected);
            EXPECT_EQ(Rgba {bitmap.GetPaletteEntry(i)}, Rgba {expected}) << c.what << " entry " << i;
        }
        EXPECT_EQ(bitmap.GetIndex(0, 0), 7) << c.what;
        EXPECT_EQ(bitmap.GetIndex(1, 0), 200) << c.what;
    }
}

// Only interior pixels change, so both sides must be at least 3. With f = 255 * amount truncated,
// each channel becomes (average * f + old * (255 - f)) >> 8.
TEST(MBitmapPixels, BlurMixesInteriorPixelsInPlace)
{
    // Too small: nothing but the changed flag changes.
    for (auto [w, h] : {std::pair {2, 2}, {100, 2}, {2, 50}}) {
        MBitmap bitmap(w, h);
        bitmap.Fill(black);
        bitmap.SetChanged(0);
        bitmap.Blur(1.0f);
        EXPECT_TRUE(bitmap.IsChanged());
        EXPECT_EQ(bitmap.GetPixel(0, 0), black) << w << " x " << h;
    }

    // 3 x 3: only the centre, from the average of its four neighbours.
    MBitmap bitmap(3, 3);
    bitmap.Fill(white);
    *bitmap.GetPixelAddress(1, 1) = black;
    // f = 255: the centre is (255 * 255 + 0 * 0) >> 8 = 254, and its alpha (255 * 255 + 255 * 0)
    // >> 8 = 254 too; the edge pixel (0, 0) stays white.
    bitmap.Blur(1.0f);
    EXPECT_EQ(bitmap.GetPixel(1, 1), MColor(254, 254, 254, 254));
    EXPECT_EQ(bitmap.GetPixel(0, 0), white);

    // 4 x 3: the second interior pixel sees the first one already blurred.
    FillBitmap(bitmap, 4, 3,
               {white, white, white, white, white, black, black, white, white, white, white, white});
    bitmap.Blur(0.5f);
    // f = 127; (1,1): average (255+0+255+255)/4 = 191 -> (191*127 + 0*128) >> 8 = 94.
    EXPECT_EQ(bitmap.GetPixel(1, 1), MColor(94, 94, 94, 254));
    // (2,1): average (94+255+255+255)/4 = 214 -> (214*127) >> 8 = 106; alpha
    // from the blurred 254: (254*127 + 255*128) >> 8 = 253.
    EXPECT_EQ(bitmap.GetPixel(2, 1), MColor(106, 106, 106, 253));

    // A palette bitmap is blurred as the colours it shows.
    FillPaletteBitmap(bitmap, 3, 3, {4, 4, 4, 4, 0, 4, 4, 4, 4});
    // The neighbours show entry 4, (4, 8, 12, 255): 4 * 255 >> 8 = 3, 8 * 255 >> 8 = 7, 12 * 255
    // >> 8 = 11 and alpha 254, stored as 32-bit colour.
    bitmap.Blur(1.0f);
    EXPECT_FALSE(bitmap.IsPaletteMode());
    EXPECT_EQ(bitmap.GetPixel(1, 1), MColor(3, 7, 11, 254));
    EXPECT_EQ(bitmap.GetPixel(0, 0), MColor(4, 8, 12, 255));
}

// A single row is left as it was but still marked changed, and a palette bitmap swaps its index
// rows and keeps palette mode.
TEST(MBitmapPixels, FlipVerticalExchangesRows)
{
    const MColor r0(1, 0, 0, 255), r1(2, 0, 0, 255), r2(3, 0, 0, 255);
    MBitmap bitmap;
    FillBitmap(bitmap, 2, 3, {r0, r0, r1, r1, r2, r2});
    bitmap.FlipVertical();
    EXPECT_EQ(PixelsOf(bitmap), Colors({r2, r2, r1, r1, r0, r0}));

    FillBitmap(bitmap, 2, 1, {r0, r1});
    bitmap.SetChanged(0);
    bitmap.FlipVertical();
    EXPECT_EQ(PixelsOf(bitmap), Colors({r0, r1}));
    EXPECT_TRUE(bitmap.IsChanged());

    FillPaletteBitmap(bitmap, 2, 2, {1, 2, 3, 4});
    bitmap.FlipVertical();
    EXPECT_TRUE(bitmap.IsPaletteMode());
    EXPECT_EQ(std::vector<uint8_t>(bitmap.GetIndexPlane(), bitmap.GetIndexPlane() + 4),
              (std::vector<uint8_t> {3, 4, 1, 2}));
}

// Clockwise sends (x, y) of a W x H source to (H - 1 - y, x) of the H x W target,
// counter-clockwise to (y, W - 1 - x); the target's changed flag stays clear.
TEST(MBitmapPixels, QuarterTurnsOfNonSquareBitmaps)
{
    // Source 3 x 2:  a b c / d e f
    const MColor a(1, 0, 0, 1), b(2, 0, 0, 2), c(3, 0, 0, 3), d(4, 0, 0, 4), e(5, 0, 0, 5), f(6, 0, 0, 6);
    MBitmap source, turned;
    FillBitmap(source, 3, 2, {a, b, c, d, e, f});
    turned.SetChanged(0);
    source.RotateClockwise(turned);
    EXPECT_EQ(turned.GetSize(), MPoint(2, 3));
    EXPECT_EQ(PixelsOf(turned), Colors({d, a, e, b, f, c})) << "top-left lands top-right";
    EXPECT_FALSE(turned.IsChanged());

    source.RotateCounterClockwise(turned);
    EXPECT_EQ(PixelsOf(turned), Colors({c, f, b, e, a, d})) << "top-left lands bottom-left";

    // Into itself, and four turns give the source back.
    MBitmap copy(source);
    for (int i = 0; i < 4; ++i)
        copy.RotateClockwise(copy);
    EXPECT_EQ(PixelsOf(copy), PixelsOf(source));
    EXPECT_EQ(copy.GetClipRect(), MRect(0, 0, 2, 1));

    // A palette source turns into 32-bit colours.
    FillPaletteBitmap(source, 2, 1, {1, 2});
    source.RotateClockwise(turned);
    EXPECT_FALSE(turned.IsPaletteMode());
    EXPECT_EQ(PixelsOf(turned), Colors({MColor(1, 2, 3, 255), MColor(2, 4, 6, 255)}));
}

// Columns are mixed by fx, then rows by fy, each mix (a * (255 - f) + b * f) >> 8 with f = 255 *
// fraction truncated, so even exact positions go 255 -> 254 -> 253.
TEST(MBitmapPixels, InterpolatedPixelLosesAUnitPerMix)
{
    MBitmap bitmap(5, 4);
    bitmap.Fill(white);
    // Whole, fractional and far-corner positions of a white bitmap all read 253.
    for (auto [x, y] : {std::pair {0.0f, 0.0f}, {2.5f, 1.25f}, {4.0f, 3.0f}, {3.99f, 0.01f}})
        EXPECT_EQ(bitmap.GetInterpolatedPixel(x, y), MColor(253, 253, 253, 253)) << x << ", " << y;

    FillBitmap(bitmap, 2, 1, {black, white});
    // fx = 127: (0 * 128 + 255 * 127) >> 8 = 126, then the row mix with fy = 0 gives (126 * 255)
    // >> 8 = 125; alpha goes 255 -> 254 -> 253.
    EXPECT_EQ(bitmap.GetInterpolatedPixel(0.5f, 0.0f), MColor(125, 125, 125, 253));
    EXPECT_EQ(bitmap.GetInterpolatedPixel(1.0f, 0.0f), MColor(253, 253, 253, 253));
    EXPECT_EQ(bitmap.GetInterpolatedPixel(0.0f, 0.0f), MColor(0, 0, 0, 253));

    // 2 x 2: rows blended by fy after the columns by fx.
    FillBitmap(bitmap, 2, 2, {black, white, white, white});
    // fx = fy = 127: top 126, bottom 254, result (254*127 + 126*128) >> 8 = 189.
    EXPECT_EQ(bitmap.GetInterpolatedPixel(0.5f, 0.5f), MColor(189, 189, 189, 253));

    // 1 x 2: one column, the two rows blended.
    FillBitmap(bitmap, 1, 2, {black, white});
    // One column skips the column mix: (0 * 128 + 255 * 127) >> 8 = 126, alpha (255 * 128 + 255 *
    // 127) >> 8 = 254.
    EXPECT_EQ(bitmap.GetInterpolatedPixel(0.0f, 0.5f), MColor(126, 126, 126, 254));
}

// NaN reads like a negative coordinate, column or row 0, and +infinity like a large one, the last;
// black sits at (0, 0) and (1, 1), white elsewhere.
TEST(MBitmapPixels, InterpolatedPixelOutsideTheBitmapReadsOnlyItsPixels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    MBitmap bitmap;
    FillBitmap(bitmap, 2, 2, {black, white, white, black});
    struct Case {
        float x, y;
        MColor expected;
    };
    // Far points take the nearest edge pixels with the weights clamped.
    const Case cases[] = {
        {-5.0f, -5.0f, MColor(0, 0, 0, 253)}, {1e30f, 0.0f, MColor(253, 253, 253, 253)},
        {nan, nan, MColor(0, 0, 0, 253)},     {-inf, inf, MColor(253, 253, 253, 253)},
        {3e9f, 3e9f, MColor(0, 0, 0, 253)},   {0.0f, -1e-30f, MColor(0, 0, 0, 253)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rgba {bitmap.GetInterpolatedPixel(c.x, c.y)}, Rgba {c.expected}) << c.x << ", " << c.y;

    MBitmap one(1, 1);
    one.Fill(black);
    // One pixel: no column mix, only the row mix by 0.
    EXPECT_EQ(one.GetInterpolatedPixel(7.0f, -7.0f), MColor(0, 0, 0, 254));
    EXPECT_EQ(MBitmap().GetInterpolatedPixel(0.0f, 0.0f), MColor());
}

// MBitmapRegionCopy writes the inclusive target rectangle from the source starting at the given
// point, without blending, clipped by the target's clip and the source's bounds; the changed flag
// is set only when a pixel is written.
TEST(MBitmapPixels, RegionCopyClipsToTheDestinationAndSource)
{
    MBitmap source;
    std::vector<MColor> pixels;
    for (int i = 0; i < 16; ++i)
        pixels.push_back(MColor(uint8_t(i), 0, 0, uint8_t(100 + i)));
    FillBitmap(source, 4, 4, pixels);

    MBitmap target(4, 4);
    target.Fill(black);
    target.SetClipRect(MRect(1, 1, 3, 3));
    target.SetChanged(0);
    // The rectangle starts left of and above the clip: only the inside part is
    // copied, from the source pixels that belong there.
    MBitmapRegionCopy(target, source, MRect(0, 0, 1, 1), MPoint(0, 0));
    // (1, 1) is one column and one row into the rectangle, so it reads source (1, 1), pixels[5]
    // with alpha 105.
    EXPECT_EQ(target.GetPixel(1, 1), pixels[5]) << "alpha copied, no blending";
    EXPECT_EQ(target.GetPixel(0, 0), black);
    EXPECT_EQ(target.GetPixel(1, 0), black);
    EXPECT_EQ(target.GetPixel(2, 2), black);
    EXPECT_TRUE(target.IsChanged());

    // Entirely outside the clip, or beyond the source: nothing changes.
    target.SetChanged(0);
    MBitmapRegionCopy(target, source, MRect(-5, -5, 0, 0), MPoint(0, 0));
    MBitmapRegionCopy(target, source, MRect(1, 1, 3, 3), MPoint(4, 0));
    EXPECT_FALSE(target.IsChanged());

    // The source's right edge limits the width.
    MBitmapRegionCopy(target, source, MRect(1, 2, 3, 2), MPoint(2, 0));
    // Only source columns 2 and 3 exist, so target x 1 and 2 are written and x 3 keeps black.
    EXPECT_EQ(target.GetPixel(1, 2), pixels[2]);
    EXPECT_EQ(target.GetPixel(2, 2), pixels[3]);
    EXPECT_EQ(target.GetPixel(3, 2), black);
}

// Copies that overlap inside one bitmap, shifted in each direction, must equal a copy from a
// snapshot taken before. ASSERT_EQ ends the whole test at the first wrong pixel.
TEST(MBitmapPixels, RegionCopyWithinOneBitmapReadsTheUnchangedSource)
{
    struct Case {
        MRect rect;
        MPoint from;
    };
    const Case cases[] = {
        {MRect(1, 1, 4, 4), MPoint(0, 0)}, {MRect(0, 0, 3, 3), MPoint(1, 1)},
        {MRect(0, 2, 4, 4), MPoint(0, 0)}, {MRect(2, 0, 4, 2), MPoint(0, 0)},
        {MRect(0, 0, 2, 4), MPoint(2, 0)}, {MRect(1, 0, 3, 3), MPoint(0, 1)},
    };
    for (const Case& c : cases) {
        MBitmap bitmap;
        std::vector<MColor> pixels;
        for (int i = 0; i < 25; ++i)
            pixels.push_back(MColor(uint8_t(i), uint8_t(i * 3), 0, 255));
        FillBitmap(bitmap, 5, 5, pixels);
        const MBitmap before(bitmap);
        MBitmapRegionCopy(bitmap, bitmap, c.rect, c.from);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const bool inside = c.rect.Contains(x, y);
                const MColor expected = inside
                    ? before.GetPixel(c.from.x + x - c.rect.x1, c.from.y + y - c.rect.y1)
                    : before.GetPixel(x, y);
                ASSERT_EQ(Rgba {bitmap.GetPixel(x, y)}, Rgba {expected})
                    << "(" << x << ", " << y << ") from " << c.from.x << ", " << c.from.y;
            }
    }
}

// The colour is stored as it is, alpha 40 included: (1, 0, 5, 1) inside the clip (0, 1, 2, 2)
// leaves x 1 to 2 of row 1.
TEST(MBitmapPixels, RegionFillWritesAllFourBytesInsideTheClip)
{
    MBitmap bitmap(4, 3);
    bitmap.Fill(white);
    bitmap.SetClipRect(MRect(0, 1, 2, 2));
    bitmap.SetChanged(0);
    const MColor glass(10, 20, 30, 40);
    MBitmapRegionFill(bitmap, glass, MRect(1, 0, 5, 1));
    EXPECT_EQ(PixelsOf(bitmap),
              Colors({white, white, white, white, white, glass, glass, white, white, white, white, white}));
    EXPECT_TRUE(bitmap.IsChanged());
    bitmap.SetChanged(0);
    MBitmapRegionFill(bitmap, glass, MRect(3, 0, 3, 2));
    EXPECT_FALSE(bitmap.IsChanged()) << "an empty clipped rectangle does nothing";
}

TEST(MBitmapPixels, RegionOperationsOnPaletteBitmaps)
{
    // A palette target becomes 32-bit first; a palette source is read through its palette.
    MBitmap target, source;
    FillPaletteBitmap(target, 2, 1, {1, 2});
    // The target leaves palette mode before the fill, so (0, 0) keeps entry 1's colour and only
    // (1, 0) turns black.
    MBitmapRegionFill(target, black, MRect(1, 0, 1, 0));
    EXPECT_FALSE(target.IsPaletteMode());
    EXPECT_EQ(PixelsOf(target), Colors({MColor(1, 2, 3, 255), black}));

    FillPaletteBitmap(source, 2, 1, {5, 6});
    MBitmapRegionCopy(target, source, MRect(0, 0, 1, 0), MPoint(0, 0));
    EXPECT_EQ(PixelsOf(target), Colors({MColor(5, 10, 15, 255), MColor(6, 12, 18, 255)}));
}
