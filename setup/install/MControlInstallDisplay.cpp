/*
 * Puts the install display onto window controls, any of which may be null. Texts and bars go
 * through helpers that skip a missing control. Pending messages are pumped through the first
 * control present, and the rewrite question is asked as a message box over the file text.
 */
#include "setup/install/MControlInstallDisplay.h"

#include "controls/basic/MProgressBar.h"
#include "controls/dialogs/MMessageDialogWindow.h"
#include "setup/install/MSetupContent.h"
#include "ui/control/MControlContent.h"
#include "ui/value/MContent.h"

using namespace MSetupContent;

namespace {

void SetText(MControlContent* control, const MString& text)
{
    if (control)
        control->SetContent(Line(text));
}

void SetBar(MProgressBar* bar, int64_t maximum, int64_t value)
{
    // The bar spans 0 to maximum with value as its position, converted to double; for example,
    // maximum 200 and value 50 give SetRange(0.0, 200.0, 50.0).
    if (bar)
        bar->SetRange(0.0, double(maximum), double(value));
}

} // namespace

MControlInstallDisplay::MControlInstallDisplay(MControlContent* statusText, MControlContent* fileText,
                                               MProgressBar* itemBar, MProgressBar* totalBar)
    : statusText_(statusText), fileText_(fileText), itemBar_(itemBar), totalBar_(totalBar)
{
}

void MControlInstallDisplay::SetStatusText(const MString& text) { SetText(statusText_, text); }

void MControlInstallDisplay::SetFileText(const MString& text) { SetText(fileText_, text); }

void MControlInstallDisplay::SetItemProgress(int64_t maximum, int64_t value) { SetBar(itemBar_, maximum, value); }

void MControlInstallDisplay::SetTotalProgress(int64_t maximum, int64_t value)
{
    SetBar(totalBar_, maximum, value);
}

void MControlInstallDisplay::ProcessPendingMessages()
{
    // The controls are tried in a fixed order, and only the first non-null one pumps, so one call
    // pumps once; with all four null nothing happens.
    for (MControl* control : {static_cast<MControl*>(statusText_), static_cast<MControl*>(fileText_),
                              static_cast<MControl*>(itemBar_), static_cast<MControl*>(totalBar_)}) {
        if (control) {
            control->ProcessPendingMessages();
            return;
        }
    }
}

MInstallDisplay::RewriteAnswer MControlInstallDisplay::AskRewriteQuestion(const MString& text)
{
    // The dialog's result is cast straight to RewriteAnswer, so its values must line up with
    // Ignore -1, No 0 and Yes 1.
    return RewriteAnswer(MMessageDialogWindow::AskQuestionWithIgnore(Line(text), fileText_));
}
