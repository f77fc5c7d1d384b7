#pragma once

#include "tests/support/graphics/RecordingDrawer.h"
#include "tests/support/ui/UiScene.h"

#include <gtest/gtest.h>

#include <string>

namespace test {

// The scene of UiScene for one test.
class UiTest : public testing::Test, protected UiScene {};

} // namespace test
