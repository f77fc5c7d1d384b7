// Contents on the flat test style with the box font:
// - the narrowest width at which a 2,000-character paragraph fits a height
//   (the bisection of text layouts), against one layout of the same text at
//   the width found;
// - painting a caption of a text and a 16 x 16 mask through a style drawer,
//   against the same text and mask calls made straight on that drawer.
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MAlphaMask.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "tests/support/ui/FlatStyle.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/value/MContent.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int32_t ParagraphHeight = 200;

struct Scene {
    Scene()
    {
        static MModule module;
        target.SetSize(200, 40);
        drawer.SetTarget(&target);
        mask.SetSize(16, 16);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                mask.SetAt(x, y, uint8_t((x * 16 + y) & 0xFF));
        std::string text;
        for (int i = 0; text.size() < 2000; ++i)
            text += i % 7 == 0 ? "word " : "abc ";
        text.resize(2000);
        paragraph = MContent(MString::FromUTF8(text), 0);
    }

    test::FlatStyle style;
    MBitmap target;
    MDrawerUsingStyle<MDrawerToMBitmap> drawer {&style};
    MAlphaMask mask;
    MContent paragraph;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_ParagraphWidthForHeight(benchmark::State& state)
{
    Scene& s = GetScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(s.paragraph.GetWidthForHeight(s.drawer, ParagraphHeight));
}
BENCHMARK(BM_ParagraphWidthForHeight);

void BM_ParagraphOneLayoutAtThatWidth(benchmark::State& state)
{
    Scene& s = GetScene();
    const int32_t width = s.paragraph.GetWidthForHeight(s.drawer, ParagraphHeight);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.paragraph.GetHeightForWidth(s.drawer, width));
}
BENCHMARK(BM_ParagraphOneLayoutAtThatWidth);

// The text right of the mask, in a rectangle without borders and spacing:
// mask at (0, 0), text from x 16.
const MRect CaptionRect(0, 0, 199, 39);

MContent Caption(Scene& s)
{
    MContent caption(MString("Open the file"), &s.mask);
    caption.SetBorders(MPoint(0, 0));
    caption.SetSpacing(0);
    caption.SetImageFlags(1 | 8);
    return caption;
}

void BM_CaptionPaintThroughContent(benchmark::State& state)
{
    Scene& s = GetScene();
    const MContent caption = Caption(s);
    for (auto _ : state)
        caption.Paint(s.drawer, CaptionRect);
}
BENCHMARK(BM_CaptionPaintThroughContent);

void PaintCaptionDirect(Scene& s, MFont* font, MColor text, MColor shape, int32_t space)
{
    s.drawer.AlignedTextOut(font, MString("Open the file"), 8, text, MRect(16 + space, 0, 199, 39));
    s.drawer.AlphaMask(MRect(0, 0, 15, 15), &s.mask, MPoint(0, 0), shape, MColorOp::Alphablend);
}

void BM_CaptionPaintDirect(benchmark::State& state)
{
    Scene& s = GetScene();
    MFont* font = s.drawer.GetFont(MStdFont::ControlFont);
    const MColor text = s.drawer.GetColor(MStdColor::Text);
    const MColor shape = s.drawer.GetShapeColor();
    const int32_t space = s.drawer.GetMetric(0);

    // Both roads must leave the same pixels.
    MBitmap viaContent;
    s.target.Fill(MColor(255, 255, 255, 255));
    Caption(s).Paint(s.drawer, CaptionRect);
    viaContent.CopyFrom(s.target);
    s.target.Fill(MColor(255, 255, 255, 255));
    PaintCaptionDirect(s, font, text, shape, space);
    for (int32_t y = 0; y < s.target.GetHeight(); ++y)
        for (int32_t x = 0; x < s.target.GetWidth(); ++x)
            if (s.target.GetPixel(x, y) != viaContent.GetPixel(x, y)) {
                state.SkipWithError("the direct calls paint other pixels than the content");
                return;
            }

    for (auto _ : state)
        PaintCaptionDirect(s, font, text, shape, space);
}
BENCHMARK(BM_CaptionPaintDirect);

} // namespace
