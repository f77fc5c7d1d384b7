// The keyboard focus is visible in the built-in style: every kind of control
// that takes the focus in the installer's windows looks different while it
// has it.
#include "controls/basic/MButton.h"
#include "controls/basic/MCheckBox.h"
#include "controls/edit/MEdit.h"
#include "controls/lists/MListBox.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/ui/control/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The pixels of the control's rectangle in what the window presents.
MBitmap Shown(test::BuiltInStyleScene& scene, MControl* window, MControl* control)
{
    // Running the timers and pumping the scene lets the window present its latest paint before the
    // presented bitmap is read.
    scene.Windows().OnTimer();
    scene.Pump();
    const MBitmap all = test::BuiltInStyleScene::Presented(window);
    // The origin is in window coordinates, so part's pixel (x, y) comes from (origin.x + x,
    // origin.y + y). For the button placed at (10, 46), part's (0, 0) is the window's (10, 46).
    const MPoint origin = control->GetOriginInWindow();
    MBitmap part(control->GetWidth(), control->GetHeight());
    for (int32_t y = 0; y < part.GetHeight(); ++y)
        for (int32_t x = 0; x < part.GetWidth(); ++x)
            *part.GetPixelAddress(x, y) = all.GetPixel(origin.x + x, origin.y + y);
    return part;
}

// Only a's size is iterated, so b must be at least as large. Both bitmaps come from Shown for the
// same control, so their sizes match.
int32_t CountDiffering(const MBitmap& a, const MBitmap& b)
{
    int32_t count = 0;
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        for (int32_t x = 0; x < a.GetWidth(); ++x)
            count += a.GetPixel(x, y) != b.GetPixel(x, y);
    return count;
}

} // namespace

TEST(BuiltInStyleFocus, EachControlThatTakesTheFocusShowsIt)
{
    test::BuiltInStyleScene scene;
    auto window = std::make_unique<MControl>(nullptr, MString("focus"));
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString("focus"), true, MPoint(40, 30), MPoint(300, 280));
    window->SetCaptionType(0);

    // This button only holds the focus while each other control's unfocused look is captured, so
    // it is left out of the checked list.
    auto* elsewhere = new MButton(window.get(), MString("elsewhere"), MContent(MString("Elsewhere"), 0x18));
    auto* button = new MButton(window.get(), MString("button"), MContent(MString("Next >"), 0x18));
    auto* box
        = new MCheckBox(window.get(), MString("box"), MValueLink(uint8_t(1)), MContent(MString("Box"), 0x18));
    auto* radio = new MCheckBox(window.get(), MString("radio"), MValueLink(uint8_t(1)),
                                MContent(MString("Radio"), 0x18));
    radio->SetFlag(MCheckBox::FlagRadioButton, true);
    auto* edit = new MEdit(window.get(), MString("edit"), MString("/opt/Tarnwick Sample"), false);
    auto* list = new MListBox(window.get(), MString("list"));
    for (const char* row : {"Program", "Documentation", "Presets"})
        list->AddItem(new MListBoxItem(MContent(MString(row), 0x18)));
    // The controls are stacked 8 pixels apart starting at y = 10. The 28-high rows start at 10,
    // 46, 82, 118 and 154, and the 70-high list starts at 190 and ends at 259.
    int32_t top = 10;
    for (MControl* control :
         {static_cast<MControl*>(elsewhere), static_cast<MControl*>(button), static_cast<MControl*>(box),
          static_cast<MControl*>(radio), static_cast<MControl*>(edit), static_cast<MControl*>(list)}) {
        control->SetOverlayControl(true);
        const int32_t height = control == list ? 70 : 28;
        test::PlaceAt(control, MPoint(10, top), MPoint(200, height));
        top += height + 8;
    }
    window->Show();
    window->Relayout();

    for (MControl* control :
         {static_cast<MControl*>(button), static_cast<MControl*>(box), static_cast<MControl*>(radio),
          static_cast<MControl*>(edit), static_cast<MControl*>(list)}) {
        SCOPED_TRACE(control->GetId().ToUTF8());
        // Moving the focus away first gives every control the same unfocused baseline, whichever
        // control held the focus in the previous pass.
        elsewhere->SetFocus();
        const MBitmap unfocused = Shown(scene, window.get(), control);
        control->SetFocus();
        // If the focus did not move, ASSERT ends the whole test, because it returns from the test
        // body.
        ASSERT_TRUE(control->IsFocused());
        EXPECT_GT(CountDiffering(unfocused, Shown(scene, window.get(), control)), 0)
            << "the focused control looks as it does without the focus";
    }
}
