#include "graphics/font/MGlyphCoverage.h"

#include "graphics/bitmap/MAlphaMask.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The bytes sit in a block of exactly their size, so a read past the last row
// or past a row's bytes is caught by the address sanitizer.
std::unique_ptr<uint8_t[]> ExactBlock(const std::vector<uint8_t>& bytes)
{
    auto block = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

std::vector<std::vector<int>> Rows(const MAlphaMask& mask)
{
    std::vector<std::vector<int>> rows(size_t(mask.GetHeight()));
    for (int y = 0; y < mask.GetHeight(); ++y)
        for (int x = 0; x < mask.GetWidth(); ++x)
            rows[size_t(y)].push_back(mask.GetAt(x, y));
    return rows;
}

} // namespace

TEST(MGlyphCoverage, ConvertsEveryLayoutWithoutReadingOutsideTheBitmap)
{
    using V = MGlyphBitmapView;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t width, rows, pitch;
        V::Format format;
        int32_t levels;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        {"gray, top down", {1, 2, 3, 0, 4, 5, 6, 0}, 3, 2, 4, V::Gray8, 256, {{1, 2, 3}, {4, 5, 6}}},
        {"gray, bottom up", {4, 5, 6, 0, 1, 2, 3}, 3, 2, -4, V::Gray8, 256, {{1, 2, 3}, {4, 5, 6}}},
        // 9 pixels need two bytes a row; a width-byte read would run past the block.
        {"mono, top down",
         {0xA0, 0x80, 0x01, 0x00},
         9,
         2,
         2,
         V::Mono1,
         2,
         {{255, 0, 255, 0, 0, 0, 0, 0, 255}, {0, 0, 0, 0, 0, 0, 0, 255, 0}}},
        {"mono, bottom up",
         {0x01, 0x00, 0xA0, 0x80},
         9,
         2,
         -2,
         V::Mono1,
         2,
         {{255, 0, 255, 0, 0, 0, 0, 0, 255}, {0, 0, 0, 0, 0, 0, 0, 255, 0}}},
        {"four gray levels", {0, 1, 2, 3}, 4, 1, 4, V::Gray8, 4, {{0, 85, 170, 255}}},
    };
    for (const Case& c : cases) {
        const auto block = ExactBlock(c.bytes);
        MAlphaMask mask;
        MCopyGlyphCoverage({block.get(), c.width, c.rows, c.pitch, c.format, c.levels}, mask);
        EXPECT_EQ(Rows(mask), c.expected) << c.name;
        ASSERT_NE(mask.GetRowSpans(), nullptr) << c.name;
    }
}
