#pragma once

#include "controls/basic/MPanel.h"

#include <cstdint>

class MLargeResourceLibrary;
class MSetupWindow;

// A page of the setup wizard. The window walks its pages only through the
// eight operations below, so each page decides whether it is skipped,
// whether the user may go on, back or out, and what leaving it does.
class MSetupPage : public MPanel {
public:
    // A hidden child of the window with that name.
    MSetupPage(MSetupWindow* window, const MString& name);

    // Nonzero: skip the page when moving in the direction (0 forward, 1 backward).
    virtual int32_t SkipPage(int32_t direction);
    // Runs right after the page was shown (or skipped).
    virtual void OnPageShown();
    virtual int32_t CanGoNext();
    virtual int32_t CanGoBack();
    // Nonzero: "Exit" is visible.
    virtual int32_t CanExit();
    // Nonzero: the page may be left forward; also run when the page is skipped.
    virtual int32_t OnNext();
    virtual int32_t OnBack();
    // The user exits from this page.
    virtual void OnAbort();

    MSetupWindow* GetSetupWindow() const { return window_; }
    // The install script root, which is also the payload's library.
    MLargeResourceLibrary& GetInstallScript() const;
    MString ExpandPathMacros(const MString& text) const;
    // Where the page stands in the window's list of pages.
    bool IsFirstPage() const;
    bool IsLastPage() const;

    MSetupPage* NextPage = nullptr;
    MSetupPage* PreviousPage = nullptr;
    // A final page offers only "Exit".
    int32_t IsFinal = 0;

private:
    MSetupWindow* window_;
};
