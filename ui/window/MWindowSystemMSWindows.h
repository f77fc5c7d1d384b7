#pragma once

#include "foundation/system/MSynchronizer.h"
#include "platform/window/WindowTypes.h"
#include "ui/window/MWindowSystem.h"

#include <atomic>
#include <map>
#include <thread>

// The window system on the platform window layer: one window class per
// object, every framework window a popup of it whose user data is its
// control and whose procedure is MWindowProc.
class MWindowSystemMSWindows : public MWindowSystem {
public:
    // Window messages of the framework: end a modal loop (lParam = the control), show, hide.
    static constexpr uint32_t EndModalMessage = platform::window::WM_USER;
    static constexpr uint32_t ShowMessage = platform::window::WM_USER + 2;
    static constexpr uint32_t HideMessage = platform::window::WM_USER + 3;

    // Marks a thread's time inside a window-system call. Counted guards nest
    // per thread; a check-only guard throws "MessageLoopCounter not available."
    // while another thread is inside a counted call.
    class MessageLoopCounter {
    public:
        MessageLoopCounter(MWindowSystemMSWindows* system, bool checkOnly);
        ~MessageLoopCounter();
        MessageLoopCounter(const MessageLoopCounter&) = delete;
        MessageLoopCounter& operator=(const MessageLoopCounter&) = delete;

    private:
        MWindowSystemMSWindows* system_;
        bool counting_;
    };

    MWindowSystemMSWindows();
    ~MWindowSystemMSWindows() override;

    const MString& GetClassName() const { return className_; }
    MWindows* GetOwner() const { return owner_; }
    bool IsMouseInputEnabled() const { return mouseInput_; }
    bool IsKeyboardInputEnabled() const { return keyboardInput_; }
    MLock& GetPaintLock() { return paintLock_; }
    // The native window of a framework window; null without one.
    static platform::window::WindowHandle GetHandle(MControl* window);
    // The window's back buffer (empty before its first software paint); null without a native window.
    static MBitmap* GetBackBuffer(MControl* window);
    // Paints the update rectangle (exclusive) of the window and presents it.
    void PaintWindow(MControl* window, platform::window::Rect rect);
    // WM_PAINT: paints what the update region holds under the paint lock.
    void PaintMessage(MControl* window, platform::window::WindowHandle handle);
    // Moves and sizes the native window onto the work area of the monitor at
    // the centre of its rectangle (inclusive), then repaints it whole.
    void FillWorkAreaAtCentre(platform::window::WindowHandle handle, const MRect& rect);

    int32_t GetClassType() override { return ReportsMouseLeave | ResizesLive; }
    void GetClassInfo(MWindowSystemClassInfo& info) override;
    void RegisterWindowClass(MWindows* owner) override;
    MRect GetWorkArea(const MPoint* point) override;
    MRect GetPrimaryScreenRect() override;
    void EnableInput(bool mouse, bool keyboard) override;
    void CreateNativeWindow(MControl* window, const MString& title, bool inTaskbar, MPoint position, MPoint size,
                            bool embedded) override;
    void DestroyNativeWindow(MControl* window) override;
    void OnWindowInitialized(MControl*) override {}
    void OnWindowStyleChanging(MControl*) override {}
    void SetNativeParent(MControl* window, MControl* parent, bool apply) override;
    void EmbedInNativeWindow(MControl* window, uintptr_t host, uintptr_t ignored) override;
    uintptr_t GetNativeHandle(MControl* window) override;
    bool IsNativeWindowVisible(MControl* window) override;
    void SetWindowTitle(MControl* window) override;
    void MoveNativeWindow(MControl* window, MPoint point) override;
    void SetNativeWindowRect(MControl* window, MRect rect) override;
    void SetWindowShape(MControl* window, const MAlphaMask& shape) override;
    MRect GetNativeWindowRect(MControl* window) override;
    void MaximizeWindow(MControl* window) override;
    void RestoreWindow(MControl* window) override;
    void MinimizeWindow(MControl* window) override;
    bool IsWindowMaximized(MControl* window) override;
    bool IsWindowMinimized(MControl* window) override;
    void ShowNativeWindow(MControl* window) override;
    void HideNativeWindow(MControl* window) override;
    void ActivateWindow(MControl* window) override;
    MControl* GetForegroundFrameworkWindow() override;
    int32_t ProcessPendingMessages(uintptr_t ignored) override;
    void RunModalLoop(MControl* window) override;
    void EndModalLoop(MControl* window, int32_t result) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void DrawDragFrame(MControl* window, int32_t x, int32_t y, int32_t width, int32_t height,
                       uintptr_t unused) override;
    void InvalidateNativeRect(MControl* window, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void UpdateNativeWindow(MControl* window) override;
    MDrawer* GetWindowDrawer(MControl* window) override;
    bool GetWindowScreenShot(MControl* window, MBitmap& bitmap) override;
    void SetMouseCapture(MControl* window, bool capture) override;
    void SetMouseCursor(MControl* window, MCursor* cursor, int32_t standardCursor) override;
    MPoint GetScreenCursorPos() override;
    MPoint GetWindowCursorPos(MControl* window) override;
    bool SetWindowCursorPos(MControl* window, MPoint point) override;
    void TrackMouseLeave(MControl* window, bool track) override;
    MKeyModifiers GetModifierState() override;

private:
    // Threads inside a counted call (each thread keeps its own depth).
    std::atomic<int32_t> countingThreads_ = 0;
    MLock paintLock_;
    MWindows* owner_ = nullptr;
    std::thread::id guiThread_;
    bool mouseInput_ = true;
    bool keyboardInput_ = true;
    MString className_;
    // The depth of RunMessageLoop on each thread: WM_QUIT is posted only where it runs.
    std::map<std::thread::id, int32_t> mainLoopDepths_;
    MLock mainLoopLock_;
};

// The window procedure of every framework window.
platform::window::LRESULT MWindowProc(platform::window::WindowHandle handle, uint32_t message,
                                      platform::window::WPARAM wParam, platform::window::LPARAM lParam);
