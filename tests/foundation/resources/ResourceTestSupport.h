#pragma once

#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MZLibStream.h"
#include "tests/support/ExceptionMessage.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace test {

// The message of a library whose contents do not hold together.
inline const std::string CorruptLibrary = "Resource library file is corrupt.";

inline std::string LittleEndian(uint64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(char(value >> (8 * i)));
    return out;
}

inline std::string Deflate(const std::string& bytes)
{
    MMemoryStream out;
    MZLibStream zlib(&out, true);
    zlib.Write(bytes.data(), int32_t(bytes.size()));
    zlib.Terminate();
    zlib.Close();
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

inline MMemoryStream StreamOf(const std::string& bytes)
{
    return MMemoryStream(bytes.data(), int32_t(bytes.size()));
}

// Everything a stream gives from its position on; a short read is its end
// (a decompressor throws when asked again).
inline std::string ReadRest(MStream& stream)
{
    std::string bytes;
    char chunk[4096];
    for (int32_t n = int32_t(sizeof chunk); n == int32_t(sizeof chunk);) {
        n = stream.Read(chunk, sizeof chunk);
        bytes.append(chunk, size_t(std::max(n, 0)));
    }
    return bytes;
}

} // namespace test
