/*
 * Checks the generated signal shape tables against the numbers printed by a Python oracle script,
 * and checks the shape names and the text for a fractional shape position. OracleTables runs the
 * script once and caches each output line as one table. ExpectTable compares one table with one
 * line, either exactly or within a tolerance. The table tests index that cache by a fixed layout:
 * the 16 main tables at 0 to 15, the hard square at 16, and the step tables from 17.
 */
#include "audio/generator/MSignalShapes.h"

#include "tests/audio/envelope/OracleNumbers.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The 16 main tables, the hard square and the 37 step tables of the oracle.
const std::vector<std::vector<double>>& OracleTables()
{
    // A function-local static is initialised only once, so both table tests share a single run of
    // the script.
    static const std::vector<std::vector<double>> tables = [] {
        std::istringstream text(test::RunPythonScript("audio/generator/generator_oracle.py", {"shapes"}));
        std::vector<std::vector<double>> result;
        // Each output line becomes one table, in the order the script prints them, and the tests
        // depend on that order.
        for (std::string line; std::getline(text, line);)
            result.push_back(test::OracleNumbers(line));
        return result;
    }();
    return tables;
}

void ExpectTable(const float* table, const std::vector<double>& expected, double tolerance,
                 const std::string& what)
{
    SCOPED_TRACE(what);
    int misses = 0;
    // Stops after five misses so that a shifted table cannot flood the log. It reads only
    // expected.size() entries, so the table must hold at least that many.
    for (size_t i = 0; i < expected.size() && misses < 5; ++i) {
        // A tolerance of zero demands equality with the oracle value rounded to float. Otherwise
        // the difference is taken in double, so 2e-7 allows errors in the last bits.
        if (tolerance == 0 ? table[i] != float(expected[i]) : std::abs(table[i] - expected[i]) > tolerance) {
            ADD_FAILURE() << "at " << i << ": " << table[i] << " against " << expected[i];
            ++misses;
        }
    }
}

} // namespace

TEST(MSignalShapes, MainTablesMatchTheOracle)
{
    const auto& oracle = OracleTables();
    ASSERT_EQ(oracle.size(), 54u);
    const MSignalShapes& shapes = MSignalShapes::Get();
    // Tables from integers and plain divisions are exact; pow, sin and exp may differ in the last bit.
    const bool exact[16] = {false, true,  false, false, false, false, false, false,
                            false, false, false, true,  true,  true,  true,  true};
    for (int i = 0; i < MSignalShapes::MainCount; ++i) {
        ASSERT_EQ(oracle[size_t(i)].size(), 8192u);
        ExpectTable(shapes.Main[i], oracle[size_t(i)], exact[i] ? 0 : 2e-7, MSignalShapes::GetMainName(i));
    }
    ExpectTable(shapes.HardSquare, oracle[16], 0, "hard square");
}

TEST(MSignalShapes, StepTablesMatchTheOracle)
{
    const auto& oracle = OracleTables();
    ASSERT_EQ(oracle.size(), 54u);
    const MSignalShapes& shapes = MSignalShapes::Get();
    for (int t = 0; t < MSignalShapes::StepCount; ++t) {
        const std::vector<double>& expected = oracle[size_t(17 + t)];
        ASSERT_EQ(expected.size(), 1024u);
        // The step tables, their reversals and the hard steps are exact copies.
        const bool exact = t == 0 || t == 15 || t == 16 || t == 17 || t == 18;
        ExpectTable(shapes.Step[t], expected, exact ? 0 : 2e-7,
                    std::to_string(t) + " " + shapes.GetStepName(t));
    }
    // Reversed and complemented tables are exact transforms of their partners.
    for (int i = 0; i < 1024; ++i) {
        // Index i of one table meets index 1023 - i of its partner, so index 0 of step 2 must
        // equal index 1023 of step 1.
        ASSERT_EQ(shapes.Step[2][1023 - i], shapes.Step[1][i]);
        ASSERT_EQ(shapes.Step[36][1023 - i], shapes.Step[28][i]);
        ASSERT_EQ(shapes.Step[20][i], 1.0f - shapes.Step[19][i]);
    }
}

TEST(MSignalShapes, Names)
{
    EXPECT_STREQ(MSignalShapes::GetMainName(0), "Exponential");
    EXPECT_STREQ(MSignalShapes::GetMainName(10), "Sine 4-root");
    EXPECT_STREQ(MSignalShapes::GetMainName(15), "Mess");
    EXPECT_STREQ(MSignalShapes::GetStepName(16), "Step right");
    // The second set of wobbles differs only in its exponent, not in its names.
    for (int t = 21; t <= 24; ++t) {
        // Names 21 to 24 equal 25 to 28, and names 29 to 32 equal 33 to 36.
        EXPECT_STREQ(MSignalShapes::GetStepName(t), MSignalShapes::GetStepName(t + 4));
        EXPECT_STREQ(MSignalShapes::GetStepName(t + 8), MSignalShapes::GetStepName(t + 12));
    }
    EXPECT_STREQ(MSignalShapes::GetStepName(32), "Wobble 4 mirror");
}

TEST(MSignalShapes, ShapePositionText)
{
    const struct {
        double position;
        const char* text;
    } cases[] = {{5, "Sine"},
                 {5.25, "75% Sine, 25% Harmonics"},
                 {5.004, "Sine"},
                 {5.996, "Harmonics"},
                 {5.006, "99% Sine, 1% Harmonics"},
                 {15, "Mess"},
                 {40, "Mess"},
                 {-2, "Exponential"}};
    // The cases show that a fraction rounding to 0% or 100% yields a single name (5.004, 5.996),
    // while 5.006 already mixes. Positions outside the range clamp to the first or last shape: -2
    // gives Exponential and 40 gives Mess.
    for (const auto& c : cases)
        EXPECT_EQ(MGetSignalShapeName(c.position), MString(c.text)) << c.position;
}
