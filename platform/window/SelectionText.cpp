/*
 * Converts text between UTF-8, UTF-16 and Latin-1, and takes the local file paths out of a
 * text/uri-list. Every reader of UTF-8 goes through NextCodePoint, which decodes one code point,
 * advances the caller's index and gives U+FFFD for bad input. Every writer of UTF-8 goes through
 * AppendUtf8. FilePathsFromUriList reads the list line by line and keeps only file URIs whose host
 * is empty, "localhost" or this machine's name, then percent-decodes each path.
 */
#include "platform/window/SelectionText.h"

#include <unistd.h>

#include <climits>

namespace platform::window {

namespace {

// Decodes the code point at position i and moves past it; U+FFFD for a malformed sequence.
char32_t NextCodePoint(const std::string& utf8, size_t& i)
{
    const auto byte = [&](size_t k) { return uint8_t(utf8[k]); };
    // The caller keeps i below the size; the byte is always consumed, so a bad lead byte costs
    // exactly one byte.
    const uint8_t lead = byte(i++);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t code = 0;
    char32_t minimum = 0;
    // The lead byte's top bits give the number of continuation bytes. The minimum rejects overlong
    // forms: C0 80 decodes to 0, which is below 0x80, so it gives U+FFFD.
    if ((lead & 0xE0) == 0xC0)
        extra = 1, code = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        extra = 2, code = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        extra = 3, code = lead & 0x07, minimum = 0x10000;
    else
        return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        // A missing or wrong continuation byte is left unconsumed, so it is decoded again as the
        // start of the next character.
        if (i >= utf8.size() || (byte(i) & 0xC0) != 0x80)
            return 0xFFFD;
        code = (code << 6) | (byte(i++) & 0x3F);
    }
    // For example, F4 90 80 80 decodes to 0x110000, which is above the Unicode range, so it gives
    // U+FFFD.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0xFFFD;
    return code;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' counts as an escape only when two hex digits follow it. Anything else, such as
        // "%4" at the end or "%zz", is copied as it stands; "a%2Fb" becomes "a/b".
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0
            && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    // The buffer starts zeroed and its last byte is never handed to gethostname, so the name stays
    // terminated even when it is cut short.
    gethostname(name, sizeof name - 1);
    return name;
}

} // namespace

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

std::u16string Utf8ToUtf16(const std::string& utf8)
{
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t code = NextCodePoint(utf8, i);
        // Code points above the BMP become surrogate pairs. U+1F600 less 0x10000 is 0xF600; its
        // top ten bits are 0x3D and its low ten bits are 0x200, which gives D83D DE00.
        if (code >= 0x10000) {
            out += char16_t(0xD800 + ((code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += char16_t(code);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& utf16)
{
    std::string out;
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t code = utf16[i];
        // Only a high surrogate followed by a low one combines. A lone surrogate of either kind
        // becomes U+FFFD and does not consume the next unit.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::string Latin1ToUtf8(const std::string& latin1)
{
    std::string out;
    for (char c : latin1)
        AppendUtf8(out, char32_t(uint8_t(c)));
    return out;
}

std::string Utf8ToLatin1(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const char32_t code = NextCodePoint(utf8, i);
        // Malformed input decodes to U+FFFD, which is above 0xFF, so it also becomes '?'.
        out += code <= 0xFF ? char(code) : '?';
    }
    return out;
}

std::vector<std::string> FilePathsFromUriList(const std::string& list)
{
    std::vector<std::string> paths;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        // Lines of the list may end in CRLF, so the carriage return is dropped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // compare stops at the line's end, so a line shorter than seven bytes simply fails to
        // match.
        if (line.empty() || line[0] == '#' || line.compare(0, 7, "file://") != 0)
            continue;
        const size_t slash = line.find('/', 7);
        if (slash == std::string::npos)
            continue;
        const std::string host = line.substr(7, slash - 7);
        if (!host.empty() && host != "localhost" && host != HostName())
            continue;
        const std::string path = PercentDecoded(line.substr(slash));
        // A %00 escape would cut the path short once it is used as a C string, so such paths are
        // dropped.
        if (path.find('\0') == std::string::npos)
            paths.push_back(path);
    }
    return paths;
}

} // namespace platform::window
