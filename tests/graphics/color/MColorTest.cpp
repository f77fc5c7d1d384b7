/*
 * Tests MColor, a four-byte colour with byte channels, against rules written out in integer
 * arithmetic. The tests cover its memory and word layouts, text forms, HSV conversion, brightness
 * and contrast helpers, alpha scaling, and the per-channel blend rows. Several tests run an
 * operation over every byte input, or a grid of them, and compare it with the rule computed in 64
 * bits, so a rounding or channel mix-up shows at the exact input. Float arguments include NaN,
 * infinities and huge values to pin down the saturating behaviour. The local operator<< prints
 * colours as decimal channels in failure messages.
 */
#include "graphics/color/MColor.h"
#include "tests/foundation/core/ValueBindingRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

// The int casts are needed because uint8_t channels would otherwise print as characters.
static std::ostream& operator<<(std::ostream& out, const MColor& c)
{
    return out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}

namespace {

// Boundary alphas and weights: the ends 0 and 255, the middle pair 127 and 128, and the neighbours
// 1 and 254. These are where off-by-one rounding in a >> 8 rule shows.
const int weights[] = {0, 1, 127, 128, 254, 255};

// Brings a 64-bit intermediate into the byte range, as the contrast rules need before they blend.
int64_t Clamp(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

MColor Grey(int x, int alpha) { return MColor(uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(alpha)); }

} // namespace

TEST(MColor, ConstructorsAndWordForms)
{
    // The default colour has every channel at 255: opaque white.
    EXPECT_EQ(MColor().GetWord(), 0xFFFFFFFFu);
    const MColor c(10, 20, 30, 40);
    uint8_t bytes[4];
    // The raw bytes show the memory order b, g, r, a. MColor(10, 20, 30, 40) lies as 30, 20, 10,
    // 40, so the word is 0x280A141E, with a = 0x28, r = 0x0A, g = 0x14 and b = 0x1E.
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(bytes[0], 30);
    EXPECT_EQ(bytes[1], 20);
    EXPECT_EQ(bytes[2], 10);
    EXPECT_EQ(bytes[3], 40);
    EXPECT_EQ(c.GetWord(), 0x280A141Eu);
    EXPECT_EQ(MColor::FromWord(0x280A141E), c);
    // ToColorRef puts r in the low byte and drops alpha, giving 0x1E140A. ToRGBAWord sets alpha
    // 0x28 above those bytes. FromColorRef ignores the top byte 0xAB and sets alpha to 255.
    EXPECT_EQ(c.ToColorRef(), 0x1E140Au);
    EXPECT_EQ(c.ToRGBAWord(), 0x281E140Au);
    EXPECT_EQ(MColor::FromColorRef(0xAB1E140A), MColor(10, 20, 30, 255));
    EXPECT_NE(c, MColor(10, 20, 30, 41));
    EXPECT_EQ(MColor(0, 120), MColor(120, 73, 73, 255));
    // Six hex digits are read as RRGGBB with full alpha.
    EXPECT_EQ(MColor(MString("FF8000")), MColor(255, 128, 0, 255));
}

TEST(MColor, ConstantsOfTheStartUp)
{
    EXPECT_EQ(MColors::Pure[0], MColor(255, 0, 0, 255));
    EXPECT_EQ(MColors::Pure[5], MColor(255, 0, 255, 255));
    EXPECT_EQ(MColors::Light[2], MColor(120, 120, 255, 255));
    EXPECT_EQ(MColors::Light[6], MColor(255, 255, 255, 255));
    // The hue steps alternate value 120 on even steps and 60 on odd ones, all at saturation 100.
    // Steps 8 and 9 repeat the hues of steps 0 and 1.
    const int hues[10] = {0, 31, 63, 95, 127, 159, 191, 223, 0, 31};
    for (int i = 0; i < 10; ++i) {
        MColor expected;
        expected.SetHSV(uint8_t(hues[i]), 100, i % 2 ? 60 : 120);
        EXPECT_EQ(MColors::HueSteps[i], expected) << "step " << i;
    }
}

TEST(MColor, EdgeCasesOfLumaHsvAndBrightness)
{
    // White's luma comes out one below 255 but is still light enough to get black as its contrast
    // colour, while grey 100 gets white.
    EXPECT_EQ(MColor().GetLuma(), 254);
    EXPECT_EQ(MColor().GetContrastBlackOrWhite(), MColor(0, 0, 0, 255));
    EXPECT_EQ(Grey(100, 255).GetContrastBlackOrWhite(), MColor());
    EXPECT_EQ(MColor().GetNearestBlackOrWhite(), MColor());
    // For both test colours the nearest choice is the opposite of the contrast choice.
    EXPECT_EQ(Grey(100, 255).GetNearestBlackOrWhite(), MColor(0, 0, 0, 255));

    struct HsvCase {
        MColor color;
        int h, s, v;
    };
    // Hue is a byte, so green is 85 and blue 170. (255, 0, 10) lies just below the wrap and gives
    // 255, while (255, 0, 5) wraps to 0. The alphas 9 and 3 do not change the result. A grey has
    // hue 0, saturation 0 and its channel as value.
    const HsvCase toHsv[] = {{MColor(255, 0, 0, 255), 0, 255, 255},
                             {MColor(0, 255, 0, 255), 85, 255, 255},
                             {MColor(0, 0, 255, 255), 170, 255, 255},
                             {MColor(255, 0, 10, 255), 255, 255, 255},
                             {MColor(255, 0, 5, 255), 0, 255, 255},
                             {MColor(255, 255, 0, 9), 42, 255, 255},
                             {Grey(77, 3), 0, 0, 77}};
    for (const HsvCase& c : toHsv) {
        uint8_t h, s, v;
        c.color.GetHSV(h, s, v);
        EXPECT_EQ(h, c.h) << c.color;
        EXPECT_EQ(s, c.s) << c.color;
        EXPECT_EQ(v, c.v) << c.color;
    }

    struct SetCase {
        int h, s, v;
        MColor expected;
    };
    // SetHSV overwrites all three channels of (9, 9, 9) and keeps alpha 7. Hue 85 at full
    // saturation comes back one unit off pure green. With saturation 0, any hue gives grey at the
    // value.
    const SetCase fromHsv[] = {{85, 255, 255, MColor(1, 255, 0, 7)},
                               {0, 255, 255, MColor(255, 0, 0, 7)},
                               {0, 0, 77, Grey(77, 7)},
                               {200, 0, 77, Grey(77, 7)},
                               {255, 0, 77, Grey(77, 7)},
                               {255, 255, 255, MColor(255, 0, 5, 7)}};
    for (const SetCase& c : fromHsv) {
        MColor color(9, 9, 9, 7);
        color.SetHSV(uint8_t(c.h), uint8_t(c.s), uint8_t(c.v));
        EXPECT_EQ(color, c.expected) << "h " << c.h << " s " << c.s << " v " << c.v;
    }

    // Black has no channel ratios to keep, so it becomes grey at the new value. Other colours
    // scale by v / max, so (100, 50, 0) at 200 doubles to (200, 100, 0).
    MColor black(0, 0, 0, 9);
    black.SetBrightness(200);
    EXPECT_EQ(black, Grey(200, 9));
    MColor brown(100, 50, 0, 9);
    brown.SetBrightness(200);
    EXPECT_EQ(brown, MColor(200, 100, 0, 9));
    MColor dark(20, 10, 0, 9);
    // GetOppositeBrightness moves the maximum to the far end: max 20 goes to 255, with 10 * 255 /
    // 20 = 127.5 truncated to 127. InvertBrightness maps max m to 255 - m, so 20 becomes 235 and
    // 10 becomes 10 * 235 / 20 = 117.
    EXPECT_EQ(dark.GetOppositeBrightness(), MColor(255, 127, 0, 9));
    EXPECT_EQ(MColor(200, 100, 0, 9).GetOppositeBrightness(), MColor(0, 0, 0, 9));
    dark.InvertBrightness();
    EXPECT_EQ(dark, MColor(235, 117, 0, 9));
    MColor c(100, 50, 0, 9);
    // Raising max 100 by 250 saturates at 255. Lowering by 255 reaches 0, leaving black.
    c.RaiseBrightness(250);
    EXPECT_EQ(c, MColor(255, 127, 0, 9));
    c.LowerBrightness(255);
    EXPECT_EQ(c, MColor(0, 0, 0, 9));
    MColor d(100, 50, 0, 9);
    d.RaiseBrightness(99, 128); // d' = (100 * 128) >> 8 = 50
    EXPECT_EQ(d, MColor(150, 75, 0, 9));
    // A weight of 0 makes the step ((255 + 1) * 0) >> 8 = 0, so the colour stays as it was.
    d.LowerBrightness(255, 0);
    EXPECT_EQ(d, MColor(150, 75, 0, 9));
    // The shift raises a colour whose max is below 128 and lowers a lighter one by the amount: max
    // 100 goes to 120 and max 200 to 180, each rescaled like SetBrightness.
    EXPECT_EQ(MColor(100, 50, 0, 9).GetContrastShifted(20), MColor(120, 60, 0, 9));
    EXPECT_EQ(MColor(200, 100, 0, 9).GetContrastShifted(20), MColor(180, 90, 0, 9));
}

TEST(MColor, HsvRoundTripOfEveryColourStaysClose)
{
    // Byte hue steps are 1.4 degrees, so a colour comes back within a few
    // units; a wrong sector or sign would miss by a hundred.
    constexpr int bound = 11;
    // worst only grows, so the assertion runs at each new maximum instead of for all 16.7 million
    // colours.
    int worst = 0;
    for (int r = 0; r < 256; ++r)
        for (int g = 0; g < 256; ++g)
            for (int b = 0; b < 256; ++b) {
                const MColor c(uint8_t(r), uint8_t(g), uint8_t(b), 255);
                uint8_t h, s, v;
                c.GetHSV(h, s, v);
                MColor back(0, 0, 0, 255);
                back.SetHSV(h, s, v);
                const int e = std::max({std::abs(back.r - r), std::abs(back.g - g), std::abs(back.b - b)});
                if (e > worst) {
                    worst = e;
                    ASSERT_LE(e, bound) << c << " came back as " << back;
                }
            }
    // The lower bound keeps the test honest: with it, a trivially lossless pair of conversions
    // would not pass unnoticed.
    EXPECT_GE(worst, 5) << "the round trip is expected to lose a few units somewhere";
}

TEST(MColor, TextForms)
{
    EXPECT_EQ(MColor(255, 128, 0, 255).ToString(), MString("FF8000FF"));
    EXPECT_EQ(MString(MColor(1, 2, 171, 0)), MString("0102AB00"));
    struct Case {
        const char* text;
        MColor expected;
    };
    // Only a text of exactly eight characters is read as RRGGBBAA. Any other length takes the low
    // 24 bits of the parsed 64-bit number as RRGGBB with alpha 255. Parsing skips leading space
    // and accepts one sign and an optional 0x. It stops at the first non-hex character and yields
    // 0 when nothing is read, so "nonsense" gives alpha 0 and "zz" gives opaque black.
    const Case cases[] = {
        {"FF8000", MColor(255, 128, 0, 255)},
        {"FF8000FF", MColor(255, 128, 0, 255)},
        {"ff8000ff", MColor(255, 128, 0, 255)},
        {"80", MColor(0, 0, 128, 255)},
        {"", MColor(0, 0, 0, 255)},
        {"zz", MColor(0, 0, 0, 255)},
        {"nonsense", MColor(0, 0, 0, 0)}, // eight characters, no number
        {"0x", MColor(0, 0, 0, 255)},
        {"0xFF8000", MColor(0, 255, 128, 0)}, // eight characters: RRGGBBAA
        {"0x102030", MColor(0, 16, 32, 48)},
        {"  0x8040", MColor(0, 0, 128, 64)}, // white space and "0x" count toward the length
        {"+FF", MColor(0, 0, 255, 255)},
        {"+-FF", MColor(0, 0, 0, 255)},
        {"--FF", MColor(0, 0, 0, 255)},
        {"-+FF", MColor(0, 0, 0, 255)},
        {"-1", MColor(255, 255, 255, 255)}, // the 64-bit value -1
        {"-0x10", MColor(255, 255, 240, 255)},
        {"12G4", MColor(0, 0, 18, 255)}, // reading stops at the first non-digit
        {"AABBCCDDEE", MColor(0xCC, 0xDD, 0xEE, 255)},
        {"1122334455667788990", MColor(0x78, 0x89, 0x90, 255)}, // longer than 64 bits: the low bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(MColor::FromString(MString(c.text)), c.expected) << '"' << c.text << '"';
    // Eight-character text keeps all four bytes, so the round trip holds for alpha 0 and for full
    // white.
    for (uint32_t w : {0u, 0x12345678u, 0xFFFFFFFFu, 0x80FF0001u})
        EXPECT_EQ(MColor::FromString(MColor::FromWord(w).ToString()), MColor::FromWord(w));
}

TEST(MColor, ByteHelpers)
{
    // Both helpers stop at the ends of the byte range instead of wrapping.
    EXPECT_EQ(MSaturatedAdd(200, 55), 255);
    EXPECT_EQ(MSaturatedAdd(200, 56), 255);
    EXPECT_EQ(MSaturatedAdd(0, 0), 0);
    EXPECT_EQ(MSaturatedSubtract(10, 11), 0);
    EXPECT_EQ(MSaturatedSubtract(255, 1), 254);
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int x;
        float w;
        int expected;
    };
    // The product x * w is truncated and clamped to 0..255. 100 * 2.56 = 256 saturates, 3 * 0.5 =
    // 1.5 gives 1, and NaN or negative products give 0. 0 times a huge weight stays 0, while 1
    // times it saturates.
    const Case cases[] = {{100, 2.56f, 255}, {100, 2.5f, 250}, {255, 1.0f, 255}, {254, 1.0f, 254},
                          {3, 0.5f, 1},      {0, 1e30f, 0},    {1, 1e30f, 255},  {1, inf, 255},
                          {1, -inf, 0},      {200, -0.5f, 0},  {1, NAN, 0},      {255, 0.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MScaleByteClamped(c.x, c.w), c.expected) << c.x << " * " << c.w;
}

// The per-channel rows of the arithmetic, each checked against the rule
// written out in 64 bits over every channel pair and the boundary weights.
TEST(MColor, PerChannelRowsOverAllChannelPairs)
{
    // Each row pairs a member with its per-channel rule. x is the colour's channel, s the source's
    // channel, and a the source alpha, which is the weight in every row.
    struct Row {
        const char* name;
        void (*apply)(MColor&, MColor);
        int64_t (*rule)(int64_t x, int64_t s, int64_t a);
    };
    // Blends weigh by a against 255 - a and then shift by 8, so full weight still loses a unit:
    // 255 over anything at a = 255 gives 254. The scaled add and subtract use ((s + 1) * a) >> 8,
    // so s = 255 at a = 255 moves a channel by exactly 255.
    const Row rows[] = {
        {"BlendOver", [](MColor& c, MColor s) { c.BlendOver(s); },
         [](int64_t x, int64_t s, int64_t a) { return (s * a + x * (255 - a)) >> 8; }},
        {"BlendedOver", [](MColor& c, MColor s) { c = c.BlendedOver(s); },
         [](int64_t x, int64_t s, int64_t a) { return (s * a + x * (255 - a)) >> 8; }},
        {"AddScaled", [](MColor& c, MColor s) { c.AddScaled(s); },
         [](int64_t x, int64_t s, int64_t a) { return std::min<int64_t>(255, x + (((s + 1) * a) >> 8)); }},
        {"SubtractScaled", [](MColor& c, MColor s) { c.SubtractScaled(s); },
         [](int64_t x, int64_t s, int64_t a) { return std::max<int64_t>(0, x - (((s + 1) * a) >> 8)); }},
        {"SubtractedScaled", [](MColor& c, MColor s) { c = c.SubtractedScaled(s); },
         [](int64_t x, int64_t s, int64_t a) { return std::max<int64_t>(0, x - (((s + 1) * a) >> 8)); }},
        {"Modulate", [](MColor& c, MColor s) { c.Modulate(s); },
         [](int64_t x, int64_t s, int64_t a) { return (a * ((s * (x + 1)) >> 8) + x * (255 - a)) >> 8; }},
        {"IncreaseContrast", [](MColor& c, MColor s) { c.IncreaseContrast(s); },
         [](int64_t x, int64_t s, int64_t a) {
             // The factor (4335 - 16 s) / 255 is 1 at s = 255, leaving x unchanged, and 17 at s =
             // 0. Lower source values therefore stretch harder about 127, and the result is then
             // blended by a.
             const int64_t t = Clamp(((4335 - 16 * s) * (x - 127)) / 255 + 127);
             return (t * a + x * (255 - a)) >> 8;
         }},
        {"DecreaseContrast", [](MColor& c, MColor s) { c.DecreaseContrast(s); },
         [](int64_t x, int64_t s, int64_t a) {
             // The distance from 127 is scaled by s / 255, so s = 0 flattens the channel to 127
             // before blending.
             const int64_t t = Clamp((s * (x - 127)) / 255 + 127);
             return (t * a + x * (255 - a)) >> 8;
         }},
        {"LightenByContrast", [](MColor& c, MColor s) { c.LightenByContrast(s); },
         [](int64_t x, int64_t s, int64_t a) {
             // k = 255 would divide by zero and is taken as full white. Otherwise the channel
             // grows by 255 / (255 - k) and saturates.
             const int64_t k = ((s + 1) * a) >> 8;
             return k == 255 ? 255 : Clamp((x * 255) / (255 - k));
         }},
        {"DarkenByContrast", [](MColor& c, MColor s) { c.DarkenByContrast(s); },
         [](int64_t x, int64_t s, int64_t a) {
             // At s = 0 and full alpha, k = 255, which is taken as black instead of dividing.
             // Otherwise the range k..255 is stretched onto 0..255, and channels below k clamp to
             // 0.
             const int64_t k = ((256 - s) * a) >> 8;
             return k == 255 ? 0 : Clamp(((x - k) * 255) / (255 - k));
         }},
    };
    for (const Row& row : rows)
        for (int a : weights)
            for (int x = 0; x < 256; ++x)
                for (int s = 0; s < 256; ++s) {
                    // Distinct channels, so a mixed-up channel shows.
                    MColor c(uint8_t(x), uint8_t(255 - x), uint8_t(x ^ 0x55), 77);
                    // The source is masked with 0xAA and the colour with 0x55, so a row that reads
                    // the wrong operand's channel shows. The colour's alpha 77 must come through
                    // every row untouched.
                    const MColor source(uint8_t(s), uint8_t(255 - s), uint8_t(s ^ 0xAA), uint8_t(a));
                    row.apply(c, source);
                    const MColor expected(uint8_t(row.rule(x, s, a)), uint8_t(row.rule(255 - x, 255 - s, a)),
                                          uint8_t(row.rule(x ^ 0x55, s ^ 0xAA, a)), 77);
                    // FAIL ends the test at the first mismatch, so the 10 rows times 6 weights
                    // times 65536 pairs give at most one message.
                    if (c != expected)
                        FAIL() << row.name << " of " << x << " with " << s << " at alpha " << a << ": " << c
                               << " instead of " << expected;
                }
}

TEST(MColor, BlendRowsAtTheirBoundaries)
{
    // Full weight loses a unit: 255 over anything at alpha 255 is 254.
    MColor c = Grey(0, 10);
    c.BlendOver(Grey(255, 255));
    EXPECT_EQ(c, Grey(254, 10));
    c = Grey(255, 10);
    c.BlendOver(Grey(0, 0));
    EXPECT_EQ(c, Grey(254, 10)) << "alpha 0 still lowers a full channel by one";
    // Mix weighs the second colour, alpha included, by f with the same rule. f = 255 turns 255
    // into 254, and f = 0 keeps (200 * 255) >> 8 = 199.
    EXPECT_EQ(Grey(0, 0).Mix(Grey(255, 255), uint8_t(255)), Grey(254, 254));
    EXPECT_EQ(Grey(200, 100).Mix(Grey(10, 20), uint8_t(0)), Grey(199, 99));
    // The float form turns w into a byte weight, so 1.0 matches the byte form at 255.
    EXPECT_EQ(Grey(0, 0).Mix(Grey(255, 255), 1.0), Grey(254, 254));
    EXPECT_EQ(Grey(0, 0).Mix(Grey(255, 255), 0.5f), Grey(126, 126)); // f = 127
    // The weight is the low byte of w * 255: 2.0 gives 510, whose low byte is 254.
    EXPECT_EQ(Grey(0, 0).Mix(Grey(255, 255), 2.0), Grey(253, 253));
    // NaN and out-of-range weights must still give some byte weight. Either end is accepted: 99 is
    // weight 0 and 199 is weight 255, from (200 * 255) >> 8.
    for (double w : {double(NAN), -double(INFINITY), 1e300, -1e300}) {
        const MColor m = Grey(100, 100).Mix(Grey(200, 200), w);
        EXPECT_TRUE(m == Grey(99, 99) || m == Grey(199, 199)) << w << " gave " << m;
    }

    // Over a base of alpha 0, the overlay is taken as it is, alpha included.
    MColor o = MColor(1, 2, 3, 0);
    o.Overlay(MColor(9, 8, 7, 6));
    EXPECT_EQ(o, MColor(9, 8, 7, 6));
    // Alphas 200 and 100 combine to full here, and the channel lands between the two greys.
    o = Grey(100, 200);
    o.Overlay(Grey(200, 100));
    EXPECT_EQ(o, Grey(138, 255));
    // An overlay of alpha 0 keeps the base's alpha and loses one unit from each channel, as
    // BlendOver does.
    o = Grey(100, 1);
    o.Overlay(Grey(200, 0));
    EXPECT_EQ(o, Grey(99, 1));

    // A source of 255 at full alpha gives k = 255 in LightenByContrast, and 0 gives k = 255 in
    // DarkenByContrast. These are the special cases that saturate without dividing, and alpha 99
    // stays.
    MColor white = Grey(17, 99);
    white.LightenByContrast(Grey(255, 255));
    EXPECT_EQ(white, Grey(255, 99));
    MColor black = Grey(240, 99);
    black.DarkenByContrast(Grey(0, 255));
    EXPECT_EQ(black, Grey(0, 99));
}

TEST(MColor, AlphaRows)
{
    // ScaleAlpha computes (f * (alpha + 1)) >> 8, so f = 255 keeps any alpha: (255 * 78) >> 8 =
    // 77.
    for (int alpha = 0; alpha < 256; ++alpha)
        for (int f = 0; f < 256; ++f) {
            MColor c(1, 2, 3, uint8_t(alpha));
            c.ScaleAlpha(uint8_t(f));
            ASSERT_EQ(c, MColor(1, 2, 3, uint8_t((f * (alpha + 1)) >> 8))) << alpha << " scaled by " << f;
        }
    MColor keep(1, 2, 3, 77);
    keep.ScaleAlpha(255);
    EXPECT_EQ(keep.a, 77);
    EXPECT_EQ(MColor(1, 2, 3, 77).WithScaledAlpha(0).a, 0);
    // The same rule holds here: (128 * 256) >> 8 = 128.
    EXPECT_EQ(MColor(1, 2, 3, 255).WithScaledAlpha(128).a, 128);

    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int alpha;
        float w;
        int expected;
    };
    // The product alpha * w is truncated and clamped. 255 * 0.999 gives 254, NaN gives 0, and 0
    // times infinity is NaN and so also gives 0.
    const Case cases[]
        = {{200, 0.5f, 100}, {200, 2.0f, 255}, {255, 0.999f, 254}, {3, 0.5f, 1}, {100, -1.0f, 0},
           {100, inf, 255},  {100, -inf, 0},   {100, NAN, 0},      {0, inf, 0},  {100, 3e38f, 255}};
    for (const Case& c : cases) {
        EXPECT_EQ(MColor(1, 2, 3, uint8_t(c.alpha)).WithMultipliedAlpha(c.w),
                  MColor(1, 2, 3, uint8_t(c.expected)))
            << c.alpha << " * " << c.w;
    }
    MColor raised(1, 2, 3, 240);
    // From 240 the result saturates at 255.
    raised.RaiseAlpha();
    EXPECT_EQ(raised.a, 255);
    raised = MColor(1, 2, 3, 10);
    raised.RaiseAlpha();
    EXPECT_EQ(raised, MColor(1, 2, 3, 30));
}

TEST(MColor, WholeColourRows)
{
    MColor c(0, 100, 255, 9);
    // Each colour channel becomes 255 - x, and alpha stays.
    c.InvertRGB();
    EXPECT_EQ(c, MColor(255, 155, 0, 9));
    c.ToGrey();
    // Red and green are weighed by 19595 and 38469 out of 65536. Blue is 0 here, so its term drops
    // out of the check.
    EXPECT_EQ(c, Grey((255 * 19595 + 155 * 38469) >> 16, 9));
    // Each channel product is clamped: 200 * 1.5 = 300 saturates to 255. NaN and negative factors
    // give 0.
    EXPECT_EQ(MColor(100, 200, 0, 9).ScaleRGB(1.5f), MColor(150, 255, 0, 9));
    EXPECT_EQ(MColor(100, 200, 3, 9).ScaleRGB(NAN), MColor(0, 0, 0, 9));
    EXPECT_EQ(MColor(100, 200, 3, 9).ScaleRGB(-2.0f), MColor(0, 0, 0, 9));
    MColor avg;
    // The four channels are averaged and truncated: red (3 * 255 + 254) / 4 = 254.75 gives 254,
    // and alpha (3 * 255 + 0) / 4 = 191.25 gives 191.
    avg.SetAverage(MColor(255, 0, 1, 255), MColor(255, 0, 1, 255), MColor(255, 0, 1, 255),
                   MColor(254, 3, 1, 0));
    EXPECT_EQ(avg, MColor(254, 0, 1, 191));

    // k = 255 keeps a channel, k = 0 flattens it to 127 + o; large k and o saturate.
    struct Contrast {
        int32_t k, o;
        int x, expected;
    };
    // The cases fit k * (x - 127) / 255 + 127 + o clamped to a byte, with the extreme k and o
    // saturating rather than wrapping. For example k = 510 turns 200 into 273 and so 255, and k =
    // -255 mirrors 0 to 254.
    const Contrast contrasts[] = {
        {255, 0, 10, 10},         {0, 0, 10, 127},          {0, -200, 10, 0},       {510, 0, 0, 0},
        {510, 0, 200, 255},       {INT32_MAX, 0, 128, 255}, {INT32_MAX, 0, 126, 0}, {INT32_MIN, 0, 126, 255},
        {255, INT32_MAX, 0, 255}, {255, INT32_MIN, 255, 0}, {-255, 0, 0, 254}};
    for (const Contrast& t : contrasts) {
        MColor g = Grey(t.x, 9);
        g.ApplyContrast(t.k, t.o);
        EXPECT_EQ(g, Grey(t.expected, 9)) << "k " << t.k << " o " << t.o << " x " << t.x;
    }
}

TEST(MColor, BrightnessRowsOverManyColours)
{
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 3)
                for (int v : weights) {
                    MColor c(uint8_t(r), uint8_t(g), uint8_t(b), 33);
                    c.SetBrightness(uint8_t(v));
                    // Each channel becomes v * c / max, truncated, so the largest becomes exactly
                    // v. A black colour has no ratios and becomes grey at v.
                    const int m = std::max({r, g, b});
                    const MColor expected = m == 0
                        ? Grey(v, 33)
                        : MColor(uint8_t(v * r / m), uint8_t(v * g / m), uint8_t(v * b / m), 33);
                    ASSERT_EQ(c, expected) << "brightness " << v << " of " << r << ", " << g << ", " << b;
                    ASSERT_EQ(c.GetMaxComponent(), v);
                }
}

TEST(MColor, ColorizeFamily)
{
    // Colorize keeps this value, takes S's hue and multiplies the saturations.
    MColor grey = Grey(200, 50);
    grey.Colorize(MColor(255, 0, 0, 255));
    // A grey has saturation 0, so the result is grey at value 200 blended over the base at the
    // source's full alpha, giving (200 * 255) >> 8 = 199 with alpha 50 kept.
    EXPECT_EQ(grey, MColor(199, 199, 199, 50)) << "a grey has no saturation to give";
    MColor pink(255, 128, 128, 9);
    const MColor red(0, 0, 255, 255); // blue hue, full saturation
    MColor x = red;
    // The saturations multiply as ((s1 + 1) * s2) >> 8, so pink's 127 times 255 stays 127. The
    // colour keeps pink's value 255, takes the source's hue 170, and is blended over pink with the
    // source's alpha.
    x.SetHSV(170, uint8_t(((127 + 1) * 255) >> 8), 255); // pink: saturation 127
    EXPECT_EQ(pink.Colorized(red), pink.BlendedOver(x));
    pink.Colorize(red);
    EXPECT_EQ(pink, MColor(255, 128, 128, 9).BlendedOver(x));

    MColor tinted(10, 20, 200, 9);
    MColor xt(0, 255, 0, 128);
    // The source keeps its hue 85, saturation 255 and alpha 128 but takes the base's value 200
    // before blending.
    xt.SetHSV(85, 255, 200);
    const MColor expectedTint = MColor(10, 20, 200, 9).BlendedOver(xt);
    tinted.TintKeepBrightness(MColor(0, 255, 0, 128));
    EXPECT_EQ(tinted, expectedTint);

    // Both switches false equal Colorize; shaped brightness darkens below 128 and lightens above.
    for (int v2 : {0, 64, 127, 128, 200, 255}) {
        const MColor source(uint8_t(v2), 0, 0, 255);
        const MColor base(100, 150, 50, 9);
        EXPECT_EQ(base.ColorizedEx(source, false, false), base.Colorized(source));
        const int v1 = 150;
        // Below 128 the shaping scales v1 down, and above it lifts v1 toward 255. v2 = 127 gives
        // (255 * 151) >> 8 = 150 and v2 = 128 gives 255 - ((255 * 106) >> 8) = 150, so both meet
        // at the base's value. v2 = 0 gives 0 and v2 = 255 gives 255.
        const int shaped
            = v2 < 128 ? ((2 * v2 + 1) * (v1 + 1)) >> 8 : 255 - (((511 - 2 * v2) * (256 - v1)) >> 8);
        MColor expected = source;
        uint8_t h1, s1, vv1, h2, s2, vv2;
        base.GetHSV(h1, s1, vv1);
        source.GetHSV(h2, s2, vv2);
        expected.SetHSV(h2, s2, uint8_t(shaped));
        EXPECT_EQ(base.ColorizedEx(source, true, true), base.BlendedOver(expected)) << "v2 " << v2;
    }
}

TEST(MColor, AdjustSaturationSaturates)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        int32_t o;
        float w;
        int saturation;
    };
    // (255, 128, 128) has saturation 127.
    const Case cases[] = {{0, 1.0f, 127},         {0, 0.0f, 0},         {10, 0.5f, 73},       {0, 4.0f, 255},
                          {INT32_MAX, 1.0f, 255}, {INT32_MIN, 1.0f, 0}, {0, NAN, 0},          {0, inf, 255},
                          {0, -inf, 0},           {200, -inf, 0},       {INT32_MAX, inf, 255}};
    for (const Case& c : cases) {
        MColor color(255, 128, 128, 9);
        color.AdjustSaturation(c.o, c.w);
        MColor expected(0, 0, 0, 9);
        expected.SetHSV(0, uint8_t(c.saturation), 255);
        EXPECT_EQ(color, expected) << "o " << c.o << " w " << c.w;
    }
}

// The remaining byte rows over all their byte inputs: the sanitizers see every
// intermediate, and the results keep to the rules.
TEST(MColor, RemainingRowsOverAllByteInputs)
{
    for (int f : weights)
        for (int x = 0; x < 256; ++x)
            for (int s = 0; s < 256; ++s) {
                // Mix weighs every channel, alpha included, by f as (q * f + p * (255 - f)) >> 8.
                const MColor m = MColor(uint8_t(x), 0, uint8_t(255 - x), uint8_t(x))
                                     .Mix(MColor(uint8_t(s), 255, uint8_t(255 - s), uint8_t(s)), uint8_t(f));
                const auto rule = [f](int p, int q) { return uint8_t((q * f + p * (255 - f)) >> 8); };
                ASSERT_EQ(m, MColor(rule(x, s), rule(0, 255), rule(255 - x, 255 - s), rule(x, s)))
                    << x << " mixed with " << s << " at " << f;
            }
    const MColor samples[] = {MColor(0, 0, 0, 9), MColor(255, 255, 255, 9), MColor(1, 0, 0, 9),
                              MColor(200, 100, 50, 9), MColor(0, 128, 255, 9)};
    for (const MColor& c : samples) {
        const int m = c.GetMaxComponent();
        for (int d = 0; d < 256; ++d)
            for (int w = 0; w < 256; ++w) {
                // Raising and lowering move the maximum by ((d + 1) * w) >> 8, clamped, and
                // rescale the channels exactly as SetBrightness does.
                const int step = ((d + 1) * w) >> 8;
                MColor up = c, down = c, reference = c;
                up.RaiseBrightness(uint8_t(d), uint8_t(w));
                reference.SetBrightness(uint8_t(std::min(255, m + step)));
                ASSERT_EQ(up, reference) << c << " raised by " << d << ", " << w;
                down.LowerBrightness(uint8_t(d), uint8_t(w));
                reference = c;
                reference.SetBrightness(uint8_t(std::max(0, m - step)));
                ASSERT_EQ(down, reference) << c << " lowered by " << d << ", " << w;
            }
        for (int v = 0; v < 256; ++v) {
            MColor shifted = c;
            shifted.ShiftBrightnessToContrast(uint8_t(v));
            // A maximum below 128 moves up by v and any other moves down, clamped to the byte
            // range.
            ASSERT_EQ(shifted.GetMaxComponent(), m < 128 ? std::min(255, m + v) : std::max(0, m - v))
                << c << " shifted by " << v;
        }
    }
    const float floats[]
        = {0.0f, 0.5f, 1.0f, 1.0001f, 255.0f, -1.0f, 1e20f, -1e20f, NAN, INFINITY, -INFINITY};
    for (int x = 0; x < 256; ++x)
        for (float w : floats) {
            const MColor c(uint8_t(x), uint8_t(255 - x), uint8_t(x / 2), uint8_t(x));
            const MColor scaled = c.ScaleRGB(w);
            ASSERT_EQ(scaled.r, MScaleByteClamped(x, w));
            ASSERT_EQ(scaled.a, x);
            const float product = float(x) * w;
            // This mirrors WithMultipliedAlpha: a NaN product, including 0 times infinity, gives
            // 0, and the rest are truncated and clamped.
            const int alpha = std::isnan(product) ? 0
                : product >= 255                  ? 255
                : product <= 0                    ? 0
                                                  : int(product);
            ASSERT_EQ(c.WithMultipliedAlpha(w).a, alpha) << x << " * " << w;
            MColor adjusted = c;
            // Whatever the offset and weight, AdjustSaturation keeps the maximum channel and
            // alpha.
            adjusted.AdjustSaturation(x - 128, w);
            ASSERT_EQ(adjusted.GetMaxComponent(), c.GetMaxComponent()) << "the value is kept";
            ASSERT_EQ(adjusted.a, c.a);
        }
    // Colorize and its switches over a grid of colour pairs.
    for (int i = 0; i < 4096; ++i) {
        // Multiplying the index by odd constants spreads the 4096 pairs over the 32-bit words,
        // alpha bytes included.
        const MColor c = MColor::FromWord(uint32_t(i) * 2654435761u);
        const MColor s = MColor::FromWord(uint32_t(i) * 40503u + 12345u);
        for (int sw = 0; sw < 4; ++sw) {
            MColor x = c;
            x.ColorizeEx(s, sw & 1, sw & 2);
            ASSERT_EQ(x.a, c.a);
        }
        MColor t = c;
        t.TintKeepBrightness(s);
        // TintKeepBrightness equals ColorizeEx with the first switch on and the second off.
        ASSERT_EQ(t, c.ColorizedEx(s, true, false));
    }
}

TEST(MValueBinding, ColorForm)
{
    // The first and third values are equal, and the second differs from them in alpha alone.
    test::ExpectValueBindingRules<MColor>(MColor(1, 2, 3, 255), MColor(1, 2, 3, 254), MColor(1, 2, 3, 255));
}
