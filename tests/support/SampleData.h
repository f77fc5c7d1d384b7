#pragma once

#include <cstdint>
#include <string>

namespace test {

// Reproducible bytes of the given length that look like real payloads: runs
// of repeated text (which compresses well) alternating with runs of noise
// (which does not).
inline std::string SampleBytes(size_t size, uint32_t seed = 1)
{
    static const std::string words = "the quick brown fox jumps over the lazy dog; 0123456789 ";
    std::string bytes;
    bytes.reserve(size);
    uint32_t state = seed * 2654435761u + 1;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    while (bytes.size() < size) {
        const size_t run = 1 + next() % 700;
        const bool noise = next() % 3 == 0;
        for (size_t i = 0; i < run && bytes.size() < size; ++i)
            bytes.push_back(noise ? char(next()) : words[(i + state % 7) % words.size()]);
    }
    return bytes;
}

} // namespace test
