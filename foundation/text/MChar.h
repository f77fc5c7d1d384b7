#pragma once

#include <cstdint>

// One UTF-16 code unit, the character of MString. Case mapping and the
// character classes are ASCII-only and test the whole 16-bit code.
class MChar {
public:
    constexpr MChar() = default;
    constexpr MChar(char16_t code) : code_(code) {}
    constexpr explicit MChar(int code) : code_(uint16_t(code)) {}

    // An 8-bit value widened with its sign, as the bytes of literals are.
    static constexpr MChar FromSignedByte(char byte) { return MChar(char16_t(int16_t(int8_t(byte)))); }

    constexpr char16_t Code() const { return code_; }
    constexpr int ToInt() const { return int16_t(code_); }

    constexpr MChar ToLowerAscii() const { return IsUpperAscii() ? MChar(char16_t(code_ + 32)) : *this; }
    constexpr MChar ToUpperAscii() const { return IsLowerAscii() ? MChar(char16_t(code_ - 32)) : *this; }

    static constexpr int Difference(MChar a, MChar b) { return int(a.code_) - int(b.code_); }
    static constexpr int DifferenceNoCase(MChar a, MChar b)
    {
        return Difference(a.ToLowerAscii(), b.ToLowerAscii());
    }

    constexpr bool IsNull() const { return code_ == 0; }
    constexpr bool IsControl() const { return (code_ >= 1 && code_ <= 8) || (code_ >= 11 && code_ <= 31); }
    constexpr bool IsNewLine() const { return code_ == 10; }
    // Unicode's control characters: C0 (below U+0020), DEL and C1 (U+0080..U+009F).
    constexpr bool IsUnicodeControl() const { return code_ < 0x20 || (code_ >= 0x7F && code_ < 0xA0); }
    // The two halves of a surrogate pair, the units of one character above U+FFFF.
    constexpr bool IsHighSurrogate() const { return code_ >= 0xD800 && code_ <= 0xDBFF; }
    constexpr bool IsLowSurrogate() const { return code_ >= 0xDC00 && code_ <= 0xDFFF; }
    // The code point of a surrogate pair.
    static constexpr char32_t CodePoint(MChar high, MChar low)
    {
        return 0x10000 + ((char32_t(high.code_) - 0xD800) << 10) + (char32_t(low.code_) - 0xDC00);
    }
    // Unicode's noncharacters, U+FDD0..U+FDEF and the last two code points of every plane: reserved for
    // a program's own use, they are never text that a user types or exchanges.
    static constexpr bool IsNoncharacter(char32_t code)
    {
        return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    }
    constexpr bool IsWhiteSpace() const { return code_ <= 32; }
    constexpr bool IsBelowBlank() const { return code_ <= 31; }
    constexpr bool IsControlNotTab() const { return code_ <= 31 && code_ != 9; }
    constexpr bool IsPrintable() const { return !IsControlNotTab(); }
    constexpr bool IsLetter() const { return IsLowerAscii() || IsUpperAscii(); }
    constexpr bool IsDigit() const { return code_ >= u'0' && code_ <= u'9'; }
    constexpr bool IsLetterOrDigit() const { return IsLetter() || IsDigit(); }
    constexpr bool IsUpperOrDigit() const { return IsUpperAscii() || IsDigit(); }

    friend constexpr bool operator==(MChar a, MChar b) { return a.code_ == b.code_; }

private:
    constexpr bool IsLowerAscii() const { return code_ >= u'a' && code_ <= u'z'; }
    constexpr bool IsUpperAscii() const { return code_ >= u'A' && code_ <= u'Z'; }

    char16_t code_ = 0;
};
