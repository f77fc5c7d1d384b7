/*
 * Checks every envelope item kind of MEnvelopeComputer against expected values and slopes parsed
 * from an oracle script's output, and the kinds against each other. Kinds() maps each oracle kind
 * name to the C++ kinds that must reproduce it, each with a factory that builds an item from the
 * eight parameters of an oracle line. Oracle() parses that output once into OracleCase records,
 * which the parametrized tests walk under both SIMD paths, comparing GetValue, the one-sided
 * derivatives and Fill into double and float buffers. The plain tests pin SSE bit equality across
 * paths, step counts, boundary cases, cloning, empty fills and run lengths at extreme arguments.
 */
#include "audio/envelope/MEnvelopeItems.h"

#include "tests/audio/envelope/OracleNumbers.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/SimdPath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using Item = MEnvelopeComputer::Item;
using ItemPointer = std::unique_ptr<Item>;
using P = MPointDouble;

// The eight parameters of an oracle line (see envelope_oracle.py).
using Parameters = std::array<double, 8>;

// One C++ item kind tested for an oracle kind; several Kinds can answer the same oracle kind, so a
// plain kind and its SSE variant are held to the same expected values.
struct Kind {
    const char* name; // the C++ kind, for messages
    std::function<ItemPointer(const Parameters&)> make;
    // When set, both slopes must lie within 1e-9 times max(1, |left|); when clear, within 1e-4
    // times that, for kinds whose derivative is a difference over 1e-10.
    bool exactDerivative;
    // Per-sample library calls (powers, remainders, sines) allow 1e-9.
    bool libraryCalls = false;
};

// Reads a[0..3] as the end points (x1, y1), (x2, y2) and a[4] as the curvature c; a[5..7] are not
// read.
template <typename T>
std::function<ItemPointer(const Parameters&)> FromCurvature()
{
    return [](const Parameters& a) { return std::make_unique<T>(P(a[0], a[1]), P(a[2], a[3]), a[4]); };
}
// Passes a[4] and a[5] as the two numbers after the end points; the Bezier, BezierSSE, Cubic and
// CubicSSE entries share this factory, so an oracle line for each must order those two numbers
// alike.
template <typename T>
std::function<ItemPointer(const Parameters&)> FromSlopes()
{
    return [](const Parameters& a) { return std::make_unique<T>(P(a[0], a[1]), P(a[2], a[3]), a[4], a[5]); };
}
// Three points (a[0], a[1]), (a[2], a[3]), (a[4], a[5]) for the three-point constructors of
// ItemBezier and ItemBezierSSE; a[6] and a[7] are not read.
template <typename T>
std::function<ItemPointer(const Parameters&)> FromThreePoints()
{
    return
        [](const Parameters& a) { return std::make_unique<T>(P(a[0], a[1]), P(a[2], a[3]), P(a[4], a[5])); };
}

// The C++ kinds checked against each oracle kind: the plain kind and its SSE
// variant evaluate the same curve.
const std::map<std::string, std::vector<Kind>>& Kinds()
{
    using C = MEnvelopeComputer;
    // Built once on first call. Constant takes a[2] as its first argument, the End (EveryKind
    // shows End = 1.25 for ItemConstant(1.25, 0.5)), and a[1] as its second. CubicSSE drops
    // exactDerivative although Cubic keeps it, so its slopes get the looser 1e-4 tolerance. Kinds
    // with a single entry have no SSE form checked here.
    static const std::map<std::string, std::vector<Kind>> kinds = {
        {"Constant",
         {{"Constant", [](const Parameters& a) { return std::make_unique<C::ItemConstant>(a[2], a[1]); },
           true}}},
        {"Stairs", {{"Stairs", FromCurvature<C::ItemStairs>(), true}}},
        {"Pulses", {{"Pulses", FromCurvature<C::ItemPulses>(), true}}},
        {"Saw", {{"Saw", FromCurvature<C::ItemSaw>(), false, true}}},
        {"Triangles", {{"Triangles", FromCurvature<C::ItemTriangles>(), false, true}}},
        {"Sines", {{"Sines", FromCurvature<C::ItemSines>(), false, true}}},
        {"Linear",
         {{"Linear",
           [](const Parameters& a) { return std::make_unique<C::ItemLinear>(a[0], a[1], a[2], a[3]); },
           true}}},
        {"Quadratic",
         {{"Quadratic", FromCurvature<C::ItemQuadratic>(), true},
          {"QuadraticSSE", FromCurvature<C::ItemQuadraticSSE>(), true}}},
        {"FourthOrder",
         {{"FourthOrder", FromCurvature<C::ItemFourthOrder>(), true},
          {"FourthOrderSSE", FromCurvature<C::ItemFourthOrderSSE>(), true}}},
        {"Double", {{"Double", FromCurvature<C::ItemDouble>(), false}}},
        {"Bezier",
         {{"Bezier", FromSlopes<C::ItemBezier>(), false},
          {"BezierSSE", FromSlopes<C::ItemBezierSSE>(), false}}},
        {"Bezier3",
         {{"Bezier3", FromThreePoints<C::ItemBezier>(), false},
          {"Bezier3SSE", FromThreePoints<C::ItemBezierSSE>(), false}}},
        {"Exponencial", {{"Exponencial", FromCurvature<C::ItemExponencial>(), false, true}}},
        {"Cubic",
         {{"Cubic", FromSlopes<C::ItemCubic>(), true}, {"CubicSSE", FromSlopes<C::ItemCubicSSE>(), false}}},
    };
    return kinds;
}

// One oracle line: kind and source words, then eight parameters up to the first '|', x, y pairs up
// to the second '|', and x, left slope, right slope triples after it.
struct OracleCase {
    std::string kind, source;
    Parameters parameters {};
    std::vector<std::pair<double, double>> values; // x, y
    struct Slope {
        double x, left, right;
    };
    std::vector<Slope> slopes;
    // The largest expected magnitude: the scale of the relative tolerances.
    double scale = 0;
};

// The static initializer runs the script on the first call only, so every test and both SIMD
// instantiations share one parse of its output.
const std::vector<OracleCase>& Oracle()
{
    static const std::vector<OracleCase> cases = [] {
        std::istringstream text(test::RunPythonScript("audio/envelope/envelope_oracle.py", {"20261213"}));
        std::vector<OracleCase> result;
        for (std::string line; std::getline(text, line);) {
            // The head runs up to the first bar; bar2 is searched from just past bar1, so the
            // value section lies strictly between the two bars.
            const size_t bar1 = line.find('|'), bar2 = line.find('|', bar1 + 1);
            OracleCase c;
            std::istringstream head(line.substr(0, bar1));
            // Reads the kind name, the source word, then exactly eight numbers into parameters,
            // which start zeroed by their brace initializer.
            head >> c.kind >> c.source;
            for (double& a : c.parameters)
                head >> a;
            const std::vector<double> values = test::OracleNumbers(line.substr(bar1 + 1, bar2 - bar1 - 1));
            // Numbers are taken two at a time; an odd trailing number is dropped. The scale
            // follows the largest |y|, e.g. values 0.3, -2.5 and 1 give a scale of 2.5.
            for (size_t i = 0; i + 1 < values.size(); i += 2) {
                c.values.emplace_back(values[i], values[i + 1]);
                c.scale = std::max(c.scale, std::fabs(values[i + 1]));
            }
            const std::vector<double> slopes = test::OracleNumbers(line.substr(bar2 + 1));
            // Taken three at a time; one or two leftover numbers are dropped.
            for (size_t i = 0; i + 2 < slopes.size(); i += 3)
                c.slopes.push_back({slopes[i], slopes[i + 1], slopes[i + 2]});
            // The floor of 1e-3 keeps tolerances above zero when every expected y is near 0: a
            // plain kind then still allows 1e-12 × 1e-3 = 1e-15.
            c.scale = std::max(c.scale, 1e-3);
            result.push_back(c);
        }
        return result;
    }();
    return cases;
}

// Precision 17 prints each parameter with enough digits to read back as the same double, so a
// failing case can be rebuilt exactly from its message.
std::string Describe(const OracleCase& c, const Kind& kind)
{
    std::ostringstream s;
    s.precision(17);
    s << kind.name << " (" << c.source << ") with";
    for (double a : c.parameters)
        s << ' ' << a;
    return s.str();
}

// Every kind of the family, built once over a segment from (0.25, -0.5) to
// (1.25, 0.75).
std::vector<std::pair<std::string, ItemPointer>> EveryKind()
{
    using C = MEnvelopeComputer;
    // Every kind except Constant spans p1 to p2, so each End is 1.25, the value the empty-fill
    // test expects; Constant gets 1.25 as its first argument for the same End.
    const P p1(0.25, -0.5), p2(1.25, 0.75);
    std::vector<std::pair<std::string, ItemPointer>> items;
    items.emplace_back("Constant", std::make_unique<C::ItemConstant>(1.25, 0.5));
    items.emplace_back("Stairs", std::make_unique<C::ItemStairs>(p1, p2, 0.4));
    items.emplace_back("Pulses", std::make_unique<C::ItemPulses>(p1, p2, 0.4));
    items.emplace_back("Saw", std::make_unique<C::ItemSaw>(p1, p2, 0.4));
    items.emplace_back("Triangles", std::make_unique<C::ItemTriangles>(p1, p2, 0.4));
    items.emplace_back("Sines", std::make_unique<C::ItemSines>(p1, p2, 0.4));
    items.emplace_back("Linear", std::make_unique<C::ItemLinear>(p1.x, p1.y, p2.x, p2.y));
    items.emplace_back("Quadratic", std::make_unique<C::ItemQuadratic>(p1, p2, 0.4));
    // FourthOrder and its SSE form get c = -0.4, the negative side that the reflection identity
    // below covers.
    items.emplace_back("FourthOrder", std::make_unique<C::ItemFourthOrder>(p1, p2, -0.4));
    items.emplace_back("Double", std::make_unique<C::ItemDouble>(p1, p2, 0.4));
    items.emplace_back("Bezier", std::make_unique<C::ItemBezier>(p1, p2, 0.3, 0.4));
    items.emplace_back("Exponencial", std::make_unique<C::ItemExponencial>(p1, p2, 0.4));
    items.emplace_back("Cubic", std::make_unique<C::ItemCubic>(p1, p2, 1.5, -2.0));
    items.emplace_back("QuadraticSSE", std::make_unique<C::ItemQuadraticSSE>(p1, p2, 0.4));
    items.emplace_back("FourthOrderSSE", std::make_unique<C::ItemFourthOrderSSE>(p1, p2, -0.4));
    // BezierSSE uses its three-point constructor with the control point (0.5, 1.0), unlike
    // Bezier's two-number form above.
    items.emplace_back("BezierSSE", std::make_unique<C::ItemBezierSSE>(P(0.25, -0.5), P(0.5, 1.0), p2));
    items.emplace_back("CubicSSE", std::make_unique<C::ItemCubicSSE>(p1, p2, 1.5, -2.0));
    return items;
}

// path_ is built from GetParam before each test body runs, so the whole TEST_P runs with the SIMD
// flag that its instantiation selects.
class MEnvelopeItemsPaths : public testing::TestWithParam<bool> {
protected:
    test::SimdPath path_ {GetParam()};
};

// Runs each MEnvelopeItemsPaths test twice, with false and true, named by test::SimdPathName.
INSTANTIATE_TEST_SUITE_P(BothPaths, MEnvelopeItemsPaths, testing::Bool(), test::SimdPathName);

} // namespace

TEST_P(MEnvelopeItemsPaths, ValuesAndSlopesMatchTheOracle)
{
    // Demands more than 200 cases so that a script giving little or no output fails here instead
    // of passing with nothing compared.
    ASSERT_GT(Oracle().size(), 200u);
    for (const OracleCase& c : Oracle())
        for (const Kind& kind : Kinds().at(c.kind)) {
            const ItemPointer item = kind.make(c.parameters);
            // Tolerances scale with the case: a scale of 2 allows 2e-12 for a plain kind and 2e-9
            // for one with per-sample library calls.
            const double tolerance = (kind.libraryCalls ? 1e-9 : 1e-12) * c.scale;
            for (const auto& [x, y] : c.values)
                ASSERT_NEAR(item->GetValue(x), y, tolerance) << Describe(c, kind) << " at x = " << x;
            for (const OracleCase::Slope& s : c.slopes) {
                // An exact slope is a polynomial's derivative; a numeric one
                // is a difference over 1e-10.
                const double slopeTolerance = kind.exactDerivative ? 1e-9 * std::max(1.0, std::fabs(s.left))
                                                                   : 1e-4 * std::max(1.0, std::fabs(s.left));
                // Both sides share the tolerance built from the left slope: a left slope of 3 with
                // an exact derivative allows 3e-9 on the left and on the right.
                EXPECT_NEAR(item->GetLeftDerivative(s.x), s.left, slopeTolerance)
                    << Describe(c, kind) << " at x = " << s.x;
                EXPECT_NEAR(item->GetRightDerivative(s.x), s.right, slopeTolerance)
                    << Describe(c, kind) << " at x = " << s.x;
            }
        }
}

// Fill writes GetValue at x + k dx, on a grid of exact sums (x and dx are
// multiples of 2^-12 and 2^-20), except next to a jump of the curve.
TEST_P(MEnvelopeItemsPaths, FillsFollowGetValue)
{
    for (const OracleCase& c : Oracle()) {
        // Only cases from the "formula" source are filled; the others take part in the value and
        // slope test alone.
        if (c.source != "formula")
            continue;
        for (const Kind& kind : Kinds().at(c.kind)) {
            const ItemPointer item = kind.make(c.parameters);
            // The fill grid is drawn from the oracle's first and last x, so it stays inside the
            // sampled range.
            const double x1 = c.values.front().first, x2 = c.values.back().first;
            // x is rounded down to a multiple of 2^-12 and dx up to a multiple of 2^-20 near a
            // thousandth of the span, so x + k dx is exact. E.g. x1 = 0.3, x2 = 1.3: x = 1228/4096
            // ≈ 0.29980, dx = 1049/1048576 ≈ 0.0010004, n = 999.
            const double x = std::floor(x1 * 4096) / 4096;
            const double dx = std::ceil((x2 - x) / 1000 * 1048576) / 1048576;
            // Truncation keeps the last sample, x + (n - 1) dx, below x2.
            const int n = int((x2 - x) / dx);
            // One slot past n holds the sentinel -7, which must survive each Fill to prove that
            // exactly n samples were written.
            std::vector<double> doubles(n + 1, -7.0);
            std::vector<float> floats(n + 1, -7.0f);
            item->Fill(doubles.data(), x, dx, n);
            item->Fill(floats.data(), x, dx, n);
            ASSERT_EQ(doubles[n], -7.0) << Describe(c, kind) << ": wrote past n samples";
            ASSERT_EQ(floats[n], -7.0f) << Describe(c, kind) << ": wrote past n samples";
            for (int k = 0; k < n; ++k) {
                const double at = x + k * dx;
                const double expected = item->GetValue(at);
                // Samples where the curve moves more than 1e-6 of the scale between x - 1e-9 and x
                // + 1e-9 are skipped: at a step a fill and GetValue may take different sides, as
                // EdgeCases shows for Stairs and Pulses.
                const double jump = std::fabs(item->GetValue(at + 1e-9) - item->GetValue(at - 1e-9));
                if (jump > 1e-6 * c.scale)
                    continue;
                // Linear adds its step sample by sample.
                ASSERT_NEAR(doubles[k], expected, 1e-12 * c.scale) << Describe(c, kind) << " sample " << k;
                // Float samples may differ by one float rounding, 1e-7 relative, plus a small
                // absolute term so values near zero still pass.
                ASSERT_NEAR(floats[k], expected, 1e-7 * std::fabs(expected) + 1e-12 * c.scale)
                    << Describe(c, kind) << " float sample " << k;
            }
        }
    }
}

// The SSE kinds fill through their kernels; over long fills they give their
// plain kind's values within double rounding, whatever the SIMD flags.
TEST_P(MEnvelopeItemsPaths, SseKindsEqualTheirPlainKinds)
{
    using C = MEnvelopeComputer;
    // A segment with falling y, unlike the rising segments of EveryKind.
    const P p1(0.125, 0.9), p2(0.875, -0.35);
    struct Pair {
        const char* name;
        ItemPointer plain, sse;
    };
    // Each pair builds a plain kind and its SSE form from identical arguments, so any difference
    // comes from the evaluation alone.
    Pair pairs[] = {
        {"Quadratic", std::make_unique<C::ItemQuadratic>(p1, p2, 0.7),
         std::make_unique<C::ItemQuadraticSSE>(p1, p2, 0.7)},
        {"FourthOrder +c", std::make_unique<C::ItemFourthOrder>(p1, p2, 0.7),
         std::make_unique<C::ItemFourthOrderSSE>(p1, p2, 0.7)},
        {"FourthOrder -c", std::make_unique<C::ItemFourthOrder>(p1, p2, -0.7),
         std::make_unique<C::ItemFourthOrderSSE>(p1, p2, -0.7)},
        {"Bezier", std::make_unique<C::ItemBezier>(p1, p2, -0.6, 0.7),
         std::make_unique<C::ItemBezierSSE>(p1, p2, -0.6, 0.7)},
        {"Bezier linear in t", std::make_unique<C::ItemBezier>(p1, p2, 0.0, 0.7),
         std::make_unique<C::ItemBezierSSE>(p1, p2, 0.0, 0.7)},
        {"Bezier three points", std::make_unique<C::ItemBezier>(p1, P(0.7, 2.0), p2),
         std::make_unique<C::ItemBezierSSE>(p1, P(0.7, 2.0), p2)},
        {"Cubic", std::make_unique<C::ItemCubic>(p1, p2, 2.5, -1.0),
         std::make_unique<C::ItemCubicSSE>(p1, p2, 2.5, -1.0)},
    };
    // 8192 samples over exactly the span: dx = 0.75 / 8192 is exact in binary and the last sample
    // lies one step before p2.x.
    constexpr int n = 8192;
    const double x = p1.x, dx = (p2.x - p1.x) / n;
    for (const Pair& pair : pairs) {
        std::vector<double> plain(n), sse(n);
        std::vector<float> plainFloat(n), sseFloat(n);
        pair.plain->Fill(plain.data(), x, dx, n);
        pair.sse->Fill(sse.data(), x, dx, n);
        pair.plain->Fill(plainFloat.data(), x, dx, n);
        pair.sse->Fill(sseFloat.data(), x, dx, n);
        for (int k = 0; k < n; ++k) {
            // The SSE fill must match the plain fill within 1e-14 relative, plus 1e-15 absolute
            // where the value crosses zero.
            ASSERT_NEAR(sse[k], plain[k], 1e-14 * std::fabs(plain[k]) + 1e-15)
                << pair.name << " sample " << k;
            // The SSE float fill must equal its own double fill rounded to float, bit for bit.
            ASSERT_EQ(sseFloat[k], float(sse[k])) << pair.name << " float sample " << k;
            // 1.2e-7 is just above float epsilon, so the two float fills may differ by about one
            // float rounding.
            ASSERT_NEAR(sseFloat[k], plainFloat[k], 1.2e-7 * std::fabs(plainFloat[k]))
                << pair.name << " sample " << k;
        }
        // GetValue of the SSE kinds is checked too, at the first sample and three points inside.
        for (double at : {x, 0.3, 0.5, 0.77})
            EXPECT_NEAR(pair.sse->GetValue(at), pair.plain->GetValue(at),
                        1e-14 * std::fabs(pair.plain->GetValue(at)))
                << pair.name << " at " << at;
    }
}

// The SSE kinds give the same bits with the SSE2 flag set or clear, also on a
// grid whose sums round and over a count that leaves a tail after the blocks
// of four.
TEST(MEnvelopeItems, SseKindsGiveTheSameBitsOnBothPaths)
{
    using C = MEnvelopeComputer;
    // dx = 1.2 / 1000 is not exact in binary, so the grid's sums round and both paths must round
    // them alike.
    const P p1(0.1, 0.9), p2(1.3, -0.35);
    const ItemPointer items[] = {
        std::make_unique<C::ItemQuadraticSSE>(p1, p2, 0.7),
        std::make_unique<C::ItemFourthOrderSSE>(p1, p2, -0.7),
        std::make_unique<C::ItemBezierSSE>(p1, p2, -0.6, 0.7),
        std::make_unique<C::ItemCubicSSE>(p1, p2, 2.5, -1.0),
    };
    // 1027 samples are 256 blocks of four and a tail of three, so the tail code runs on both
    // paths.
    constexpr int n = 1027;
    const double dx = (p2.x - p1.x) / 1000;
    for (const ItemPointer& item : items) {
        std::vector<double> doubles[2];
        std::vector<float> floats[2];
        // Each pass of the loop holds its own SimdPath: the first fills run with the SSE2 flag
        // clear, the second with it set.
        for (bool simd : {false, true}) {
            const test::SimdPath path(simd);
            // The bool indexes the arrays, 0 for the flag clear and 1 for it set; n + 1 slots
            // leave a sentinel after the fill.
            doubles[simd].assign(n + 1, -7.0);
            floats[simd].assign(n + 1, -7.0f);
            item->Fill(doubles[simd].data(), p1.x, dx, n);
            item->Fill(floats[simd].data(), p1.x, dx, n);
        }
        // typeid names are implementation defined; they serve only in failure messages.
        const char* name = typeid(*item).name();
        EXPECT_EQ(doubles[0], doubles[1]) << name;
        EXPECT_EQ(floats[0], floats[1]) << name;
        EXPECT_EQ(doubles[1][n], -7.0) << name << ": wrote past n samples";
        // The last sample of the fill must agree with GetValue at the same x within 1e-14, tying
        // the kernel to the single-value path.
        EXPECT_NEAR(doubles[1][n - 1], item->GetValue(p1.x + (n - 1) * dx), 1e-14) << name;
    }
}

// 64 c² is never exactly a half for a double c: the cases lie one rounding
// on either side of 0.5, 1.5 and 2.5.
TEST(MEnvelopeItems, StepCounts)
{
    struct Case {
        double c;
        int steps;
    } cases[] = {
        {0, 1},
        {0.01, 1},
        {0.08838834764831843, 1},
        {0.08838834764831845, 1},
        {0.15309310892394862, 1},
        {0.15309310892394865, 2},
        {0.1976423537605237, 2},
        {0.19764235376052372, 3},
        {-0.19764235376052372, 3},
        {0.5, 16},
        {-0.5, 16},
        {1, 64},
        {-1, 64},
    };
    // Counts follow 64 c²: c = 0.5 gives 16, c = 1 gives 64, and -c gives the same as c. Values
    // below 1.5, even 0 and 0.01, give 1, and the cases show the count moving from 1 to 2 and from
    // 2 to 3 across 1.5 and 2.5.
    for (const Case& c : cases)
        EXPECT_EQ(MEnvelopeComputer::GetStepCount(c.c), c.steps) << "c = " << c.c;
}

// The boundary and direction cases of the family: a value by GetValue (at
// sample -1) or sample k of a fill from x with step dx.
TEST(MEnvelopeItems, EdgeCases)
{
    using C = MEnvelopeComputer;
    const P origin(0, 0), one(1, 1);
    struct Case {
        const char* what;
        std::function<ItemPointer()> make;
        double x, dx;
        int sample;
        double expected;
    } cases[] = {
        // 16 steps of width 1/16: x = 1/16 is sample 4 of a fill from 0 by 1/64.
        {"a stairs fill keeps the earlier step on a boundary",
         [&] { return std::make_unique<C::ItemStairs>(origin, one, 0.5); }, 0, 1.0 / 64, 4, 0},
        {"stairs GetValue takes the next step on a boundary",
         [&] { return std::make_unique<C::ItemStairs>(origin, one, 0.5); }, 1.0 / 16, 0, -1, 1.0 / 16},
        {"the stairs fill changes step after the boundary",
         [&] { return std::make_unique<C::ItemStairs>(origin, one, 0.5); }, 0, 1.0 / 64, 5, 1.0 / 16},
        {"stairs stay below y2 just before x2",
         [&] { return std::make_unique<C::ItemStairs>(origin, one, 0.5); }, std::nextafter(1.0, 0.0), 0, -1,
         15.0 / 16},
        {"stairs with a rounding step index stay below y2",
         [&] { return std::make_unique<C::ItemStairs>(P(0.17, 0), P(0.5, 1), 0.25); },
         std::nextafter(0.5, 0.0), 0, -1, 3.0 / 4},
        {"a pulses fill keeps the earlier level on a boundary",
         [&] { return std::make_unique<C::ItemPulses>(origin, one, 0.5); }, 0, 1.0 / 128, 4, 1},
        {"pulses GetValue takes the next level on a boundary",
         [&] { return std::make_unique<C::ItemPulses>(origin, one, 0.5); }, 1.0 / 32, 0, -1, 0},
        {"pulses with c = 0 start at y1", [&] { return std::make_unique<C::ItemPulses>(origin, one, 0.0); },
         0.1, 0, -1, 0},
        {"pulses with c = 0 alternate once",
         [&] { return std::make_unique<C::ItemPulses>(origin, one, 0.0); }, 0.6, 0, -1, 1},
        {"pulses with c > 0 start at y2", [&] { return std::make_unique<C::ItemPulses>(origin, one, 0.2); },
         0.0, 0, -1, 1},
        {"pulses with c < 0 start at y1", [&] { return std::make_unique<C::ItemPulses>(origin, one, -0.2); },
         0.0, 0, -1, 0},
        {"saw starts at y1", [&] { return std::make_unique<C::ItemSaw>(origin, one, 0.5); }, 0, 0, -1, 0},
        {"saw starts again at x2", [&] { return std::make_unique<C::ItemSaw>(origin, one, 0.5); }, 1, 0, -1,
         0},
        {"saw with c < 0 starts at y2", [&] { return std::make_unique<C::ItemSaw>(origin, one, -0.5); }, 0, 0,
         -1, 1},
        {"saw with c < 0 falls towards y1", [&] { return std::make_unique<C::ItemSaw>(origin, one, -0.5); },
         1.0 / 32, 0, -1, 0.5},
        {"triangles start at y1", [&] { return std::make_unique<C::ItemTriangles>(origin, one, 0.5); }, 0, 0,
         -1, 0},
        {"triangles end at y2", [&] { return std::make_unique<C::ItemTriangles>(origin, one, 0.5); }, 1, 0,
         -1, 1},
        {"triangles with c < 0 start at y2",
         [&] { return std::make_unique<C::ItemTriangles>(origin, one, -0.5); }, 0, 0, -1, 1},
        {"triangles with c < 0 end at y1",
         [&] { return std::make_unique<C::ItemTriangles>(origin, one, -0.5); }, 1, 0, -1, 0},
        {"sines start at y1", [&] { return std::make_unique<C::ItemSines>(origin, one, 0.5); }, 0, 0, -1, 0},
        {"sines end at y2", [&] { return std::make_unique<C::ItemSines>(origin, one, 0.5); }, 1, 0, -1, 1},
        {"sines with c < 0 start at y2", [&] { return std::make_unique<C::ItemSines>(origin, one, -0.5); }, 0,
         0, -1, 1},
        {"sines with c < 0 end at y1", [&] { return std::make_unique<C::ItemSines>(origin, one, -0.5); }, 1,
         0, -1, 0},
        // ax = -cx: below 1e-10 x is linear in t; y = -t² + 2t.
        {"a bezier with vanishing ax before x1",
         [&] { return std::make_unique<C::ItemBezier>(origin, one, 1e-12, 1.0); }, -0.01, 0, -1, -0.0201},
        {"a bezier with vanishing ax after x2",
         [&] { return std::make_unique<C::ItemBezierSSE>(origin, one, 1e-12, 1.0); }, 1.01, 0, -1, 0.9999},
        {"the same fill before x1",
         [&] { return std::make_unique<C::ItemBezierSSE>(origin, one, 1e-12, 1.0); }, -0.02, 0.01, 1,
         -0.0201},
        // The control point above x2: the radicand is negative after x2.
        {"a bezier past its x range clamps the radicand",
         [&] { return std::make_unique<C::ItemBezier>(origin, one, 1.0, 0.5); }, 1.001, 0, -1, 1},
        {"the SSE fill clamps it too",
         [&] { return std::make_unique<C::ItemBezierSSE>(origin, one, 1.0, 0.5); }, 0.999, 0.001, 2, 1},
        {"a bezier before its x range clamps the radicand",
         [&] { return std::make_unique<C::ItemBezier>(origin, one, -1.0, 0.5); }, -0.001, 0, -1, 0},
        // E = exp(3) ≈ 20.09 and exp(-3) ≈ 0.0498.
        {"exponencial with c = 1", [&] { return std::make_unique<C::ItemExponencial>(origin, one, 1.0); },
         0.5, 0, -1, 4.4747383576293487e-08},
        {"exponencial with c = -1", [&] { return std::make_unique<C::ItemExponencial>(origin, one, -1.0); },
         1e-6, 0, -1, 0.99999919266417159},
        {"exponencial past x2 clamps at y2",
         [&] { return std::make_unique<C::ItemExponencial>(origin, one, 1.0); }, 1.01, 0, -1, 1},
        {"exponencial past x2 with c = -1",
         [&] { return std::make_unique<C::ItemExponencial>(P(0, 2), P(2, 4), -1.0); }, 2.5, 0, -1, 4},
        {"exponencial before x1 stays at y1",
         [&] { return std::make_unique<C::ItemExponencial>(P(0, 2), P(2, 4), 0.6); }, -0.5, 0, -1, 2},
        {"a double curve passes its middle point",
         [&] { return std::make_unique<C::ItemDouble>(P(0, 1), P(2, 3), 0.8); }, 1, 0, -1, 2},
        {"the double fill takes the middle from the first quartic",
         [&] { return std::make_unique<C::ItemDouble>(P(0, 1), P(2, 3), 0.8); }, 0, 0.25, 4, 2},
    };
    for (const Case& c : cases) {
        const ItemPointer item = c.make();
        double value;
        // A negative sample means the case checks GetValue at x; a sample k checks the last of k +
        // 1 values filled from x by dx.
        if (c.sample < 0) {
            value = item->GetValue(c.x);
        } else {
            std::vector<double> samples(c.sample + 1);
            // Exactly sample + 1 values are filled, so the checked value is the last one written.
            item->Fill(samples.data(), c.x, c.dx, c.sample + 1);
            value = samples[c.sample];
        }
        EXPECT_NEAR(value, c.expected, 1e-12) << c.what;
    }
}

TEST(MEnvelopeItems, ClonesEvaluateExactlyLikeTheirSource)
{
    // The base Item clones to null; every kind of the family must return a real clone.
    EXPECT_EQ(Item().Clone(), nullptr);
    for (const auto& [name, item] : EveryKind()) {
        // An End of 7.5, away from p2.x, shows that Clone copies End instead of taking it from the
        // points again.
        item->End = 7.5; // a chain may cut an item short
        const ItemPointer clone = item->Clone();
        ASSERT_NE(clone, nullptr) << name;
        EXPECT_EQ(typeid(*clone), typeid(*item)) << name;
        EXPECT_EQ(clone->End, 7.5) << name;
        // From 0.2 to just below 1.3 in steps of 0.0137, the x values cover a little before p1.x =
        // 0.25 and after p2.x = 1.25, so extrapolation is compared too.
        for (double x = 0.2; x < 1.3; x += 0.0137) {
            EXPECT_EQ(clone->GetValue(x), item->GetValue(x)) << name << " at " << x;
            EXPECT_EQ(clone->GetLeftDerivative(x), item->GetLeftDerivative(x)) << name << " at " << x;
            EXPECT_EQ(clone->GetRightDerivative(x), item->GetRightDerivative(x)) << name << " at " << x;
        }
        // 300 samples from 0.2 by 0.0037 reach 0.2 + 299 × 0.0037 ≈ 1.306, past the segment's end.
        std::vector<double> a(300), b(300);
        item->Fill(a.data(), 0.2, 0.0037, 300);
        clone->Fill(b.data(), 0.2, 0.0037, 300);
        EXPECT_EQ(a, b) << name;
    }
}

TEST(MEnvelopeItems, EndIsTheSecondPointAndEmptyFillsWriteNothing)
{
    Item base;
    // The base Item evaluates to 0 and, below, fills nothing.
    EXPECT_EQ(base.GetValue(0.5), 0);
    for (const auto& [name, item] : EveryKind()) {
        EXPECT_EQ(item->End, 1.25) << name;
        std::vector<double> doubles(4, -7.0);
        std::vector<float> floats(4, -7.0f);
        // A count of zero and a negative count must both leave the buffers untouched, in double
        // and in float.
        for (int n : {0, -3}) {
            item->Fill(doubles.data(), 0.3, 0.01, n);
            item->Fill(floats.data(), 0.3, 0.01, n);
        }
        EXPECT_EQ(doubles, std::vector<double>(4, -7.0)) << name;
        EXPECT_EQ(floats, std::vector<float>(4, -7.0f)) << name;
    }
    std::vector<double> untouched(3, -7.0);
    base.Fill(untouched.data(), 0, 1, 3);
    EXPECT_EQ(untouched, std::vector<double>(3, -7.0));
}

// g_c(u) = 1 - g_(-c)(1 - u) for c <= 0, and c = 0 is the straight line of
// the fourth-order and the exponential kinds.
TEST(MEnvelopeItems, FourthOrderReflectionAndStraightLines)
{
    using C = MEnvelopeComputer;
    const P p1(0.2, -0.4), p2(0.9, 1.1);
    // For each negative c, the curve at fraction u matches the unit curve of -c reflected: y = y1
    // + (y2 - y1)(1 - g(1 - u)). E.g. c = -0.25, u = 0.25 gives x = 0.375 and y = -0.4 + 1.5 (1 -
    // g(0.75)).
    for (double c : {-1.0, -0.6, -0.25, -1e-3}) {
        const C::ItemFourthOrder curve(p1, p2, c), unit(P(0, 0), P(1, 1), -c);
        // u steps by 1/64, exact in binary, so the loop reaches u = 1 exactly and checks both
        // ends.
        for (double u = 0; u <= 1; u += 1.0 / 64) {
            const double x = p1.x + (p2.x - p1.x) * u;
            EXPECT_NEAR(curve.GetValue(x), p1.y + (p2.y - p1.y) * (1 - unit.GetValue(1 - u)), 1e-13)
                << "c = " << c << " u = " << u;
        }
    }
    // With c = 0 the fourth-order and exponential kinds must equal this straight line within
    // 1e-14.
    const C::ItemLinear line(p1.x, p1.y, p2.x, p2.y);
    const C::ItemFourthOrder quartic(p1, p2, 0.0);
    const C::ItemExponencial exponential(p1, p2, 0.0);
    for (double x = p1.x; x <= p2.x; x += 0.01) {
        EXPECT_NEAR(quartic.GetValue(x), line.GetValue(x), 1e-14) << x;
        EXPECT_NEAR(exponential.GetValue(x), line.GetValue(x), 1e-14) << x;
    }
}

// Run lengths far from x1, with a step far below the resolution of x, or with
// dx <= 0, stay in range: every sample gets the value of the step at x.
TEST(MEnvelopeItems, RunLengthsStayInRange)
{
    using C = MEnvelopeComputer;
    // With c = 1 stairs and pulses have 64 steps (see StepCounts), so a single step is 1/64 wide.
    const C::ItemStairs stairs(P(0, 0), P(1, 1), 1.0);
    const C::ItemPulses pulses(P(0, 0), P(1, 1), 1.0);
    const C::ItemDouble twoHalves(P(0, 0), P(1, 1), 0.5);
    struct Case {
        const char* what;
        const Item& item;
        double x, dx, expected;
    } cases[] = {
        {"stairs 1e9 after x1 by 1e-12", stairs, 1e9, 1e-12, 1e9},
        {"stairs 1e9 after x1 standing still", stairs, 1e9, 0, 1e9},
        {"stairs 1e9 after x1 backwards", stairs, 1e9, -1, 1e9},
        {"stairs inside standing still", stairs, 0.5, 0, 0.5},
        {"stairs inside backwards", stairs, 0.5, -1, 0.5},
        {"pulses 1e9 after x1 by 1e-12", pulses, 1e9 + 1.5 / 128, 1e-12, 0},
        {"pulses inside backwards", pulses, 0.75 / 128, -1, 1},
        {"double 1e9 before its middle by 1e-12", twoHalves, -1e9, 1e-12, twoHalves.GetValue(-1e9)},
    };
    for (const Case& c : cases) {
        // Each case requires GetValue at x and all 1000 filled samples, double and float, to equal
        // expected. At 1e9 one ulp is about 1.2e-7, so a step of 1e-12 cannot move x, and a step
        // of 0 or -1 must not let a run length leave range.
        EXPECT_EQ(c.item.GetValue(c.x), c.expected) << c.what;
        std::vector<double> doubles(1000, -7.0);
        std::vector<float> floats(1000, -7.0f);
        c.item.Fill(doubles.data(), c.x, c.dx, 1000);
        c.item.Fill(floats.data(), c.x, c.dx, 1000);
        EXPECT_EQ(doubles, std::vector<double>(1000, c.expected)) << c.what;
        EXPECT_EQ(floats, std::vector<float>(1000, float(c.expected))) << c.what;
    }
    // Going back from before its middle, a double curve stays on its first half.
    double backwards[10];
    // Filling backwards from 0.25 by -1 samples 0.25, -0.75, -1.75 and so on, each of which must
    // equal GetValue at that x.
    twoHalves.Fill(backwards, 0.25, -1, 10);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(backwards[k], twoHalves.GetValue(0.25 - k)) << k;
}
