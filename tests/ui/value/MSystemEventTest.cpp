/*
 * Checks how MSystemEvent factories build wheel, key, character and menu-choice events, and how
 * MKeyboardShortcut and MOnKeyboardShortcut match key events against registered shortcuts.
 * Matching runs in a normal or a preview phase. A match is only queued, and its handler runs when
 * the global MEventProcessor processes events.
 */
#include "ui/value/MSystemEvent.h"
#include "ui/value/MKeyboardShortcut.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MSystemEvent, WheelNotches)
{
    // Notches are the delta in units of 120, but any nonzero delta under 120 counts as a whole
    // notch. Steps truncate toward zero with the same minimum, so -300 gives -2.5 notches but -2
    // steps, and 60 gives 1 of each.
    struct Case {
        int32_t delta;
        int32_t steps;
        double notches;
    };
    const Case cases[] = {{0, 0, 0.0},   {60, 1, 1.0},  {-60, -1, -1.0},  {119, 1, 1.0},   {120, 1, 1.0},
                          {180, 1, 1.5}, {240, 2, 2.0}, {-360, -3, -3.0}, {-300, -2, -2.5}};
    for (const Case& c : cases) {
        const MSystemEvent event = MSystemEvent::Wheel(MSystemEvent::MouseWheel, MPoint(1, 2), 0, c.delta);
        EXPECT_EQ(event.GetWheelSteps(), c.steps) << "delta " << c.delta;
        EXPECT_DOUBLE_EQ(event.GetWheelNotches(), c.notches) << "delta " << c.delta;
    }
}

TEST(MSystemEvent, KindTestsAndRecords)
{
    // Kinds are numbered so that plain comparisons classify them: 0 to 10 are mouse events, 0 to
    // 12 pointer events and 13 to 15 key events.
    for (int32_t kind = 0; kind <= MSystemEvent::MenuChoice; ++kind) {
        const MSystemEvent event(kind);
        EXPECT_EQ(event.IsMouse(), kind <= 10) << kind;
        EXPECT_EQ(event.IsPointer(), kind < 13) << kind;
        EXPECT_EQ(event.IsKey(), kind >= 13 && kind <= 15) << kind;
    }
    const MSystemEvent key = MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(3, 4), 16 | 64, 'S');
    EXPECT_TRUE(key.GetModifiers().IsControl());
    EXPECT_TRUE(key.GetModifiers().IsShift());
    EXPECT_EQ(key.GetKeyCode(), 'S');
    EXPECT_EQ(key.GetPosition(), MPoint(3, 4));
    const MSystemEvent character = MSystemEvent::Char(MPoint(), 0, 0x20AC);
    EXPECT_EQ(character.kind, MSystemEvent::Character);
    EXPECT_EQ(character.GetCharacter(), 0x20AC);
    const MSystemEvent choice = MSystemEvent::MenuChoiceOf(nullptr, 7);
    EXPECT_EQ(choice.kind, MSystemEvent::MenuChoice);
    EXPECT_EQ(choice.chosenValue, 7);
    EXPECT_EQ(choice.modifiers.bits, 0);
}

TEST(MKeyboardShortcut, MatchModes)
{
    enum : uint8_t { Ctrl = 16, Shift = 64, Left = 1, Right = 4 };
    struct Case {
        uint8_t mode;
        uint8_t pressed;
        int32_t key;
        bool matches;
    };
    // The shortcut is Ctrl+S.
    const Case cases[] = {
        {1, Ctrl, 'S', true},        {1, Ctrl | Shift, 'S', true}, {0, Ctrl | Shift, 'S', false},
        {0, Ctrl, 'S', true},        {1, Shift, 'S', false},       {0, Ctrl, 'T', false},
        {0, Ctrl | Left, 'S', true}, {0, Ctrl | Right, 'S', true}, {1, 0, 'S', false},
    };
    for (const Case& c : cases) {
        // The first three fields are key, required modifiers and match mode. Mode 1 accepts extra
        // modifiers such as Shift as long as Ctrl is held, and mode 0 needs Ctrl alone. In both
        // modes the Left and Right button bits are ignored.
        const MKeyboardShortcut shortcut {'S', Ctrl, c.mode, 0, 0};
        MOnKeyboardShortcutParams params(nullptr, 0, 0, 0, c.pressed, c.key);
        EXPECT_EQ(shortcut.MatchesEvent(params), c.matches)
            << "mode " << int(c.mode) << " pressed " << int(c.pressed) << " key " << c.key;
        // MatchesEvent writes to the parameters it is given, stripping the button bits as it
        // compares.
        EXPECT_EQ(params.modifiers & (Left | Right), 0) << "button bits are cleared in the parameters";
    }
}

namespace {

struct ShortcutTarget : MEventTarget {
    std::vector<uintptr_t> seen;
    // Records the user value of each delivered shortcut, so the order and values of the calls can
    // be compared.
    void On(MOnKeyboardShortcutParams* params) { seen.push_back(params->userValue.GetValue()); }
};

} // namespace

TEST(MOnKeyboardShortcut, PhasesAreApart)
{
    ShortcutTarget target;
    MOnKeyboardShortcut shortcuts;
    // The fourth field puts a shortcut in the preview phase (1) or the normal phase (0), and the
    // fifth is the user value handed to the handler. FireFromEvent's second argument picks the
    // phase that is searched.
    shortcuts.AddHandler(MKeyboardShortcut {'A', 0, 0, 1, 11}, &target, &ShortcutTarget::On);
    shortcuts.AddHandler(MKeyboardShortcut {'B', 16, 1, 0, 22}, &target, &ShortcutTarget::On);

    EXPECT_TRUE(shortcuts.HasPreviewShortcut('A', 0));
    EXPECT_FALSE(shortcuts.HasNormalShortcut('A', 0));
    EXPECT_TRUE(shortcuts.HasNormalShortcut('B', 16 | 64));
    EXPECT_FALSE(shortcuts.HasPreviewShortcut('B', 16));

    const MSystemEvent a = MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(5, 6), 0, 'A');
    EXPECT_FALSE(shortcuts.FireFromEvent(&target, 0, a))
        << "a preview shortcut is not found in the normal phase";
    EXPECT_TRUE(shortcuts.FireFromEvent(&target, 1, a));
    // Modifiers 16 | 1 are Ctrl plus the Left button bit.
    const MSystemEvent b = MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(5, 6), 16 | 1, 'B');
    EXPECT_FALSE(shortcuts.FireFromEvent(&target, 1, b));
    EXPECT_TRUE(shortcuts.FireFromEvent(&target, 0, b)) << "held button bits do not stop a match";
    EXPECT_TRUE(target.seen.empty()) << "matches are delivered by the event processor";
    MEventProcessor::GetGlobal()->ProcessEvents();
    EXPECT_EQ(target.seen, (std::vector<uintptr_t> {11, 22}))
        << "only the matching handler runs, with its value";
}
