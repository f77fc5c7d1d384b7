#include "platform/SystemRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool AllZero(const std::vector<unsigned char>& bytes, size_t from, size_t count)
{
    return std::all_of(bytes.begin() + long(from), bytes.begin() + long(from + count),
                       [](unsigned char b) { return b == 0; });
}

TEST(SystemRandom, FillsTheWholeBuffer)
{
    // The system hands out at most 32 MiB per call, so a larger buffer needs
    // several; its end must be filled too.
    const size_t size = 40u << 20;
    std::vector<unsigned char> bytes(size, 0);
    ASSERT_TRUE(platform::FillSystemRandom(bytes.data(), size));
    EXPECT_FALSE(AllZero(bytes, 0, 4096));
    EXPECT_FALSE(AllZero(bytes, size - 4096, 4096)) << "the tail beyond the first call stayed empty";

    std::vector<unsigned char> other(64, 0);
    ASSERT_TRUE(platform::FillSystemRandom(other.data(), other.size()));
    EXPECT_FALSE(std::equal(other.begin(), other.end(), bytes.begin()));
    EXPECT_TRUE(platform::FillSystemRandom(nullptr, 0));
}

} // namespace
