/*
 * Runs the shared value-binding rules on the byte, signed byte, 32-bit int, double and point
 * forms. Each call passes two differing values and a third that the form must count as equal to
 * the first.
 */
#include "foundation/core/MPoint.h"
#include "tests/foundation/core/ValueBindingRules.h"

#include <cstdint>

TEST(MValueBinding, ByteForm) { test::ExpectValueBindingRules<uint8_t>(3, 200, 3); }

TEST(MValueBinding, SignedByteForm) { test::ExpectValueBindingRules<int8_t>(-3, 2, -3); }

// The lowest int32_t is written as -2147483647 - 1 because the literal 2147483648 does not fit in
// an int.
TEST(MValueBinding, IntForm) { test::ExpectValueBindingRules<int32_t>(7, -2147483647 - 1, 7); }

TEST(MValueBinding, DoubleFormCountsValuesWithinTheToleranceAsEqual)
{
    // A difference of 1e-21 from 0.0 must count as equal while 1e-19 must not, so the double
    // tolerance lies between them.
    test::ExpectValueBindingRules<double>(0.0, 1e-19, 1e-21);
    test::ExpectValueBindingRules<double>(-2.5, 2.5, -2.5);
}

TEST(MValueBinding, PointForm)
{
    test::ExpectValueBindingRules<MPointDouble>(MPointDouble(0, 1), MPointDouble(0, 1 + 1e-15),
                                                MPointDouble(1e-21, 1));
}
