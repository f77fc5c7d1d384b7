// The message dialogs and the progress window on the recording window system
// and the flat test style (the built-in style is not there yet):
// - 1,000,000 AdvanceProgress calls on a shown progress window, repainting
//   every 100 ms, against the same loop doing only the position arithmetic:
//   the cost per report;
// - a full repaint of the error box through the renderer, against painting
//   its controls (background, then content) straight into the same back
//   buffer with a style drawer;
// - the same error box painted by the built-in style: a full repaint through
//   the renderer, and its paint through the style control by control, against
//   that paint's drawer calls recorded once and replayed on the same target.
#include "bench/RecordedPaint.h"
#include "controls/basic/MButton.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "controls/dialogs/MProgressWindow.h"
#include "foundation/app/MModule.h"
#include "graphics/bitmap/MBitmap.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ui/BuiltInStyleScene.h"
#include "tests/support/ui/UiScene.h"
#include "ui/style/MDrawerUsingStyle.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindows.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace pw = platform::window;

namespace {

constexpr int64_t Reports = 1'000'000;

// The headless back-end serves the progress window's timer.
struct Scene : test::UiScene {
    Scene()
    {
        static MModule module; // the font engine
        style->recordPaints = false;
    }
};

void AdvanceProgressReports(benchmark::State& state)
{
    pw::Initialize(pw::BackendKind::Headless);
    {
        Scene s;
        MProgressWindow window(nullptr, true, 1, MString(), MContent(MString("Copying"), 0x18), 0.0,
                               double(Reports), 0.0);
        window.Open();
        for (auto _ : state) {
            window.SetPosition(0.0);
            for (int64_t i = 0; i < Reports; ++i)
                window.AdvanceProgress(1.0);
            benchmark::DoNotOptimize(window.GetPosition());
        }
        state.SetItemsProcessed(state.iterations() * Reports);
    }
    pw::Shutdown();
}
BENCHMARK(AdvanceProgressReports)->Unit(benchmark::kMillisecond);

void PositionArithmeticOnly(benchmark::State& state)
{
    volatile double minimum = 0.0, maximum = double(Reports);
    for (auto _ : state) {
        double position = 0.0;
        for (int64_t i = 0; i < Reports; ++i) {
            const double v = std::clamp(position + 1.0, double(minimum), double(maximum));
            if (v != position)
                position = v;
            benchmark::DoNotOptimize(position);
        }
    }
    state.SetItemsProcessed(state.iterations() * Reports);
}
BENCHMARK(PositionArithmeticOnly)->Unit(benchmark::kMillisecond);

// The error box as ShowError builds it, shown and laid out.
struct ErrorBox : Scene {
    ErrorBox()
        : dialog(nullptr, MString("Error"), 1, 0,
                 MContent(MString("Could not write the file.\nThe disk is full."), 0x18),
                 MContent(MStdBitmap::Exclamation, 0))
    {
        dialog.GetButton(0)->SetContent(MContent(MString("Close"), MStdIcon::Close));
        dialog.Show();
        windows.OnTimer();
        dialog.PerformPaintDispatch();
    }
    MMessageDialogWindow dialog;
};

void ErrorBoxRepaint(benchmark::State& state)
{
    ErrorBox box;
    for (auto _ : state) {
        box.dialog.Invalidate();
        box.windows.OnTimer();
        box.dialog.PerformPaintDispatch();
    }
}
BENCHMARK(ErrorBoxRepaint)->Unit(benchmark::kMicrosecond);

void PaintControls(MControl* control, MBitmap& target, MStyle* style)
{
    if (!control->IsVisible())
        return;
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(control, style);
    drawer.SetTarget(&target);
    const MPoint origin = control->GetOriginInWindow();
    drawer.SetOrigin(origin.x, origin.y);
    MRect clip = control->GetVisibleRect();
    clip.Offset(origin.x, origin.y);
    drawer.SetClipRect(clip);
    control->PaintBackground(drawer);
    control->Paint(drawer);
    for (MControl* child : control->GetChildren())
        PaintControls(child, target, style);
}

void ErrorBoxDrawingOnly(benchmark::State& state)
{
    ErrorBox box;
    MBitmap& back = box.windowSystem->BackBuffer(&box.dialog);
    for (auto _ : state) {
        PaintControls(&box.dialog, back, box.dialog.GetStyle());
        benchmark::DoNotOptimize(back.GetPixel(5, 5));
    }
}
BENCHMARK(ErrorBoxDrawingOnly)->Unit(benchmark::kMicrosecond);

// The error box as ShowError builds it in the built-in style, shown, and its
// paint through the style recorded once on a bitmap of the window's size.
struct BuiltInErrorBox {
    BuiltInErrorBox()
        : dialog(nullptr, MString("Error"), 1, 0,
                 MContent(MString("Could not write the file.\nThe disk is full."), 0x18),
                 MContent(MStdBitmap::Exclamation, 0))
    {
        dialog.GetButton(0)->SetContent(MContent(MString("Close"), MStdIcon::Close));
        dialog.Show();
        scene.Pump();
        target.SetSize(dialog.GetSize());
        recorder.SetTarget(&target);
        bench::PaintTree(&dialog, recorder);
        complete = bench::ReplayMatches(recorder, target);
    }
    test::BuiltInStyleScene scene;
    MMessageDialogWindow dialog;
    MBitmap target;
    bench::RecordingBitmapDrawer recorder;
    bool complete = false;
};

void ErrorBoxRepaintBuiltInStyle(benchmark::State& state)
{
    BuiltInErrorBox box;
    for (auto _ : state) {
        box.dialog.Invalidate();
        box.scene.Windows().OnTimer();
        box.dialog.PerformPaintDispatch();
    }
}
BENCHMARK(ErrorBoxRepaintBuiltInStyle)->Unit(benchmark::kMicrosecond);

void ErrorBoxThroughBuiltInStyle(benchmark::State& state)
{
    BuiltInErrorBox box;
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&box.target);
    for (auto _ : state) {
        bench::PaintTree(&box.dialog, drawer);
        benchmark::DoNotOptimize(box.target.GetPixelAddress(0, 0));
    }
}
BENCHMARK(ErrorBoxThroughBuiltInStyle)->Unit(benchmark::kMicrosecond);

void ErrorBoxReplayedBuiltInStyle(benchmark::State& state)
{
    BuiltInErrorBox box;
    if (!box.complete) {
        state.SkipWithError("the recorded calls do not repaint the error box");
        return;
    }
    MDrawerToMBitmap drawer;
    drawer.SetTarget(&box.target);
    for (auto _ : state) {
        for (const auto& call : box.recorder.calls)
            call(drawer);
        benchmark::DoNotOptimize(box.target.GetPixelAddress(0, 0));
    }
    state.counters["calls"] = double(box.recorder.calls.size());
}
BENCHMARK(ErrorBoxReplayedBuiltInStyle)->Unit(benchmark::kMicrosecond);

} // namespace
