/*
 * Tests how a splitter divides its layout area into column and row tracks separated by bars. It
 * also tests how dragging a bar or a crossing moves pixels between neighbouring tracks, and how
 * tracks are saved, restored and read from XML. DistributeSizes and DragSeparator are called
 * directly on plain track lists. The fixture tests build a splitter in a shown window with
 * MakeSplitter, size it with Layout so its layout area gets exactly the test's size, and drive the
 * pointer through Drag. Every bar takes Bar pixels, which is the metric of 4 plus 2 on each side.
 */
#include "controls/scrolling/MSplitter.h"

#include "controls/basic/MStatic.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/xml/MXMLItem.h"
#include "tests/support/ui/ControlWindowTest.h"
#include "ui/layout/MLayoutSide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace test;

namespace {

using Track = MSplitter::Track;

constexpr int32_t BarMetric = 4;           // both splitter-size metrics in this fixture
constexpr int32_t Bar = BarMetric + 2 * 2; // the metric and the bar inset on both sides

class MSplitterTest : public ControlWindowTest {
protected:
    MSplitterTest()
    {
        // Both metrics get the same value, so one Bar width serves columns and rows.
        style->metrics[22] = BarMetric;
        style->metrics[23] = BarMetric;
    }
    // A free splitter (sized by the test, not by a layout) in a window of the size, with a grid of plain
    // cell controls.
    MSplitter* MakeSplitter(MPoint window, MPoint grid)
    {
        // Replaces host, so a second MakeSplitter in a test drops the earlier window.
        host = MakeWindow("host", window);
        auto* splitter = new MSplitter(host.get(), MString("splitter"));
        splitter->SetLayoutBorder(MPoint(0, 0));
        splitter->SetGridSize(grid);
        for (int32_t row = 0; row < grid.y; ++row)
            for (int32_t column = 0; column < grid.x; ++column)
                splitter->SetCellControl(MPoint(column, row), Cell(splitter, 10, 10));
        ShowWindow(host.get());
        return splitter;
    }
    static MControl* Cell(MControl* parent, int32_t minWidth, int32_t minHeight)
    {
        auto* cell = new MControl(parent, MString());
        cell->SetLayoutBorder(MPoint(0, 0));
        cell->SetMinClientSizeX(minWidth);
        cell->SetMinClientSizeY(minHeight);
        return cell;
    }
    // Lays the splitter out with a layout area (where the tracks lie) of the size: once to learn the
    // style's inset, then again from the same track sizes.
    static void Layout(MSplitter* splitter, MPoint area)
    {
        // Copied first because the first pass redistributes the tracks. Without restoring them,
        // the second pass would start from the first pass's sizes instead of the test's weights.
        const std::vector<Track> columns = splitter->GetColumns(), rows = splitter->GetRows();
        splitter->SetSize(area);
        splitter->UpdateRectanglesRecursive();
        // The inset is what the splitter's own frame takes from its size. Adding it back makes the
        // layout area exactly area.
        const MPoint inset = area - splitter->GetLayoutArea().GetSize();
        splitter->Columns() = columns;
        splitter->Rows() = rows;
        splitter->SetSize(area + inset);
        splitter->UpdateRectanglesRecursive();
    }
    static std::vector<double> Sizes(const std::vector<Track>& tracks)
    {
        std::vector<double> sizes;
        for (const Track& track : tracks)
            sizes.push_back(track.size);
        return sizes;
    }
    // Press, moves and release through the window's routing (the press captures the mouse).
    void Drag(MSplitter* splitter, MPoint from, std::initializer_list<MPoint> path)
    {
        Press(splitter, from);
        for (MPoint point : path)
            Move(splitter, point);
        // An empty path releases where the press happened.
        Release(splitter, path.size() ? *(path.end() - 1) : from);
    }

    std::unique_ptr<MControl> host;
};

TEST(MSplitterDistribute, SharesPixelsByWeightMinimumAndEvenly)
{
    struct Case {
        const char* name;
        std::vector<Track> tracks;
        int32_t pixels;
        std::vector<double> sizes;
    };
    // Each track is size, minimum and stretch. Stretching tracks share the pixels in proportion to
    // their size: 801 * 100 / 400 = 200.25. Fixed tracks keep their minimum. With no stretching
    // track, 10 pixels split into whole shares of 3, 3 and 4, with the remainder going to the
    // last.
    const Case cases[] = {
        {"weights 100 and 300", {{100, 1, true}, {300, 1, true}}, 801, {200.25, 600.75}},
        {"a fixed track keeps its minimum", {{100, 40, false}, {100, 1, true}}, 500, {40, 460}},
        {"no stretching track: even integer shares", {{5, 1, false}, {5, 1, false}, {5, 1, false}}, 10, {3, 3, 4}},
        // 45.87 and 454.13 by weight; the second gives the 54 whole pixels the first lacks.
        {"a minimum repaired from the others", {{10, 100, true}, {990, 1, true}}, 500, {100, 500.0 * 990 / 1090 - 54}},
        {"no pixels: nothing changes", {{7, 1, true}, {9, 1, true}}, 0, {7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Track> tracks = c.tracks;
        // Works on the list in place. In the fourth case the first weight is the minimum 100
        // rather than the size 10, as 500 * 100 / 1090 = 45.87 shows.
        MSplitter::DistributeSizes(c.pixels, tracks);
        ASSERT_EQ(tracks.size(), c.sizes.size());
        for (size_t i = 0; i < tracks.size(); ++i)
            EXPECT_DOUBLE_EQ(tracks[i].size, c.sizes[i]) << i;
    }
}

TEST(MSplitterDistribute, DragStopsAtTheNeighboursMinimumKeepingTheSum)
{
    // Minimums are 20, 30 and 20, and the bar is 8 pixels. The position names where track 1 ends,
    // measured from the start of track 0.
    std::vector<Track> tracks = {{100, 20, true}, {100, 30, true}, {100, 20, true}};
    // Separator 1 starts after track 0 and one bar of 8: position 108 + 195 is beyond what track 2 allows.
    MSplitter::DragSeparator(108 + 195, 1, 8, tracks);
    // Track 1 would be 195, leaving track 2 with 5, below its 20. So track 1 stops at 180 and
    // track 2 holds 20, still 200 together.
    EXPECT_EQ((std::vector<double> {tracks[0].size, tracks[1].size, tracks[2].size}),
              (std::vector<double> {100, 180, 20}));
    // Track 1 would be 5, below its minimum of 30.
    MSplitter::DragSeparator(108 + 5, 1, 8, tracks);
    EXPECT_EQ(tracks[1].size, 30) << "the lower bound wins";
    EXPECT_EQ(tracks[2].size, 170);
    EXPECT_EQ(tracks[0].size, 100) << "other tracks do not move";
}

TEST_F(MSplitterTest, LaysCellsOutAfterTheBarsAndPlacesEveryControl)
{
    MSplitter* splitter = MakeSplitter(MPoint(801 + Bar, 300), MPoint(2, 1));
    // Setting the same cell again makes the splitter read the new layout ratio as the column's
    // weight.
    splitter->GetCellControl(MPoint(0, 0))->SetLayoutRatioX(100);
    splitter->SetCellControl(MPoint(0, 0), splitter->GetCellControl(MPoint(0, 0)));
    splitter->GetCellControl(MPoint(1, 0))->SetLayoutRatioX(300);
    splitter->SetCellControl(MPoint(1, 0), splitter->GetCellControl(MPoint(1, 0)));
    EXPECT_EQ(Sizes(splitter->GetColumns()), (std::vector<double> {100, 300})) << "the layout ratios as weights";
    // 801 pixels remain after the one bar and split 1 : 3 into 200.25 and 600.75.
    Layout(splitter, MPoint(801 + Bar, 300));
    EXPECT_EQ(Sizes(splitter->GetColumns()), (std::vector<double> {200.25, 600.75}));
    MControl* left = splitter->GetCellControl(MPoint(0, 0));
    MControl* right = splitter->GetCellControl(MPoint(1, 0));
    // On pixels, 200.25 gives columns 0..199 inclusive, and the right cell starts past the bar.
    EXPECT_EQ(left->GetBoundsInParent(), MRect(0, 0, 199, 299));
    EXPECT_EQ(right->GetBoundsInParent().x1, 200 + Bar);
    EXPECT_EQ(right->GetBoundsInParent().x2, 200 + Bar + 600 - 1);

    // A column whose cells do not stretch lays out at its minimum: the largest cell minimum + 1.
    left->SetMinClientSizeX(40);
    // Its only cell no longer stretches, so column 0 becomes fixed. RecomputeSizes brings in the
    // new minimum of 40 before the layout.
    splitter->SetCellStretch(MPoint(0, 0), false);
    EXPECT_FALSE(splitter->GetColumns()[0].stretch);
    EXPECT_TRUE(splitter->GetRows()[0].stretch) << "the row still has a stretching cell";
    splitter->RecomputeSizes();
    Layout(splitter, MPoint(801 + Bar, 300));
    const int32_t minimum = left->GetMinimalSize().x + 1;
    EXPECT_EQ(splitter->GetColumns()[0].size, minimum);
    EXPECT_EQ(splitter->GetColumns()[0].minimum, minimum);
    // The stretching column takes the rest of the 801 pixels.
    EXPECT_EQ(splitter->GetColumns()[1].size, 801 - minimum);
}

TEST_F(MSplitterTest, DraggingABarKeepsTheGrabOffsetAndTheNeighboursSum)
{
    // Two bars in 300 + 2 * Bar leave 100 pixels per column, so the first bar covers 100..107.
    MSplitter* splitter = MakeSplitter(MPoint(300 + 2 * Bar, 100), MPoint(3, 1));
    Layout(splitter, MPoint(300 + 2 * Bar, 100));
    ASSERT_EQ(Sizes(splitter->GetColumns()), (std::vector<double> {100, 100, 100}));
    // Grabbed 3 pixels into the first bar (at 100) and moved by 30.
    int32_t column = -1, row = -1;
    splitter->HitTestSeparator(MPoint(103, 50), column, row, false);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, -1);
    // The grab offset of 3 stays, so the bar start goes to 130. Column 0 gains 30, and column 1
    // gives them up.
    Drag(splitter, MPoint(103, 50), {MPoint(120, 50), MPoint(133, 50)});
    EXPECT_EQ(Sizes(splitter->GetColumns()), (std::vector<double> {130, 70, 100}));
    EXPECT_EQ(splitter->GetDraggedColumn(), -1) << "the release ends the drag";
    EXPECT_EQ(splitter->GetCellControl(MPoint(1, 0))->GetBoundsInParent().x1, 130 + Bar) << "re-laid out";

    // Far beyond the neighbour: it keeps its minimum, the third column does not move.
    const double third = splitter->GetColumns()[2].size;
    // Pressed at 130, the bar's new start.
    Drag(splitter, MPoint(130, 50), {MPoint(1000, 50)});
    const std::vector<Track>& tracks = splitter->GetColumns();
    EXPECT_EQ(tracks[1].size, tracks[1].minimum);
    // The first two columns still share their 200 pixels.
    EXPECT_EQ(tracks[0].size + tracks[1].size, 200);
    EXPECT_EQ(tracks[2].size, third);
}

TEST_F(MSplitterTest, ACrossingDragsBothAndTheCursorTellsTheBars)
{
    // In the 2 by 2 grid, the column bar and the row bar both cover 100..107 and cross there.
    MSplitter* splitter = MakeSplitter(MPoint(200 + Bar, 200 + Bar), MPoint(2, 2));
    Layout(splitter, MPoint(200 + Bar, 200 + Bar));
    MCursor* cursor = nullptr;
    // The cursor shows which bars lie under the point: both, the column bar only, or the row bar
    // only.
    EXPECT_EQ(splitter->GetCursor(MPoint(101, 101), cursor), MStdCursor::Size);
    EXPECT_EQ(splitter->GetCursor(MPoint(101, 20), cursor), MStdCursor::ArrowLR);
    EXPECT_EQ(splitter->GetCursor(MPoint(20, 101), cursor), MStdCursor::ArrowUD);

    Press(splitter, MPoint(101, 101));
    EXPECT_EQ(splitter->GetDraggedColumn(), 0);
    EXPECT_EQ(splitter->GetDraggedRow(), 0);
    EXPECT_EQ(splitter->GetCursor(MPoint(5, 5), cursor), MStdCursor::Size) << "the drag decides";
    // Moved by (-40, 40) from a grab 1 pixel into both bars. The column bar start goes to 60 and
    // the row bar start to 140.
    Move(splitter, MPoint(61, 141));
    Release(splitter, MPoint(61, 141));
    EXPECT_EQ(Sizes(splitter->GetColumns()), (std::vector<double> {60, 140}));
    EXPECT_EQ(Sizes(splitter->GetRows()), (std::vector<double> {140, 60}));
}

TEST_F(MSplitterTest, AnOffsetFrameStillHitsItsBars)
{
    host = MakeWindow("host", MPoint(400, 200));
    auto* splitter = new MSplitter(host.get(), MString("splitter"));
    // A side strip inside the splitter moves its layout area away from (0, 0).
    auto* strip = new MStatic(splitter, MString("strip"), MContent(MString("side"), 0x18), false);
    strip->SetMinClientSizeX(50);
    (new MLayoutLeft(splitter))->AddControl(strip);
    splitter->SetGridSize(MPoint(2, 1));
    splitter->SetCellControl(MPoint(0, 0), Cell(splitter, 10, 10));
    splitter->SetCellControl(MPoint(1, 0), Cell(splitter, 10, 10));
    ShowWindow(host.get());
    splitter->RecomputeSizes();
    Layout(splitter, MPoint(400, 200));
    const MRect area = splitter->GetLayoutArea();
    ASSERT_GT(area.x1, 40) << area.x1 << " " << area.y1 << " " << strip->GetBoundsInParent().x2;
    const int32_t first = int32_t(splitter->GetColumns()[0].size);
    EXPECT_EQ(splitter->GetCellControl(MPoint(0, 0))->GetBoundsInParent().x1, area.x1);
    EXPECT_EQ(splitter->GetCellControl(MPoint(1, 0))->GetBoundsInParent().x1, area.x1 + first + Bar);
    int32_t column = -1, row = -1;
    // Hit tests are measured from the area's origin: the bar starts right after column 0, at
    // area.x1 + first.
    splitter->HitTestSeparator(MPoint(area.x1 + first, area.y1 + 5), column, row, false);
    EXPECT_EQ(column, 0);
    splitter->HitTestSeparator(MPoint(area.x1 + first - 1, area.y1 + 5), column, row, false);
    EXPECT_EQ(column, -1) << "the cell's last pixel";
    splitter->HitTestSeparator(MPoint(first + 1, area.y1 + 5), column, row, false);
    EXPECT_EQ(column, -1) << "where the bar would be when measured from 0";
    // A drag measures from the same origin: grabbed at the bar's start, moved by 10.
    Drag(splitter, MPoint(area.x1 + first, area.y1 + 5), {MPoint(area.x1 + first + 10, area.y1 + 5)});
    EXPECT_EQ(int32_t(splitter->GetColumns()[0].size), first + 10);
}

TEST_F(MSplitterTest, SavesRowsAndColumnsAndRestoresThemAsWeights)
{
    MSplitter* splitter = MakeSplitter(MPoint(300, 300), MPoint(3, 2));
    Layout(splitter, MPoint(300, 300));
    MXMLItem state(nullptr, MString("state"));
    // Each track gets one attribute named by its axis and index.
    splitter->SaveState(state);
    std::vector<std::string> names;
    for (int32_t i = 0; i < state.GetAttributeCount(); ++i)
        names.push_back(state.GetAttributeAt(i).GetName().ToUTF8());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> {"columns0", "columns1", "columns2", "row0", "row1"}));

    MSplitter* two = MakeSplitter(MPoint(400 + Bar, 100), MPoint(2, 1));
    MXMLItem saved(nullptr, MString("state"));
    saved.SetAttribute(MString("columns0"), 250.0);
    saved.SetAttribute(MString("columns1"), 750.0);
    // Loaded sizes are taken as they are. The next layout treats them as weights and shares 400
    // pixels 250 : 750.
    two->LoadState(saved);
    EXPECT_EQ(Sizes(two->GetColumns()), (std::vector<double> {250, 750}));
    Layout(two, MPoint(400 + Bar, 100));
    EXPECT_EQ(Sizes(two->GetColumns()), (std::vector<double> {100, 300})) << "shared 1 : 3";
}

// A state file edited by hand: sizes a track cannot have keep the track's own,
// also in a splitter that has no pixels to share (where sizes are used as they are).
TEST_F(MSplitterTest, SavedSizesATrackCannotHaveAreIgnored)
{
    // Infinite, oversized and negative values leave each track at 100, the size it had, while 0,
    // 16777216 and 250 are taken. 2e9 is kept out although it fits an int.
    const struct {
        const char* text;
        double size;
    } cases[] = {{"1e999", 100}, {"-1e999", 100}, {"5e9", 100},           {"2e9", 100},
                 {"-1", 100},    {"0", 0},        {"16777216", 16777216}, {"250", 250}};
    for (const auto& c : cases) {
        MSplitter* splitter = MakeSplitter(MPoint(300, 100), MPoint(2, 2));
        MXMLItem saved(nullptr, MString("state"));
        for (const char* key : {"columns0", "columns1", "row0", "row1"})
            saved.SetAttribute(MString(key), MString(c.text));
        splitter->LoadState(saved);
        EXPECT_EQ(Sizes(splitter->GetColumns()), (std::vector<double> {c.size, c.size})) << c.text;
        EXPECT_EQ(Sizes(splitter->GetRows()), (std::vector<double> {c.size, c.size})) << c.text;
        // A zero size leaves no pixels to share, so the layout keeps the loaded sizes.
        splitter->SetSize(MPoint(0, 0));
        splitter->UpdateRectanglesRecursive();
        EXPECT_EQ(Sizes(splitter->GetColumns()), (std::vector<double> {c.size, c.size}))
            << "no pixels to share";
    }
}

TEST_F(MSplitterTest, XmlFillsCellsRowByRowFitAndGrowthAxes)
{
    host = MakeWindow("host", MPoint(300, 300));
    std::string xml = "<doc><splitter id='s' columns='2' rows='2' background='1'>"
                      "<static id='a'/><static id='b'/><static id='c'/></splitter></doc>";
    std::replace(xml.begin(), xml.end(), '\'', '"');
    MXMLItem document(nullptr, MString("doc"));
    MMemoryStream stream(xml.data(), int32_t(xml.size()));
    document.LoadFromStream(stream);
    // The splitter fills its cells from its XML children in row order: a and b on the first row, c
    // on the second, and the last cell stays empty.
    host->LoadXmlChildren(document, false);
    auto* splitter = dynamic_cast<MSplitter*>(host->GetChildren().front());
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->GetControlType(), int32_t(MControlType::Control)) << "background";
    EXPECT_EQ(splitter->GetGridSize(), MPoint(2, 2));
    const auto id = [&](int32_t column, int32_t row) {
        MControl* control = splitter->GetCellControl(MPoint(column, row));
        return control ? control->GetId().ToUTF8() : std::string("-");
    };
    EXPECT_EQ(id(0, 0) + id(1, 0) + id(0, 1) + id(1, 1), "abc-");

    MControl* a = splitter->GetCellControl(MPoint(0, 0));
    a->SetMinClientSizeX(70);
    a->SetLayoutBorder(MPoint(3, 2));
    a->RecomputeSizes();
    // Sizes the cell's column and row to the control's minimal size plus its border on both sides:
    // 2 * 3 across and 2 * 2 down.
    splitter->FitCellToControl(a);
    EXPECT_EQ(splitter->GetColumns()[0].size, a->GetMinimalSize().x + 6);
    EXPECT_EQ(splitter->GetRows()[0].size, a->GetMinimalSize().y + 4);

    // With every ratio zero, no axis grows. GetGrowAxes then reports 1 for a ratio along x and
    // adds 2 for one along y.
    for (int32_t column = 0; column < 2; ++column)
        for (int32_t row = 0; row < 2; ++row)
            if (MControl* control = splitter->GetCellControl(MPoint(column, row)))
                control->SetLayoutRatio(MPoint(0, 0));
    EXPECT_EQ(splitter->GetGrowAxes(), 0);
    splitter->GetCellControl(MPoint(1, 0))->SetLayoutRatioX(10);
    EXPECT_EQ(splitter->GetGrowAxes(), 1);
    splitter->GetCellControl(MPoint(0, 1))->SetLayoutRatioY(10);
    EXPECT_EQ(splitter->GetGrowAxes(), 3);
    splitter->GetCellControl(MPoint(0, 1))->SetVisible(false);
    EXPECT_EQ(splitter->GetGrowAxes(), 1) << "hidden cells do not count";
}

} // namespace
