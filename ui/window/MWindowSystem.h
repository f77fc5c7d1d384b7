#pragma once

#include "foundation/core/MObject.h"
#include "foundation/core/MPoint.h"
#include "foundation/core/MRect.h"
#include "foundation/text/MString.h"
#include "ui/value/MSystemEvent.h"

#include <cstdint>

class MAlphaMask;
class MBitmap;
class MControl;
class MCursor;
class MDrawer;
class MWindows;

// Information about a window-system class.
struct MWindowSystemClassInfo {
    uint32_t number = 0;
    MString description;
    MString copyright;
};

// The native window system as the control framework sees it. Every operation
// takes a top-level window as its control; an operation on a window without a
// native window does nothing and answers false, 0 or an empty rectangle.
// Rectangles are inclusive except those of InvalidateNativeRect.
class MWindowSystem : public MObject {
public:
    // Bit 1 of the class type: the system reports the mouse leaving a window by itself.
    static constexpr int32_t ReportsMouseLeave = 1;
    // Bit 2: windows are resized live while their border is dragged.
    static constexpr int32_t ResizesLive = 2;

    ~MWindowSystem() override = default;

    virtual int32_t GetClassType() = 0;
    virtual void GetClassInfo(MWindowSystemClassInfo& info) = 0;
    virtual void RegisterWindowClass(MWindows* owner) = 0;
    // The work area of the monitor nearest the point (the primary one without).
    virtual MRect GetWorkArea(const MPoint* point) = 0;
    // The primary monitor's whole rectangle, task bars included.
    virtual MRect GetPrimaryScreenRect() = 0;
    virtual void EnableInput(bool mouse, bool keyboard) = 0;
    virtual void CreateNativeWindow(MControl* window, const MString& title, bool inTaskbar, MPoint position,
                                    MPoint size, bool embedded)
        = 0;
    virtual void DestroyNativeWindow(MControl* window) = 0;
    virtual void OnWindowInitialized(MControl* window) = 0;
    virtual void OnWindowStyleChanging(MControl* window) = 0;
    virtual void SetNativeParent(MControl* window, MControl* parent, bool apply) = 0;
    virtual void EmbedInNativeWindow(MControl* window, uintptr_t host, uintptr_t ignored) = 0;
    virtual uintptr_t GetNativeHandle(MControl* window);
    virtual uintptr_t Unused13(uintptr_t word);
    virtual bool IsNativeWindowVisible(MControl* window) = 0;
    virtual void SetWindowTitle(MControl* window) = 0;
    virtual void MoveNativeWindow(MControl* window, MPoint point) = 0;
    virtual void SetNativeWindowRect(MControl* window, MRect rect) = 0;
    virtual void SetWindowShape(MControl* window, const MAlphaMask& shape) = 0;
    virtual MRect GetNativeWindowRect(MControl* window) = 0;
    virtual void MaximizeWindow(MControl* window) = 0;
    virtual void RestoreWindow(MControl* window) = 0;
    virtual void MinimizeWindow(MControl* window) = 0;
    virtual bool IsWindowMaximized(MControl* window) = 0;
    virtual bool IsWindowMinimized(MControl* window) = 0;
    virtual void ShowNativeWindow(MControl* window) = 0;
    virtual void HideNativeWindow(MControl* window) = 0;
    virtual void ActivateWindow(MControl* window) = 0;
    virtual MControl* GetForegroundFrameworkWindow() = 0;
    virtual int32_t ProcessPendingMessages(uintptr_t ignored) = 0;
    virtual void RunModalLoop(MControl* window) = 0;
    virtual void EndModalLoop(MControl* window, int32_t result) = 0;
    virtual void RunMessageLoop() = 0;
    virtual void QuitMessageLoop() = 0;
    virtual void DrawDragFrame(MControl* window, int32_t x, int32_t y, int32_t width, int32_t height,
                               uintptr_t unused)
        = 0;
    // Right and bottom exclusive.
    virtual void InvalidateNativeRect(MControl* window, int32_t left, int32_t top, int32_t right,
                                      int32_t bottom)
        = 0;
    virtual void UpdateNativeWindow(MControl* window) = 0;
    // The window's drawer with its clip reset to the whole back buffer.
    virtual MDrawer* GetWindowDrawer(MControl* window) = 0;
    virtual bool GetWindowScreenShot(MControl* window, MBitmap& bitmap);
    virtual void SetMouseCapture(MControl* window, bool capture) = 0;
    virtual void SetMouseCursor(MControl* window, MCursor* cursor, int32_t standardCursor) = 0;
    // Gives the cursor back to the system's default.
    virtual void RestoreDefaultCursor(uintptr_t word);
    virtual MPoint GetScreenCursorPos() = 0;
    virtual MPoint GetWindowCursorPos(MControl* window) = 0;
    virtual bool SetWindowCursorPos(MControl* window, MPoint point);
    virtual void TrackMouseLeave(MControl* window, bool track) = 0;
    virtual MKeyModifiers GetModifierState() = 0;
};
