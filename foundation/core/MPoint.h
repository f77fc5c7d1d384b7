#pragma once

#include "foundation/core/MBasicMath.h"
#include "foundation/core/MNumeric.h"

#include <cstdint>

class MPointDouble;

// An integer point; also a size (width in x, height in y).
class MPoint {
public:
    MPoint() = default;
    MPoint(int32_t px, int32_t py) : x(px), y(py) {}
    explicit MPoint(int32_t v) : x(v), y(v) {}
    // Each coordinate truncated toward zero.
    explicit MPoint(const MPointDouble& p);

    MPoint operator+(const MPoint& p) const { return MPoint(x + p.x, y + p.y); }
    MPoint operator-(const MPoint& p) const { return MPoint(x - p.x, y - p.y); }
    bool operator==(const MPoint& p) const = default;

    int32_t x = 0;
    int32_t y = 0;
};

class MPointDouble {
public:
    MPointDouble() = default;
    MPointDouble(double px, double py) : x(px), y(py) {}
    explicit MPointDouble(const MPoint& p) : x(p.x), y(p.y) {}

    MPointDouble operator+(const MPoint& p) const { return MPointDouble(x + p.x, y + p.y); }
    MPointDouble Scale(double f) const { return MPointDouble(x * f, y * f); }
    // Coordinates closer than the comparison tolerance count as equal.
    bool operator!=(const MPointDouble& p) const { return !MIsEqual(x, p.x) || !MIsEqual(y, p.y); }
    bool operator==(const MPointDouble& p) const { return !(*this != p); }

    double x = 0;
    double y = 0;
};

inline MPoint::MPoint(const MPointDouble& p) : x(MTruncateToInt(p.x)), y(MTruncateToInt(p.y)) {}
