#include "foundation/text/MUTF8.h"

#include "foundation/text/MChar.h"

namespace {

// A character above U+FFFF as its surrogate pair, each unit kept to 16 bits.
int PutCharacter(uint32_t cp, char16_t* out)
{
    if (cp > 0xFFFF) {
        out[0] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
        out[1] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        return 2;
    }
    out[0] = char16_t(cp);
    return 1;
}

// A byte read from the system that is not part of valid UTF-8 becomes the
// character U+10FE00 + byte. Such a byte is 0x80 or above, so only
// U+10FE80..U+10FEFF stand for raw bytes and are written back as their byte;
// every other character is written as itself, so that no character ever
// becomes "/", "." or any other ASCII byte behind the checks of its text.
constexpr uint32_t RawByteBase = 0x10FE00;

bool IsRawByte(uint32_t cp) { return cp >= RawByteBase + 0x80 && cp <= RawByteBase + 0xFF; }

// The character at units[i], and i moved past it. Half a character (an
// unpaired surrogate) is U+FFFD, and the unit after it stays itself, so a
// path keeps its separators.
uint32_t NextCharacter(const char16_t* units, size_t count, size_t& i)
{
    const MChar u = units[i++];
    if (u.IsHighSurrogate() && i < count && MChar(units[i]).IsLowSurrogate())
        return (u.Code() - 0xD800u) * 1024 + (units[i++] - 0xDC00u) + 0x10000;
    if (u.IsHighSurrogate() || u.IsLowSurrogate())
        return 0xFFFD;
    return u.Code();
}

// The codec's decoder, one byte at a time.
class ByteDecoder {
public:
    // Takes one byte and writes the units it completes (0, 1 or 2) to out.
    int Push(uint8_t b, char16_t out[2]);
    bool InSequence() const { return need_ > 0; }

private:
    int need_ = 0;
    uint32_t cp_ = 0;
};

} // namespace

int ByteDecoder::Push(uint8_t b, char16_t out[2])
{
    if (need_ > 0) {
        if ((b & 0xC0) != 0x80) {
            out[0] = u'\x01'; // the interrupting byte is lost as well
            need_ = 0;
            return 1;
        }
        cp_ = (cp_ << 6) | (b & 0x3F);
        if (--need_ > 0 || cp_ == 0xFEFF)
            return 0;
        return PutCharacter(cp_, out);
    }
    if (b < 0x80) {
        out[0] = b;
        return 1;
    }
    if (b >= 0xC0 && b <= 0xDF) {
        cp_ = b & 0x1F;
        need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        cp_ = b & 0x0F;
        need_ = 2;
    } else if (b >= 0xF0 && b <= 0xF7) {
        cp_ = b & 0x07;
        need_ = 3;
    }
    return 0;
}

std::u16string MDecodeUTF8(const uint8_t* bytes, size_t size)
{
    std::u16string out;
    out.reserve(size);
    ByteDecoder decoder;
    char16_t units[2];
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] == 0 && !decoder.InSequence())
            break;
        out.append(units, size_t(decoder.Push(bytes[i], units)));
    }
    return out;
}

std::string MEncodeUTF8(const char16_t* units, size_t count)
{
    std::string out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count;) {
        const uint32_t ch = NextCharacter(units, count, i);
        if (ch < 0x80) {
            out.push_back(char(ch));
        } else if (ch < 0x800) {
            out.push_back(char(0xC0 | (ch >> 6)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        } else if (ch <= 0xFFFF) {
            out.push_back(char(0xE0 | (ch >> 12)));
            out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        } else if (IsRawByte(ch)) {
            out.push_back(char(ch & 0xFF));
        } else {
            out.push_back(char(0xF0 | (ch >> 18)));
            out.push_back(char(0x80 | ((ch >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        }
    }
    return out;
}

std::u16string MDecodeUTF8Lossless(const uint8_t* bytes, size_t size)
{
    std::u16string out;
    out.reserve(size);
    char16_t units[2];
    size_t i = 0;
    while (i < size) {
        const uint8_t b = bytes[i];
        int length = 0;
        uint32_t cp = 0;
        if (b < 0x80) {
            length = 1;
            cp = b;
        } else if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
        }
        bool valid = length > 0 && i + size_t(length) <= size;
        for (int k = 1; valid && k < length; ++k) {
            const uint8_t c = bytes[i + size_t(k)];
            valid = (c & 0xC0) == 0x80;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, encoded surrogates, values above U+10FFFF and the
        // characters that stand for raw bytes would not come back as the same
        // bytes. Every byte kept raw here is 0x80 or above.
        static constexpr uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && cp >= shortest[length] && (cp < 0xD800 || cp > 0xDFFF) && cp <= 0x10FFFF
            && !IsRawByte(cp);
        if (valid) {
            out.append(units, size_t(PutCharacter(cp, units)));
            i += size_t(length);
        } else {
            out.append(units, size_t(PutCharacter(RawByteBase + b, units)));
            ++i;
        }
    }
    return out;
}

std::u16string MReplaceHalfCharacters(const char16_t* units, size_t count)
{
    std::u16string out;
    out.reserve(count);
    char16_t pair[2];
    for (size_t i = 0; i < count;)
        out.append(pair, size_t(PutCharacter(NextCharacter(units, count, i), pair)));
    return out;
}
