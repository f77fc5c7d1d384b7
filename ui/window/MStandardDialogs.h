#pragma once

#include <cstdint>
#include <memory>

class MContent;
class MControl;

// The standard dialogs that the window layer opens itself: boxes and the
// progress window. They are built of standard controls, so controls/dialogs
// defines these functions beside the dialogs.

// An error box over the owner's window (none when null), with the default title.
void MShowErrorDialog(const MContent& text, MControl* owner);
void MShowInformationDialog(const MContent& text, MControl* owner);
// The help viewer with its "Display in web browser" button: true when that button ended it.
bool MShowHelpDialog(const MContent& text, MControl* owner);

// A progress window as long work on the GUI thread drives it: open while the
// object lives; after a confirmed Cancel the next report throws.
class MProgressDialog {
public:
    virtual ~MProgressDialog() = default;
    virtual void SetInfoText(int32_t line, const MContent& content) = 0;
    virtual void AdvanceProgress(double delta) = 0;
};

// One bar from 0 to maximum with a Cancel button, the default title and the
// first information line; shown at once.
std::unique_ptr<MProgressDialog> MOpenProgressDialog(MControl* owner, const MContent& firstInfoLine,
                                                     double maximum);
