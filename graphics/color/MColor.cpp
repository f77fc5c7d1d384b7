#include "graphics/color/MColor.h"

#include "foundation/text/MStringFormatter.h"

namespace {

// Leading white space, an optional sign and an optional "0x", then hexadecimal
// digits up to the first other character; the low 64 bits of the number.
uint64_t ParseHexNumber(const MString& text)
{
    const int32_t n = text.GetLength();
    int32_t k = 0;
    while (k < n && text.GetChar(k).IsWhiteSpace())
        ++k;
    bool negative = false;
    if (k < n && (text.GetChar(k) == u'-' || text.GetChar(k) == u'+')) {
        negative = text.GetChar(k) == u'-';
        ++k;
    }
    if (k + 1 < n && text.GetChar(k) == u'0' && (text.GetChar(k + 1) == u'x' || text.GetChar(k + 1) == u'X'))
        k += 2;
    // A second sign is no digit: the number ends before it.
    if (k < n && text.GetChar(k) == u'-')
        return 0;
    const uint64_t value = uint64_t(text.Mid(k).ParseInteger(16));
    return negative ? 0 - value : value;
}

} // namespace

MString MColor::ToString() const
{
    return MStringFormatter("{0x;02}{1x;02}{2x;02}{3x;02}").Arg(r).Arg(g).Arg(b).Arg(a).ToString();
}

MColor MColor::FromString(const MString& text)
{
    const uint64_t v = ParseHexNumber(text);
    if (text.GetLength() == 8)
        return MColor(uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
    return MColor(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255);
}
