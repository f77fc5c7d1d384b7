#include "foundation/text/MUTF8.h"

std::u16string MDecodeUTF8(const uint8_t* bytes, size_t size)
{
    std::u16string out;
    out.reserve(size);
    int need = 0;
    uint32_t cp = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = bytes[i];
        if (need > 0) {
            if ((b & 0xC0) != 0x80) {
                out.push_back(u'\x01'); // the interrupting byte is lost as well
                need = 0;
                continue;
            }
            cp = (cp << 6) | (b & 0x3F);
            if (--need > 0)
                continue;
            if (cp > 0xFFFF) {
                out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
                out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else if (cp != 0xFEFF) {
                out.push_back(char16_t(cp));
            }
            continue;
        }
        if (b == 0)
            break;
        if (b < 0x80) {
            out.push_back(b);
        } else if (b >= 0xC0 && b <= 0xDF) {
            cp = b & 0x1F;
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            need = 2;
        } else if (b >= 0xF0 && b <= 0xF7) {
            cp = b & 0x07;
            need = 3;
        }
    }
    return out;
}

std::string MEncodeUTF8(const char16_t* units, size_t count)
{
    std::string out;
    out.reserve(count * 3);
    uint32_t pending = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t u = units[i];
        uint32_t ch;
        if (pending) {
            const uint32_t high = pending;
            pending = 0;
            if (u < 0xDC00 || u > 0xDFFF)
                continue; // an unpaired high surrogate takes the next unit with it
            ch = (high - 0xD800) * 1024 + (u - 0xDC00) + 0x10000;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            continue;
        } else if (u >= 0xD800 && u <= 0xDBFF) {
            pending = u;
            continue;
        } else {
            ch = u;
        }
        if (ch < 0x80) {
            out.push_back(char(ch));
        } else if (ch < 0x800) {
            out.push_back(char(0xC0 | (ch >> 6)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        } else if (ch <= 0xFFFF) {
            out.push_back(char(0xE0 | (ch >> 12)));
            out.push_back(char(0x80 | ((ch >> 6) & 0x3F)));
            out.push_back(char(0x80 | (ch & 0x3F)));
        } else if (ch >= 0x10FE01 && ch <= 0x10FEFF) {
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
