#include "audio/envelope/MEnvelopeComputer.h"

#include "audio/envelope/MEnvelope.h"
#include "audio/envelope/MEnvelopeItems.h"
#include "tests/audio/envelope/OracleNumbers.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/SimdPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Point = MEnvelope::Point;
using C = MEnvelopeComputer;

struct PointSpec {
    double x, y;
    int type = MEnvelope::Mode2;
    double c = 0;
};

MEnvelope Envelope(const std::vector<PointSpec>& points)
{
    MEnvelope envelope;
    for (const PointSpec& p : points) {
        auto* point = new Point(p.x, p.y, p.c);
        point->SetType(p.type);
        envelope.GetPoints().Add(point);
    }
    return envelope;
}

class MEnvelopeComputerPaths : public test::SimdPathTest {};
INSTANTIATE_TEST_SUITE_P(BothPaths, MEnvelopeComputerPaths, testing::Bool(), test::SimdPathName);

// The item of the chain that holds x.
const C::Item& ItemAt(const C& computer, double x)
{
    int i = 0;
    while (i + 1 < computer.GetItemCount() && x >= computer.GetItem(i).End)
        ++i;
    return computer.GetItem(i);
}

} // namespace

TEST_P(MEnvelopeComputerPaths, ValuesOfSmallEnvelopes)
{
    struct Case {
        const char* name;
        std::vector<PointSpec> points;
        std::vector<std::pair<double, double>> values; // x, expected
    };
    const Case cases[] = {
        {"no points", {}, {{-1, 0.5}, {0.5, 0.5}, {1e300, 0.5}}},
        {"one point", {{0.3, 0.7}}, {{-1e300, 0.7}, {0.3, 0.7}, {2, 0.7}}},
        {"before, at and after points",
         {{0.2, 0.1}, {0.8, 0.9}},
         {{0, 0.1}, {0.2, 0.1}, {0.5, 0.5}, {0.8, 0.9}, {5, 0.9}}},
        {"a point's x belongs to the segment that starts there",
         {{0, 0}, {0.5, 1, MEnvelope::Stairs, 0.5}, {1, 0}},
         {{0.49, 0.98}, {0.5, 1}, {0.53125, 0.9375}}},
        {"a gap below 1e-8 is a jump",
         {{0, 0}, {0.5, 0.2}, {0.5 + 5e-9, 0.8}, {1, 0.8}},
         {{0.25, 0.1}, {0.5, 0.2}, {0.5 + 4e-9, 0.2}, {0.5 + 5e-9, 0.8}, {0.75, 0.8}}},
        {"stairs with one step", {{0, 0.25, MEnvelope::Stairs, 0.1}, {1, 0.75}}, {{0.5, 0.25}, {0.99, 0.25}}},
        {"stairs with three steps",
         {{0, 0, MEnvelope::Stairs, 0.2}, {0.75, 0.75}},
         {{0.1, 0}, {0.3, 0.25}, {0.6, 0.5}}},
        {"pulses with one step",
         {{0, 0.25, MEnvelope::Pulses, 0.1}, {1, 0.75}},
         {{0.25, 0.75}, {0.75, 0.25}}},
        {"equal y with curvature is constant",
         {{0, 0.4, MEnvelope::Mode1, 0.8},
          {0.25, 0.4, MEnvelope::Mode3, 0.8},
          {0.5, 0.4, MEnvelope::Free1, 0.8},
          {0.75, 0.4, MEnvelope::Double1, 0.8},
          {1, 0.4}},
         {{0.1, 0.4}, {0.3, 0.4}, {0.6, 0.4}, {0.9, 0.4}}},
        {"neutral curvature is a line",
         {{0, 0, MEnvelope::Mode3}, {1, 1, MEnvelope::Double1}, {2, 0, MEnvelope::Free1}, {3, 1}},
         {{0.25, 0.25}, {1.5, 0.5}, {2.75, 0.75}}},
        {"smooth 2 over a peak", {{0, 0}, {1, 1, MEnvelope::Smooth2}, {2, 0.5}}, {{1, 1}, {2, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C computer(Envelope(c.points));
        for (const auto& [x, expected] : c.values)
            EXPECT_NEAR(computer.GetValueAt(x), expected, 1e-12) << "at " << x;
        // At rising x the cursor gives the same.
        C rising(Envelope(c.points));
        for (const auto& [x, expected] : c.values)
            EXPECT_NEAR(rising.GetValue(x), expected, 1e-12) << "at " << x;
    }

    MEnvelope ranged;
    ranged.SetMinY(-1);
    ranged.SetMaxY(3);
    EXPECT_EQ(C(ranged).GetValue(0), 1);
}

TEST_P(MEnvelopeComputerPaths, ChainLayout)
{
    // Points 0, 1, 2: a leading constant to p0.x, two segments, a trailing
    // constant that is never left.
    C computer(Envelope({{0.25, 0}, {0.5, 1, MEnvelope::Mode1, 0.5}, {1, 0}}));
    ASSERT_EQ(computer.GetItemCount(), 4);
    EXPECT_EQ(computer.GetItem(0).End, 0.25);
    EXPECT_EQ(computer.GetItem(1).End, 0.5);
    EXPECT_EQ(computer.GetItem(2).End, 1);
    EXPECT_EQ(computer.GetItem(3).End, 1.7e308);
    EXPECT_EQ(dynamic_cast<const C::ItemQuadraticSSE*>(&computer.GetItem(2)) != nullptr, GetParam());
    EXPECT_NE(dynamic_cast<const C::ItemQuadratic*>(&computer.GetItem(2)), nullptr);
}

TEST_P(MEnvelopeComputerPaths, SmoothSegmentSlopes)
{
    struct Case {
        const char* name;
        std::vector<PointSpec> points;
        int item; // the smooth segment's item
        double m1, m2;
    };
    const Case cases[] = {
        {"smooth 2 at a peak", {{0, 0}, {1, 1, MEnvelope::Smooth2}, {2, 0.5}, {3, 0}}, 2, 0.25, -0.5},
        {"smooth 2 at a valley", {{0, 0}, {1, -1, MEnvelope::Smooth2}, {2, 0.5}, {3, 1}}, 2, 0, 1},
        {"smooth 2 from the first point", {{0, 0, MEnvelope::Smooth2}, {1, 1}, {2, 0.5}}, 1, 0, 0.25},
        {"smooth 1 continues its neighbours",
         {{0, 0, MEnvelope::Mode1}, {1, 1, MEnvelope::Smooth1}, {2, 0, MEnvelope::Mode1}, {3, 2}},
         2,
         1,
         2},
        {"two smooth 1 segments meet at slope 0",
         {{0, 0, MEnvelope::Mode1}, {1, 1, MEnvelope::Smooth1}, {2, 0, MEnvelope::Smooth1}, {3, 2}},
         2,
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C computer(Envelope(c.points));
        const C::Item& item = computer.GetItem(c.item);
        const double x1 = c.points[size_t(c.item) - 1].x, x2 = c.points[size_t(c.item)].x;
        // The SSE cubic's slopes are differences over 1e-10.
        const double tolerance = GetParam() ? 1e-4 : 1e-12;
        EXPECT_NEAR(item.GetRightDerivative(x1), c.m1, tolerance);
        EXPECT_NEAR(item.GetLeftDerivative(x2), c.m2, tolerance);
        EXPECT_NEAR(item.GetValue(x1), c.points[size_t(c.item) - 1].y, 1e-12);
        EXPECT_NEAR(item.GetValue(x2), c.points[size_t(c.item)].y, 1e-12);
    }
}

TEST_P(MEnvelopeComputerPaths, SmoothingBridges)
{
    // A corner between two lines, smoothed over [0.25, 0.625]: the tangents
    // meet off the middle, so that the Bezier is no parabola.
    const auto corner = [](int smoothingType, double rightY) {
        MEnvelope envelope = Envelope({{0, 0}, {0.5, 1}, {1, rightY}});
        Point& p = envelope.GetPoint(1);
        p.SetLockSides(false);
        p.SetSmoothX1(1);
        p.SetSmoothX2(0.5);
        p.SetSmoothingType(smoothingType);
        return envelope;
    };
    struct Case {
        const char* name;
        MEnvelope envelope;
        bool bezier;
        double valueAtPoint;
    };
    Case cases[] = {
        // The tangents meet at the point: the Bezier through it.
        // Expected values from numpy.roots on the Bezier's x(t) and from
        // the Hermite basis.
        {"mode 1 with meeting tangents", corner(0, 0.5), true, 0.8713203435596425},
        {"mode 2", corner(1, 0.5), false, 0.88888888888888895},
        // Parallel tangents: the cubic, although mode 1 was asked for.
        {"mode 1 with parallel tangents", corner(0, 2), false, 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        C computer(c.envelope);
        ASSERT_EQ(computer.GetItemCount(), 5);
        EXPECT_EQ(computer.GetItem(1).End, 0.25);
        EXPECT_EQ(computer.GetItem(2).End, 0.625);
        const C::Item& bridge = computer.GetItem(2);
        EXPECT_EQ(dynamic_cast<const C::ItemBezier*>(&bridge) != nullptr, c.bezier);
        EXPECT_NEAR(computer.GetValueAt(0.5), c.valueAtPoint, 1e-12);
        EXPECT_NEAR(computer.GetValueAt(0.25), 0.5, 1e-12);
    }

    // Nothing to smooth: no bridge, the item before keeps its End.
    MEnvelope flat = Envelope({{0, 0.5}, {0.5, 0.5}, {1, 0.5}});
    flat.GetPoint(1).SetSmoothX1(1);
    C computer(flat);
    EXPECT_EQ(computer.GetItemCount(), 4);
    EXPECT_EQ(computer.GetItem(1).End, 0.5);

    // LockSides with SmoothX1 0 spans nothing, whatever SmoothX2 holds: no
    // bridge over no width (its curve would have no coefficients).
    MEnvelope empty = Envelope({{0, 0, MEnvelope::Pulses, -0.1}, {0.5, 1}, {1, 0}});
    empty.GetPoint(1).SetSmoothX2(0.5);
    C unbridged(empty);
    EXPECT_EQ(unbridged.GetItemCount(), 4);
    EXPECT_EQ(unbridged.GetValueAt(0.5), 1);

    // Points of a jump are not smoothed.
    MEnvelope jump = Envelope({{0, 0}, {0.5, 0}, {0.5 + 1e-9, 1}, {1, 0}});
    jump.GetPoint(1).SetSmoothX1(1);
    jump.GetPoint(2).SetSmoothX1(1);
    EXPECT_EQ(C(jump).GetItemCount(), 5);
}

TEST_P(MEnvelopeComputerPaths, CursorGoesForwardUnlessSought)
{
    C computer(Envelope({{0, 0}, {0.5, 1}, {1, 0}}));
    EXPECT_NEAR(computer.GetValue(0.75), 0.5, 1e-12);
    // Going back extrapolates the current item (the line through (0.5, 1)
    // with slope -2) ...
    EXPECT_NEAR(computer.GetValue(0.25), 1.5, 1e-12);
    // ... GetValueAt seeks first.
    EXPECT_NEAR(computer.GetValueAt(0.2), 0.4, 1e-12);
    EXPECT_NEAR(computer.GetValueAt(-5), 0, 1e-12);

    // Render with no samples writes nothing and leaves the cursor's x at x:
    // a later Seek to a larger x does not move back.
    EXPECT_NEAR(computer.GetValue(0.75), 0.5, 1e-12);
    double sentinel = -7;
    computer.Render(&sentinel, 0, 0.25, 0.1);
    EXPECT_EQ(sentinel, -7);
    computer.Seek(0.3);
    EXPECT_NEAR(computer.GetValue(0.3), 1.4, 1e-12);

    // Before the first computation: zeros.
    C fresh;
    EXPECT_EQ(fresh.GetValueAt(0.5), 0);
    double zeros[2] = {-7, -7};
    fresh.Render(zeros, 2, 0, 0.5);
    EXPECT_EQ(zeros[0], 0);
    EXPECT_EQ(zeros[1], 0);
}

TEST_P(MEnvelopeComputerPaths, RendersSplitRunsAtItemEnds)
{
    // Steps at 0.5 and 0.75, exact in binary: a sample on an End belongs to
    // the next item.
    C computer(Envelope({{0.25, 1, MEnvelope::Stairs, 0.1}, {0.5, 3, MEnvelope::Stairs, 0.1}, {0.75, 5}}));
    std::vector<double> values(9, -7);
    computer.Render(values.data(), 8, 0, 0.125);
    EXPECT_EQ(values, (std::vector<double> {1, 1, 1, 1, 3, 3, 5, 5, -7}));

    std::vector<float> table(C::TableLength + 1, -7);
    computer.Seek(0);
    computer.RenderTable(table.data(), 0, 1.0 / 8192);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[4095], 1);
    EXPECT_EQ(table[4096], 3);
    EXPECT_EQ(table[6143], 3);
    EXPECT_EQ(table[6144], 5);
    EXPECT_EQ(table[8191], 5);
    EXPECT_EQ(table[8192], -7);
}

// Runs end where single values change item: both render forms against
// GetValueAt at every sample, over a staircase whose steps (vertical jumps)
// lie on samples (a sample on an End belongs to the next item), between two
// samples, several between the same two, and before the first sample. With
// a step of 1/8191 only ends between samples are unambiguous.
TEST_P(MEnvelopeComputerPaths, RunsEndWhereSingleValuesChangeItem)
{
    const struct {
        const char* name;
        double x0, dx;
        std::vector<double> ends; // in samples from x0
    } cases[] = {
        {"custom shape step",
         0,
         1.0 / 8192,
         {0, 1, 2, 100, 100.25, 100.5, 100.75, 101, 4095.5, 4096, 8191, 9000}},
        {"from before the range", -0.25, 1.0 / 8192, {-3, 0.5, 1, 2047.5, 2048, 2048.5, 8190.999}},
        {"transform step", 0, 1.0 / 8191, {-0.5, 0.5, 1.5, 1.6, 1.7, 99.5, 4095.5, 8190.5, 8191.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PointSpec> points;
        for (size_t j = 0; j < c.ends.size(); ++j) {
            const double x = c.x0 + c.ends[j] * c.dx;
            points.push_back({x, double(j)});
            points.push_back({x, double(j + 1)});
        }
        const MEnvelope envelope = Envelope(points);
        C single(envelope);
        C computer(envelope);
        std::vector<float> table(C::TableLength);
        computer.RenderTable(table.data(), c.x0, c.dx);
        std::vector<double> values(C::TableLength);
        computer.Seek(c.x0);
        computer.Render(values.data(), C::TableLength, c.x0, c.dx);
        for (int i = 0; i < C::TableLength; ++i) {
            const double expected = single.GetValueAt(c.x0 + i * c.dx);
            ASSERT_EQ(table[size_t(i)], float(expected)) << "table sample " << i;
            ASSERT_EQ(values[size_t(i)], expected) << "sample " << i;
        }
    }
}

// The faults that the computer turns into defined results.
TEST_P(MEnvelopeComputerPaths, InvalidTypeLeavesAnEvaluableChain)
{
    MEnvelope envelope = Envelope({{0, 0}, {0.5, 1}, {1, 0}});
    envelope.SetMaxY(3);
    envelope.GetPoint(1).SetType(12);
    C computer;
    uint32_t code = 99;
    EXPECT_EQ(test::ExceptionMessage([&] { computer.Compute(envelope); }, &code),
              "Invalid control point type.");
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(computer.GetItemCount(), 1);
    EXPECT_EQ(computer.GetValue(1e300), 1.5);
    EXPECT_EQ(computer.GetValueAt(-1e300), 1.5);
    double samples[3];
    computer.Render(samples, 3, 0, 0.5);
    EXPECT_EQ(samples[2], 1.5);
    EXPECT_THROW(envelope.GetValue(0.25), MException);

    // A type outside the table on a jump builds no curve, so nothing throws.
    MEnvelope jump = Envelope({{0, 0}, {0.5, 1}, {0.5, 2}});
    jump.GetPoint(1).SetType(-1);
    EXPECT_EQ(jump.GetValue(0.75), 2);
}

TEST_P(MEnvelopeComputerPaths, RenderWithAStepThatIsNotPositive)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double dx : {0.0, -1.0, nan}) {
        SCOPED_TRACE(dx);
        C computer(Envelope({{0, 0}, {0.5, 1}, {1, 0}}));
        const C::Item& item = ItemAt(computer, 0.25);
        std::vector<double> values(6, -7);
        computer.Render(values.data(), 5, 0.25, dx);
        std::vector<float> table(C::TableLength + 1, -7);
        computer.Seek(0.25);
        computer.RenderTable(table.data(), 0.25, dx);
        for (int k = 0; k < 5; ++k) {
            const double expected = item.GetValue(0.25 + k * dx);
            if (std::isnan(dx))
                continue;
            EXPECT_NEAR(values[size_t(k)], expected, 1e-12) << k;
            EXPECT_NEAR(table[size_t(k)], expected, 1e-6) << k;
        }
        EXPECT_EQ(values[5], -7);
        EXPECT_EQ(table[C::TableLength], -7);
    }
    // Far from the points, with a ratio far beyond the int range.
    C computer(Envelope({{0, 0.25}, {1, 1}}));
    std::vector<double> values(4, -7);
    computer.Render(values.data(), 4, -1e300, 1e-300);
    EXPECT_EQ(values, (std::vector<double> {0.25, 0.25, 0.25, 0.25}));
    computer.Render(values.data(), 4, nan, 0.5);
    EXPECT_EQ(values, (std::vector<double> {0.25, 0.25, 0.25, 0.25}));
}

namespace {

// A random envelope of envelope_chain_oracle.py with its expected values
// (NaN where no two evaluations need agree).
struct ChainCase {
    MEnvelope envelope;
    std::string description;
    double x0 = 0, dx = 0, tableX0 = 0, tableDx = 0;
    std::vector<double> grid, table;
    std::vector<std::pair<double, double>> values;
};

const std::vector<ChainCase>& ChainOracle()
{
    static const std::vector<ChainCase> cases = [] {
        std::istringstream text(
            test::RunPythonScript("audio/envelope/envelope_chain_oracle.py", {"20261213", "40"}));
        std::vector<ChainCase> result;
        for (std::string line; std::getline(text, line);) {
            std::vector<std::string> parts;
            for (size_t start = 0;;) {
                const size_t bar = line.find('|', start);
                parts.push_back(line.substr(start, bar - start));
                if (bar == std::string::npos)
                    break;
                start = bar + 1;
            }
            ChainCase c;
            c.description = parts[0];
            const std::vector<double> points = test::OracleNumbers(parts[0]);
            for (size_t i = 1; i + 4 < points.size(); i += 5) {
                auto* point = new Point(points[i], points[i + 1], points[i + 3]);
                point->SetType(int(points[i + 2]));
                point->SetCX(points[i + 4]);
                c.envelope.GetPoints().Add(point);
            }
            std::vector<double> grid = test::OracleNumbers(parts[1]), table = test::OracleNumbers(parts[2]),
                                pairs = test::OracleNumbers(parts[3]);
            c.x0 = grid[0], c.dx = grid[1], c.grid.assign(grid.begin() + 2, grid.end());
            c.tableX0 = table[0], c.tableDx = table[1], c.table.assign(table.begin() + 2, table.end());
            for (size_t i = 0; i + 1 < pairs.size(); i += 2)
                c.values.emplace_back(pairs[i], pairs[i + 1]);
            result.push_back(std::move(c));
        }
        return result;
    }();
    return cases;
}

} // namespace

// Whole chains of every point type against the segment formulas: GetValueAt
// in random order (seeking back), GetValue at rising x, and both renders.
TEST_P(MEnvelopeComputerPaths, ChainsMatchTheOracle)
{
    ASSERT_EQ(ChainOracle().size(), 40u);
    int compared = 0;
    for (const ChainCase& c : ChainOracle()) {
        SCOPED_TRACE(c.description);
        C computer(c.envelope);
        for (const auto& [x, expected] : c.values) {
            if (!std::isnan(expected)) {
                ASSERT_NEAR(computer.GetValueAt(x), expected, 1e-9) << "at " << x;
                ++compared;
            }
        }

        const int n = int(c.grid.size());
        std::vector<double> rendered(size_t(n) + 1, -7);
        computer.Seek(c.x0);
        computer.Render(rendered.data(), n, c.x0, c.dx);
        ASSERT_EQ(rendered[size_t(n)], -7);
        C rising(c.envelope);
        for (int k = 0; k < n; ++k) {
            if (std::isnan(c.grid[size_t(k)]))
                continue;
            ASSERT_NEAR(rendered[size_t(k)], c.grid[size_t(k)], 1e-9) << "sample " << k;
            ASSERT_NEAR(rising.GetValue(c.x0 + k * c.dx), c.grid[size_t(k)], 1e-9) << "sample " << k;
        }

        std::vector<float> table(C::TableLength + 1, -7);
        computer.Seek(c.tableX0);
        computer.RenderTable(table.data(), c.tableX0, c.tableDx);
        ASSERT_EQ(table[C::TableLength], -7);
        for (int k = 0; k < C::TableLength; ++k) {
            const double expected = c.table[size_t(k)];
            if (!std::isnan(expected)) {
                ASSERT_NEAR(table[size_t(k)], expected, 1.2e-7 * std::fabs(expected) + 1e-9)
                    << "sample " << k;
            }
        }
    }
    EXPECT_GT(compared, 5000);
}

// Random envelopes with smoothed points: every bridge starts where the item
// before it now ends, meets both neighbours' values, and (the cubic) their
// slopes; mode 1 bridges whose tangents meet inside are Bezier curves.
TEST_P(MEnvelopeComputerPaths, SmoothingBridgesJoinTheirNeighbours)
{
    std::mt19937 random(20261213);
    std::uniform_real_distribution<double> unit(0, 1);
    const int types[] = {0, 1, 3, 4, 5, 6};
    int bridges = 0, beziers = 0;
    for (int round = 0; round < 200; ++round) {
        MEnvelope envelope;
        double x = 0;
        const int n = 2 + int(unit(random) * 7);
        for (int i = 0; i < n; ++i) {
            auto* p = new Point(x, unit(random) * 2 - 1, unit(random) * 1.6 - 0.8);
            p->SetType(types[int(unit(random) * 6)]);
            p->SetCX(unit(random) * 1.6 - 0.8);
            p->SetSmoothX1(unit(random) < 0.2 ? 0 : unit(random));
            p->SetSmoothX2(unit(random));
            p->SetLockSides(unit(random) < 0.5);
            p->SetProportional(unit(random) < 0.5);
            p->SetSmoothingType(unit(random) < 0.5);
            envelope.GetPoints().Add(p);
            x += 0.05 + unit(random) * 0.3;
        }
        C computer(envelope);
        int found = 0;
        for (int i = 0; i < n; ++i) {
            double xl, xr;
            envelope.GetSmoothingBounds(i, xl, xr);
            for (int j = 1; j + 1 < computer.GetItemCount(); ++j) {
                const C::Item &before = computer.GetItem(j - 1), &bridge = computer.GetItem(j),
                              &after = computer.GetItem(j + 1);
                if (before.End != xl || bridge.End != xr)
                    continue;
                SCOPED_TRACE(testing::Message() << "round " << round << " point " << i);
                ++found;
                const double ml = before.GetLeftDerivative(xl), mr = after.GetRightDerivative(xr);
                EXPECT_NEAR(bridge.GetValue(xl), before.GetValue(xl), 1e-9);
                EXPECT_NEAR(bridge.GetValue(xr), after.GetValue(xr), 1e-9);
                const bool isBezier = dynamic_cast<const C::ItemBezier*>(&bridge) != nullptr;
                const double t
                    = C::SolveTangentIntersection(xl, before.GetValue(xl), ml, xr, after.GetValue(xr), mr);
                const bool meetInside = t >= 1e-10 && t <= (xr - xl) - 1e-10;
                EXPECT_EQ(isBezier, envelope.GetPoint(i).GetSmoothingType() == 0 && meetInside);
                beziers += isBezier;
                if (!isBezier && !GetParam()) {
                    // The plain cubic's exact slopes. (The SSE cubic keeps
                    // powers of x, whose differences over 1e-10 lose too
                    // many digits on a narrow bridge to show a join.)
                    EXPECT_NEAR(bridge.GetRightDerivative(xl), ml, 1e-5 * std::max(1.0, std::fabs(ml)));
                    EXPECT_NEAR(bridge.GetLeftDerivative(xr), mr, 1e-5 * std::max(1.0, std::fabs(mr)));
                }
                break;
            }
        }
        EXPECT_EQ(found, computer.GetItemCount() - (n + 1)) << "round " << round;
        bridges += found;
    }
    EXPECT_GT(bridges, 300);
    EXPECT_GT(beziers, 50);
}
