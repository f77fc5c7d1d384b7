#include "setup/modes/MSetupRun.h"

#include "foundation/core/MException.h"
#include "foundation/resources/MSfx.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MSystemError.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/xml/MXMLItem.h"
#include "platform/Directory.h"
#include "platform/DynamicLibrary.h"
#include "setup/download/MDownloader.h"
#include "setup/install/MRegistration.h"
#include "setup/modes/MSetupDialogs.h"
#include "setup/modes/MSetupModes.h"
#include "setup/script/MInstallScript.h"
#include "setup/update/MUpdatePackageMode.h"
#include "setup/wizard/MSetupWindow.h"

#include <optional>

int32_t MRunSetupWizard(MLargeResourceLibrary& library, const MString& programFile, MSetupDialogs& dialogs)
{
    try {
        MSetupWindow window(library, programFile);
        window.Run();
        if (window.HasFailed())
            return MSetupExitFailed;
        if (window.SetupExePath.IsEmpty())
            return MSetupExitAborted;
        MXMLItem& update = *library.GetOrAddSubItem(MString("executeupdate"));
        if (library.HasAttribute(MString("updateaddress")) && MInstallScript::GetFlag(update, "enabled")) {
            MFile::SetCurrentDirectory(MFile::GetDirectory(window.SetupExePath));
            // The product is installed, whatever the update check finds.
            dialogs.RunUpdateManager();
        }
        return 0;
    } catch (const MException& error) {
        dialogs.ShowError(error.GetMessage());
        return MSetupExitFailed;
    }
}

int32_t MRunSetup(const MStringList& arguments, const MString& programPath, MStream& console,
                  MSetupDialogs& dialogs, MSetupSources& sources)
{
    if (MChooseSetupMode(arguments, programPath, false, false) == MSetupMode::Digest)
        return MRunDigestMode(arguments, console, dialogs);

    // Without its own file the run can tell neither its mode nor its data.
    // An empty path is one the system no longer gives: the file was replaced
    // or removed since the start, and its old path may name another file, or
    // the path is longer than the system gives.
    if (programPath.IsEmpty()) {
        dialogs.ShowError(platform::IsRunningProgramPathTooLong() ? MOwnFilePathTooLongText()
                                                                  : MOwnFileReplacedText());
        return MSetupExitFailed;
    }
    // The program's folder is held and becomes the current directory once it
    // is found to hold the running program under its name: the uninstaller
    // and the update manager work in the folder that holds the program, not
    // in whatever its path is made to name meanwhile.
    const MString directory = MFile::GetDirectory(programPath);
    const MString programFile = sources.RunningProgram.IsEmpty() ? programPath : sources.RunningProgram;
    platform::Directory folder;
    if (!folder.Open(directory.ToUTF8())) {
        dialogs.ShowError(MOwnFileText(MGetLastErrorText()));
        return MSetupExitFailed;
    }
    if (!folder.HoldsFile(MFile::GetFileName(programPath).ToUTF8(), programFile.ToUTF8())) {
        dialogs.ShowError(MOwnFileReplacedText());
        return MSetupExitFailed;
    }
    if (!folder.MakeCurrent()) {
        dialogs.ShowError(MOwnFileText(MGetLastErrorText()));
        return MSetupExitFailed;
    }
    std::optional<MSfx> payload;
    try {
        payload.emplace(programFile);
    } catch (const MException& error) {
        // A file that opens but whose trailer cannot be read carries damaged data.
        dialogs.ShowError(error.GetCode() == MErrorOpen ? MOwnFileText(error.GetMessage())
                                                        : MCorruptInstallerText(error.GetMessage()));
        return MSetupExitFailed;
    }
    sources.PayloadStream = payload->IsOpen() ? &*payload : nullptr;
    // The payload lives for this run only.
    struct PayloadReset {
        MSetupSources& sources;
        ~PayloadReset()
        {
            sources.PayloadStream = nullptr;
            sources.DataStream = nullptr;
        }
    } reset {sources};
    const bool installedCopy = folder.KindOf(MRegistration::StateFileName) == platform::Directory::Kind::File;
    try {
        switch (MChooseSetupMode(arguments, programPath, payload->IsOpen(), installedCopy)) {
        case MSetupMode::Digest:
            break;
        case MSetupMode::Uninstaller:
            return dialogs.RunUninstaller() ? 0 : MSetupExitFailed;
        case MSetupMode::UpdateManager:
            return dialogs.RunUpdateManager() ? 0 : MSetupExitFailed;
        case MSetupMode::ReplaceSetup:
            return MReplaceSetupProgram(programFile, MFile::JoinPath(directory, MRegistration::SetupFileName),
                                        dialogs);
        case MSetupMode::Installer:
            break;
        }
    } catch (const MException&) {
        // An installed copy whose state lacks what its window needs.
        dialogs.ShowError(MNoInstallerDataText());
        return MSetupExitFailed;
    }

    MLargeResourceLibrary& library = sources.Library;
    try {
        sources.DataStream = sources.PayloadStream
            ? sources.PayloadStream
            : MOpenInstallData(directory, sources.DataFileStream, sources.MultiFileStream, dialogs);
        MStream* data = sources.DataStream;
        if (!data)
            return MSetupExitDeclined;
        try {
            library.Open(*data);
        } catch (const MException&) {
            // Not a library: the data is a downloader definition (or damaged,
            // which the downloader finds when it cannot read the definition).
            data->Seek(0, MSeekBegin);
            return MDownloader(programPath, dialogs).Run(*data) ? 0 : MSetupExitFailed;
        }
        // A wizard failure is shown by the wizard; only a library that
        // cannot be opened goes to the downloader.
        if (!library.HasSubItem("updateinformation"))
            return MRunSetupWizard(library, programFile, dialogs);
        try {
            MInstallUpdateInformation(library, *data, programFile, dialogs);
        } catch (const MException& error) {
            dialogs.ShowError(error.GetMessage());
        }
    } catch (const MException&) {
        dialogs.ShowError(MNoInstallerDataText());
        return MSetupExitFailed;
    }
    return 0;
}

int32_t MRunSetup(const MStringList& arguments, const MString& programPath, MStream& console,
                  MSetupDialogs& dialogs)
{
    MSetupSources sources;
    return MRunSetup(arguments, programPath, console, dialogs, sources);
}
