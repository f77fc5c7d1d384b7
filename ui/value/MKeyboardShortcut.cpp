/*
 * Decides which keyboard shortcut handlers a key event reaches. FireFromEvent packs the system
 * event into parameters and posts them, and each handler's MKeyboardShortcut then checks the
 * phase, the key and the modifiers. A match hands that handler its user value. The Has queries run
 * the same key test over the registered handlers without firing anything.
 */
#include "ui/value/MKeyboardShortcut.h"

// ExactModifiers needs the pressed set to equal the shortcut's own; ContainsModifiers only needs
// all of the shortcut's bits held, so a shortcut with one modifier still matches when an extra one
// is held.
bool MKeyboardShortcut::Matches(int32_t key, uint8_t pressed) const
{
    if (key != keyCode)
        return false;
    return matchMode == ContainsModifiers ? (pressed & modifiers) == modifiers : pressed == modifiers;
}

bool MKeyboardShortcut::MatchesEvent(MOnKeyboardShortcutParams& params) const
{
    // A key typed while a mouse button is held still reaches shortcuts.
    params.modifiers
        &= uint8_t(~(MKeyModifiers::LeftButton | MKeyModifiers::MiddleButton | MKeyModifiers::RightButton));
    // The mouse bits are dropped from the shared parameters themselves, so the handler and any
    // later check see the modifiers without them.
    return params.preview == preview && Matches(params.keyCode, params.modifiers);
}

bool MKeyboardShortcut::AllowsCall(MOnKeyboardShortcutParams& params) const
{
    if (!MatchesEvent(params))
        return false;
    params.userValue = MTaggedHolder::Plain(userValue);
    return true;
}

bool MOnKeyboardShortcut::FireFromEvent(MObject* source, uint8_t preview, const MSystemEvent& event)
{
    const MOnKeyboardShortcutParams params(source, preview, event.position.x, event.position.y,
                                           event.modifiers.bits, event.keyCode);
    return Post(nullptr, params);
}

// Unlike MatchesEvent, this test takes the modifiers as given and does not drop the mouse-button
// bits.
bool MOnKeyboardShortcut::HasShortcut(uint8_t preview, int32_t keyCode, uint8_t modifiers) const
{
    return AnyHandlerPolicy([&](const MKeyboardShortcut& shortcut) {
        return shortcut.preview == preview && shortcut.Matches(keyCode, modifiers);
    });
}

bool MOnKeyboardShortcut::HasPreviewShortcut(int32_t keyCode, uint8_t modifiers) const
{
    return HasShortcut(1, keyCode, modifiers);
}

bool MOnKeyboardShortcut::HasNormalShortcut(int32_t keyCode, uint8_t modifiers) const
{
    return HasShortcut(0, keyCode, modifiers);
}
