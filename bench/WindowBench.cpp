// The window layer's message path against a plain locked queue, a send to
// another thread's window against a condition-variable ping-pong, and the X11
// present of a full-HD frame against a copy of the same bytes.
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace pw = platform::window;

namespace {

constexpr int Messages = 1000000;

pw::LRESULT Count(pw::WindowHandle, uint32_t message, pw::WPARAM, pw::LPARAM)
{
    benchmark::DoNotOptimize(message);
    return 0;
}

// Post, get and dispatch through the layer (headless), one message at a time
// as a busy GUI thread sees them; with the real clock (as a program runs) and
// with the tests' virtual clock, which spares the clock read of each post.
void PostGetDispatch(benchmark::State& state)
{
    pw::headless::UseVirtualClock(state.range(0) != 0);
    pw::Initialize(pw::BackendKind::Headless);
    pw::RegisterWindowClass("Bench", 0, &Count);
    const pw::WindowHandle window = pw::CreateWindow("Bench", "", 0, pw::WS_POPUP, 0, 0, 10, 10);
    pw::Message message;
    for (auto _ : state) {
        for (int i = 0; i < Messages; ++i) {
            pw::PostMessage(window, pw::WM_USER + 1, pw::WPARAM(i), 0);
            pw::GetMessage(message, nullptr, 0, 0);
            pw::DispatchMessage(message);
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
    pw::Shutdown();
    pw::headless::UseVirtualClock(false);
}
BENCHMARK(PostGetDispatch)->ArgName("virtualClock")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: a deque of the same records behind a mutex, and a call through a pointer.
void LockedDequeBaseline(benchmark::State& state)
{
    std::mutex lock;
    std::deque<pw::Message> queue;
    pw::WindowProc procedure = &Count;
    for (auto _ : state) {
        for (int i = 0; i < Messages; ++i) {
            pw::Message posted;
            posted.message = pw::WM_USER + 1;
            posted.wParam = pw::WPARAM(i);
            {
                std::lock_guard guard(lock);
                queue.push_back(std::move(posted));
            }
            pw::Message taken;
            {
                std::lock_guard guard(lock);
                taken = std::move(queue.front());
                queue.pop_front();
            }
            procedure(taken.window, taken.message, taken.wParam, taken.lParam);
        }
    }
    state.SetItemsProcessed(state.iterations() * Messages);
}
BENCHMARK(LockedDequeBaseline)->Unit(benchmark::kMillisecond);

constexpr int RoundTrips = 20000;

pw::LRESULT Answer(pw::WindowHandle, uint32_t message, pw::WPARAM wParam, pw::LPARAM)
{
    if (message == pw::WM_USER + 2) {
        pw::PostQuitMessage(0);
        return 0;
    }
    return pw::LRESULT(wParam + 1);
}

// SendMessage to a window of a second thread that waits in GetMessage: the
// procedure runs there and the result comes back.
void CrossThreadSend(benchmark::State& state)
{
    pw::Initialize(pw::BackendKind::Headless);
    pw::RegisterWindowClass("Answer", 0, &Answer);
    std::atomic<pw::WindowHandle> window {nullptr};
    std::thread owner([&] {
        window = pw::CreateWindow("Answer", "", 0, pw::WS_POPUP, 0, 0, 10, 10);
        pw::Message message;
        while (pw::GetMessage(message, nullptr, 0, 0))
            pw::DispatchMessage(message);
        pw::DestroyWindow(window);
    });
    while (!window)
        std::this_thread::yield();
    for (auto _ : state)
        for (int i = 0; i < RoundTrips; ++i)
            benchmark::DoNotOptimize(pw::SendMessage(window, pw::WM_USER + 1, pw::WPARAM(i), 0));
    pw::PostMessage(window, pw::WM_USER + 2, 0, 0);
    owner.join();
    state.SetItemsProcessed(state.iterations() * RoundTrips);
    pw::Shutdown();
}
BENCHMARK(CrossThreadSend)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the same request and answer handed between the same two
// threads through a mutex and two condition variables.
void ConditionVariablePingPong(benchmark::State& state)
{
    std::mutex lock;
    std::condition_variable requested, answered;
    bool hasRequest = false, hasAnswer = false, stop = false;
    uintptr_t value = 0;
    std::thread owner([&] {
        std::unique_lock guard(lock);
        for (;;) {
            requested.wait(guard, [&] { return hasRequest || stop; });
            if (stop)
                return;
            hasRequest = false;
            value = uintptr_t(Answer(nullptr, pw::WM_USER + 1, value, 0));
            hasAnswer = true;
            answered.notify_one();
        }
    });
    for (auto _ : state)
        for (int i = 0; i < RoundTrips; ++i) {
            std::unique_lock guard(lock);
            value = uintptr_t(i);
            hasRequest = true;
            requested.notify_one();
            answered.wait(guard, [&] { return hasAnswer; });
            hasAnswer = false;
            benchmark::DoNotOptimize(value);
        }
    {
        std::lock_guard guard(lock);
        stop = true;
    }
    requested.notify_one();
    owner.join();
    state.SetItemsProcessed(state.iterations() * RoundTrips);
}
BENCHMARK(ConditionVariablePingPong)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int32_t FrameWidth = 1920, FrameHeight = 1080;

// XPutImage of a whole frame to a shown window (needs an X display, e.g. xvfb-run).
void PresentFullFrameX11(benchmark::State& state)
{
    if (!pw::Initialize(pw::BackendKind::X11)) {
        state.SkipWithError("no X display");
        return;
    }
    pw::RegisterWindowClass("Bench", 0, &pw::DefWindowProc);
    const pw::WindowHandle window
        = pw::CreateWindow("Bench", "present", 0, pw::WS_POPUP, 0, 0, FrameWidth, FrameHeight);
    pw::ShowWindow(window, pw::SW_SHOW);
    std::vector<uint32_t> frame(size_t(FrameWidth) * FrameHeight, 0xFF336699u);
    for (auto _ : state) {
        pw::Present(window, frame.data(), FrameWidth, FrameHeight, FrameWidth * 4,
                    {0, 0, FrameWidth, FrameHeight});
        pw::GetCursorPos(); // a round trip: the frame has reached the server
    }
    state.SetBytesProcessed(state.iterations() * int64_t(frame.size()) * 4);
    pw::Shutdown();
}
BENCHMARK(PresentFullFrameX11)->Unit(benchmark::kMillisecond);

void CopyFullFrame(benchmark::State& state)
{
    std::vector<uint32_t> frame(size_t(FrameWidth) * FrameHeight, 0xFF336699u);
    std::vector<uint32_t> target(frame.size());
    for (auto _ : state) {
        std::memcpy(target.data(), frame.data(), frame.size() * 4);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(frame.size()) * 4);
}
BENCHMARK(CopyFullFrame)->Unit(benchmark::kMillisecond);

} // namespace
