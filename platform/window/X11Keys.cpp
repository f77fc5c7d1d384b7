// The X11 back-end's keys: keysyms to virtual keys, key events to key input.
#include "platform/window/ComposeSequence.h"
#include "platform/window/KeysymText.h"
#include "platform/window/SelectionText.h"
#include "platform/window/WindowInput.h"
#include "platform/window/X11Backend.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>

namespace platform::window::x11 {

// The table of keys that have a name.
int32_t VirtualKeyOf(KeySym symbol)
{
    if (symbol >= XK_a && symbol <= XK_z)
        return int32_t('A' + (symbol - XK_a));
    if (symbol >= XK_A && symbol <= XK_Z)
        return int32_t('A' + (symbol - XK_A));
    if (symbol >= XK_0 && symbol <= XK_9)
        return int32_t('0' + (symbol - XK_0));
    if (symbol >= XK_F1 && symbol <= XK_F24)
        return VK_F1 + int32_t(symbol - XK_F1);
    if (symbol >= XK_KP_0 && symbol <= XK_KP_9)
        return VK_NUMPAD0 + int32_t(symbol - XK_KP_0);
    static const std::map<KeySym, int32_t> named = {
        {XK_BackSpace, VK_BACK},
        {XK_Tab, VK_TAB},
        {XK_ISO_Left_Tab, VK_TAB},
        {XK_Return, VK_RETURN},
        {XK_KP_Enter, VK_RETURN},
        {XK_Escape, VK_ESCAPE},
        {XK_space, VK_SPACE},
        {XK_Pause, VK_PAUSE},
        {XK_Caps_Lock, VK_CAPITAL},
        {XK_Num_Lock, VK_NUMLOCK},
        {XK_Scroll_Lock, VK_SCROLL},
        {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},
        {XK_Control_L, VK_CONTROL},
        {XK_Control_R, VK_CONTROL},
        {XK_Alt_L, VK_MENU},
        {XK_Alt_R, VK_MENU},
        {XK_Meta_L, VK_MENU},
        {XK_Meta_R, VK_MENU},
        {XK_Prior, VK_PRIOR},
        {XK_KP_Prior, VK_PRIOR},
        {XK_Next, VK_NEXT},
        {XK_KP_Next, VK_NEXT},
        {XK_End, VK_END},
        {XK_KP_End, VK_END},
        {XK_Home, VK_HOME},
        {XK_KP_Home, VK_HOME},
        {XK_Left, VK_LEFT},
        {XK_KP_Left, VK_LEFT},
        {XK_Up, VK_UP},
        {XK_KP_Up, VK_UP},
        {XK_Right, VK_RIGHT},
        {XK_KP_Right, VK_RIGHT},
        {XK_Down, VK_DOWN},
        {XK_KP_Down, VK_DOWN},
        {XK_Insert, VK_INSERT},
        {XK_KP_Insert, VK_INSERT},
        {XK_Delete, VK_DELETE},
        {XK_KP_Delete, VK_DELETE},
        {XK_KP_Multiply, VK_MULTIPLY},
        {XK_KP_Add, VK_ADD},
        {XK_KP_Separator, VK_SEPARATOR},
        {XK_KP_Subtract, VK_SUBTRACT},
        {XK_KP_Decimal, VK_DECIMAL},
        {XK_KP_Divide, VK_DIVIDE},
        {XK_semicolon, VK_OEM_1},
        {XK_equal, VK_OEM_PLUS},
        {XK_comma, VK_OEM_COMMA},
        {XK_minus, VK_OEM_MINUS},
        {XK_period, VK_OEM_PERIOD},
        {XK_slash, VK_OEM_2},
        {XK_grave, VK_OEM_3},
        {XK_bracketleft, VK_OEM_4},
        {XK_backslash, VK_OEM_5},
        {XK_bracketright, VK_OEM_6},
        {XK_apostrophe, VK_OEM_7},
    };
    const auto found = named.find(symbol);
    return found == named.end() ? 0 : found->second;
}

namespace {

// The keysym at each key code's place on the US keyboard (evdev key codes),
// for the main block's letters, digits and punctuation.
KeySym UsKeysymAt(unsigned keyCode)
{
    static constexpr std::pair<unsigned, const char*> rows[]
        = {{10, "1234567890-="}, {24, "qwertyuiop[]"}, {38, "asdfghjkl;'`"}, {51, "\\zxcvbnm,./"}};
    for (const auto& [first, keys] : rows) {
        const std::string_view row(keys);
        if (keyCode >= first && keyCode < first + row.size())
            return KeySym(uint8_t(row[keyCode - first]));
    }
    return NoSymbol;
}

} // namespace

int32_t X11Backend::LatinVirtualKey(unsigned keyCode)
{
    for (int group = 0; group < XkbNumKbdGroups; ++group) {
        const KeySym symbol = XkbKeycodeToKeysym(display_, KeyCode(keyCode), group, 0);
        if (symbol >= XK_space && symbol <= XK_asciitilde)
            if (const int32_t virtualKey = VirtualKeyOf(symbol))
                return virtualKey;
    }
    return VirtualKeyOf(UsKeysymAt(keyCode));
}

void X11Backend::HandleKey(XKeyEvent& key)
{
    const bool down = key.type == KeyPress;
    const WindowHandle handle = HandleOf(key.window);
    // Keys that the server gives one of our windows while none of ours holds
    // the keyboard (it follows the pointer, or a window manager's frame has
    // it) are that window's.
    if (handle && !GetFocus())
        input::FocusChanged(handle);
    FollowModifiers(key.state);
    KeySym typed = NoSymbol;
    std::string text;
    if (down) {
        char buffer[64];
        auto* x = static_cast<X11Window*>(nullptr);
        input::Inspect(handle, [&](NativeWindow& record) { x = static_cast<X11Window*>(record.native); });
        if (x && x->inputContext) {
            Status status = 0;
            const int length
                = Xutf8LookupString(x->inputContext, &key, buffer, sizeof buffer, &typed, &status);
            if (status == XLookupChars || status == XLookupBoth)
                text.assign(buffer, size_t(std::max(length, 0)));
        } else {
            // Without an input method the plain lookup leaves out most letters
            // beyond ASCII (the keysym names the character) and composes nothing.
            const int length = XLookupString(&key, buffer, sizeof buffer, &typed, nullptr);
            text = KeyText(typed, std::string(buffer, size_t(std::max(length, 0))));
            // A key that an input method would gather into a sequence makes no key event, as there.
            if (x) {
                const ComposeSequence::Step step = x->compose.Press(typed, text);
                if (step == ComposeSequence::Step::Pending || step == ComposeSequence::Step::Cancelled)
                    return;
            }
        }
        text = PressText(typed, text, (key.state & ControlMask) != 0);
    } else {
        char buffer[8];
        XLookupString(&key, buffer, sizeof buffer, &typed, nullptr);
    }
    // Keypad keys are named by what they typed (NumLock decides); every
    // other key by its unshifted symbol, so a letter is the same key in either case.
    const KeySym base = XLookupKeysym(&key, 0);
    const bool keypad = typed >= XK_KP_Space && typed <= XK_KP_9;
    int32_t virtualKey = VirtualKeyOf(keypad ? typed : base);
    if (!virtualKey && down && (keypad || !typed))
        virtualKey = VirtualKeyOf(typed);
    // A letter of another script is named by the Latin key at its place, so that Ctrl+C copies
    // in any layout.
    if (!virtualKey && !keypad && KeysymCharacter(base))
        virtualKey = LatinVirtualKey(key.keycode);
    // A key without a name of its own still types its text.
    const size_t code = key.keycode % textOnlyKeys_.size();
    if (!virtualKey && (down ? !text.empty() : textOnlyKeys_[code]))
        virtualKey = VK_PACKET;
    textOnlyKeys_[code] = down && virtualKey == VK_PACKET;
    if (!virtualKey)
        return;
    input::Key(virtualKey, down, Utf8ToUtf16(text));
}

char* (*ResetInputContext)(XIC context) = &Xutf8ResetIC;

void X11Backend::DropPendingSequences()
{
    std::vector<std::pair<WindowHandle, XIC>> contexts;
    for (const Window window : typedIn_) {
        const WindowHandle handle = HandleOf(window);
        input::Inspect(handle, [&](NativeWindow& record) {
            auto* x = static_cast<X11Window*>(record.native);
            if (!x)
                return;
            x->compose.Reset();
            if (x->inputContext)
                contexts.emplace_back(handle, x->inputContext);
        });
    }
    typedIn_.clear();
    // Outside the core's lock: an input method server may take its time to answer.
    for (const auto& [handle, context] : contexts)
        if (char* composing = ResetInputContext(context)) {
            // What the user was still composing is typed where it was composed, as other
            // programs commit it, and before the click or the focus change is delivered.
            input::CommitText(handle, Utf8ToUtf16(composing));
            XFree(composing);
        }
}

} // namespace platform::window::x11
