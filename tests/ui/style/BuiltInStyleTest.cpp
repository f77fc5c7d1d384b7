/*
 * Checks the built-in style that the program carries as a linked resource. It tests the stored
 * bytes, and the metrics, colours, alphas, fonts, size tables, caption rows, element values,
 * resource items and cursors that a parse-only base style and a textured style read from it. The
 * fixture loads the module's resources, makes that module global, and then parses both styles; the
 * destructor clears the global module again. Element and Attribute walk the style's resource
 * library by slash-separated element names. The file tests run the packing tool on the style
 * sources: they check that its output matches the build's, that it fails and writes nothing when a
 * required attribute is missing, and that the packed file works as a style in a styles folder.
 */
#include "foundation/app/MModule.h"
#include "foundation/resources/MResourceLibrary.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "graphics/drawer/MStdNames.h"
#include "graphics/font/MFontEngine.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/ui/style/PaintLog.h"
#include "ui/style/MParseOnlyStyle.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/value/MGuiNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

using test::Rgba;

namespace {

// Reads the whole file as bytes. A missing file gives an empty string, because the stream fails
// and the iterator range is empty.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The base style's tables, open to the test.
class BuiltInStyle : public MParseOnlyStyle {
public:
    // Exposes the protected size tables by control type index. The index is not checked, so
    // callers stay below TypeCount.
    MPoint Minimal(int32_t type) const { return minimalSizes_[type]; }
    MPoint Default(int32_t type) const { return defaultSizes_[type]; }
};

class BuiltInTexturedStyle : public MTexturedStyle {
public:
    MPoint LayoutBorder(int32_t type) const { return defaultLayoutBorders_[type]; }
};

// The program's module with the linked resource block, as the application
// would start it, and the built-in style parsed from it.
class BuiltInStyleTest : public test::UiTest {
protected:
    // The order matters: the font engine starts first, then the resources load, then the module
    // becomes global. Only after that are the two styles parsed from it.
    BuiltInStyleTest()
    {
        // The application module would have started it.
        MInitFontEngine();
        MLoadGlobalResources(module);
        MSetGlobalModule(&module);
        style.ParseStyle(nullptr);
        textured.ParseStyle(nullptr);
    }
    // The global pointer is cleared because the module is a member and is destroyed with the
    // fixture.
    ~BuiltInStyleTest() override { MSetGlobalModule(nullptr); }

    MResourceLibrary& Library() { return style.GetResources(); }
    // An empty path returns the library root itself. "fonts/bold" goes down one FindSubItem per
    // name. If any step is missing, a runtime_error naming the whole path is thrown. When no slash
    // is left, find gives npos, rest becomes empty, and the loop ends.
    MXMLItem& Element(const char* path)
    {
        MXMLItem* item = &Library();
        std::string rest = path;
        while (!rest.empty()) {
            const size_t slash = rest.find('/');
            item = item->FindSubItem(MString::FromUTF8(rest.substr(0, slash)));
            if (item == nullptr)
                throw std::runtime_error(std::string("no element ") + path);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
        }
        return *item;
    }
    std::string Attribute(const char* path, const char* name)
    {
        // A missing attribute shows up as "<absent>" in a failed comparison, not as an empty
        // string.
        return Element(path).GetAttribute(MString(name), MString("<absent>")).ToUTF8();
    }

    MModule module;
    // The base style's parse alone (its tables before the elements raise the
    // sizes), and the textured style's records.
    BuiltInStyle style;
    BuiltInTexturedStyle textured;
};

} // namespace

TEST_F(BuiltInStyleTest, IsTheProgramsResourceStoredWithoutItemCompression)
{
    // The style is one resource of the module, and its bytes are stored as a whole without
    // compression.
    MResourceLibrary::Resource* resource = module.GetResources().Find(MString("mstyle"));
    ASSERT_NE(resource, nullptr);
    EXPECT_FALSE(resource->IsCompressed());
    // The stored bytes are the packed style file as the build wrote it.
    MMemoryStream* stored = resource->GetMemoryStream();
    // The stored bytes must match the packed file on disk byte for byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored->GetData()), size_t(stored->GetSize())),
              ReadBytes(TARNWICK_BUILTIN_STYLE));
    EXPECT_EQ(Library().GetName().ToUTF8(), "mstyle");
}

TEST_F(BuiltInStyleTest, MetricsBeforeAndAfterScalingAtFactorOne)
{
    // One expected value per MStdSizeNames index. At resize factor 1, the root attribute and the
    // parsed metric must be equal, so scaling changes none of them.
    const int expected[MBaseStyle::MetricCount]
        = {4, 2, 2, 0, 1, 8, 1, 0, 14, 8, 14, 8, 12, 12, 0, 4, 4, 0, 16, 16, 48, 48, 6, 6, 3, 3};
    EXPECT_EQ(style.GetResizeX(), 1.0);
    EXPECT_EQ(style.GetResizeY(), 1.0);
    for (int32_t i = 0; i < MBaseStyle::MetricCount; ++i) {
        // The default of 0 means a missing attribute fails only where the expected value is not 0.
        EXPECT_EQ(Element("").GetAttribute(MString(MStdSizeNames[i]), 0), expected[i]) << MStdSizeNames[i];
        EXPECT_EQ(style.GetMetric(i), expected[i]) << MStdSizeNames[i];
    }
}

TEST_F(BuiltInStyleTest, MainAndDerivedColours)
{
    const char* const main[] = {"(90,106,127,255)", "(0,0,0,255)", "(0,0,0,255)", "(127,76,2,255)"};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Rgba(style.GetMainColor(i)), main[i]) << i;
        // Without inversion, each effective main colour equals the defined one.
        EXPECT_EQ(Rgba(style.GetEffectiveMainColor(i)), main[i]) << i;
    }
    EXPECT_EQ(style.GetInvertColors(), 0);
    // Main colour 2 is dark, so text and shape are white (black when inverted),
    // and red, green and blue keep their full brightness.
    struct Case {
        MStdColor kind;
        const char *normal, *inverted;
    } cases[] = {
        {MStdColor::Text, "(255,255,255,255)", "(0,0,0,255)"},
        {MStdColor::Shape, "(255,255,255,255)", "(0,0,0,255)"},
        {MStdColor::Red, "(255,33,33,255)", nullptr},
        {MStdColor::Green, "(55,255,0,255)", nullptr},
        {MStdColor::Blue, "(0,105,255,255)", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rgba(style.GetStdColor(c.kind, false)), c.normal) << int32_t(c.kind);
        const MColor inverted = style.GetStdColor(c.kind, true);
        if (c.inverted) {
            EXPECT_EQ(Rgba(inverted), c.inverted) << int32_t(c.kind);
        } else {
            // For the inverted red, green and blue, only the brightest channel is checked, and it
            // must be 128.
            EXPECT_EQ(std::max({inverted.r, inverted.g, inverted.b}), 128) << int32_t(c.kind);
        }
    }
}

TEST_F(BuiltInStyleTest, StateAlphasAndTextShadows)
{
    EXPECT_FLOAT_EQ(style.GetDrawStateAlpha(MDrawState(0)), 0.1f) << "disabled";
    EXPECT_FLOAT_EQ(style.GetDrawStateAlpha(MDrawState(1 | 2 | 4 | 8)), 1.0f)
        << "focused, highlighted, clicked";
    // The disabled alpha is compared as text. The other alphas are parsed with stod, so any
    // spelling of 1 passes.
    EXPECT_EQ(Attribute("colors", "disabledalpha"), "0.1");
    for (const char* name : {"focusedalpha", "highlightedalpha", "clickedalpha"})
        EXPECT_EQ(std::stod(Attribute("colors", name)), 1.0) << name;
    // A parentless control is made for each control type, and all of them must get the same text
    // shadow alpha.
    for (int32_t type = 0; type < MBaseStyle::TypeCount; ++type) {
        MControl control(nullptr, MString("c"));
        control.SetControlType(type);
        EXPECT_EQ(style.GetTextShadowAlpha(&control), 54) << type;
    }
}

TEST_F(BuiltInStyleTest, FontsSizesAndFaces)
{
    struct Case {
        MStdFont font;
        double height, width; // as the definition gives them
        // These are the whole-pixel sizes of the font the style makes. A width of 0 in the
        // definition gives a width equal to the height (13 gives 13). Fractional widths are cut
        // down: 7.5 gives 7 and 18.9495 gives 18.
        int32_t tableHeight, tableWidth;
        const char* id;
        int bold, italic;
        float spacing;
    } cases[] = {
        {MStdFont::Normal, 13, 0, 13, 13, "fontarial", 0, 0, 0},
        {MStdFont::Bold, 13, 0, 13, 13, "fontarialbd", 1, 0, 0},
        {MStdFont::Italic, 13, 0, 13, 13, "fontariali", 0, 1, 0},
        {MStdFont::Small, 10, 7.5, 10, 7, "fontarial", 0, 0, 1.0f},
        {MStdFont::Large1, 15, 0, 15, 15, "fontarialbd", 1, 0, 0},
        {MStdFont::Large2, 17, 0, 17, 17, "fontarialbd", 1, 0, 0},
        {MStdFont::Large3, 20, 18.9495, 20, 18, "fontarialbd", 1, 0, 0},
        {MStdFont::Large4, 54, 0, 54, 54, "fontarialbd", 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The element is found under "fonts" by the font's standard name.
        const std::string name = MStdFontNames[int32_t(c.font)];
        MXMLItem& e = Element(("fonts/" + name).c_str());
        EXPECT_EQ(e.GetAttribute(MString("height"), 0.0), c.height) << name;
        EXPECT_EQ(e.GetAttribute(MString("width"), 0.0), c.width) << name;
        EXPECT_EQ(e.GetAttribute(MString("id")).ToUTF8(), c.id) << name;
        EXPECT_EQ(e.GetAttribute(MString("bold"), 0), c.bold) << name;
        EXPECT_EQ(e.GetAttribute(MString("italic"), 0), c.italic) << name;
        MXMLItem* face = e.FindSubItem(MString("face"));
        ASSERT_NE(face, nullptr) << name;
        EXPECT_EQ(face->GetAttribute(MString("name")).ToUTF8(), "Arial") << name;
        EXPECT_EQ(face->GetAttribute(MString("bold"), 0), c.bold) << name;
        EXPECT_EQ(face->GetAttribute(MString("italic"), 0), c.italic) << name;
        // No item carries a font: the faces open through the system fonts.
        EXPECT_FALSE(Library().Contains(MString(c.id))) << name;

        // The font is asked for with no control and a default draw state, so it comes straight
        // from the style's table.
        MFont* font = style.GetFont(c.font, nullptr, MDrawState());
        EXPECT_EQ(font->GetSize(), c.tableHeight) << name;
        EXPECT_EQ(font->GetWidth(), c.tableWidth) << name;
        EXPECT_FLOAT_EQ(font->GetCharSpacing(), c.spacing) << name;
        EXPECT_EQ(font->GetVerticalShift(), 0) << name;
        EXPECT_EQ(font->GetVerticalSpace(), 0) << name;
    }
}

TEST_F(BuiltInStyleTest, ControlSizeTables)
{
    // Minimal sizes the definition lists; every other one (and every default size) is 0.
    struct Case {
        MControlType type;
        MPoint minimal;
    } cases[] = {{MControlType::CheckBox, MPoint(0, 12)},
                 {MControlType::Edit, MPoint(64, 12)},
                 {MControlType::ListBox, MPoint(64, 16)},
                 {MControlType::Menu, MPoint(64, 0)},
                 {MControlType::TreeControl, MPoint(64, 16)}};
    // Each type index defaults to (0,0) unless it is listed in cases.
    for (int32_t type = 0; type < MBaseStyle::TypeCount; ++type) {
        MPoint minimal;
        for (const Case& c : cases)
            if (int32_t(c.type) == type)
                minimal = c.minimal;
        EXPECT_EQ(test::Text(style.Minimal(type)), test::Text(minimal)) << type;
        EXPECT_EQ(test::Text(style.Default(type)), "(0,0)") << type;
    }
    // Neither size element has x or y attributes on itself, so only its listed types carry sizes.
    for (const char* element : {"defaultcontrolsizes", "minimalcontrolsizes"}) {
        EXPECT_FALSE(Element(element).HasAttribute(MString("x"))) << element;
        EXPECT_FALSE(Element(element).HasAttribute(MString("y"))) << element;
    }
}

TEST_F(BuiltInStyleTest, IconSizesAndTheRootsOtherValues)
{
    // The root's own attributes: the icon size base, four icon sizes, no colour inversion, and
    // resize factors written with six decimals.
    EXPECT_EQ(Attribute("", "IconSizeBase"), "10");
    for (const char* size : {"IconSize10", "IconSize13", "IconSize17", "IconSize21"})
        EXPECT_TRUE(Element("").HasAttribute(MString(size))) << size;
    EXPECT_FALSE(Element("").HasAttribute(MString("InvertColors")));
    EXPECT_EQ(Attribute("", "invertbitmaps"), "0");
    EXPECT_EQ(Attribute("", "ResizeX"), "1.000000");
    EXPECT_EQ(Attribute("", "ResizeY"), "1.000000");
    // At factor 1 the icons are those of size 10.
    EXPECT_EQ(style.GetIcon(MStdIcon(0), nullptr, MDrawState())->GetWidth(), 10);
    EXPECT_EQ(style.GetBitmap(MStdBitmap(0), nullptr, MDrawState())->GetWidth(), 48);
}

TEST_F(BuiltInStyleTest, CaptionRows)
{
    // height, image height, top border, content top/bottom/left/right, text offset, centring, font
    struct Row {
        MControlType type;
        int32_t captionType;
        const char* values;
    } rows[] = {
        {MControlType::Window, 1, "21 21 8 1 1 8 2 1 0 bold"},
        {MControlType::Window, 2, "23 23 8 2 2 8 2 0 0 large1"},
        {MControlType::Window, 3, "27 27 8 2 2 8 2 0 0 large2"},
        {MControlType::Panel, 1, "23 23 14 3 1 7 15 0 0 bold"},
        {MControlType::Panel, 2, "25 25 14 3 1 7 15 0 0 large1"},
        {MControlType::Panel, 3, "28 28 14 3 1 7 15 0 0 large2"},
        {MControlType::Control, 1, "25 25 7 6 2 10 6 0 0 bold"},
        {MControlType::Control, 2, "27 27 7 6 2 10 6 0 0 large1"},
        {MControlType::Control, 3, "29 29 7 6 2 10 6 0 0 large2"},
        {MControlType::Edit, 1, "22 21 3 2 2 0 0 1 1 bold"},
        {MControlType::Edit, 2, "22 21 3 2 2 0 0 0 1 large1"},
        {MControlType::Edit, 3, "22 22 3 2 2 0 0 -2 1 large2"},
        {MControlType::Menu, 1, "21 21 2 2 2 8 2 1 0 bold"},
        {MControlType::Menu, 2, "23 23 2 2 1 8 2 0 0 large1"},
        {MControlType::Menu, 3, "25 25 2 2 1 8 2 0 0 large2"},
    };
    for (const Row& row : rows) {
        // One caption element for each pair of control type and caption type 1 to 3. ASSERT ends
        // the test at the first missing pair.
        const MCaptionElement* c = textured.GetCaptionElement(int32_t(row.type), row.captionType);
        ASSERT_NE(c, nullptr) << int32_t(row.type) << " " << row.captionType;
        std::string values;
        // The values are joined in the order of the comment above the rows, with centerText as 0
        // or 1 and the font's standard name last. For example, window type 1 gives "21 21 8 1 1 8
        // 2 1 0 bold".
        for (int32_t v : {c->captionHeight, c->captionImageHeight, c->topBorder, c->contentTopBorder,
                          c->contentBottomBorder, c->contentLeftBorder, c->contentRightBorder,
                          c->captionTextOffset, int32_t(c->centerText)})
            values += std::to_string(v) + " ";
        values += MStdFontNames[int32_t(c->captionFont)];
        EXPECT_EQ(values, row.values) << int32_t(row.type) << " " << row.captionType;
        EXPECT_EQ(c->captionTextColorBW, 1);
        EXPECT_EQ(c->backgroundUnderCaption, 0);
        EXPECT_EQ(c->paintHighCaption, 1);
    }
}

TEST_F(BuiltInStyleTest, ElementValues)
{
    // Borders and content offsets of the looks, and the default layout borders.
    struct Look {
        MControlType type;
        const char *border, *offset;
    } looks[] = {
        {MControlType::Window, "(6,6)", "(0,0)"},    {MControlType::Panel, "(16,14)", "(-5,-6)"},
        {MControlType::Control, "(12,12)", "(0,0)"}, {MControlType::Edit, "(3,3)", "(0,0)"},
        {MControlType::Button, "(11,6)", "(0,0)"},
    };
    for (const Look& l : looks) {
        // Border and content offset are compared as "(x,y)" text.
        EXPECT_EQ(test::Text(textured.GetLook(int32_t(l.type)).border), l.border) << int32_t(l.type);
        EXPECT_EQ(test::Text(textured.GetLook(int32_t(l.type)).contentOffset), l.offset) << int32_t(l.type);
    }
    EXPECT_EQ(test::Text(textured.LayoutBorder(int32_t(MControlType::Control))), "(2,2)");

    // Texture corners and fills of the bodies.
    struct Corner {
        // The entries hold references into textured, which is a fixture member and so outlives the
        // array.
        const MImageSet& set;
        int32_t corner;
        MBitmapFill fill, edges;
    } corners[] = {
        {textured.GetCaptionedElement(int32_t(MControlType::Panel))->image, 24, MBitmapFill::Disabled,
         MBitmapFill::Pattern},
        {textured.GetCaptionedElement(int32_t(MControlType::Control))->image, 18, MBitmapFill::Stretch,
         MBitmapFill::Stretch},
        {textured.GetButton(false).image, 12, MBitmapFill::Stretch, MBitmapFill::Stretch},
        {textured.GetCaptionedElement(int32_t(MControlType::Edit))->image, 4, MBitmapFill::Disabled,
         MBitmapFill::Stretch},
    };
    for (const Corner& c : corners) {
        const MStyleState& normal = c.set.states[MImageSet::Normal];
        // Only the first texture of the normal state is checked. An empty list ends the test
        // through ASSERT.
        ASSERT_FALSE(normal.textures.empty()) << c.corner;
        const MTextureAttributes& t = normal.textures[0]->attributes;
        EXPECT_EQ(t.hCorner, c.corner);
        EXPECT_EQ(t.vCorner, c.corner);
        EXPECT_EQ(t.fill, c.fill) << c.corner;
        EXPECT_EQ(t.hFill, c.edges) << c.corner;
        EXPECT_EQ(t.vFill, c.edges) << c.corner;
        // Every checked body has the same gradient and corner type, as the messages name them.
        EXPECT_EQ(normal.shape.gradientType, 2) << "Vertical double";
        EXPECT_EQ(normal.shape.cornerType, 0) << "Round";
    }
    EXPECT_EQ(
        textured.GetCaptionedElement(int32_t(MControlType::Menu))->image.states[MImageSet::Normal].shape.op,
        MColorOp::Copy);
    EXPECT_EQ(textured.GetCaptionedElement(int32_t(MControlType::Panel))
                  ->image.states[MImageSet::Normal]
                  .shape.inversion,
              MStyleInversion::ByParent);

    EXPECT_EQ(textured.GetCheck(false).contentSpace, 4);
    EXPECT_EQ(textured.GetCheck(true).contentSpace, 2);
    const MSliderElement& tracker = textured.GetSlider(int32_t(MControlType::Tracker));
    EXPECT_EQ(tracker.borderSize, 2);
    EXPECT_EQ(tracker.selectorOverlay, 1);
    EXPECT_EQ(tracker.enableValueButton, 1);
    EXPECT_EQ(tracker.enablePointer, 0);
    EXPECT_EQ(textured.GetSlider(int32_t(MControlType::ProgressBar)).valueBorderSize, 13);
    // Pairs of rotary type and expected x offset of its value button.
    for (const auto& [type, offset] :
         {std::pair(MControlType::Rotator, -10), std::pair(MControlType::Knob, -7)}) {
        const MRotaryElement& rotary = textured.GetRotary(int32_t(type));
        EXPECT_EQ(rotary.valueButtonOffset.x, offset) << int32_t(type);
        EXPECT_EQ(rotary.enableValueButton, 1) << int32_t(type);
        // No knob texture of its own: only the value button shows.
        EXPECT_TRUE(rotary.image.states[MImageSet::Normal].textures.empty()) << int32_t(type);
        EXPECT_FALSE(rotary.valueButton.states[MImageSet::Normal].textures.empty()) << int32_t(type);
    }
    EXPECT_EQ(textured.GetScrollBar(false).arrowSize, 10);
    EXPECT_EQ(textured.GetScrollBar(true).arrowSize, 10);
    EXPECT_EQ(textured.GetTreeCrossOffset(), 2);
    EXPECT_EQ(textured.GetCheckAlpha(), 200);
    // All three check mask states must be 8x8.
    for (int32_t state = 0; state < 3; ++state)
        EXPECT_EQ(test::Text(textured.GetCheckMask(state)->GetSize()), "(8,8)") << state;
}

TEST_F(BuiltInStyleTest, ItemsAreTheIconsMasksAndImagesTheDefinitionNames)
{
    MResourceLibrary& library = Library();
    // The library has 637 items, each compressed on its own, even though the whole resource is
    // stored uncompressed, as the first test checks.
    EXPECT_EQ(library.GetResourceCount(), 637);
    for (int32_t i = 0; i < library.GetResourceCount(); ++i)
        EXPECT_TRUE(library.GetResource(i)->IsCompressed()) << library.GetResource(i)->GetName().ToUTF8();

    // Icon ids have the form "icon<size>_<name>", for example "icon13_" followed by the icon name.
    // Each one loads as a size by size alpha mask.
    for (int32_t size : {10, 13, 17, 21})
        for (const char* name : MStdIconNames) {
            const MString id = MString::FromUTF8("icon" + std::to_string(size) + "_" + name);
            ASSERT_TRUE(library.Contains(id)) << id.ToUTF8();
            MAlphaMask mask;
            mask.Load(*library.Find(id)->GetStream());
            EXPECT_EQ(mask.GetWidth(), size) << id.ToUTF8();
            EXPECT_EQ(mask.GetHeight(), size) << id.ToUTF8();
        }

    // Every image id and mask id of the definition is an item; the 54 images
    // are the textures it names, the cursors and the standard bitmaps.
    std::set<std::string> images;
    // The iterator visits every item in the library. The set counts each image id once, however
    // many elements name it.
    MXMLItemTreeIterator it(&library);
    while (MXMLItem* item = it.Next()) {
        if (item->GetName() == MString("image") && item->HasAttribute(MString("id")))
            images.insert(item->GetAttribute().ToUTF8());
        // Each of the three mask ids of the checkbox element must be an item loading as an 8x8
        // mask.
        if (item->GetName() == MString("controlcheckbox"))
            for (const char* mask : {"iconon", "iconoff", "icongrayed"}) {
                const MString id = item->GetAttribute(MString(mask));
                EXPECT_TRUE(library.Contains(id)) << id.ToUTF8();
                MAlphaMask check;
                check.Load(*library.Find(id)->GetStream());
                EXPECT_EQ(test::Text(check.GetSize()), "(8,8)") << id.ToUTF8();
            }
    }
    for (const std::string& id : images)
        EXPECT_TRUE(library.Contains(MString::FromUTF8(id))) << id;
    EXPECT_EQ(images.size(), 35u);
    for (const char* name : MStdBitmapNames) {
        // Standard bitmap items are named "bitmap" plus the bitmap's name, and each one parses to
        // 48x48.
        EXPECT_TRUE(library.Contains(MString("bitmap") + MString(name))) << name;
        EXPECT_EQ(test::Text(
                      style.GetBitmap(MStdBitmap(MStdBitmapTable.Find(MString(name))), nullptr, MDrawState())
                          ->GetSize()),
                  "(48,48)")
            << name;
    }
    // All the groups must add up exactly to the item count: 35 + 14 + 5 + 3 + 580 = 637, the count
    // checked at the start of this test.
    EXPECT_EQ(images.size() + 14 + 5 + 3 + 580, size_t(library.GetResourceCount()));
}

TEST_F(BuiltInStyleTest, CursorHotSpotsLieInsideTheirImages)
{
    // There are 14 standard cursors, walked by index.
    for (int32_t i = 0; i < 14; ++i) {
        const std::string name = MStdCursorTable.GetName(i).ToUTF8();
        MCursor* cursor = style.GetCursor(MStdCursor(i), nullptr, MDrawState());
        ASSERT_NE(cursor->GetImage(), nullptr) << name;
        EXPECT_LT(cursor->GetHotX(), cursor->GetImage()->GetWidth()) << name;
        EXPECT_LT(cursor->GetHotY(), cursor->GetImage()->GetHeight()) << name;
        EXPECT_EQ(cursor->GetMinAlpha(), 50) << name;
        // The hot spot sits on the drawn cursor, not on empty space.
        int32_t visible = 0;
        // The 3x3 block around the hot spot is clipped to the image. For a hot spot at (0,0), only
        // (0,0), (1,0), (0,1) and (1,1) are tested, with the same alpha threshold of 50 as the
        // cursor's minimum.
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t x = cursor->GetHotX() + dx, y = cursor->GetHotY() + dy;
                if (x >= 0 && y >= 0 && x < cursor->GetImage()->GetWidth()
                    && y < cursor->GetImage()->GetHeight())
                    visible += cursor->GetImage()->GetPixel(x, y).a >= 50 ? 1 : 0;
            }
        EXPECT_GT(visible, 0) << name;
    }
}

TEST(BuiltInStyleFile, PackingTwiceGivesTheSameBytesAsTheBuild)
{
    test::TempDir dir;
    std::string previous;
    // The file is packed twice under different names. Both outputs must equal the build's file,
    // and so each other, which shows the bytes depend on neither the output name nor the run.
    // previous is empty on the first pass, so the cross-check starts with the second.
    for (const char* name : {"first.mstyle", "Minimalistic.mstyle"}) {
        const std::filesystem::path output = dir.Path() / name;
        const test::ProgramResult result
            = test::RunProgram(TARNWICK_PACK_TOOL,
                               {"style", "--textured", TARNWICK_STYLE_SOURCES "/mstyle.xml",
                                TARNWICK_STYLE_SOURCES "/items", output.string()});
        // The tool's error output is printed if it exits with an error.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string bytes = ReadBytes(output);
        EXPECT_EQ(bytes, ReadBytes(TARNWICK_BUILTIN_STYLE)) << name;
        if (!previous.empty()) {
            EXPECT_EQ(bytes, previous);
        }
        previous = bytes;
    }
}

// The build's check: the textured style's parse refuses a definition that lacks
// what it requires, and nothing is written.
TEST(BuiltInStyleFile, PackingFailsOnWhatTheTexturedStyleRequires)
{
    // The definition is read once. Each case edits a fresh copy, so only one attribute is missing
    // at a time.
    const std::string definition = ReadBytes(TARNWICK_STYLE_SOURCES "/mstyle.xml");
    struct Case {
        const char* remove; // first occurrence after `after`
        const char* after;
        const char* message;
    } cases[] = {
        {" captionheight=\"25\"", "<menu", "Could not find required attribute (captionheight)."},
        {" arrowsize=\"10\"", "<vscrollbar", "Could not find required attribute (arrowsize)."},
        {" id=\"tabsetitem\"", "<tabset", "Could not find required attribute (id)."},
        {" icongrayed=\"checkmaskgrayed\"", "<controlcheckbox",
         "Could not find required attribute (icongrayed)."},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        std::string text = definition;
        // The search for the removal starts at the named element, so the first match after that
        // element is taken. If the element is missing, both finds give npos and the ASSERT stops
        // the test.
        const size_t at = text.find(c.remove, text.find(c.after));
        ASSERT_NE(at, std::string::npos) << c.remove;
        text.erase(at, std::strlen(c.remove));
        const std::filesystem::path broken = dir.Path() / "broken.xml";
        // The temporary stream is flushed and closed at the end of this statement, before the tool
        // reads the file.
        std::ofstream(broken, std::ios::binary) << text;
        const std::filesystem::path output = dir.Path() / "broken.mstyle";
        const test::ProgramResult result = test::RunProgram(
            TARNWICK_PACK_TOOL,
            {"style", "--textured", broken.string(), TARNWICK_STYLE_SOURCES "/items", output.string()});
        EXPECT_NE(result.exitCode, 0) << c.remove;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // A failed pack must leave no output file behind.
        EXPECT_FALSE(std::filesystem::exists(output)) << c.remove;
    }
}

// The packed file is also a style file: in a styles folder as
// "Minimalistic.mstyle" it is the style that settings without a "Style" choose.
TEST(BuiltInStyleFile, WorksAsMinimalisticInAStylesFolder)
{
    MInitFontEngine();
    test::TempDir dir;
    // The built file is copied under the style name that is chosen when the settings give none.
    std::filesystem::copy_file(TARNWICK_BUILTIN_STYLE, dir.Path() / "Minimalistic.mstyle");
    MTexturedStyle style;
    style.SetStylesDirectory(MString::FromUTF8(dir.Path().string()));
    // The empty settings item has no "Style" entry, so loading it leaves the default style name.
    MXMLItem settings;
    style.LoadSettings(settings);
    // Parsing comes after the directory and settings are set, because they decide which file is
    // read. The item count of 637 then shows the copied built-in file was the one parsed.
    style.ParseStyle(nullptr);
    EXPECT_EQ(style.GetCurrentStyleName().ToUTF8(), "Minimalistic");
    EXPECT_EQ(style.GetResources().GetResourceCount(), 637);
    EXPECT_EQ(style.GetCheckAlpha(), 200);
    EXPECT_EQ(style.GetTreeCrossOffset(), 2);
}
