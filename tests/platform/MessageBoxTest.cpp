/*
 * Tests ShowMessageBox, which always writes its text to standard error, prefixed by "caption: "
 * when a caption is given. With no window function installed, it also records each text for
 * TakeRecordedMessageBoxes to hand back once. With a window function installed through
 * SetMessageBoxWindow, it passes that function a title and records nothing.
 */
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
    // The first test's message is still recorded, so this take clears it; without it the check
    // below would see three texts.
    platform::TakeRecordedMessageBoxes();
    testing::internal::CaptureStderr();
    platform::ShowMessageBox("First.", platform::MessageBoxIcon::Information, "Setup");
    platform::ShowMessageBox("Second.", platform::MessageBoxIcon::Error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Setup: First.\nSecond.\n");
    EXPECT_EQ(platform::TakeRecordedMessageBoxes(), (std::vector<std::string> {"First.", "Second."}));
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty()) << "taken once";
}

namespace {

// Captions that RecordTitle received, cleared before each case so each case's check sees only its
// own title.
std::vector<std::string> shownTitles;

// Window function for the test: it ignores the text, keeps the caption it was handed and returns
// true.
bool RecordTitle(const std::string&, const std::string& caption)
{
    shownTitles.push_back(caption);
    return true;
}

} // namespace

// A box shown without a caption says what kind of message it holds; the
// framework reports its errors with the exclamation icon.
TEST(MessageBox, TheWindowIsTitledByTheCaptionElseByTheIcon)
{
    struct Case {
        platform::MessageBoxIcon icon;
        const char* caption;
        const char* title;
    };
    const Case cases[] = {
        {platform::MessageBoxIcon::Error, "", "Error"},
        {platform::MessageBoxIcon::Exclamation, "", "Error"},
        {platform::MessageBoxIcon::Question, "", "Question"},
        {platform::MessageBoxIcon::Information, "", "Information"},
        {platform::MessageBoxIcon::None, "", "Message"},
        {platform::MessageBoxIcon::Error, "Setup", "Setup"},
    };
    platform::SetMessageBoxWindow(&RecordTitle);
    for (const Case& c : cases) {
        shownTitles.clear();
        testing::internal::CaptureStderr();
        platform::ShowMessageBox("Text.", c.icon, c.caption);
        // For example, caption "Setup" expects "Setup: Text.\n" and an empty caption expects
        // "Text.\n", while the window still gets a title such as "Error".
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string(c.caption) + (*c.caption ? ": " : "") + "Text.\n")
            << "standard error has the caller's caption only";
        EXPECT_EQ(shownTitles, std::vector<std::string> {c.title}) << c.title;
    }
    // Removing the window function makes later tests headless again.
    platform::SetMessageBoxWindow(nullptr);
    EXPECT_TRUE(platform::TakeRecordedMessageBoxes().empty()) << "shown, not recorded";
}
