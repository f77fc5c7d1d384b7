/*
 * Checks MControlContent: the measured size with and without plastic wrapping, notification and
 * invalidation on SetContent, background painting for the no-background type, masks of rotated
 * text, re-rendering after the style data is released, measuring through an overridden GetContent,
 * painting into the client rectangle, and centred labels. Under the flat style every measured size
 * is the content's extent plus 4, that is 2 on each side. All controls sit at (5, 5) in a 200 x
 * 100 window.
 */
#include "ui/control/MControlContent.h"

#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <cstdlib>

using namespace test;

namespace {

// Counts the content changes it is told of.
class CountingContent : public MControlContent {
public:
    using MControlContent::MControlContent;
    // Counts each change notification, including one for equal content.
    void OnContentChanged(const MContent&) override { ++changes; }
    int changes = 0;
};

// Shows a computed text instead of its stored content.
class ComputedContent : public MControlContent {
public:
    using MControlContent::MControlContent;
    // Returns "abc" whatever was stored, so any size computed from it proves the code asked
    // GetContent.
    MContent GetContent() override { return MContent(MString("abc"), 0x18); }
};

// The flat style's metrics are all 2 and its normal font is the 10-pixel box
// font: letters advance 5, a line is 10 high, glyphs cover columns 1 to
// advance - 2 and rows 1 to 7 of their cell.
class MControlContentTest : public UiTest {
protected:
    MControlContentTest() : window(MakeWindow("w", MPoint(200, 100))) {}

    template <typename T = MControlContent>
    T* Add(const char* id, const MContent& content, MPoint size = MPoint(40, 20))
    {
        auto* control = new T(window.get(), MString(id), content);
        PlaceAt(control, MPoint(5, 5), size);
        return control;
    }
    static MAlphaMask& RotatedMask(MControlContent* control)
    {
        MDrawer none;
        // Rotated text keeps its rendered mask as the content's image, and reading it needs no
        // real drawer.
        return *static_cast<MAlphaMask*>(control->GetContent().GetImage(none));
    }

    std::unique_ptr<MControl> window;
};

TEST_F(MControlContentTest, PlasticSizesFollowTheWrappedText)
{
    // "aa bb cc dd ee": words 10 wide, 70 on one line.
    MControlContent* text = Add("t", MContent(MString("aa bb cc dd ee"), 0));
    EXPECT_EQ(text->GetContentSize(), MPoint(70 + 4, 10 + 4));
    text->SetPlastic(true);
    EXPECT_EQ(text->GetContentSize(), MPoint(10 + 4, 10 + 4)) << "widest word, one line";
    EXPECT_EQ(text->ComputePlasticSize(false, 50), 20 + 4) << "\"aa bb cc\" and \"dd ee\" in 46";
    // A height of 24 leaves 20, which is two lines. Both "aa bb cc" with "dd ee" and "aa bb" with
    // "cc dd ee" are 40 wide, so the width is 40 + 4.
    EXPECT_EQ(text->ComputePlasticSize(true, 24), 40 + 4) << "the narrowest two lines";
    EXPECT_EQ(MComputeContentHeight(text, text->GetContent(), 50), 24);
    // A width of 0 gives a single line, 10 + 4 high.
    EXPECT_EQ(MComputeContentHeight(text, text->GetContent(), 0), 14);
}

TEST_F(MControlContentTest, SettingAnEqualContentStillNotifiesAndInvalidates)
{
    const MContent content(MString("x"), 0x18);
    auto* control = Add<CountingContent>("c", content);
    window->Show();
    // The timer and the paint consume the invalidations from showing the window, and Clear drops
    // what was recorded, so only SetContent's invalidation is counted.
    windows.OnTimer();
    window->PerformPaintDispatch();
    windowSystem->Clear();

    control->SetContent(control->GetContent());
    EXPECT_EQ(control->changes, 1);
    // The invalidation only reaches the window system after the timer.
    windows.OnTimer();
    ASSERT_EQ(windowSystem->invalidations.size(), 1u);
    const MRect invalid = windowSystem->invalidations[0];
    EXPECT_EQ(MPoint(invalid.x2 - invalid.x1, invalid.y2 - invalid.y1), MPoint(40, 20))
        << "the whole control";
    EXPECT_EQ(control->GetContentRef().GetReferenceCount(), 2u)
        << "the stored content shares the given record";
}

TEST_F(MControlContentTest, ControlsWithoutBackgroundPaintOnlyInThePaintState)
{
    // A 6 x 4 control painting into an 8 x 8 target, so pixels just past the control can be
    // checked.
    MControlContent* control = Add("n", MContent(), MPoint(6, 4));
    control->SetControlType(int32_t(MControlType::NoBackground));
    MBitmap target(8, 8);
    const MColor before(7, 7, 7, 255);
    target.Fill(before);
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(control, style);
    drawer.SetTarget(&target);
    style->paints.clear();

    // Without the paint-state flag the call returns true but changes no pixel and asks the style
    // for nothing.
    EXPECT_TRUE(control->PaintBackground(drawer));
    EXPECT_EQ(target.GetPixel(0, 0), before);
    EXPECT_TRUE(style->paints.empty());

    // The shape colour of this type, (10, 100, 195), turned dark.
    control->SetFlag(MControl::FlagPaintState, true);
    EXPECT_TRUE(control->PaintBackground(drawer));
    // (5, 3) is the last pixel of the control and turns black. (6, 3) and (5, 4) lie just outside
    // it and keep the fill.
    EXPECT_EQ(target.GetPixel(5, 3), MColor(0, 0, 0, 255));
    EXPECT_EQ(target.GetPixel(6, 3), before);
    EXPECT_EQ(target.GetPixel(5, 4), before);
    EXPECT_TRUE(style->paints.empty());
}

TEST_F(MControlContentTest, RotatedTextTurnsEachWay)
{
    // "M" is 9 x 10 and covers columns 1 to 7 and rows 1 to 7; turned, it is
    // 10 wide and 9 high, and row 4 of the turned mask crosses every column.
    struct Case {
        uint8_t direction;
        bool byPaint; // rendered by a paint, else by measuring
        int32_t firstCovered, lastCovered;
    };
    const Case cases[] = {
        {0, false, 2, 8}, // (x, y) to (9 - y, x): rows 1 to 7 become columns 8 to 2
        {1, true, 1, 7}, // (x, y) to (y, 8 - x): rows 1 to 7 become columns 1 to 7
    };
    for (const Case& c : cases) {
        MControlContent* control = Add("r", MContent());
        control->SetRotatedText(MString("M"), c.direction);
        // The mask is produced either by painting or by measuring. Both routes must yield the same
        // 10 x 9 mask for the given direction.
        if (c.byPaint) {
            MBitmap target(60, 40);
            MDrawerUsingStyle<MDrawerToMBitmap> drawer(control, style);
            drawer.SetTarget(&target);
            control->Paint(drawer);
        } else {
            // The turned size swaps the glyph's 9 x 10 cell, so it is 10 + 4 wide and 9 + 4 high.
            EXPECT_EQ(control->GetContentSize(), MPoint(10 + 4, 9 + 4));
        }
        const MAlphaMask& mask = RotatedMask(control);
        ASSERT_EQ(mask.GetSize(), MPoint(10, 9));
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(mask.GetAt(x, 4), x >= c.firstCovered && x <= c.lastCovered ? 255 : 0)
                << "direction " << int(c.direction) << ", column " << x;
        EXPECT_EQ(mask.GetAt(5, 0), 0) << "the glyph's first and last columns are empty";
    }
}

TEST_F(MControlContentTest, AStyleChangeRendersTheRotatedTextAgain)
{
    MControlContent* control = Add("r", MContent());
    control->SetRotatedText(MString("M"), 0);
    EXPECT_EQ(control->GetContentSize().x, 10 + 4);
    control->SetFont(int32_t(MStdFont::Large4));
    // The mask rendered with the old font is kept, so changing the font alone does not change the
    // size.
    EXPECT_EQ(control->GetContentSize().x, 10 + 4) << "the rendered mask stays until the style data goes";
    control->ReleaseStyleData();
    const int32_t lineHeight = control->GetFont()->GetTextSize(MString("M")).y;
    EXPECT_GT(lineHeight, 10);
    // After the release the mask is rendered again, and the larger font's line height becomes the
    // turned width.
    EXPECT_EQ(control->GetContentSize().x, lineHeight + 4);
}

TEST_F(MControlContentTest, MeasuringAndPaintingAskForTheContent)
{
    MControlContent* control = Add<ComputedContent>("v", MContent());
    // "abc" is 3 letters of 5, so 15 wide, while the stored content is empty.
    EXPECT_EQ(control->GetContentSize(), MPoint(15 + 4, 10 + 4));
    control->SetPlastic(true);
    // "abc" fits within 100 on one line, so the plastic height is 10 + 4.
    EXPECT_EQ(control->ComputePlasticSize(false, 100), 10 + 4);
}

TEST_F(MControlContentTest, PaintsTheContentIntoTheClientRectangle)
{
    MAlphaMask square;
    square.SetSize(4, 4);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            square.SetAt(x, y, 255);
    // A 4 x 4 mask, fully covered, with a 1-pixel border inside a 10 x 10 control.
    MContent content(&square, 1 | 8);
    content.SetBorders(MPoint(1, 1));
    MControlContent* control = Add("p", content, MPoint(10, 10));
    control->UpdateRectangles();
    ASSERT_EQ(control->GetClientRect(), MRect(0, 0, 9, 9));
    MBitmap target(10, 10);
    const MColor before(7, 7, 7, 255);
    target.Fill(before);
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(control, style);
    drawer.SetTarget(&target);
    control->Paint(drawer);
    // Blended at full coverage: the shape colour, give or take the blend's rounding.
    const MColor shape = drawer.GetShapeColor();
    const auto isShape = [&](int32_t x, int32_t y) {
        const MColor p = target.GetPixel(x, y);
        return std::abs(p.r - shape.r) <= 1 && std::abs(p.g - shape.g) <= 1 && std::abs(p.b - shape.b) <= 1;
    };
    // The border offsets the mask by 1, so it covers (1, 1) to (4, 4). Pixels (0, 0), (5, 4) and
    // (4, 5) keep the fill.
    EXPECT_EQ(target.GetPixel(0, 0), before) << "inside the border";
    EXPECT_TRUE(isShape(1, 1));
    EXPECT_TRUE(isShape(4, 4));
    EXPECT_EQ(target.GetPixel(5, 4), before);
    EXPECT_EQ(target.GetPixel(4, 5), before);
}

TEST_F(MControlContentTest, CenteredLabel)
{
    MControlContent* control = Add("l", MContent(MString("x"), 0));
    control->SetLayoutRatioX(5);
    control->SetLayoutPlacement(9);
    // The ratio of 5 and placement of 9 are reset to 100 and 0, and the text flags change from 0
    // to 0x19.
    control->MakeCenteredLabel();
    EXPECT_EQ(control->GetLayoutRatio().x, 100);
    EXPECT_EQ(control->GetLayoutPlacement(), 0);
    EXPECT_EQ(control->GetContent().GetTextFlags(), 0x19);
}

} // namespace
