// The window procedure's mouse path into a window of 200 controls against the
// layer's bare dispatch of the same messages; one control's invalidate, tick,
// paint and present against the present of its rectangle alone.
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"
#include "tests/support/ui/FlatStyle.h"
#include "ui/control/MControl.h"
#include "ui/window/MWindowSystemMSWindows.h"
#include "ui/window/MWindows.h"
#include "ui/window/MWindowsModule.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace pw = platform::window;

namespace {

// Count of mouse-move messages built once and replayed in each iteration; the items processed are
// the iterations times this count.
constexpr int Moves = 100000;

// The bare window procedure: it passes the message through DoNotOptimize so the call cannot be
// dropped, and it returns 0 for every message.
pw::LRESULT Count(pw::WindowHandle, uint32_t message, pw::WPARAM, pw::LPARAM)
{
    benchmark::DoNotOptimize(message);
    return 0;
}

// The layer and a window manager on it with the flat style.
struct Setup {
    // The headless backend is initialized before MWindows creates its window system on it, OpenGL
    // is switched off before that creation, and the global is set last, once the style is in
    // place.
    Setup()
    {
        pw::Initialize(pw::BackendKind::Headless);
        MGetWindowsSwitches().openGL = false;
        windows = std::make_unique<MWindows>();
        windows->CreateWindowSystem();
        windows->SetStyle(std::make_unique<test::FlatStyle>());
        MWindows::SetGlobal(windows.get());
    }
    // Tears down in reverse: the window goes before the manager that owns its window system, and
    // the backend shuts down last.
    ~Setup()
    {
        window.reset();
        windows.reset();
        MWindows::SetGlobal(nullptr);
        pw::Shutdown();
    }
    // Assigning to the unique_ptr destroys any earlier window. State saving, centring and the
    // minimal-size adjustments are turned off before InitializeWindow receives the size.
    MControl* MakeWindow(MPoint size)
    {
        window = std::make_unique<MControl>(nullptr, MString("bench"));
        window->SetAutoSaveState(false);
        window->SetMoveToScreenCenter(false);
        window->SetAutoDetectMinimalSize(false);
        window->SetFlag(MControl::FlagGrowToMinimal, false);
        window->InitializeWindow(nullptr, MString("bench"), true, MPoint(), size);
        return window.get();
    }
    // The control is made with the parent as its first argument and is not freed here; the
    // minimal-size flags are cleared before SetSize applies the size.
    static MControl* AddChild(MControl* parent, MPoint position, MPoint size)
    {
        auto* control = new MControl(parent, MString("c"));
        control->SetOverlayControl(true);
        control->SetPosition(position);
        control->SetFlag(MControl::FlagGrowToMinimal, false);
        control->SetAutoDetectMinimalSize(false);
        control->SetSize(size);
        return control;
    }
    void Pump()
    {
        auto* system = static_cast<MWindowSystemMSWindows*>(windows->GetWindowSystem());
        // Repeats until ProcessPendingMessages(0) reports nothing handled; the cast assumes the
        // manager's window system is the MSWindows one.
        while (system->ProcessPendingMessages(0) > 0) {}
    }

    std::unique_ptr<MWindows> windows;
    std::unique_ptr<MControl> window;
};

// A grid of 20 x 10 controls of 40 x 30 and the moves across it.
std::vector<pw::Message> MovesOver(pw::WindowHandle handle)
{
    std::vector<pw::Message> moves(Moves);
    for (int i = 0; i < Moves; ++i) {
        moves[size_t(i)].window = handle;
        moves[size_t(i)].message = pw::WM_MOUSEMOVE;
        // The points stay inside the 800 x 300 window: for i = 150, x = 1050 % 800 = 250 and y =
        // 450 % 300 = 150, which falls on the grid control in column 6 and row 5.
        moves[size_t(i)].lParam = pw::MakePointParam((i * 7) % 800, (i * 3) % 300);
    }
    return moves;
}

void MovesThroughWindowProc(benchmark::State& state)
{
    Setup setup;
    MControl* window = setup.MakeWindow(MPoint(800, 300));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            Setup::AddChild(window, MPoint(x * 40, y * 30), MPoint(40, 30));
    // The messages are dispatched directly and never posted, so this flag is set before any of
    // them arrives.
    window->SetFlag(MControl::FlagMouseWithoutFocus, true);
    window->Show();
    // Draining the messages left by showing keeps their handling out of the timed loop.
    setup.Pump();
    const std::vector<pw::Message> moves = MovesOver(MWindowSystemMSWindows::GetHandle(window));
    for (auto _ : state)
        for (const pw::Message& message : moves)
            benchmark::DoNotOptimize(pw::DispatchMessage(message));
    state.SetItemsProcessed(state.iterations() * Moves);
}
BENCHMARK(MovesThroughWindowProc)->Unit(benchmark::kMillisecond);

// The same moves go to a window whose procedure is Count, so the gap to MovesThroughWindowProc is
// the window procedure's own work.
void MovesThroughBareDispatch(benchmark::State& state)
{
    pw::Initialize(pw::BackendKind::Headless);
    pw::RegisterWindowClass("Bare", 0, &Count);
    const pw::WindowHandle handle = pw::CreateWindow("Bare", "", 0, pw::WS_POPUP, 0, 0, 800, 300);
    const std::vector<pw::Message> moves = MovesOver(handle);
    for (auto _ : state)
        for (const pw::Message& message : moves)
            benchmark::DoNotOptimize(pw::DispatchMessage(message));
    state.SetItemsProcessed(state.iterations() * Moves);
    pw::Shutdown();
}
BENCHMARK(MovesThroughBareDispatch)->Unit(benchmark::kMillisecond);

void InvalidateTickPaintPresent(benchmark::State& state)
{
    Setup setup;
    MControl* window = setup.MakeWindow(MPoint(1920, 1080));
    MControl* control = Setup::AddChild(window, MPoint(400, 300), MPoint(100, 30));
    window->Show();
    setup.Pump();
    MWindowsModule module;
    // Each iteration invalidates the control, runs one timer tick of the module, and then drains
    // the resulting messages.
    for (auto _ : state) {
        control->Invalidate();
        module.OnTimer();
        setup.Pump();
    }
}
BENCHMARK(InvalidateTickPaintPresent)->Unit(benchmark::kMicrosecond);

void PresentOfTheRectangle(benchmark::State& state)
{
    pw::Initialize(pw::BackendKind::Headless);
    pw::RegisterWindowClass("Bare", 0, &Count);
    const pw::WindowHandle handle = pw::CreateWindow("Bare", "", 0, pw::WS_POPUP, 0, 0, 1920, 1080);
    pw::ShowWindow(handle, pw::SW_SHOW);
    std::vector<uint32_t> pixels(size_t(1920) * 1080, 0xFF336699u);
    for (auto _ : state)
        pw::Present(handle, pixels.data(), 1920, 1080, 1920 * 4, {400, 300, 500, 330});
    pw::Shutdown();
}
BENCHMARK(PresentOfTheRectangle)->Unit(benchmark::kMicrosecond);

} // namespace
