// The multi-line edit on the recording window system and the flat style's box font:
// - a 100 KB licence text in an edit whose text area is 600 pixels wide: rebuilding the line table (every
//   layout pass and text change does it, without a cache) against measuring the whole text once with
//   MFont::GetTextWidth, and one full paint of the edit beside them;
// - typing one character in the middle of a 1 MB text (insert, line table, caret, repaint of the view)
//   against one MFont::GetTextWidth of the whole text. Paints go straight into a bitmap of the edit's size.
#include "controls/edit/MEdit.h"
#include "controls/scrolling/MScrollBar.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "graphics/font/MFont.h"
#include "tests/support/ui/UiScene.h"
#include "ui/style/MDrawerUsingStyle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The framework module (the font engine among others) for the whole run.
struct Module {
    Module() { static MModule module; }
};

// Words of varied length in paragraphs, about the given number of bytes.
MString LicenceText(size_t bytes)
{
    static const char* const words[]
        = {"the",  "licensee", "shall",   "not",     "distribute", "any",  "part",  "of",
           "this", "software", "without", "written", "permission", "from", "holder"};
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += words[(i * 7) % 15];
        text += (i % 97 == 96) ? "\n" : " ";
    }
    return MString::FromUTF8(text);
}

struct Scene : Module, test::UiScene {
    std::unique_ptr<MControl> window;
    MMultiLineEdit* edit = nullptr;

    explicit Scene(size_t bytes)
    {
        window = MakeWindow("w", MPoint(800, 600));
        edit = new MMultiLineEdit(window.get(), MString("licence"), LicenceText(bytes), false);
        edit->SetOverlayControl(true);
        edit->SetAutoDetectMinimalSize(false);
        edit->SetFlag(MControl::FlagGrowToMinimal, false);
        window->Show();
        edit->SetSize(MPoint(600 + edit->GetVScrollBar()->GetWidth(), 400));
        edit->UpdateClientRects();
        edit->RebuildLines();
    }
};

void LicenceRebuildLines(benchmark::State& state)
{
    Scene s(100 * 1024);
    for (auto _ : state)
        s.edit->RebuildLines();
    state.counters["lines"] = double(s.edit->GetLines().size());
}
BENCHMARK(LicenceRebuildLines)->Unit(benchmark::kMicrosecond);

void LicenceTextWidth(benchmark::State& state)
{
    Scene s(100 * 1024);
    const MString text = s.edit->GetText();
    MFont* font = s.edit->GetFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(font->GetTextWidth(text));
}
BENCHMARK(LicenceTextWidth)->Unit(benchmark::kMicrosecond);

// The edit's background and content painted into a bitmap of its size.
void PaintWhole(MEdit* edit, MBitmap& target)
{
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(edit, edit->GetStyle());
    drawer.SetTarget(&target);
    edit->PaintBackground(drawer);
    edit->Paint(drawer);
}

void LicenceFullPaint(benchmark::State& state)
{
    Scene s(100 * 1024);
    MBitmap target(s.edit->GetWidth(), s.edit->GetHeight());
    for (auto _ : state) {
        PaintWhole(s.edit, target);
        benchmark::DoNotOptimize(target.GetPixel(5, 5));
    }
}
BENCHMARK(LicenceFullPaint)->Unit(benchmark::kMicrosecond);

void TypeInTheMiddleOfOneMegabyte(benchmark::State& state)
{
    Scene s(1024 * 1024);
    s.edit->SetCursorPos(s.edit->GetText().GetLength() / 2);
    MBitmap target(s.edit->GetWidth(), s.edit->GetHeight());
    for (auto _ : state) {
        s.edit->InsertChar(MChar(u'x'));
        PaintWhole(s.edit, target);
    }
}
BENCHMARK(TypeInTheMiddleOfOneMegabyte)->Unit(benchmark::kMicrosecond);

void OneMegabyteTextWidth(benchmark::State& state)
{
    Scene s(1024 * 1024);
    const MString text = s.edit->GetText();
    MFont* font = s.edit->GetFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(font->GetTextWidth(text));
}
BENCHMARK(OneMegabyteTextWidth)->Unit(benchmark::kMicrosecond);

} // namespace
