/*
 * Runs an update program's package against an existing installation. It finds the product's
 * installation through the registration or, with the user's consent, through a folder the user
 * picks, and makes that folder the current directory. It then hands the package and its data to
 * the dialogs' update runner, and last tries to copy the running program over the installation's
 * setup program. Declining the question or closing the folder chooser both end in the same cancel
 * exception.
 */
#include "setup/update/MUpdatePackageMode.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MRegistration.h"
#include "setup/modes/MSetupDialogs.h"

namespace {

[[noreturn]] void ThrowCancelled()
{
    throw MException(TranslateText("Update installation has been cancelled."));
}

// The registered installation, else one the user picks.
MString FindInstallation(const MString& product, MSetupDialogs& dialogs)
{
    // A lookup that throws counts as "not registered": the MException is dropped and the user is
    // asked instead.
    try {
        return MFile::GetSoftwareInstallationPath(product);
    } catch (const MException&) {
    }
    if (!dialogs.AskQuestion(
            TranslateText("No installation has been found on this computer. Would you like to select the "
                          "installation directory manually?")))
        ThrowCancelled();
    // Each new try starts at the folder picked last.
    MString path;
    // The loop ends only when the picked folder holds an installation or the chooser is cancelled.
    // A wrong folder shows an error and the chooser opens again.
    for (;;) {
        if (!dialogs.ChooseDirectory("SelectInstallation", TranslateText("Select installation path"), path))
            ThrowCancelled();
        if (MFile::IsInstalledAt(path))
            return path;
        dialogs.ShowError(TranslateText("Sorry, there is no installation present in specified directory."));
    }
}

} // namespace

void MInstallUpdateInformation(MXMLItem& script, MStream& data, const MString& programPath, MSetupDialogs& dialogs)
{
    MXMLItem& package = *script.GetSubItem("updateinformation");
    // The product is "installationname", or "name" when that attribute is absent.
    const MString product = script.GetAttribute("installationname", script.GetAttribute("name"));
    const MString installation = FindInstallation(product, dialogs);
    // This must happen before the update runs, because the update manager reads "setup.state" from
    // the current directory.
    MFile::SetCurrentDirectory(installation);
    dialogs.RunUpdatePackage(package, data);
    // The copy comes only after the update returned. An exception from the update itself is not
    // caught here, so it skips the copy.
    try {
        MRegistration::WriteSetupProgram(programPath,
                                         MFile::JoinPath(installation, MRegistration::SetupFileName));
    } catch (const MException&) {
        // The installation keeps its setup program.
    }
}
