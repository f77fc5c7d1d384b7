#pragma once

#include "foundation/core/MPoint.h"

#include <cstdint>

class MControl;

// The keys and buttons held during an input event.
struct MKeyModifiers {
    enum : uint8_t { LeftButton = 1, MiddleButton = 2, RightButton = 4, Control = 16, Alt = 32, Shift = 64 };

    uint8_t bits = 0;

    bool IsControl() const { return bits & Control; }
    bool IsShift() const { return bits & Shift; }
    bool IsAlt() const { return bits & Alt; }
};

// One input event as the control tree routes it. Positions are in the
// window's client coordinates.
struct MSystemEvent {
    enum Kind : int32_t {
        LeftDown = 0,
        RightDown = 1,
        MiddleDown = 2,
        LeftUp = 3,
        RightUp = 4,
        MiddleUp = 5,
        LeftDoubleClick = 6,
        RightDoubleClick = 7,
        MiddleDoubleClick = 8,
        MouseMove = 9,
        MouseWheel = 10,
        MouseEnter = 11,
        MouseLeave = 12,
        KeyDown = 13,
        KeyUp = 14,
        Character = 15,
        FocusGained = 16,
        FocusLost = 17,
        Focus = 18,
        CollapsedChanged = 19,
        Hidden = 20,
        MenuChoice = 21,
    };

    int32_t kind = 0;
    MPoint position;
    MKeyModifiers modifiers;
    int32_t keyCode = 0; // a virtual-key code (key down and up)
    uint16_t character = 0; // one UTF-16 unit (character)
    int32_t wheelDelta = 0; // 120 per notch (wheel)
    bool focusGained = false; // focus: the window gained the keyboard focus
    MControl* otherWindow = nullptr; // focus: the framework window that took it, if any
    MControl* menu = nullptr; // menu choice: the menu that hands it over
    int32_t chosenValue = 0; // menu choice: the chosen entry's value

    explicit MSystemEvent(int32_t kind = 0) : kind(kind) {}
    MSystemEvent(int32_t kind, MPoint position, uint8_t modifiers) : kind(kind), position(position)
    {
        this->modifiers.bits = modifiers;
    }
    static MSystemEvent Wheel(int32_t kind, MPoint position, uint8_t modifiers, int32_t delta);
    static MSystemEvent Key(int32_t kind, MPoint position, uint8_t modifiers, int32_t keyCode);
    static MSystemEvent Char(MPoint position, uint8_t modifiers, uint16_t character);
    static MSystemEvent FocusChange(bool gained, MControl* otherWindow);
    static MSystemEvent MenuChoiceOf(MControl* menu, int32_t value);

    void SetPosition(MPoint point) { position = point; }
    MPoint GetPosition() const { return position; }
    MKeyModifiers GetModifiers() const { return modifiers; }
    int32_t GetKeyCode() const { return keyCode; }
    uint16_t GetCharacter() const { return character; }

    bool IsMouse() const { return kind >= LeftDown && kind <= MouseWheel; }
    bool IsPointer() const { return kind < KeyDown; }
    bool IsKey() const { return kind >= KeyDown && kind <= Character; }

    // Whole notches (truncated); a turn of less than one notch counts as one in its direction.
    int32_t GetWheelSteps() const;
    // Notches as a fraction; a turn of less than one notch counts as one in its direction.
    double GetWheelNotches() const;
};
