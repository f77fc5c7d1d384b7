/*
 * Builds input events through named factories that fill only the fields their kind uses, and turns
 * the raw wheel delta into whole or fractional notches. A delta smaller than one notch still
 * counts as a full notch in its direction.
 */
#include "ui/value/MSystemEvent.h"

MSystemEvent MSystemEvent::Wheel(int32_t kind, MPoint position, uint8_t modifiers, int32_t delta)
{
    MSystemEvent event(kind, position, modifiers);
    event.wheelDelta = delta;
    return event;
}

MSystemEvent MSystemEvent::Key(int32_t kind, MPoint position, uint8_t modifiers, int32_t keyCode)
{
    MSystemEvent event(kind, position, modifiers);
    event.keyCode = keyCode;
    return event;
}

MSystemEvent MSystemEvent::Char(MPoint position, uint8_t modifiers, uint16_t character)
{
    // The kind is always Character, whatever key event produced it.
    MSystemEvent event(Character, position, modifiers);
    event.character = character;
    return event;
}

MSystemEvent MSystemEvent::FocusChange(bool gained, MControl* otherWindow)
{
    // The kind is the single Focus kind; whether focus was gained or lost is carried only in
    // focusGained.
    MSystemEvent event(Focus);
    event.focusGained = gained;
    event.otherWindow = otherWindow;
    return event;
}

MSystemEvent MSystemEvent::MenuChoiceOf(MControl* menu, int32_t value)
{
    MSystemEvent event(MenuChoice);
    event.menu = menu;
    event.chosenValue = value;
    return event;
}

namespace {

constexpr int32_t Notch = 120;

// Subtracting the two comparisons gives -1, 0 or 1.
int32_t Sign(int32_t v) { return (v > 0) - (v < 0); }
bool UnderOneNotch(int32_t delta) { return delta > -Notch && delta < Notch; }

} // namespace

int32_t MSystemEvent::GetWheelSteps() const
{
    // A delta of 60 gives 1, 250 gives 2, and -300 gives -2, because integer division truncates
    // toward zero.
    return UnderOneNotch(wheelDelta) ? Sign(wheelDelta) : wheelDelta / Notch;
}

double MSystemEvent::GetWheelNotches() const
{
    // A delta of 250 gives about 2.083 and -60 gives -1.0.
    return UnderOneNotch(wheelDelta) ? double(Sign(wheelDelta)) : wheelDelta / double(Notch);
}
