#pragma once

#include <gtest/gtest.h>

class MBitmap;

namespace test {

// Compares a rendered image with the committed PNG at `file` below the test
// data folder, exactly: a size mismatch or a changed pixel fails with the
// first differing pixel and the number of differing pixels. With the
// environment variable TARNWICK_WRITE_GOLDENS set, the image is written to the
// file instead (scripts/render-goldens.sh renders every golden that way).
::testing::AssertionResult MatchesGolden(const MBitmap& rendered, const char* file);

bool WritingGoldens();

} // namespace test
