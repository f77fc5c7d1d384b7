/*
 * Tests that MTexturedStyle paints and measures controls as the parsed style elements require.
 * Each test parses a fragment, builds controls under a 200 x 200 Panel Probe called root, and
 * paints through a PaintLog, checking logged calls or pixels. Other tests compare geometry results
 * such as slider rectangles, caption heights and outer sizes. Probe is a plain MControl whose draw
 * state and own colour the test sets directly, so the style's decisions can be driven without real
 * input. Slider and rotary tests cover value-to-pixel mapping, selector placement and the clamping
 * of hand-edited attributes.
 */
#include "controls/basic/MCheckBox.h"
#include "controls/basic/MProgressBar.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/resources/MResourceLibrary.h"
#include "graphics/font/MFontEngine.h"
#include "tests/ui/style/PaintLog.h"
#include "tests/ui/style/TexturedStyleFixture.h"
#include "ui/control/MControlValue.h"
#include "ui/value/MContent.h"
#include "ui/value/MValueNumber.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using Type = MControlType;

using test::Hex;
using test::Near;

// Opaque reference colours compared through Hex, which includes the alpha byte.
const MColor Red(255, 0, 0, 255);
const MColor Blue(0, 0, 255, 255);
const MColor Green(0, 255, 0, 255);
const MColor White(255, 255, 255, 255);

// A control of a type with a chosen draw state and shape colour.
class Probe : public MControl {
public:
    Probe(MControl* parent, Type type, MPoint size) : MControl(parent, MString("probe"))
    {
        SetControlType(int32_t(type));
        SetSize(size);
    }
    // Enabled only: not focused, highlighted or clicked.
    MDrawState state = MDrawState(MDrawState::Enabled);
    // Fully transparent by default; tests set it where the style reads a control's own colour.
    MColor own = MColor(0, 0, 0, 0);
    MDrawState GetDrawState() override { return state; }
    MColor GetOwnColor(MStdColor) override { return own; }
};

class MTexturedStyleTest : public test::UiTest {
protected:
    // The font engine is initialised before any control is built or painted.
    MTexturedStyleTest() { MInitFontEngine(); }
    test::TexturedStyleUnderTest style;
    // Parent of most test controls. Its own colour and FlagPaintInverted are what the child
    // controls inherit in the dark-set and inversion tests.
    Probe root = Probe(nullptr, Type::Panel, MPoint(200, 200));
};

TEST_F(MTexturedStyleTest, WindowGripOnlyWhenResizable)
{
    // The window image has borders 4 and 6, and each caption size is required by the parser.
    style.Parse(R"(<window><image borderx="4" bordery="6"><normal linewidth="1"/></image>
      <smallcaption captionheight="10"/><normalcaption captionheight="16"/><largecaption captionheight="20"/>
    </window>)");
    Probe window(nullptr, Type::Window, MPoint(100, 80));
    window.SetFlag(MControl::FlagResizableX, false);
    window.SetFlag(MControl::FlagResizableY, false);
    test::PaintLog fixed(100, 80);
    // With neither resize flag set, no grip triangle is drawn.
    EXPECT_TRUE(style.PaintControl(&window, fixed));
    EXPECT_EQ(fixed.Joined().find("FillTriangle"), std::string::npos) << fixed.Joined();

    // Being resizable in one direction is enough for the grip.
    window.SetFlag(MControl::FlagResizableY, true);
    test::PaintLog resizable(100, 80);
    style.PaintControl(&window, resizable);
    // a = 2, b = max(6, min(4, 6)) = 6 from the corner (99, 79).
    const std::string triangle = "FillTriangle 93,77 97,77 97,73 ";
    EXPECT_NE(resizable.Joined().find(triangle), std::string::npos) << resizable.Joined();
}

TEST_F(MTexturedStyleTest, CheckBoxMarkCentredInItsBoxAndRadioWithoutItsElement)
{
    style.Parse(R"(<checkbox><image borderx="3"/><on><normal><image id="mark"/></normal></on></checkbox>)");
    // Value 1 sets the box to checked, so the on element's mark is painted.
    auto* box = new MCheckBox(&root, MString("box"), MValueLink(uint8_t(1)), MContent());
    box->SetSize(MPoint(60, 20));
    test::PaintLog drawer(60, 20);
    EXPECT_TRUE(style.PaintControl(box, drawer));
    // x = 3, w = 5: the 5 x 3 mark at (3, 8) to (7, 10).
    EXPECT_TRUE(Near(drawer.At(3, 8), test::MarkColor));
    EXPECT_TRUE(Near(drawer.At(7, 10), test::MarkColor));
    EXPECT_EQ(Hex(drawer.At(2, 9)), Hex(White));
    EXPECT_EQ(Hex(drawer.At(5, 7)), Hex(White));

    // After this flag the test expects the radio element, which this fragment never defines.
    box->SetFlag88(true);
    test::PaintLog radio(60, 20);
    style.PaintControl(box, radio);
    EXPECT_EQ(Hex(radio.At(5, 9)), Hex(White)) << "an empty radio element has no mark";
}

TEST_F(MTexturedStyleTest, ScrollBarUsesDarkSetsOnDarkParents)
{
    // Light and dark variants of both the body and the locator, each a different solid colour.
    style.Parse(R"(<hscrollbar arrowsize="10"><image color="FF0000" gradient="0"/>
      <imagedark color="0000FF" gradient="0"/><locator color="00FF00" gradient="0"/>
      <locatordark color="FFFF00" gradient="0"/></hscrollbar>)");
    const struct {
        MColor parent;
        MColor body, locator;
    } cases[] = {
        {MColor(127, 0, 0, 255), Blue, MColor(255, 255, 0, 255)},
        {MColor(128, 0, 0, 255), Red, Green},
    };
    for (const auto& c : cases) {
        root.own = c.parent;
        // A new scroll bar per case, so each paint reads the current parent colour.
        auto bar = std::make_unique<MScrollBar>(&root, MString("bar"), MScrollBar::Horizontal);
        bar->SetSize(MPoint(100, 10));
        bar->SetRange(0, 100, 0, 50);
        test::PaintLog drawer(100, 10);
        style.PaintControl(bar.get(), drawer);
        // The last column lies in the body, past the thumb.
        EXPECT_EQ(Hex(drawer.At(99, 5)), Hex(c.body)) << Hex(c.parent);
        EXPECT_EQ(Hex(drawer.At(bar->GetThumbStart(), 5)), Hex(c.locator)) << Hex(c.parent);
        EXPECT_EQ(bar->GetThumbStart(), 10) << "after the arrow zone";
    }
}

TEST_F(MTexturedStyleTest, SelectedItemThenSelectorAndInversionFallsBack)
{
    // "By the parent" inversion on the selected item takes the control's saved inversion flag.
    style.Parse(R"(<listcontrol><selecteditem color="111111" gradient="0" inversion="By the parent"/>
      <selector color="222222" gradient="0"/></listcontrol>)");
    Probe list(&root, Type::ListBox, MPoint(50, 50));
    list.SetFlag(MControl::FlagSavedPaintInverted, true);
    test::PaintLog drawer(50, 50);
    drawer.SetDrawState(MDrawState(MDrawState::Enabled));
    // The selected item is painted first and the selector second, each as a solid rectangle.
    style.PaintItemSelection(&list, drawer, MRect(0, 0, 49, 9), 4 | 8, true);
    ASSERT_EQ(drawer.log.size(), 2u) << drawer.Joined();
    EXPECT_EQ(drawer.log[0], "FillRectangle 0,0,49,9 111111FF 1");
    EXPECT_EQ(drawer.log[1], "FillRectangle 0,0,49,9 222222FF 1");
    // The saved flag was true, so painting the selected item set the live flag to true.
    EXPECT_TRUE(list.GetFlag(MControl::FlagPaintInverted)) << "By the parent: the saved flag";

    list.SetFlag(MControl::FlagSavedPaintInverted, false);
    test::PaintLog none(50, 50);
    // Unselected and with only the 4 feature bit, nothing is drawn, and the flag follows the
    // now-false saved flag.
    style.PaintItemSelection(&list, none, MRect(0, 0, 49, 9), 4, false);
    EXPECT_TRUE(none.log.empty());
    EXPECT_FALSE(list.GetFlag(MControl::FlagPaintInverted));
}

TEST_F(MTexturedStyleTest, OpenTreeItemShowsOnlyARing)
{
    style.Parse(R"(<treecontrol parentcrossoffset="2"/>)");
    Probe tree(&root, Type::TreeControl, MPoint(50, 50));
    tree.own = MColor(0, 0, 0, 255);
    test::PaintLog open(50, 50);
    // Open: a white disc with a ring in the control's black and no cross.
    style.PaintTreeExpander(&tree, open, MRect(0, 0, 10, 10), 5, 5, true);
    EXPECT_EQ(open.Joined(), "FillCircle 5,5 3 FFFFFFFF\nCircle 5,5 3 000000FF\n");
    test::PaintLog closed(50, 50);
    // Closed: the disc is filled with the control's colour and a white cross is drawn over it.
    style.PaintTreeExpander(&tree, closed, MRect(0, 0, 10, 10), 5, 5, false);
    EXPECT_EQ(closed.Joined(), "FillCircle 5,5 3 000000FF\nCircle 5,5 3 000000FF\n"
                               "Line 2,5 8,5 FFFFFFFF\nLine 5,2 5,8 FFFFFFFF\n");
}

TEST_F(MTexturedStyleTest, TabAndMenuBarItemsDecideTheInversion)
{
    // Tab items take their inversion from the parent, and the selected item is always Inverted.
    // The menu bar item is white, with a black disabled state.
    style.Parse(R"(<tabset><item inversion="By the parent"/><selecteditem inversion="Inverted"/></tabset>
      <menubar><item color="FFFFFF" gradient="0" disabled="1"><disabled color="000000" gradient="0"/></item>
      </menubar>)");
    Probe tabs(&root, Type::TabSet, MPoint(50, 20));
    test::PaintLog drawer(50, 20);
    drawer.SetDrawState(MDrawState(MDrawState::Enabled));
    tabs.SetFlag(MControl::FlagSavedPaintInverted, true);
    style.PaintTabItem(&tabs, drawer, MRect(0, 0, 9, 9), false);
    EXPECT_TRUE(tabs.GetFlag(MControl::FlagPaintInverted));
    tabs.SetFlag(MControl::FlagSavedPaintInverted, false);
    // Selected: the Inverted item sets the flag regardless of the saved one.
    style.PaintTabItem(&tabs, drawer, MRect(0, 0, 9, 9), true);
    EXPECT_TRUE(tabs.GetFlag(MControl::FlagPaintInverted)) << "Inverted";
    // Unselected again, and the saved flag is now false.
    style.PaintTabItem(&tabs, drawer, MRect(0, 0, 9, 9), false);
    EXPECT_FALSE(tabs.GetFlag(MControl::FlagPaintInverted));

    Probe bar(&root, Type::MenuBar, MPoint(50, 20));
    test::PaintLog menu(50, 20);
    menu.SetDrawState(MDrawState(MDrawState::Enabled));
    style.PaintMenuBarItem(&bar, menu, MRect(0, 0, 9, 9), false, true);
    // The white item colour with Automatic inversion gives inverted painting.
    EXPECT_TRUE(bar.GetFlag(MControl::FlagPaintInverted)) << "Automatic on a light colour";
    style.PaintMenuBarItem(&bar, menu, MRect(0, 0, 9, 9), false, false);
    // The disabled black state is painted instead and clears the flag.
    EXPECT_FALSE(bar.GetFlag(MControl::FlagPaintInverted)) << "the disabled state is dark";
    EXPECT_EQ(menu.log.back(), "FillRectangle 0,0,9,9 000000FF 1");
}

TEST_F(MTexturedStyleTest, SplitterOrientationPicksTheSetAndPressedClicks)
{
    // vimage is red with a green clicked state, and himage is blue.
    style.Parse(R"(<splitter><vimage color="FF0000" gradient="0"><clicked color="00FF00"/></vimage>
      <himage color="0000FF" gradient="0"/></splitter>)");
    test::PaintLog drawer(10, 10);
    drawer.SetDrawState(MDrawState(MDrawState::Enabled));
    // The test expects orientation 2 to use vimage and 1 to use himage. The last call is pressed
    // and must use vimage's clicked state.
    style.PaintSplitterBar(&root, drawer, MRect(0, 0, 1, 1), 2, false);
    style.PaintSplitterBar(&root, drawer, MRect(0, 0, 1, 1), 1, false);
    style.PaintSplitterBar(&root, drawer, MRect(0, 0, 1, 1), 2, true);
    ASSERT_EQ(drawer.log.size(), 3u);
    EXPECT_NE(drawer.log[0].find("FF0000FF"), std::string::npos);
    EXPECT_NE(drawer.log[1].find("0000FFFF"), std::string::npos);
    EXPECT_NE(drawer.log[2].find("00FF00FF"), std::string::npos);
}

TEST_F(MTexturedStyleTest, PrepareControlColorsFollowsTheStateInversion)
{
    // Grey 808080 is light and 7F7F7F is dark, one step either side. hl takes the parent's flag.
    // The panel is parsed to check invertclicked further down.
    style.Parse(R"(<button><image color="808080"><clicked color="7F7F7F"/><hl inversion="By the parent"/>
      </image></button><panel><image invertclicked="1"/><smallcaption captionheight="10"/>
      <normalcaption captionheight="16"/><largecaption captionheight="20"/></panel>)");
    Probe button(&root, Type::Button, MPoint(20, 20));
    const struct {
        uint8_t state;
        bool parent;
        bool inverted;
    } cases[] = {
        {MDrawState::Enabled, false, true},
        {MDrawState::Enabled | MDrawState::Clicked, true, false},
        {MDrawState::Enabled | MDrawState::Highlighted, true, true},
        {MDrawState::Enabled | MDrawState::Highlighted, false, false},
    };
    for (const auto& c : cases) {
        root.SetFlag(MControl::FlagPaintInverted, c.parent);
        button.state = MDrawState(c.state);
        style.PrepareControlColors(&button);
        EXPECT_EQ(button.GetFlag(MControl::FlagPaintInverted), c.inverted) << int(c.state);
    }
    Probe caption(&root, Type::Button, MPoint(20, 20));
    // A caption control must keep the flag it already has.
    caption.SetFlag(MControl::FlagCaptionControl, true);
    caption.SetFlag(MControl::FlagPaintInverted, true);
    style.PrepareControlColors(&caption);
    EXPECT_TRUE(caption.GetFlag(MControl::FlagPaintInverted)) << "a caption control keeps its flag";
    Probe text(&root, Type::Static, MPoint(20, 20));
    // Static has no look, so it takes root's flag.
    root.SetFlag(MControl::FlagPaintInverted, true);
    style.PrepareControlColors(&text);
    EXPECT_TRUE(text.GetFlag(MControl::FlagPaintInverted)) << "no look: the parent's flag";

    Probe panel(&root, Type::Panel, MPoint(20, 20));
    panel.SetFlag(MControl::FlagPaintInverted, false);
    // The panel image sets invertclicked, so only the clicked state turns inversion on. The button
    // has no invertclicked, so clicking alone does not.
    EXPECT_FALSE(style.UseInvertedColors(&panel, MDrawState(MDrawState::Enabled)));
    EXPECT_TRUE(style.UseInvertedColors(&panel, MDrawState(MDrawState::Enabled | MDrawState::Clicked)));
    EXPECT_FALSE(style.UseInvertedColors(&button, MDrawState(MDrawState::Enabled | MDrawState::Clicked)));
}

TEST_F(MTexturedStyleTest, CaptionHeightsCollapsedSizeAndTheCaptionStrip)
{
    style.Parse(R"(<window><image color="FF0000" gradient="0" bordery="5"/><smallcaption captionheight="10"/>
      <normalcaption captionheight="16" topborder="2" painthighcaption="0" color="0000FF" gradient="0"/>
      <largecaption captionheight="20"/></window>)");
    // Caption type 2 is the normal caption: 16 plus topborder 2 gives 18, and collapsed drops the
    // top border to 16.
    EXPECT_EQ(style.GetCaptionHeight(int32_t(Type::Window), 2, false), 18);
    EXPECT_EQ(style.GetCaptionHeight(int32_t(Type::Window), 2, true), 16);
    EXPECT_EQ(style.GetCaptionHeight(int32_t(Type::Window), 0, false), 0);
    // Switcher and Button get no caption height, even with a caption type.
    EXPECT_EQ(style.GetCaptionHeight(int32_t(Type::Switcher), 2, false), 0);
    EXPECT_EQ(style.GetCaptionHeight(int32_t(Type::Button), 2, false), 0);

    Probe window(nullptr, Type::Window, MPoint(40, 40));
    EXPECT_EQ(style.GetCollapsedSize(&window), MPoint(0, 10)) << "no caption: twice border y";
    window.SetCaptionType(2);
    // With caption type 2 the collapsed size is 21.
    EXPECT_EQ(style.GetCollapsedSize(&window), MPoint(0, 21));
    test::PaintLog drawer(40, 40);
    style.PaintControl(&window, drawer);
    // The normal caption is blue through row 15, and the red body starts at row 16.
    EXPECT_EQ(Hex(drawer.At(20, 15)), Hex(Blue));
    EXPECT_EQ(Hex(drawer.At(20, 16)), Hex(Red));
}

TEST_F(MTexturedStyleTest, ButtonContentMovesWhilePressed)
{
    style.Parse(R"(<button contentmovex="1" contentmovey="2"/>)");
    Probe button(&root, Type::Button, MPoint(20, 20));
    MRect rect(0, 0, 9, 9);
    // Not clicked, so the rectangle stays where it is.
    style.OffsetPressedContent(&button, rect);
    EXPECT_EQ(rect, MRect(0, 0, 9, 9));
    button.state = MDrawState(MDrawState::Enabled | MDrawState::Clicked);
    style.OffsetPressedContent(&button, rect);
    // Clicked: both corners move by contentmove, (1, 2).
    EXPECT_EQ(rect, MRect(1, 2, 10, 11));
}

// --- Sliders and rotaries ------------------------------------------------------------

TEST_F(MTexturedStyleTest, SliderGeometryValueButtonAndPointers)
{
    // enablepointer with resizepointerx and resizepointery scales the 10 x 20 pointer to the
    // control. The test expects it to become 16 x 30.
    style.Parse(R"(<tracker enablevaluebutton="1" enablepointer="1" resizepointerx="1" resizepointery="1">
      <pointer width="10" height="20"/></tracker>)");
    Probe tracker(&root, Type::Tracker, MPoint(100, 30));
    // The test expects the value button only while this flag is set.
    tracker.SetFlag(89, true);
    const MSliderGeometry wide = style.GetSliderGeometry(&tracker, int32_t(Type::Tracker), MRect(0, 0, 99, 29));
    // The value button takes columns 39 to 99, and the track ends at 38, just before it.
    EXPECT_EQ(wide.valueButton, MRect(39, 0, 99, 29));
    EXPECT_EQ(wide.track.x2, 38);
    EXPECT_EQ(wide.pointerSize, MPoint(16, 30));
    EXPECT_EQ(wide.start, 8);
    EXPECT_EQ(wide.end, 30);
    const MSliderGeometry narrow = style.GetSliderGeometry(&tracker, int32_t(Type::Tracker), MRect(0, 0, 69, 29));
    // 70 columns fail the 1.3 x 60 = 78 minimum, so the value button is an empty rectangle and the
    // track keeps the full width.
    EXPECT_LT(narrow.valueButton.x2, narrow.valueButton.x1) << "70 < 1.3 x 60: no value button";
    EXPECT_EQ(narrow.track.x2, 69);
    tracker.SetFlag(89, false);
    EXPECT_LT(style.GetSliderGeometry(&tracker, int32_t(Type::Tracker), MRect(0, 0, 99, 29)).valueButton.x2, 39);

    test::PaintLog drawer(100, 30);
    // With pointers the style paints the content itself, so PaintControl returns false.
    EXPECT_FALSE(style.PaintControl(&tracker, drawer)) << "pointers: the style painted the content";
}

TEST_F(MTexturedStyleTest, SelectorBeforeAndTrackAfterTheValue)
{
    // A bordersize of 10 leaves columns 10 to 89 for the track.
    style.Parse(R"(<tracker bordersize="10"><image color="FF0000" gradient="0"/>
      <selector color="0000FF" gradient="0"/></tracker>)");
    Probe tracker(&root, Type::Tracker, MPoint(100, 10));
    test::PaintLog drawer(100, 10);
    // start 10, end 89, n = 78: x = 10 + 39.
    EXPECT_TRUE(style.PaintSlider(&tracker, drawer, MTexturedStyle::NoPosition, 0.5, true, false));
    EXPECT_EQ(Hex(drawer.At(10, 5)), Hex(Blue));
    EXPECT_EQ(Hex(drawer.At(49, 5)), Hex(Blue));
    EXPECT_EQ(Hex(drawer.At(50, 5)), Hex(Red));
    EXPECT_EQ(Hex(drawer.At(89, 5)), Hex(Red));
    // Column 5 lies in the border and stays white.
    EXPECT_EQ(Hex(drawer.At(5, 5)), Hex(White)) << "the border";
    EXPECT_EQ(drawer.GetClipRect(), MRect(0, 0, 99, 9)) << "the clip is restored";

    // Positions outside the track are not clamped: columns before start go below 0 and columns
    // after end go above 1.
    EXPECT_LT(style.GetTrackerPosition(&tracker, 0), 0.0);
    EXPECT_DOUBLE_EQ(style.GetTrackerPosition(&tracker, 10), 0.0);
    EXPECT_DOUBLE_EQ(style.GetTrackerPosition(&tracker, 89), 1.0);
    EXPECT_GT(style.GetTrackerPosition(&tracker, 99), 1.0);
    // Width 21 minus the two 10-pixel borders leaves no track length. Position 0 comes back
    // instead of a division by zero.
    Probe empty(&root, Type::Tracker, MPoint(21, 10));
    EXPECT_EQ(style.GetTrackerPosition(&empty, 15), 0.0) << "a track without length";
}

TEST_F(MTexturedStyleTest, ValueControlsPaintTheirValuePositions)
{
    using Number = MValueNumber<double, double, 0, 0>;
    style.Parse(R"(<tracker bordersize="10"><image color="FF0000" gradient="0"/>
      <selector color="0000FF" gradient="0"/></tracker>
      <knob enablepointer="1"><image><normal><image id="knob"/></normal></image>
      <selector><normal><image id="small"/></normal></selector></knob>)");
    // Two values, 25 and 75 out of 0 to 100, give a selector between two positions rather than
    // from the track start.
    auto* range = new MControlValue(&root, MString("range"), new Number(MValueBinding<double>(25.0), 0, 100), true);
    range->SetMaxValue(new Number(MValueBinding<double>(75.0), 0, 100), true);
    range->SetControlType(int32_t(Type::Tracker));
    range->SetSize(MPoint(100, 10));
    test::PaintLog drawer(100, 10);
    style.PaintControl(range, drawer);
    // n = 78: the selector from 10 + trunc(19.5) = 29 to 10 + trunc(58.5) = 68.
    EXPECT_EQ(Hex(drawer.At(28, 5)), Hex(Red));
    EXPECT_EQ(Hex(drawer.At(30, 5)), Hex(Blue));
    EXPECT_EQ(Hex(drawer.At(67, 5)), Hex(Blue));
    // Column 69 is skipped, since only the clear sides of the selector's end are checked.
    EXPECT_EQ(Hex(drawer.At(70, 5)), Hex(Red));

    // A knob with pointers at value 50: the knob image, then the selector dot.
    auto* knob = new MControlValue(&root, MString("knob"), new Number(MValueBinding<double>(50.0), 0, 100), true);
    knob->SetControlType(int32_t(Type::Knob));
    knob->SetSize(MPoint(40, 40));
    test::PaintLog rotary(40, 40);
    EXPECT_TRUE(style.PaintControl(knob, rotary));
    ASSERT_EQ(rotary.log.size(), 2u) << rotary.Joined();
    EXPECT_EQ(rotary.log[1].rfind("BitBlt 17,7,20,10", 0), 0u) << "the dot at the top\n" << rotary.Joined();
}

TEST_F(MTexturedStyleTest, ProgressBarPaintsItsPosition)
{
    // A progress bar has no bordersize, so its track spans the whole 101 columns.
    style.Parse(R"(<progressbar><image color="FF0000" gradient="0"/><selector color="0000FF" gradient="0"/>
      </progressbar>)");
    auto* bar = new MProgressBar(&root, MString("bar"), 0.0, 1.0);
    bar->SetSize(MPoint(101, 10));
    bar->SetValue(0.25);
    test::PaintLog drawer(101, 10);
    EXPECT_TRUE(style.PaintControl(bar, drawer));
    // n = 99: the selector ends at trunc(24.75) = 24.
    EXPECT_EQ(Hex(drawer.At(0, 5)), Hex(Blue));
    EXPECT_EQ(Hex(drawer.At(24, 5)), Hex(Blue));
    EXPECT_EQ(Hex(drawer.At(25, 5)), Hex(Red));
}

TEST_F(MTexturedStyleTest, RotarySelectorAnglesWithBaseQuarterPi)
{
    // Knob image with the small selector texture, placed on a circle according to the value.
    style.Parse(R"(<knob enablepointer="1"><image><normal><image id="knob"/></normal></image>
      <selector><normal><image id="small"/></normal></selector></knob>)");
    Probe knob(&root, Type::Knob, MPoint(40, 40));
    const struct {
        double v;
        const char* selector;
    } cases[] = {
        {0.0, "BitBlt 10,24,13,27"}, // lower left
        {0.5, "BitBlt 17,7,20,10"},  // top
        {1.0, "BitBlt 24,24,27,27"}, // lower right
    };
    for (const auto& c : cases) {
        test::PaintLog drawer(40, 40);
        // Two calls are expected per paint: the knob image, then the selector texture at its
        // angle.
        style.PaintRotary(&knob, drawer, c.v);
        ASSERT_EQ(drawer.log.size(), 2u) << drawer.Joined();
        // Centred on row (0 + 39) / 2 = 19: one row above the control.
        EXPECT_EQ(drawer.log[0].rfind("BitBlt 0,-1,39,38", 0), 0u) << drawer.Joined();
        EXPECT_EQ(drawer.log[1].rfind(c.selector, 0), 0u) << c.v << "\n" << drawer.Joined();
    }
}

// A hand-edited ratio keeps the selector between the knob's centre and its rim,
// and an endless base angle stays within a turn.
TEST_F(MTexturedStyleTest, RotarySelectorRatioAndAngleStayBounded)
{
    const struct {
        const char* attributes;
        // Column and row spans of the selector texture. An out-of-range ratio clamps to 0 (the
        // centre) or to 1 (the rim), infinities included.
        const char* selector; // at value 0.5: straight up from the centre (19, 19)
    } cases[] = {
        {R"(selectorratio="0.5")", "BitBlt 17,7,20,10"},
        {R"(selectorratio="1")", "BitBlt 17,-3,20,0"},
        {R"(selectorratio="0")", "BitBlt 17,17,20,20"},
        {R"(selectorratio="-3")", "BitBlt 17,17,20,20"},
        {R"(selectorratio="2")", "BitBlt 17,-3,20,0"},
        {R"(selectorratio="1e300")", "BitBlt 17,-3,20,0"},
        {R"(selectorratio="1e999")", "BitBlt 17,-3,20,0"},
        {R"(selectorratio="-1e999")", "BitBlt 17,17,20,20"},
        {R"(baseangle="1e999")", "BitBlt 17,7,20,10"},
        {R"(baseangle="-1e999")", "BitBlt 17,7,20,10"},
    };
    for (const auto& c : cases) {
        test::TexturedStyleUnderTest edited;
        edited.Parse(std::string(R"(<knob enablepointer="1" )") + c.attributes
                     + R"(><image><normal><image id="knob"/></normal></image>
          <selector><normal><image id="small"/></normal></selector></knob>)");
        Probe knob(&root, Type::Knob, MPoint(40, 40));
        test::PaintLog drawer(40, 40);
        edited.PaintRotary(&knob, drawer, 0.5);
        ASSERT_EQ(drawer.log.size(), 2u) << drawer.Joined();
        EXPECT_EQ(drawer.log[1].rfind(c.selector, 0), 0u) << c.attributes << "\n" << drawer.Joined();
    }
}

TEST_F(MTexturedStyleTest, KnobSquareFollowsScaleY)
{
    // The knob square's side is 40 scaled by ResizeY, centred on row 49 of the 100-row control. 40
    // rows give 29 to 68, and 60 rows give 19 to 78 as a stretch.
    const struct {
        const char* resizeY;
        MPoint size;
        const char* image;
    } cases[] = {
        {"1.0", MPoint(40, 100), "BitBlt 0,29,39,68"},
        {"1.5", MPoint(60, 100), "StretchBlt 0,19,59,78"},
    };
    for (const auto& c : cases) {
        test::TexturedStyleUnderTest scaled;
        // Set before Parse, as the scaling is read while parsing.
        scaled.GetResources().SetAttribute(MString("ResizeY"), MString(c.resizeY));
        scaled.Parse(R"(<rotator><image><normal><image id="knob"/></normal></image></rotator>)");
        Probe rotator(&root, Type::Rotator, c.size);
        test::PaintLog drawer(c.size.x, c.size.y);
        EXPECT_TRUE(scaled.PaintControl(&rotator, drawer));
        ASSERT_EQ(drawer.log.size(), 1u) << drawer.Joined();
        EXPECT_EQ(drawer.log[0].rfind(c.image, 0), 0u) << c.resizeY << "\n" << drawer.Joined();
    }
}

TEST_F(MTexturedStyleTest, RotaryContentAndOuterSizes)
{
    // The knob's value button carries borders 2 and 3, and the rotator has only the knob image.
    style.Parse(R"(<knob enablevaluebutton="1"><image><normal><image id="knob"/></normal></image>
      <valuebutton borderx="2" bordery="3"/></knob>
      <rotator><image><normal><image id="knob"/></normal></image></rotator>)");
    Probe knob(&root, Type::Knob, MPoint(120, 60));
    // For a knob with a value button, the control borders are the value button's.
    EXPECT_EQ(style.GetControlBorders(int32_t(Type::Knob), 0), MPoint(2, 3)) << "the value button's borders";
    // s = 40: rows 10 to 49, the value text right of the knob, then the borders.
    MRect client, layout;
    style.ComputeControlRects(&knob, client, layout);
    EXPECT_EQ(client, MRect(41, 13, 117, 46));
    EXPECT_EQ(layout, client);
    // These inputs must give an outer size of (74, 40) for the knob and (40, 50) for the rotator.
    EXPECT_EQ(style.ComputeOuterSize(&knob, 30, 10, 0), MPoint(74, 40));
    Probe rotator(&root, Type::Rotator, MPoint(40, 40));
    EXPECT_EQ(style.ComputeOuterSize(&rotator, 10, 50, 0), MPoint(40, 50));
}

TEST_F(MTexturedStyleTest, ItemCheckBoxMasksByCheckState)
{
    // An empty fragment, so the item check box uses the built-in masks.
    style.Parse("");
    test::PaintLog drawer(20, 20);
    // Each call refills the target with white and counts the pixels the mask painted over.
    const auto painted = [&](int32_t features) {
        drawer.target.Fill(White);
        style.PaintItemCheckBox(&root, drawer, features, MRect(0, 0, 19, 19));
        int32_t covered = 0;
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x)
                covered += Hex(drawer.At(x, y)) != Hex(White);
        return covered;
    };
    // The masks are 2 x 2 (off), 10 x 7 (on) and 3 x 3 (grayed).
    EXPECT_LE(painted(0), 4);
    EXPECT_GT(painted(1), 9);
    EXPECT_LE(painted(2), 9);
    // Feature value 3 is not off, on or grayed, and it is painted like on.
    EXPECT_GT(painted(3), 9) << "any other state shows the on mask";
}

} // namespace
