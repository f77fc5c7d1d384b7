#pragma once

#include "controls/basic/MButtonRows.h"
#include "ui/control/MWindow.h"

class MContent;
class MViewer;

// A window that shows one auto-sized viewer and an OK button.
class MViewerWindow : public MWindow {
public:
    // An empty title gives the translated "Information".
    MViewerWindow(MControl* owner, const MString& name, const MContent& content, const MString& title);
    ~MViewerWindow() override;

    MViewer* GetViewer() const { return viewer_; }
    const MOkCancelButtonRow& GetButtonRow() const { return buttons_; }

private:
    MViewer* viewer_ = nullptr;
    MOkCancelButtonRow buttons_;
};
