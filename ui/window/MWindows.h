#pragma once

#include "foundation/core/MPoint.h"
#include "foundation/events/MEvent.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/text/MString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class MControl;
class MControlInvalidator;
class MModule;
class MStyle;
class MWindowSystem;
class MXMLItem;

// The window manager switches that "GPU.xml" sets and the user's editor mode.
struct MWindowsSwitches {
    bool openGL = true;
    bool documentation = false;
    bool screenshots = false;
    bool generateDocumentation = false;
    int32_t editorMode = 2;
    // Start-up runs the style wizard when no settings could be read; cleared
    // when settings load. No program sets it.
    bool styleWizard = false;
};
MWindowsSwitches& MGetWindowsSwitches();

// Runs one step of the GUI tick. Any exception is dropped after its text is
// written to standard error (a repeat of the text just written is not), so
// it never leaves through the message dispatch, which would end the loop
// that runs the tick.
void MRunGuiTickStep(const std::function<void()>& step);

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
    // The window system of the process's window manager; null without one.
    static MWindowSystem* GetGlobalWindowSystem();
    // Destroys the current window manager, if any, and clears the pointer.
    static void DeleteGlobal();

    // Records the module, creates the window system, then the global style.
    void Initialize(MModule* module);
    // A new textured style as the global one, loaded by LoadStyle; any failure
    // becomes "Could not load required resources. ...", but where the window
    // system shows text and no font is installed at all, the message says so.
    void LoadStyleResources();
    // Whether anyone sees the texts of the windows: a headless window system
    // shows none, so it runs without any font.
    static bool ShowsText();
    // Whether any font file is installed; scans the system's fonts if no
    // lookup has (one answered by the cache file scans nothing).
    static bool HasSystemFonts();
    // The built-in "mstyle" resource, else the style settings file's style.
    void LoadStyle();
    // "StyleSettings.cfg" of the program's own per-user folder, or the shared one.
    static MString GetStyleSettingsFileName(bool own);
    // The own file into the item (source 1, false), else the shared one
    // (source 0, true); neither throws.
    bool LoadStyleSettings(MXMLItem& item);
    // "StyleConfiguration": the style's settings and "EditorMode".
    void BuildStyleSettings(MXMLItem& item);
    // The own file for a negative target, else the shared one; written
    // atomically, so a failed save keeps the old file.
    void SaveStyleSettings(int32_t target);
    // Lowers the size factors (1.8, 1.4, 1.0), then falls back to
    // "Minimalistic", until the window's minimal size plus the margin fits the
    // primary monitor's work area; false when nothing fits. Saves nothing.
    bool EnsureWindowFitsTheScreen(MControl* window, MPoint margin);
    // The style wizard, modal; true when the user finished it (the shared
    // settings file is then written). Errors show in an error box. Defined
    // beside the style's dialogs in controls/dialogs.
    bool RunStyleWizard();
    // 1 own file, 0 shared file, -1 none read.
    int32_t GetStyleSettingsSource() const { return styleSettingsSource_; }
    // The process-wide style wizard switch (MWindowsSwitches::styleWizard).
    static bool GetStyleWizardSwitch() { return MGetWindowsSwitches().styleWizard; }
    static void SetStyleWizardSwitch(bool on) { MGetWindowsSwitches().styleWizard = on; }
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

    // The help popup for a control: F1 (mode 0) shows nothing when there is
    // no help; the Help button (mode 1) then says so.
    void ShowHelpPopup(int32_t mode, MControl* control);
    // The STML text of the popup; empty when there is nothing to show.
    static MString BuildHelpText(int32_t mode, MControl* control);

    // The GUI tick: drains the invalidators, then flushes every window's invalid rectangle.
    void OnTimer();

private:
    void ReadSwitchFile();

    MModule* module_ = nullptr;
    int32_t styleSettingsSource_ = -1;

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
