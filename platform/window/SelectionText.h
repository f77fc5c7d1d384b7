#pragma once

// Text as it crosses the X selections and drops: UTF-8, UTF-16 and Latin-1,
// and the file URIs of a dropped list.

#include <string>
#include <vector>

namespace platform::window {

// Malformed UTF-8 bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::u16string& utf16);
std::string Latin1ToUtf8(const std::string& latin1);
// Appends the code point as UTF-8.
void AppendUtf8(std::string& out, char32_t code);
// Characters above U+00FF become '?'.
std::string Utf8ToLatin1(const std::string& utf8);

// The local paths of a text/uri-list: comment lines and URIs other than
// file:// (of this host) are skipped, percent escapes decoded.
std::vector<std::string> FilePathsFromUriList(const std::string& list);

} // namespace platform::window
