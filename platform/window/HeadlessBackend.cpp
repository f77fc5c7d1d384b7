// The headless back-end: windows are records, the clock is virtual, the
// clipboard lives in the process and input comes from the test interface.
#include "platform/window/Headless.h"
#include "platform/window/WindowSystem.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace platform::window {

namespace {

// The window's last presented pixels, row-major at the client size they were presented with.
struct PresentedImage {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// One clock for the whole process, reused by every back-end that is constructed.
VirtualClock& HeadlessClock()
{
    static VirtualClock clock;
    return clock;
}

std::vector<MonitorInfo> DefaultMonitors() { return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true}}; }

// Guards monitors and xorFrames, which the test functions change while the back-end reads them.
std::mutex monitorLock;
std::vector<MonitorInfo> monitors = DefaultMonitors();
// Read once, when a back-end is constructed.
std::atomic<bool> virtualClockWanted {false};
std::vector<headless::XorFrame> xorFrames; // under monitorLock

class HeadlessBackend final : public Backend {
public:
    // The clock choice is fixed for the back-end's life; UseVirtualClock called after construction
    // affects only the next back-end.
    HeadlessBackend() : virtualClock_(virtualClockWanted)
    {
        if (virtualClock_) {
            // Virtual time starts at 0 ms for each back-end. The previous source is kept so the
            // destructor can restore it.
            HeadlessClock().SetMilliseconds(0);
            previousClock_ = SetClockSource(&HeadlessClock());
        }
        std::lock_guard lock(monitorLock);
        // A monitor layout set before this back-end started is replaced by the default.
        monitors = DefaultMonitors();
    }
    ~HeadlessBackend() override
    {
        if (virtualClock_)
            SetClockSource(previousClock_);
    }

    bool CreateNative(NativeWindow& window) override
    {
        // Each window gets an empty image, which its first Present fills.
        window.native = new PresentedImage;
        return true;
    }
    void DestroyNative(NativeWindow& window) override
    {
        delete static_cast<PresentedImage*>(window.native);
        window.native = nullptr;
    }
    void ShowNative(NativeWindow&, bool) override {}
    void PlaceNative(NativeWindow&) override {}
    void TitleNative(NativeWindow&) override {}
    void ShapeNative(NativeWindow&) override {}
    void FocusNative(NativeWindow*) override {}
    void CaptureNative(NativeWindow*) override {}
    void AcceptFilesNative(NativeWindow&) override {}
    void ParentNative(NativeWindow&) override {}
    void OwnerNative(NativeWindow&) override {}
    void XorFrameNative(const Rect& rect, int32_t thickness) override
    {
        std::lock_guard lock(monitorLock);
        // Frames are kept in drawing order until TakeXorFrames empties the list.
        xorFrames.push_back({rect, thickness});
    }

    void Present(NativeWindow& window, const uint32_t* pixels, int32_t stride, const Rect& rect) override
    {
        auto& image = *static_cast<PresentedImage*>(window.native);
        const int32_t width = window.rect.Width(), height = window.rect.Height();
        // When the window's size changes, the old image is dropped and a zeroed image of the
        // current size takes its place.
        if (image.width != width || image.height != height) {
            image.pixels.assign(size_t(width) * size_t(height), 0);
            image.width = width;
            image.height = height;
        }
        // Copies rows top to bottom − 1 and columns left to right − 1, where each source row
        // starts y × stride bytes in. For example, with stride 2560 and rect left 10, right 20,
        // top 5, bottom 7, it copies rows 5 and 6, 40 bytes each, starting at source byte y × 2560
        // + 40. The rect must lie within the window's size.
        for (int32_t y = rect.top; y < rect.bottom; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels)
                                                                + size_t(y) * size_t(stride));
            std::memcpy(&image.pixels[size_t(y) * size_t(width) + size_t(rect.left)], row + rect.left,
                        size_t(rect.Width()) * 4);
        }
    }

    bool CreateCursorNative(NativeCursor&) override { return true; }
    void DestroyCursorNative(NativeCursor&) override {}
    void SetCursorNative(NativeCursor*, const std::vector<NativeWindow*>&) override {}
    void WarpPointer(Point) override {}
    // No pointer position is ever reported.
    std::optional<Point> QueryPointer() override { return std::nullopt; }

    std::vector<MonitorInfo> Monitors() override
    {
        std::lock_guard lock(monitorLock);
        return monitors;
    }
    std::optional<std::string> ForeignTitleAt(Point) override { return std::nullopt; }
    bool ForegroundIsOurs() override { return true; }

    bool SetClipboard(uint32_t format, const std::string&, std::vector<uint8_t> bytes, std::string&) override
    {
        std::lock_guard lock(clipboardLock_);
        // Setting replaces every format held, so only the format set last can be read back; the
        // second argument is not used.
        clipboard_.clear();
        clipboard_[format] = std::move(bytes);
        return true;
    }
    ClipboardResult GetClipboard(uint32_t format, const std::string&, std::vector<uint8_t>& bytes,
                                 std::string& error) override
    {
        std::lock_guard lock(clipboardLock_);
        const auto found = clipboard_.find(format);
        if (found == clipboard_.end()) {
            error = "The clipboard holds no data of this format.";
            return ClipboardResult::NoData;
        }
        // The caller gets a copy, and the clipboard keeps its bytes for later reads.
        bytes = found->second;
        return ClipboardResult::Done;
    }

    // Input arrives directly through the test functions, so there is no queue to pump.
    void Pump() override {}

    // With the virtual clock, real time waits at most 1 ms for another thread's
    // post; then the clock jumps to the next due timer, or, without one, the
    // wait is for a post. With the real clock, the wait is a real one.
    void Wait(int wakeDescriptor, std::optional<uint64_t> deadline) override
    {
        pollfd wake {wakeDescriptor, POLLIN, 0};
        if (!virtualClock_) {
            const uint64_t now = MonotonicMilliseconds();
            // The timeout is −1 (wait for the wake descriptor only) without a deadline, 0 once the
            // deadline has passed, and otherwise the remaining milliseconds capped at 2^30 to fit
            // an int. For example, a deadline of 1250 at now 1000 waits 250.
            poll(&wake, 1,
                 !deadline              ? -1
                     : *deadline <= now ? 0
                                        : int(std::min<uint64_t>(*deadline - now, 1u << 30)));
            return;
        }
        if (poll(&wake, 1, 1) > 0)
            return;
        if (deadline) {
            VirtualClock& clock = HeadlessClock();
            // Moves exactly to the deadline: at 100 ms with a deadline of 350 it advances 250. A
            // deadline already reached leaves the clock where it is.
            if (clock.Milliseconds() < *deadline)
                clock.Advance(*deadline - clock.Milliseconds());
            return;
        }
        // With no timer due, only another thread's post can wake the wait.
        poll(&wake, 1, -1);
    }

private:
    const bool virtualClock_;
    ClockSource* previousClock_ = nullptr;
    std::mutex clipboardLock_;
    // Holds at most one entry, keyed by format.
    std::map<uint32_t, std::vector<uint8_t>> clipboard_;
};

} // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

namespace headless {

// Takes effect when the next back-end is constructed.
void UseVirtualClock(bool use) { virtualClockWanted = use; }

VirtualClock& GetClock()
{
    GetBackendKind(); // starts the back-end, which installs the clock
    return HeadlessClock();
}

void MovePointer(Point screen) { input::PointerMove(screen); }
void Press(MouseButton button, Point screen) { input::Button(button, true, screen); }
void Release(MouseButton button, Point screen) { input::Button(button, false, screen); }

void Click(MouseButton button, Point screen)
{
    // No pointer move is sent between the press and the release.
    Press(button, screen);
    Release(button, screen);
}

// The notch count is scaled by WHEEL_DELTA before it reaches the input layer.
void Wheel(int32_t notches, Point screen) { input::Wheel(notches * WHEEL_DELTA, screen); }
void KeyDown(int32_t virtualKey, const std::u16string& text) { input::Key(virtualKey, true, text); }
void KeyUp(int32_t virtualKey) { input::Key(virtualKey, false, {}); }
void SetSystemFocus(WindowHandle window) { input::FocusChanged(window); }
void RequestClose(WindowHandle window) { input::CloseRequest(window); }
void DropFiles(WindowHandle window, const std::vector<std::string>& paths) { input::Drop(window, paths); }

void SetMonitors(const std::vector<MonitorInfo>& list)
{
    std::lock_guard lock(monitorLock);
    monitors = list;
}

WindowHandle GetParentWindow(WindowHandle window)
{
    WindowHandle parent = nullptr;
    input::Inspect(window, [&](NativeWindow& record) {
        // A parent among our own windows takes precedence; otherwise the foreign id is handed back
        // as a handle, which is null when the id is 0.
        parent = record.parentWindow ? record.parentWindow->handle : reinterpret_cast<WindowHandle>(record.foreignParent);
    });
    return parent;
}

std::vector<XorFrame> TakeXorFrames()
{
    std::lock_guard lock(monitorLock);
    // Hands back the frames drawn so far and leaves the list empty.
    return std::exchange(xorFrames, {});
}

uint32_t GetPresentedPixel(WindowHandle window, Point client)
{
    uint32_t pixel = 0;
    input::Inspect(window, [&](NativeWindow& record) {
        const auto* image = static_cast<const PresentedImage*>(record.native);
        // Gives 0 for points outside the image, including for a window that has not presented yet
        // and so has a 0 × 0 image.
        if (image && client.x >= 0 && client.y >= 0 && client.x < image->width && client.y < image->height)
            pixel = image->pixels[size_t(client.y) * size_t(image->width) + size_t(client.x)];
    });
    return pixel;
}

bool IsInsideShape(WindowHandle window, Point client)
{
    bool inside = false;
    input::Inspect(window, [&](NativeWindow& record) {
        // Points outside the client rectangle are never inside.
        if (client.x < 0 || client.y < 0 || client.x >= record.rect.Width()
            || client.y >= record.rect.Height())
            return;
        // Without a shape mask, the whole client rectangle counts as inside.
        if (record.shape.empty()) {
            inside = true;
            return;
        }
        // The mask is shapeWidth × shapeHeight and row-major; points past its edges count as
        // outside.
        inside = client.x < record.shapeWidth && client.y < record.shapeHeight
            && record.shape[size_t(client.y) * size_t(record.shapeWidth) + size_t(client.x)];
    });
    return inside;
}

} // namespace headless

} // namespace platform::window
