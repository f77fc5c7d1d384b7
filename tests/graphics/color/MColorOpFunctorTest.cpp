/*
 * Checks MColorOpFunctor's sixteen colour operations one pixel at a time against a generated table
 * and hand-worked examples. It also checks that ApplyRun over a row matches ApplyCoverage pixel by
 * pixel, and it tests the alpha-mask, alpha-channel and brightness/contrast functors. ApplyOnce is
 * the shared path: it writes one pixel into a 1x1 bitmap, turns the runtime operation number into
 * the template argument through a switch, and reads the pixel back. Channel values are compared as
 * text from Show, so a failure prints all four channels.
 */
#include "graphics/color/MColorOpFunctor.h"
#include "graphics/color/MPixelFunctors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string Show(MColor c)
{
    // Four values of at most three digits plus the punctuation fit easily in 40 bytes.
    char text[40];
    std::snprintf(text, sizeof text, "(%d, %d, %d, %d)", c.r, c.g, c.b, c.a);
    return text;
}

// One pixel through the functor of op; form 'c' is ApplyCoverage with the
// weight as coverage, 'a' is Apply with the colour as source and the weight as
// the constant alpha.
MColor ApplyOnce(int op, char form, MColor pixel, MColor colour, int weight)
{
    MBitmap target(1, 1);
    *target.GetPixelAddress(0, 0) = pixel;
    // This template lambda lets each switch case below pick the functor type with an explicit
    // template argument. The weight becomes coverage in form 'c' and the constructor's alpha in
    // form 'a'.
    const auto apply = [&]<MColorOp Op>() {
        if (form == 'c')
            MColorOpFunctor<Op>(colour).ApplyCoverage(target, 0, 0, uint8_t(weight));
        else
            MColorOpFunctor<Op>(uint8_t(weight)).Apply(target, 0, 0, colour);
    };
    // A number with no matching operation reaches default, records a failure and returns the pixel
    // unchanged.
    switch (MColorOp(op)) {
// Each case calls the lambda with its own operation, so every operation is instantiated once.
#define OPERATION(name)                                                                                      \
    case MColorOp::name:                                                                                     \
        apply.template operator()<MColorOp::name>();                                                         \
        break;
        OPERATION(Alphablend)
        OPERATION(Modulate)
        OPERATION(Copy)
        OPERATION(Overlay)
        OPERATION(Color)
        OPERATION(Invert)
        OPERATION(Add)
        OPERATION(Subtract)
        OPERATION(Lighten)
        OPERATION(Darken)
        OPERATION(Difference)
        OPERATION(IncContrast)
        OPERATION(DecContrast)
        OPERATION(LightenByContrast)
        OPERATION(DarkenByContrast)
        OPERATION(AddAndOverflow)
#undef OPERATION
    default:
        ADD_FAILURE() << "no operation " << op;
    }
    return target.GetPixel(0, 0);
}

} // namespace

// The table comes from tests/graphics/color/color_op_table.py, written from
// the rules alone; regenerate it with that script after a rule changes.
TEST(MColorOpFunctor, EverySixteenRulesAgainstTheIndependentTable)
{
    // TARNWICK_TEST_DATA is joined to the path as adjacent string literals.
    std::ifstream in(TARNWICK_TEST_DATA "/graphics/color_op_table.txt");
    ASSERT_TRUE(in) << "table missing";
    std::string line;
    int rows = 0, failures = 0;
    // The first index is the operation number 1..16, so 17 rows are needed. The second is 0 for
    // form 'c' and 1 for form 'a'.
    int perOp[17][2] = {};
    while (std::getline(in, line)) {
        // Blank lines and lines starting with '#' are skipped.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int op = 0, weight = 0;
        char form = 0;
        std::string pixel, colour, result;
        // Fields are the operation number, the form letter, the pixel, colour and result as
        // hexadecimal words, and the weight in decimal.
        fields >> op >> form >> pixel >> colour >> weight >> result;
        const MColor got = ApplyOnce(op, form, MColor::FromWord(uint32_t(std::stoul(pixel, nullptr, 16))),
                                     MColor::FromWord(uint32_t(std::stoul(colour, nullptr, 16))), weight);
        const MColor expected = MColor::FromWord(uint32_t(std::stoul(result, nullptr, 16)));
        ++rows;
        ++perOp[op][form == 'a'];
        // Every failure is counted, but only the first 20 are printed, so a broken rule does not
        // flood the log.
        if (!(got == expected) && ++failures <= 20)
            ADD_FAILURE() << line << ": got " << Show(got) << ", expected " << Show(expected);
    }
    EXPECT_EQ(failures, 0);
    // The row counts guard against a truncated or partly empty table passing with no failures.
    EXPECT_GT(rows, 40000);
    for (int op = 1; op <= 16; ++op)
        EXPECT_TRUE(perOp[op][0] > 1000 && perOp[op][1] > 1000) << "too few rows for op " << op;
}

TEST(MColorOpFunctor, ExamplesOfTheRules)
{
    // A named hand-worked case run through ApplyOnce, with the same meaning of form and weight.
    struct Case {
        const char* name;
        MColorOp op;
        char form;
        MColor pixel, colour;
        int weight;
        MColor expected;
    };
    const MColor black(0, 0, 0, 255), white(255, 255, 255, 255);
    // Grey with value v in red, green and blue, and alpha a.
    const auto grey = [](int v, int a) { return MColor(uint8_t(v), uint8_t(v), uint8_t(v), uint8_t(a)); };
    // Several rules come out one below the plain blend: white over black gives 254, 200 over 200
    // gives 199, and even coverage 0 lowers a channel by one.
    const Case cases[] = {
        {"white over black gives 254", MColorOp::Alphablend, 'c', black, white, 255, grey(254, 255)},
        {"black over anything gives 0", MColorOp::Alphablend, 'c', grey(77, 9), black, 255, grey(0, 9)},
        {"200 over 200 gives 199", MColorOp::Alphablend, 'c', grey(200, 255), grey(200, 255), 255,
         grey(199, 255)},
        {"white over black at a = 128", MColorOp::Alphablend, 'c', black, grey(255, 128), 255,
         grey(127, 255)},
        {"alpha 0 still lowers by one", MColorOp::Alphablend, 'c', grey(100, 50), white, 0, grey(99, 50)},
        {"coverage 255 keeps alpha 200", MColorOp::Copy, 'c', black, grey(10, 200), 255, grey(10, 200)},
        {"a = 0 lowers Modulate", MColorOp::Modulate, 'c', grey(100, 1), white, 0, grey(99, 1)},
        {"a = 0 lowers Invert", MColorOp::Invert, 'c', grey(1, 1), white, 0, grey(0, 1)},
        {"a = 0 lowers Difference", MColorOp::Difference, 'c', grey(255, 1), white, 0, grey(254, 1)},
        {"a = 0 lowers IncContrast", MColorOp::IncContrast, 'c', grey(128, 1), black, 0, grey(127, 1)},
        {"a = 0 lowers DecContrast", MColorOp::DecContrast, 'c', grey(128, 1), black, 0, grey(127, 1)},
        {"a = 0 lowers Color", MColorOp::Color, 'c', MColor(200, 100, 50, 7), MColor(0, 0, 255, 255), 0,
         MColor(199, 99, 49, 7)},
        {"Modulate 200 by 128", MColorOp::Modulate, 'c', grey(200, 255), grey(128, 255), 255, grey(99, 255)},
        {"Add 100 + 50", MColorOp::Add, 'c', grey(100, 255), grey(50, 255), 255, grey(150, 255)},
        {"Add at a = 0", MColorOp::Add, 'c', grey(100, 255), grey(50, 255), 0, grey(100, 255)},
        {"Subtract at a = 0", MColorOp::Subtract, 'c', grey(100, 255), grey(50, 255), 0, grey(100, 255)},
        {"Copy at coverage 0", MColorOp::Copy, 'c', grey(9, 255), MColor(1, 2, 3, 255), 0,
         MColor(1, 2, 3, 0)},
        {"Overlay onto alpha 0", MColorOp::Overlay, 'c', MColor(5, 6, 7, 0), MColor(1, 2, 3, 255), 255,
         MColor(1, 2, 3, 255)},
        {"Overlay onto alpha 200 at a = 100", MColorOp::Overlay, 'c', grey(0, 200), grey(0, 100), 255,
         grey(0, 255)},
        {"AddAndOverflow 200 + 100", MColorOp::AddAndOverflow, 'c', grey(200, 9), grey(100, 255), 255,
         grey(44, 9)},
        {"AddAndOverflow at coverage 0", MColorOp::AddAndOverflow, 'c', grey(200, 9), grey(100, 0), 0,
         grey(44, 9)},
        {"Lighten black by white", MColorOp::Lighten, 'c', black, white, 255, white},
        {"Darken by white", MColorOp::Darken, 'c', MColor(10, 90, 200, 255), white, 255,
         MColor(10, 90, 200, 255)},
        {"Darken by black", MColorOp::Darken, 'c', MColor(10, 90, 200, 255), black, 255, black},
        {"DecContrast 0 by 128", MColorOp::DecContrast, 'c', black, grey(128, 255), 255, grey(63, 255)},
        {"IncContrast by 255 keeps", MColorOp::IncContrast, 'c', grey(100, 255), white, 255, grey(99, 255)},
        {"IncContrast by 0: 100 to 0", MColorOp::IncContrast, 'c', grey(100, 255), black, 255, grey(0, 255)},
        {"IncContrast by 0: 150 to 255", MColorOp::IncContrast, 'c', grey(150, 255), black, 255,
         grey(254, 255)},
        {"LightenByContrast at s = 255", MColorOp::LightenByContrast, 'c', grey(3, 255), white, 255,
         grey(255, 255)},
        {"DarkenByContrast at s = 255", MColorOp::DarkenByContrast, 'c', grey(250, 255), black, 255,
         grey(0, 255)},
        {"Apply at k = 255 keeps the source alpha", MColorOp::Copy, 'a', black, MColor(1, 2, 3, 77), 255,
         MColor(1, 2, 3, 77)},
        {"Apply at k = 0 gives alpha 0", MColorOp::Copy, 'a', black, MColor(1, 2, 3, 77), 0,
         MColor(1, 2, 3, 0)},
        {"Apply Copy at k = 128", MColorOp::Copy, 'a', black, MColor(1, 2, 3, 255), 128,
         MColor(1, 2, 3, 128)},
        {"Apply ignores the functor's white", MColorOp::Alphablend, 'a', black, MColor(0, 0, 0, 255), 255,
         MColor(0, 0, 0, 255)},
        {"ApplyCoverage at 255 with alpha 200", MColorOp::Alphablend, 'c', grey(0, 255), grey(255, 200), 255,
         grey(199, 255)},
        {"coverage 0 on 255 gives 254", MColorOp::Alphablend, 'c', grey(255, 255), black, 0, grey(254, 255)},
    };
    // Show is compared rather than MColor, so the message shows all channels next to the case
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(Show(ApplyOnce(int(c.op), c.form, c.pixel, c.colour, c.weight)), Show(c.expected))
            << c.name;
}

// The SIMD runs against the scalar rule over every (pixel, colour, alpha)
// byte triple of each channel: for each colour value and alpha, one run over
// the 256 pixel values, lanes shuffled so that every channel sees them all.
TEST(MColorOpFunctor, RunsEqualTheScalarRuleExhaustively)
{
    // There are 256 pixels plus room for an offset of up to 6.
    constexpr int N = 256 + 7;
    MBitmap run(N, 1), scalar(N, 1);
    // Red is v, green 255 - v, blue v * 7 and alpha v ^ 0x5A. Each one is a one-to-one map on
    // bytes (7 is odd), so across 256 consecutive pixels every channel takes every value.
    const auto fillPixels = [](MBitmap& b, int shift) {
        for (int i = 0; i < N; ++i) {
            const int v = (i + shift) & 255;
            *b.GetPixelAddress(i, 0)
                = MColor(uint8_t(v), uint8_t(255 - v), uint8_t(v * 7), uint8_t(v ^ 0x5A));
        }
    };
    int mismatches = 0;
    // The outer loop stops after the first colour value that shows a mismatch.
    for (int s = 0; s < 256 && mismatches == 0; ++s)
        for (int a = 0; a < 256; ++a) {
            const MColor colour(uint8_t(s), uint8_t(s * 3 + 1), uint8_t(255 - s), uint8_t(a));
            // Offset 0..6 and a count shortened by 0..4 vary both the start and the end of the
            // run. For example, s = 3 and a = 9 give offset 5 and count 263 - 5 - 4 = 254.
            const int offset = (s + a) % 7, count = N - offset - (a % 5);
            fillPixels(run, s);
            fillPixels(scalar, s);
            MColorOpFunctor<MColorOp::Alphablend>(colour).ApplyRun(run, offset, 0, count);
            for (int x = offset; x < offset + count; ++x)
                MColorOpFunctor<MColorOp::Alphablend>(colour).ApplyCoverage(scalar, x, 0, 255);
            // The whole bitmap is compared, so pixels outside the run must also stay identical in
            // both.
            if (std::memcmp(run.GetData(), scalar.GetData(), N * 4) != 0)
                ++mismatches;
            fillPixels(run, s);
            fillPixels(scalar, s);
            MColorOpFunctor<MColorOp::Copy>(colour).ApplyRun(run, offset, 0, count);
            for (int x = offset; x < offset + count; ++x)
                MColorOpFunctor<MColorOp::Copy>(colour).ApplyCoverage(scalar, x, 0, 255);
            if (std::memcmp(run.GetData(), scalar.GetData(), N * 4) != 0)
                ++mismatches;
            if (mismatches)
                ADD_FAILURE() << "run differs at colour " << s << ", alpha " << a;
        }
    EXPECT_EQ(mismatches, 0);
}

// Lighten is checked the same way over 7 pixels starting at x = 1, so pixels 0 and 8 must be left
// alone by ApplyRun too.
TEST(MColorOpFunctor, RunOfAGenericOperationEqualsItsPixels)
{
    MBitmap run(9, 1), scalar(9, 1);
    for (int i = 0; i < 9; ++i)
        *run.GetPixelAddress(i, 0) = *scalar.GetPixelAddress(i, 0) = MColor(uint8_t(i * 30), 4, 200, 9);
    const MColor colour(70, 140, 210, 99);
    MColorOpFunctor<MColorOp::Lighten>(colour).ApplyRun(run, 1, 0, 7);
    for (int x = 1; x < 8; ++x)
        MColorOpFunctor<MColorOp::Lighten>(colour).ApplyCoverage(scalar, x, 0, 255);
    EXPECT_EQ(std::memcmp(run.GetData(), scalar.GetData(), 9 * 4), 0);
}

TEST(AuxiliaryFunctors, MaskSaturatesAndAlphaChannelUsesIntensity240)
{
    MAlphaMask mask;
    mask.SetSize(2, 1);
    mask.SetAt(0, 0, 10);
    // Coverage is added to the mask byte and saturates: 10 + 255 gives 255, 100 stays 100 after
    // adding 0.
    MAlphaMaskFunctor f(12345);
    f.ApplyCoverage(mask, 0, 0, 255);
    EXPECT_EQ(mask.GetAt(0, 0), 255) << "coverage 255 adds 255, saturating";
    f.ApplyCoverage(mask, 1, 0, 100);
    EXPECT_EQ(mask.GetAt(1, 0), 100);
    f.ApplyCoverage(mask, 1, 0, 0);
    EXPECT_EQ(mask.GetAt(1, 0), 100);

    MBitmap b(1, 1);
    *b.GetPixelAddress(0, 0) = MColor(1, 2, 3, 4);
    // Alpha becomes the coverage scaled to 240 and the colour channels are kept: 255 gives 240,
    // 128 gives 120.
    MAlphaChannelFunctor channel(0);
    channel.ApplyCoverage(b, 0, 0, 255);
    EXPECT_EQ(Show(b.GetPixel(0, 0)), Show(MColor(1, 2, 3, 240)));
    channel.ApplyCoverage(b, 0, 0, 128);
    EXPECT_EQ(Show(b.GetPixel(0, 0)), Show(MColor(1, 2, 3, 120)));
}

TEST(AuxiliaryFunctors, BrightnessContrastIdentityAndClamps)
{
    MBitmap b(256, 1);
    for (int i = 0; i < 256; ++i)
        *b.GetPixelAddress(i, 0) = MColor(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), uint8_t(i));
    const MBitmap before(b);
    // Contrast 1 and brightness 0 must map all 256 values of every channel to themselves.
    const MBrightnessContrastFunctor identity(1.0f, 0.0f);
    for (int i = 0; i < 256; ++i)
        identity.Apply(b, i, 0);
    EXPECT_EQ(std::memcmp(b.GetData(), before.GetData(), 256 * 4), 0)
        << "(1.0, 0.0) maps every channel to itself";

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float contrast, brightness;
        int32_t factor, offset;
    };
    // Factor and offset are the inputs times 255, truncated toward zero: 2.5 gives 637 and -0.5
    // gives -127. Values out of range saturate to the int32 limits, and NaN gives 0.
    const Case cases[] = {
        {2.5f, -0.5f, 637, -127},
        {1e30f, -1e30f, INT32_MAX, INT32_MIN},
        {inf, -inf, INT32_MAX, INT32_MIN},
        {-inf, inf, INT32_MIN, INT32_MAX},
        {nan, nan, 0, 0},
    };
    for (const Case& c : cases) {
        const MBrightnessContrastFunctor f(c.contrast, c.brightness);
        EXPECT_EQ(f.GetFactor(), c.factor) << c.contrast;
        EXPECT_EQ(f.GetOffset(), c.offset) << c.brightness;
        MBitmap p(1, 1);
        *p.GetPixelAddress(0, 0) = MColor(0, 127, 255, 33);
        f.Apply(p, 0, 0); // the arithmetic must stay defined at the extremes
        // Alpha is left untouched whatever the factor and offset.
        EXPECT_EQ(p.GetPixel(0, 0).a, 33);
    }
    MBitmap p(1, 1);
    *p.GetPixelAddress(0, 0) = MColor(0, 127, 255, 33);
    // A huge contrast with zero brightness still returns channels 0, 127 and 255 unchanged.
    MBrightnessContrastFunctor(1e30f, 0.0f).Apply(p, 0, 0);
    EXPECT_EQ(Show(p.GetPixel(0, 0)), Show(MColor(0, 127, 255, 33)));
}
