#pragma once

// Checks that both decompressing streams run on damaged input.

#include "foundation/streams/MMemoryStream.h"
#include "tests/foundation/streams/StreamTestSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace test {

// A decompressing stream over the inner stream.
using MakeDecompressor = std::function<std::unique_ptr<MStream>(MStream* inner)>;

// Reads until a read comes back short, in reads of readSize bytes.
inline std::string ReadToEnd(MStream& stream, size_t readSize)
{
    std::string out;
    std::string chunk(readSize, '\0');
    for (;;) {
        const int32_t got = stream.Read(chunk.data(), int32_t(readSize));
        out.append(chunk, 0, size_t(got));
        if (got < int32_t(readSize))
            return out;
    }
}

// Decompresses the whole input: the code of the exception that ended it, or
// -1 when none did (the bytes then in out).
inline int64_t DecompressAll(const MakeDecompressor& make, const std::string& input,
                             std::string* out = nullptr, std::string* message = nullptr)
{
    MMemoryStream source(input.data(), int32_t(input.size()));
    const std::unique_ptr<MStream> stream = make(&source);
    std::string bytes;
    const int64_t code = CodeOf([&] { bytes = ReadToEnd(*stream, 1024); }, message);
    if (out)
        *out = bytes;
    return code;
}

struct DamagedInput {
    const char* name;
    std::string input;
    int64_t code; // 0: the data ended early; 256: bad data
};

inline void ExpectInvalidContent(const MakeDecompressor& make, std::initializer_list<DamagedInput> cases)
{
    for (const DamagedInput& c : cases) {
        Watchdog watchdog(c.name, std::chrono::seconds(30));
        std::string message;
        EXPECT_EQ(DecompressAll(make, c.input, nullptr, &message), c.code) << c.name;
        EXPECT_EQ(message, "Source compressed stream has invalid content.") << c.name;
    }
}

// Flips every bit of good (the compressed form of data) in turn: each
// flip must end in the invalid-content error or still give data exactly.
inline void ExpectEveryFlippedBitFailsCleanly(const MakeDecompressor& make, const std::string& good,
                                              const std::string& data)
{
    Watchdog watchdog("bit flips");
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::string flipped = good;
        flipped[bit / 8] ^= char(1 << (bit % 8));
        std::string out;
        const int64_t code = DecompressAll(make, flipped, &out);
        if (code == -1)
            EXPECT_TRUE(out == data) << "bit " << bit << " gave other data without an error";
        else
            EXPECT_TRUE(code == MErrorGeneral || code == MErrorStream) << "bit " << bit << ": code " << code;
    }
}

} // namespace test
