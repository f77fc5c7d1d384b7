#pragma once

#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "tests/graphics/kernels/RecordingFunctor.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

// A clip rectangle that leaves the cases' lines whole.
inline const MRect Whole(0, 0, 99, 99);

// One case written by an oracle script: the kind, the clip rectangle, an
// offset (polygons only), the points, and the expected numbers after '|'.
struct OracleCase {
    std::string kind;
    MRect clip;
    MPoint offset;
    std::vector<MPointDouble> points;
    std::vector<std::vector<long long>> expected;
    int line = 0;
};

// Reads tests/data/lines/<name>; each expected entry holds the integers of
// one ';'-separated group.
inline std::vector<OracleCase> ReadOracleCases(const std::string& name, bool withOffset)
{
    std::ifstream in(std::string(TARNWICK_TEST_DATA) + "/lines/" + name);
    if (!in)
        throw std::runtime_error("missing oracle output " + name);
    std::vector<OracleCase> cases;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        const size_t bar = text.find('|');
        std::istringstream head(text.substr(0, bar));
        OracleCase c;
        c.line = number;
        int count = 0;
        head >> c.kind >> c.clip.x1 >> c.clip.y1 >> c.clip.x2 >> c.clip.y2;
        if (withOffset)
            head >> c.offset.x >> c.offset.y;
        head >> count;
        for (int i = 0; i < count; ++i) {
            std::string x, y;
            head >> x >> y;
            c.points.emplace_back(std::stod(x), std::stod(y));
        }
        std::istringstream body(text.substr(bar + 1));
        std::string group;
        while (std::getline(body, group, ';')) {
            std::istringstream numbers(group);
            std::vector<long long> v;
            long long n;
            while (numbers >> n)
                v.push_back(n);
            if (!v.empty())
                c.expected.push_back(v);
        }
        cases.push_back(c);
    }
    return cases;
}

} // namespace test
