/*
 * Tests the graph base on its own and inside an editor: colour from own colour or style colour
 * scaled by opacity, the default flags and range, value-to-pixel transforms and their clamping,
 * the overlay painter, and how a graph and its editor detach when either is deleted. MGraphPixel
 * and MGraphRoundedPixel convert double pixels to int32_t with a fallback for non-finite input.
 * The editor cases use the same test scene as the editor tests, so Plot() is the editor's plot
 * area and SetView sets its view fractions.
 */
#include "audio/graphs/MGraph.h"

#include "audio/graphs/MGraphEditor.h"
#include "graphics/drawer/MDrawer.h"
#include "tests/audio/graphs/GraphTestSupport.h"

#include <cmath>
#include <limits>

using namespace test;

namespace {

// Answers a fixed colour per kind: shape (10, 20, 30, 255), red (200, 0, 0, 128).
class KindColorDrawer : public MDrawer {
public:
    MColor GetColor(MStdColor kind) override
    {
        return kind == MStdColor::Red ? MColor(200, 0, 0, 128) : MColor(10, 20, 30, 255);
    }
};

// An own colour with alpha 0 selects the style colour. Otherwise the alpha is multiplied by the
// opacity and kept in 1..255: 200 * 0.5 = 100, 200 * 2 = 400 goes to 255, 3 * 0.1 = 0.3 goes up to
// 1, and a negative opacity or the style colour at 0 also gives 1.
TEST(MGraphColor, OwnColourOpacityAndStyleColour)
{
    struct Case {
        const char* what;
        MColor own;
        float opacity;
        MColor expected;
    };
    const Case cases[] = {
        {"style colour at opacity 0 keeps alpha 1", MColor(255, 255, 255, 0), 0.0f, MColor(10, 20, 30, 1)},
        {"style colour at opacity 1", MColor(255, 255, 255, 0), 1.0f, MColor(10, 20, 30, 255)},
        {"own alpha 200 at 2.0 saturates", MColor(1, 2, 3, 200), 2.0f, MColor(1, 2, 3, 255)},
        {"own alpha 200 at 0.5", MColor(1, 2, 3, 200), 0.5f, MColor(1, 2, 3, 100)},
        {"own alpha 3 at 0.1 stays visible", MColor(1, 2, 3, 3), 0.1f, MColor(1, 2, 3, 1)},
        {"negative opacity", MColor(1, 2, 3, 200), -4.0f, MColor(1, 2, 3, 1)},
    };
    KindColorDrawer drawer;
    for (const Case& c : cases) {
        MGraph graph;
        graph.SetColor(c.own);
        graph.SetOpacity(c.opacity);
        EXPECT_EQ(graph.GetColor(nullptr, &drawer), c.expected) << c.what;
    }

    MGraph graph;
    graph.SetColor(MColor(1, 2, 3, 200));
    // Setting a style colour makes the style colour win again over the own colour; Red's alpha 128
    // passes unchanged at the default opacity.
    graph.SetStyleColor(MStdColor::Red);
    EXPECT_EQ(graph.GetColor(nullptr, &drawer), MColor(200, 0, 0, 128)) << "back to the style colour";
}

TEST(MGraphFlags, StartInputAndVisibleOnly)
{
    MGraph graph;
    EXPECT_TRUE(graph.TakesInput());
    EXPECT_TRUE(graph.IsVisible());
    EXPECT_FALSE(graph.HasOwnLayer());
    EXPECT_FALSE(graph.IsSecondPass());
    EXPECT_EQ(graph.GetStyleColor(), MStdColor::Shape);
    // The 9s show that GetRange writes all four outputs, here 0, 1, 0, 1.
    double r[4] = {9, 9, 9, 9};
    graph.GetRange(r[0], r[1], r[2], r[3]);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double> {0, 1, 0, 1}));
}

// Without an editor the transform has no area, so all four conversions answer 0.
TEST(MGraphTransform, NeverToldOfAnAreaMapsWithZeros)
{
    RecordingGraph graph(nullptr, "g", -5, 5, -5, 5);
    EXPECT_EQ(graph.ValueToPixelX(3), 0);
    EXPECT_EQ(graph.ValueToPixelY(3), 0);
    EXPECT_EQ(graph.PixelToValueX(3), 0);
    EXPECT_EQ(graph.PixelToValueY(3), 0);
}

TEST(MGraphPixelClamp, TruncatesOrRoundsAndClampsToTheIntRange)
{
    constexpr int32_t top = std::numeric_limits<int32_t>::max();
    constexpr int32_t bottom = std::numeric_limits<int32_t>::min();
    struct Case {
        double pixel;
        int32_t truncated;
        // Rounding adds 0.5 and takes the floor, so -2.5 gives -2 and 2.5 gives 3, while
        // truncation goes toward zero.
        int32_t rounded; // halves up
    };
    const Case cases[] = {
        {2.9, 2, 3},
        {-2.9, -2, -3},
        {2.5, 2, 3},
        {-2.5, -2, -2},
        {0.0, 0, 0},
        {2147483646.5, 2147483646, top},
        {3e9, top, top},
        {-3e9, bottom, bottom},
        {1e300, top, top},
        {std::numeric_limits<double>::quiet_NaN(), 7, 7},
        {std::numeric_limits<double>::infinity(), 7, 7},
        {-std::numeric_limits<double>::infinity(), 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MGraphPixel(c.pixel, 7), c.truncated) << c.pixel;
        EXPECT_EQ(MGraphRoundedPixel(c.pixel, 7), c.rounded) << c.pixel;
    }
}

class MGraphInEditor : public GraphEditorScene {};

TEST_F(MGraphInEditor, WholeViewMapsTheRangeOntoThePlotArea)
{
    // The range -2..6 spans 8 and 10..20 spans 10, which gives the reciprocals 1/8 and 1/10; Y is
    // inverted, so 10 lands on the bottom edge y2 and 20 on the top edge y1.
    RecordingGraph graph(nullptr, "g", -2, 6, 10, 20);
    editor->AddGraph(&graph);
    const MRect& p = Plot();
    ASSERT_FALSE(p.IsEmpty());
    EXPECT_DOUBLE_EQ(graph.ValueToPixelX(-2), p.x1);
    EXPECT_DOUBLE_EQ(graph.ValueToPixelX(6), p.x2);
    EXPECT_DOUBLE_EQ(graph.ValueToPixelY(10), p.y2);
    EXPECT_DOUBLE_EQ(graph.ValueToPixelY(20), p.y1);
    EXPECT_DOUBLE_EQ(graph.PixelToValueX(p.x2), 6);
    EXPECT_DOUBLE_EQ(graph.PixelToValueY(p.y1), 20);
    EXPECT_DOUBLE_EQ(graph.GetTransform().xRangeReciprocal, 1.0 / 8);
    EXPECT_DOUBLE_EQ(graph.GetTransform().yRangeReciprocal, 1.0 / 10);
    editor->RemoveGraph(&graph);
}

TEST_F(MGraphInEditor, ZoomedTheVisiblePartFillsThePlotArea)
{
    RecordingGraph graph(nullptr, "g", -2, 6, 10, 20);
    editor->AddGraph(&graph);
    // X from 0.25 to 0.75 of the 8-wide range starting at -2 shows values 0..4; Y from 0.5 to 1 of
    // 10..20 shows 15..20. The middle pixel then maps to the value 2.
    SetView(0.25, 0.75, 0.5, 1.0);
    const MRect& p = Plot();
    EXPECT_DOUBLE_EQ(graph.ValueToPixelX(0), p.x1);
    EXPECT_DOUBLE_EQ(graph.ValueToPixelX(4), p.x2);
    EXPECT_DOUBLE_EQ(graph.ValueToPixelY(15), p.y2);
    EXPECT_DOUBLE_EQ(graph.ValueToPixelY(20), p.y1);
    EXPECT_DOUBLE_EQ(graph.PixelToValueX((p.x1 + p.x2) / 2.0), 2);
}

TEST_F(MGraphInEditor, DegenerateAreasRangesAndViewsGiveClampedPixels)
{
    // Equal range ends: every value maps to the view start.
    RecordingGraph flat(nullptr, "flat", 3, 3, 4, 4);
    editor->AddGraph(&flat);
    EXPECT_EQ(MGraphPixel(flat.ValueToPixelX(1e9), Plot().x1), Plot().x1);
    EXPECT_EQ(MGraphPixel(flat.ValueToPixelY(-1e9), Plot().y2), Plot().y2);
    EXPECT_DOUBLE_EQ(flat.PixelToValueX(Plot().x2), 3);
    editor->RemoveGraph(&flat);

    // A view of 1e-8 of the range: the far end lies far beyond the int range.
    RecordingGraph graph(nullptr, "g", 0, 1e6, 0, 1e6);
    editor->AddGraph(&graph);
    // The view spans 1e-8 of 1e6, that is 0.01 per plot width, so 1e6, 5e5 away from the view
    // start, lies far beyond int32_t; it clamps to the maximum, 0 to the minimum, and 1e6 on the
    // inverted Y to the minimum.
    SetView(0.5, 0.5 + 1e-8, 0.5, 0.5 + 1e-8);
    ASSERT_NEAR(editor->ViewEndX() - editor->ViewStartX(), 1e-8, 1e-15);
    EXPECT_EQ(MGraphPixel(graph.ValueToPixelX(1e6), Plot().x1), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(MGraphPixel(graph.ValueToPixelX(0), Plot().x1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(MGraphPixel(graph.ValueToPixelY(1e6), Plot().y2), std::numeric_limits<int32_t>::min());

    // A plot area one pixel wide and high: the pixel extent is 0.
    editor->HideZoomerX();
    editor->HideZoomerY();
    // The left and right margins at scale 1, 41 and 5, plus one pixel give the width; the top and
    // bottom margins, 5 and 17, plus one give the height.
    editor->SetSize(MPoint(41 + 5 + 1, 5 + 17 + 1));
    editor->Relayout();
    ASSERT_EQ(Plot().GetWidth(), 1);
    ASSERT_EQ(Plot().GetHeight(), 1);
    EXPECT_EQ(MGraphPixel(graph.ValueToPixelX(123), Plot().x1), Plot().x1);
    // With no pixel extent every pixel maps to the view start: 0.5 * 1e6 = 5e5, and the fractions
    // equal the view starts.
    EXPECT_DOUBLE_EQ(graph.PixelToValueX(Plot().x1), 5e5);
    EXPECT_DOUBLE_EQ(editor->PixelToFractionX(Plot().x1 + 3), editor->ViewStartX());
    EXPECT_DOUBLE_EQ(editor->PixelToFractionY(Plot().y1 + 3), editor->ViewStartY());
    EXPECT_TRUE(std::isfinite(editor->FractionToPixelX(0.9)));
}

TEST_F(MGraphInEditor, OverlayPainterOnlyForAnOwnLayerWithoutOpenGL)
{
    struct Case {
        bool ownLayer, openGL, painter;
    };
    // Each case is own layer, OpenGL on, and whether a painter is expected; only an own layer
    // without OpenGL gets one.
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
    for (const Case& c : cases) {
        // Sets whether OpenGL is used for this case only.
        OpenGLSwitchScope gl(c.openGL);
        const size_t children = editor->GetChildren().size();
        RecordingGraph graph;
        graph.SetOwnLayer(c.ownLayer);
        editor->AddGraph(&graph);
        EXPECT_EQ(graph.GetOverlayPainter() != nullptr, c.painter) << c.ownLayer << c.openGL;
        EXPECT_EQ(editor->GetChildren().size(), children + (c.painter ? 1 : 0));
        if (MControl* painter = graph.GetOverlayPainter()) {
            // The painter is an editor child covering the overlay rect and drawing no background.
            EXPECT_EQ(painter->GetPosition(), editor->GetOverlayRect().GetTopLeft());
            EXPECT_EQ(painter->GetSize(), editor->GetOverlayRect().GetSize());
            EXPECT_EQ(painter->GetControlType(), int32_t(MControlType::NoBackground));
        }
        editor->RemoveGraph(&graph);
        EXPECT_EQ(graph.GetOverlayPainter(), nullptr);
        EXPECT_EQ(editor->GetChildren().size(), children) << "the painter goes with the graph";
    }
}

// Destroying the graph while attached takes it out of the editor's list and removes its painter
// child.
TEST_F(MGraphInEditor, GraphDeletedFirstLeavesTheEditor)
{
    OpenGLSwitchScope gl(false);
    const size_t children = editor->GetChildren().size();
    auto graph = std::make_unique<RecordingGraph>();
    graph->SetOwnLayer(true);
    editor->AddGraph(graph.get());
    ASSERT_EQ(editor->GetChildren().size(), children + 1);
    graph.reset();
    EXPECT_TRUE(editor->GetGraphs().empty());
    EXPECT_EQ(editor->GetChildren().size(), children);
}

TEST_F(MGraphInEditor, EditorDeletedFirstClearsTheGraphsPointers)
{
    OpenGLSwitchScope gl(false);
    RecordingGraph graph;
    graph.SetOwnLayer(true);
    RecordingGraph plain;
    editor->AddGraph(&graph);
    editor->AddGraph(&plain);
    // The fixture pointer is cleared after the delete so it no longer refers to the freed editor.
    delete editor;
    editor = nullptr;
    EXPECT_EQ(graph.GetEditor(), nullptr);
    EXPECT_EQ(graph.GetOverlayPainter(), nullptr);
    EXPECT_EQ(plain.GetEditor(), nullptr);
}

} // namespace
