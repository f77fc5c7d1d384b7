#pragma once

#include <cstdint>

namespace platform::window {

// Virtual-key codes of key messages. Letters and digits are their upper-case
// ASCII codes ('A'..'Z', '0'..'9').
constexpr int32_t VK_LBUTTON = 0x01;
constexpr int32_t VK_RBUTTON = 0x02;
constexpr int32_t VK_MBUTTON = 0x04;
constexpr int32_t VK_BACK = 0x08;
constexpr int32_t VK_TAB = 0x09;
constexpr int32_t VK_RETURN = 0x0D;
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12; // Alt
constexpr int32_t VK_PAUSE = 0x13;
constexpr int32_t VK_CAPITAL = 0x14;
constexpr int32_t VK_ESCAPE = 0x1B;
constexpr int32_t VK_SPACE = 0x20;
constexpr int32_t VK_PRIOR = 0x21; // Page Up
constexpr int32_t VK_NEXT = 0x22; // Page Down
constexpr int32_t VK_END = 0x23;
constexpr int32_t VK_HOME = 0x24;
constexpr int32_t VK_LEFT = 0x25;
constexpr int32_t VK_UP = 0x26;
constexpr int32_t VK_RIGHT = 0x27;
constexpr int32_t VK_DOWN = 0x28;
constexpr int32_t VK_INSERT = 0x2D;
constexpr int32_t VK_DELETE = 0x2E;
constexpr int32_t VK_NUMPAD0 = 0x60; // up to VK_NUMPAD9 = 0x69
constexpr int32_t VK_MULTIPLY = 0x6A;
constexpr int32_t VK_ADD = 0x6B;
constexpr int32_t VK_SEPARATOR = 0x6C;
constexpr int32_t VK_SUBTRACT = 0x6D;
constexpr int32_t VK_DECIMAL = 0x6E;
constexpr int32_t VK_DIVIDE = 0x6F;
constexpr int32_t VK_F1 = 0x70; // up to VK_F24 = 0x87
constexpr int32_t VK_F4 = 0x73;
constexpr int32_t VK_F24 = 0x87;
constexpr int32_t VK_NUMLOCK = 0x90;
constexpr int32_t VK_SCROLL = 0x91;
// Punctuation keys of the US layout, so that the text they type has a key to travel with.
constexpr int32_t VK_OEM_1 = 0xBA; // ;
constexpr int32_t VK_OEM_PLUS = 0xBB;
constexpr int32_t VK_OEM_COMMA = 0xBC;
constexpr int32_t VK_OEM_MINUS = 0xBD;
constexpr int32_t VK_OEM_PERIOD = 0xBE;
constexpr int32_t VK_OEM_2 = 0xBF; // /
constexpr int32_t VK_OEM_3 = 0xC0; // `
constexpr int32_t VK_OEM_4 = 0xDB; // [
constexpr int32_t VK_OEM_5 = 0xDC; // backslash
constexpr int32_t VK_OEM_6 = 0xDD; // ]
constexpr int32_t VK_OEM_7 = 0xDE; // '
// A key without a code of its own that types text: it carries only its characters.
constexpr int32_t VK_PACKET = 0xE7;

} // namespace platform::window
