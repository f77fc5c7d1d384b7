#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, HeadlessWritesTheTextToStandardError)
{
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("Something failed.", platform::MessageBoxIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Something failed.\n");
}
