#pragma once

#include "tests/support/ui/UiScene.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace test {

inline std::string Text(const MRect& r)
{
    std::ostringstream s;
    s << "(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ")";
    return s.str();
}

inline std::string Text(const MPoint& p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
}

// The scene of UiScene for one test.
class UiTest : public testing::Test, protected UiScene {};

} // namespace test
