// Number text of MString: locale-independent, upper-case hexadecimal.
#include "foundation/text/MString.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr char digitChars[] = "0123456789ABCDEF";

// Digits are written from right to left, before a terminator at unit 65. The largest case, 64
// binary digits and a sign, fills units 0 to 64, and a width capped at 62 cannot go beyond that.
MString IntegerText(uint64_t magnitude, bool negative, int base, int width, MChar fill)
{
    base = std::clamp(base, 2, 16);
    width = std::clamp(width, 0, 62);
    char16_t work[66];
    int position = 65;
    work[position] = 0;
    int digits = 0;
    // The loop runs at least once, so zero gives "0".
    do {
        work[--position] = char16_t(digitChars[magnitude % unsigned(base)]);
        magnitude /= unsigned(base);
        ++digits;
    } while (magnitude != 0);
    // The fill goes between the sign and the digits: -5 with width 3 and fill '0' gives "-005".
    for (; digits < width; ++digits)
        work[--position] = fill.Code();
    if (negative)
        work[--position] = u'-';
    return MString::FromUnits(work + position, 65 - position);
}

} // namespace

MString MString::FromInt64(int64_t value, int base, int width, MChar fill)
{
    // Subtracting in unsigned form gives the magnitude of INT64_MIN, 9223372036854775808, without
    // signed overflow.
    const uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
    return IntegerText(magnitude, value < 0, base, width, fill);
}

MString MString::FromUInt64(uint64_t value, int base, int width, MChar fill)
{
    return IntegerText(value, false, base, width, fill);
}

MString MString::FromIntPadded(int32_t value, int width, MChar fill)
{
    return FromInt64(value, 10, width, fill);
}

// Negative values keep their sign: -1 gives "-00000001".
MString MString::FromHex8(int32_t value) { return FromInt64(value, 16, 8, u'0'); }

MString MString::FromDouble(double value, int precision)
{
    // Below 10 digits of precision: fixed point with that many decimals ("%.4f"); else that
    // many significant digits, scientific where the general form picks it ("%.12g"). Always
    // the C locale's form, whatever locale the process runs in.
    precision = std::clamp(precision, 0, 99);
    char text[400]; // the longest fixed form: sign, 309 digits, point, 9 decimals
    const auto format = precision < 10 ? std::chars_format::fixed : std::chars_format::general;
    const char* end = std::to_chars(text, text + sizeof text, value, format, precision).ptr;
    MString s;
    s.AppendBytes(text, int32_t(end - text));
    return s;
}

int64_t MString::ParseInteger(int base, int32_t* consumed) const
{
    int64_t sign = 1;
    uint64_t value = 0;
    int32_t k = 0;
    // On an empty string, GetChar(0) reads the terminator, so there is no sign and no digits.
    if (GetChar(0) == u'-') {
        sign = -1;
        k = 1;
    }
    for (; k < length_; ++k) {
        const char16_t ch = GetChar(k).Code();
        int digit;
        // Only a leading "-" is accepted, with no "+" and no white space. Base 10 takes no
        // letters. Letters of either case take part in other bases until a digit reaches the base.
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (base != 10 && ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        else if (base != 10 && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else
            break;
        if (digit >= base)
            break;
        value = value * uint64_t(base) + uint64_t(digit);
    }
    if (consumed)
        *consumed = k;
    // The unsigned multiply applies the sign by wrapping around: for "-123" the product is
    // 2^64-123, which converts to -123.
    return int64_t(uint64_t(sign) * value);
}
