#include "platform/MessageBox.h"

#include <gtest/gtest.h>

TEST(MessageBox, HeadlessWritesTheTextToStandardError)
{
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("Something failed.", platform::MessageBoxIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Something failed.\n");
}

TEST(MessageBox, HeadlessRecordsEveryMessageForTests)
{
    platform::TakeRecordedMessageBoxes();
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("First.", platform::MessageBoxIcon::Information, "Setup");
    platform::ShowMessageBox("Second.", platform::MessageBoxIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setup: First.\nSecond.\n");
    EXPECT_EQ(platform::TakeRecordedMessageBoxes(), (std::vector<std::string> {"First.", "Second."}));
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty()) << "taken once";
}
