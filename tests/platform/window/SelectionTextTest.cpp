/*
 * Checks SelectionText's helpers. FilePathsFromUriList turns a list of URIs into local file paths,
 * and the UTF-8, UTF-16 and Latin-1 conversions keep every character they can encode and replace
 * the rest.
 */
#include "platform/window/SelectionText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pw = platform::window;
using testing::ElementsAre;

// Per the table, comment lines, non-file URIs and other hosts are dropped, while localhost or an
// empty host give local paths. Valid percent escapes decode to bytes and malformed ones stay as
// written. A line that decodes to a NUL byte is dropped while the lines after it still count.
TEST(SelectionText, FilePathsFromUriLists)
{
    struct Case {
        const char* list;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"file:///home/a/one.wav\r\nfile:///home/a/two%20words.txt\r\n",
         {"/home/a/one.wav", "/home/a/two words.txt"}},
        {"# a comment\nfile://localhost/tmp/x\n", {"/tmp/x"}},
        {"http://example.invalid/a\nfile://elsewhere.invalid/tmp/y\n", {}},
        {"file:///tmp/%C3%A9t%C3%A9\n", {"/tmp/\xC3\xA9t\xC3\xA9"}},
        {"file:///tmp/bad%zz%4\n", {"/tmp/bad%zz%4"}},
        {"file:///tmp/nul%00byte\nfile:///ok", {"/ok"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pw::FilePathsFromUriList(c.list), c.paths) << c.list;
}

TEST(SelectionText, ConversionsKeepEveryCharacter)
{
    const std::u16string text = u"a\u00E9\u20AC\U0001F600";
    const std::string utf8 = pw::Utf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(pw::Utf8ToUtf16(utf8), text);
    // Splitting the literal stops the hex escape \xFF from also taking the 'a' that follows it.
    EXPECT_EQ(pw::Utf8ToUtf16("\xFF"
                              "a\xE2\x82"),
              u"\uFFFDa\uFFFD")
        << "malformed bytes";
    EXPECT_EQ(pw::Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD") << "a lone surrogate";
    // The lone high surrogate is replaced on its own, and the '/' after it must come through
    // unchanged.
    EXPECT_EQ(pw::Utf16ToUtf8(u"A\xD83D"
                              u"/b"),
              "A\xEF\xBF\xBD/b")
        << "and the unit after it stays";
    // The selection is text for other programs: characters that stand for raw bytes in file
    // names are no bytes there, and U+10FE2F is never "/".
    EXPECT_EQ(pw::Utf16ToUtf8(u"\U0010FE2F\U0010FEE9"), "\xF4\x8F\xB8\xAF\xF4\x8F\xBB\xA9");
    EXPECT_EQ(pw::Utf8ToUtf16("\xF4\x8F\xB8\xAF"), u"\U0010FE2F");
    EXPECT_EQ(pw::Utf8ToLatin1(utf8), "a\xE9??");
    EXPECT_EQ(pw::Latin1ToUtf8("a\xE9"), "a\xC3\xA9");
}
