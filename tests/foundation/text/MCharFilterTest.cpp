/*
 * Tests the character filters and the MChar class tests against every one of the 65536 UTF-16 code
 * units. Each result is compared with an expectation written as a string of accepted ASCII
 * characters or as a lambda. Mismatches are reported at most three times per case, so one broken
 * filter does not flood the output.
 */
#include "foundation/text/MCharFilter.h"

#include <gtest/gtest.h>

#include <string_view>

TEST(MCharFilter, EachFilterAcceptsExactlyItsSet)
{
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr std::string_view digits = "0123456789";
    struct Case {
        const char* name;
        const MCharFilter::Interface& filter;
        // Only ASCII is listed, so every code from 0x80 up is expected to be refused unless
        // acceptsAll is set.
        std::string_view accepted; // ASCII only; empty with acceptsAll
        bool acceptsAll;
        // This is compared with the byte from GetClasses(). The values are taken as the filters
        // report them.
        uint8_t classes;
    };
    const std::string alpha = std::string(letters) + std::string(digits) + "-. ";
    const std::string alphaStrict = std::string(letters) + std::string(digits);
    const Case cases[] = {
        {"All", MCharFilter::AllFilter(), "", true, 23},
        {"Letters", MCharFilter::LettersFilter(), letters, false, 1},
        {"Alpha", MCharFilter::AlphaFilter(), alpha, false, 7},
        {"AlphaStrict", MCharFilter::AlphaStrictFilter(), alphaStrict, false, 3},
        {"Integer", MCharFilter::IntegerFilter(), "0123456789-", false, 2},
        {"IntegerHexa", MCharFilter::IntegerHexaFilter(), "0123456789abcdefABCDEF", false, 10},
        {"Float", MCharFilter::FloatFilter(), "0123456789-.", false, 6},
    };
    for (const Case& c : cases) {
        const MByteFlags classes = c.filter.GetClasses();
        EXPECT_EQ(classes.GetByte(), c.classes) << c.name;
        int wrong = 0;
        // The counter is uint32_t so that it can pass 0xFFFF and end the loop. A char16_t counter
        // would wrap and never stop.
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            const bool expected
                = c.acceptsAll || (code < 0x80 && c.accepted.find(char(code)) != std::string_view::npos);
            // Because of short-circuiting, wrong is only counted up when the result differs.
            if (c.filter.Accept(MChar(char16_t(code))) != expected && ++wrong <= 3)
                ADD_FAILURE() << c.name << " filter is wrong for U+" << std::hex << code;
        }
    }
    // The filters look at single characters: a sign or point anywhere is fine.
    EXPECT_TRUE(MCharFilter::FloatFilter().Accept(u'-'));
    // 'e' is refused, so exponent notation cannot be typed through this filter.
    EXPECT_FALSE(MCharFilter::FloatFilter().Accept(u'e'));
    EXPECT_FALSE(MCharFilter::FloatFilter().Accept(u','));
}

TEST(MChar, ClassesTestTheWholeCode)
{
    struct Case {
        const char* name;
        // A pointer to a const member function, called on each MChar with .* below.
        bool (MChar::*test)() const;
        bool (*expected)(uint32_t);
    };
    const Case cases[] = {
        {"IsNull", &MChar::IsNull, [](uint32_t c) { return c == 0; }},
        {"IsControl", &MChar::IsControl,
         [](uint32_t c) { return (c >= 1 && c <= 8) || (c >= 11 && c <= 31); }},
        {"IsNewLine", &MChar::IsNewLine, [](uint32_t c) { return c == 10; }},
        {"IsWhiteSpace", &MChar::IsWhiteSpace, [](uint32_t c) { return c <= 32; }},
        {"IsBelowBlank", &MChar::IsBelowBlank, [](uint32_t c) { return c <= 31; }},
        {"IsControlNotTab", &MChar::IsControlNotTab, [](uint32_t c) { return c <= 31 && c != 9; }},
        {"IsPrintable", &MChar::IsPrintable, [](uint32_t c) { return c == 9 || c >= 32; }},
        {"IsLetter", &MChar::IsLetter, [](uint32_t c) { return (c | 32) >= 'a' && (c | 32) <= 'z'; }},
        {"IsDigit", &MChar::IsDigit, [](uint32_t c) { return c >= '0' && c <= '9'; }},
        {"IsUpperOrDigit", &MChar::IsUpperOrDigit,
         [](uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }},
    };
    for (const Case& c : cases) {
        int wrong = 0;
        for (uint32_t code = 0; code <= 0xFFFF; ++code) {
            if ((MChar(char16_t(code)).*c.test)() != c.expected(code) && ++wrong <= 3)
                ADD_FAILURE() << c.name << " is wrong for U+" << std::hex << code;
        }
    }
    EXPECT_EQ(MChar(u'Q').ToLowerAscii().Code(), u'q');
    // ToLowerAscii leaves characters outside ASCII as they are, so U+00C9 is unchanged.
    EXPECT_EQ(MChar(u'\u00C9').ToLowerAscii().Code(), u'\u00C9');
    // Case is ignored, so 'a' against 'B' is 'a' - 'b' = -1.
    EXPECT_EQ(MChar::DifferenceNoCase(u'a', u'B'), -1);
    // char 0xE9 is -23 as a signed byte. Widening keeps the sign, giving 0xFFE9.
    EXPECT_EQ(MChar::FromSignedByte(char(0xE9)).Code(), u'\uFFE9');
}
