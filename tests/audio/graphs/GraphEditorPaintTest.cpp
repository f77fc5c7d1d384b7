/*
 * Paints a graph editor into a bitmap through a drawer that logs every text, then checks pixels,
 * label texts and snap positions. The fixture counts paint events and scans a row or a column of
 * the plot area, sorting each pixel into the major or minor grid colour. It also collects the
 * texts drawn below the plot. Each test sets up renderers, graphs, the mouse or the view, calls
 * PaintEditor, and compares the result with the layout that the renderer's own BuildLabels gives
 * for the same strip. Snap positions come from the last paint, so the snap checks follow a
 * PaintEditor call.
 */
#include "audio/graphs/MAxisRenderer.h"
#include "audio/graphs/MGraphEditor.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/font/MFont.h"
// Its environment keeps the font engine up for the whole program.
#include "tests/graphics/font/FontTestSupport.h"
#include "tests/audio/graphs/GraphTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gmock/gmock.h>

#include <limits>

using namespace test;
using testing::ElementsAre;

namespace {

// The flat style's drawer for the editor, logging the texts it draws with their rectangles.
class TextLoggingDrawer : public MDrawerUsingStyle<MDrawerToMBitmap> {
public:
    using MDrawerUsingStyle::MDrawerUsingStyle;
    using MDrawer::AlignedTextOut;

    // Texts in drawing order, each with its rectangle. PaintEditor makes a new drawer for every
    // paint, so this list holds only the latest paint.
    std::vector<std::pair<std::string, MRect>> texts;

    void AlignedTextOut(MFont* font, MRect rect, const MString& text, int32_t flags, MColor color,
                        MColorOp op) override
    {
        // Records the text first and then forwards the call, so the text is still painted.
        texts.emplace_back(text.ToUTF8(), rect);
        MDrawerUsingStyle::AlignedTextOut(font, rect, text, flags, color, op);
    }
};

MColor Blended(MColor color, MColor background = White, bool outline = false)
{
    // Blends through a one-pixel bitmap, so the expected colours carry the same rounding as the
    // painted ones.
    return GraphBlendedPixel(color, background, outline);
}

// A graph that sets the info text while it paints, when told to.
class InfoGraph : public MGraph {
public:
    MString text;
    void Paint(MGraphEditor* editor, MDrawer*) override
    {
        // An empty text sets nothing, which lets the test check that the info box is gone in the
        // following paint.
        if (!text.IsEmpty())
            editor->SetInfoText(text, White);
    }
};

class GraphEditorPaintTest : public GraphEditorScene {
protected:
    GraphEditorPaintTest()
    {
        // Counts the editor's PaintEvent notifications. An empty plot area must raise none.
        editor->PaintEvent.AddHandler(&paints, &PaintCounter::On);
        shape = editor->GetShapeColor();
    }
    void PaintEditor()
    {
        bitmap.SetSize(editor->GetWidth(), editor->GetHeight());
        bitmap.Fill(White);
        drawer = std::make_unique<TextLoggingDrawer>(editor, style);
        drawer->SetTarget(&bitmap);
        drawer->ResetClipRect();
        editor->Paint(*drawer);
    }
    // Grid lines met along a row (x axis) or a column (y axis) inside the plot area, by colour.
    struct Lines {
        std::vector<int32_t> major, minor;
    };
    Lines Scan(bool alongRow, int32_t at)
    {
        const MColor major = Blended(MColor(0, 0, 0, 120)), minor = Blended(MColor(0, 0, 0, 50));
        Lines lines;
        // Along a row the scan starts one pixel right of x1, skipping the left axis. Along a
        // column it stops one pixel above y2, skipping the bottom axis. Any pixel that is neither
        // grid colour nor white fails the test.
        const int32_t from = alongRow ? Plot().x1 + 1 : Plot().y1;
        const int32_t to = alongRow ? Plot().x2 : Plot().y2 - 1;
        for (int32_t i = from; i <= to; ++i) {
            const MColor c = alongRow ? bitmap.GetPixel(i, at) : bitmap.GetPixel(at, i);
            if (c == major)
                lines.major.push_back(i);
            else if (c == minor)
                lines.minor.push_back(i);
            else
                EXPECT_EQ(c, White) << "stray pixel at " << i;
        }
        return lines;
    }
    MRect BottomStrip() const
    {
        return MRect(Plot().x1, Plot().y2 + 1, Plot().x2, editor->GetClientRect().y2);
    }
    std::vector<std::string> TextsIn(const MRect& strip) const
    {
        std::vector<std::string> found;
        for (const auto& [text, rect] : drawer->texts)
            if (rect.y1 >= strip.y1 && rect.y2 <= strip.y2 + 10 && rect.x1 >= strip.x1 - 60)
                found.push_back(text);
        return found;
    }
    // The plot area made exactly this wide by resizing the editor.
    void SetPlotWidth(int32_t width)
    {
        // Grows the editor by the missing width: a plot 280 wide that should be 600 adds 320 to
        // the editor. Relayout is needed before Plot shows the new size.
        editor->SetSize(MPoint(editor->GetWidth() + width - Plot().GetWidth(), editor->GetHeight()));
        editor->Relayout();
        ASSERT_EQ(Plot().GetWidth(), width);
    }

    struct PaintCounter : MEventTarget {
        int32_t count = 0;
        // The comma expression increments the count and then returns true.
        bool On(MOnNotifyParams*) { return ++count, true; }
    } paints;
    MColor shape;
    MBitmap bitmap;
    std::unique_ptr<TextLoggingDrawer> drawer;
    // An empty renderer list, set on the axis that a test does not scan.
    MAxisRendererList noLabels;
    std::vector<std::string> log;
};

TEST_F(GraphEditorPaintTest, EmptyPlotAreaPaintsNothing)
{
    editor->SetSize(MPoint(30, 20));
    editor->Relayout();
    ASSERT_TRUE(Plot().IsEmpty());
    RecordingGraph graph(&log);
    editor->AddGraph(&graph);
    PaintEditor();
    // With an empty plot area the editor raises no paint event, no graph paints, and every pixel
    // stays white.
    EXPECT_EQ(paints.count, 0);
    EXPECT_TRUE(log.empty());
    for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
        for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
            ASSERT_EQ(bitmap.GetPixel(x, y), White) << x << "," << y;
}

TEST_F(GraphEditorPaintTest, AxisAndGridColours)
{
    editor->SetAxisRendererY(&noLabels);
    PaintEditor();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(shape, FlatStyle::TypeColor(int32_t(MControlType::Control)));
    // The axis colour is the shape colour with its alpha scaled to 150, blended onto white.
    const MColor axis = Blended(shape.WithScaledAlpha(150));
    EXPECT_EQ(bitmap.GetPixel(Plot().x1, (Plot().y1 + Plot().y2) / 2), axis) << "left axis";
    EXPECT_EQ(bitmap.GetPixel(Plot().x1 + 1, Plot().y2), axis) << "bottom axis";
    // The shape colour is bright: its opposite is black, at 120 for major lines and 50 for minor ones.
    const Lines lines = Scan(true, Plot().y1 + 3);
    EXPECT_FALSE(lines.major.empty());
    EXPECT_FALSE(lines.minor.empty());

    editor->SetFlag(MGraphEditor::FlagAxes, false);
    PaintEditor();
    EXPECT_EQ(bitmap.GetPixel(Plot().x1, Plot().y1 + 3), White) << "no axis lines without the flag";
}

TEST_F(GraphEditorPaintTest, RendererLabelsGiveMajorAndMinorLinesAndSnapPositions)
{
    MAxisRendererPercents percents(0, 100, 10);
    editor->SetAxisRendererX(&percents);
    editor->SetAxisRendererY(&noLabels);
    PaintEditor();
    MAxisRenderer::Layout layout;
    // Rebuilds the labels over the same strip and the full view from 0 to 1, so the result matches
    // what the editor painted.
    percents.BuildLabels(drawer.get(), BottomStrip(), 1, layout, 10, 0, 1);
    ASSERT_GE(layout.labels.size(), 3u);

    std::vector<int32_t> major, minor;
    std::vector<double> snap;
    // For each pair of neighbouring labels: every label but the first gives a major line and a
    // snap position, and the gap between the pair gets three minor lines at its quarters. Labels
    // at pixels 100 and 140 give minor lines at 110, 120 and 130. The last label is never the
    // first of a pair, so it adds no major line.
    for (size_t i = 0; i + 1 < layout.labels.size(); ++i) {
        const auto& a = layout.labels[i];
        const auto& b = layout.labels[i + 1];
        if (i > 0) {
            major.push_back(int32_t(a.pixel));
            snap.push_back(a.position);
        }
        const int32_t xa = int32_t(a.pixel), d = int32_t(b.pixel - xa);
        for (int32_t j = 1; j < 4; ++j)
            minor.push_back(xa + j * d / 4);
    }
    // Minor snap positions sit at quarters in value space: labels at 0.1 and 0.2 give 0.125, 0.15
    // and 0.175.
    for (size_t i = 0; i + 1 < layout.labels.size(); ++i)
        for (int32_t j = 1; j < 4; ++j)
            snap.push_back(layout.labels[i].position
                           + j * (layout.labels[i + 1].position - layout.labels[i].position) / 4);
    std::sort(major.begin(), major.end());
    std::sort(minor.begin(), minor.end());
    const Lines lines = Scan(true, Plot().y1 + 3);
    EXPECT_EQ(lines.major, major);
    EXPECT_EQ(lines.minor, minor);
    std::vector<double> painted = editor->GetSnapPositionsX();
    std::sort(painted.begin(), painted.end());
    std::sort(snap.begin(), snap.end());
    ASSERT_EQ(painted.size(), snap.size());
    for (size_t i = 0; i < snap.size(); ++i)
        EXPECT_NEAR(painted[i], snap[i], 1e-15);
    EXPECT_TRUE(editor->GetSnapPositionsY().empty());
    std::vector<std::string> texts;
    for (const auto& label : layout.labels)
        texts.push_back(label.text.GetText().ToUTF8());
    EXPECT_EQ(TextsIn(BottomStrip()), texts) << "the renderer's labels, and no default ones";

    // Zoomed in closer than a tenth, the default labels return and nothing snaps.
    SetView(0.4, 0.45, 0, 1);
    PaintEditor();
    EXPECT_TRUE(editor->GetSnapPositionsX().empty());
    EXPECT_FALSE(editor->HasSnapPositionsX());
    // The first default label below the plot is the view start, 0.4.
    EXPECT_EQ(TextsIn(BottomStrip()).front(), editor->FormatValueX(0.4).ToUTF8());
}

TEST_F(GraphEditorPaintTest, MinorLinesOptionReplacesTheSubdivisions)
{
    MAxisRendererIntegers integers(0, 0, 0);
    integers.Fill(1, 33);
    integers.minorLines = true;
    editor->SetAxisRendererX(&integers);
    editor->SetAxisRendererY(&noLabels);
    PaintEditor();
    MAxisRenderer::Layout layout;
    integers.BuildLabels(drawer.get(), BottomStrip(), 1, layout, 10, 0, 1);
    ASSERT_FALSE(layout.minorLines.empty());
    std::vector<int32_t> major, minor;
    // As before, the first and last labels give no major line. The minor pixels come from
    // layout.minorLines, where each entry's first member is the pixel.
    for (size_t i = 1; i + 1 < layout.labels.size(); ++i)
        major.push_back(int32_t(layout.labels[i].pixel));
    for (const auto& line : layout.minorLines)
        minor.push_back(int32_t(line.first));
    std::sort(minor.begin(), minor.end());
    const Lines lines = Scan(true, Plot().y1 + 3);
    EXPECT_EQ(lines.major, major);
    EXPECT_EQ(lines.minor, minor);
    // Every painted major and minor line is also a snap position.
    EXPECT_EQ(editor->GetSnapPositionsX().size(), major.size() + minor.size());

    // When every entry fits there are no minor lines at all.
    integers.Fill(1, 3);
    PaintEditor();
    EXPECT_TRUE(Scan(true, Plot().y1 + 3).minor.empty());
    // The only snap position left is 0.5.
    EXPECT_EQ(editor->GetSnapPositionsX(), (std::vector<double> {0.5}));
}

TEST_F(GraphEditorPaintTest, DefaultLabelsAndGridOfAWidePlotArea)
{
    SetPlotWidth(600);
    editor->SetAxisRendererY(&noLabels);
    PaintEditor();
    const std::vector<std::string> texts = TextsIn(BottomStrip());
    // Both ends come first in drawing order (0, then 1), followed by the interior labels from 0.1
    // on.
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[0], editor->FormatValueX(0).ToUTF8());
    EXPECT_EQ(texts[1], editor->FormatValueX(1).ToUTF8());
    EXPECT_EQ(texts[2], editor->FormatValueX(0.1).ToUTF8());
    const Lines lines = Scan(true, Plot().y1 + 3);
    // A plot 600 wide splits into 20 spans of 30 pixels and 4 divisions each, which makes 80
    // divisions and 79 interior lines. Every fourth line is major, at x1 + 30, x1 + 60 and so on,
    // giving 19 major lines.
    EXPECT_EQ(lines.major.size() + lines.minor.size(), 79u);
    ASSERT_EQ(lines.major.size(), 19u) << "every fourth line";
    for (size_t i = 0; i < lines.major.size(); ++i)
        EXPECT_EQ(lines.major[i], Plot().x1 + 30 * int32_t(i + 1));
    EXPECT_FALSE(editor->HasSnapPositionsX()) << "the default grid adds no snap positions";
}

TEST_F(GraphEditorPaintTest, YAxisFromItsRendererAndByDefault)
{
    MAxisRendererPercents percents(-100, 100, 50);
    editor->SetAxisRendererX(&noLabels);
    editor->SetAxisRendererY(&percents);
    editor->SetMinorDivisionsX(4);
    PaintEditor();
    const MRect client = editor->GetClientRect();
    MAxisRenderer::Layout layout;
    // Labels for y lie left of the plot, ending 4 pixels before x1. Running from -100 to 100 in
    // steps of 50 gives 5 labels: 3 interior major lines, plus 4 gaps with 3 minor lines each, for
    // 12 minor lines and 15 snap positions.
    percents.BuildLabels(drawer.get(), MRect(client.x1, Plot().y1, Plot().x1 - 4, Plot().y2), 2, layout, 10, 0, 1);
    ASSERT_EQ(layout.labels.size(), 5u);
    std::vector<int32_t> major;
    for (size_t i = 1; i + 1 < layout.labels.size(); ++i)
        major.push_back(int32_t(layout.labels[i].pixel));
    std::sort(major.begin(), major.end());
    const Lines lines = Scan(false, Plot().x1 + 3);
    EXPECT_EQ(lines.major, major);
    EXPECT_EQ(lines.minor.size(), 4u * 3u);
    EXPECT_EQ(editor->GetSnapPositionsY().size(), 3u + 12u);

    editor->SetAxisRendererY(nullptr);
    PaintEditor();
    const Lines defaults = Scan(false, Plot().x1 + 3);
    // The default y grid follows the same rule as the x grid: a height of 170 gives 5 spans, 20
    // divisions and 19 lines.
    const int32_t h = Plot().GetHeight(), n = (h / 30) * 4;
    EXPECT_EQ(defaults.major.size() + defaults.minor.size(), size_t(n - 1));
    EXPECT_TRUE(editor->GetSnapPositionsY().empty());
}

TEST_F(GraphEditorPaintTest, GraphsPaintFromLastToFirstSecondPassLast)
{
    OpenGLSwitchScope gl(false);
    RecordingGraph late(&log, "late"), a(&log, "a"), hidden(&log, "hidden"), layered(&log, "layered"), b(&log, "b");
    late.SetSecondPass(true);
    hidden.SetVisible(false);
    layered.SetOwnLayer(true);
    for (RecordingGraph* g : {&late, &a, &hidden, &layered, &b})
        editor->AddGraph(g);
    PaintEditor();
    // Graphs paint in the reverse order of adding. The hidden graph does not paint, the graph on
    // its own layer does not paint here with OpenGL off, and the second-pass graph paints after
    // all the others.
    EXPECT_THAT(log, ElementsAre("b:Paint", "a:Paint", "late:Paint"));
}

TEST_F(GraphEditorPaintTest, InfoBoxBesideTheMouseForOnePaint)
{
    editor->SetAxisRendererX(&noLabels);
    editor->SetAxisRendererY(&noLabels);
    InfoGraph graph;
    graph.text = MString("Info");
    editor->AddGraph(&graph);
    const MPoint size = editor->GetFont()->GetTextSize(graph.text);
    // The box is the text size plus 4 pixels in each direction.
    const int32_t w = size.x + 4, h = size.y + 4;
    const MRect& p = Plot();
    struct Case {
        const char* what;
        MPoint mouse;
        MRect box;
    };
    const MPoint middle(p.x1 + 40, (p.y1 + p.y2) / 2);
    const MPoint nearRight(p.x2 - 5, middle.y);
    const MPoint nearBottom(middle.x, p.y2 - 2);
    // The box starts 20 pixels right of the mouse and is centred on it vertically. Near the right
    // edge it flips to end 20 pixels left of the mouse, and near the bottom its lower edge is
    // pushed up to y2 - 1. With a text of 30 by 12 pixels, w is 34 and h is 16.
    const Case cases[] = {
        {"right of the mouse", middle,
         MRect(middle.x + 20, middle.y - h / 2, middle.x + 20 + w - 1, middle.y - h / 2 + h - 1)},
        {"flipped near the right edge", nearRight,
         MRect(nearRight.x - 20 - w - 1, middle.y - h / 2, nearRight.x - 20, middle.y - h / 2 + h - 1)},
        {"pushed up near the bottom", nearBottom, MRect(middle.x + 20, p.y2 - 1 - h - 1, middle.x + 20 + w - 1, p.y2 - 1)},
    };
    const MColor outline = Blended(MColor(0, 0, 0, 255), White, true);
    for (const Case& c : cases) {
        // The mouse is read from the test window system, in window coordinates.
        windowSystem->mouse = editor->ControlToWindow(c.mouse);
        PaintEditor();
        EXPECT_EQ(editor->GetInfoText().ToUTF8(), "Info") << c.what;
        const MRect& b = c.box;
        EXPECT_EQ(bitmap.GetPixel(b.x1, b.y1), outline) << c.what;
        EXPECT_EQ(bitmap.GetPixel(b.x2, b.y2), outline) << c.what;
        EXPECT_EQ(bitmap.GetPixel(b.x1 - 1, b.y1), White) << c.what;
        EXPECT_EQ(bitmap.GetPixel(b.x2 + 1, b.y2), White) << c.what;
        EXPECT_EQ(bitmap.GetPixel(b.x1, b.y1 - 1), White) << c.what;
        // The bottom axis lies under the pushed-up box, so this checks only that the pixel is not
        // the outline colour.
        EXPECT_NE(bitmap.GetPixel(b.x2, b.y2 + 1), outline) << c.what; // the axis, near the bottom
    }
    graph.text.Clear();
    PaintEditor();
    EXPECT_TRUE(editor->GetInfoText().IsEmpty());
    // The info text lasts for a single paint.
    EXPECT_EQ(bitmap.GetPixel(cases[0].box.x1, cases[0].box.y1), White) << "gone in the next paint";
}

TEST_F(GraphEditorPaintTest, RubberBandWhileSelecting)
{
    editor->SetAxisRendererX(&noLabels);
    editor->SetAxisRendererY(&noLabels);
    const MPoint a(Plot().x1 + 90, Plot().y1 + 60), b(Plot().x1 + 20, Plot().y1 + 10);
    // A left drag with Alt draws the band, here dragged up and to the left from a to b.
    Send(MSystemEvent::LeftDown, a, MKeyModifiers::Alt);
    Send(MSystemEvent::MouseMove, b, MKeyModifiers::Alt);
    PaintEditor();
    const MColor kind = style->GetColor(MStdColor::Blue, editor, editor->GetDrawState());
    MColor solid = kind;
    solid.a = 255;
    const MColor fill = Blended(kind.WithScaledAlpha(50));
    // The opaque outline is blended over the fill, not over white.
    EXPECT_EQ(bitmap.GetPixel(b.x, b.y), Blended(solid, fill, true)) << "outline at full alpha over the fill";
    EXPECT_EQ(bitmap.GetPixel(a.x, a.y), Blended(solid, fill, true));
    EXPECT_EQ(bitmap.GetPixel(b.x + 5, b.y + 5), fill);
    // Just beyond corner a the bitmap stays white.
    EXPECT_EQ(bitmap.GetPixel(a.x + 1, a.y + 1), White);
    Send(MSystemEvent::LeftUp, a, MKeyModifiers::Alt);
    PaintEditor();
    EXPECT_EQ(bitmap.GetPixel(b.x + 5, b.y + 5), White) << "no band after the release";
}

TEST_F(GraphEditorPaintTest, SnapToTheGridOfTheLastPaint)
{
    MAxisRendererPercents quarters(0, 100, 25);
    editor->SetAxisRendererX(&quarters);
    editor->SetAxisRendererY(&quarters);
    editor->SetMinorDivisionsX(1);
    EXPECT_FALSE(editor->HasSnapPositionsX());
    EXPECT_EQ(editor->SnapX(0.6), 0.6) << "before any paint";
    PaintEditor();
    ASSERT_EQ(editor->GetSnapPositionsX(), (std::vector<double> {0.25, 0.5, 0.75}));
    EXPECT_TRUE(editor->HasSnapPositionsX());
    struct Case {
        double v, snapped;
    };
    // A value snaps to the nearest of the snap positions and the ends 0 and 1. A tie goes up, so
    // 0.625 gives 0.75 and 0.125 gives 0.25. Values outside the range clamp, so -3 gives 0 and 7
    // gives 1.
    const Case cases[] = {{0.6, 0.5}, {0.625, 0.75}, {0.9, 1}, {0.1, 0}, {0.125, 0.25}, {-3, 0}, {7, 1}, {0.5, 0.5}};
    for (const Case& c : cases)
        EXPECT_EQ(editor->SnapX(c.v), c.snapped) << c.v;
    EXPECT_TRUE(editor->HasSnapPositionsY());
    // Splitting the 0.25 steps into quarters gives a spacing of 0.0625, and the nearest point to
    // 0.3 is 0.3125.
    EXPECT_EQ(editor->SnapY(0.3), 0.3125) << "y snaps to its own grid, with its four subdivisions";
}

TEST_F(GraphEditorPaintTest, FarZoomPaintsWithClampedPixels)
{
    MAxisRendererPercents percents(0, 100, 1);
    editor->SetAxisRendererX(&percents);
    const MPoint a(Plot().x1 + 10, Plot().y1 + 10), b(Plot().x2 - 10, Plot().y2 - 10);
    Send(MSystemEvent::LeftDown, a, MKeyModifiers::Alt);
    Send(MSystemEvent::MouseMove, b, MKeyModifiers::Alt);
    // A view 1e-8 wide on both axes, while a band drag is in progress.
    SetView(0.5, 0.5 + 1e-8, 0.5, 0.5 + 1e-8);
    PaintEditor();
    EXPECT_EQ(paints.count, 1);
    // The renderer's own layout at that view puts its labels far outside the int range.
    MAxisRenderer::Layout layout;
    percents.BuildLabels(drawer.get(), BottomStrip(), 1, layout, 10, 0.5, 0.5 + 1e-8);
    // The label rectangles clamp to the int32 limits, and the paint above still finishes with one
    // paint event.
    EXPECT_EQ(layout.labels.front().rect.x1, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(layout.labels.back().rect.x2, std::numeric_limits<int32_t>::max());
}

} // namespace
