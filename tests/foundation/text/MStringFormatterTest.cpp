#include "foundation/text/MStringFormatter.h"
#include "foundation/core/MException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

using Args = std::function<void(MStringFormatter&)>;

std::string Format(const MString& format, const Args& args)
{
    MStringFormatter formatter(format);
    args(formatter);
    return formatter.ToString().ToUTF8();
}

void None(MStringFormatter&) {}

struct Case {
    const char* format;
    Args args;
    std::string expected;
};

} // namespace

TEST(MStringFormatter, RendersTheTableOfFormats)
{
    const Case cases[] = {
        // Placement, whatever the order of the indexes
        {"{0} of {1}", [](auto& f) { f.Arg(3).Arg(7); }, "3 of 7"},
        {"{1} of {0}", [](auto& f) { f.Arg(3).Arg(7); }, "7 of 3"},
        {"{0}{1}", [](auto& f) { f.Arg("a").Arg("b"); }, "ab"},
        {"{1}{0}", [](auto& f) { f.Arg("a").Arg("b"); }, "ba"},
        {"{2}{0}{1}", [](auto& f) { f.Arg("a").Arg("bb").Arg("ccc"); }, "cccabb"},
        {"{1}{2}{0}", [](auto& f) { f.Arg("a").Arg("bb").Arg("ccc"); }, "bbccca"},
        {"<{2}|{1}|{0}>", [](auto& f) { f.Arg("a").Arg("bb").Arg("ccc"); }, "<ccc|bb|a>"},
        {"{0}-{0}", [](auto& f) { f.Arg("x"); }, "-x"}, // only the last occurrence counts
        {"{0}+{1}", [](auto& f) { f.Arg("a"); }, "a+"}, // unfilled placeholders give nothing
        {"{}", [](auto& f) { f.Arg("none"); }, "none"}, // no digits: index 0
        // Braces
        {"{{0}}", None, "{0}"},
        {"{{", None, "{"},
        {"a}}b{{c", None, "a}b{c"},
        {"a}b", None, "ab"}, // a lone "}" is dropped
        {"plain text", None, "plain text"},
        {"", None, ""},
        // Integers: width, fill, hexadecimal, sign
        {"{0x;02}", [](auto& f) { f.Arg(10); }, "0A"},
        {"{0x;02}", [](auto& f) { f.Arg(255); }, "FF"},
        {"{0x;02}", [](auto& f) { f.Arg(4096); }, "1000"},
        {"{0x}", [](auto& f) { f.Arg(255); }, "FF"},
        {"{0x}", [](auto& f) { f.Arg(-255); }, "-FF"},
        {"{0x;08}", [](auto& f) { f.Arg(48879); }, "0000BEEF"},
        {"{1;02}:{0;02}", [](auto& f) { f.Arg(5).Arg(12); }, "12:05"},
        {"{0;03}", [](auto& f) { f.Arg(-5); }, "-005"},
        {"{0 3}", [](auto& f) { f.Arg(-5); }, "-  5"},
        {"{0+;03}", [](auto& f) { f.Arg(5); }, "+005"},
        {"{0+}", [](auto& f) { f.Arg(-3); }, "-3"},
        {"{0+}", [](auto& f) { f.Arg(0); }, "0"},
        {"{0;10}", [](auto& f) { f.Arg(7); }, "7"}, // "1" ignored, then "0" reads an empty width
        {"{0;05}", [](auto& f) { f.Arg(7); }, "00007"},
        {"{0 5}", [](auto& f) { f.Arg(7); }, "    7"},
        {"{0 123}", [](auto& f) { f.Arg(7); }, "           7"}, // two width digits; the "3" is ignored
        {"{0;0123}", [](auto& f) { f.Arg(7); }, "000000000007"},
        {"{0:02}", [](auto& f) { f.Arg("text"); }, "text"}, // width is for integers only
        // Every integer type
        {"{0} {1} {2}", [](auto& f) { f.Arg(short(-300)).Arg((signed char)-5).Arg((unsigned char)200); },
         "-300 -5 200"},
        {"{0} {1}", [](auto& f) { f.Arg((unsigned short)65535).Arg(4294967295u); }, "65535 4294967295"},
        {"{0} {1}",
         [](auto& f) {
             f.Arg(std::numeric_limits<int64_t>::min()).Arg(std::numeric_limits<uint64_t>::max());
         },
         "-9223372036854775808 18446744073709551615"},
        {"{0x}", [](auto& f) { f.Arg(std::numeric_limits<uint64_t>::max()); }, "FFFFFFFFFFFFFFFF"},
        {"{0+} {1+}", [](auto& f) { f.Arg(uint64_t(0)).Arg(uint64_t(7)); }, "0 +7"},
        // Doubles: precision and sign
        {"{0}", [](auto& f) { f.Arg(2.0); }, "2.0000"},
        {"{0}", [](auto& f) { f.Arg(3.14159); }, "3.1416"},
        {"{0;.1}", [](auto& f) { f.Arg(0.25); }, "0.2"},
        {"{0.2}", [](auto& f) { f.Arg(-1.005); }, "-1.00"},
        {"{0.0}", [](auto& f) { f.Arg(2.5); }, "2"},
        {"{0;.12}", [](auto& f) { f.Arg(0.1); }, "0.1"},
        {"{0.10}", [](auto& f) { f.Arg(1234.5678); }, "1234.5678"},
        {"{0.10}", [](auto& f) { f.Arg(1e20); }, "1e+20"},
        {"{0.123}", [](auto& f) { f.Arg(0.1); }, "0.1"}, // two precision digits; the "3" is ignored
        {"{0+}", [](auto& f) { f.Arg(1.5); }, "+1.5000"},
        {"{0+}", [](auto& f) { f.Arg(1e-30); }, "0.0000"},
        {"{0x;08}", [](auto& f) { f.Arg(2.5); }, "2.5000"}, // width, fill and "x" are not used
        // Strings
        {"[{0}]", [](auto& f) { f.Arg(MString::FromUTF8("\xC3\xA9t\xC3\xA9")); }, "[\xC3\xA9t\xC3\xA9]"},
        {"[{0}]", [](auto& f) { f.Arg(MString()); }, "[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << "format " << c.format;
}

TEST(MStringFormatter, FormatsFromOutsideNeverReachPastTheRecords)
{
    const Case cases[] = {
        {"{-1}a{0}", [](auto& f) { f.Arg("x"); }, "ax"}, // negative index: read over
        {"{32}b{0}", [](auto& f) { f.Arg("x").Arg("y"); }, "bx"}, // 32 and above: read over
        {"{999;05}c", [](auto& f) { f.Arg(1); }, "c"}, // no placeholder: ignored
        {"A{0}", [](auto& f) { f.Arg("x").Arg("y").Arg(3); }, "Ax"}, // surplus arguments ignored
        {"{1}", [](auto& f) { f.Arg("a").Arg("b"); }, "b"}, // index 0 has no place
        {"{{0}}", [](auto& f) { f.Arg("x"); }, "{0}"},
        {"ab}", None, "ab"}, // a "}" that ends the format adds nothing
        {"{0}}", [](auto& f) { f.Arg(1); }, "1"},
        {"{0.-1}", [](auto& f) { f.Arg(2.5); }, "2"}, // a negative precision is none
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << "format " << c.format;

    // A negative width is a large unsigned one; the digits stay within the work space.
    const std::string padded = Format("{0 -5}", [](auto& f) { f.Arg(7); });
    EXPECT_EQ(padded, std::string(61, ' ') + "7");
}

TEST(MStringFormatter, UnterminatedPlaceholdersThrow)
{
    const MString formats[] = {"abc{", "abc{0;", "{0", "{0 ", "{0x;.", "x{{y{", MString(u"{0\u0100}")};
    for (const MString& format : formats) {
        try {
            MStringFormatter formatter(format);
            ADD_FAILURE() << "no exception for " << format.ToUTF8();
        } catch (const MException& e) {
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Formatting string ends in an argument specification.");
            EXPECT_EQ(e.GetCode(), uint32_t(MErrorGeneral));
            EXPECT_TRUE(e.GetTitle().IsEmpty());
        }
    }
    // Placeholder letters are read by the low byte of each character: U+017D closes like "}".
    EXPECT_EQ(Format(MString(u"{0\u017D!"), [](auto& f) { f.Arg(4); }), "4!");
}

TEST(MStringFormatter, LongLiteralTextKeepsPlaceholderPositions)
{
    // More literal text than one batch of the appender, before and between placeholders.
    const std::string head(300, 'h'), middle(600, 'm');
    const std::string format = head + "{1}" + middle + "{0}";
    EXPECT_EQ(Format(MString::FromUTF8(format), [](auto& f) { f.Arg("A").Arg("B"); }),
              head + "B" + middle + "A");
}

TEST(MStringFormatter, CopiesShareOneRecord)
{
    MStringFormatter first("{0}/{1}");
    MStringFormatter second = first;
    EXPECT_EQ(first.GetReferenceCount(), 2u);
    second.Arg("a");
    first.Arg("b");
    MString taken;
    first.ToString(taken);
    EXPECT_EQ(taken.ToUTF8(), "a/b");
    EXPECT_EQ(second.ToString().ToUTF8(), "a/b");

    // A text taken earlier keeps its content while later arguments edit the result.
    MStringFormatter partial("{0}-{1}");
    partial.Arg(1);
    const MString early = partial.ToString();
    partial.Arg(2);
    EXPECT_EQ(early.ToUTF8(), "1-");
    EXPECT_EQ(partial.ToString().ToUTF8(), "1-2");
}
