#include "graphics/font/MFontEngine.h"

#include <gtest/gtest.h>

namespace {

// The application module keeps the engine up for the whole run; so does this.
class FontEngineEnvironment : public testing::Environment {
public:
    void SetUp() override { MInitFontEngine(); }
    void TearDown() override { MDoneFontEngine(); }
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new FontEngineEnvironment);

} // namespace
