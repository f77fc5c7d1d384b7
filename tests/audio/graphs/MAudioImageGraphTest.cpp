/*
 * Tests that MAudioImageGraph turns its source sample buffer into a bitmap the size of the
 * editor's plot area, and then paints that bitmap. The fixture fills a two-channel buffer and
 * registers the graph with the editor. Expected builds a reference picture by calling
 * MSampleBuffer::RenderToBitmap directly with the editor's red and blue, so each test can compare
 * the graph's image with it word for word. PaintGraph draws the graph alone onto a white bitmap
 * the size of the editor. The tests use it to show that rendering waits for a paint, happens once
 * per size, and blends the image half-transparently into the plot only. Further tests cover how
 * the view picks samples and values, a single sample, and a bitmap bound from outside.
 */
#include "audio/graphs/MAudioImageGraph.h"
#include "audio/files/MSampleBuffer.h"
#include "graphics/bitmap/MBitmap.h"
#include "tests/audio/graphs/GraphTestSupport.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace test;

namespace {

class AudioImageGraphTest : public GraphEditorScene {
protected:
    // Fixing the vertical range to -1..1 makes a full view correspond to the low and high of -1
    // and 1 that the whole-view expectations pass.
    AudioImageGraphTest()
    {
        editor->AddGraph(&graph);
        editor->SetRangeY(-1, 1);
        // Two channels of a slow ramp and its mirror, long enough for columns.
        buffer.SetSize(2, 2000);
        for (int32_t i = 0; i < 2000; ++i) {
            // Amplitudes of 0.9 and 0.6 keep both channels inside -1..1, so every trace lands
            // within the plot rather than being clipped.
            buffer.GetChannel(0)[i] = float(std::sin(i * 0.01) * 0.9);
            buffer.GetChannel(1)[i] = float(std::cos(i * 0.003) * 0.6);
        }
    }
    // What the renderer draws for the plot area with the editor's colours.
    std::vector<uint32_t> Expected(const MSampleBuffer& source, int32_t first, int32_t last, float low,
                                   float high)
    {
        MBitmap bitmap(Plot().GetWidth(), Plot().GetHeight());
        // The reference starts fully transparent, so pixels the renderer leaves alone compare as
        // that exact word.
        bitmap.Fill(MColor(255, 255, 255, 0));
        MColor red = editor->GetStyleColor(MStdColor::Red), blue = editor->GetStyleColor(MStdColor::Blue);
        // Both trace colours are forced opaque before rendering, so the reference does not depend
        // on the style's alpha.
        red.a = blue.a = 255;
        source.RenderToBitmap(&bitmap, false, first, last, low, high, red, blue, 0);
        return Words(bitmap);
    }
    static std::vector<uint32_t> Words(const MBitmap& bitmap)
    {
        // Rows are flattened one after another, so two results are equal only when every pixel at
        // the same position has the same word.
        std::vector<uint32_t> words;
        for (int32_t y = 0; y < bitmap.GetHeight(); ++y)
            for (int32_t x = 0; x < bitmap.GetWidth(); ++x)
                words.push_back(bitmap.GetPixel(x, y).GetWord());
        return words;
    }
    // The graph alone painted on white over the whole editor.
    MBitmap PaintGraph()
    {
        MBitmap target(editor->GetWidth(), editor->GetHeight());
        // An opaque white background lets NonWhite count every pixel the graph touched.
        target.Fill(MColor(255, 255, 255, 255));
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(editor, style);
        drawer.SetTarget(&target);
        drawer.ResetClipRect();
        graph.Paint(editor, &drawer);
        return target;
    }
    static int32_t NonWhite(const MBitmap& bitmap)
    {
        int32_t count = 0;
        for (const uint32_t word : Words(bitmap))
            count += word != 0xFFFFFFFF;
        return count;
    }

    MSampleBuffer buffer;
    MAudioImageGraph graph;
};

TEST_F(AudioImageGraphTest, WithoutASourceNothingIsPaintedOrRendered)
{
    // Before any source is set, painting touches nothing and RenderImage leaves the image empty.
    EXPECT_EQ(NonWhite(PaintGraph()), 0);
    graph.RenderImage(editor);
    EXPECT_TRUE(graph.GetImage().IsEmpty());
    // Taking the source away again empties the picture.
    graph.SetSource(&buffer, MValueBinding<MBitmap>());
    graph.RenderImage(editor);
    EXPECT_FALSE(graph.GetImage().IsEmpty());
    // No RenderImage follows this call, so clearing the source must itself empty the image.
    graph.SetSource(nullptr, MValueBinding<MBitmap>());
    EXPECT_EQ(NonWhite(PaintGraph()), 0);
    EXPECT_TRUE(graph.GetImage().IsEmpty());
}

TEST_F(AudioImageGraphTest, PaintRendersOnceAtThePlotSizeAndStretchesHalfTransparent)
{
    graph.SetSource(&buffer, MValueBinding<MBitmap>());
    // Setting a source does not render: the image stays empty until the first paint.
    EXPECT_TRUE(graph.GetImage().IsEmpty());
    const MBitmap painted = PaintGraph();
    EXPECT_EQ(graph.GetImage().GetWidth(), Plot().GetWidth());
    EXPECT_EQ(graph.GetImage().GetHeight(), Plot().GetHeight());
    EXPECT_EQ(Words(graph.GetImage()), Expected(buffer, 0, 1999, -1, 1));
    // Outside the plot area nothing is touched; inside, an image pixel of
    // alpha 240 (the unblurred trace) is blended at 241 * 200 >> 8.
    int32_t checked = 0;
    for (int32_t y = 0; y < painted.GetHeight(); ++y)
        for (int32_t x = 0; x < painted.GetWidth(); ++x) {
            const MColor p = painted.GetPixel(x, y);
            if (!Plot().Contains(x, y)) {
                ASSERT_EQ(p.GetWord(), 0xFFFFFFFF) << x << ", " << y;
                continue;
            }
            // Image coordinates are relative to the plot's top-left corner.
            const MColor s = graph.GetImage().GetPixel(x - Plot().x1, y - Plot().y1);
            // Only pixels of the unblurred trace are checked; the blend of other alphas is not
            // asserted here.
            if (s.a != 240)
                continue;
            // Worked through: a = (241 * 200) >> 8 = 188, so a white trace pixel gives (255 * 188
            // + 255 * 67) >> 8 = 254.
            const int a = ((s.a + 1) * 200) >> 8;
            ASSERT_EQ(p.r, (s.r * a + 255 * (255 - a)) >> 8) << x << ", " << y;
            ++checked;
        }
    // Requiring more than 50 checked pixels shows that the loop really exercised the blend.
    EXPECT_GT(checked, 50);
    // A second paint finds the right size and does not render: a mark stays.
    MBitmap& image = const_cast<MBitmap&>(graph.GetImage());
    *image.GetPixelAddress(0, 0) = MColor(1, 2, 3, 4);
    // If this paint rendered again, it would overwrite the mark written into pixel (0, 0) just
    // above.
    PaintGraph();
    EXPECT_EQ(graph.GetImage().GetPixel(0, 0), MColor(1, 2, 3, 4));
}

TEST_F(AudioImageGraphTest, ResizingRendersAtTheNewSize)
{
    graph.SetSource(&buffer, MValueBinding<MBitmap>());
    PaintGraph();
    // No paint follows PlaceAt, so the new size is rendered by the layout change itself.
    PlaceAt(editor, MPoint(10, 20), MPoint(240, 150));
    EXPECT_EQ(graph.GetImage().GetWidth(), Plot().GetWidth());
    EXPECT_EQ(graph.GetImage().GetHeight(), Plot().GetHeight());
    EXPECT_EQ(Words(graph.GetImage()), Expected(buffer, 0, 1999, -1, 1));
}

TEST_F(AudioImageGraphTest, TheViewChoosesTheSamplesAndTheValueRange)
{
    struct Case {
        const char* name;
        double x0, x1, y0, y1;
        int32_t first, last;
        float low, high;
    };
    // The sample range scales the view by 2000 samples, and the value range maps the view's 0..1
    // onto -1..1. For example, 0.3..0.4 gives samples 600..800, and a y view of 0.75..1 gives -1 +
    // 0.75 * 2 = 0.5 up to 1.
    const Case cases[] = {
        {"whole", 0, 1, 0, 1, 0, 1999, -1, 1},
        {"right half", 0.5, 1, 0, 1, 1000, 1999, -1, 1},
        {"left half", 0, 0.5, 0, 1, 0, 1000, -1, 1},
        {"middle of y", 0, 1, 0.25, 0.75, 0, 1999, -0.5f, 0.5f},
        {"a tenth of x, the top quarter of y", 0.3, 0.4, 0.75, 1, 600, 800, 0.5f, 1},
    };
    graph.SetSource(&buffer, MValueBinding<MBitmap>());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No explicit render happens here: changing the view must produce the new image.
        SetView(c.x0, c.x1, c.y0, c.y1);
        // Checking the view first means a mismatch below points at the rendering, not at SetView.
        ASSERT_NEAR(editor->ViewStartX(), c.x0, 1e-9);
        ASSERT_NEAR(editor->ViewEndY(), c.y1, 1e-9);
        EXPECT_EQ(Words(graph.GetImage()), Expected(buffer, c.first, c.last, c.low, c.high));
    }
}

TEST_F(AudioImageGraphTest, YViewMapsItsValuesOntoThePlotHeight)
{
    // One sample at 0.5 and one at -0.5: lines along the top and the bottom edge.
    MSampleBuffer edges;
    // With a y view of 0.25..0.75 the values span -0.5..0.5. Channel 0 at 0.5 therefore sits on
    // the top row, and channel 1, just above -0.5, on the bottom row.
    edges.SetSize(2, 1);
    edges.GetChannel(0)[0] = 0.5f;
    edges.GetChannel(1)[0] = -0.4999f;
    graph.SetSource(&edges, MValueBinding<MBitmap>());
    SetView(0, 1, 0.25, 0.75);
    const MBitmap& image = graph.GetImage();
    EXPECT_EQ(image.GetPixel(image.GetWidth() / 2, 0).a, 240);
    EXPECT_EQ(image.GetPixel(image.GetWidth() / 2, image.GetHeight() - 1).a, 240);
}

TEST_F(AudioImageGraphTest, OneSampleIsDrawnWhateverTheView)
{
    MSampleBuffer one;
    one.SetSize(1, 1);
    one.GetChannel(0)[0] = 0.25f;
    graph.SetSource(&one, MValueBinding<MBitmap>());
    for (const double x0 : {0.0, 0.5, 0.9}) {
        SCOPED_TRACE(x0);
        SetView(x0, x0 + 0.1, 0, 1);
        // Whatever the x view, even 0.9..1.0, the one sample is rendered as range 0..0.
        EXPECT_EQ(Words(graph.GetImage()), Expected(one, 0, 0, -1, 1));
    }
}

TEST_F(AudioImageGraphTest, ABoundBitmapIsRenderedIntoUntilAnUnboundOneComes)
{
    MBitmap external(3, 3);
    graph.SetSource(&buffer, MValueBinding<MBitmap>(&external));
    // Once a bitmap is bound, GetImage returns that very object.
    EXPECT_EQ(&graph.GetImage(), &external);
    EXPECT_TRUE(external.IsEmpty());
    graph.RenderImage(editor);
    // RenderImage draws into the bound bitmap and resizes it to the plot.
    EXPECT_EQ(external.GetWidth(), Plot().GetWidth());
    graph.SetSource(&buffer, MValueBinding<MBitmap>());
    // An unbound binding switches back to the graph's own bitmap.
    EXPECT_NE(&graph.GetImage(), &external);
    graph.RenderImage(editor);
    // The external bitmap keeps its last picture, which equals a fresh render of the same source
    // and view.
    EXPECT_EQ(Words(graph.GetImage()), Words(external));
}

} // namespace
