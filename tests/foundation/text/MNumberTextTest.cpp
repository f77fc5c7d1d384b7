/*
 * Tests MString's number conversions. Integer parsing stops at the first non-digit and reports how
 * many characters it consumed. Integers and doubles are formatted with width, fill and precision,
 * and text is read back into values. MFromString narrows results into typed variables, the hex
 * digit helpers throw MException on bad characters, and the millisecond, percent and duration
 * formatters are checked. Each test walks a table of cases and prints the input through Utf8 when
 * a check fails.
 */
#include "foundation/text/MNumberText.h"
#include "foundation/core/MException.h"
#include "tests/foundation/text/TextTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

using test::Utf8;

// Only a leading minus is read, not a plus or a space. A bare "-" still reports one character
// consumed while giving 0. Worked case: "-1aF" in base 16 is -(1*256 + 10*16 + 15) = -431. "19" in
// base 8 stops at the 9 and gives 1 with one character consumed, and "1012" in base 2 stops at the
// "2" and gives 101b = 5.
TEST(NumberText, IntegerParsesStopAtTheFirstNonDigit)
{
    struct Case {
        MString text;
        int base;
        int64_t value;
        int32_t consumed;
    };
    const Case cases[] = {
        {"42abc", 10, 42, 2},
        {"-7", 10, -7, 2},
        {"+7", 10, 0, 0},
        {" 7", 10, 0, 0},
        {"-", 10, 0, 1},
        {"", 10, 0, 0},
        {"ff", 16, 255, 2},
        {"FFz", 16, 255, 2},
        {"-1aF", 16, -431, 4},
        {"19", 8, 1, 1},
        {"1012", 2, 5, 3},
        {"ff", 10, 0, 0},
        {"4294967296", 10, 4294967296, 10},
        {"9223372036854775807", 10, std::numeric_limits<int64_t>::max(), 19},
        {"-9223372036854775808", 10, std::numeric_limits<int64_t>::min(), 20},
        {MString::FromLiteral("\xB1"
                              "1"),
         10, 0, 0}, // a byte above 0x7F is never a digit
        {MString(u"\u0131"), 10, 0, 0}, // the whole code is tested, not its low byte
        {MString(u"\uFF11"), 16, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 makes a parse that never writes the count fail, even for cases that
        // expect 0.
        int32_t consumed = -1;
        EXPECT_EQ(c.text.ParseInteger(c.base, &consumed), c.value) << Utf8(c.text) << " base " << c.base;
        EXPECT_EQ(consumed, c.consumed) << Utf8(c.text) << " base " << c.base;
        // ToInt64 and ToInt are checked on the decimal cases, and ToInt64Hex on the hexadecimal
        // ones. ToInt is compared with the int32_t cast of the value, so 2^32 is expected to give
        // 0.
        if (c.base == 10) {
            EXPECT_EQ(c.text.ToInt64(), c.value) << Utf8(c.text);
            EXPECT_EQ(c.text.ToInt(), int32_t(c.value)) << Utf8(c.text);
        } else if (c.base == 16) {
            EXPECT_EQ(c.text.ToInt64Hex(), c.value) << Utf8(c.text);
        }
    }
    EXPECT_EQ(MString("4294967296").ToInt(), 0); // the low 32 bits
    int out = 99;
    // 4294967301 is 2^32 + 5, so GetInt both returns the low 32 bits, 5, and writes them to out.
    EXPECT_EQ(MString("4294967301").GetInt(out), 5);
    EXPECT_EQ(out, 5);
}

// FromInt64 takes value, base, minimum width and fill character. The sign goes before the padding
// and is not counted in the width: -5 at width 3 gives "-005". Hexadecimal letters come out in
// upper case. FromIntPadded fills with '0' when no fill is given.
TEST(NumberText, IntegerTextForms)
{
    struct Case {
        MString text;
        std::string expected;
    };
    const Case cases[] = {
        {MString::FromInt64(-5, 10, 3, u'0'), "-005"},
        {MString::FromInt64(255, 16, 4, u'0'), "00FF"},
        {MString::FromInt64(0, 10, 0, u'0'), "0"},
        {MString::FromInt64(-255, 16, 0, u'0'), "-FF"},
        {MString::FromInt64(7, 10, 4, u' '), "   7"},
        {MString::FromInt64(12345, 10, 2, u'0'), "12345"}, // the width is a minimum
        {MString::FromInt64(std::numeric_limits<int64_t>::min(), 16, 0, u'0'), "-8000000000000000"},
        {MString::FromUInt64(std::numeric_limits<uint64_t>::max(), 2, 0, u'0'), std::string(64, '1')},
        {MString::FromInt64(1, 10, 500, u'0'), std::string(61, '0') + "1"}, // width held to the work space
        {MString::FromHex8(48879), "0000BEEF"},
        {MString::FromHex8(-1), "-00000001"},
        {MString::FromIntPadded(42, 5, u' '), "   42"},
        {MString::FromIntPadded(-42, 4), "-0042"},
        {MString(-12), "-12"},
        {MString(int64_t(1) << 40), "1099511627776"},
        {MString(uint64_t(18446744073709551615u)), "18446744073709551615"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.text), c.expected);
}

// Each value is formatted in bases 10 and 16 and parsed back. The consumed count must equal the
// text length, so no trailing character is left unread.
TEST(NumberText, IntegersOfEveryWidthRoundTrip)
{
    const int64_t values[] = {0,
                              1,
                              -1,
                              9,
                              10,
                              127,
                              -128,
                              255,
                              32767,
                              -32768,
                              65535,
                              2147483647,
                              -2147483647 - 1,
                              4294967295,
                              1234567890123,
                              std::numeric_limits<int64_t>::max(),
                              std::numeric_limits<int64_t>::min()};
    for (int64_t v : values) {
        for (int base : {10, 16}) {
            const MString text = MString::FromInt64(v, base);
            int32_t consumed = 0;
            EXPECT_EQ(text.ParseInteger(base, &consumed), v) << Utf8(text);
            EXPECT_EQ(consumed, text.GetLength()) << Utf8(text);
        }
        // The narrower targets are only checked for values that fit them, so truncation cannot
        // hide a mismatch.
        if (v >= INT32_MIN && v <= INT32_MAX) {
            int asInt = 0;
            MFromString(MString(int(v)), asInt);
            EXPECT_EQ(asInt, v);
        }
        if (v >= INT16_MIN && v <= INT16_MAX) {
            short asShort = 0;
            // The zero padding to width 6, e.g. "-00128", must be read back by MFromString.
            MFromString(MString::FromIntPadded(int32_t(v), 6), asShort);
            EXPECT_EQ(asShort, v);
        }
        if (v >= 0 && v <= UINT8_MAX) {
            uint8_t asByte = 0;
            MFromString(MString(int(v)), asByte);
            EXPECT_EQ(asByte, v);
            // FromHex8 always gives eight hex digits for these values, so characters 6 and 7 are
            // the two digits of the low byte.
            const MString hex = MString::FromHex8(int32_t(v));
            EXPECT_EQ(MHexByteValue(hex.GetChar(6), hex.GetChar(7)), v);
        }
        // Negative values become their unsigned bit pattern, e.g. -1 becomes 2^64-1. Getting the
        // same bits back through ToInt64 shows the parse wraps instead of saturating.
        const uint64_t u = uint64_t(v);
        EXPECT_EQ(uint64_t(MString::FromUInt64(u).ToInt64()), u);
        EXPECT_EQ(uint64_t(MString::FromUInt64(u, 16).ToInt64Hex()), u);
    }
}

// Precision gives the number of decimals, and trailing zeros are dropped in most cases (3.14159 at
// 12 gives "3.14159"). Small values can turn into exponent form (0.00001 gives "1e-05"), while
// 1e21 stays in fixed form with its zeros kept.
TEST(NumberText, DoubleTextForms)
{
    struct Case {
        double value;
        int precision;
        std::string expected;
    };
    const Case cases[] = {
        {3.14159, 4, "3.1416"},
        {3.14159, 0, "3"},
        {3.14159, 12, "3.14159"},
        {2.5, 0, "2"}, // the standard conversion rounds the exact binary value to even
        {1234.5678, 10, "1234.5678"},
        {0.00001, 10, "1e-05"},
        {-0.5, 1, "-0.5"},
        {1e21, 2, "1000000000000000000000.00"},
        {0.1, 17, "0.10000000000000001"},
        {2.0, -3, "2"}, // a negative precision is none
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(MString::FromDouble(c.value, c.precision)), c.expected)
            << c.value << " / " << c.precision;
    // Built from a double, MString writes six decimals.
    EXPECT_EQ(Utf8(MString(1.5)), "1.500000");
    // The largest double has 309 integer digits, so at precision 9 the text is 309 digits, a point
    // and 9 decimals.
    EXPECT_EQ(MString::FromDouble(std::numeric_limits<double>::max(), 9).GetLength(), 309 + 1 + 9);
    // At precision 99 the negative maximum comes out in exponent form, with the 'e' at index 101.
    EXPECT_EQ(MString::FromDouble(-std::numeric_limits<double>::max(), 99).Find(u'e'), 101);
}

TEST(NumberText, DoublesRoundTripThroughText)
{
    const double values[] = {0.0,
                             1.0,
                             -1.0,
                             0.1,
                             -2.75,
                             3.141592653589793,
                             1e-300,
                             6.02214076e23,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             123456.789};
    for (double v : values) {
        // 17 significant digits identify every double.
        EXPECT_EQ(MStringToDouble(MString::FromDouble(v, 17)), v) << Utf8(MString::FromDouble(v, 17));
        double parsed = 0;
        MFromString(MString::FromDouble(v, 17), parsed);
        EXPECT_EQ(parsed, v);
    }
    // Rounding at precision p may move the value by at most half a unit in the last kept decimal,
    // e.g. 0.005 at precision 2.
    for (int precision = 0; precision < 10; ++precision) {
        const double v = -1234.56789;
        const MString text = MString::FromDouble(v, precision);
        EXPECT_NEAR(MStringToDouble(text), v, 0.5 * std::pow(10.0, -precision)) << Utf8(text);
    }
}

// Leading spaces, tabs and newlines are skipped, and a single leading '+' is accepted. An
// incomplete exponent such as "1e+" is left unread. "inf", "nan" and "0x" text give 0, overflow
// gives a signed infinity and underflow gives 0.
TEST(NumberText, StringToDoubleReadsTheLeadingNumber)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        MString text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5},
        {"  -2.5e3xyz", -2500},
        {"\t\n+.5", 0.5},
        {"5.", 5},
        {"1e", 1},
        {"1e+", 1},
        {"2E-2", 0.02},
        {"1,5", 1}, // the point is the only decimal separator
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"+-1", 0},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0},
        {"0.0000000000000000000000000000000000000000000000000001e-300", 0},
        {MString(u"\u00B9"), 0},
        {MString::FromUnits(u"1\u00002", 3), 1}, // the 8-bit form ends at a NUL
    };
    for (const Case& c : cases)
        EXPECT_EQ(MStringToDouble(c.text), c.value) << Utf8(c.text);
    // The sign of a negative zero is kept.
    EXPECT_TRUE(std::signbit(MStringToDouble("-0")));
    EXPECT_EQ(MStringToFloat("0.1"), 0.1f);
    // 1e39 is beyond the float range and becomes float infinity.
    EXPECT_EQ(MStringToFloat("1e39"), std::numeric_limits<float>::infinity());
    float f = 0;
    MFromString("-2.5", f);
    EXPECT_EQ(f, -2.5f);
}

// The parsed integer is cut down to the target type. 256 has no bits in the low byte, so bool and
// uint8_t read 0 and false. 70000 - 65536 = 4464 for short, and "-1" gives 255 in a byte.
TEST(NumberText, FromStringKeepsTheLowBits)
{
    bool b = false;
    MFromString("1", b);
    EXPECT_TRUE(b);
    MFromString("256", b);
    EXPECT_FALSE(b);
    uint8_t byte = 7;
    MFromString("256", byte);
    EXPECT_EQ(byte, 0);
    MFromString("-1", byte);
    EXPECT_EQ(byte, 255);
    short s = 0;
    MFromString("70000", s);
    EXPECT_EQ(s, 4464);
    int i = 1;
    MFromString("4294967296", i);
    EXPECT_EQ(i, 0);
    int64_t l = 0;
    MFromString("4294967296", l);
    EXPECT_EQ(l, 4294967296);
    MString text;
    MFromString("copied", text);
    EXPECT_EQ(Utf8(text), "copied");
}

TEST(NumberText, HexadecimalDigits)
{
    const std::string digits = "0123456789abcdefABCDEF";
    for (size_t k = 0; k < digits.size(); ++k)
        EXPECT_EQ(MHexDigitValue(MChar(char16_t(digits[k]))), k < 16 ? int(k) : int(k) - 6) << digits[k];
    // The bad characters include the neighbours of each accepted range ('/', ':', '@', '`'), NUL
    // and two non-ASCII characters. Each must raise the general error with the fixed message.
    for (char16_t bad : {u'g', u'G', u'/', u':', u'@', u'`', u' ', u'\0', u'\uFF10', u'\u0130'}) {
        try {
            MHexDigitValue(bad);
            ADD_FAILURE() << "accepted " << int(bad);
        } catch (const MException& e) {
            EXPECT_EQ(Utf8(e.GetMessage()), "Invalid character to be converted to a number.");
            EXPECT_EQ(e.GetCode(), uint32_t(MErrorGeneral));
        }
    }
    EXPECT_EQ(MHexByteValue(u'7', u'f'), 127);
    EXPECT_THROW(MHexByteValue(u'7', u'x'), MException);

    for (int v = 0; v < 16; ++v)
        EXPECT_EQ(MHexDigitChar(v).Code(), u"0123456789ABCDEF"[v]);
    EXPECT_EQ(MHexDigitChar(0x1C).Code(), u'C'); // only the low four bits count
    // The high and low nibble characters of every byte value, 0 to 255, must rebuild that byte.
    for (int b = 0; b < 256; ++b) {
        const MChar high = MHexDigitCharOfHighNibble(uint8_t(b)), low = MHexDigitCharOfLowNibble(uint8_t(b));
        EXPECT_EQ(MHexByteValue(high, low), b);
    }
}

// MFormatMilliseconds takes seconds, so 2.0 gives "2000 ms", and it keeps fewer decimals as the
// value grows. MFormatPercents takes a fraction. MFormatDuration takes seconds and shows the two
// largest units: 90061 is 86400 + 3600 + 61, which gives "1 days, 1 hours".
TEST(NumberText, StandardTextForms)
{
    struct Case {
        MString text;
        std::string expected;
    };
    const Case cases[] = {
        {MFormatMilliseconds(0), "0 ms"},
        {MFormatMilliseconds(1e-21), "0 ms"},
        {MFormatMilliseconds(0.00005), "0.050 ms"},
        {MFormatMilliseconds(-0.00005), "-0.050 ms"},
        {MFormatMilliseconds(0.0005), "0.50 ms"},
        {MFormatMilliseconds(0.005), "5.0 ms"},
        {MFormatMilliseconds(0.0125), "13 ms"},
        {MFormatMilliseconds(-0.0125), "-12 ms"},
        {MFormatMilliseconds(2.0), "2000 ms"},
        {MFormatPercents(0.005), "0.50%"},
        {MFormatPercents(-0.005), "-0.50%"},
        {MFormatPercents(0.25), "25.0%"},
        {MFormatPercents(1.0), "100.0%"},
        {MFormatDuration(90061), "1 days, 1 hours"},
        {MFormatDuration(86400), "1 days, 0 hours"},
        {MFormatDuration(3700), "1 hours, 1 min"},
        {MFormatDuration(59), "0 min, 59 sec"},
        {MFormatDuration(3599), "59 min, 59 sec"},
        {MFormatDuration(0), "0 min, 0 sec"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.text), c.expected);
}
