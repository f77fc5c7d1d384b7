// An interval tracker, a knob, a value button and a selector in button look,
// each at a fixed value, as the built-in style paints them at factor 1.0,
// against the committed golden image.
#include "controls/basic/MKnob.h"
#include "controls/basic/MTracker.h"
#include "controls/basic/MValueButton.h"
#include "controls/editors/MSelector.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/value/MValueNumber.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Number = MValueNumber<int, int, 1, 0>;

// Builds a new number ranged 0 to 100 at the given value, so each control gets one of its own
// rather than sharing one.
Number* MakeNumber(int value) { return new Number(MValueBinding<int>(value), 0, 100); }

// Marks the control as an overlay and gives it a fixed place and size, then hands it back so that
// building and placing fit in one expression.
template <typename Control>
Control* Placed(Control* control, MPoint position, MPoint size)
{
    control->SetOverlayControl(true);
    test::PlaceAt(control, position, size);
    return control;
}

} // namespace

TEST(ValueControlsGolden, IntervalTrackerKnobValueButtonAndSelector)
{
    test::BuiltInStyleScene scene;
    auto window = std::make_unique<MControl>(nullptr, MString("values"));
    window->SetAutoSaveState(false);
    window->SetMoveToScreenCenter(false);
    window->SetAutoDetectMinimalSize(false);
    window->SetFlag(MControl::FlagGrowToMinimal, false);
    window->InitializeWindow(nullptr, MString("values"), true, MPoint(40, 30), MPoint(260, 150));
    window->SetCaptionType(0);

    auto* tracker = Placed(new MTracker(window.get(), MString("range"), MakeNumber(30), true), MPoint(10, 10),
                           MPoint(240, 22));
    // A second number, 70, turns the tracker into an interval whose low end is the 30 it was built
    // with.
    tracker->SetMaxValue(MakeNumber(70), true);
    auto* knob = Placed(new MKnob(window.get(), MString("gain"), MakeNumber(40), true), MPoint(10, 42),
                        MPoint(110, 56));
    knob->SetLabel(MContent(MString("Gain"), 0x18));
    Placed(new MValueButton(window.get(), MString("level"), MakeNumber(60), true), MPoint(140, 56),
           MPoint(110, 24));
    // The selector gets three items; index 1 below picks "Mid", because the index counts from
    // zero.
    auto* selector = Placed(new MSelector(window.get(), MString("band")), MPoint(10, 110), MPoint(240, 28));
    for (const char* item : {"Low", "Mid", "High"})
        selector->AddItem(MContent(MString(item), 0x18));
    selector->SetSelectedIndex(1, false);

    // The window is shown, laid out and the scene pumped, so the presented image holds a finished
    // paint before it is compared with the golden file.
    window->Show();
    window->Relayout();
    scene.Pump();
    EXPECT_TRUE(test::MatchesGolden(test::BuiltInStyleScene::Presented(window.get()),
                                    "editors/value_controls_1.0.png"));
}
