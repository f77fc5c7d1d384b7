/*
 * Checks MValueNumber for int, 16-bit, 64-bit, float and double storage, along with
 * MValueStepDouble and MValueIntWithSpecialValue0. A value keeps a bound variable or its own
 * storage inside a minimum and maximum, and takes its small and large steps from the range. It
 * maps positions from 0 to 1 and indexes onto the range, and parses and formats text through an
 * optional format pattern. Most tests build values with FromDefinition, and the limit tests drive
 * every entry point with extreme steps, positions and text.
 */
#include "ui/value/MValueNumber.h"
#include "ui/value/MValueIntWithSpecialValue0.h"
#include "ui/value/MValueStepDouble.h"

#include "foundation/text/MCharFilter.h"
#include "foundation/xml/MXMLItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace {

using IntValue = MValueNumber<int, int, 1, 0>;
using Int64Value = MValueNumber<int64_t, int64_t, 1, 0>;
using Int16Value = MValueNumber<short, int, 1, 0>;
using FloatValue = MValueNumber<float, double, 0, 0>;
using DoubleValue = MValueNumber<double, double, 0, 0>;

using Attributes = std::initializer_list<std::pair<const char*, const char*>>;

void SetAttributes(MXMLItem& item, Attributes attributes)
{
    for (const auto& [name, text] : attributes)
        item.SetAttribute(MString(name), MString(text));
}

// A value as the XML loader creates it: start value 0, range 0 to 100, then the definition.
template <typename V>
std::unique_ptr<V> FromDefinition(Attributes attributes)
{
    using T = std::remove_pointer_t<decltype(std::declval<V>().GetValuePointer())>;
    // T is the stored type, taken from what GetValuePointer points to, so one helper serves every
    // alias. The range 0 to 100 sets the default steps before the definition can override them.
    auto value = std::make_unique<V>(MValueBinding<T>(T(0)), T(0), T(100));
    MXMLItem item(MString("value"));
    SetAttributes(item, attributes);
    value->LoadDefinition(item);
    return value;
}

} // namespace

TEST(MValueNumber, StepsFromTheRange)
{
    auto i = FromDefinition<IntValue>({});
    // With no inc attribute, the small step is the range over 2000 and the large step is ten times
    // that. For 100 this gives 0.05 and 0.5, and for integers the small step becomes 1, so the
    // large step is 10.
    EXPECT_EQ(i->GetInc(), 1) << "0.05 truncates to 0, which becomes 1";
    EXPECT_EQ(i->GetMaxInc(), 10);
    auto i16 = FromDefinition<Int16Value>({});
    EXPECT_EQ(i16->GetInc(), 1);
    EXPECT_EQ(i16->GetMaxInc(), 10);
    auto f = FromDefinition<FloatValue>({});
    EXPECT_FLOAT_EQ(f->GetInc(), 0.05f);
    EXPECT_FLOAT_EQ(f->GetMaxInc(), 0.5f);

    auto d = FromDefinition<DoubleValue>({});
    EXPECT_DOUBLE_EQ(d->GetInc(), 0.05);
    EXPECT_DOUBLE_EQ(d->GetMaxInc(), 0.5);
    // SetIncrements limits what it is given: 5 and 1 give 1 and 10, and 0.2 and 0.1 give 0.2 for
    // both.
    d->SetIncrements(5, 1);
    EXPECT_DOUBLE_EQ(d->GetInc(), 1) << "capped at 1% of the range";
    EXPECT_DOUBLE_EQ(d->GetMaxInc(), 10);
    d->SetIncrements(0.2, 0.1);
    EXPECT_DOUBLE_EQ(d->GetInc(), 0.2);
    EXPECT_DOUBLE_EQ(d->GetMaxInc(), 0.2) << "the largest step is at least the small one";

    // "inc" without "maxinc" raises the largest step to it; the range alone changes no step.
    auto r = FromDefinition<IntValue>({{"min", "-1000"}, {"max", "1000"}, {"inc", "20"}});
    EXPECT_EQ(r->GetInc(), 20);
    EXPECT_EQ(r->GetMaxInc(), 20);
    // SetRange accepts its ends in either order and recomputes the default steps, dropping the inc
    // of 20. A width of 6000 gives 6000 / 2000 = 3 and ten times that, 30.
    r->SetRange(3000, -3000);
    EXPECT_EQ(r->GetMin(), -3000);
    EXPECT_EQ(r->GetInc(), 3);
    EXPECT_EQ(r->GetMaxInc(), 30);
}

TEST(MValueNumber, DefinitionAttributes)
{
    struct Case {
        Attributes attributes;
        int value;
        int defaultValue;
        const char* name;
    };
    // Without a default, the value serves as the default, and without a value, the default serves
    // as the value. When both are given, each keeps its own.
    const Case cases[] = {
        {{}, 0, 0, "value"},
        {{{"id", "gain"}, {"value", "40"}}, 40, 40, "gain"},
        {{{"default", "30"}}, 30, 30, "value"},
        {{{"default", "30"}, {"value", "70"}}, 70, 30, "value"},
        // Nothing is clamped while the definition is read.
        {{{"max", "10"}, {"value", "70"}}, 70, 70, "value"},
    };
    for (const Case& c : cases) {
        auto v = FromDefinition<IntValue>(c.attributes);
        EXPECT_EQ(v->GetValue(), c.value);
        EXPECT_EQ(v->GetDefault(), c.defaultValue);
        EXPECT_EQ(v->GetName().ToUTF8(), c.name);
    }
    // The format pattern also rounds: with one decimal, 2.26 shows as 2.3.
    auto v = FromDefinition<DoubleValue>({{"format", "{0;.1} dB"}, {"value", "2.26"}});
    EXPECT_EQ(v->GetText().ToUTF8(), "2.3 dB");
}

TEST(MValueNumber, IntegerStepsMoveByQuartersOfTheirCount)
{
    // Integer steps move by a quarter of the step count, truncated toward zero, but by at least
    // one increment for any nonzero count. So 8 moves 2 increments of 3, and -9 moves -2, ending
    // at 44.
    const std::pair<int, int> cases[] = {{1, 1}, {4, 1}, {8, 2}, {-9, -2}, {0, 0}, {-1, -1}};
    for (const auto& [steps, moves] : cases) {
        auto v = FromDefinition<IntValue>({{"value", "50"}, {"inc", "3"}});
        EXPECT_EQ(v->Step(steps), moves != 0) << steps;
        EXPECT_EQ(v->GetValue(), 50 + 3 * moves) << steps;
    }
    auto d = FromDefinition<DoubleValue>({{"value", "50"}, {"inc", "0.5"}});
    // -9 steps of 0.5 give 50 - 4.5.
    EXPECT_TRUE(d->Step(-9));
    EXPECT_DOUBLE_EQ(d->GetValue(), 45.5) << "floating values move by every step";
}

TEST(MValueNumber, AcceleratedStepsDoubleUpToTheLargestStep)
{
    struct Case {
        int steps, level, moves;
    };
    // Each step moves the small step times 2 to the power of the level, capped at the large step.
    // Level 2 gives 4, level 3 would give 8 but stops at 5, a negative level moves nothing, and 3
    // steps at level 40 move 3 × 5.
    const Case cases[] = {{1, 0, 1}, {1, 1, 2}, {1, 2, 4}, {1, 3, 5}, {-2, 2, -8}, {1, -1, 0}, {3, 40, 15}};
    for (const Case& c : cases) {
        auto v = FromDefinition<IntValue>({{"value", "50"}, {"inc", "1"}, {"maxinc", "5"}});
        v->StepAccelerated(c.steps, c.level);
        EXPECT_EQ(v->GetValue(), 50 + c.moves) << c.steps << " at level " << c.level;
    }
    auto d = FromDefinition<DoubleValue>({{"value", "50"}, {"inc", "0.5"}, {"maxinc", "1.5"}});
    // 0.5 doubled once is 1, level 5 is capped at 1.5, and 100 steps of 1.5 clamp at the maximum
    // 100.
    EXPECT_TRUE(d->StepAccelerated(1, 1));
    EXPECT_DOUBLE_EQ(d->GetValue(), 51);
    EXPECT_TRUE(d->StepAccelerated(1, 5));
    EXPECT_DOUBLE_EQ(d->GetValue(), 52.5);
    EXPECT_TRUE(d->StepAccelerated(100, 5));
    EXPECT_DOUBLE_EQ(d->GetValue(), 100);
    EXPECT_FALSE(d->StepAccelerated(1, 0)) << "at the maximum nothing changes";
}

TEST(MValueNumber, TypedText)
{
    auto v = FromDefinition<IntValue>({});
    EXPECT_TRUE(v->SetText("12"));
    EXPECT_EQ(v->GetValue(), 12);
    // SetText returns whether the value changed. Text that does not parse, or parses to the
    // current value, leaves the value alone and returns false.
    EXPECT_FALSE(v->SetText("12")) << "the same number changes nothing";
    EXPECT_FALSE(v->SetText("abc"));
    EXPECT_FALSE(v->SetText(""));
    EXPECT_EQ(v->GetValue(), 12);
    EXPECT_TRUE(v->SetText("250"));
    EXPECT_EQ(v->GetValue(), 100) << "clamped";

    auto d = FromDefinition<DoubleValue>({{"format", "{0} ms"}});
    // Typed text is matched against the format pattern, so the unit must be present as written.
    EXPECT_TRUE(d->SetText("7.5 ms"));
    EXPECT_DOUBLE_EQ(d->GetValue(), 7.5);
    EXPECT_FALSE(d->SetText("7.5 s")) << "the pattern does not match";
    // Only the floating value's character filter accepts a decimal point.
    EXPECT_EQ(d->GetCharFilter().Accept(MChar(u'.')), true);
    EXPECT_EQ(v->GetCharFilter().Accept(MChar(u'.')), false);
}

TEST(MValueNumber, PositionsAndIndexes)
{
    auto v = FromDefinition<IntValue>({{"min", "-10"}, {"max", "10"}});
    // Every integer from -10 to 10 is counted, both ends included.
    EXPECT_EQ(v->GetCount(), 21);
    // Positions snap to the nearest value, halves up, below zero too.
    EXPECT_TRUE(v->SetPosition(0));
    EXPECT_EQ(v->GetValue(), -10);
    EXPECT_TRUE(v->SetPosition(0.25));
    EXPECT_EQ(v->GetValue(), -5);
    EXPECT_FALSE(v->SetPosition(0.26));
    EXPECT_EQ(v->GetValue(), -5) << "-4.8";
    // 0.275 × 20 - 10 = -4.5, which rounds up to -4, at position 6 / 20 = 0.3 and index 6.
    EXPECT_TRUE(v->SetPosition(0.275));
    EXPECT_EQ(v->GetValue(), -4) << "-4.5";
    EXPECT_DOUBLE_EQ(v->GetPosition(), 0.3);
    EXPECT_EQ(v->GetIndex(), 6);
    EXPECT_EQ(v->GetContentAtIndex(1).GetText().ToUTF8(), "-9");
    v->SetIndex(20);
    EXPECT_EQ(v->GetValue(), 10);
    EXPECT_EQ(v->GetContentAtIndex(0).GetText().ToUTF8(), "-10");
    EXPECT_EQ(v->GetContentAtPosition(0.5).GetText().ToUTF8(), "0");
    EXPECT_EQ(v->GetContentAtPosition(0.5).GetTextFlags(), 0x18);

    auto d = FromDefinition<DoubleValue>({});
    // With no discrete values, GetIndex reports 0 and SetIndex always lands on the minimum.
    EXPECT_EQ(d->GetCount(), 0) << "continuous";
    EXPECT_TRUE(d->SetPosition(0.125));
    EXPECT_DOUBLE_EQ(d->GetValue(), 12.5);
    EXPECT_EQ(d->GetIndex(), 0);
    d->SetIndex(7);
    EXPECT_DOUBLE_EQ(d->GetValue(), 0) << "no discrete values: index positions are 0";
    // Position 2 maps to 200. SetPosition reports a change from 0 even though the clamp brings the
    // value to 100.
    EXPECT_TRUE(d->SetPosition(2)) << "the assignment changed before the clamp";
    EXPECT_DOUBLE_EQ(d->GetValue(), 100);
    EXPECT_DOUBLE_EQ(d->GetPosition(), 1);
}

// Integer positions round to the nearest value, halves up, so both ends of a
// negative range are reached: adding 0.5 and truncating toward zero would
// give -49 at position 0.
TEST(MValueNumber, IntegerPositionsReachBothEndsOfASignedRange)
{
    // 0.125 gives -37.5, which rounds up to -37. 0.375 gives -12.5, which rounds up to -12, and
    // 0.625 gives 12.5, which rounds up to 13.
    const struct {
        double position;
        int value;
    } cases[] = {{0, -50}, {1, 50}, {0.5, 0}, {0.125, -37}, {0.375, -12}, {0.625, 13}};
    for (const auto& c : cases) {
        IntValue v(MValueBinding<int>(0), -50, 50);
        v.SetPosition(c.position);
        EXPECT_EQ(v.GetValue(), c.value) << c.position;
        // GetContentAtPosition rounds the same way as SetPosition, so its text matches the value
        // that was set.
        EXPECT_EQ(v.GetContentAtPosition(c.position).GetText().ToUTF8(), std::to_string(c.value))
            << c.position;
    }
}

TEST(MValueNumber, ZeroWidthRange)
{
    // A range holding one value clamps the start 7 to 5 and reports position 0, and no position or
    // step can move it.
    IntValue i(MValueBinding<int>(7), 5, 5);
    EXPECT_EQ(i.GetValue(), 5);
    EXPECT_EQ(i.GetPosition(), 0);
    EXPECT_EQ(i.GetCount(), 1);
    EXPECT_EQ(i.GetIndex(), 0);
    EXPECT_FALSE(i.SetPosition(0.7));
    EXPECT_FALSE(i.Step(10));
    EXPECT_EQ(i.GetInc(), 1);
    DoubleValue d(MValueBinding<double>(1.0), 2, 2);
    EXPECT_EQ(d.GetPosition(), 0);
    EXPECT_DOUBLE_EQ(d.GetValue(), 2);

    // A minimum above the maximum wins.
    auto crossed = FromDefinition<IntValue>({{"min", "10"}, {"max", "5"}, {"value", "7"}});
    // The definition leaves 7 unclamped; only the explicit Clamp moves it.
    crossed->Clamp();
    EXPECT_EQ(crossed->GetValue(), 10);
}

// Steps, positions and ranges near the storage type's limits saturate, then clamp:
// every result stays in the range (the sanitizer build reports any overflow).
template <typename V, typename T>
void ExpectStaysInRange(T min, T max)
{
    // T is deduced from the range ends. The value starts at 0 and then asks for steps as large as
    // the maximum.
    V v(MValueBinding<T>(T(0)), min, max);
    const auto inRange = [&](const char* what) {
        EXPECT_GE(v.GetValue(), min) << what;
        EXPECT_LE(v.GetValue(), max) << what;
        EXPECT_GE(v.GetPosition(), 0.0) << what;
        EXPECT_LE(v.GetPosition(), 1.0) << what;
    };
    v.SetIncrements(max, max);
    const int extremes[] = {INT32_MAX, INT32_MIN, 1, -1};
    // Each extreme step count runs plainly, then at level 62 and at the largest level, so
    // requested moves far exceed what the storage type holds.
    for (int steps : extremes) {
        v.Step(steps);
        inRange("Step");
        v.StepAccelerated(steps, 62);
        inRange("StepAccelerated");
        v.StepAccelerated(steps, INT32_MAX);
        inRange("StepAccelerated at a huge level");
    }
    v.SetPosition(1);
    EXPECT_EQ(v.GetValue(), max);
    v.SetPosition(0);
    EXPECT_EQ(v.GetValue(), min);
    // NaN is among the positions; like the others, it only has to leave the value and position in
    // range.
    const double positions[] = {0.5, 3, -3, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN()};
    for (double p : positions) {
        v.SetPosition(p);
        inRange("SetPosition");
        (void)v.GetContentAtPosition(p);
    }
    v.SetText("99999999999999999999999");
    inRange("SetText");
    v.SetText("-99999999999999999999999");
    inRange("SetText negative");
    // Restoring the default steps must still give a positive small step and a large step at least
    // as big, even for a range as wide as the type.
    v.SetDefaultIncrements();
    EXPECT_GT(v.GetInc(), 0);
    EXPECT_GE(v.GetMaxInc(), v.GetInc());
    (void)v.GetCount();
    (void)v.GetIndex();
}

TEST(MValueNumber, IntegersNearTheirLimitsStayInRange)
{
    ExpectStaysInRange<IntValue>(INT32_MIN, INT32_MAX);
    ExpectStaysInRange<IntValue>(INT32_MAX - 10, INT32_MAX);
    // INT16_MIN and INT16_MAX are ints, so the stored type short is named to match the binding the
    // helper builds.
    ExpectStaysInRange<Int16Value, short>(INT16_MIN, INT16_MAX);
    ExpectStaysInRange<Int16Value, short>(-5, INT16_MAX);
    ExpectStaysInRange<Int64Value, int64_t>(INT64_MIN, INT64_MAX);
    ExpectStaysInRange<Int64Value, int64_t>(INT64_MIN, INT64_MIN + 3);
    ExpectStaysInRange<FloatValue, float>(-std::numeric_limits<float>::max(),
                                          std::numeric_limits<float>::max());

    IntValue full(MValueBinding<int>(0), INT32_MIN, INT32_MAX);
    // INT32_MIN to INT32_MAX holds 2^32 values, so the count is capped at INT32_MAX.
    EXPECT_EQ(full.GetCount(), INT32_MAX) << "more values than an int counts";
    Int64Value wide(MValueBinding<int64_t>(int64_t(0)), 0, (int64_t(1) << 32) + 4);
    EXPECT_EQ(wide.GetCount(), 5) << "the 64-bit count keeps its low 32 bits";
    Int16Value typed(MValueBinding<short>(short(0)), -100, 100);
    typed.SetText("70000");
    EXPECT_EQ(typed.GetValue(), 100) << "a number beyond 16 bits is limited, not wrapped";
}

TEST(MValueNumber, SavedState)
{
    // id names the attribute, and the default 25 is what LoadAttribute falls back to when the
    // attribute is missing.
    auto v = FromDefinition<IntValue>({{"id", "level"}, {"default", "25"}});
    v->SetPosition(0.5);
    MXMLItem state(MString("state"));
    EXPECT_TRUE(v->SaveAttribute(state));
    EXPECT_EQ(state.GetAttribute(MString("level")).ToUTF8(), "50");

    state.SetAttribute(MString("level"), MString("250"));
    v->LoadAttribute(state);
    EXPECT_EQ(v->GetValue(), 250) << "a saved state is taken unclamped";
    state.SetAttribute(MString("level"), MString("x"));
    v->LoadAttribute(state);
    EXPECT_EQ(v->GetValue(), 250) << "text without a number changes nothing";
    state.RemoveAttribute(MString("level"));
    v->LoadAttribute(state);
    EXPECT_EQ(v->GetValue(), 25) << "no attribute: the default";

    auto d = FromDefinition<DoubleValue>({{"value", "0.25"}});
    // GetValueString writes a double with six decimals, and SetValueString reads a plain number
    // back.
    EXPECT_EQ(d->GetValueString().ToUTF8(), "0.250000");
    d->SetValueString("1.5");
    EXPECT_DOUBLE_EQ(d->GetValue(), 1.5);
    MXMLItem doubles(MString("state"));
    d->SaveAttribute(doubles);
    d->SetPosition(0);
    d->LoadAttribute(doubles);
    EXPECT_DOUBLE_EQ(d->GetValue(), 1.5);
}

TEST(MValueNumber, TextHookShowsItsTextAndTypingOnlyClamps)
{
    IntValue v(MValueBinding<int>(5), 0, 10);
    MString typed;
    // The hook supplies the shown text and receives typed text. SetText then reports true while
    // the value stays unchanged.
    v.SetTextHook([&](MValue&, const MString& text) {
        typed = text;
        return MString("hooked");
    });
    EXPECT_EQ(v.GetText().ToUTF8(), "hooked");
    EXPECT_EQ(v.GetContent().GetText().ToUTF8(), "hooked");
    // FormatText bypasses the hook and formats the number itself.
    EXPECT_EQ(v.FormatText().ToUTF8(), "5");
    EXPECT_TRUE(v.SetText("8"));
    EXPECT_EQ(typed.ToUTF8(), "8");
    EXPECT_EQ(v.GetValue(), 5) << "the hook, not the value, read the text";
}

TEST(MValueNumber, BoundToAVariable)
{
    int field = 150;
    // A pointer binding makes the variable the storage. The clamp in the constructor writes 100
    // into it, and 100 also becomes the default.
    IntValue v(MValueBinding<int>(&field), 0, 100);
    EXPECT_EQ(field, 100) << "the constructor clamps the bound variable";
    EXPECT_EQ(v.GetDefault(), 100);
    v.SetPosition(0.5);
    EXPECT_EQ(field, 50);
    EXPECT_EQ(v.GetValuePointer(), &field);

    // A self-holding binding writes through to the variable.
    EXPECT_TRUE(v.Assign(MValueBinding<int>(20)));
    EXPECT_EQ(field, 20);
    EXPECT_FALSE(v.Assign(MValueBinding<int>(20)));
    // Another variable rebinds; an empty binding returns to the value's own storage.
    int other = 70;
    EXPECT_TRUE(v.Assign(MValueBinding<int>(&other)));
    EXPECT_EQ(v.GetValue(), 70);
    EXPECT_FALSE(v.Assign(MValueBinding<int>(&other)));
    EXPECT_TRUE(v.Assign(MValueBinding<int>()));
    EXPECT_NE(v.GetValuePointer(), &other);
    v.SetPosition(1);
    EXPECT_EQ(other, 70);

    // Built from a null pointer, a value holds its own.
    IntValue unbound(MValueBinding<int>(static_cast<int*>(nullptr)), 0, 10);
    EXPECT_EQ(unbound.GetValue(), 0);
    EXPECT_TRUE(unbound.SetPosition(1));
    EXPECT_EQ(unbound.GetValue(), 10);
}

TEST(MValueStepDouble, KeepsTheValueOnItsGrid)
{
    // Typed values snap to the nearest multiple of 0.25, halves up, and then clamp. 0.375 is 1.5
    // steps and becomes 0.5, 99.9 becomes 100, and -1 is clamped to 0.
    const std::pair<double, double> cases[]
        = {{0.3, 0.25}, {0.375, 0.5}, {0.125, 0.25}, {99.9, 100}, {-1, 0}};
    for (const auto& [typed, kept] : cases) {
        MValueStepDouble v(MValueBinding<double>(0.0), 0.25, 0, 100);
        v.SetText(MString(typed));
        EXPECT_DOUBLE_EQ(v.GetValue(), kept) << typed;
    }
    MValueStepDouble v(MValueBinding<double>(0.0), 0.25, 0, 100);
    EXPECT_DOUBLE_EQ(v.GetInc(), 0.25);
    // The large step is ten times the grid step.
    EXPECT_DOUBLE_EQ(v.GetMaxInc(), 2.5);

    MValueStepDouble loaded;
    MXMLItem item(MString("value"));
    SetAttributes(item, {{"step", "0.5"}, {"value", "3.3"}});
    // step 0.5 sets the grid, and Clamp snaps the loaded 3.3, which is 6.6 steps, to 7 steps,
    // which is 3.5.
    loaded.LoadDefinition(item);
    loaded.Clamp();
    EXPECT_DOUBLE_EQ(loaded.GetValue(), 3.5);
    SetAttributes(item, {{"step", "0"}});
    loaded.LoadDefinition(item);
    loaded.Clamp();
    EXPECT_DOUBLE_EQ(loaded.GetValue(), 3.5) << "a zero step keeps the grid";
}

TEST(MValueIntWithSpecialValue0, LowestValueShowsItsWord)
{
    // Built from only a binding and a word, the value ranges from 1 to 100, and the minimum shows
    // the word instead of its number, both in its text and at index 0.
    MValueIntWithSpecialValue0 v(MValueBinding<int>(1), "Off");
    EXPECT_EQ(v.GetMin(), 1);
    EXPECT_EQ(v.GetMax(), 100);
    EXPECT_EQ(v.GetText().ToUTF8(), "Off");
    EXPECT_EQ(v.GetContentAtIndex(0).GetText().ToUTF8(), "Off");
    EXPECT_EQ(v.GetContentAtIndex(1).GetText().ToUTF8(), "2");
    v.Step(1);
    EXPECT_EQ(v.GetText().ToUTF8(), "2");
}
