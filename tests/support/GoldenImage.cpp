/*
 * Compares a rendered bitmap with a PNG under the test data folder pixel by pixel or, when
 * TARNWICK_WRITE_GOLDENS is set in the environment, writes the rendered image there instead and
 * passes. A failure reports a load error, a size mismatch, or how many pixels differ with the
 * first one's position and both colours.
 */
#include "tests/support/GoldenImage.h"

#include "foundation/core/MException.h"
#include "graphics/bitmap/MBitmap.h"

#include <cstdlib>
#include <filesystem>

namespace test {

bool WritingGoldens() { return std::getenv("TARNWICK_WRITE_GOLDENS") != nullptr; }

::testing::AssertionResult MatchesGolden(const MBitmap& rendered, const char* file)
{
    const std::filesystem::path path = std::filesystem::path(TARNWICK_TEST_DATA) / file;
    const MString name = MString::FromUTF8(path.string());
    if (WritingGoldens()) {
        std::filesystem::create_directories(path.parent_path());
        rendered.SavePNG(name);
        return ::testing::AssertionSuccess() << "written " << file;
    }
    MBitmap golden;
    try {
        golden.LoadPNG(name);
    } catch (const MException& e) {
        return ::testing::AssertionFailure() << file << ": " << e.GetMessage().ToUTF8();
    }
    if (golden.GetSize() != rendered.GetSize())
        return ::testing::AssertionFailure()
            << file << ": rendered " << rendered.GetWidth() << " x " << rendered.GetHeight() << ", golden "
            << golden.GetWidth() << " x " << golden.GetHeight();
    int64_t differing = 0;
    int32_t firstX = -1, firstY = -1;
    for (int32_t y = 0; y < golden.GetHeight(); ++y)
        for (int32_t x = 0; x < golden.GetWidth(); ++x)
            if (!(golden.GetPixel(x, y) == rendered.GetPixel(x, y)) && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
        << file << ": " << differing << " pixels differ, the first at (" << firstX << ", " << firstY
        << "): " << rendered.GetPixel(firstX, firstY).ToString().ToUTF8() << " instead of "
        << golden.GetPixel(firstX, firstY).ToString().ToUTF8();
}

} // namespace test
