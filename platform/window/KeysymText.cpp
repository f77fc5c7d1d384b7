#include "platform/window/KeysymText.h"

#include "platform/window/SelectionText.h"

#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>

namespace platform::window {

namespace {

struct KeysymPair {
    uint16_t keysym;
    char16_t character;
};

// Legacy keysyms 0x0100..0x20FF (every other keysym's character follows a rule).
constexpr KeysymPair legacyKeysyms[] = {
#include "platform/window/KeysymTable.inc"
};
static_assert(std::is_sorted(std::begin(legacyKeysyms), std::end(legacyKeysyms),
                             [](KeysymPair a, KeysymPair b) { return a.keysym < b.keysym; }));

constexpr unsigned long unicodeKeysyms = 0x01000000;

// Control characters are the key lookup's; surrogates and noncharacters
// (U+FDD0..U+FDEF and the last two code points of every plane) are no
// character at all.
bool IsPrintable(char32_t code)
{
    return code >= 0x20 && !(code >= 0x7F && code < 0xA0) && !(code >= 0xD800 && code <= 0xDFFF)
        && !(code >= 0xFDD0 && code <= 0xFDEF) && (code & 0xFFFE) != 0xFFFE && code <= 0x10FFFF;
}

} // namespace

char32_t KeysymCharacter(unsigned long keysym)
{
    if (keysym <= 0xFF)
        return IsPrintable(char32_t(keysym)) ? char32_t(keysym) : 0;
    if (keysym >= unicodeKeysyms && keysym <= unicodeKeysyms + 0x10FFFF) {
        const auto code = char32_t(keysym - unicodeKeysyms);
        return IsPrintable(code) ? code : 0;
    }
    // The keypad's printing keys stand 0xFF80 above their ASCII characters, but for its space.
    if (keysym == XK_KP_Space)
        return U' ';
    if (keysym == XK_KP_Equal || (keysym >= XK_KP_Multiply && keysym <= XK_KP_9))
        return char32_t(keysym - 0xFF80);
    if (keysym > 0x20FF)
        return 0;
    const auto* end = std::end(legacyKeysyms);
    const auto* found
        = std::lower_bound(std::begin(legacyKeysyms), end, keysym,
                           [](KeysymPair pair, unsigned long key) { return pair.keysym < key; });
    return found != end && found->keysym == keysym ? found->character : 0;
}

std::string KeyText(unsigned long keysym, const std::string& lookedUp)
{
    if (!lookedUp.empty()
        && std::all_of(lookedUp.begin(), lookedUp.end(), [](char c) { return uint8_t(c) < 0x80; }))
        return lookedUp;
    if (const char32_t character = KeysymCharacter(keysym)) {
        std::string text;
        AppendUtf8(text, character);
        return text;
    }
    // Bytes that no keysym explains (a rebound key's string) are Latin-1, as the lookup gives them.
    return Latin1ToUtf8(lookedUp);
}

std::string PressText(unsigned long keysym, std::string text, bool control)
{
    if (keysym == XK_Delete || keysym == XK_KP_Delete)
        return {};
    if (control && std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x80; }))
        return {};
    return text;
}

} // namespace platform::window
