/*
 * Converts text to typed values and values to display text. Integer and boolean reads go through
 * MString's own integer parsers. Doubles are parsed by std::from_chars on the 8-bit form of the
 * text, and IsTooLarge picks infinity or zero when that parse overflows. The hex helpers map
 * single digits and nibbles both ways, and three formatters build the text for milliseconds,
 * percentages and durations, the last two through MStringFormatter.
 */
#include "foundation/text/MNumberText.h"

#include "foundation/core/MBasicMath.h"
#include "foundation/core/MException.h"
#include "foundation/core/MNumeric.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Space plus the control range tab through carriage return (tab, line feed, vertical tab, form
// feed, carriage return).
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a decimal number that does not fit a double is too large (else it is too
// small): the power of ten of its first significant digit decides.
bool IsTooLarge(const char* p, const char* end)
{
    // power tracks the power of ten of the first significant digit. "5e400" ends at 0 + 400, which
    // is too large. "0.5e-400" ends at -1 - 400, which is too small.
    int64_t power = 0;
    bool significant = false, afterPoint = false;
    for (; p < end && (IsDigit(*p) || (*p == '.' && !afterPoint)); ++p) {
        if (*p == '.')
            afterPoint = true;
        else if (!significant) {
            // A zero after the point that precedes the first significant digit moves it down one
            // power. Zeros before the point change nothing.
            power -= afterPoint ? 1 : 0;
            significant = *p != '0';
        } else if (!afterPoint)
            ++power;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        int64_t exponent = 0;
        for (; p < end && IsDigit(*p); ++p)
            exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1'000'000'000);
        power += negative ? -exponent : exponent;
    }
    return power > 0;
}

} // namespace

void MFromString(const MString& text, MString& value) { value = text; }
// Only the low 8 bits count, so "256" reads as false and "257" as true.
void MFromString(const MString& text, bool& value) { value = uint8_t(text.ToInt()) != 0; }
void MFromString(const MString& text, uint8_t& value) { value = uint8_t(text.ToInt()); }
void MFromString(const MString& text, short& value) { value = short(text.ToInt()); }
void MFromString(const MString& text, int& value) { value = text.ToInt(); }
void MFromString(const MString& text, int64_t& value) { value = text.ToInt64(); }
void MFromString(const MString& text, double& value) { value = MStringToDouble(text); }
void MFromString(const MString& text, float& value) { value = MStringToFloat(text); }

double MStringToDouble(const MString& text)
{
    // The terminator lets strlen find the end. Characters beyond 8 bits reach the parser as
    // ToCHARBuffer folds them.
    const MCHARBuffer bytes = text.ToCHARBuffer(true);
    const char* p = bytes.GetItems();
    const char* end = p + std::strlen(p);
    while (IsSpace(*p))
        ++p;
    // from_chars rejects a leading '+', so both signs are consumed here and the sign is applied to
    // the result.
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    // Decimal forms only: "inf", "nan" and hexadecimal floating point are not numbers here.
    if (!IsDigit(*p) && !(*p == '.' && IsDigit(p[1])))
        return 0;
    double value = 0;
    // Text after the number is ignored, so "12abc" gives 12. On result_out_of_range, from_chars
    // leaves value untouched, and IsTooLarge chooses between HUGE_VAL and 0.
    if (std::from_chars(p, end, value, std::chars_format::general).ec == std::errc::result_out_of_range)
        value = IsTooLarge(p, end) ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

float MStringToFloat(const MString& text) { return float(MStringToDouble(text)); }

int MHexDigitValue(MChar c)
{
    const char16_t code = c.Code();
    if (code >= u'0' && code <= u'9')
        return code - u'0';
    if (code >= u'A' && code <= u'F')
        return code - u'A' + 10;
    if (code >= u'a' && code <= u'f')
        return code - u'a' + 10;
    throw MException(TranslateText("Invalid character to be converted to a number."), MErrorGeneral);
}

uint8_t MHexByteValue(MChar high, MChar low)
{
    // For example, "4" and "F" give 4 * 16 | 15 = 79 (0x4F).
    return uint8_t(((MHexDigitValue(high) & 0xFF) * 16) | MHexDigitValue(low));
}

// Only the low 4 bits index the table, so 26 (0x1A) gives 'A'.
MChar MHexDigitChar(int value) { return MChar(char16_t("0123456789ABCDEF"[value & 0xF])); }
MChar MHexDigitCharOfHighNibble(uint8_t byte) { return MHexDigitChar(byte >> 4); }
MChar MHexDigitCharOfLowNibble(uint8_t byte) { return MHexDigitChar(byte & 0xF); }

MString MFormatMilliseconds(double seconds)
{
    if (MIsEqual(seconds, 0.0))
        return "0 ms";
    const double a = std::fabs(seconds);
    const double milliseconds = seconds * 1000;
    MString text;
    // The thresholds use the magnitude, so negative times get the same decimals. 0.00005 s gives
    // "0.050 ms", 0.005 s gives "5.0 ms", and 0.0134 s gives "13 ms".
    if (a < 0.0001)
        text = MString::FromDouble(milliseconds, 3);
    else if (a < 0.001)
        text = MString::FromDouble(milliseconds, 2);
    else if (a < 0.01)
        text = MString::FromDouble(milliseconds, 1);
    else
        text = MString(MRoundToInt(milliseconds));
    text.Append(" ms");
    return text;
}

MString MFormatPercents(double fraction)
{
    // 0.005 gives "0.50%" and 0.25 gives "25.0%".
    return MStringFormatter(std::fabs(fraction) < 0.01 ? "{0.2}%" : "{0.1}%").Arg(fraction * 100).ToString();
}

MString MFormatDuration(int64_t seconds)
{
    // For 90061 s: days is 1 and rest is 3661, so hours is 1 and the result is "1 days, 1 hours".
    // For 3661 s, minutes is 1, giving "1 hours, 1 min". Division truncates toward zero, so -30 s
    // gives "0 min, -30 sec".
    const int64_t days = seconds / 86400;
    const int64_t rest = seconds - days * 86400;
    const int64_t hours = rest / 3600;
    if (days > 0)
        return MStringFormatter(TranslateText("{0} days, {1} hours")).Arg(days).Arg(hours).ToString();
    const int64_t minutes = (rest - hours * 3600) / 60;
    if (hours > 0)
        return MStringFormatter(TranslateText("{0} hours, {1} min")).Arg(hours).Arg(minutes).ToString();
    return MStringFormatter(TranslateText("{0} min, {1} sec"))
        .Arg(minutes)
        .Arg(rest - hours * 3600 - minutes * 60)
        .ToString();
}
