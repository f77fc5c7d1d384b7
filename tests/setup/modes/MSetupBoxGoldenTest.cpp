// The installer's "corrupt" question in the built-in style, rendered headless,
// against the committed golden image.
#include "tests/setup/modes/CorruptQuestionRendering.h"
#include "tests/support/GoldenImage.h"

#include <gtest/gtest.h>

namespace {

TEST(SetupBoxGolden, TheCorruptDataQuestionInTheBuiltInStyle)
{
    const test::CorruptQuestionRendering rendering = test::RenderCorruptQuestion();
    EXPECT_FALSE(rendering.answeredYes);
    ASSERT_NE(rendering.shown, nullptr);
    EXPECT_TRUE(test::MatchesGolden(*rendering.shown, "setup/golden/corrupt_question.png"));
}

} // namespace
