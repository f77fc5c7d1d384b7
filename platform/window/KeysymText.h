#pragma once

// The text of a key press where no input method turns keys into text: found
// from the key's keysym, as an input method finds it.

#include <string>

namespace platform::window {

// The character a keysym types: Latin-1, Unicode and legacy keysyms and the
// keypad's printing keys; 0 for keys that type no character (modifiers,
// function and cursor keys, and the control keys, whose text the key lookup
// gives) and for keysyms of surrogates and noncharacters.
char32_t KeysymCharacter(unsigned long keysym);

// The UTF-8 text of a key press from its keysym and the bytes the plain key
// lookup gave: those bytes where they are ASCII (control characters with Ctrl,
// "\r" for Return), else the keysym's character.
std::string KeyText(unsigned long keysym, const std::string& lookedUp);

// What a key press types, from the text that its lookup or the input method
// gave: nothing for Delete and keypad Delete, which look up as DEL but delete;
// with Control held only ASCII (the control characters of Ctrl+letter), so
// that Control with a letter of another script is a shortcut, not text.
std::string PressText(unsigned long keysym, std::string text, bool control);

} // namespace platform::window
