/*
 * Checks the round-shape kernels against a committed table that a Python oracle script produces.
 * LoadOracleTable turns each non-comment line into a shape name, integer fields and the expected
 * outcome text. The first test draws each plain shape and compares its record count and hash; for
 * a mismatch it reruns the script to find the first differing record. The second test renders each
 * composite, a fill then an outline, onto a bitmap and compares an MD5 prefix. The third reruns
 * the script on a few small cases so that the table has to agree with it.
 */
#include "foundation/streams/MMD5Stream.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/graphics/kernels/RoundShapeSupport.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

using test::Visit;

namespace {

// One line of the oracle's table: the shape and its fields, then what the
// kernel must hand over.
struct OracleCase {
    std::string shape;
    std::vector<int32_t> fields;
    std::string expected;
    std::string line;
};

std::vector<OracleCase> LoadOracleTable()
{
    // If the file cannot be opened, getline fails at once and an empty vector comes back; the
    // first test's size check then reports it.
    std::ifstream in(std::string(TARNWICK_TEST_DATA) + "/kernels/round_shapes.txt");
    std::vector<OracleCase> cases;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        OracleCase c;
        c.line = line;
        words >> c.shape;
        std::vector<std::string> rest;
        for (std::string w; words >> w;)
            rest.push_back(w);
        // The last one or two words are the outcome: count and digest of a
        // shape, the digest alone of a composite.
        const size_t outcome = c.shape == "composite" ? 1 : 2;
        // Fields stop outcome words short of the end: with seven words and outcome 2, words 0 to 4
        // become fields and words 5 and 6 the expected text.
        for (size_t i = 0; i + outcome < rest.size(); ++i)
            c.fields.push_back(int32_t(std::stoll(rest[i])));
        // Joins the outcome words with single spaces, so a shape's expected text has the same
        // "count hash" form that Outcome builds.
        for (size_t i = rest.size() - outcome; i < rest.size(); ++i)
            c.expected += (c.expected.empty() ? "" : " ") + rest[i];
        cases.push_back(c);
    }
    return cases;
}

// Keeps the first sixteen characters of the hex MD5, the form the composite rows store.
std::string Digest(const void* bytes, size_t count)
{
    return MMD5Hex(bytes, int32_t(count)).ToUTF8().substr(0, 16);
}

std::string Outcome(const test::ClipRecorder& drawn)
{
    char hash[17];
    // Zero-padded to sixteen upper-case hex digits, so a hash of 0x1F prints as 000000000000001F;
    // the 17th byte holds the terminator.
    std::snprintf(hash, sizeof hash, "%016llX", static_cast<unsigned long long>(drawn.Hash()));
    return std::to_string(drawn.Count()) + " " + hash;
}

// Gives the first count fields as decimal strings, the form the script takes as arguments.
std::vector<std::string> Words(const OracleCase& c, size_t count)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i)
        words.push_back(std::to_string(c.fields[i]));
    return words;
}

// Where the kernel first leaves the oracle's records, from a fresh run of the
// script on that one case.
std::string FirstDifference(const OracleCase& c, const std::vector<Visit>& log)
{
    std::vector<std::string> arguments = {"records", c.shape};
    for (const std::string& w : Words(c, c.fields.size()))
        arguments.push_back(w);
    // In "records" mode the script prints one x, y, coverage triple per record; reading ends at
    // the first token that does not parse.
    std::istringstream out(test::RunPythonScript("graphics/kernels/round_shapes_oracle.py", arguments));
    std::vector<Visit> expected;
    for (Visit v; out >> v.x >> v.y >> v.coverage;)
        expected.push_back(v);
    // Runs to the longer of the two logs, so a record that is missing or extra at the end shows up
    // as "none".
    for (size_t i = 0; i < std::max(expected.size(), log.size()); ++i) {
        std::ostringstream text;
        text << "record " << i << ": expected ";
        i < expected.size() ? text << expected[i] : text << "none";
        text << ", drawn ";
        i < log.size() ? text << log[i] : text << "none";
        if (i >= expected.size() || i >= log.size() || !(expected[i] == log[i]))
            return text.str();
    }
    return "no difference in the records";
}

MColor ColorOfWord(uint32_t word)
{
    // Bits 16 to 23 go to the first argument and the top byte to the last, so 0x80FF0000 gives
    // 255, 0, 0, 128.
    return MColor(uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word), uint8_t(word >> 24));
}

// The script's background: every channel varies, so a wrong pixel shows.
void PaintBackground(MBitmap& b)
{
    // Each channel is its own linear mix of x and y, wrapped by the uint8_t cast; at (2, 1) the
    // four values are 101, 50, 17, 15.
    for (int32_t y = 0; y < b.GetHeight(); ++y)
        for (int32_t x = 0; x < b.GetWidth(); ++x)
            *b.GetPixelAddress(x, y) = MColor(uint8_t(y * 11 + 90), uint8_t(x * 5 + 40),
                                              uint8_t(x * 7 + y * 3), uint8_t(x + y * 13));
}

} // namespace

TEST(RoundShapeOracle, EveryShapeHandsOverTheOraclesRecordsInOrder)
{
    const std::vector<OracleCase> cases = LoadOracleTable();
    ASSERT_GT(cases.size(), 2000u) << "the oracle table is missing or cut short";
    int failures = 0;
    for (const OracleCase& c : cases) {
        if (c.shape == "composite")
            continue;
        // The last four fields are the clip rectangle, and everything before them is the geometry
        // handed to DrawShape.
        const size_t geometry = c.fields.size() - 4;
        const std::vector<int32_t>& f = c.fields;
        const MRect clip(f[geometry], f[geometry + 1], f[geometry + 2], f[geometry + 3]);
        const std::vector<int32_t> shape(f.begin(), f.begin() + long(geometry));
        // The first draw passes false and is judged only by count and hash; the shape is drawn
        // again with the default argument only on a mismatch, for the Log that FirstDifference
        // walks.
        const test::ClipRecorder drawn = test::DrawShape(c.shape, shape, clip, false);
        EXPECT_FALSE(drawn.WentOutsideClip()) << c.line;
        // Every mismatch is counted, but only the first five get a detailed report and a fresh
        // script run.
        if (Outcome(drawn) != c.expected && failures++ < 5)
            ADD_FAILURE() << c.line << "\n  drawn " << Outcome(drawn) << "; "
                          << FirstDifference(c, test::DrawShape(c.shape, shape, clip).Log());
    }
    EXPECT_EQ(failures, 0) << "cases that differ from the oracle";
}

TEST(RoundShapeOracle, StyleFillThenOutlineOnABitmapMatchesTheComposite)
{
    int composites = 0;
    for (const OracleCase& c : LoadOracleTable()) {
        if (c.shape != "composite")
            continue;
        ++composites;
        const std::vector<int32_t>& f = c.fields;
        // A composite row holds the bitmap size, the rectangle (f[2] to f[5]), the corner radius,
        // the fill and outline colour words, then the clip (f[9] to f[12]).
        MBitmap target(f[0], f[1]);
        PaintBackground(target);
        MDrawerToMBitmap drawer;
        drawer.SetTarget(&target);
        drawer.SetClipRect(MRect(f[9], f[10], f[11], f[12]));
        const MRect rect(f[2], f[3], f[4], f[5]);
        // The fill has to come before the outline, because alpha blending the outline over the
        // fill does not give the same pixels as the reverse order.
        drawer.FillRoundRectangle(rect, f[6], ColorOfWord(uint32_t(f[7])), MColorOp::Alphablend);
        drawer.RoundRectangle(rect, f[6], ColorOfWord(uint32_t(f[8])), MColorOp::Alphablend);
        EXPECT_EQ(Digest(target.GetData(), size_t(target.GetDataSize())), c.expected) << c.line;
    }
    EXPECT_EQ(composites, 4);
}

TEST(RoundShapeOracle, CommittedTableIsWhatTheScriptComputes)
{
    // A few cheap cases run afresh, so the table cannot drift from the script.
    const std::vector<OracleCase> cases = LoadOracleTable();
    int checked = 0;
    for (const OracleCase& c : cases) {
        // Keeps only non-composite rows whose third field is at most 20; once six are checked, the
        // loop still runs to the end but skips every row.
        if (c.shape == "composite" || c.fields[2] > 20 || checked >= 6)
            continue;
        std::vector<std::string> arguments = {"records", c.shape};
        for (const std::string& w : Words(c, c.fields.size()))
            arguments.push_back(w);
        std::istringstream out(test::RunPythonScript("graphics/kernels/round_shapes_oracle.py", arguments));
        // The clip covers the whole int range, so every record the script prints is accepted and
        // hashed just as in the kernel runs.
        test::ClipOnlyTarget target(MRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
        test::ClipRecorder records(false);
        for (Visit v; out >> v.x >> v.y >> v.coverage;)
            records.ApplyCoverage(target, v.x, v.y, uint8_t(v.coverage));
        EXPECT_EQ(Outcome(records), c.expected) << c.line;
        ++checked;
    }
    EXPECT_EQ(checked, 6);
}
