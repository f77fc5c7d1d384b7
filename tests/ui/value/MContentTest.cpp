/*
 * Checks MContent, a reference-counted description of text or an STML document plus an image, with
 * borders, spacing and alignment, against the fixed fonts, metrics and colours of ContentDrawer.
 * Tests cover natural and layout sizes, the width search behind GetWidthForHeight, copy-on-write
 * sharing of the record and what a copy does with owned parts, loading from XML, and painting,
 * read back as lines of the drawer's log. Text and TextAndIcon build the usual contents and Loaded
 * builds one from the attributes of a "static" item.
 */
#include "ui/value/MContent.h"

#include "foundation/xml/MXMLItem.h"
#include "graphics/stml/MSTML.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/ui/value/ContentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using test::ContentDrawer;

MContent Text(const char* text, uint8_t flags) { return MContent(MString::FromUTF8(text), flags); }

MContent TextAndIcon(const char* text, int32_t side)
{
    // The tests show side 0 puts the icon right, 1 left, 2 below, 3 above, and 4 paints nothing.
    MContent c(MString::FromUTF8(text), MStdIcon::Play);
    c.SetImageSide(side);
    return c;
}

// Expected numbers: letters and spaces advance 5, a line is 10 high; the
// drawer's metrics give x space 3, y space 4, x border 1, y border 2; the
// icon is 8 x 6 and the standard bitmap 12 x 7.
TEST(MContent, NaturalSizes)
{
    struct Case {
        const char* name;
        std::function<MContent()> make;
        MPoint size;
    };
    // Borders from the metrics count on both sides: x border 1 adds 2 to the width, y border 2
    // adds 4 to the height. Text flags 0x18 keep "ab cd" on one line, 5 characters of 5 = 25;
    // flags 0 break at the newline into two lines, the longer 10 wide.
    const Case cases[] = {
        {"empty content: no width, twice the y border", [] { return MContent(); }, MPoint(0, 4)},
        {"empty text: one line, no x border",
         [] {
             MContent c;
             // An empty text still counts as one line: 10 high plus the y borders, but no x border
             // is added.
             c.SetText(MString());
             return c;
         },
         MPoint(0, 14)},
        {"single line", [] { return Text("ab cd", 0x18); }, MPoint(25 + 2, 10 + 4)},
        {"explicit line break", [] { return Text("ab\ncd", 0); }, MPoint(10 + 2, 20 + 4)},
        {"icon left: x space between", [] { return TextAndIcon("ab cd", 1); },
         MPoint(25 + 3 + 8 + 2, 10 + 4)},
        {"icon above: y space between", [] { return TextAndIcon("ab cd", 3); },
         MPoint(25 + 2, 10 + 4 + 6 + 4)},
        {"icon below, wider than the text", [] { return TextAndIcon("a", 2); },
         MPoint(8 + 2, 10 + 4 + 6 + 4)},
        {"own spacing above the metric",
         [] {
             MContent c = TextAndIcon("ab cd", 0);
             // An own spacing above the x space metric replaces it; the next case shows a spacing
             // of 1 keeps the metric's 3.
             c.SetSpacing(7);
             return c;
         },
         MPoint(25 + 7 + 8 + 2, 14)},
        {"own spacing below the metric",
         [] {
             MContent c = TextAndIcon("ab cd", 0);
             c.SetSpacing(1);
             return c;
         },
         MPoint(25 + 3 + 8 + 2, 14)},
        {"standard bitmap beside the text",
         [] {
             MContent c = Text("ab cd", 0x18);
             // A standard bitmap sits beside the text like an icon: 12 wide with the x space
             // between.
             c.SetStdBitmap(MStdBitmap::Question);
             return c;
         },
         MPoint(25 + 3 + 12 + 2, 10 + 4)},
        {"icon only", [] { return MContent(MStdIcon::Play, 0); }, MPoint(8 + 2, 6 + 4)},
        {"own borders",
         [] {
             MContent c = Text("ab", 0x18);
             // Own borders replace the metrics on both axes: 5 per side gives 10 + 10, and y
             // border 0 leaves just the line height 10.
             c.SetBorders(MPoint(5, 0));
             return c;
         },
         MPoint(10 + 10, 10)},
        {"a missing bitmap is no image", [] { return MContent(static_cast<MBitmap*>(nullptr), 0); },
         MPoint(0, 4)},
    };
    ContentDrawer drawer;
    for (const Case& c : cases)
        EXPECT_EQ(c.make().GetSize(drawer), c.size) << c.name;
}

TEST(MContent, LayoutMeasures)
{
    enum Measure { MinimalWidth, MinimalHeight, HeightForWidth, WidthForHeight };
    struct Case {
        const char* name;
        std::function<MContent()> make;
        Measure measure;
        int32_t given;
        int32_t expected;
    };
    // "aa bb cc": words 10 wide, 40 on one line.
    const auto wrapping = [] { return Text("aa bb cc", 0); };
    // Given widths include the x borders: at 24 the inside is 22, less than "aa bb" (25), so each
    // word takes a line; at 29 the inside 27 fits "aa bb" and leaves "cc". Side by side at 40, the
    // text gets 40 - 2 - 8 - 3 = 27, two lines. WidthForHeight 24 leaves 20 inside, two lines, and
    // the narrowest width giving two lines is "aa bb" at 25.
    const Case cases[] = {
        {"minimal width is the widest word", wrapping, MinimalWidth, 0, 10 + 2},
        {"minimal width of a single line is the whole line", [] { return Text("aa bb cc", 0x18); },
         MinimalWidth, 0, 40 + 2},
        {"minimal height is one line", wrapping, MinimalHeight, 0, 10 + 4},
        {"minimal height counts explicit breaks", [] { return Text("aa\nbb", 0x18); }, MinimalHeight, 0,
         20 + 4},
        {"three lines at 22 inside", wrapping, HeightForWidth, 24, 30 + 4},
        {"two lines at 27 inside", wrapping, HeightForWidth, 29, 20 + 4},
        {"side by side: the text gets what the icon leaves", [] { return TextAndIcon("aa bb cc", 1); },
         HeightForWidth, 40, 20 + 4},
        {"stacked: icon, spacing and text", [] { return TextAndIcon("aa bb cc", 3); }, HeightForWidth, 29,
         6 + 4 + 20 + 4},
        {"no text: the image height", [] { return MContent(MStdIcon::Play, 0); }, HeightForWidth, 5, 6 + 4},
        {"narrowest width for two lines", wrapping, WidthForHeight, 24, 25 + 2},
        {"narrowest width for one line", wrapping, WidthForHeight, 14, 40 + 2},
        {"a height that never fits gives the widest line", wrapping, WidthForHeight, 3, 40 + 2},
        {"side by side adds the icon", [] { return TextAndIcon("aa bb cc", 0); }, WidthForHeight, 24,
         8 + 3 + 25 + 2},
        {"stacked leaves the icon's height to the text", [] { return TextAndIcon("aa bb cc", 2); },
         WidthForHeight, 24 + 4 + 6, 25 + 2},
        {"single line ignores the height", [] { return Text("aa bb cc", 0x18); }, WidthForHeight, 50, 40 + 2},
        {"side by side minimal width", [] { return TextAndIcon("aa bb cc", 1); }, MinimalWidth, 0,
         8 + 3 + 10 + 2},
        {"stacked minimal height", [] { return TextAndIcon("aa bb cc", 3); }, MinimalHeight, 0,
         6 + 4 + 10 + 4},
    };
    ContentDrawer drawer;
    for (const Case& c : cases) {
        // The "stacked" cases subtract the icon's 6 and the y space 4 from the height before the
        // text is fitted.
        const MContent content = c.make();
        int32_t value = 0;
        switch (c.measure) {
        case MinimalWidth:
            value = content.GetMinimalWidth(drawer);
            break;
        case MinimalHeight:
            value = content.GetMinimalHeight(drawer);
            break;
        case HeightForWidth:
            value = content.GetHeightForWidth(drawer, c.given);
            break;
        case WidthForHeight:
            value = content.GetWidthForHeight(drawer, c.given);
            break;
        }
        EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST(MContent, HeightForWidthReportsTheWidthUsed)
{
    ContentDrawer drawer;
    int32_t used = 0;
    // At 40 the content uses only 38: the two-line text's 25, the x space 3, the icon 8 and the
    // borders 2.
    EXPECT_EQ(TextAndIcon("aa bb cc", 1).GetHeightForWidth(drawer, 40, &used), 24);
    EXPECT_EQ(used, 25 + 3 + 8 + 2);
    EXPECT_EQ(TextAndIcon("aa bb cc", 3).GetHeightForWidth(drawer, 29, &used), 34);
    EXPECT_EQ(used, 25 + 2);
}

TEST(MContent, WidthSearchRunsLogarithmicallyManyLayouts)
{
    // "word " and "abc " cut to 2000 characters, 10000 pixels on one line.
    std::string text;
    for (int i = 0; text.size() < 2000; ++i)
        text += i % 7 == 0 ? "word " : "abc ";
    text.resize(2000);
    const MContent content = Text(text.c_str(), 0);
    ContentDrawer drawer;
    // The one-line width bounds the range of widths searched.
    const int32_t range = content.GetSize(drawer).x;
    const uint64_t before = MContent::GetTextLayoutCount();
    const int32_t width = content.GetWidthForHeight(drawer, 200);
    const uint64_t layouts = MContent::GetTextLayoutCount() - before;
    // A binary search over 10000 widths needs about log2(10000) ≈ 13.3 layouts; two more are
    // allowed.
    EXPECT_LE(double(layouts), std::log2(double(range)) + 2);
    // The width found fits the height; one pixel less does not.
    EXPECT_LE(content.GetHeightForWidth(drawer, width), 200);
    EXPECT_GT(content.GetHeightForWidth(drawer, width - 1), 200);
}

TEST(MContent, ChangingACopyLeavesTheOriginal)
{
    MContent original = Text("one", 0x18);
    // A copy shares the record, so the count reads 2; the first setter on the copy gives it a
    // record of its own, after which the original's count is 1.
    MContent copy = original;
    EXPECT_EQ(original.GetReferenceCount(), 2u);
    copy.SetText(MString("two"));
    copy.SetAlignment(0);
    EXPECT_EQ(original.GetText(), MString("one"));
    // The original keeps its default alignment 5.
    EXPECT_EQ(original.GetAlignment(), 5);
    EXPECT_EQ(copy.GetText(), MString("two"));
    EXPECT_EQ(original.GetReferenceCount(), 1u);
    // Assignment shares the original's record again.
    copy = original;
    EXPECT_EQ(copy.GetText(), MString("one"));
    EXPECT_EQ(original.GetReferenceCount(), 2u);
}

TEST(MContent, CopiedRecordsCopyTheDocumentAndDropOwnedUserValues)
{
    MContent original;
    original.SetSTML(MString("ab"));
    original.SetUserData(MTaggedHolder::Owned(new MObject()));
    MContent plain = Text("x", 0);
    plain.SetUserData(MTaggedHolder::Plain(uintptr_t(42)));

    MContent copy = original;
    // SetFont makes the copy detach; the copied record gets its own STML document, drops user data
    // owned by the record to empty, and keeps plain values such as 42.
    copy.SetFont(1);
    ASSERT_NE(copy.GetData().stml, nullptr);
    EXPECT_NE(copy.GetData().stml.get(), original.GetData().stml.get());
    EXPECT_EQ(copy.GetUserData().GetKind(), MTaggedHolder::KindEmpty);
    EXPECT_EQ(original.GetUserData().GetKind(), MTaggedHolder::KindOwned);

    MContent plainCopy = plain;
    plainCopy.SetFont(1);
    EXPECT_EQ(plainCopy.GetUserData().GetKind(), MTaggedHolder::KindPlain);
    EXPECT_EQ(plainCopy.GetUserData().GetValue(), 42u);
}

// A 4 x 3 bitmap that counts its destruction through the given int, so tests see when content
// releases it.
struct CountedBitmap : MBitmap {
    explicit CountedBitmap(int* deleted) : MBitmap(4, 3), deleted_(deleted) {}
    ~CountedBitmap() override { ++*deleted_; }
    int* deleted_;
};

TEST(MContent, AnOwnedBitmapLivesAsLongAsItsLastCopy)
{
    int deleted = 0;
    ContentDrawer drawer;
    {
        MContent survivor;
        {
            MContent owner;
            // The content takes ownership of the bitmap; zero borders make the blit cover the
            // painted rect exactly.
            owner.SetOwnedBitmap(std::make_unique<CountedBitmap>(&deleted));
            owner.SetBorders(MPoint(0, 0));
            // survivor shares owner's record and with it the bitmap.
            survivor = owner;
            survivor.SetImageAlpha(255); // a record of its own that shares the bitmap
            MContent other = owner;
            other.SetBitmap(&drawer.bitmap); // another image lets go of it
        }
        // owner and other are gone, yet survivor still holds the bitmap.
        EXPECT_EQ(deleted, 0);
        // The inclusive rect (0, 0, 3, 2) is the bitmap's 4 x 3. Image alpha 255 with shape alpha
        // 200: (200 + 1) * 255 >> 8 = 51255 >> 8 = 200.
        survivor.Paint(drawer, MRect(0, 0, 3, 2));
        EXPECT_EQ(drawer.Lines("BitBlt"), std::vector<std::string> {"BitBlt (0,0,3,2) (0,0) 200 1"})
            << drawer.Joined();
    }
    // The end of the last holder deletes the bitmap exactly once.
    EXPECT_EQ(deleted, 1);
}

TEST(MContent, SetSTMLClearsAllButAlignmentAndRawBorders)
{
    MContent c = TextAndIcon("ab", 0);
    c.SetAlignment(10);
    c.SetBorders(MPoint(7, 9));
    c.SetFont(3);
    // SetSTML leaves setFlags at HasSTML alone and the font at -1 and clears the text, but keeps
    // the alignment and the raw border values.
    c.SetSTML(MString("ab"));
    const MContentData& d = c.GetData();
    EXPECT_EQ(d.setFlags, MContentData::HasSTML);
    EXPECT_TRUE(d.text.IsEmpty());
    EXPECT_EQ(d.font, -1);
    EXPECT_EQ(d.alignment, 10);
    EXPECT_EQ(d.borderX, 7);
    EXPECT_EQ(d.borderY, 9);
    EXPECT_FALSE(c.IsEmpty());
    // With a document the content is neither empty nor plain text.
    EXPECT_FALSE(c.IsPlainText());
}

TEST(MContent, EmptinessAndPlainText)
{
    MContent emptyText;
    emptyText.SetText(MString());
    EXPECT_TRUE(MContent().IsEmpty());
    EXPECT_TRUE(emptyText.IsEmpty());
    // Empty text counts as empty yet is not plain text; an icon alone is not empty. Text flags 0
    // make text multi-line and 0x18 single-line; an image alone is never multi-line.
    EXPECT_FALSE(emptyText.IsPlainText());
    EXPECT_FALSE(MContent(MStdIcon::Play, 0).IsEmpty());
    EXPECT_TRUE(Text("a", 0).IsPlainText());
    EXPECT_FALSE(TextAndIcon("a", 1).IsPlainText());
    EXPECT_TRUE(Text("a", 0).IsMultiLine());
    EXPECT_FALSE(Text("a", 0x18).IsMultiLine());
    EXPECT_FALSE(MContent(MStdIcon::Play, 0).IsMultiLine());
}

MContent Loaded(std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    MXMLItem item(MString("static"));
    for (const auto& [name, value] : attributes)
        item.SetAttribute(MString::FromUTF8(name), MString::FromUTF8(value));
    MContent c;
    c.LoadXml(item);
    return c;
}

TEST(MContent, LoadXmlPrecedence)
{
    // stml wins over every other source and leaves the text empty; without it, icon wins over
    // bitmap while the text stays.
    const MContent stml = Loaded({{"stml", "ab"}, {"text", "t"}, {"icon", "play"}, {"bitmap", "question"}});
    EXPECT_EQ(stml.GetData().setFlags, MContentData::HasSTML);
    EXPECT_TRUE(stml.GetText().IsEmpty());

    const MContent icon = Loaded({{"text", "t"}, {"icon", "play"}, {"bitmap", "question"}});
    EXPECT_EQ(icon.GetText(), MString("t"));
    EXPECT_EQ(icon.GetData().imageKind, MContentData::KindStdIcon);
    EXPECT_EQ(icon.GetData().imageId, int32_t(MStdIcon::Play));

    const MContent bitmap = Loaded({{"bitmap", "question"}});
    EXPECT_EQ(bitmap.GetData().imageKind, MContentData::KindStdBitmap);
    EXPECT_EQ(bitmap.GetData().imageId, int32_t(MStdBitmap::Question));

    // Unknown icon and font names fall back to 0 rather than throwing, unlike an unknown
    // alignment.
    const MContent unknown = Loaded({{"icon", "nosuchicon"}, {"font", "nosuchfont"}});
    EXPECT_EQ(unknown.GetData().imageId, 0);
    EXPECT_EQ(unknown.GetFont(), 0);

    const MContent rest = Loaded({{"text", "ab"},
                                  {"font", "bold"},
                                  {"alignment", "right,bottom"},
                                  {"spacebetweentextandbitmap", "6"}});
    EXPECT_EQ(rest.GetFont(), 1);
    // "right,bottom" parses to 10, and an empty alignment gives 0.
    EXPECT_EQ(rest.GetAlignment(), 10);
    EXPECT_EQ(rest.GetData().spacing, 6);
    EXPECT_EQ(Loaded({{"alignment", ""}}).GetAlignment(), 0);
    EXPECT_EQ(test::ExceptionMessage([] {
                  Loaded({{"alignment", "middle"}});
              }),
              "Invalid MAlignment identifier to parse (middle).");
}

TEST(MContent, XmlBordersOverrideTheMetricsUntilSetSTML)
{
    ContentDrawer drawer;
    // Borders from XML replace the metrics: 7 per side gives 10 + 14, and y border 0 leaves the
    // line height 10.
    MContent c = Loaded({{"text", "ab"}, {"borderx", "7"}, {"bordery", "0"}});
    EXPECT_EQ(c.GetSize(drawer), MPoint(10 + 14, 10));
    // After SetSTML the size equals that of a document with metric borders, so the XML borders no
    // longer count, although SetSTML keeps the raw values.
    c.SetSTML(MString("ab"));
    const MPoint document = c.GetSize(drawer);
    MContent metricBorders;
    metricBorders.SetSTML(MString("ab"));
    EXPECT_EQ(document, metricBorders.GetSize(drawer));
    EXPECT_EQ(document.y, 10 + 4);
}

TEST(MContent, LeftTopPaintsWithoutMeasuring)
{
    ContentDrawer drawer;
    const MContent c = Text("ab", 0);
    const uint64_t before = MContent::GetTextLayoutCount();
    // With the default alignment the text gets the whole rect less the borders (1 and 2 on each
    // side), so no text layout is counted.
    c.Paint(drawer, MRect(0, 0, 99, 49));
    EXPECT_EQ(MContent::GetTextLayoutCount(), before);
    EXPECT_EQ(drawer.Lines("AlignedTextOut"),
              std::vector<std::string> {"AlignedTextOut (1,2,98,47) ab 0 1,2,3,255 1"});
}

TEST(MContent, OtherAlignmentsPlaceTheMeasuredBlock)
{
    struct Case {
        uint8_t alignment;
        const char* textRect;
    };
    // The block of "ab" is 12 x 14 with its borders; inside (0, 0, 99, 49).
    const Case cases[] = {
        {10, "(89,38,98,47)"}, // right, bottom
        {0, "(45,20,54,29)"}, // centred: (100 - 12) / 2 = 44, (50 - 14) / 2 = 18
        {1, "(1,20,98,29)"}, // left keeps the width
        {3, "(1,20,98,29)"}, // "yyy": left, centred
        {7, "(1,2,98,47)"}, // "xxx": left, top
    };
    // Right, bottom: 100 - 12 = 88 and 50 - 14 = 36, plus the borders 1 and 2, start the text at
    // (89, 38) and end it at the inside's edge.
    for (const Case& c : cases) {
        ContentDrawer drawer;
        MContent content = Text("ab", 0);
        content.SetAlignment(c.alignment);
        content.Paint(drawer, MRect(0, 0, 99, 49));
        EXPECT_EQ(
            drawer.Lines("AlignedTextOut"),
            std::vector<std::string> {std::string("AlignedTextOut ") + c.textRect + " ab 0 1,2,3,255 1"})
            << int(c.alignment);
    }
}

TEST(MContent, TextBesideItsImageOnEachSide)
{
    struct Case {
        int32_t side;
        const char* textRect;
        const char* maskRect;
    };
    // (0, 0, 59, 29) without borders; icon 8 x 6 placed left and top in its
    // rectangle; x space 3, y space 4.
    const Case cases[] = {
        {0, "(0,0,48,29)", "(52,0,59,5)"},
        {1, "(11,0,59,29)", "(0,0,7,5)"},
        {2, "(0,0,59,19)", "(0,24,7,29)"},
        {3, "(0,10,59,29)", "(0,0,7,5)"},
    };
    // The text gets what the icon and its space leave: right icon at 60 - 8 = 52, text ending at
    // 52 - 3 - 1 = 48; left text from 8 + 3 = 11; icon below at 30 - 6 = 24, text ending at 24 - 4
    // - 1 = 19; icon above, text from 6 + 4 = 10.
    for (const Case& c : cases) {
        ContentDrawer drawer;
        MContent content = TextAndIcon("ab", c.side);
        content.SetBorders(MPoint(0, 0));
        content.SetImageFlags(1 | 8);
        content.Paint(drawer, MRect(0, 0, 59, 29));
        EXPECT_EQ(
            drawer.Lines("AlignedTextOut"),
            std::vector<std::string> {std::string("AlignedTextOut ") + c.textRect + " ab 8 1,2,3,255 1"})
            << c.side;
        EXPECT_EQ(drawer.Lines("AlphaMask"),
                  std::vector<std::string> {std::string("AlphaMask ") + c.maskRect + " (0,0) 10,20,30,200 1"})
            << c.side;
    }
    ContentDrawer drawer;
    // Side 4 paints neither text nor icon.
    TextAndIcon("ab", 4).Paint(drawer, MRect(0, 0, 59, 29));
    EXPECT_TRUE(drawer.Lines("AlignedTextOut").empty());
    EXPECT_TRUE(drawer.Lines("AlphaMask").empty());
}

TEST(MContent, ImagesPaintWithScaledAlphas)
{
    // Shape alpha 200, image alpha 128: masks (200 + 1) * 128 >> 8 = 100,
    // bitmaps ((200 + 1) * 128) >> 8 = 100 as the blit's constant alpha.
    ContentDrawer drawer;
    MContent mask(MStdIcon::Play, 1 | 8);
    mask.SetImageAlpha(128);
    mask.SetBorders(MPoint(0, 0));
    mask.Paint(drawer, MRect(0, 0, 19, 19));
    EXPECT_EQ(drawer.Lines("AlphaMask"),
              std::vector<std::string> {"AlphaMask (0,0,7,5) (0,0) 10,20,30,100 1"});

    // The bitmap lands at (20 - 12, 20 - 7) = (8, 13), in the far corner of the 20 x 20 rect.
    MContent bitmap(MStdBitmap::Question, 2 | 16);
    bitmap.SetImageAlpha(128);
    bitmap.SetBorders(MPoint(0, 0));
    bitmap.Paint(drawer, MRect(0, 0, 19, 19));
    EXPECT_EQ(drawer.Lines("BitBlt"), std::vector<std::string> {"BitBlt (8,13,19,19) (0,0) 100 1"});

    MContent maskInColor(&drawer.icon, 1 | 8);
    // Mask colour kind 0 draws the mask in the drawer's text colour instead of the shape colour.
    maskInColor.SetMaskColorKind(0);
    maskInColor.SetBorders(MPoint(0, 0));
    // Clearing the log keeps the first mask's line out of this check.
    drawer.log.clear();
    maskInColor.Paint(drawer, MRect(0, 0, 19, 19));
    EXPECT_EQ(drawer.Lines("AlphaMask"), std::vector<std::string> {"AlphaMask (0,0,7,5) (0,0) 1,2,3,255 1"});
}

TEST(MContent, TextColourAndClip)
{
    ContentDrawer drawer;
    drawer.clip = MRect(0, 0, 199, 99);
    MContent c = Text("ab", 0);
    // An own text colour replaces the drawer's, and the text alpha 128 replaces its alpha.
    c.SetTextColor(MColor(40, 50, 60, 255));
    c.SetTextAlpha(128);
    c.Paint(drawer, MRect(10, 10, 29, 29));
    EXPECT_EQ(drawer.Lines("AlignedTextOut"),
              std::vector<std::string> {"AlignedTextOut (11,12,28,27) ab 0 40,50,60,128 1"});
    // Paint narrows the clip to its rect and afterwards sets back the drawer's own clip.
    EXPECT_EQ(drawer.Lines("SetClipRect"),
              (std::vector<std::string> {"SetClipRect (10,10,29,29)", "SetClipRect (0,0,199,99)"}));

    drawer.log.clear();
    drawer.clip = MRect(50, 50, 60, 60);
    // The rect lies wholly outside the clip, so no text is drawn.
    c.Paint(drawer, MRect(0, 0, 9, 9));
    EXPECT_TRUE(drawer.Lines("AlignedTextOut").empty());
}

TEST(MContent, PaintInAStateRestoresTheDrawersState)
{
    ContentDrawer drawer;
    // The colour is queried while the given state is set; afterwards the drawer is back in its own
    // state.
    Text("ab", 0).Paint(drawer, MRect(0, 0, 19, 19), MDrawState(MDrawState::Clicked));
    EXPECT_EQ(drawer.stateAtColor.GetByte(), MDrawState::Clicked);
    EXPECT_EQ(drawer.state.GetByte(), MDrawState::Enabled);
}

} // namespace
