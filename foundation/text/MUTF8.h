#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// UTF-8 transcoding of the framework. Malformed input is never an error:
// a broken sequence gives U+0001, stray continuation bytes are ignored, a
// byte-order mark is dropped; an unpaired surrogate is written as U+FFFD and
// the unit after it as itself.

// Decodes up to the first zero byte (outside a sequence) or the end.
std::u16string MDecodeUTF8(const uint8_t* bytes, size_t size);

// Encodes UTF-16 units; the characters U+10FE80..U+10FEFF, which stand for
// raw bytes (MDecodeUTF8Lossless), are written as the single byte of their low
// 8 bits. Every other character, U+10FE00..U+10FE7F included, is written as
// its UTF-8 sequence, so no character ever becomes an ASCII byte.
std::string MEncodeUTF8(const char16_t* units, size_t count);

// Strict decoding of text files that loses nothing: every byte that is not
// part of a well-formed sequence (always a byte 0x80 or above) becomes the
// character U+10FE00 + byte, which MEncodeUTF8 writes back as that byte. Zero
// bytes are kept as U+0000.
std::u16string MDecodeUTF8Lossless(const uint8_t* bytes, size_t size);

// The units as MEncodeUTF8 takes them: every unpaired surrogate becomes
// U+FFFD, the unit after it stays itself.
std::u16string MReplaceHalfCharacters(const char16_t* units, size_t count);
