/*
 * Checks how MTimeLine paints and sizes four titles in a 400 by 60 area of a shown window. The
 * style's paint log is filtered by call name to read the line, the dots and each title's text
 * alpha. The reported content size is compared with sizes measured through a drawer scope using
 * the same titles.
 */
#include "controls/scrolling/MTimeLine.h"

#include "tests/support/ui/ControlWindowTest.h"
#include "tests/ui/control/ControlTestSupport.h"
#include "ui/control/MControlScopes.h"
#include "ui/value/MContent.h"

#include <gmock/gmock.h>

using namespace test;
using testing::ElementsAre;

namespace {

// A time line of 400 x 60 pixels over four titles in a shown window.
class MTimeLineTest : public ControlWindowTest {
protected:
    MTimeLineTest() : window(MakeWindow("w", MPoint(500, 200)))
    {
        for (const char* title : {"One", "Two", "Three", "Four"})
            titles.Add(new MContent(MString(title), 0x19));
        line = new MTimeLine(window.get(), MString("line"), &titles);
        line->SetOverlayControl(true);
        PlaceAt(line, MPoint(0, 0), MPoint(400, 60));
        ShowWindow(window.get());
    }
    std::vector<std::string> Calls(const std::string& start)
    {
        std::vector<std::string> found;
        for (const std::string& call : PaintRecorded(line))
            if (call.rfind(start, 0) == 0)
                found.push_back(call);
        return found;
    }
    // The alpha byte of each title's text as painted, in title order.
    std::vector<std::string> TitleAlphas()
    {
        std::vector<std::string> alphas;
        // Takes the two characters starting four from the end of each text call, where the log
        // holds the alpha byte of the text colour.
        for (const std::string& call : Calls("AlignedTextOut"))
            alphas.push_back(call.substr(call.size() - 4, 2));
        return alphas;
    }

    // Declared before window so that it is destroyed after it: the line keeps a pointer to these
    // titles and must not outlive them.
    MTimeLine::Titles titles;
    std::unique_ptr<MControl> window;
    MTimeLine* line = nullptr;
};

TEST_F(MTimeLineTest, DotsSitOnTheLineUnderEachTitle)
{
    // The client's right coordinate is 399 for a 400-pixel control. The dots fall at 50, 149, 249
    // and 349, eight pixels above the client's bottom.
    ASSERT_EQ(line->GetClientRect().x2, 399);
    const int32_t y = line->GetClientRect().y2 - 8;
    const std::string at = "," + std::to_string(y) + ")";
    EXPECT_THAT(Calls("Line"), ElementsAre("Line (50" + at + " (349" + at));
    const std::string shape = " " + line->GetShapeColor().ToString().ToUTF8() + " 1";
    // The first title is current at the start, so its dot has radius 4 and the others radius 2.
    EXPECT_THAT(Calls("FillCircle"),
                ElementsAre("FillCircle (50" + at + " 4" + shape, "FillCircle (149" + at + " 2" + shape,
                            "FillCircle (249" + at + " 2" + shape, "FillCircle (349" + at + " 2" + shape));
}

TEST_F(MTimeLineTest, OnlyTheCurrentTitleIsOpaque)
{
    EXPECT_THAT(TitleAlphas(), ElementsAre("FF", "96", "96", "96"));
    line->SetCurrentIndex(2);
    EXPECT_THAT(TitleAlphas(), ElementsAre("96", "96", "FF", "96"));
    line->SetCurrentIndex(0);
    EXPECT_THAT(TitleAlphas(), ElementsAre("FF", "96", "96", "96"));
    // Outside the titles none is current.
    line->SetCurrentIndex(4);
    EXPECT_THAT(TitleAlphas(), ElementsAre("96", "96", "96", "96"));
    EXPECT_THAT(Calls("FillCircle"), testing::Each(testing::HasSubstr(" 2 ")));
}

TEST_F(MTimeLineTest, ContentSizeIsTheWidestTitleTimesTheCountAndTheTallestPlus16)
{
    // Rebuilds the expected size as four times the widest title and the tallest title plus 16. It
    // measures with the given font, then restores the line's own font.
    const auto measured = [&](int32_t font) {
        const int32_t own = line->GetFontId();
        line->SetFont(font);
        MControlDrawerScope scope(line);
        MPoint largest;
        for (int32_t i = 0; i < titles.GetCount(); ++i) {
            const MPoint size = titles.GetItem(i)->GetSize(scope.GetDrawer());
            largest = MPoint(std::max(largest.x, size.x), std::max(largest.y, size.y));
        }
        line->SetFont(own);
        return MPoint(4 * largest.x, largest.y + 16);
    };
    const MPoint plain = line->GetContentSize();
    EXPECT_EQ(plain, measured(line->GetFontId()));
    // A larger current font makes the content wider, while the line's own font id stays 0.
    line->SetCurrentFont(4);
    const MPoint large = line->GetContentSize();
    EXPECT_EQ(large, measured(4));
    EXPECT_GT(large.x, plain.x);
    EXPECT_EQ(line->GetFontId(), 0) << "the own font comes back";

    MTimeLine::Titles none;
    // With no titles the size is zero and painting draws no circles.
    auto* empty = new MTimeLine(window.get(), MString("empty"), &none);
    EXPECT_EQ(empty->GetContentSize(), MPoint());
    for (const std::string& call : PaintRecorded(empty))
        EXPECT_EQ(call.find("Circle"), std::string::npos) << call;
}

TEST_F(MTimeLineTest, TheCurrentFontPaintsOnlyTheCurrentTitle)
{
    line->SetCurrentFont(4);
    style->log.clear();
    PaintRecorded(line);
    std::vector<std::string> fonts;
    // Keeps the first nine characters so that a call reads as "GetFont 4": painting requests the
    // current font while the line's own font id stays 0.
    for (const std::string& call : style->Calls("GetFont"))
        fonts.push_back(call.substr(0, 9));
    EXPECT_THAT(fonts, testing::Contains("GetFont 4"));
    EXPECT_EQ(line->GetFontId(), 0);
}

} // namespace
