/*
 * Checks which OpenGL calls the drawer makes, using the fake OpenGL's call log. Each test calls
 * StartFrame, which leaves the log empty, then draws and reads the recorded calls by name through
 * Calls and Count. The cases cover how colour operations become blend factors, when a clip becomes
 * a scissor box, where vertices sit relative to pixels, the point counts below which nothing is
 * drawn, and curved or thick shapes. ExpectArraysMatch compares those shapes' vertex arrays with a
 * Python oracle's output. Clearing fakegl::Get().calls between steps is what limits each check to
 * the calls of one step.
 */
#include "graphics/bitmap/MBitmap.h"
#include "tests/graphics/opengl/OpenGLTestSupport.h"
#include "tests/support/PythonOracle.h"

#include <sstream>

using namespace platform::opengl;

namespace {

using Drawing = FakeGLTest;

// Each colour operation is drawn once on an empty log and must give exactly one BlendFunc with the
// listed factors. Six of the eleven (None, Alphablend, Overlay, Color, Lighten, AddAndOverflow)
// share the SRC_ALPHA, ONE_MINUS_SRC_ALPHA pair.
TEST_F(Drawing, OperationsBecomeBlendPairs)
{
    StartFrame(20, 10);
    // Expected factor pair per operation; the GLenums are compared as doubles because the fake log
    // stores every argument as a double.
    const struct {
        MColorOp op;
        GLenum source;
        GLenum destination;
    } cases[] = {
        {MColorOp::None, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {MColorOp::Alphablend, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {MColorOp::Modulate, GL_ZERO, GL_SRC_COLOR},
        {MColorOp::Copy, GL_ONE, GL_ZERO},
        {MColorOp::Overlay, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {MColorOp::Color, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {MColorOp::Invert, GL_ONE_MINUS_DST_COLOR, GL_ZERO},
        {MColorOp::Add, GL_SRC_ALPHA, GL_ONE},
        {MColorOp::Subtract, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {MColorOp::Lighten, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {MColorOp::AddAndOverflow, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (const auto& c : cases) {
        // Emptied per case so that the size-one assertion sees only this FillRectangle's BlendFunc
        // and none from earlier cases.
        fakegl::Get().calls.clear();
        drawer.FillRectangle(MRect(1, 1, 2, 2), red, c.op);
        const auto blends = Calls("BlendFunc");
        ASSERT_EQ(blends.size(), 1u);
        // On failure the operation's integer value is streamed out to identify the case.
        EXPECT_EQ(blends[0]->args, (std::vector<double> {double(c.source), double(c.destination)}))
            << int(c.op);
    }
    // SetPixel blends whatever came before.
    fakegl::Get().calls.clear();
    // SetPixel takes no colour operation, and the pair it leaves is the alphablend one.
    drawer.SetPixel(MPoint(3, 3), red);
    EXPECT_EQ(Calls("BlendFunc")[0]->args, (std::vector<double> {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
}

// The scissor box is set lazily. A clip equal to the frame's full rectangle (0,0)-(19,9) sets
// none, and a new clip is sent only at the next primitive, once, not again while the clip stays
// the same.
TEST_F(Drawing, ClipBecomesScissorBoxOnlyWhenItChanges)
{
    StartFrame(20, 10);
    drawer.SetClipRect(MRect(0, 0, 19, 9));
    drawer.FillRectangle(MRect(1, 1, 2, 2), red, MColorOp::Copy);
    EXPECT_EQ(Count("Scissor"), 0) << "same rectangle as the frame's";
    drawer.SetClipRect(MRect(2, 3, 5, 7));
    EXPECT_EQ(Count("Scissor"), 0) << "set at the next primitive";
    drawer.FillRectangle(MRect(1, 1, 2, 2), red, MColorOp::Copy);
    drawer.FillRectangle(MRect(1, 1, 2, 2), red, MColorOp::Copy);
    ASSERT_EQ(Count("Scissor"), 1);
    // GL's scissor origin is bottom-left: clip (2,3)-(5,7) in a 10-high frame gives x 2, y 10 - 7
    // - 1 = 2, width 5 - 2 + 1 = 4, height 7 - 3 + 1 = 5.
    EXPECT_EQ(Calls("Scissor")[0]->args, (std::vector<double> {2, 2, 4, 5}));
    EXPECT_EQ(drawer.GetClipRect(), MRect(2, 3, 5, 7));
    // An empty clip is a box of no pixels, never a negative one.
    drawer.SetClipRect(MRect(0, 0, -1, -1));
    // The second Scissor since the log was cleared; clip (0,0)-(-1,-1) gives y 10 - (-1) - 1 = 10
    // and a width and height of 0.
    drawer.SetPixel(MPoint(0, 0), red);
    EXPECT_EQ(Calls("Scissor")[1]->args, (std::vector<double> {0, 10, 0, 0}));
}

// A one-pixel rectangle (2,3)-(2,3) becomes a quad whose opposite corners, vertices 0 and 2, lie
// half a pixel either side of the pixel's integer coordinates.
TEST_F(Drawing, RectanglesCoverWholePixels)
{
    StartFrame(20, 10);
    drawer.FillRectangle(MRect(2, 3, 2, 3), red, MColorOp::Copy);
    const auto vertices = Calls("Vertex");
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[0]->args, (std::vector<double> {1.5, 2.5}));
    EXPECT_EQ(vertices[2]->args, (std::vector<double> {2.5, 3.5}));
    fakegl::Get().calls.clear();
    // Right below left, (5..3), and right one less than left, (5..4), both count as empty; neither
    // may begin a primitive.
    drawer.FillRectangle(MRect(5, 5, 3, 3), red, MColorOp::Copy);
    drawer.FillRectangleGradient(MRect(5, 5, 4, 6), red, red, 1, MColorOp::Copy);
    EXPECT_EQ(Count("Begin"), 0) << "empty rectangles draw nothing";
}

// Five rounds with 0 to 4 points through five calls each. The formulas encode the thresholds: 3
// points give one Begin, three DrawArrays and 3 vertices; 4 points give two Begins, three
// DrawArrays and 8 vertices; fewer than 3 give nothing.
TEST_F(Drawing, PointCountThresholds)
{
    StartFrame(20, 10);
    MList<MPoint> points;
    MList<MPointDouble> doubles;
    // A width of 1 keeps the polylines thin.
    const MLineStyle thin(red, MColorOp::Alphablend, 1);
    for (int i = 0; i < 5; ++i) {
        fakegl::Get().calls.clear();
        drawer.FillPolygon(points, red, MColorOp::Copy, MPoint(1, 1));
        drawer.PolyLine(points, thin, MPoint(0, 0));
        drawer.PolyLine(doubles, thin, MPoint(0, 0));
        drawer.PaintHorizontalGraph(doubles, 9, red, MColorOp::Copy, MPoint(0, 0));
        drawer.PaintHorizontalGraph(doubles, doubles, red, MColorOp::Copy, MPoint(0, 0));
        const int count = points.GetCount();
        EXPECT_EQ(Count("Begin"), (count >= 4 ? 1 : 0) + (count >= 3 ? 1 : 0)) << count;
        EXPECT_EQ(Count("DrawArrays"), count >= 3 ? 3 : 0) << count;
        EXPECT_EQ(Count("Vertex"), (count >= 4 ? count : 0) + (count >= 3 ? count : 0)) << count;
        // The points grow after the checks, so round i is checked with i points.
        points.Add(MPoint(i, i * 2));
        doubles.Add(MPointDouble(i, i * 2));
    }
    // The polygon's points carry the offset.
    EXPECT_EQ(Calls("Vertex")[0]->args, (std::vector<double> {1, 1}));
}

// A radius of 0 draws one GL_POINTS primitive at the centre for both the outline and the filled
// circle. A radius of 1 draws a single 8-vertex GL_LINE_LOOP, and a round rectangle with radius 0
// must issue exactly the calls of a plain rectangle.
TEST_F(Drawing, SmallCirclesAndSquareRoundRectangles)
{
    StartFrame(20, 10);
    drawer.Circle(MPoint(4, 5), 0, red, MColorOp::Copy);
    drawer.FillCircle(MPoint(4, 5), 0, red, MColorOp::Copy);
    EXPECT_EQ(Count("Begin"), 2);
    EXPECT_EQ(Calls("Begin")[0]->args[0], GL_POINTS);
    EXPECT_EQ(Calls("Vertex")[0]->args, (std::vector<double> {4, 5}));
    fakegl::Get().calls.clear();
    drawer.Circle(MPoint(4, 5), 1, red, MColorOp::Copy);
    ASSERT_EQ(Count("DrawArrays"), 1);
    EXPECT_EQ(Calls("DrawArrays")[0]->args, (std::vector<double> {GL_LINE_LOOP, 0, 8}));

    fakegl::Get().calls.clear();
    drawer.Rectangle(MRect(1, 2, 8, 6), red, MColorOp::Add);
    // A copy of the whole log, taken before it is cleared, so the two call sequences can be
    // compared entry by entry.
    const auto plain = fakegl::Get().calls;
    fakegl::Get().calls.clear();
    drawer.RoundRectangle(MRect(1, 2, 8, 6), 0, red, MColorOp::Add);
    ASSERT_EQ(fakegl::Get().calls.size(), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(fakegl::Get().calls[i].name, plain[i].name);
        EXPECT_EQ(fakegl::Get().calls[i].args, plain[i].args);
    }
}

// At width 1 the horizontal polyline must issue the same call names and vertex arrays as the
// general polyline; the arguments are not compared.
TEST_F(Drawing, ThinHorizontalPolyLineIsThePolyLine)
{
    StartFrame(20, 10);
    MList<MPointDouble> points;
    for (double x : {0.0, 1.5, 3.0, 7.0})
        points.Add(MPointDouble(x, x * 0.5));
    const MLineStyle style(red, MColorOp::Add, 1);
    // The (2,3) offset is passed to both calls so their vertices stay comparable.
    drawer.PolyLine(points, style, MPoint(2, 3));
    const auto line = fakegl::Get().calls;
    fakegl::Get().calls.clear();
    drawer.PaintHorizontalPolyLine(points, style, MPoint(2, 3));
    ASSERT_EQ(fakegl::Get().calls.size(), line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        EXPECT_EQ(fakegl::Get().calls[i].name, line[i].name);
        EXPECT_EQ(fakegl::Get().calls[i].vertices, line[i].vertices);
    }
}

// Each corner of the filled triangle moves half a pixel outward along both edges meeting there.
// The right-angle corner (0,0) therefore goes to (-0.5,-0.5); the third vertex is not checked.
TEST_F(Drawing, TriangleCornersMoveOutwardByHalfAPixel)
{
    StartFrame(20, 10);
    drawer.FillTriangle(MPoint(0, 0), MPoint(10, 0), MPoint(0, 10), red, MColorOp::Copy);
    const auto v = Calls("Vertex");
    ASSERT_EQ(v.size(), 3u);
    // Half a pixel along a unit diagonal, about 0.3536, so vertex 1 is expected near (10.8536,
    // -0.3536).
    const double s = 0.5 / std::sqrt(2.0);
    // (0, 0): arriving (0, -1), leaving (1, 0).
    EXPECT_NEAR(v[0]->args[0], -0.5, 1e-6);
    // Both offsets of the (0,0) corner point outward, away from the triangle's interior.
    EXPECT_NEAR(v[0]->args[1], -0.5, 1e-6);
    // (10, 0): arriving (1, 0), leaving (-1, 1) / sqrt 2.
    EXPECT_NEAR(v[1]->args[0], 10 + 0.5 + s, 1e-5);
    EXPECT_NEAR(v[1]->args[1], -s, 1e-5);
}

// Vertex arrays against the oracle: "mode count x y ..." per array.
void ExpectArraysMatch(const std::vector<const fakegl::Call*>& drawn, const std::string& expected)
{
    // The oracle's text is parsed line by line. The mode word is read only to skip it, and the
    // count fixes how many x,y pairs the matching drawn array must hold.
    std::istringstream lines(expected);
    std::string line;
    size_t index = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string mode;
        size_t count = 0;
        fields >> mode >> count;
        // An oracle line with no drawn array left stops the helper; its first 40 characters name
        // the line.
        ASSERT_LT(index, drawn.size()) << "missing array " << line.substr(0, 40);
        const auto& vertices = drawn[index]->vertices;
        // The vertex list is flat, x then y, hence twice the count.
        ASSERT_EQ(vertices.size(), 2 * count) << "array " << index;
        for (size_t i = 0; i < 2 * count; ++i) {
            double value = 0;
            fields >> value;
            EXPECT_NEAR(vertices[i], value, 1e-4) << "array " << index << " value " << i;
        }
        ++index;
    }
    // Drawn arrays beyond the oracle's last line fail too, so both sides must have the same number
    // of arrays.
    EXPECT_EQ(index, drawn.size());
}

// Curved and thick shapes are compared array by array with what the oracle script prints for the
// shape's name.
TEST_F(Drawing, CurvedAndThickShapesMatchTheOracle)
{
    StartFrame(40, 30);
    drawer.FillCircle(MPoint(10, 10), 3, red, MColorOp::Alphablend);
    ExpectArraysMatch(Calls("DrawArrays"), test::RunPythonScript("graphics/opengl/gl_oracle.py", {"circle"}));
    // The feather ring: the colour inside, transparent outside.
    const auto& colors = Calls("DrawArrays")[1]->colors;
    // The filled circle's second array is the feather ring: its first vertex colour is the full
    // colour, and the next has its top byte masked off.
    ASSERT_EQ(colors.size(), 34u);
    EXPECT_EQ(colors[0], red.ToRGBAWord());
    EXPECT_EQ(colors[1], red.ToRGBAWord() & 0x00FFFFFF);

    fakegl::Get().calls.clear();
    drawer.RoundRectangle(MRect(2, 3, 20, 15), 4, red, MColorOp::Alphablend);
    ExpectArraysMatch(Calls("DrawArrays"),
                      test::RunPythonScript("graphics/opengl/gl_oracle.py", {"roundrect"}));

    fakegl::Get().calls.clear();
    drawer.Circle(MPoint(5, 6), 7, red, MColorOp::Alphablend);
    ExpectArraysMatch(Calls("DrawArrays"), test::RunPythonScript("graphics/opengl/gl_oracle.py", {"ring"}));

    MList<MPointDouble> line;
    for (const auto& [x, y] : {std::pair {0, 0}, {10, 0}, {10, 10}, {20, 10}, {0, 10}})
        line.Add(MPointDouble(x, y));
    fakegl::Get().calls.clear();
    // A 4-wide polyline with offset (1,2): its first array starts in the transparent colour, and
    // its third array carries no per-vertex colours.
    drawer.PolyLine(line, MLineStyle(red, MColorOp::Alphablend, 4), MPoint(1, 2));
    ExpectArraysMatch(Calls("DrawArrays"), test::RunPythonScript("graphics/opengl/gl_oracle.py", {"thick"}));
    // Masking with 0x00FFFFFF clears the top byte of the colour word.
    EXPECT_EQ(Calls("DrawArrays")[0]->colors[0], red.ToRGBAWord() & 0x00FFFFFF);
    EXPECT_TRUE(Calls("DrawArrays")[2]->colors.empty()) << "core strip in one colour";

    MList<MPointDouble> graph;
    for (const auto& [x, y] : {std::pair {0, 5}, {1, 5}, {2, 12}, {3, 12}, {4, 6}, {5, 6}})
        graph.Add(MPointDouble(x, y));
    fakegl::Get().calls.clear();
    // A 5-wide stepped graph drawn through PaintHorizontalPolyLine, checked against the oracle's
    // band output.
    drawer.PaintHorizontalPolyLine(graph, MLineStyle(red, MColorOp::Alphablend, 5), MPoint(3, 1));
    ExpectArraysMatch(Calls("DrawArrays"), test::RunPythonScript("graphics/opengl/gl_oracle.py", {"band"}));
}

// After a radius-9 circle, a radius-2 circle must leave the arc work list at its grown size rather
// than shrinking it.
TEST_F(Drawing, WorkListsOnlyGrow)
{
    StartFrame(40, 30);
    drawer.FillCircle(MPoint(10, 10), 9, red, MColorOp::Alphablend);
    // The size reached by the larger circle, used as the baseline.
    const size_t grown = drawer.GetArcX().size();
    drawer.FillCircle(MPoint(10, 10), 2, red, MColorOp::Alphablend);
    EXPECT_EQ(drawer.GetArcX().size(), grown);
}

} // namespace
