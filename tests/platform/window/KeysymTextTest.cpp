/*
 * Checks how a keysym becomes typed text: KeyText combines a keysym with what the plain key lookup
 * produced, PressText applies the Control rule to that, and Utf8ToUtf16 turns the result into the
 * UTF-16 the tables compare. The first test is a table covering the legacy character sets, Unicode
 * keysyms, keypad keys, named keys and Control cases. The second reads every #define in the keysym
 * header and checks KeysymCharacter against the U+ code point in the line's comment. It also
 * checks that a keysym without such a comment gives no character unless its name is a keypad name.
 */
#include "platform/window/KeysymText.h"
#include "platform/window/SelectionText.h"

#include <gtest/gtest.h>

// keysym.h leaves out the technical, special, publishing and APL sets: their
// keysyms are written as numbers below.
#include <X11/keysym.h>

#include <fstream>
#include <map>
#include <regex>

namespace pw = platform::window;

namespace {

TEST(KeysymText, KeysTypeTheirCharacters)
{
    // control defaults to false, so only the Control cases give a fifth value.
    struct Case {
        const char* name;
        unsigned long keysym;
        std::string lookedUp; // what the plain key lookup gave
        std::u16string text;
        bool control = false; // Control held
    };
    // Per these rows, Unicode keysyms of control characters, surrogates, noncharacters or values
    // beyond U+10FFFF type nothing, while format characters such as U+200C stay. The lookup's own
    // string is kept for Return, Tab, BackSpace, Escape and Ctrl+A, and Delete's DEL is dropped.
    // With Control held, a letter types nothing and a digit stays.
    const Case cases[] = {
        {"Latin-1 letter, looked up as Latin-1", XK_udiaeresis, "\xFC", u"\u00FC"},
        {"Latin-1 letter, looked up as nothing", XK_ssharp, "", u"\u00DF"},
        {"Latin-2", XK_Lstroke, "", u"\u0141"},
        {"Latin-2 small", XK_zacute, "", u"\u017A"},
        {"Latin-3", XK_gcircumflex, "", u"\u011D"},
        {"Latin-4", XK_emacron, "", u"\u0113"},
        {"Latin-9", XK_OE, "", u"\u0152"},
        {"Katakana", XK_kana_A, "", u"\u30A2"},
        {"Arabic", XK_Arabic_alef, "", u"\u0627"},
        {"Cyrillic", XK_Cyrillic_te, "", u"\u0442"},
        {"Greek", XK_Greek_alpha, "", u"\u03B1"},
        {"Technical", 0x08BF /* integral */, "", u"\u222B"},
        {"Special", 0x09EA /* lowrightcorner */, "", u"\u2518"},
        {"Publishing", 0x0AA9 /* emdash */, "", u"\u2014"},
        {"APL", 0x0BCA /* jot */, "", u"\u2218"},
        {"Hebrew", XK_hebrew_aleph, "", u"\u05D0"},
        {"Thai", XK_Thai_kokai, "", u"\u0E01"},
        {"Euro sign", XK_EuroSign, "", u"\u20AC"},
        {"approximate: decimal point", 0x0ABD /* decimalpoint */, "", u"."},
        {"Unicode keysym in the first plane", 0x100263A, "", u"\u263A"},
        {"Unicode keysym above U+FFFF: a surrogate pair", 0x101F600, "", u"\U0001F600"},
        {"Unicode keysym of U+10FE2F: the character itself, not a raw byte", 0x110FE2F, "", u"\U0010FE2F"},
        {"Unicode keysym of a control character", 0x100001B, "", u""},
        {"Unicode keysym of a surrogate", 0x100D800, "", u""},
        {"Unicode keysym of the last surrogate", 0x100DFFF, "", u""},
        {"Unicode keysym of the noncharacter U+FFFE", 0x100FFFE, "", u""},
        {"Unicode keysym of the noncharacter U+FFFF", 0x100FFFF, "", u""},
        {"Unicode keysym of the noncharacter U+FDD0", 0x100FDD0, "", u""},
        {"Unicode keysym of the noncharacter U+FDEF", 0x100FDEF, "", u""},
        {"Unicode keysym of a plane's last noncharacter", 0x110FFFF, "", u""},
        {"Unicode keysym of the character before the noncharacters", 0x100FDCF, "", u"\uFDCF"},
        {"zero width non-joiner, a format character", 0x100200C, "", u"\u200C"},
        {"left-to-right mark", 0x100200E, "", u"\u200E"},
        {"beyond Unicode", 0x1110000, "", u""},
        {"keypad digit", XK_KP_7, "7", u"7"},
        {"keypad digit, looked up as nothing", XK_KP_0, "", u"0"},
        {"keypad decimal", XK_KP_Decimal, "", u"."},
        {"keypad separator", XK_KP_Separator, "", u","},
        {"keypad plus", XK_KP_Add, "", u"+"},
        {"keypad times", XK_KP_Multiply, "", u"*"},
        {"keypad divide", XK_KP_Divide, "", u"/"},
        {"keypad space", XK_KP_Space, "", u" "},
        {"keypad equals", XK_KP_Equal, "", u"="},
        {"keypad cursor key", XK_KP_Left, "", u""},
        {"keypad function key", XK_KP_F1, "", u""},
        {"Shift", XK_Shift_L, "", u""},
        {"F1", XK_F1, "", u""},
        {"cursor key", XK_Left, "", u""},
        {"dead key", XK_dead_acute, "", u""},
        {"Return keeps the lookup's carriage return", XK_Return, "\r", u"\r"},
        {"keypad Enter too", XK_KP_Enter, "\r", u"\r"},
        {"BackSpace", XK_BackSpace, "\b", u"\b"},
        {"Tab", XK_Tab, "\t", u"\t"},
        {"Escape", XK_Escape, "\x1B", u"\x1B"},
        {"Ctrl+A's control character", XK_a, "\x01", u"\x01", true},
        {"plain ASCII letter", XK_a, "a", u"a"},
        {"Delete deletes: its DEL is no text", XK_Delete, "\x7F", u""},
        {"keypad Delete too", XK_KP_Delete, "\x7F", u""},
        {"Ctrl+Delete too", XK_Delete, "\x7F", u"", true},
        {"a letter of another script with Control is a shortcut", XK_Cyrillic_ef, "", u"", true},
        {"a Latin-1 letter with Control too", XK_udiaeresis, "\xFC", u"", true},
        {"a digit with Control stays", XK_2, "2", u"2", true},
    };
    // Each case runs through KeyText, then PressText with its Control flag, then becomes UTF-16,
    // so a character above U+FFFF compares as a surrogate pair.
    for (const Case& c : cases)
        EXPECT_EQ(pw::Utf8ToUtf16(pw::PressText(c.keysym, pw::KeyText(c.keysym, c.lookedUp), c.control)),
                  c.text)
            << c.name;
}

// The character of every keysym in X11's list: the code point its comment
// names ("/* U+00FC ...*/", or "/*(U+002E ...)*/" for a character that only
// resembles it), and none for a keysym without one but the keypad's printing
// keys, which the table above checks.
TEST(KeysymText, EveryKeysymOfTheX11ListTypesTheCharacterItsCommentNames)
{
    // ASSERT stops the test at once if the header named by the path macro cannot be opened.
    std::ifstream header(TARNWICK_KEYSYMDEF);
    ASSERT_TRUE(header) << TARNWICK_KEYSYMDEF;
    // Group 3 keeps the rest of the line, where the comment naming the character sits.
    const std::regex define(R"(^#define XK_(\w+)\s+0x([0-9a-fA-F]+)\b(.*)$)");
    // Matches a comment whose first text, after a space or an opening parenthesis, is U+ with 4 to
    // 6 hex digits and then a space; the parenthesis form marks a character the keysym only
    // resembles.
    const std::regex character(R"(^\s*/\*[ (]U\+([0-9a-fA-F]{4,6}) )");
    std::map<unsigned long, char32_t> named; // the first name's character, as later names are aliases
    // Keysyms with no U+ comment, each kept with its first name so that the KP_ prefix can be
    // tested.
    std::map<unsigned long, std::string> plain;
    std::string line;
    while (std::getline(header, line)) {
        std::smatch m, c;
        if (!std::regex_match(line, m, define))
            continue;
        const unsigned long keysym = std::stoul(m[2].str(), nullptr, 16);
        const std::string rest = m[3].str();
        if (std::regex_search(rest, c, character))
            named.emplace(keysym, char32_t(std::stoul(c[1].str(), nullptr, 16)));
        else
            plain.emplace(keysym, m[1].str());
    }
    // A low count means the regexes stopped matching the header's lines, which would leave the
    // loops below with almost nothing to check.
    ASSERT_GT(named.size(), 1500u) << "the list's characters were read";

    // Each named keysym must map exactly to the code point in its comment, the approximate ones in
    // parentheses included.
    for (const auto& [keysym, code] : named)
        EXPECT_EQ(uint32_t(pw::KeysymCharacter(keysym)), uint32_t(code)) << std::hex << "keysym 0x" << keysym;
    // A value that has both a named alias and an unnamed one counts as named, because named.count
    // is tested first.
    for (const auto& [keysym, name] : plain) {
        // rfind at position 0 is a prefix test for names that start with KP_; the table above
        // checks those keys.
        const bool keypad = name.rfind("KP_", 0) == 0;
        EXPECT_TRUE(named.count(keysym) || keypad || !pw::KeysymCharacter(keysym))
            << name << " types nothing";
    }
}

} // namespace
