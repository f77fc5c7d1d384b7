#pragma once

#include "foundation/events/MEvent.h"
#include "foundation/system/MSynchronizer.h"

#include <cstdint>
#include <memory>
#include <vector>

class MControl;
class MControlInvalidator;
class MStyle;
class MWindowSystem;

// The window manager switches that "GPU.xml" sets and the user's editor mode.
struct MWindowsSwitches {
    bool openGL = true;
    bool documentation = false;
    bool screenshots = false;
    bool generateDocumentation = false;
    int32_t editorMode = 2;
};
MWindowsSwitches& MGetWindowsSwitches();

// The one window manager of the process: it owns the native window system and
// the global style, lists the top-level windows that have a native window and
// the deferred invalidators, and does the periodic GUI work.
class MWindows : public MEventTarget {
public:
    // Reads "GPU.xml" while OpenGL is on.
    MWindows();
    ~MWindows() override;
    MWindows(const MWindows&) = delete;
    MWindows& operator=(const MWindows&) = delete;

    static MWindows* Get();
    // Makes the window manager the process's one (null for none).
    static void SetGlobal(MWindows* windows);

    MStyle* GetStyle() const { return style_.get(); }
    void SetStyle(std::unique_ptr<MStyle> style);
    MWindowSystem* GetWindowSystem() const { return windowSystem_.get(); }
    void SetWindowSystem(std::unique_ptr<MWindowSystem> windowSystem);
    // Replaces the window system with one on the platform window layer.
    void CreateWindowSystem();

    const std::vector<MControl*>& GetWindows() const { return windows_; }
    void AddWindow(MControl* window);
    void RemoveWindow(MControl* window);
    bool IsWindow(MControl* control) const;
    bool IsAnyWindowVisible() const;

    void AddInvalidator(MControlInvalidator* invalidator);
    void RemoveInvalidator(MControlInvalidator* invalidator);

    // Tells the window system about every window painted by the global style.
    void NotifyStyleChanging();
    // Re-initialises every window painted by the style (the global one for null).
    void ReapplyStyle(MStyle* style);

    int32_t GetCursorOverride() const { return cursorOverride_; }
    void SetCursorOverride(int32_t cursor);
    void RefreshForegroundCursor();

    // Refuses input for 100 ms (after a window was hidden).
    void BlockInput();
    bool IsInputAllowed();
    void ResetInputBlock();

    MControl* GetExclusiveInputWindow() const { return exclusiveInputWindow_; }
    void SetExclusiveInputWindow(MControl* window) { exclusiveInputWindow_ = window; }

    // The GUI tick: drains the invalidators, then flushes every window's invalid rectangle.
    void OnTimer();

private:
    void ReadSwitchFile();

    std::unique_ptr<MWindowSystem> windowSystem_;
    std::unique_ptr<MStyle> style_;
    std::vector<MControl*> windows_;
    int32_t cursorOverride_ = -1;
    uint64_t inputBlockDeadline_ = 0;
    uint64_t inputBlockStart_ = 0;
    MLock invalidatorLock_;
    std::vector<MControlInvalidator*> invalidators_;
    MControl* exclusiveInputWindow_ = nullptr;
};
