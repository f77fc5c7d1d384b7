#include "setup/modes/MSetupRun.h"

#include "foundation/core/MException.h"
#include "foundation/resources/MSfx.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "setup/download/MDownloader.h"
#include "setup/install/MInstallChoices.h"
#include "setup/install/MInstallDisplay.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/install/MRegistration.h"
#include "setup/modes/MSetupDialogs.h"
#include "setup/modes/MSetupModes.h"
#include "setup/script/MPathMacros.h"
#include "setup/update/MUpdatePackageMode.h"

#include <memory>

namespace {

// The install processor's display on the progress window: the status and
// file lines and the total bar; the rewrite question is a box.
class ProgressDisplay : public MInstallDisplay {
public:
    ProgressDisplay(MSetupProgress& progress, MSetupDialogs& dialogs) : progress_(progress), dialogs_(dialogs)
    {
    }

    void SetStatusText(const MString& text) override { progress_.SetInfoText(text); }
    void SetFileText(const MString& text) override { progress_.SetFileText(text); }
    void SetItemProgress(int64_t, int64_t) override {}
    void SetTotalProgress(int64_t maximum, int64_t value) override
    {
        progress_.SetRange(maximum);
        progress_.SetPosition(value);
    }
    // The progress window handles what is pending with each update.
    void ProcessPendingMessages() override {}
    RewriteAnswer AskRewriteQuestion(const MString& text) override
    {
        return RewriteAnswer(dialogs_.AskQuestionWithIgnore(text));
    }

private:
    MSetupProgress& progress_;
    MSetupDialogs& dialogs_;
};

} // namespace

void MRunDefaultInstallation(MLargeResourceLibrary& library, const MString& programPath,
                             MSetupDialogs& dialogs)
{
    try {
        MPathMacros macros;
        MInstallChoices::ApplyDefaultChoices(library, macros);
        MRegistration::MInstallationContext context;
        context.Script = &library;
        context.Library = &library;
        context.ProgramPath = programPath;
        context.Macros = &macros;
        context.AdminRights = 1;
        context.MainPath = MRegistration::PrepareDirectories(
            library, macros, [&](const MString& message) { dialogs.ShowError(message); });
        {
            const std::unique_ptr<MSetupProgress> progress
                = dialogs.OpenProgress(library.GetAttribute("name"), TranslateText("Installing..."), false);
            ProgressDisplay display(*progress, dialogs);
            MInstallProcessor processor;
            MRegistration::PerformInstallation(context, processor, &display);
        }
        dialogs.ShowInformation(MStringFormatter(TranslateText("{0} has been installed in {1}."))
                                    .Arg(library.GetAttribute("name"))
                                    .Arg(context.MainPath)
                                    .ToString());
    } catch (const MException& error) {
        dialogs.ShowError(error.GetMessage());
    }
}

int32_t MRunSetup(const MStringList& arguments, const MString& programPath, MStream& console,
                  MSetupDialogs& dialogs, MSetupSources& sources)
{
    if (MChooseSetupMode(arguments, programPath, false, false) == MSetupMode::Digest)
        return MRunDigestMode(arguments, console, dialogs);

    const MString directory = MFile::GetDirectory(programPath);
    MFile::SetCurrentDirectory(directory);
    MSfx payload(programPath);
    sources.PayloadStream = payload.IsOpen() ? &payload : nullptr;
    // The payload lives for this run only.
    struct PayloadReset {
        MSetupSources& sources;
        ~PayloadReset()
        {
            sources.PayloadStream = nullptr;
            sources.DataStream = nullptr;
        }
    } reset {sources};
    const bool installedCopy = MFile::IsFile(MFile::JoinPath(directory, MRegistration::StateFileName));
    switch (MChooseSetupMode(arguments, programPath, payload.IsOpen(), installedCopy)) {
    case MSetupMode::Digest:
        break;
    case MSetupMode::Uninstaller:
        dialogs.RunUninstaller();
        return 0;
    case MSetupMode::UpdateManager:
        dialogs.RunUpdateManager();
        return 0;
    case MSetupMode::ReplaceSetup:
        return MReplaceSetupProgram(programPath, dialogs);
    case MSetupMode::Installer:
        break;
    }

    MLargeResourceLibrary& library = sources.Library;
    try {
        sources.DataStream = sources.PayloadStream
            ? sources.PayloadStream
            : MOpenInstallData(directory, sources.DataFileStream, sources.MultiFileStream, dialogs);
        MStream* data = sources.DataStream;
        if (!data)
            return -1;
        try {
            library.Open(*data);
        } catch (const MException&) {
            // Not a library: the data is a downloader definition.
            data->Seek(0, MSeekBegin);
            MDownloader(programPath, dialogs).Run(*data);
            return 0;
        }
        // A wizard failure is shown by the wizard; only a library that
        // cannot be opened goes to the downloader.
        if (library.HasSubItem("updateinformation")) {
            try {
                MInstallUpdateInformation(library, *data, programPath, dialogs);
            } catch (const MException& error) {
                dialogs.ShowError(error.GetMessage());
            }
        } else
            MRunDefaultInstallation(library, programPath, dialogs);
    } catch (const MException&) {
        dialogs.ShowError(MNoInstallerDataText());
    }
    return 0;
}

int32_t MRunSetup(const MStringList& arguments, const MString& programPath, MStream& console,
                  MSetupDialogs& dialogs)
{
    MSetupSources sources;
    return MRunSetup(arguments, programPath, console, dialogs, sources);
}
