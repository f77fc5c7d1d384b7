/*
 * Loads a packed style definition into a base style and checks what parsing makes of it: scale
 * factors and their bounds, metrics, colours and inversion, control sizes, borders and captions,
 * icons, bitmaps, cursors, fonts, text shadows, required elements, ownership of the resource
 * library, and the list of style files. The fixture starts the font engine and loads the
 * definition but does not parse it. Each test edits the definition in memory through Definition()
 * or ParseWith, calls ParseStyle, and then reads the results from the style. ColoredControl gives
 * a parentless control of a chosen type whose own colour the test sets directly.
 */
#include "foundation/containers/MStringList.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "graphics/drawer/MStdNames.h"
#include "graphics/font/MFontEngine.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "tests/ui/style/PaintLog.h"
#include "tests/ui/style/StyleFixture.h"
#include "ui/value/MGuiNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using test::Rgba;

namespace {

// A control whose own colour the test sets.
class ColoredControl : public MControl {
public:
    // No parent; the type is set at construction so that every style lookup keyed by control type
    // finds this control's row.
    explicit ColoredControl(int32_t type) : MControl(nullptr, MString("c")) { SetControlType(type); }
    // Starts as transparent black and is returned whatever standard colour is asked, so a test
    // changes it only where it wants the control's own colour to show.
    MColor own = MColor(0, 0, 0, 0);
    MColor GetOwnColor(MStdColor) override { return own; }
};

class MBaseStyleTest : public test::UiTest {
protected:
    MBaseStyleTest()
    {
        // The application module would have started it.
        MInitFontEngine();
        // Only loads the definition; each test calls ParseStyle itself, so a test can first edit
        // the definition or read the style before any parse.
        test::LoadStyleFile(base, test::PackedStyle());
    }

    MXMLItem& Definition() { return base.GetResources(); }
    // Parses with the root attributes changed first.
    void ParseWith(std::vector<std::pair<const char*, const char*>> attributes)
    {
        for (const auto& [name, value] : attributes)
            Definition().SetAttribute(MString(name), MString(value));
        base.ParseStyle(nullptr);
    }
    MAlphaMask& Icon(const char* name)
    {
        // Maps the name through MStdIconTable and asks with no control and a default draw state;
        // the returned pointer is dereferenced unchecked.
        return *base.GetIcon(MStdIcon(MStdIconTable.Find(MString(name))), nullptr, MDrawState());
    }
    MBitmap& Bitmap(MStdBitmap id) { return *base.GetBitmap(id, nullptr, MDrawState()); }

    test::BaseStyleUnderTest base;
};

// Enabled alone, so no state factor lowers the alpha of colours read in this state.
const MDrawState enabled(MDrawState::Enabled);

TEST_F(MBaseStyleTest, ScaleTruncatesAndIgnoresFactorsCloseToOne)
{
    struct Case {
        const char* factor;
        int32_t value;
        int32_t scaled;
    } cases[] = {{"1.004", 100, 100}, {"0.995", 100, 100}, {"1.5", 100, 150}, {"0.8", 7, 5}, {"2.0", -3, -6}};
    for (const Case& c : cases) {
        ParseWith({{"ResizeX", c.factor}, {"ResizeY", c.factor}});
        EXPECT_EQ(base.ScaleX(c.value), c.scaled) << c.factor;
        EXPECT_EQ(base.ScaleY(c.value), c.scaled) << c.factor;
    }
}

// A definition edited by hand: the factors stay within the size steps (80 % to
// 250 %), so sizes, bitmaps and the icon search stay bounded.
TEST_F(MBaseStyleTest, SizeFactorsOfTheDefinitionStayWithinTheSizeSteps)
{
    const struct {
        const char* text;
        double factor;
        int32_t scaled; // of 100
        const char* bitmap; // the 4 x 2 standard bitmap
    } cases[] = {{"1e999", 2.5, 250, "(10,5)"}, {"-1e999", 0.8, 80, "(3,1)"}, {"nan", 0.8, 80, "(3,1)"},
                 {"0", 0.8, 80, "(3,1)"},       {"-2", 0.8, 80, "(3,1)"},     {"100", 2.5, 250, "(10,5)"},
                 {"1e300", 2.5, 250, "(10,5)"}, {"1.2", 1.2, 120, "(4,2)"}};
    for (const auto& c : cases) {
        ParseWith({{"ResizeX", c.text}, {"ResizeY", c.text}});
        EXPECT_DOUBLE_EQ(base.GetResizeX(), c.factor) << c.text;
        EXPECT_DOUBLE_EQ(base.GetResizeY(), c.factor) << c.text;
        EXPECT_EQ(base.ScaleX(100), c.scaled) << c.text;
        EXPECT_EQ(base.ScaleY(100), c.scaled) << c.text;
        EXPECT_EQ(test::Text(Bitmap(MStdBitmap::Yes).GetSize()), c.bitmap) << c.text;
    }
}

// A hand-edited character spacing stays within 64 pixels either way, so every
// glyph's advance stays a number of pixels that text widths can add up.
TEST_F(MBaseStyleTest, CharacterSpacingOfTheDefinitionStaysBounded)
{
    // Spacing is first set to 0 and parsed so that the width of "a" measured next is the bare
    // advance.
    MXMLItem* small = Definition().GetSubItem(MString("fonts"))->GetSubItem(MString("small"));
    // The font pointer is taken once and read after every reparse, so the test relies on the parse
    // updating the same font object in place.
    MFont* font = base.GetFont(MStdFont::Small, nullptr, MDrawState());
    small->SetAttribute(MString("spacebetweenchars"), MString("0"));
    base.ParseStyle(nullptr);
    const int32_t advance = font->GetTextWidth(MString("a"));
    const struct {
        const char* text;
        float spacing;
    } cases[] = {{"1e999", 64}, {"-1e999", -64}, {"1e300", 64}, {"-1e300", -64}, {"100", 64},
                 {"-100", -64}, {"-5", -5},      {"3", 3},      {"nan", 0}};
    for (const auto& c : cases) {
        small->SetAttribute(MString("spacebetweenchars"), MString(c.text));
        base.ParseStyle(nullptr);
        EXPECT_EQ(font->GetCharSpacing(), c.spacing) << c.text;
        EXPECT_EQ(font->GetTextWidth(MString("a")), advance + int32_t(c.spacing)) << c.text;
    }
}

TEST_F(MBaseStyleTest, SecondParseAtDoubleSizeScalesOnlyWhatFollowsThatAxis)
{
    // Reference values come from an ordinary parse and are compared against a parse at twice the
    // size along one axis.
    base.ParseStyle(nullptr);
    // The style has 26 metrics; MStdSizeNames names each index in the failure message.
    int32_t metrics[26];
    for (int32_t i = 0; i < 26; ++i)
        metrics[i] = base.GetMetric(i);
    ColoredControl button(int32_t(MControlType::Button));
    const MPoint defaultButton = base.GetDefaultSize(&button);
    const double fontWidth = base.GetFont(MStdFont::Normal, nullptr, MDrawState())->GetWidth();
    const double fontHeight = base.GetFont(MStdFont::Normal, nullptr, MDrawState())->GetSize();

    struct Case {
        const char *resizeX, *resizeY;
        int32_t x, y; // the same factors as numbers
        std::vector<int32_t> scaled; // the metrics that follow the doubled axis
    } cases[] = {{"2.0", "1.0", 2, 1, {0, 2, 18, 20, 23, 24}}, {"1.0", "2.0", 1, 2, {8, 10, 19, 21, 22}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ResizeX ") + c.resizeX + ", ResizeY " + c.resizeY);
        ParseWith({{"ResizeX", c.resizeX}, {"ResizeY", c.resizeY}});
        for (int32_t i = 0; i < 26; ++i) {
            // True when index i is listed, i.e. the metric is expected to double.
            const bool scaled = std::find(c.scaled.begin(), c.scaled.end(), i) != c.scaled.end();
            EXPECT_EQ(base.GetMetric(i), scaled ? 2 * metrics[i] : metrics[i]) << MStdSizeNames[i];
        }
        EXPECT_EQ(test::Text(base.GetDefaultSize(&button)),
                  test::Text(MPoint(c.x * defaultButton.x, c.y * defaultButton.y)));
        // The minimal size stays: a client size of (20 - 4, 12 - 6).
        EXPECT_EQ(test::Text(base.GetMinimalClientSize(&button)), "(16,6)");
        // Font width follows ResizeX and font height follows ResizeY.
        EXPECT_EQ(base.GetFont(MStdFont::Normal, nullptr, MDrawState())->GetWidth(), c.x * fontWidth);
        EXPECT_EQ(base.GetFont(MStdFont::Normal, nullptr, MDrawState())->GetSize(), c.y * fontHeight);
        // The 4 x 2 standard bitmap doubles only along the doubled axis, since 2.0 lies in the
        // range where bitmaps are resized.
        EXPECT_EQ(Bitmap(MStdBitmap::Yes).GetWidth(), 4 * c.x);
        EXPECT_EQ(Bitmap(MStdBitmap::Yes).GetHeight(), 2 * c.y);
    }
}

TEST_F(MBaseStyleTest, MetricsAreReadBeforeAnyParseDefined)
{
    // An unparsed style answers metric 0 and a state alpha of 1.0 instead of failing.
    test::BaseStyleUnderTest fresh;
    EXPECT_EQ(fresh.GetMetric(0), 0);
    EXPECT_EQ(fresh.GetDrawStateAlpha(MDrawState()), 1.0f);
    base.ParseStyle(nullptr);
    // After parsing, the definition's metrics 21 and 25 read 48 and 3.
    EXPECT_EQ(base.GetMetric(21), 48);
    EXPECT_EQ(base.GetMetric(25), 3);
}

TEST_F(MBaseStyleTest, MainColourDecidesTheTextAndShapeSets)
{
    struct Case {
        const char* main;
        const char* invert;
        std::string normal, inverted, effective;
    } cases[] = {
        {"000000FF", "0", "(255,255,255,255)", "(0,0,0,255)", "(0,0,0,255)"},
        {"C08040FF", "0", "(192,128,64,255)", "(0,0,0,255)", "(192,128,64,255)"},
        {"808080FF", "0", "(128,128,128,255)", "(0,0,0,255)", "(128,128,128,255)"},
        // Inverting (90, 106, 127) gives value 128: each channel times 128 / 127, truncated.
        {"5A6A7FFF", "1", "(90,106,128,255)", "(0,0,0,255)", "(90,106,128,255)"},
    };
    for (const Case& c : cases) {
        // InvertColors is given in every row, so no earlier row's value carries over.
        ParseWith({{"MainColor2", c.main}, {"InvertColors", c.invert}});
        for (MStdColor kind : {MStdColor::Text, MStdColor::Shape}) {
            EXPECT_EQ(Rgba(base.GetStdColor(kind, false)), c.normal) << c.main;
            EXPECT_EQ(Rgba(base.GetStdColor(kind, true)), c.inverted) << c.main;
        }
        EXPECT_EQ(Rgba(base.GetEffectiveMainColor(2)), c.effective) << c.main;
        EXPECT_EQ(Rgba(base.GetMainColor(2)), Rgba(MColor::FromString(MString(c.main))))
            << "stored unchanged";
    }
}

TEST_F(MBaseStyleTest, NamedColoursTakeTheTextValueAndHalfForTheInvertedSet)
{
    // Only the red entry is edited; the other named colours stay as the packed style has them.
    Definition().GetSubItem(MString("colors"))->SetAttribute(MString("red"), MString("FF000080"));
    base.ParseStyle(nullptr);
    EXPECT_EQ(Rgba(base.GetStdColor(MStdColor::Red, false)), "(255,0,0,128)");
    // The inverted entry halves the colour channels, 255 giving 128, and keeps alpha 128.
    EXPECT_EQ(Rgba(base.GetStdColor(MStdColor::Red, true)), "(128,0,0,128)");
}

TEST_F(MBaseStyleTest, ColourQueryAppliesOwnColourInversionAndStateFactors)
{
    ParseWith({{"MainColor2", "FFFFFF80"}});
    // Without a control the colour is the table's, semi-transparent and unscaled.
    EXPECT_EQ(Rgba(base.GetColor(MStdColor::Text, nullptr, MDrawState())), "(255,255,255,128)");

    ParseWith({{"MainColor2", "FFFFFFFF"}});
    ColoredControl control(int32_t(MControlType::Button));
    EXPECT_EQ(Rgba(base.GetColor(MStdColor::Text, &control, enabled)), "(255,255,255,255)");
    // Disabled alpha 0.1 of the definition: 255 * 0.1 truncated.
    EXPECT_EQ(Rgba(base.GetColor(MStdColor::Text, &control, MDrawState())), "(255,255,255,25)");
    // The own colour replaces the table's shape colour; the highlighted factor 0.5 takes its alpha
    // 200 to 100.
    control.own = MColor(1, 2, 3, 200);
    // Highlighted alpha 0.5 scales the control's own colour too.
    EXPECT_EQ(Rgba(base.GetColor(MStdColor::Shape, &control,
                                 MDrawState(MDrawState::Enabled | MDrawState::Highlighted))),
              "(1,2,3,100)");
    // Neither state carries Enabled; the expected product equals the disabled 0.1 times the
    // highlighted 0.5.
    EXPECT_EQ(base.GetDrawStateAlpha(MDrawState(MDrawState::Focused | MDrawState::Highlighted)), 0.1f * 0.5f);
}

TEST_F(MBaseStyleTest, InvertedSetFollowsTheExclusiveOrOfTheTwoInversionFlags)
{
    base.ParseStyle(nullptr);
    struct Case {
        bool flag8, flag71, inverted;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
    ColoredControl control(int32_t(MControlType::Static));
    for (const Case& c : cases) {
        control.SetFlag(MControl::FlagPaintInverted, c.flag8);
        control.SetFlag(MControl::FlagPaintState, c.flag71);
        EXPECT_EQ(base.UseInvertedColors(&control, enabled), c.inverted) << c.flag8 << c.flag71;
        EXPECT_EQ(base.GetColor(MStdColor::Text, &control, enabled),
                  base.GetStdColor(MStdColor::Text, c.inverted));
        // Brightness: the shape value (255), or 128 for an inverted control.
        EXPECT_EQ(Rgba(base.MatchColorBrightness(MColor(200, 100, 0, 9), &control, enabled)),
                  c.inverted ? "(128,64,0,9)" : "(255,127,0,9)");
    }
}

TEST_F(MBaseStyleTest, ControlSizesFallBackAcrossTheTwoElements)
{
    base.ParseStyle(nullptr);
    struct Case {
        MControlType type;
        const char *minimal, *defaults;
    } cases[] = {
        // No "buttonx" anywhere: minimal x is the default element's 20, default max(20, 12).
        {MControlType::Button, "(20,12)", "(20,12)"},
        {MControlType::Edit, "(64,12)", "(64,30)"},
        {MControlType::ListBox, "(64,16)", "(70,16)"},
        {MControlType::CheckBox, "(20,12)", "(20,12)"},
    };
    for (const Case& c : cases) {
        ColoredControl control(int32_t(c.type));
        const MPoint client = base.GetMinimalClientSize(&control);
        // The minimal client size plus (4, 6) gives back the minimal outer size the table holds.
        EXPECT_EQ(test::Text(MPoint(client.x + 4, client.y + 6)), c.minimal) << int32_t(c.type);
        EXPECT_EQ(test::Text(base.GetDefaultSize(&control)), c.defaults) << int32_t(c.type);
    }
    ColoredControl window(int32_t(MControlType::Window));
    // A window gets no default size from the table.
    EXPECT_EQ(test::Text(base.GetDefaultSize(&window)), "(0,0)");
}

TEST_F(MBaseStyleTest, TypesOutsideTheTableAnswerZeroSizes)
{
    base.ParseStyle(nullptr);
    // A type value that the size tables do not cover; all three queries answer (0,0) instead of
    // failing.
    ColoredControl control(22);
    EXPECT_EQ(test::Text(base.GetMinimalClientSize(&control)), "(0,0)");
    EXPECT_EQ(test::Text(base.GetDefaultSize(&control)), "(0,0)");
    EXPECT_EQ(test::Text(base.GetDefaultLayoutBorder(&control)), "(0,0)");
}

TEST_F(MBaseStyleTest, BordersCaptionsAndCollapsedHeights)
{
    base.ParseStyle(nullptr);
    ColoredControl panel(int32_t(MControlType::Panel));
    EXPECT_EQ(test::Text(base.GetCollapsedSize(&panel)), "(0,10)") << "twice the kind-1 border";
    // For this panel, client 10 grows to outer 16 in one direction, and outer 10 shrinks to client
    // 6 in the other.
    EXPECT_EQ(base.ClientToOuterSize(&panel, true, 10), 16);
    EXPECT_EQ(base.OuterToClientSize(&panel, false, 10), 6);
    EXPECT_EQ(test::Text(base.ComputeOuterSize(&panel, 10, 10, 1)), "(18,20)");
    // Without a caption the collapsed height is 10, so a height of 4 is smaller than that.
    EXPECT_TRUE(base.IsSmallerThanCaption(&panel, MPoint(0, 4)));

    panel.SetCaptionType(int32_t(MCaptionType::Normal));
    EXPECT_EQ(test::Text(base.GetCollapsedSize(&panel)), "(0,16)");
    EXPECT_EQ(test::Text(base.ComputeOuterSize(&panel, 10, 10, 0)), "(14,29)");
    // A height equal to the collapsed height of 16 does not count as smaller.
    EXPECT_FALSE(base.IsSmallerThanCaption(&panel, MPoint(0, 16)));
    panel.SetFlag(MControl::FlagUseWindowBorders, true);
    // Window borders are the metrics (3, 3); the caption is one taller with them.
    EXPECT_EQ(test::Text(base.GetCollapsedSize(&panel)), "(0,17)");
    EXPECT_EQ(base.ClientToOuterSize(&panel, false, 10), 16);
    test::PlaceAt(&panel, MPoint(), MPoint(40, 30));
    MRect client, layout;
    base.ComputeControlRects(&panel, client, layout);
    // With window borders the client rect and the layout rect coincide.
    EXPECT_EQ(test::Text(client), "(3,17,36,26)");
    EXPECT_EQ(test::Text(layout), "(3,17,36,26)");
    panel.SetFlag(MControl::FlagUseWindowBorders, false);
    base.ComputeControlRects(&panel, client, layout);
    EXPECT_EQ(test::Text(client), "(2,16,37,26)");
    // Without window borders the layout rect is two pixels inside the client rect on the left,
    // right and bottom, and level with it at the top.
    EXPECT_EQ(test::Text(layout), "(4,16,35,24)");
}

TEST_F(MBaseStyleTest, CollapsingZeroesHeightAndMinimalHeight)
{
    base.ParseStyle(nullptr);
    ColoredControl panel(int32_t(MControlType::Panel));
    test::PlaceAt(&panel, MPoint(), MPoint(40, 30));
    panel.SetMinimalSize(MPoint(12, 14));
    // Width 40 and minimal width 12 survive; both heights drop to zero.
    base.CollapseControl(&panel);
    EXPECT_EQ(test::Text(panel.GetSize()), "(40,0)");
    EXPECT_EQ(test::Text(panel.GetMinimalSize()), "(12,0)");
}

TEST_F(MBaseStyleTest, IconsComeFromTheLargestListedSizeUpToTheScaledBase)
{
    base.ParseStyle(nullptr);
    // IconSize10 at factor 1 yields an icon 2 pixels wide.
    EXPECT_EQ(Icon("left").GetWidth(), 2) << "IconSize10 at factor 1";
    EXPECT_EQ(Icon("right").GetWidth(), 0) << "a missing item empties the mask";

    // n = max(10, 14) = 14: the largest listed size up to it is 13. Its corrupt "up" is swallowed.
    ParseWith({{"ResizeY", "1.4"}});
    EXPECT_EQ(Icon("left").GetWidth(), 3);

    // A huge base is bounded: the search starts at 64 and finds 13, not the listed 500.
    ParseWith({{"ResizeY", "1.0"}, {"IconSizeBase", "1000"}, {"IconSize500", "1"}});
    EXPECT_EQ(Icon("left").GetWidth(), 3);
    // Even the largest int32 base stays bounded; IconSize500 and ResizeY 1.0 are still in the
    // definition from the call above.
    ParseWith({{"IconSizeBase", "2147483647"}});
    EXPECT_EQ(Icon("left").GetWidth(), 3);
    Definition().RemoveAttribute(MString("IconSize500"));
    // Restores the base of 10 and drops the oversized entry, so the check below tests only the
    // removal of the IconSize attributes.
    Definition().SetAttribute(MString("IconSizeBase"), MString("10"));

    // Without any IconSize attribute the icons keep what they held.
    Definition().RemoveAttribute(MString("IconSize10"));
    Definition().RemoveAttribute(MString("IconSize13"));
    ParseWith({{"ResizeY", "1.0"}});
    // Width 3 is what the parse at 1.4 loaded; a parse with no IconSize attribute leaves the icons
    // as they were.
    EXPECT_EQ(Icon("left").GetWidth(), 3);
}

TEST_F(MBaseStyleTest, EmptyHorizontalCollapseIconIsTheCollapseIconTurnedClockwise)
{
    base.ParseStyle(nullptr);
    const MAlphaMask& source = Icon("collapse");
    const MAlphaMask& turned = Icon("collapseh");
    ASSERT_EQ(test::Text(source.GetSize()), "(10,7)");
    ASSERT_EQ(test::Text(turned.GetSize()), "(7,10)");
    for (int32_t y = 0; y < 7; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            // Each source pixel holds 20 * x + y, so every value tells where it came from.
            ASSERT_EQ(source.GetAt(x, y), 20 * x + y);
            // A clockwise quarter turn: source column x becomes row x, and source row y lands in
            // column 6 - y, which is why 10 x 7 becomes 7 x 10.
            ASSERT_EQ(turned.GetAt(7 - 1 - y, x), source.GetAt(x, y)) << x << "," << y;
        }
}

TEST_F(MBaseStyleTest, StandardBitmapsResizeOnlyBelowOneOrFromOneAndAHalf)
{
    struct Case {
        const char *x, *y;
        const char* size;
    } cases[] = {
        {"1.4", "1.0", "(4,2)"}, {"1.5", "1.0", "(6,2)"}, {"0.9", "1.0", "(3,2)"}, {"1.0", "1.2", "(4,2)"}};
    for (const Case& c : cases) {
        ParseWith({{"ResizeX", c.x}, {"ResizeY", c.y}});
        EXPECT_EQ(test::Text(Bitmap(MStdBitmap::Yes).GetSize()), c.size) << c.x << " " << c.y;
    }
}

TEST_F(MBaseStyleTest, BitmapsReadAsTGAElseJPEGAndMissingOnesAreOneClearPixel)
{
    base.ParseStyle(nullptr);
    EXPECT_EQ(Rgba(Bitmap(MStdBitmap::Yes).GetPixel(1, 1)), "(50,100,7,200)");
    MBitmap jpeg;
    // The same JPEG is loaded independently, so the No bitmap can be compared with it in size and
    // in one pixel.
    MStdFileStream file(MString(TARNWICK_TEST_DATA "/images/colour.jpg"), MStdFileStream::ModeRead);
    jpeg.LoadJPEG(file);
    EXPECT_EQ(test::Text(Bitmap(MStdBitmap::No).GetSize()), test::Text(jpeg.GetSize()));
    EXPECT_EQ(Rgba(Bitmap(MStdBitmap::No).GetPixel(0, 0)), Rgba(jpeg.GetPixel(0, 0)));
    // The Notice bitmap has no image, so it comes back as one transparent pixel.
    EXPECT_EQ(test::Text(Bitmap(MStdBitmap::Notice).GetSize()), "(1,1)");
    EXPECT_EQ(Rgba(Bitmap(MStdBitmap::Notice).GetPixel(0, 0)), "(0,0,0,0)");

    ParseWith({{"invertbitmaps", "1"}});
    // Inverting subtracts each colour channel from 255, e.g. 50 gives 205, and keeps alpha 200.
    EXPECT_EQ(Rgba(Bitmap(MStdBitmap::Yes).GetPixel(1, 1)), "(205,155,248,200)");
}

TEST_F(MBaseStyleTest, CursorsCarryTheirItemAttributesAndIndex)
{
    base.ParseStyle(nullptr);
    MCursor* arrow = base.GetCursor(MStdCursor::Arrow, nullptr, MDrawState());
    EXPECT_EQ(arrow->GetHotX(), 1);
    EXPECT_EQ(arrow->GetHotY(), 2);
    EXPECT_EQ(arrow->GetMinAlpha(), 70);
    // Indices 1 to 13 share minimal alpha 50 and a 2 x 3 image whose blue channel is 10 times the
    // index; each cursor also carries its index under CursorIndexTag.
    for (int32_t i = 1; i < 14; ++i) {
        MCursor* cursor = base.GetCursor(MStdCursor(i), nullptr, MDrawState());
        EXPECT_EQ(cursor->GetMinAlpha(), 50) << i;
        EXPECT_EQ(test::Text(cursor->GetImage()->GetSize()), "(2,3)");
        EXPECT_EQ(Rgba(cursor->GetImage()->GetPixel(1, 2)), Rgba(MColor(40, 80, uint8_t(10 * i), 255)));
        EXPECT_EQ(cursor->GetAttachedData().Get(MBaseStyle::CursorIndexTag).GetValue(), uintptr_t(i));
    }
    // Reparsing reloads in place: the pointer stays.
    base.ParseStyle(nullptr);
    // The arrow cursor is still the same object after a second parse.
    EXPECT_EQ(base.GetCursor(MStdCursor::Arrow, nullptr, MDrawState()), arrow);
}

TEST_F(MBaseStyleTest, FontsScaleTheirSizesAndFallBack)
{
    base.ParseStyle(nullptr);
    const MFont* large3 = base.GetFont(MStdFont::Large3, nullptr, MDrawState());
    const MFont* large4 = base.GetFont(MStdFont::Large4, nullptr, MDrawState());
    // large3 is read directly from its element: height 20, width 18.
    EXPECT_EQ(large3->GetSize(), 20);
    EXPECT_EQ(large3->GetWidth(), 18);
    // No "large4": large3's element at three times its height and width.
    EXPECT_EQ(large4->GetSize(), 60);
    EXPECT_EQ(large4->GetWidth(), 56);
    EXPECT_EQ(large4->GetVerticalSpace(), 3);
    const MFont* small = base.GetFont(MStdFont::Small, nullptr, MDrawState());
    EXPECT_EQ(small->GetWidth(), 7);
    EXPECT_EQ(small->GetCharSpacing(), 1.0f);
    EXPECT_EQ(base.GetFont(MStdFont::Normal, nullptr, MDrawState())->GetWidth(), 13)
        << "width 0 means the height";

    ParseWith({{"ResizeY", "1.5"}});
    EXPECT_EQ(large3->GetSize(), 30);
    // Only ResizeY changed, so the height follows (20 times 1.5 is 30) and the width keeps 18; the
    // same large3 object shows the new size.
    EXPECT_EQ(large3->GetWidth(), 18);

    // Faces that no system has, and no font item: a substitute opens without an exception.
    MXMLItem* normal = Definition().GetSubItem(MString("fonts"))->GetSubItem(MString("normal"));
    normal->RemoveAttribute(MString("id"));
    normal->GetSubItem(MString("face"))->SetAttribute(MString("name"), MString("No Such Face Anywhere"));
    (new MXMLItem(normal, MString("face")))->SetAttribute(MString("name"), MString(""));
    base.ParseStyle(nullptr);
    EXPECT_TRUE(base.GetFont(MStdFont::Normal, nullptr, MDrawState())->IsOpen());

    // A control's upper-case flag reaches the shared font.
    ColoredControl control(int32_t(MControlType::Button));
    control.SetFlag(MControl::FlagUpperCase, true);
    EXPECT_TRUE(base.GetFont(MStdFont::Bold, &control, MDrawState())->GetUpperCase());
}

TEST_F(MBaseStyleTest, FacesWithoutNamesTryTheOtherPlatformsLucindaFirst)
{
    // A font whose family is "Lucinda Grande", beside the substitute of "Arial".
    const std::string folder = MFile::GetSystemPath(14).ToUTF8() + "/lucinda";
    std::filesystem::create_directories(folder);
    test::RunPythonScript(
        "ui/style/rename_font.py",
        {TARNWICK_TEST_DATA "/fonts/TarnwickBox-Regular.ttf", folder + "/lg.ttf", "Lucinda Grande"});
    // The rescan is needed before parsing so the newly written font can be found.
    MFont::ReScanSystemFonts();
    MXMLItem* bold = Definition().GetSubItem(MString("fonts"))->GetSubItem(MString("bold"));
    bold->RemoveAttribute(MString("id"));
    // With the id removed and the face name empty, the bold font has to be chosen by the fallback
    // search.
    bold->GetSubItem(MString("face"))->SetAttribute(MString("name"), MString(""));
    base.ParseStyle(nullptr);
    EXPECT_EQ(base.GetFont(MStdFont::Bold, nullptr, MDrawState())->GetFamily().ToUTF8(), "Lucinda Grande");
    std::filesystem::remove_all(folder);
    MFont::ReScanSystemFonts();
}

TEST_F(MBaseStyleTest, RefusedFontSizeIsRetriedAtNineTenths)
{
    // Far beyond what the engine accepts: each refusal takes a tenth off the height.
    MXMLItem* large1 = Definition().GetSubItem(MString("fonts"))->GetSubItem(MString("large1"));
    large1->SetAttribute(MString("height"), MString("100000"));
    large1->SetAttribute(MString("width"), MString("20"));
    base.ParseStyle(nullptr);
    const double height = base.GetFont(MStdFont::Large1, nullptr, MDrawState())->GetSize();
    EXPECT_LT(height, 100000);
    EXPECT_GE(height, 1);
    double expected = 100000;
    // Rebuilds the expected height: 100000 times 0.9 again and again (90000, 81000, ...) until it
    // is no more than half a pixel above what the engine accepted.
    while (expected > height + 0.5)
        expected *= 0.9;
    EXPECT_NEAR(height, expected, 1e-6) << "a power of 0.9 of the height";
}

TEST_F(MBaseStyleTest, TextShadowAlphasAreReadPerTypeAndDefaultTo100)
{
    base.ParseStyle(nullptr);
    struct Case {
        MControlType type;
        int alpha;
    } cases[] = {{MControlType::Button, 54}, {MControlType::Edit, 300 & 0xFF}, {MControlType::Menu, 100}};
    for (const Case& c : cases) {
        ColoredControl control(int32_t(c.type));
        EXPECT_EQ(base.GetTextShadowAlpha(&control), c.alpha) << int32_t(c.type);
    }
    // The missing elements are added to the definition in memory.
    EXPECT_NE(Definition().GetSubItem(MString("contentrendering"))->FindSubItem(MString("menu")), nullptr);
}

TEST_F(MBaseStyleTest, MissingRequiredElementNamesItself)
{
    const char* const paths[][2]
        = {{"defaultcontrolsizes", ""}, {"minimalcontrolsizes", ""}, {"fonts", ""},      {"fonts", "normal"},
           {"fonts", "bold"},           {"fonts", "italic"},         {"fonts", "small"}, {"fonts", "large1"},
           {"fonts", "large2"},         {"fonts", "large3"}};
    for (const auto& path : paths) {
        // Each path is removed from a freshly loaded style, so exactly one element is missing per
        // iteration.
        test::BaseStyleUnderTest style;
        test::LoadStyleFile(style, test::PackedStyle());
        // An empty second entry means the top-level element itself is removed; otherwise the named
        // child under it is.
        MXMLItem& parent
            = path[1][0] ? *style.GetResources().GetSubItem(MString(path[0])) : style.GetResources();
        const MString name(path[1][0] ? path[1] : path[0]);
        parent.RemoveSubItems(name);
        EXPECT_EQ(test::ExceptionMessage([&] { style.ParseStyle(nullptr); }),
                  "Could not find required subitem (" + name.ToUTF8() + ").");
    }
}

TEST_F(MBaseStyleTest, WithoutLibraryEveryReadFails)
{
    test::BaseStyleUnderTest style;
    const std::string message = "Style resources have not been loaded.";
    // Set to 1 beforehand so the check shows that the exception carries code 0.
    uint32_t code = 1;
    EXPECT_EQ(test::ExceptionMessage([&] { style.ParseStyle(nullptr); }, &code), message);
    EXPECT_EQ(code, 0u);
    MMemoryStream out;
    // Saving without a library fails with the same message.
    EXPECT_EQ(test::ExceptionMessage([&] { style.SaveResources(out); }), message);
}

TEST_F(MBaseStyleTest, GivenLibraryIsOwnedAndReplacesTheOldOne)
{
    // The sanitizer's leak check fails the suite if a replaced library stayed behind.
    auto* library = new MResourceLibrary;
    base.SetResources(library);
    // Giving the same library again must leave it in place, since it is read right after.
    base.SetResources(library);
    EXPECT_EQ(&base.GetResources(), library);
    // A new library replaces the old one; the leak check confirms the old one is freed.
    base.SetResources(new MResourceLibrary);
    EXPECT_NE(&base.GetResources(), library);
}

TEST_F(MBaseStyleTest, CorruptStreamKeepsTheOldLibrary)
{
    MResourceLibrary* before = &base.GetResources();
    MMemoryStream corrupt;
    // Three 32-bit words that LoadResources cannot accept; the throw must leave the current
    // library in place with its cursor entry.
    corrupt.WriteU32(0);
    corrupt.WriteU32(1000);
    corrupt.WriteU32(0);
    corrupt.Seek(0, MSeekBegin);
    EXPECT_THROW(base.LoadResources(corrupt), MException);
    EXPECT_EQ(&base.GetResources(), before);
    EXPECT_TRUE(base.GetResources().Contains(MString("cursorarrow")));

    // What SaveResources writes loads as the same library.
    MMemoryStream saved;
    base.SaveResources(saved);
    saved.Seek(0, MSeekBegin);
    test::BaseStyleUnderTest copy;
    // A second style loads the saved bytes and parses them, and its arrow cursor has the same
    // hot-spot y of 2.
    copy.LoadResources(saved);
    copy.ParseStyle(nullptr);
    EXPECT_EQ(copy.GetCursor(MStdCursor::Arrow, nullptr, MDrawState())->GetHotY(), 2);
}

TEST_F(MBaseStyleTest, StyleListNamesTheStyleFilesOfThePerUserFolderWhenTheGlobalOneCannotBeMade)
{
    namespace fs = std::filesystem;
    const fs::path global = MFile::GetSystemPath(0).ToUTF8();
    fs::remove_all(global);
    fs::create_directories(global.parent_path());
    // Removes the global styles folder and puts a file at its path, so that folder cannot be made
    // and the list falls back to the per-user folder.
    test::WriteFile(global, "in the way");
    const fs::path user = fs::path(MFile::GetSystemPath(1).ToUTF8()) / "RErodevudAzuvuv";

    MStringList list;
    base.GetStyleList(list);
    EXPECT_EQ(base.GetStylesDirectory().ToUTF8(), user.string());
    EXPECT_EQ(list.GetCount(), 0) << "an empty folder lists nothing";

    for (const char* name : {"Minimalistic.mstyle", "Blue.mstyle", "notes.txt"})
        test::WriteFile(user / name, "x");
    base.GetStyleList(list);
    // Only the two .mstyle files are listed, without their extension; notes.txt is left out and
    // Blue comes before Minimalistic.
    EXPECT_EQ(list.Join(MString(",")).ToUTF8(), "Blue,Minimalistic");
    // Removes the blocking file so that later tests can create the global folder again.
    fs::remove(global);

    // A directory set explicitly is returned exactly as given.
    base.SetStylesDirectory(MString("/somewhere"));
    EXPECT_EQ(base.GetStylesDirectory().ToUTF8(), "/somewhere");
}

} // namespace
