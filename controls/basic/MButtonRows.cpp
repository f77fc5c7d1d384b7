/*
 * Builds the standard bottom rows of dialogs, which are an OK button made default with an optional
 * Cancel, or a Close button made default, each added to a new bottom layout of the window.
 */
#include "controls/basic/MButtonRows.h"

#include "controls/basic/MButton.h"
#include "ui/layout/MLayoutSide.h"

#include <algorithm>

void MOkCancelButtonRow::Create(MControl* window, bool withCancel)
{
    layout = new MLayoutBottom(window);
    ok = new MButton(window, MString("okbutton"), MButton::KindOk);
    // Repeats the kind constructor's 24-pixel minimum height.
    ok->SetMinClientSizeY(std::max(ok->GetMinClientSize().y, 24));
    ok->SetDefault();
    layout->AddControl(ok);
    if (withCancel) {
        cancel = new MButton(window, MString("cancelbutton"), MButton::KindCancel);
        layout->AddControl(cancel);
    }
}

void MCloseButtonRow::Create(MControl* window)
{
    layout = new MLayoutBottom(window);
    close = new MButton(window, MString("closebutton"), MButton::KindClose);
    close->SetDefault();
    layout->AddControl(close);
}
