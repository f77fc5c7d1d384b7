// The style's dialogs as the window manager and the textured style open them:
// the style wizard and the configuration window are built of standard controls.

#include "controls/dialogs/MMessageDialogWindow.h"
#include "foundation/core/MException.h"
#include "ui/style/MStyleWizard.h"
#include "ui/style/MTexturedStyle.h"
#include "ui/style/MTexturedStyleConfiguration.h"
#include "ui/value/MContent.h"
#include "ui/window/MWindows.h"

bool MWindows::RunStyleWizard()
{
    try {
        MStyleWizard wizard(MString("StyleWizard"));
        if (wizard.ShowModal(nullptr) != int32_t(MModalValue::Ok))
            return false;
        SaveStyleSettings(0);
        return true;
    } catch (const MException& e) {
        MMessageDialogWindow::ShowError(MContent(e.GetMessage(), 0x18), nullptr);
        return false;
    }
}

bool MTexturedStyle::ShowConfiguration(MControl* parent)
{
    MTexturedStyleConfiguration configuration(parent, this);
    configuration.ShowModal(MControl::OwnerKeep);
    return configuration.IsChanged();
}
