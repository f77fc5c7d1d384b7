/*
 * Drives a ComposeSequence one keysym at a time and checks both the Step each press returns and
 * the text it emits. Type feeds a keysym list through Press, collecting one step per key and
 * appending each press's text, and treats the Drop value as a Reset that records no step. One test
 * runs a hand-written table of dead-key and Compose cases. The other reads keysym names from the
 * keysym header and every dead-key or Compose line of the X11 compose file, then checks that each
 * such sequence waits until its last key and types the file's string. Each case uses a fresh
 * sequence and must end with nothing pending.
 */
#include "platform/window/ComposeSequence.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

#include <fstream>
#include <map>
#include <regex>
#include <vector>

namespace pw = platform::window;
using Step = pw::ComposeSequence::Step;

namespace {

// The joined text of all presses, and one step per key that reached Press; Drop entries add no
// step, so steps can be shorter than the keysym list.
struct Typed {
    std::string text;
    std::vector<Step> steps;
};

// Not a key: the sequence is dropped there, as when the focus moves (no step).
constexpr unsigned long Drop = ~0ul;

// A new string for each key means text holds only what that one press wrote, and appending keeps
// the output in key order.
Typed Type(pw::ComposeSequence& sequence, const std::vector<unsigned long>& keysyms)
{
    Typed typed;
    for (const unsigned long keysym : keysyms) {
        // Drop calls Reset instead of Press, so it adds no step: {dead_acute, Drop, e} gives steps
        // {W, P} and no text.
        if (keysym == Drop) {
            sequence.Reset();
            continue;
        }
        std::string text;
        typed.steps.push_back(sequence.Press(keysym, text));
        typed.text += text;
    }
    return typed;
}

TEST(ComposeSequence, DeadKeysAndComposeTypeWhatTheirSequencesType)
{
    struct Case {
        const char* name;
        std::vector<unsigned long> keysyms;
        std::vector<Step> steps;
        std::string text;
    };
    // Single-letter aliases keep each expected step list short: P for a key that passes outside a
    // sequence, W while waiting, C on the key that completes it, X when it ends with nothing
    // typed.
    const auto P = Step::Pass, W = Step::Pending, C = Step::Composed, X = Step::Cancelled;
    const Case cases[] = {
        {"circumflex, e", {XK_dead_circumflex, XK_e}, {W, C}, "\u00EA"},
        {"acute, capital E", {XK_dead_acute, XK_E}, {W, C}, "\u00C9"},
        {"diaeresis, i", {XK_dead_diaeresis, XK_i}, {W, C}, "\u00EF"},
        {"acute, space: the table's apostrophe", {XK_dead_acute, XK_space}, {W, C}, "'"},
        {"the same dead key twice types its accent", {XK_dead_acute, XK_dead_acute}, {W, C}, "\u00B4"},
        {"circumflex twice", {XK_dead_circumflex, XK_dead_circumflex}, {W, C}, "^"},
        {"two dead keys, then the letter", {XK_dead_acute, XK_dead_circumflex, XK_e}, {W, W, C}, "\u1EBF"},
        {"Compose o e", {XK_Multi_key, XK_o, XK_e}, {W, W, C}, "\u0153"},
        {"Compose, the longest sequences",
         {XK_Multi_key, XK_parenleft, XK_1, XK_0, XK_parenright},
         {W, W, W, W, C},
         "\u2469"},
        {"Shift, Control and AltGr held inside a sequence pass it by",
         {XK_dead_acute, XK_Shift_L, XK_Control_L, XK_ISO_Level3_Shift, XK_E},
         {W, P, P, P, C},
         "\u00C9"},
        {"a pair with no result types nothing", {XK_dead_circumflex, XK_q}, {W, X}, ""},
        {"a cursor key ends a sequence, typing nothing", {XK_dead_circumflex, XK_Left}, {W, X}, ""},
        {"Compose twice", {XK_Multi_key, XK_Multi_key}, {W, X}, ""},
        {"Compose o, then no third key that goes on", {XK_Multi_key, XK_o, XK_q}, {W, W, X}, ""},
        {"after a sequence the keys type as usual again",
         {XK_dead_circumflex, XK_e, XK_e},
         {W, C, P},
         "\u00EA"},
        {"after a cancelled one too", {XK_dead_grave, XK_q, XK_e}, {W, X, P}, ""},
        {"a key without a keysym ends a sequence, typing nothing",
         {XK_dead_acute, NoSymbol, XK_e},
         {W, X, P},
         ""},
        {"so it does inside a longer one", {XK_Multi_key, XK_o, NoSymbol, XK_e}, {W, W, X, P}, ""},
        {"a dropped sequence leaves the next key to type as usual", {XK_dead_acute, Drop, XK_e}, {W, P}, ""},
        {"dropped half way too", {XK_Multi_key, XK_o, Drop, XK_e}, {W, W, P}, ""},
        {"keys outside a sequence pass",
         {XK_e, XK_Left, XK_Shift_L, 0x100263A, NoSymbol},
         {P, P, P, P, P},
         ""},
    };
    // A new ComposeSequence for each case keeps pending state from carrying over; every case,
    // cancelled and dropped ones included, must end with nothing pending.
    for (const Case& c : cases) {
        pw::ComposeSequence sequence;
        const Typed typed = Type(sequence, c.keysyms);
        EXPECT_EQ(typed.steps, c.steps) << c.name;
        EXPECT_EQ(typed.text, c.text) << c.name;
        EXPECT_FALSE(sequence.Pending()) << c.name;
    }
}

// Every sequence of X11's compose file that starts with a dead key or
// Compose types the file's text, and every shorter part of it waits.
TEST(ComposeSequence, EverySequenceOfTheX11ComposeFileTypesItsText)
{
    // Maps each keysym name to its value, read from the #define lines of the header named by the
    // path macro; the compose file names its keys by these names.
    std::map<std::string, unsigned long> keysyms;
    {
        std::ifstream header(TARNWICK_KEYSYMDEF);
        ASSERT_TRUE(header) << TARNWICK_KEYSYMDEF;
        // Captures the name after XK_ and the hex value; any other line is skipped.
        const std::regex define(R"(^#define XK_(\w+)\s+0x([0-9a-fA-F]+)\b.*$)");
        std::string line;
        std::smatch m;
        while (std::getline(header, line))
            if (std::regex_match(line, m, define))
                keysyms.emplace(m[1].str(), std::stoul(m[2].str(), nullptr, 16));
    }
    std::ifstream compose(TARNWICK_X11_COMPOSE);
    ASSERT_TRUE(compose) << TARNWICK_X11_COMPOSE;
    // Group 1 is the run of <key> names before the colon, and group 2 is the quoted result with
    // its backslash escapes still in it; a line without a quoted result does not match.
    const std::regex sequenceLine(R"(^((?:<\w+>\s*)+):\s*"((?:[^"\\]|\\.)*)\".*$)");
    const std::regex keyName(R"(<(\w+)>)");
    const std::regex escape(R"(\\(.))");
    const std::regex unicodeName("U[0-9a-fA-F]{4,6}");
    size_t checked = 0;
    std::string line;
    std::smatch m;
    while (std::getline(compose, line)) {
        if (!std::regex_match(line, m, sequenceLine))
            continue;
        const std::string keys = m[1].str();
        // rfind at position 0 is a prefix test, so only sequences whose first key is Compose or a
        // dead key are checked.
        if (keys.rfind("<Multi_key>", 0) != 0 && keys.rfind("<dead_", 0) != 0)
            continue;
        std::vector<unsigned long> sequence;
        for (std::sregex_iterator k(keys.begin(), keys.end(), keyName), end; k != end; ++k) {
            const std::string name = (*k)[1].str();
            // A name missing from the header but written as U and hex digits becomes 0x01000000
            // plus that code point, so <U263A> gives 0x100263A; any other unknown name fails the
            // test.
            const auto found = keysyms.find(name);
            if (found != keysyms.end())
                sequence.push_back(found->second);
            else if (std::regex_match(name, unicodeName))
                sequence.push_back(0x01000000 + std::stoul(name.substr(1), nullptr, 16));
            else
                FAIL() << "unknown keysym " << name << " in " << line;
        }
        // Every key but the last must be Pending and the last one Composed; sequence is never
        // empty here, because the line regex needs at least one <key>.
        std::vector<Step> steps(sequence.size(), Step::Pending);
        steps.back() = Step::Composed;
        pw::ComposeSequence state;
        const Typed typed = Type(state, sequence);
        EXPECT_EQ(typed.steps, steps) << line;
        // Replaces each backslash and the character after it with that character alone, turning
        // the file's escaped quote or backslash into the text it stands for.
        EXPECT_EQ(typed.text, std::regex_replace(m[2].str(), escape, "$1")) << line;
        ++checked;
    }
    // A floor on the count catches a file that opened but whose lines the regex mostly failed to
    // match.
    EXPECT_GT(checked, 5000u) << "the file's sequences were read";
}

} // namespace
