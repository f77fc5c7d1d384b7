#pragma once

#include "foundation/events/MEvent.h"
#include "ui/value/MSystemEvent.h"

#include <cstdint>

// The key description of one shortcut handler; as the handler policy of
// MOnKeyboardShortcut it decides which handlers a key reaches.
struct MKeyboardShortcut {
    enum MatchMode : uint8_t { ExactModifiers = 0, ContainsModifiers = 1 };

    int32_t keyCode = 0;
    uint8_t modifiers = 0;
    uint8_t matchMode = ExactModifiers;
    uint8_t preview = 0; // 1: the preview phase (on the way down), 0: the normal phase
    uintptr_t userValue = 0; // handed to the handler in the parameters

    bool Matches(int32_t key, uint8_t pressed) const;
    // Drops the mouse-button bits of the parameters' modifiers first.
    bool MatchesEvent(MOnKeyboardShortcutParams& params) const;
    // The handler policy: a matching handler receives its user value.
    bool AllowsCall(MOnKeyboardShortcutParams& params) const;
    void ClearUserValue() { userValue = 0; }
};

// The keyboard shortcuts of a control.
class MOnKeyboardShortcut : public MEvent<MOnKeyboardShortcutParams, MKeyboardShortcut> {
public:
    // Queues the key for the handlers when one of them matches; answers whether one did.
    bool FireFromEvent(MObject* source, uint8_t preview, const MSystemEvent& event);
    bool HasPreviewShortcut(int32_t keyCode, uint8_t modifiers) const;
    bool HasNormalShortcut(int32_t keyCode, uint8_t modifiers) const;

private:
    bool HasShortcut(uint8_t preview, int32_t keyCode, uint8_t modifiers) const;
};
