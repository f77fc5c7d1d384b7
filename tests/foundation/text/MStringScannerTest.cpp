#include "foundation/text/MStringScanner.h"
#include "foundation/core/MException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scanner whose captured texts a test can see.
class InspectedScanner : public MStringScanner {
public:
    using MStringScanner::MStringScanner;
    std::vector<std::string> Fields() const
    {
        std::vector<std::string> texts;
        for (int32_t k = 0; k < GetFieldCount() && k < MStringScannerData::MaxFields; ++k)
            texts.push_back(GetSharedData()->fields[k].text.ToUTF8());
        return texts;
    }
};

using Texts = std::vector<std::string>;

} // namespace

TEST(MStringScanner, CapturesTheTextAtEachPlaceholder)
{
    struct Case {
        const char* pattern;
        const char* text;
        Texts fields; // in index order, as many as the field count
    };
    const Case cases[] = {
        {"{0},{1}", "3,4", {"3", "4"}},
        {"{0},{1}", "3", {"3"}},
        {"{0},{1}", "3;4", {"3;4"}},
        {"{0},{1}", "3,", {"3"}}, // a placeholder reached at the end of the text is not counted
        {"{0} Hz", "440 Hz", {"440"}},
        {"{0} Hz", "440Hz", {"440Hz"}},
        {"{0:02}:{1:02}:{2:02}.{3}", "12:05:09.250", {"12", "05", "09", "250"}},
        {"{0:04}-{1:02}-{2:02}", "2024-1-31", {"2024", "1", "31"}},
        {"{1}-{0}", "a-b", {"b", "a"}}, // fields are kept by index, not by order in the pattern
        {"{0}  {1}", "7 \t 8", {"7", "8"}},
        {"{0} {1}", "7 ", {"7"}},
        {"{{{0}}}", "{5}", {"5"}},
        {"{0}}}x", "ab}x", {"ab"}},
        {"a{0}", "b1", {}},
        {"A{0}", "a1", {}}, // literals compare exactly
        {"a b{0}", "ab1", {}},
        {"{0}", "", {}},
        {"", "abc", {}},
        {"{0}", "one two", {"one"}},
        // Patterns from outside the program: nothing is read or written out of bounds.
        {"{40} {0}", "skipped 5", {"5"}},
        {"{-1},{0}", "skipped,5", {"5"}},
        {"a}", "ab", {}},
        {"{0} ", "x y", {"x"}},
        {"{0}}", "x", {"x"}},
    };
    for (const Case& c : cases) {
        InspectedScanner scanner(c.pattern, c.text);
        EXPECT_EQ(scanner.GetFieldCount(), int32_t(c.fields.size())) << c.pattern << " on " << c.text;
        EXPECT_EQ(scanner.Fields(), c.fields) << c.pattern << " on " << c.text;
    }
}

TEST(MStringScanner, TypedGetters)
{
    double a = 0, b = 0;
    MStringScanner("{0};{1}", "1.5;2.5").Get(a).Get(b);
    EXPECT_EQ(a, 1.5);
    EXPECT_EQ(b, 2.5);

    MStringScanner("{0} Hz", "440Hz").Get(a);
    EXPECT_EQ(a, 440.0);

    int h = 0, m = 0, s = 0, ms = 0;
    MStringScanner("{0:02}:{1:02}:{2:02}.{3}", "12:05:09.250").Get(h).Get(m).Get(s).Get(ms);
    EXPECT_EQ((std::vector {h, m, s, ms}), (std::vector {12, 5, 9, 250}));

    int64_t wide = 0;
    MStringScanner("{0x}", "ff").Get(wide);
    EXPECT_EQ(wide, 255);
    MStringScanner("{0}", "-9000000000").Get(wide);
    EXPECT_EQ(wide, -9000000000);

    int first = 0, second = 0;
    MStringScanner("{1}-{0}", "2-1").Get(first).Get(second);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    short narrow = 0;
    char byte = 0;
    MStringScanner("{0} {1x}", "70000 12c").Get(narrow).Get(byte);
    EXPECT_EQ(narrow, 4464); // stored truncated to the output's width
    EXPECT_EQ(byte, char(0x2C));

    float f = 0;
    MStringScanner("{0}", "0.1").Get(f);
    EXPECT_EQ(f, 0.1f);
}

TEST(MStringScanner, AFieldWithoutDigitsEndsTheReading)
{
    int value = 7;
    MStringScanner abc("{0}", "abc");
    abc.Get(value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(abc.GetFieldCount(), 0);

    int x = -1, y = -1, z = -1;
    double d = -1;
    MStringScanner scanner("{0} {1} {2}", "1 x 3");
    EXPECT_EQ(scanner.GetFieldCount(), 3);
    scanner.Get(x).Get(y).Get(z).Get(d);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, -1); // getters after the cut do nothing
    EXPECT_EQ(d, -1);
    EXPECT_EQ(scanner.GetFieldCount(), 1);

    // A lone "-" counts as read.
    MStringScanner minus("{0} {1}", "- 4");
    minus.Get(x).Get(y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(minus.GetFieldCount(), 2);

    // Only the narrow integer getters cut: the 64-bit and floating getters read on.
    int64_t wide = -1;
    MStringScanner others("{0} {1} {2}", "abc xyz 6");
    others.Get(wide).Get(d).Get(z);
    EXPECT_EQ(wide, 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(z, 6);
    EXPECT_EQ(others.GetFieldCount(), 3);

    // Getters beyond the fields keep their outputs.
    int kept = 42;
    MStringScanner("{0},{1}", "3").Get(x).Get(kept);
    EXPECT_EQ(kept, 42);
}

TEST(MStringScanner, MorePlaceholdersThanRecordsStayInBounds)
{
    std::string pattern, text;
    for (int k = 0; k < 40; ++k) {
        pattern += "{0} ";
        text += std::to_string(k) + " ";
    }
    MStringScanner scanner(MString::FromUTF8(pattern), MString::FromUTF8(text));
    EXPECT_EQ(scanner.GetFieldCount(), 40);
    double value = 0;
    for (int k = 0; k < 32; ++k)
        scanner.Get(value);
    value = -5;
    scanner.Get(value);
    EXPECT_EQ(value, -5);
}

TEST(MStringScanner, UnterminatedPlaceholdersThrow)
{
    struct Case {
        MString pattern, text;
    };
    const Case cases[] = {{"x{", "xy"}, {"{0;", "12"}, {"{0x", "ff"}, {MString(u"{0\u0100}"), "1"}};
    for (const Case& c : cases) {
        try {
            MStringScanner scanner(c.pattern, c.text);
            ADD_FAILURE() << "no exception for " << c.pattern.ToUTF8();
        } catch (const MException& e) {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Formatting string ends in an argument specification.");
            EXPECT_EQ(e.GetCode(), uint32_t(MErrorGeneral));
        }
    }
    // Matching that stops before the placeholder never reads it.
    EXPECT_EQ(MStringScanner("x{", "x").GetFieldCount(), 0);
}
