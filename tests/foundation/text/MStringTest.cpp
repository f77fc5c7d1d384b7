/*
 * Tests MString's folding comparisons, hashing, search, position clamping, block growth,
 * copy-on-write sharing, literal borrowing, edits, UTF-8 conversion, buffer views and tags, plus
 * MStringAppender batching and the MStripAccent table. Block builds a string in its own shared
 * block rather than borrowing a literal, so tests can tell block storage from borrowed storage and
 * can hold characters a char literal cannot. Each test builds its own strings and shares no state
 * with the others.
 */
#include "foundation/text/MString.h"
#include "foundation/text/MCharFilter.h"
#include "foundation/text/MUTF8.h"
#include "tests/foundation/text/TextTestSupport.h"
#include "tests/support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>

using test::Utf8;

namespace {

// A string held in a shared block, whatever its text.
MString Block(std::u16string_view text) { return MString::FromUnits(text.data(), int32_t(text.size())); }

} // namespace

TEST(MString, EqualityFoldsAsciiCaseAndAccents)
{
    // Each case pairs two strings with whether == should report them equal; != is then checked as
    // the exact negation.
    struct Case {
        MString a, b;
        bool equal;
    };
    // Accented text is built with Block because a narrow literal can only hold bytes.
    const Case cases[] = {
        {"abc", "ABC", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", MString(), true},
        {Block(u"r\u00E9sum\u00E9"), "resume", true},
        {Block(u"Caf\u00E9"), "CAFE", true},
        {Block(u"\u00C9"), Block(u"\u00E9"), true},
        {MString::FromLiteral("\xE9"), Block(u"\u00E9"), false}, // literal byte widens to U+FFE9
        {Block(u"abc"), "abc", true},
        {Block(u"\u0142"), "l", false}, // not in the table: no folding
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << Utf8(c.a) << " vs " << Utf8(c.b);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(MString, CompareLimitsAndPrefixes)
{
    // A limit of 3 compares only the first three characters after case folding, so "abc" against
    // "ABC" is 0 whatever follows.
    EXPECT_EQ(MString("abcdef").Compare("ABCxyz", 3), 0);
    // A limit of zero compares nothing and reports equal.
    EXPECT_EQ(MString("abc").Compare("xyz", 0), 0);
    EXPECT_LT(MString("abc").Compare("abd", 3), 0);
    EXPECT_GT(MString("abd").Compare("abc", 3), 0);
    // ComparePrefix stops at the shorter string, so it reports 0 whichever string is the prefix of
    // the other.
    EXPECT_EQ(MString("abc").ComparePrefix("ABCdef"), 0);
    EXPECT_EQ(MString("abcdef").ComparePrefix("ab"), 0);
    EXPECT_NE(MString("abx").ComparePrefix("abc"), 0);
    // The offset applies to the argument, and the result is the difference of the first folded
    // characters that differ: 'x' against 'A' folded to 'a' gives 'x' - 'a'.
    EXPECT_EQ(MString("xyzabc").CompareAt("ABC", 0, 3), 'x' - 'a');
    EXPECT_EQ(MString("abc").CompareAt("xxABC", 2, 3), 0);
    // CompareKeepCase tells case apart, yet it still strips accents, as the next line shows.
    EXPECT_NE(MString("abc").CompareKeepCase("ABC"), 0);
    EXPECT_EQ(Block(u"\u00E9t\u00E9").CompareKeepCase("ete"), 0);
}

TEST(MString, HashIgnoresCaseAndSamplesLongStrings)
{
    EXPECT_EQ(MString("Key").GetHashNoCase(), MString("KEY").GetHashNoCase());
    // 16 to 19 characters: only character 0 counts; longer: characters 0 and 4.
    EXPECT_EQ(MString("a234567890123456").GetHashNoCase(), MString("aXXXXXXXXXXXXXXXXXX").GetHashNoCase());
    EXPECT_EQ(MString("a234b67890123456789X").GetHashNoCase(),
              MString("aXXXbXXXXXXXXXXXXXXXXXXX").GetHashNoCase());
    // At twenty characters, character 4 feeds the hash, so 'b' and 'c' there must hash
    // differently.
    EXPECT_NE(MString("a234b67890123456789X").GetHashNoCase(),
              MString("a234c67890123456789X").GetHashNoCase());
}

TEST(MString, FindIsExact)
{
    // A start equal to the length finds nothing.
    EXPECT_EQ(MString("abc").Find(u'c', 3), -1);
    EXPECT_EQ(MString("abc").Find(u'c', 0), 2);
    // Unlike ==, Find neither folds case nor strips accents.
    EXPECT_EQ(MString("abC").Find(u'c', 0), -1);
    EXPECT_EQ(Block(u"r\u00E9e").Find(u'e', 0), 2);
    // A start past the end is clamped to the last index, so the final 'a' at 3 is found.
    EXPECT_EQ(MString("abca").FindReverse(u'a', 99), 3);
    // The reverse search starts at index 2 and walks down, so the 'a' at 3 is skipped.
    EXPECT_EQ(MString("abca").FindReverse(u'a', 2), 0);
    EXPECT_EQ(MString("abca").FindReverse(u'a', -1), -1);
    EXPECT_EQ(MString("abcbc").FindNoCase("BC", 0), 1);
    EXPECT_EQ(MString("abcbc").FindNoCase("BC", 2), 3);
    // An empty needle matches nowhere.
    EXPECT_EQ(MString("abcbc").FindNoCase("", 0), -1);
    EXPECT_EQ(MString("abc").FindNoCase("c", 4), -1);
    // A needle longer than the text cannot match.
    EXPECT_EQ(MString("abc").FindNoCase("abcd", 0), -1);
}

TEST(MString, PositionsBeforeOrPastTheTextStayInside)
{
    const MString abc = Block(u"abc");
    // A negative start is clamped to 0.
    EXPECT_EQ(abc.Find(u'a', -3), 0);
    EXPECT_EQ(abc.FindNoCase("A", -3), 0);
    EXPECT_EQ(abc.CompareAt(Block(u"abc"), -2, 3), 0) << "a negative offset reads from the start";
    EXPECT_GT(abc.CompareAt(Block(u"x"), 5, 3), 0) << "an offset past the end reads the terminator";

    MString s = Block(u"bc");
    // Inserting at a negative position clamps to the front.
    s.Insert(-4, "a");
    EXPECT_EQ(Utf8(s), "abc");
    s.InsertChar(-1, u'_');
    EXPECT_EQ(Utf8(s), "_abc");
    // SetChar outside 0..length-1 is ignored, so both writes leave the text unchanged.
    s.SetChar(-1, u'X');
    s.SetChar(4, u'X');
    EXPECT_EQ(Utf8(s), "_abc");
    // Reading at the length returns the terminator.
    EXPECT_EQ(s.GetChar(4).Code(), 0);

    MString literal("abc");
    // Per this test, Reserve(0) on a borrowed literal leaves an empty string whose first character
    // is the terminator.
    literal.Reserve(0);
    EXPECT_TRUE(literal.IsEmpty());
    EXPECT_EQ(literal.GetChar(0).Code(), 0);
}

TEST(MString, BlockSizesFollowThePowerOfTwoRule)
{
    EXPECT_EQ(MString::BlockSize(4), 16);
    // Five characters no longer fit 16 bytes, so the next power of two, 32, is used; thirteen need
    // more than 32, giving 64.
    EXPECT_EQ(MString::BlockSize(5), 32);
    EXPECT_EQ(MString::BlockSize(13), 64);

    MString s = Block(u"abc");
    EXPECT_EQ(s.GetBlockSize(), 16);
    s.AppendChar(u'd');
    // Growing to four characters moves to a 32-byte block even though BlockSize(4) is 16, so an
    // append leaves spare room, and the next append reuses it at the same address.
    EXPECT_EQ(s.GetBlockSize(), 32);
    const void* before = s.GetData();
    s.AppendChar(u'e'); // 6 units need 20 bytes: still fits the 32-byte block
    EXPECT_EQ(s.GetData(), before);
    EXPECT_EQ(s.GetBlockSize(), 32);
}

TEST(MStringDeathTest, TextBeyondTheLargestBlockIsAnAllocationFailure)
{
    // A length whose block size would not fit must never leave the block too small.
    const char16_t unit = u'x';
    // Appending more than 2^29 characters must abort with the allocator's message rather than
    // allocate a block too small for the text.
    EXPECT_DEATH(
        {
            MString s = Block(u"abc");
            s.AppendRepeated(u'x', (1 << 29) + 100);
        },
        "Out of memory\\.");
    // INT32_MAX - 2 added to three characters reaches INT32_MAX; the size computation must not
    // wrap into a small block.
    EXPECT_DEATH(
        {
            MString s = Block(u"abc");
            s.AppendUnits(&unit, INT32_MAX - 2);
        },
        "Out of memory\\.");
}

TEST(MString, CopyOnWriteDetachesTheWriterOnly)
{
    MString first = Block(u"shared");
    MString second = first;
    // A copy shares the block and raises its count to 2.
    EXPECT_EQ(first.GetData(), second.GetData());
    EXPECT_EQ(first.GetReferenceCount(), 2u);

    // Writing to the copy gives it a block of its own; the original keeps the old block, now with
    // count 1.
    second.Append("!");
    EXPECT_EQ(Utf8(first), "shared");
    EXPECT_EQ(Utf8(second), "shared!");
    EXPECT_NE(first.GetData(), second.GetData());
    EXPECT_EQ(first.GetReferenceCount(), 1u);

    MString third = first;
    // SetChar detaches exactly as Append does.
    third.SetChar(0, u'S');
    EXPECT_EQ(Utf8(first), "shared");
    EXPECT_EQ(Utf8(third), "Shared");
}

TEST(MString, LiteralsAreBorrowedUntilWritten)
{
    static const char text[] = "literal";
    // A static const array is borrowed: the data pointer is the array itself.
    MString s(text);
    EXPECT_TRUE(s.IsLiteral());
    EXPECT_EQ(s.GetData(), text);

    char runtime[] = "runtime";
    // A writable array is copied, so changing it afterwards leaves the string as it was.
    MString copied(runtime);
    runtime[0] = 'X';
    EXPECT_FALSE(copied.IsLiteral());
    EXPECT_EQ(Utf8(copied), "runtime");

    const char* pointer = runtime;
    // A plain pointer is copied even when it points at an array.
    EXPECT_FALSE(MString(pointer).IsLiteral());

    // Writing to a borrowed literal moves the text into a block and leaves the static array
    // untouched.
    s.Append("!");
    EXPECT_FALSE(s.IsLiteral());
    EXPECT_STREQ(text, "literal");
    // A default string counts as a literal.
    EXPECT_TRUE(MString().IsLiteral());
    // A null pointer yields an empty string.
    EXPECT_TRUE(MString(static_cast<const char*>(nullptr)).IsEmpty());
}

namespace {

// Helpers that make a name from arrays in their own stack frame.
MString NameFromLocalArray()
{
    // The array lives in this function's frame, so a borrowed pointer to it would dangle once the
    // function returns.
    const char name[] = "window-state";
    return MString(name);
}

struct Setting {
    char name[16];
    int value;
};

MString NameFromConstMember()
{
    // A const member of a local struct is still stack memory and must be copied.
    const Setting setting = {"volume", 3};
    return MString(setting.name);
}

// Overwrites the stack where the helpers above kept their arrays.
void ScribbleStack()
{
    // volatile keeps the writes from being dropped, so any dangling pointer into the old frames
    // reads 'X'.
    volatile char junk[256];
    for (char& c : const_cast<char(&)[256]>(junk))
        c = 'X';
}

// Exactly four bytes with no terminator.
const char FourCharacterCode[4] = {'W', '3', 'W', 'D'};

} // namespace

TEST(MString, OnlyStaticArraysAreBorrowed)
{
    EXPECT_TRUE(MString("constant name").IsLiteral());
    const MString fromStackArray = NameFromLocalArray();
    const MString fromMember = NameFromConstMember();
    // Reusing the stack here would show in the strings only if they had kept pointers into the
    // returned frames.
    ScribbleStack();
    EXPECT_EQ(Utf8(fromStackArray), "window-state") << "a local array must be copied, not borrowed";
    EXPECT_EQ(Utf8(fromMember), "volume");

    const char heapCopy[] = "kept";
    auto heap = std::make_unique<Setting>();
    std::strcpy(heap->name, "heap");
    const Setting& view = *heap;
    const MString fromHeap(view.name);
    // The heap array is freed before the string is read, so fromHeap must have copied it.
    heap.reset();
    EXPECT_EQ(Utf8(fromHeap), "heap");
    EXPECT_EQ(Utf8(MString(heapCopy)), "kept");
}

TEST(MString, ArraysAreReadNoFurtherThanTheirSize)
{
    // A four-character code has no terminator; whether static, local or writable,
    // only its four bytes are read.
    const char localCode[4] = {'W', '3', 'W', 'D'};
    char writableCode[4] = {'W', '3', 'W', 'D'};
    // All three array forms must stop at four bytes and not read past the array.
    for (const MString& code : {MString(FourCharacterCode), MString(localCode), MString(writableCode)}) {
        EXPECT_EQ(code.GetLength(), 4);
        EXPECT_EQ(Utf8(code), "W3WD");
        EXPECT_FALSE(code.IsLiteral()) << "a borrowed literal must end in NUL";
    }
    // An embedded NUL ends the text at 2, and since the array ends in a NUL it can still be
    // borrowed.
    static const char embedded[] = "ab\0cd";
    EXPECT_EQ(MString(embedded).GetLength(), 2);
    EXPECT_TRUE(MString(embedded).IsLiteral());
}

TEST(MString, RuntimeTextBeforePlusIsCopied)
{
    // Only literals are borrowed: a char* in front of an empty string must not be.
    auto text = std::make_unique<char[]>(4);
    std::strcpy(text.get(), "run");
    // The char* on the left of + must be copied, since the buffer is freed on the next line.
    const MString joined = text.get() + MString();
    text.reset();
    EXPECT_FALSE(joined.IsLiteral());
    EXPECT_EQ(Utf8(joined), "run");
}

TEST(MString, MidSharesWholeAndCopiesParts)
{
    const MString s("abc");
    // The whole range of a literal comes back still borrowed, while a part is copied.
    EXPECT_TRUE(s.Mid(0, 3).IsLiteral());
    EXPECT_FALSE(s.Mid(1, 2).IsLiteral());
    EXPECT_EQ(Utf8(s.Mid(1, 2)), "bc");
    // Unlike Find, Mid does not clamp a negative start; it returns an empty string.
    EXPECT_TRUE(s.Mid(-1, 5).IsEmpty());
    EXPECT_TRUE(s.Mid(10, 1).IsEmpty());
    // A count past the end is clamped to the rest of the text.
    EXPECT_EQ(Utf8(s.Mid(1, 100)), "bc");
    const MString b = Block(u"abc");
    // The whole range of a block shares that block.
    EXPECT_EQ(b.Mid(0, 3).GetData(), b.GetData());
}

TEST(MString, Edits)
{
    // Each case builds and edits its own string inside a captureless lambda, so the table stays a
    // plain array of function pointers.
    struct Case {
        const char* name;
        MString (*edit)();
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        {"delete tail", [] { MString s("abc"); s.Delete(1, 100); return s; }, "a"},
        {"delete negative", [] { MString s("abc"); s.Delete(-1, 1); return s; }, "abc"},
        {"delete zero", [] { MString s("abc"); s.Delete(1, 0); return s; }, "abc"},
        {"delete middle", [] { MString s = Block(u"abcdef"); s.Delete(1, 2); return s; }, "adef"},
        {"delete shared", [] { MString s = Block(u"abcdef"); MString t = s; t.Delete(0, 5); return t; }, "f"},
        {"insert middle", [] { MString s("ad"); s.Insert(1, "bc"); return s; }, "abcd"},
        {"insert past end", [] { MString s("ab"); s.Insert(10, "c"); return s; }, "abc"},
        {"insert self", [] { MString s = Block(u"ab"); s.Insert(1, s); return s; }, "aabb"},
        {"append self", [] { MString s = Block(u"ab"); s.Append(s); return s; }, "abab"},
        {"insert char", [] { MString s("ac"); s.InsertChar(1, u'b'); return s; }, "abc"},
        {"replace at", [] { MString s("abcd"); s.ReplaceAt(1, 2, "XYZ"); return s; }, "aXYZd"},
        {"repeated", [] { MString s("a"); s.AppendRepeated(u'-', 3); return s; }, "a---"},
        {"trim", [] { MString s("\t x \n"); s.Trim(); return s; }, "x"},
        {"trim all", [] { MString s(" \t "); s.Trim(); return s; }, ""},
        {"trim left", [] { MString s = Block(u"  xyz"); s.TrimLeft(); return s; }, "xyz"},
        {"trim right", [] { MString s = Block(u"xyz  "); s.TrimRight(); return s; }, "xyz"},
        {"replace shorter", [] { MString s("aXXbXX"); s.Replace(MString("xx"), MString("y")); return s; }, "ayby"},
        {"replace by nothing", [] { MString s("a-b-"); s.Replace(MChar(u'-'), MString()); return s; }, "ab"},
        {"blank", [] { MString s("a\tb\nc"); s.BlankWhiteSpace(); return s; }, "a b c"},
        {"control", [] { MString s("a\rb\tc\n"); s.RemoveControlCharacters(); return s; }, "ab\tc\n"},
        {"white", [] { MString s(" a b\t"); s.RemoveWhiteSpace(); return s; }, "ab"},
        {"new lines", [] { MString s("a\nb\n"); s.RemoveNewLines(); return s; }, "ab"},
        {"identifier", [] { MString s(" Arial Bold-2 "); s.MakeIdentifier(); return s; }, "ArialBold2"},
        {"lower", [] { return MString("AbC-9z").ToLower(); }, "abc-9z"},
        {"plus", [] { return MString("ab") + MString("cd"); }, "abcd"},
        {"literal plus", [] { return "ab" + MString("cd"); }, "abcd"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Every result is checked for its text, the terminator at its length, and a wide buffer of
        // length + 1 units ending in 0.
        const MString s = c.edit();
        EXPECT_EQ(Utf8(s), c.expected) << c.name;
        // Raw readers of the units rely on the terminator at the length.
        EXPECT_EQ(s.GetChar(s.GetLength()).Code(), 0) << c.name;
        const MWCHARBuffer wide = s.ToWCHARBuffer();
        ASSERT_EQ(wide.GetCount(), s.GetLength() + 1) << c.name;
        EXPECT_EQ(wide.GetItems()[s.GetLength()], 0) << c.name;
    }
}

TEST(MString, ReplaceResumesAfterTheInsertion)
{
    MString s("aXa");
    // Replace returns the number of matches and resumes after the inserted text, so the new "aa"
    // is not matched again: two matches, not a runaway.
    EXPECT_EQ(s.Replace(MString("a"), MString("aa")), 2);
    EXPECT_EQ(Utf8(s), "aaXaa");

    MString t("a,b,,c");
    // Three commas, each becoming ", ", also lengthen the text as it goes.
    EXPECT_EQ(t.Replace(MChar(u','), MString(", ")), 3);
    EXPECT_EQ(Utf8(t), "a, b, , c");

    MString u("Hello HELLO");
    // Matching folds case, so "Hello" and "HELLO" both match "hello".
    EXPECT_EQ(u.Replace(MString("hello"), MString("bye")), 2);
    EXPECT_EQ(Utf8(u), "bye bye");
}

TEST(MString, Utf8RoundTrips)
{
    const std::string texts[]
        = {"", "plain", "caf\xC3\xA9", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80 smile", "\xE4\xB8\x80\xE4\xBA\x8C",
           // The first character of each length: U+0080, U+0800, U+10000.
           "\xC2\x80", "\xE0\xA0\x80", "\xF0\x90\x80\x80"};
    // Each text must survive FromUTF8 then ToUTF8, and ToUTF8Buffer must give the same bytes
    // without a trailing terminator in its size.
    for (const std::string& text : texts) {
        const MString s = MString::FromUTF8(text);
        EXPECT_EQ(s.ToUTF8(), text);
        const MCHARBuffer bytes = s.ToUTF8Buffer();
        EXPECT_EQ(std::string(bytes.GetItems(), size_t(bytes.GetSize())), text);
    }
    const MString smile = MString::FromUTF8("\xF0\x9F\x98\x80");
    // A four-byte character becomes a surrogate pair, so the length is 2.
    ASSERT_EQ(smile.GetLength(), 2);
    EXPECT_EQ(smile.GetChar(0).Code(), 0xD83D);
    EXPECT_EQ(smile.GetChar(1).Code(), 0xDE00);
}

TEST(MString, Utf8InvalidInputNeverFails)
{
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    // These cases call the codec MDecodeUTF8 directly, not FromUTF8.
    const Case decoding[] = {
        {"\xEF\xBB\xBF"
         "A",
         u"A"}, // byte-order mark dropped
        {"\xC3"
         "A",
         u"\x01"}, // broken sequence: U+0001, interrupting byte lost
        {"\x80"
         "A",
         u"A"}, // stray continuation byte ignored
        {std::string("a\0b", 3), u"a"}, // zero byte ends the text
        {"\xFF\xFE"
         "z",
         u"z"},
    };
    // These are the codec's rules; FromUTF8 keeps every byte instead (below).
    for (const Case& c : decoding)
        EXPECT_EQ(MDecodeUTF8(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.units);
}

// Half of a character becomes U+FFFD (EF BF BD) and takes nothing with it: a folder name that ends
// in one keeps the separator after it.
TEST(MString, Utf8WritesHalfACharacterAsReplacement)
{
    struct Case {
        const char* what;
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {"a high surrogate before a separator",
         u"/opt/A\xD83D"
         u"/bin",
         "/opt/A\xEF\xBF\xBD/bin"},
        {"a high surrogate at the end", u"A\xD83D", "A\xEF\xBF\xBD"},
        {"a low surrogate alone",
         u"\xDE00"
         u"b",
         "\xEF\xBF\xBD"
         "b"},
        {"a high surrogate before a pair", u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"a pair the wrong way round", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    // Both the string and the buffer forms of UTF-8 output must agree on every case.
    for (const Case& c : cases) {
        const MString s = Block(c.units);
        EXPECT_EQ(s.ToUTF8(), c.bytes) << c.what;
        const MCHARBuffer buffer = s.ToUTF8Buffer();
        EXPECT_EQ(std::string(buffer.GetItems(), size_t(buffer.GetSize())), c.bytes) << c.what;
    }
}

TEST(MString, Utf8FromTheSystemComesBackByteForByte)
{
    // Names read from disk or the command line must reopen exactly, whatever their bytes.
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    // Each byte that does not decode becomes U+10FE00 plus the byte, so 0xE9 becomes U+10FEE9, the
    // pair DBFF DEE9.
    const Case cases[] = {
        {"caf\xE9.txt", u"caf\xDBFF\xDEE9.txt"}, // Latin-1: the stray byte is U+10FEE9
        {"\xC3\n", u"\xDBFF\xDEC3\n"}, // truncated sequence keeps the newline
        {"\xEF\xBB\xBF"
         "A",
         u"\xFEFF"
         "A"}, // a byte-order mark is text like any other
        {"\x80\xFF", u"\xDBFF\xDE80\xDBFF\xDEFF"},
        {"\xC0\xAF", u"\xDBFF\xDEC0\xDBFF\xDEAF"}, // overlong form
        {"\xED\xA0\x80", u"\xDBFF\xDEED\xDBFF\xDEA0\xDBFF\xDE80"}, // encoded surrogate
        {"\xF4\x8F\xBB\xA9", u"\xDBFF\xDEF4\xDBFF\xDE8F\xDBFF\xDEBB\xDBFF\xDEA9"}, // U+10FEE9 itself
        {"\xF4\x8F\xB9\x81", u"\U0010FE41"}, // stands for no byte: it is text like any other
        {"\xAE\xAE\xAF"
         "x",
         u"\U0010FEAE\U0010FEAE\U0010FEAFx"}, // the tails of U+10FE2E and U+10FE2F, as bytes
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"caf\xC3\xA9", u"caf\u00E9"},
    };
    // Reading must give the stated units, and both writers must return the original bytes.
    for (const Case& c : cases) {
        const MString s = MString::FromUTF8(c.bytes);
        EXPECT_EQ(s.ToUTF16(), c.units) << c.bytes;
        EXPECT_EQ(s.ToUTF8(), c.bytes);
        const MCHARBuffer buffer = s.ToUTF8Buffer();
        EXPECT_EQ(std::string(buffer.GetItems(), size_t(buffer.GetSize())), c.bytes);
    }
}

// Only a byte 0x80 or above can be undecodable, so only U+10FE80..U+10FEFF stand for raw bytes.
// Every other character is written as itself: a name checked as text never reaches the system
// as "/", "." or any other ASCII byte.
TEST(MString, Utf8WritesOnlyTheCharactersOfRawBytesAsBytes)
{
    struct Case {
        std::u16string units;
        std::string bytes;
    };
    // Characters in U+10FE00..U+10FE7F are written as ordinary four-byte UTF-8; only
    // U+10FE80..U+10FEFF go out as single bytes.
    const Case cases[] = {
        {u"\U0010FE2F", "\xF4\x8F\xB8\xAF"}, // not "/"
        {u"\U0010FE2E", "\xF4\x8F\xB8\xAE"}, // not "."
        {u"\U0010FE00", "\xF4\x8F\xB8\x80"}, // not NUL
        {u"\U0010FE7F", "\xF4\x8F\xB9\xBF"},
        {u"\U0010FE80", "\x80"},
        {u"\U0010FEFF", "\xFF"},
        {u"\U0010FE2E\U0010FE2E\U0010FE2Fx",
         "\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAE\xF4\x8F\xB8\xAF"
         "x"},
    };
    for (const Case& c : cases) {
        const MString s = Block(c.units);
        EXPECT_EQ(s.ToUTF8(), c.bytes) << c.bytes;
        const MCHARBuffer buffer = s.ToUTF8Buffer();
        EXPECT_EQ(std::string(buffer.GetItems(), size_t(buffer.GetSize())), c.bytes);
        // Reading the bytes back must give the same units, so each mapping goes both ways.
        EXPECT_EQ(MString::FromUTF8(c.bytes).ToUTF16(), c.units) << "read back: " << c.bytes;
    }
}

// Every byte string comes back as it was read: all pairs of bytes, and all four bytes that begin
// F4 8F, the characters U+10F000..U+10FFFF (those that stand for raw bytes among them) and their
// broken forms.
TEST(MString, Utf8OfEveryShortNameComesBackExactly)
{
    // 65536 two-byte strings and 65536 four-byte strings starting F4 8F are tried; only the first
    // five failures are reported, but all are counted.
    int failures = 0;
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second)
            for (const std::string& bytes : {std::string {char(first), char(second)},
                                             std::string {'\xF4', '\x8F', char(first), char(second)}})
                if (MString::FromUTF8(bytes).ToUTF8() != bytes && ++failures <= 5)
                    ADD_FAILURE() << "changed: " << testing::PrintToString(bytes);
    EXPECT_EQ(failures, 0);
}

TEST(MString, BufferConversions)
{
    const MString literal("abc");
    // Attached to the literal's own bytes; its size of 4 includes the terminator.
    const MCHARBuffer attached = literal.ToCHARBuffer(true);
    EXPECT_TRUE(attached.IsAttached());
    EXPECT_EQ(attached.GetSize(), 4);
    EXPECT_EQ(static_cast<const void*>(attached.GetData()), literal.GetData());

    const MCHARBuffer stripped = Block(u"\u00C5ngstr\u00F6m\u0142").ToCHARBuffer(false);
    // Without UTF-8, accents are stripped and each unit is cut to its low byte: U+0142 has no
    // entry and becomes 0x42.
    EXPECT_EQ(std::string(stripped.GetItems(), size_t(stripped.GetSize())), "Angstrom\x42");

    const MString block = Block(u"wide");
    const MWCHARBuffer own = block.ToWCHARBuffer();
    // A block's units are shared; 10 bytes are four characters plus the terminator, two bytes
    // each.
    EXPECT_EQ(static_cast<const void*>(own.GetData()), block.GetData());
    EXPECT_EQ(own.GetSize(), 10);
    // A narrow literal is widened into a new buffer of three units, the last being 0.
    const MWCHARBuffer widened = MString("hi").ToWCHARBuffer();
    EXPECT_EQ(widened.GetCount(), 3);
    EXPECT_EQ(widened.GetItems()[2], 0);

    EXPECT_EQ(Utf8(MString::FromUTF16Buffer(own)), "wide");
    MCHARBuffer bytes;
    bytes.SetSize(5);
    std::memcpy(bytes.GetData(), "ab\0cd", 5);
    // The buffer's five bytes hold a NUL at index 2, and the string ends there.
    EXPECT_EQ(Utf8(MString::FromCHARBuffer(bytes)), "ab");

    char16_t wide[8];
    // The test expects 8, matching the element count of the array passed in.
    EXPECT_EQ(MString("xyz").CopyToWide(wide), 8);
    EXPECT_EQ(std::u16string(wide), u"xyz");
}

TEST(MString, TagsPackLowBytes)
{
    // The first character goes in the lowest byte: 'W' 0x57, '3' 0x33, 'W' 0x57, 'D' 0x44 give
    // 0x44573357.
    EXPECT_EQ(MString("W3WD").ToTag(), 0x44573357u);
    EXPECT_EQ(MString("ab").ToTag(), 0x6261u);
    // An empty string packs to 0.
    EXPECT_EQ(MString().ToTag(), 0u);
}

TEST(MStringAppender, BatchesInto255CharacterAppends)
{
    MString target;
    std::string expected;
    {
        // The appender collects characters and adds them to target in batches of 255.
        MStringAppender appender(target);
        for (int i = 0; i < 600; ++i) {
            const char c = char('a' + i % 26);
            appender.AppendChar(MChar(char16_t(c)));
            expected.push_back(c);
            if (i == 300) {
                // After 301 characters only one full batch of 255 has reached target.
                EXPECT_EQ(target.GetLength(), 255);
            }
            // GetLength counts pending characters too.
            EXPECT_EQ(appender.GetLength(), i + 1);
        }
        // 600 characters make two full batches, 510; the other 90 stay pending until the appender
        // is destroyed below.
        EXPECT_EQ(target.GetLength(), 510);
    }
    EXPECT_EQ(Utf8(target), expected);
}

TEST(MStripAccent, TableMatchesTheCharacterData)
{
    struct Case {
        char16_t in, out;
    };
    // Some codes map to themselves, such as 0x00BF, 0xAC00 and plain 'A', to check that characters
    // outside the table pass through.
    const Case cases[] = {{0x00C0, 0x0041}, {0x00E9, 0x0065}, {0x1E9B, 0x017F}, {0xFB4E, 0x05E4},
                          {0x00BF, 0x00BF}, {0x1FEE, 0x1FEE}, {0x2126, 0x2126}, {0x0344, 0x0344},
                          {0xAC00, 0xAC00}, {0x1E08, 0x0043}, {0x0041, 0x0041}};
    for (const Case& c : cases)
        EXPECT_EQ(MStripAccent(MChar(c.in)).Code(), c.out) << std::hex << int(c.in);

    int mapped = 0;
    // Counts every code from 0xC0 to 0xFFFF that the table changes.
    for (int code = 0xC0; code <= 0xFFFF; ++code)
        mapped += MStripAccent(MChar(char16_t(code))).Code() != code;
    EXPECT_EQ(mapped, 988);
}

TEST(MStripAccent, EveryCharacterFoldsAsPythonsUnicode32DataSays)
{
    // The oracle derives the pairs from python3's Unicode 3.2 database on its own.
    std::istringstream pairs(test::RunPythonScript("foundation/text/strip_accent_oracle.py"));
    std::map<unsigned, unsigned> expected;
    unsigned accented = 0, base = 0;
    while (pairs >> std::hex >> accented >> base)
        expected[accented] = base;
    // The oracle must find exactly as many folded characters as the table holds.
    ASSERT_EQ(expected.size(), 988u);

    // Every BMP code is checked; a code the oracle does not list must map to itself.
    for (unsigned code = 0; code <= 0xFFFF; ++code) {
        const auto it = expected.find(code);
        const unsigned folded = it == expected.end() ? code : it->second;
        EXPECT_EQ(unsigned(MStripAccent(MChar(char16_t(code))).Code()), folded) << "U+" << std::hex << code;
    }
}
