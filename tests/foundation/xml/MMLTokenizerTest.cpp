/*
 * Tests the character classes and reading methods of MMLTokenizer and the escaping done by
 * MMLEntityTable. Lines feeds a tokenizer from a memory stream through a UTF-8 text reader and
 * keeps all three alive together. It is used where a test needs input split into lines, while a
 * tokenizer built from an MString stands for a single line with nothing after it. Most tests call
 * one reader and then a second one, such as ReadToken or a raw ReadUntil, to show where the first
 * stopped. The entity tests check unescaping against the table and check that escaping gives the
 * same text with and without the built lookup.
 */
#include "foundation/xml/MMLTokenizer.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MTextReader.h"
#include "foundation/xml/MMLEntityTable.h"
#include "tests/foundation/xml/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using test::MessageOf;
using test::U8;

namespace {

// A tokenizer over the UTF-8 lines of a text, as documents reach it.
class Lines {
public:
    explicit Lines(const std::string& text)
        : stream_(text.data(), int32_t(text.size())),
          reader_(stream_, "utf-8"),
          tokenizer_(reader_)
    {
    }
    // Dereferencing a Lines gives its tokenizer, so tests can write t->ReadToken() as if t were a
    // pointer.
    MMLTokenizer& operator*() { return tokenizer_; }
    MMLTokenizer* operator->() { return &tokenizer_; }

private:
    // The members are declared in this order so the stream is built before the reader that reads
    // it, and the reader before the tokenizer. C++ builds members in declaration order regardless
    // of the initializer list.
    MMemoryStream stream_;
    MTextReader reader_;
    MMLTokenizer tokenizer_;
};

} // namespace

TEST(MMLTokenizer, ClassesCharacters)
{
    MMLTokenizer t(MString(""));
    // Each of these six characters counts both as a delimiter and as a separator.
    for (const char c : {'<', '>', '"', '/', '!', '='}) {
        EXPECT_TRUE(t.IsDelimiter(MChar(char16_t(c)))) << c;
        EXPECT_TRUE(t.IsSeparator(MChar(char16_t(c)))) << c;
    }
    // These punctuation marks and letters are ordinary word characters.
    for (const char c : {'\'', '?', '[', ']', '-', ';', 'a', ':'}) {
        EXPECT_FALSE(t.IsSeparator(MChar(char16_t(c)))) << c;
    }
    // Character 0 and the space both separate words, but the space is not a delimiter.
    EXPECT_TRUE(t.IsSeparator(MChar(char16_t(0))));
    EXPECT_TRUE(t.IsSeparator(MChar(char16_t(32))));
    EXPECT_FALSE(t.IsDelimiter(MChar(char16_t(32))));
    EXPECT_FALSE(t.IsSeparator(MChar(char16_t(0x100 + '<')))) << "characters above 255 are ordinary";
}

TEST(MMLTokenizer, ReadTextCollapsesWhiteSpaceOverLines)
{
    struct Case {
        std::string input;
        std::string expected;
        std::string rest; // what a raw read up to "#" finds afterwards
    };
    // Leading and trailing white space each become one space, and line breaks count as white
    // space, so "one\n\n\ntwo" gives "one two".
    const Case cases[] = {
        {"  one \n  two  <rest#", " one two ", "rest"},
        {"one<rest#", "one", "rest"},
        {"\t\tone\t<rest#", " one ", "rest"},
        {"one\n\n\ntwo<rest#", "one two", "rest"},
        {"<rest#", "", "rest"},
        {"   <rest#", " ", "rest"},
        // Text already collapsed comes in one piece; anything else is collapsed.
        {"one two three<rest#", "one two three", "rest"},
        {"one  two<rest#", "one two", "rest"},
        {"one\ttwo<rest#", "one two", "rest"},
        {"one two <rest#", "one two ", "rest"},
        {" one two<rest#", " one two", "rest"},
        {"one two\nthree<rest#", "one two three", "rest"},
    };
    for (const Case& c : cases) {
        Lines t(c.input);
        // ReadText consumes the "<" that ends it, because the raw read that follows starts with
        // "rest".
        EXPECT_EQ(U8(t->ReadText(u'<')), c.expected) << c.input;
        EXPECT_EQ(U8(t->ReadUntil(u'#', false)), c.rest) << c.input;
    }
}

TEST(MMLTokenizer, ReadTextEndsWithoutTrailingSpaceAtTheEndOfInput)
{
    // Trailing spaces and a final line of only spaces add no space, because the input ends there.
    Lines t("  a  b  \n  ");
    EXPECT_EQ(U8(t->ReadText(u'<')), " a b");
    EXPECT_TRUE(t->IsEndOfInput());
    // At the end of input ReadText returns "" rather than throwing.
    EXPECT_EQ(U8(t->ReadText(u'<')), "");
}

TEST(MMLTokenizer, ReadTokenStopsAtDelimitersAndLeavesThemUnread)
{
    Lines t("name=value =x  \"q\"\nnext");
    EXPECT_EQ(U8(t->ReadToken()), "name");
    EXPECT_EQ(U8(t->ReadToken()), "=") << "a delimiter comes back as a one-character token";
    EXPECT_EQ(U8(t->ReadToken()), "=") << "and stays unread";
    // Only NextDelimiter consumes the delimiter; after this call ReadToken moves on to "value".
    EXPECT_EQ(t->NextDelimiter(), MChar(u'='));
    EXPECT_EQ(U8(t->ReadToken()), "value");
    // NextDelimiter skips the space before "=".
    EXPECT_EQ(t->NextDelimiter(), MChar(u'='));
    EXPECT_EQ(U8(t->ReadToken()), "x");
    // It also skips the two spaces before the quote.
    EXPECT_EQ(t->NextDelimiter(), MChar(u'"'));
    EXPECT_EQ(U8(t->ReadToken()), "q");
    EXPECT_EQ(t->NextDelimiter(), MChar(u'"'));
    EXPECT_EQ(U8(t->ReadToken()), "next") << "a token never spans two lines";
    EXPECT_EQ(U8(t->ReadToken()), "");
    EXPECT_TRUE(t->IsEndOfInput());
}

TEST(MMLTokenizer, NextDelimiterAndReadNonSpaceChar)
{
    Lines t("   a  \n\n   >  b");
    EXPECT_EQ(t->NextDelimiter(), MChar(char16_t(0))) << "an ordinary character is left unread";
    // ReadNonSpaceChar skips the leading spaces and consumes "a".
    EXPECT_EQ(t->ReadNonSpaceChar(), MChar(u'a'));
    EXPECT_EQ(t->NextDelimiter(), MChar(u'>')) << "line ends are white space";
    EXPECT_EQ(t->ReadNonSpaceChar(), MChar(u'b'));
    // Past the end of input, both readers answer with character 0.
    EXPECT_EQ(t->ReadNonSpaceChar(), MChar(char16_t(0)));
    EXPECT_EQ(t->NextDelimiter(), MChar(char16_t(0)));
    EXPECT_TRUE(t->IsEndOfInput());
}

TEST(MMLTokenizer, ReadUntilRawDropsLineEnds)
{
    Lines t("first second\nthird\" after");
    // The line break is dropped with no space in its place, which joins "second" and "third". The
    // closing quote is consumed.
    EXPECT_EQ(U8(t->ReadUntil(u'"', false)), "first secondthird");
    EXPECT_EQ(U8(t->ReadToken()), "after");
}

TEST(MMLTokenizer, ReadUntilCollapsedIsReadText)
{
    Lines t("  DOCTYPE  x\n [ y ] >tail");
    // With collapsing turned on the result matches ReadText: runs of white space and the line
    // break become single spaces, and the ">" is consumed.
    EXPECT_EQ(U8(t->ReadUntil(u'>', true)), " DOCTYPE x [ y ] ");
    EXPECT_EQ(U8(t->ReadToken()), "tail");
}

TEST(MMLTokenizer, ReadUntilStringFindsTheTerminatorInsideOneWord)
{
    struct Case {
        std::string input;
        const char* terminator;
        std::string expected;
        std::string rest;
    };
    // Words are separated by white space, and the result joins them with single spaces. A match
    // may start in the middle of a word: in ">-->y" the ">" before the terminator joins the
    // result. Only the terminator itself is consumed, which is why ">" is left after "]]X".
    const Case cases[] = {
        {"one two-->three", "-->", "one two", "three"},
        {" one\n\n two -->three", "-->", "one two", "three"},
        {"-->x", "-->", "", "x"},
        {"data]]>x", "]]>", "data", "x"},
        {"a b longerword]]> x", "]]>", "a b longerword", "x"},
        {"ab ]]X> ]]x", "]]X", "ab", ">"}, // letter case ignored
        {"-- >-->y", "-->", "-- >", "y"}, // split by white space: no match
    };
    for (const Case& c : cases) {
        Lines t(c.input);
        EXPECT_EQ(U8(t->ReadUntilString(c.terminator)), c.expected) << c.input;
        EXPECT_EQ(U8(t->ReadToken()), c.rest) << c.input;
    }
}

TEST(MMLTokenizer, UnterminatedReadsThrow)
{
    const std::string expected = "Invalid file contents. No ending delimiter found.";
    // Each of these inputs ends before its terminator, whether the input is one line or several.
    EXPECT_EQ(MessageOf([] { Lines("a b c")->ReadUntilString("-->"); }), expected);
    EXPECT_EQ(MessageOf([] { Lines("a\nb\n")->ReadUntil(u'"', false); }), expected);
    EXPECT_EQ(MessageOf([] { Lines("a b\n c ")->ReadUntil(u'>', true); }), expected);
    try {
        Lines("x")->ReadUntilString("]]>");
        FAIL() << "no exception";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetCode(), 0x100u);
    }
    // Nothing at all to read is no error: the readers answer "".
    EXPECT_EQ(U8(Lines("")->ReadUntilString("-->")), "");
    EXPECT_EQ(U8(Lines("")->ReadUntil(u'"', false)), "");
}

TEST(MMLTokenizer, StringInputHasNoFurtherLines)
{
    // Once the string tokenizer's only word has been read, HasMore is false and the end of input
    // has been reached.
    MMLTokenizer t(MString("word"));
    EXPECT_EQ(U8(t.ReadToken()), "word");
    EXPECT_FALSE(t.HasMore());
    EXPECT_TRUE(t.IsEndOfInput());
    EXPECT_EQ(U8(t.ReadToken()), "");
    MMLTokenizer empty(MString(""));
    EXPECT_EQ(U8(empty.ReadText(u'<')), "");
    EXPECT_EQ(empty.NextDelimiter(), MChar(char16_t(0)));
}

TEST(MMLTokenizer, LineEndBeforeReadingIsNoSpace)
{
    // A reader that starts at the end of a line takes the next one first.
    Lines t("<a>\n  x<");
    // ReadText finds "<" straight away, so it returns "" and consumes the "<".
    EXPECT_EQ(U8(t->ReadText(u'<')), "");
    EXPECT_EQ(U8(t->ReadToken()), "a");
    // NextDelimiter consumes the ">" that ends the first line.
    EXPECT_EQ(t->NextDelimiter(), MChar(u'>'));
    // The reader starts at a line end and moves to the next line without adding a space. Only the
    // two leading spaces of that line produce one.
    EXPECT_EQ(U8(t->ReadText(u'<')), " x");
}

TEST(MMLEntityTable, UnescapesTheTableOfEntities)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Entity names match with case ignored. "&#10;" is replaced but "&#65;" is not, so a numeric
    // reference is replaced only where the table lists it. The single character after a name is
    // always dropped, so "&quot x" loses its space.
    const Case cases[] = {
        {"a &lt; b", "a < b"},
        {"&AMP;", "&"},
        {"&Quot;x", "\"x"},
        {"&amp;lt;", "&lt;"}, // a replaced character is never read again
        {"&unknown; &#65;", "&unknown; &#65;"},
        {"&quot x", "\"x"}, // the character after the name goes whatever it is
        {"&#10;", "\n"},
        {"&apos;&gt;", "'>"},
        {"&lt", "<"}, // at the end of the text there is no character after the name
        {"&l", "&l"},
        {"&", "&"},
        {"a&", "a&"},
        {"no entities", "no entities"},
        {"", ""},
    };
    const MMLEntityTable table;
    for (const Case& c : cases)
        EXPECT_EQ(U8(table.Unescape(MString(c.text))), c.expected) << c.text;
}

TEST(MMLEntityTable, EscapesTheSixCharactersBothWays)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"a<b>c", "a&lt;b&gt;c"},
        {"&", "&amp;"},
        {"'\"", "&apos;&quot;"},
        {"line\nfeed", "line&#10;feed"},
        {"&lt;", "&amp;lt;"},
        {"plain \t text", "plain \t text"},
        {"", ""},
    };
    // One table escapes without the lookup and the other with it built, and both must give the
    // same text.
    MMLEntityTable plain;
    MMLEntityTable looked;
    looked.BuildLookup();
    for (const Case& c : cases) {
        const MString text(c.text);
        EXPECT_EQ(U8(plain.Escape(text)), c.expected) << c.text;
        EXPECT_EQ(U8(looked.Escape(text)), c.expected) << c.text;
        // Unescaping an escaped text gives back the original, including "&lt;", which escapes to
        // "&amp;lt;".
        EXPECT_EQ(U8(plain.Unescape(plain.Escape(text))), c.text) << c.text;
    }
    // Longer than the 1,024-character chunk of the one-pass escape, with non-ASCII text.
    MString longText;
    // 700 repeats of three characters make 2100 characters, which is more than one 1,024-character
    // chunk.
    for (int i = 0; i < 700; ++i)
        longText.Append(MString::FromUTF8("<\xC3\xA9&"));
    // The result from the table without a lookup serves as the reference for the one with a
    // lookup.
    EXPECT_EQ(U8(looked.Escape(longText)), U8(plain.Escape(longText)));
    EXPECT_EQ(U8(plain.Unescape(looked.Escape(longText))), U8(longText));
}
