/*
 * Checks the audio value classes, which keep a bound double, show it in their unit, read typed
 * text back and map the number to and from a slider position. A table drives each unit class
 * through the same sequence: set the bound number, read its text, read the content shown for a
 * position, type text and read the number back. Further tests cover clamping and change reporting
 * of typed text, the sign of pitch, the logarithmic positions of MValueFrequency and the
 * square-law view MValueScaleSqr over a number.
 */
#include "ui/value/MAudioValues.h"
#include "ui/value/MAudioValueTexts.h"
#include "ui/value/MValueScaleSqr.h"

#include "foundation/xml/MXMLItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Double = MValueBinding<double>;

// One case per unit class: value and text are the number and how it shows, position and
// contentText the content for a slider position, typed and typedValue the entered text and the
// number it reads as.
struct UnitCase {
    std::function<std::unique_ptr<MValue>()> make;
    double value;
    const char* text;
    double position;
    const char* contentText;
    const char* typed;
    double typedValue;
};

template <typename V>
std::function<std::unique_ptr<MValue>()> Make(double min, double max)
{
    // Each call binds a fresh Double holding min, so cases share no state.
    return [=] { return std::make_unique<V>(Double(min), min, max); };
}

// Every unit value of the table is a double number.
MValueNumber<double, double, 0, 0>& Number(MValue& value)
{
    // The cast gives the table GetValuePointer and GetValue on every kind of value.
    return static_cast<MValueNumber<double, double, 0, 0>&>(value);
}

} // namespace

TEST(MAudioValues, ShowAndReadTheirUnits)
{
    // Typed "-6" dB reads as 10^(-6/20) = 10^-0.3. Pan maps positions 0..1 onto -1..1, so 0.9 is
    // 0.8, shown as 80% right. The log frequency keeps log10 of Hz: 3 is 1000 Hz, and typed "100"
    // becomes 2. Time values are seconds shown as ms.
    const UnitCase cases[] = {
        {Make<MValuePercents>(0, 1), 0.25, "25.0%", 0.005, "0.50%", "40", 0.4},
        {Make<MValueDegreesFrom01>(0, 1), 0.5, "180\u00B0 (50.0%)", 0.25, "90\u00B0 (25.0%)", "90", 0.25},
        {Make<MValueVolume>(0, 1), 0.1, "-20.0 dB", 0, "silence", "-6", std::pow(10, -0.3)},
        // Text that does not start with a number reads as 0 dB.
        {Make<MValueVolume>(0, 1), 0.5, "-6.02 dB", 1, "0.00 dB", "silence", 1},
        {Make<MValuePan>(-1, 1), -0.255, "25% left", 0.5, "center", "-50", -0.5},
        {Make<MValuePan>(-1, 1), 1, "100% right", 0.9, "80% right", "center", 0},
        {Make<MValueTimeMS>(0, 1), 0.013, "13 ms", 0.005, "5.0 ms", "250 ms", 0.25},
        // The menu's linear frequencies are the number's text.
        {Make<MValueFrequencyLinear>(20, 20000), 999.6, "1000 Hz", 0, "20.0000", "440", 440},
        {Make<MValueFrequencyLog>(std::log10(20), std::log10(20000)), 3, "1000 Hz", 1, "20.0 kHz", "100", 2},
    };
    for (const UnitCase& c : cases) {
        auto value = c.make();
        *Number(*value).GetValuePointer() = c.value;
        EXPECT_EQ(value->GetText().ToUTF8(), c.text);
        EXPECT_EQ(value->GetContentAtPosition(c.position).GetText().ToUTF8(), c.contentText);
        // Every case gives content for a position the same text flags 0x18.
        EXPECT_EQ(value->GetContentAtPosition(c.position).GetTextFlags(), 0x18);
        value->SetText(c.typed);
        // The tolerance absorbs rounding from the dB and logarithm conversions.
        EXPECT_NEAR(Number(*value).GetValue(), c.typedValue, 1e-12) << c.typed;
    }
}

TEST(MAudioValues, TypedTextIsClampedAndReportsChanges)
{
    MValueFrequencyLog log(Double(2.0), std::log10(20), std::log10(20000));
    // SetText returns true only when the number changes: retyping 1000 with its unit gives false,
    // and text with no logarithm is refused with the value kept at 3.
    EXPECT_TRUE(log.SetText("1000"));
    EXPECT_DOUBLE_EQ(log.GetValue(), 3);
    EXPECT_FALSE(log.SetText("1000 Hz"));
    EXPECT_FALSE(log.SetText("0")) << "no logarithm of 0";
    EXPECT_FALSE(log.SetText("-440"));
    EXPECT_DOUBLE_EQ(log.GetValue(), 3);
    // 1e9 Hz lies above the range and clamps to log10(20000).
    EXPECT_TRUE(log.SetText("1e9"));
    EXPECT_DOUBLE_EQ(log.GetValue(), std::log10(20000));

    MValuePercents percents(Double(0.0), 0, 1);
    // 150% clamps to 1; "100" then reads as 100% = 1, no change, so false.
    EXPECT_TRUE(percents.SetText("150%"));
    EXPECT_DOUBLE_EQ(percents.GetValue(), 1);
    EXPECT_FALSE(percents.SetText("100"));
}

TEST(MAudioValues, PitchShowsItsSign)
{
    MValuePitch pitch(Double(1.5), -2, 2);
    // A positive pitch writes its plus sign, with two decimals.
    EXPECT_EQ(pitch.GetText().ToUTF8(), "+1.50");
    EXPECT_TRUE(pitch.SetText("-0.25"));
    EXPECT_EQ(pitch.GetText().ToUTF8(), "-0.25");
}

TEST(MValueFrequency, LogarithmicPositions)
{
    MValueFrequency f(Double(1000.0), 20, 20000);
    EXPECT_DOUBLE_EQ(f.GetInc(), 1);
    EXPECT_DOUBLE_EQ(f.GetMaxInc(), 100);
    // Positions map logarithmically: 20 * (20000 / 20)^0.5 = sqrt(400000) ≈ 632.4555 Hz.
    EXPECT_TRUE(f.SetPosition(0.5));
    EXPECT_NEAR(f.GetValue(), 632.4555, 5e-5) << "the geometric mean of the bounds";
    EXPECT_NEAR(f.GetPosition(), 0.5, 1e-12);
    EXPECT_EQ(f.GetContentAtPosition(0.5).GetText().ToUTF8(), "632 Hz");
    EXPECT_EQ(f.GetText().ToUTF8(), "632 Hz");

    // Step moves the position by thousandths, the accelerated step by Hz.
    EXPECT_TRUE(f.Step(10));
    EXPECT_NEAR(f.GetPosition(), 0.51, 1e-12);
    const double before = f.GetValue();
    EXPECT_TRUE(f.StepAccelerated(1, 3));
    EXPECT_DOUBLE_EQ(f.GetValue(), before + 8);
    // A position above 1 clamps the value to the maximum.
    EXPECT_TRUE(f.SetPosition(7));
    EXPECT_DOUBLE_EQ(f.GetValue(), 20000);

    // The position is not limited for a frequency outside the range.
    double field = 200000;
    MValueFrequency bound(Double(1000.0), 20, 20000);
    bound.Assign(Double(&field));
    // log10(200000 / 20) / log10(20000 / 20) = 4 / 4 * 4 / 3 = 4 / 3.
    EXPECT_NEAR(bound.GetPosition(), 4.0 / 3, 1e-12);

    MValueFrequency single(Double(440.0), 440, 440);
    // With equal bounds the span of logarithms is zero; the position then reads 1.
    EXPECT_EQ(single.GetPosition(), 1);

    // A definition's range renews the logarithms.
    MXMLItem item(MString("value"));
    item.SetAttribute(MString("min"), MString("100"));
    item.SetAttribute(MString("max"), MString("10000"));
    // The new bounds 100..10000 put position 0.5 at sqrt(100 * 10000) = 1000 Hz.
    f.LoadDefinition(item);
    EXPECT_TRUE(f.SetPosition(0.5));
    EXPECT_NEAR(f.GetValue(), 1000, 1e-9);
}

TEST(MValueScaleSqr, SquareLawViewOfAValue)
{
    auto viewed = std::make_unique<MValueNumber<double, double, 0, 0>>(Double(0.0), 0, 1);
    // w stays usable because the view keeps the number it takes over alive.
    auto* w = viewed.get();
    w->SetFormat("{0;.3}");
    // The view owns the number; its position p sets the number to p squared, while text and
    // content come from the number in its three-decimal format.
    MValueScaleSqr view(std::move(viewed));
    EXPECT_TRUE(view.SetPosition(0.5));
    EXPECT_DOUBLE_EQ(w->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(view.GetPosition(), 0.5);
    EXPECT_EQ(view.GetText().ToUTF8(), "0.250");
    EXPECT_EQ(view.GetContent().GetText().ToUTF8(), "0.250");
    EXPECT_EQ(view.GetContentAtPosition(0.5).GetText().ToUTF8(), "0.250");
    // The position goes from 0.5 to 0.6, and 0.6 squared is 0.36.
    EXPECT_TRUE(view.Step(100));
    EXPECT_NEAR(w->GetValue(), 0.36, 1e-12) << "the view's own position moved by 0.1";
    // Typed text sets the number; the position is its square root, sqrt(0.81) = 0.9.
    EXPECT_TRUE(view.SetText("0.81"));
    EXPECT_NEAR(view.GetPosition(), 0.9, 1e-12);
    EXPECT_EQ(view.GetMenuColumns(), 0);
}
