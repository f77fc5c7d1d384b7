#pragma once

#include "foundation/core/MRect.h"
#include "graphics/bitmap/MBitmap.h"
#include "graphics/drawer/MDrawerToMBitmap.h"
#include "ui/window/MWindowSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test {

// A window system without windows: every call is logged in order, the native
// side is a record per window (rectangle, visibility, maximised, back buffer
// with its drawer), and the mouse, keys, work area and foreground window are
// set by the test.
class RecordingWindowSystem : public MWindowSystem {
public:
    struct Native {
        MRect rect;
        bool visible = false;
        bool maximized = false;
        bool minimized = false;
        MRect savedRect;
        std::unique_ptr<MBitmap> backBuffer;
        std::unique_ptr<MDrawerToMBitmap> drawer;
    };

    std::vector<std::string> log;
    std::vector<MRect> invalidations; // right and bottom exclusive, as handed over
    int32_t updates = 0;
    MControl* capture = nullptr;
    std::vector<int32_t> cursors; // standard cursor numbers, in order
    std::map<MControl*, Native> natives;
    MRect workArea {0, 0, 1919, 1079};
    MRect screen {0, 0, 1919, 1079};
    MPoint mouse;
    MKeyModifiers modifiers;
    MControl* foreground = nullptr;
    int32_t classType = 3;
    int32_t quits = 0;
    // Runs inside RunModalLoop (the "loop"); the loop then returns.
    std::function<void(MControl*)> modalLoop;

    // Records only the kinds of calls named (all when empty).
    void Clear();
    std::string Joined() const;

    int32_t GetClassType() override { return classType; }
    void GetClassInfo(MWindowSystemClassInfo& info) override;
    void RegisterWindowClass(MWindows*) override {}
    MRect GetWorkArea(const MPoint* point) override;
    MRect GetPrimaryScreenRect() override { return screen; }
    void EnableInput(bool, bool) override {}
    void CreateNativeWindow(MControl* window, const MString& title, bool inTaskbar, MPoint position,
                            MPoint size, bool embedded) override;
    void DestroyNativeWindow(MControl* window) override;
    void OnWindowInitialized(MControl*) override {}
    void OnWindowStyleChanging(MControl*) override { log.push_back("StyleChanging"); }
    void SetNativeParent(MControl*, MControl*, bool) override {}
    void EmbedInNativeWindow(MControl*, uintptr_t, uintptr_t) override {}
    bool IsNativeWindowVisible(MControl* window) override;
    void SetWindowTitle(MControl*) override { log.push_back("Title"); }
    void MoveNativeWindow(MControl* window, MPoint point) override;
    void SetNativeWindowRect(MControl* window, MRect rect) override;
    void SetWindowShape(MControl*, const MAlphaMask&) override { log.push_back("Shape"); }
    MRect GetNativeWindowRect(MControl* window) override;
    void MaximizeWindow(MControl* window) override;
    void RestoreWindow(MControl* window) override;
    void MinimizeWindow(MControl* window) override;
    bool IsWindowMaximized(MControl* window) override;
    bool IsWindowMinimized(MControl* window) override;
    void ShowNativeWindow(MControl* window) override;
    void HideNativeWindow(MControl* window) override;
    void ActivateWindow(MControl* window) override;
    MControl* GetForegroundFrameworkWindow() override { return foreground; }
    int32_t ProcessPendingMessages(uintptr_t) override { return 0; }
    void RunModalLoop(MControl* window) override;
    void EndModalLoop(MControl* window, int32_t result) override;
    void RunMessageLoop() override {}
    void QuitMessageLoop() override { ++quits; }
    void DrawDragFrame(MControl*, int32_t x, int32_t y, int32_t width, int32_t height, uintptr_t) override;
    void InvalidateNativeRect(MControl* window, int32_t left, int32_t top, int32_t right,
                              int32_t bottom) override;
    void UpdateNativeWindow(MControl*) override { ++updates; }
    MDrawer* GetWindowDrawer(MControl* window) override;
    void SetMouseCapture(MControl* window, bool on) override { capture = on ? window : nullptr; }
    void SetMouseCursor(MControl*, MCursor*, int32_t standardCursor) override
    {
        cursors.push_back(standardCursor);
    }
    MPoint GetScreenCursorPos() override { return mouse; }
    MPoint GetWindowCursorPos(MControl* window) override;
    bool SetWindowCursorPos(MControl* window, MPoint point) override;
    void TrackMouseLeave(MControl*, bool) override {}
    MKeyModifiers GetModifierState() override { return modifiers; }

    // The back buffer of a window, sized to it.
    MBitmap& BackBuffer(MControl* window);
};

} // namespace test
