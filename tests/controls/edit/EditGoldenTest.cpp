// A single-line edit with a selection and the caret, an empty edit showing its
// hint and a wrapped multi-line edit with its scroll bar as the built-in style
// paints them at factor 1.0, against the committed golden image. The caret
// blinks on the virtual clock, which the test runs to a known phase.
#include "controls/edit/MEdit.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/ui/control/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace pw = platform::window;

TEST(EditGolden, SelectionAndCaretHintAndWrappedMultiLineWithScrollBar)
{
    test::BuiltInStyleScene scene;
    auto window = std::make_unique<MControl>(nullptr, MString("edits"));
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString("edits"), true, MPoint(40, 30), MPoint(260, 150));
    window->SetCaptionType(0);

    auto* name = new MEdit(window.get(), MString("name"), MString("Hello wonderful world"), false);
    name->SetOverlayControl(true);
    test::PlaceAt(name, MPoint(10, 10), MPoint(240, 24));
    auto* search = new MEdit(window.get(), MString("search"), MString(), false);
    search->SetOverlayControl(true);
    search->GetHint() = MString("Search");
    test::PlaceAt(search, MPoint(10, 42), MPoint(240, 24));
    auto* notes = new MMultiLineEdit(
        window.get(), MString("notes"),
        MString("The quick brown fox jumps over the lazy dog. Pack my box with five "
                "dozen liquor jugs. How vexingly quick daft zebras jump. Sphinx of black "
                "quartz, judge my vow. The five boxing wizards jump quickly."),
        false);
    notes->SetOverlayControl(true);
    notes->SetWrapLines(true);
    test::PlaceAt(notes, MPoint(10, 74), MPoint(240, 66));

    window->Show();
    window->Relayout();
    scene.Pump();
    name->SetFocus();
    // "wonderful" selected from its end with Shift+Left: the caret at the selection's left edge.
    name->SetCursorPos(15);
    name->ClearSelection();
    for (int i = 0; i < 9; ++i)
        name->OnSystemEvent(MSystemEvent::Key(MSystemEvent::KeyDown, MPoint(), MKeyModifiers::Shift, 37));
    scene.Pump();
    // Two blink periods of the virtual clock: the caret is off once and shown again.
    const pw::WindowHandle stopper = pw::CreateBackgroundWindow();
    pw::SetTimer(stopper, 1, 400, nullptr);
    pw::Message message;
    while (pw::GetMessage(message, nullptr, 0, 0)) {
        if (message.window == stopper && message.message == pw::WM_TIMER)
            break;
        pw::DispatchMessage(message);
    }
    pw::DestroyWindow(stopper);
    scene.Pump();
    ASSERT_TRUE(name->IsCaretShown());
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(window.get()), "edit/edits_1.0.png"));
}
