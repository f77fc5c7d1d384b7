/*
 * Provides a shared fixture for edit tests: one 400 x 300 window made with the fixture, in which
 * each edit is placed at (10, 10). The window is shown when the first edit is made. Static helpers
 * send key-down, key-up and character events straight to an edit's OnSystemEvent, and they read
 * back its text, selection and box-font metrics. Tests derive expected pixels and positions from
 * CharWidth and LineHeight.
 */
#pragma once

#include "controls/edit/MEdit.h"
#include "graphics/font/MFont.h"
#include "graphics/font/MFontEngine.h"
#include "tests/controls/basic/BasicControlsTestSupport.h"
#include "tests/support/ui/ControlWindowTest.h"

#include <string>

namespace test {

// Modifier bits passed as the modifiers argument of Key and KeyRelease.
constexpr uint8_t Shift = MKeyModifiers::Shift;
constexpr uint8_t Ctrl = MKeyModifiers::Control;

// A shown window of 400 x 300 with edits placed at fixed rectangles; the style's box fonts make every
// character the same known width.
class EditTest : public ControlWindowTest {
protected:
    // The window member is made first in the initialiser list, and the font engine is initialised
    // in the body after it.
    EditTest() : window(MakeWindow("w", MPoint(400, 300))) { MInitFontEngine(); }

    template <typename Edit = MEdit>
    Edit* MakeEdit(const char* text, MPoint size = MPoint(200, 20), bool keyboardButton = false)
    {
        auto* edit = new Edit(window.get(), MString("edit"), MString::FromUTF8(text), keyboardButton);
        PlaceOverlayAt(edit, MPoint(10, 10), size);
        // The window is shown only once, for the first edit. Later edits join a window that is
        // already shown, and derived fixtures share the shown flag.
        if (!shown) {
            ShowWindow(window.get());
            shown = true;
        }
        // Client rectangles and the line table are built at once, so lines, hit tests and geometry
        // can be queried before any paint.
        edit->UpdateClientRects();
        edit->RebuildLines();
        return edit;
    }
    // The handler's return value is passed back; tests compare it with 1 when the key is taken.
    static int32_t Key(MEdit* edit, int32_t code, uint8_t modifiers = 0)
    {
        return edit->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), modifiers, code));
    }
    static int32_t KeyRelease(MEdit* edit, int32_t code, uint8_t modifiers = 0)
    {
        return edit->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyUp, MPoint(), modifiers, code));
    }
    static void Type(MEdit* edit, const std::u16string& text)
    {
        // One Char event is sent per UTF-16 unit, so a character outside the basic plane arrives
        // as two events.
        for (char16_t c : text)
            edit->OnSystemEvent(MSystemEvent::Char(MPoint(), 0, c));
    }
    static std::string Text(MEdit* edit) { return edit->GetText().ToUTF8(); }
    static std::pair<int32_t, int32_t> Selection(MEdit* edit)
    {
        int32_t from = 0;
        int32_t to = 0;
        // GetSelection fills both ends through its reference arguments.
        edit->GetSelection(from, to);
        return {from, to};
    }
    // The width of one box-font character of the edit's font.
    static int32_t CharWidth(MEdit* edit) { return edit->GetFont()->GetTextWidth(MString("a")); }
    static int32_t LineHeight(MEdit* edit) { return edit->GetFont()->GetLineHeight(); }

    std::unique_ptr<MControl> window;
    bool shown = false;
};

} // namespace test
