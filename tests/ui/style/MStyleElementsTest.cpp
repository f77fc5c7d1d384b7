/*
 * Tests that parse style XML fragments into image sets, states, texture attributes, control looks
 * and type sizes, and that paint single states. Each test parses a fragment into a
 * TexturedStyleUnderTest, mostly the fixture's shared `style`. Loops whose cases each need their
 * own parse build a fresh one per case. The parsed elements are then read back through getters
 * such as GetButton, GetLook, GetSlider and GetScrollBar and compared field by field.
 * StatePaintTest adds helpers that parse a button set and paint its normal state through a
 * PaintLog drawer, so tests can check logged draw calls or the resulting pixels. Texture ids such
 * as "small", "large", "nine", "strip", "frames" and "mark" are resources of the fixture style.
 */
#include "foundation/resources/MResourceLibrary.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/ui/style/PaintLog.h"
#include "tests/ui/style/TexturedStyleFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using test::ExceptionMessage;

// Base fixture for the element tests; StatePaintTest derives from it to reuse the same parsed
// style.
class MStyleElementsTest : public test::UiTest {
protected:
    // A new instance per test, so each test's Parse starts from the fixture resources alone.
    test::TexturedStyleUnderTest style;
};

using test::Hex;
using test::Near;

TEST_F(MStyleElementsTest, AttributesInheritFromImageElementStateAndSet)
{
    // Attributes resolve in three layers: the set's own image element, then the state element,
    // then each texture element; anything not given at any layer keeps its default.
    style.Parse(R"(<button><image color="102030FF" hcorner="2" fill="Pattern" op="Copy" gradienttype="Horizontal">
      <normal vcorner="1"><image id="small" hfill="VPattern"/><image id="large" hcorner="1"/></normal>
      <clicked color="" cornertype="Triangle" inversion="Inverted"/>
      <hl gradienttype="Nonsense" inversion=""/>
    </image></button>)");
    const MImageSet& set = style.GetButton(false).image;
    const MStyleState& normal = set.states[MImageSet::Normal];
    ASSERT_EQ(normal.textures.size(), 2u);
    const MTextureAttributes& first = normal.textures[0]->attributes;
    EXPECT_EQ(first.hCorner, 2) << "from the set";
    EXPECT_EQ(first.vCorner, 1) << "from the state";
    EXPECT_EQ(first.hFill, MBitmapFill::VPattern) << "its own";
    EXPECT_EQ(first.fill, MBitmapFill::Pattern);
    // Neither the set, the state nor the texture names vfill, so it stays at Stretch.
    EXPECT_EQ(first.vFill, MBitmapFill::Stretch) << "the default";
    EXPECT_EQ(normal.textures[1]->attributes.hCorner, 1);
    EXPECT_EQ(normal.shape.op, MColorOp::Copy);
    EXPECT_EQ(Hex(normal.shape.color), "102030FF");
    EXPECT_EQ(normal.shape.gradientType, 4);
    EXPECT_EQ(normal.shape.lineWidth, 1);
    EXPECT_EQ(normal.shape.gradient, 16);
    EXPECT_EQ(normal.shape.inversion, MStyleInversion::Automatic);
    // The state names no size, so its width and height come from its textures.
    EXPECT_EQ(normal.shape.width, 12) << "raised to the last texture";
    EXPECT_EQ(normal.shape.height, 12);

    const MStyleState& clicked = set.states[MImageSet::Clicked];
    // A state element that only carries attributes still counts as defined.
    EXPECT_TRUE(clicked.defined);
    EXPECT_EQ(Hex(clicked.shape.color), "102030FF") << "an empty colour keeps the set's";
    // cornertype is given only on the clicked state, so the set's other states do not see it.
    EXPECT_EQ(clicked.shape.cornerType, 2);
    EXPECT_EQ(clicked.shape.inversion, MStyleInversion::Inverted);
    const MStyleState& hl = set.states[MImageSet::HL];
    // hl names an unknown gradient type, and the parser maps it to 0 instead of rejecting it.
    EXPECT_EQ(hl.shape.gradientType, 0) << "an unknown name is the first";
    // An empty inversion value gives NotInverted, not the Automatic default seen on the normal
    // state.
    EXPECT_EQ(hl.shape.inversion, MStyleInversion::NotInverted);
    // Focused is never mentioned in the fragment, so it stays undefined and gets no inherited
    // textures.
    EXPECT_FALSE(set.states[MImageSet::Focused].defined);
    EXPECT_TRUE(set.states[MImageSet::Focused].textures.empty());
}

// A hand-edited saturation change far beyond the byte range saturates or greys
// the texture like the largest change would.
TEST_F(MStyleElementsTest, EndlessSaturationChangesStayBounded)
{
    // A change of "0" leaves the pixel at saturation 170, the unchanged value the other rows are
    // measured against. "1e999" is too large for a double, and "1e300" is finite but huge; both
    // must clamp to 255, and their negatives to 0.
    const struct {
        const char* change;
        uint8_t saturation;
    } cases[] = {{"0", 170}, {"1e999", 255}, {"1e300", 255}, {"-1e999", 0}, {"-1e300", 0}};
    for (const auto& c : cases) {
        // Each case gets its own fixture, so every case parses from scratch.
        test::TexturedStyleUnderTest edited;
        edited.Parse(std::string(R"(<button><image><normal><image id="strip" changesaturation=")") + c.change
                     + R"("/></normal></image></button>)");
        const MStyleState& normal = edited.GetButton(false).image.states[MImageSet::Normal];
        uint8_t h = 0, s = 0, v = 0;
        // Only pixel (0, 0) of the strip texture is sampled, after the change has been applied to
        // the bitmap.
        normal.textures[0]->bitmap.GetPixel(0, 0).GetHSV(h, s, v);
        EXPECT_EQ(s, c.saturation) << c.change;
    }
}

// A minimum that does not exceed twice its corner is raised to twice the corner plus one. With
// hcorner 6, minw 10 is at most 12 and becomes 13. With vcorner 1, minh 5 already exceeds 2 and
// stays 5.
TEST_F(MStyleElementsTest, MinimalSizeRaisedAboveTwiceTheCorner)
{
    style.Parse(R"(<button><image><normal><image id="small" hcorner="6" minw="10" vcorner="1" minh="5"/>
      </normal></image></button>)");
    const MTextureAttributes& a = style.GetButton(false).image.states[0].textures[0]->attributes;
    EXPECT_EQ(a.minW, 13);
    EXPECT_EQ(a.minH, 5);
}

// Each fragment must make Parse throw, and the exception text is compared exactly.
TEST_F(MStyleElementsTest, MissingRequiredAttributesAndBadNamesThrowTheirMessages)
{
    const struct {
        const char* elements;
        const char* message;
    } cases[] = {
        {R"(<window><smallcaption/></window>)", "Could not find required attribute (captionheight)."},
        {R"(<hscrollbar/>)", "Could not find required attribute (arrowsize)."},
        {R"(<button><image><normal><image/></normal></image></button>)", "Could not find required attribute (id)."},
        {R"(<controlcheckbox iconoff="icon10_left" icongrayed="icon13_left"/>)",
         "Could not find required attribute (iconon)."},
        {R"(<button><image op="Sideways"/></button>)", "Invalid MColorOp identifier to parse (Sideways)."},
        {R"(<button><image fill="Smeared"/></button>)", "Invalid MBitmapFill identifier to parse (Smeared)."},
        {R"(<button><image><normal><image id="nothere"/></normal></image></button>)",
         "Cannot find requested resource (nothere)."},
    };
    // A fresh fixture per case, so an earlier failed parse has no effect on the next case.
    for (const auto& c : cases) {
        test::TexturedStyleUnderTest fresh;
        EXPECT_EQ(ExceptionMessage([&] { fresh.Parse(c.elements); }), c.message) << c.elements;
    }
}

TEST_F(MStyleElementsTest, ValueButtonsRaisedTo60AndScaled)
{
    // ResizeX is set on the resources before Parse, because the scaling is applied while the
    // elements are read.
    style.GetResources().SetAttribute(MString("ResizeX"), MString("1.5"));
    // The tracker's value button texture asks for minw 20, which is raised to 60 and then scaled
    // by 1.5 to 90. The progress bar's value button has width 200, but the bar does not enable its
    // value button.
    style.Parse(R"(<tracker enablevaluebutton="1"><valuebutton><normal><image id="strip" minw="20"/></normal>
      </valuebutton></tracker><progressbar><valuebutton width="200"/></progressbar>)");
    const MImageSet& button = style.GetSlider(int32_t(MControlType::Tracker)).valueButton;
    EXPECT_EQ(button.states[0].textures[0]->attributes.minW, 90);
    EXPECT_EQ(button.GetSize().x, 90);
    EXPECT_EQ(style.GetSlider(int32_t(MControlType::ProgressBar)).valueButton.GetSize().x, 0)
        << "read only when enabled";
}

// Checks how element attributes feed the per-type MControlLook: borders, content offset, the click
// inversion, and which image set a look points at.
TEST_F(MStyleElementsTest, ElementSizesRaiseTheTypeSizesAndLooksCarryBorders)
{
    style.Parse(R"(<button><image borderx="5" bordery="4" contentoffsetx="1" deflayoutborderx="7"
        invertclicked="1"><normal width="70" height="30"/></image></button>
      <checkbox contentspace="4"><image borderx="2"/><on><normal><image id="mark"/></normal></on></checkbox>
      <tracker enablevaluebutton="1"><image><normal width="10" height="5"/></image>
        <valuebutton><normal height="9"/></valuebutton></tracker>)");
    const MControlLook& button = style.GetLook(int32_t(MControlType::Button));
    EXPECT_EQ(button.border, MPoint(5, 4));
    EXPECT_EQ(button.contentOffset, MPoint(1, 0));
    EXPECT_EQ(button.invertOnClick, 1);
    EXPECT_EQ(button.imageSet, &style.GetButton(false).image);
    const MControlLook& check = style.GetLook(int32_t(MControlType::CheckBox));
    // (5 + 1 + 4) / 2 = 5 added to border x and content offset x.
    EXPECT_EQ(check.border, MPoint(7, 0));
    EXPECT_EQ(check.contentOffset, MPoint(5, 0));
    // Static has no element in the fragment, so its look carries no image set.
    EXPECT_EQ(style.GetLook(int32_t(MControlType::Static)).imageSet, nullptr);
    // For a tracker with its value button enabled, the look's image set is the value button, not
    // the track image.
    EXPECT_EQ(style.GetLook(int32_t(MControlType::Tracker)).imageSet,
              &style.GetSlider(int32_t(MControlType::Tracker)).valueButton);
    // Width 70 is the track's 10 plus the value button's 60; height is the value button's 9, the
    // larger of 5 and 9.
    EXPECT_EQ(style.GetSlider(int32_t(MControlType::Tracker)).GetSize(), MPoint(70, 9));
    // deflayoutborderx on the button image becomes the layout border of the Button type.
    EXPECT_EQ(style.LayoutBorder(MControlType::Button), MPoint(7, 0));
}

TEST_F(MStyleElementsTest, TypeSizesRaisedToTheElementSizes)
{
    // A single state size such as width 300 must raise both the default and the minimal size of
    // its control type.
    style.Parse(R"(<button><image><normal width="300" height="1"/></image></button>
      <tabset><item><normal height="90"/></item></tabset>
      <tracker enablevaluebutton="1"><image><normal width="10" height="5"/></image></tracker>
      <knob enablevaluebutton="1"><valuebutton><normal><image id="strip"/></normal></valuebutton></knob>)");
    const MPoint button = style.DefaultSize(MControlType::Button);
    EXPECT_EQ(button.x, 300);
    EXPECT_EQ(style.MinimalSize(MControlType::Button).x, 300);
    // Only the tab item set gives a height here, and the tab set type still reaches 90 from it.
    EXPECT_EQ(style.DefaultSize(MControlType::TabSet).y, 90) << "the item set counts for tab sets";
    EXPECT_GE(style.DefaultSize(MControlType::Tracker).x, 70) << "track and the 60 wide value button";
    // The knob's value button has only the strip texture, which sets the knob's minimal size to
    // (10, 8).
    EXPECT_EQ(style.MinimalSize(MControlType::Knob), MPoint(10, 8)) << "the value button's texture";
    EXPECT_GE(style.DefaultSize(MControlType::Knob).y, 8);
}

TEST_F(MStyleElementsTest, ScrollBarDarkSetsCopyTheLightOnesWhenAbsent)
{
    // The fragment has an image but no imagedark, and a locator together with a locatordark. A
    // six-digit colour is read with full alpha, so FF0000 becomes FF0000FF.
    style.Parse(R"(<hscrollbar arrowsize="7"><image color="FF0000"/><locator><normal><image id="frames"/></normal>
      </locator><locatordark color="0000FF"/></hscrollbar>)");
    const MScrollBarElement& bar = style.GetScrollBar(false);
    EXPECT_EQ(bar.arrowSize, 7);
    // imageDark is absent, so it copies the light image set, colour included.
    EXPECT_EQ(Hex(bar.imageDark.states[0].shape.color), "FF0000FF");
    // locatorDark is given, so it keeps its own blue and does not copy the light locator.
    EXPECT_EQ(Hex(bar.locatorDark.states[0].shape.color), "0000FFFF");
    EXPECT_EQ(bar.GetMinimalLocatorLength(), 12);
}

// Every draw state against a set with normal, clicked and hl defined, and one with disabled too.
TEST_F(MStyleElementsTest, StateAndAlphaChoiceForAllDrawStates)
{
    // few (button) defines only normal, clicked and hl and carries per-state alpha attributes.
    // more (caption button) defines focused, focusedhl, disabled and clickedhl but no clicked or
    // hl.
    style.Parse(R"(<button><image normalalpha="10" Focusedalpha="20" HLalpha="30" FocusedHLalpha="40"
        Clickedalpha="50" ClickedHLalpha="60" Disabledalpha="70"><clicked/><hl/></image></button>
      <captionbutton><image><focused/><focusedhl/><disabled/><clickedhl/></image></captionbutton>)");
    const MImageSet& few = style.GetButton(false).image;
    const MImageSet& more = style.GetButton(true).image;
    using S = MImageSet;
    // Bits: 1 enabled, 2 focused, 4 highlighted, 8 clicked.
    const struct {
        int bits;
        // fewState and moreState index into states; alpha is what few.ChooseAlpha must return for
        // the same bits.
        int fewState, alpha, moreState;
    } cases[] = {
        {0, S::Normal, 70, S::Disabled},   {1, S::Normal, 10, S::Normal},        {2, S::Normal, 70, S::Disabled},
        {3, S::Normal, 20, S::Focused},    {4, S::Normal, 70, S::Disabled},      {5, S::HL, 30, S::Normal},
        {6, S::Normal, 70, S::Disabled},   {7, S::HL, 40, S::FocusedHL},         {8, S::Normal, 70, S::Disabled},
        {9, S::Clicked, 50, S::Normal},    {10, S::Normal, 70, S::Disabled},     {11, S::Clicked, 50, S::Focused},
        {12, S::Normal, 70, S::Disabled},  {13, S::Clicked, 60, S::ClickedHL},  {14, S::Normal, 70, S::Disabled},
        {15, S::Clicked, 60, S::ClickedHL},
    };
    for (const auto& c : cases) {
        // MDrawState is built straight from the raw bit value of the case.
        const MDrawState d(uint8_t(c.bits));
        // States are compared by address, so the chosen reference must point into the set's own
        // states array.
        EXPECT_EQ(&few.ChooseState(d), &few.states[c.fewState]) << c.bits;
        EXPECT_EQ(few.ChooseAlpha(d), c.alpha) << c.bits;
        EXPECT_EQ(&more.ChooseState(d), &more.states[c.moreState]) << c.bits;
    }
}

// Helpers that parse a button image set and paint one of its states into a bitmap.
class StatePaintTest : public MStyleElementsTest {
protected:
    // The fragment is wrapped as a button image set and parsed into the shared fixture. The
    // returned reference points into the fixture's parsed button.
    const MStyleState& Normal(const char* set)
    {
        style.Parse(std::string("<button><image>") + set + "</image></button>");
        return style.GetButton(false).image.states[MImageSet::Normal];
    }
    // The rectangle is inclusive, hence size minus one. alpha and patch are passed straight
    // through to MStyleState::Paint.
    static MBitmap Painted(const MStyleState& state, MPoint size, uint8_t alpha = 255, bool patch = true)
    {
        test::PaintLog drawer(size.x, size.y);
        state.Paint(drawer, MRect(0, 0, size.x - 1, size.y - 1), alpha, patch);
        return drawer.target;
    }
};

TEST_F(StatePaintTest, NinePatchCornersUnscaledEdgesByFillAndSameSizeCopied)
{
    // The fixture's "nine" texture is 9 x 9 with one colour per 3 x 3 cell. fill="Disabled"
    // applies to the centre cell only.
    const MStyleState& state = Normal(R"(<normal><image id="nine" hcorner="3" vcorner="3" hfill="Pattern"
        vfill="Stretch" fill="Disabled"/></normal>)");
    // The target is the same size as the texture, so every pixel must match its cell.
    const MBitmap same = Painted(state, MPoint(9, 9));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_TRUE(Near(same.GetPixel(x, y), test::NinePatch(y / 3 * 3 + x / 3))) << x << "," << y;

    // At 15 x 12 the 3-pixel corners keep their size, so the top-right corner starts at x 12 and
    // (14, 11) lies in corner cell 8.
    const MBitmap wide = Painted(state, MPoint(15, 12));
    EXPECT_TRUE(Near(wide.GetPixel(0, 0), test::NinePatch(0)));
    EXPECT_TRUE(Near(wide.GetPixel(14, 11), test::NinePatch(8)));
    EXPECT_TRUE(Near(wide.GetPixel(12, 0), test::NinePatch(2)));
    EXPECT_TRUE(Near(wide.GetPixel(7, 1), test::NinePatch(1))) << "top edge tiled";
    EXPECT_TRUE(Near(wide.GetPixel(1, 6), test::NinePatch(3))) << "left edge stretched";
    // PaintLog starts white, and a Disabled centre leaves it untouched.
    EXPECT_EQ(Hex(wide.GetPixel(7, 6)), "FFFFFFFF") << "a Disabled centre paints nothing";
}

TEST_F(StatePaintTest, FirstFittingTextureInListOrder)
{
    // Textures are tried in list order, and large fits only when the target is at least 12 x 12.
    const MStyleState& state = Normal(R"(<normal><image id="large" minw="12" minh="12"/>
        <image id="small"/></normal>)");
    EXPECT_TRUE(Near(Painted(state, MPoint(12, 12)).GetPixel(5, 5), test::LargeColor));
    // One column short is enough to skip large and paint small.
    EXPECT_TRUE(Near(Painted(state, MPoint(11, 12)).GetPixel(5, 5), test::SmallColor)) << "large does not fit";
}

TEST_F(StatePaintTest, ShapeOverTextureAndCopyFallsBackToAlphablend)
{
    // A half-transparent red shape with op Copy sits over the small texture.
    const MStyleState& state = Normal(R"(<normal op="Copy" color="FF000080" gradient="0">
        <image id="small"/></normal>)");
    test::PaintLog drawer(10, 10);
    state.Paint(drawer, MRect(0, 0, 9, 9), 255, true);
    ASSERT_GE(drawer.log.size(), 2u) << drawer.Joined();
    // The texture is drawn first, so the shape lands on top of it.
    EXPECT_EQ(drawer.log.front(), "StretchBlt 0,0,9,9 255 3") << drawer.Joined();
    // The shape's entry ends in the op the PaintLog records. Over a texture, Copy must be logged
    // as the alphablend op (1), so the texture is not overwritten.
    EXPECT_NE(drawer.Joined().find("FF000080 1"), std::string::npos) << "Alphablend over a texture\n"
                                                                      << drawer.Joined();
    const MColor blended = drawer.At(5, 5);
    EXPECT_GT(blended.r, 100);
    EXPECT_GT(blended.b, 100) << "the texture shows through";

    test::PaintLog alone(10, 10);
    // Same shape without a texture, parsed into a separate fixture so the shared one stays as it
    // is.
    test::TexturedStyleUnderTest other;
    other.Parse(R"(<button><image><normal op="Copy" color="FF000080" gradient="0"/></image></button>)");
    other.GetButton(false).image.states[0].Paint(alone, MRect(0, 0, 9, 9), 255, true);
    EXPECT_NE(alone.Joined().find("FF000080 3"), std::string::npos) << "Copy without a texture\n"
                                                                    << alone.Joined();
    // Without a texture the Copy op writes the colour unblended, alpha 80 included.
    EXPECT_EQ(Hex(alone.At(5, 5)), "FF000080");
}

TEST_F(StatePaintTest, TransparentShapePaintsNothingAndAlphaScalesTheTexture)
{
    test::PaintLog drawer(4, 4);
    // The state gives alpha 127 and the caller passes 255.
    Normal(R"(<normal alpha="127"><image id="small"/></normal>)").Paint(drawer, MRect(0, 0, 3, 3), 255, true);
    // Only the texture call appears, so the state's default shape colour is fully transparent and
    // draws nothing.
    ASSERT_EQ(drawer.log.size(), 1u) << drawer.Joined();
    // (127 + 1) * 255 / 256 = 127; same size: one copy.
    EXPECT_EQ(drawer.log[0], "BitBlt 0,0,3,3 127 1");
}

TEST_F(StatePaintTest, MultiImageRotaryPaintsTheFrameOfItsValue)
{
    // enablemultiimage makes the frames texture a strip of square frames, one of which is painted
    // according to frameValue.
    style.Parse(R"(<knob enablemultiimage="1"><image><normal><image id="frames"/></normal></image></knob>)");
    // The getter returns a const element, but frameValue has to be changed between paints.
    MRotaryElement& knob = const_cast<MRotaryElement&>(style.GetRotary(int32_t(MControlType::Knob)));
    EXPECT_EQ(knob.image.GetSize(), MPoint(4, 4)) << "frames are square";
    // 0.74 still maps to frame 1, and only the end value 1.0 reaches the last frame.
    for (const auto& [value, frame] : {std::pair(0.0, 0), std::pair(0.5, 1), std::pair(0.74, 1), std::pair(1.0, 2)}) {
        knob.frameValue = value;
        EXPECT_TRUE(Near(Painted(knob.image.states[0], MPoint(4, 4)).GetPixel(2, 2), test::FrameColor(frame)))
            << value;
    }
}

TEST_F(StatePaintTest, CentredTextureIsShrunkKeepingItsAspect)
{
    // patch=false paints the texture centred instead of as a nine-patch.
    const MStyleState& state = Normal(R"(<normal><image id="large"/></normal>)");
    // The 12 x 6 target is shorter than it is wide, so the texture is shrunk to the target height
    // and centred. Column 0 stays white while the middle shows the texture.
    const MBitmap painted = Painted(state, MPoint(12, 6), 255, false);
    EXPECT_EQ(Hex(painted.GetPixel(0, 3)), "FFFFFFFF");
    EXPECT_TRUE(Near(painted.GetPixel(6, 3), test::LargeColor));
}

} // namespace
