#pragma once

#include "foundation/text/MString.h"

#include <cstdint>
#include <functional>

class MInstallDisplay;
class MInstallProcessor;
class MLargeResourceLibrary;
class MPathMacros;
class MXMLItem;
namespace platform {
class Directory;
class RunLock;
} // namespace platform

// The registration of an installation and its removal: the bare setup
// program beside the installed files, the uninstall entry, the shortcuts and
// "setup.state". The windows drive these steps and show what they report.
namespace MRegistration {

// The key below the machine store that holds one entry per product.
constexpr const char* UninstallKey = "software\\microsoft\\windows\\currentversion\\uninstall";
constexpr const char* StateFileName = "setup.state";
constexpr const char* SetupFileName = "setup.exe";

// What the installation sequence needs from the wizard.
struct MInstallationContext {
    MXMLItem* Script = nullptr; // the install script root, annotated by the pages
    MLargeResourceLibrary* Library = nullptr; // the payload the script belongs to
    MString ProgramPath; // the running setup program, copied without its payload
    MString MainPath; // the first available directory, or the data folder
    const MPathMacros* Macros = nullptr;
    int32_t AdminRights = 1;
    MString SetupExePath; // set by the sequence
    // Set by the sequence once it holds the product's run lock: a run refused
    // there has touched nothing, the log included.
    bool ProductLocked = false;
};

// Before the installation: every directory whose "Available" is nonzero
// (default 1) gets its macro ("{id}") and is created once the destinations'
// rule has accepted it (MInstallProcessor::MakeFolder). A directory that
// fails is handed to showError and the others are still prepared; none is
// made when the installation's start would be refused
// (CheckInstallationStart), which the installation then says. Returns the
// main path: the first such directory's "path", else the data folder.
MString PrepareDirectories(MXMLItem& script, MPathMacros& macros, int32_t adminRights,
                           const std::function<void(const MString&)>& showError);
// The main path (the folder of "setup.state") as the uninstaller and the
// update manager will judge it: no other user may write it, its group
// included unless that is the owner's own (a missing one: the folder it
// would be made in, by the destinations' rule). Throws the refusal.
void CheckMainPath(const MString& mainPath);
// One product, one installation: where the product is installed in another
// folder that still holds its state, the main path is refused with a text
// that names that folder and says to uninstall it first.
void CheckOneInstallation(MXMLItem& script, const MString& mainPath);
// What an installation must pass before it writes anything: the data folder
// of its lock, the main path, no installation of the product elsewhere
// (CheckOneInstallation), and a machine store whose uninstall entry is
// believed (MRegistryStore). Throws the first refusal.
void CheckInstallationStart(MXMLItem& script, const MString& mainPath, int32_t adminRights);
// An installation for all users (adminRights nonzero) writes the machine's
// places: the machine store's folder, the shared data folder (the product's
// lock, and what the script puts below it) and the all-users menu. Its installer,
// uninstaller and update manager check at their start that the runner may
// make or write each of them, whoever it is, and throw, naming the script's
// product and the first place it may not, that the run needs administrator
// rights; from then on the run writes nothing of the user's either (the font
// cache is never written in it). Only missing rights are refused: a place
// refused for another reason (no folder there, an immutable folder, a
// read-only file system) is left to the step that writes it, which names it.
void CheckAdministratorRights(MXMLItem& script, int32_t adminRights);
// Stores "currentpath" (the expanded "destination") in every enabled files
// element and every enabled copy.
void SetDestinations(MXMLItem& script, const MPathMacros& macros);
// The product's sub-key: "installationname", else "name". It must be a single
// key name; otherwise creating (or deleting) fails with the store's message.
MString GetUninstallKeyName(MXMLItem& script, bool forDeletion);
// Copies the program without payload to the path through a temporary file
// renamed over it (an older copy may be running), mode 0755; the folder
// held is the target's, so nothing is written wherever its path leads later.
void WriteSetupProgram(const MString& programPath, const platform::Directory& folder, const MString& target);
void WriteSetupProgram(const MString& programPath, const MString& target);
void WriteUninstallEntry(MXMLItem& script, const MString& setupExePath);
// Throws the store's message when there is no entry.
void RemoveUninstallEntry(MXMLItem& state);
// One run per product at a time: takes the product's run lock in the data
// folder of the rights given (made, or refused, as MInstallProcessor::MakeFolder
// makes a folder), or throws "Another installation of {0} is running." while
// another installer, uninstaller or update holds it; a lock file that cannot
// be made or locked otherwise is named with the system's reason.
void LockProduct(platform::RunLock& lock, MXMLItem& script, int32_t adminRights);
// The start's checks (CheckInstallationStart), then destinations, setup
// program and state, processor, state, uninstall entry, shortcuts and state
// again, in that order, under the product's run lock ("Another installation
// of {0} is running." while another run holds it); the setup program and the
// state come before the first file, both through the main path held since
// it was made (a private folder), and the state is saved again after each
// files element. Where this product's uninstall
// entry names the main path, the new state keeps (as files elements marked
// "earlier") the records of what the earlier state lists in the product's
// folders and this installation does not, so the uninstallation removes
// those as well. The state says whether an uninstall entry belongs to it.
// Throws at the first step that fails.
void PerformInstallation(MInstallationContext& context, MInstallProcessor& processor,
                         MInstallDisplay* display);

// Reads "setup.state" of the directory, or of the folder held (its path
// named in messages). A missing state (MErrorOpen), or a state file or folder
// that another user could have written, is refused, whoever runs it.
void LoadState(const MString& directory, MXMLItem& state);
void LoadState(const platform::Directory& folder, const MString& directory, MXMLItem& state);
// The refusal of the directory's state: the file named, the outcome (a
// sentence, translated here) and what its owner can do.
MString StateRefusedText(const MString& directory, const char* outcome);
// The directory's "setup.state" is there but refused: it or its folder could
// have been written by another user.
bool IsStateRefused(const MString& directory);
// The removal recorded in the state: files, shortcuts (with the start menu
// as fallback), the uninstall entry (unless the state says there is none),
// the state file and the setup program; then the destinations that held
// those are removed after all. It runs under the product's run lock, from
// the state read again then through the current directory (the
// uninstaller's), which must be the state's main path; that folder is held to
// the end and its own files are deleted through it. A failing entry is
// handed to showError and the removal goes on; what could not be deleted is
// kept by the processor and listed in the log. A refusal (the lock, the
// state, the main path, a destination) throws before anything is removed
// (MInstallProcessor::HasBegunProcessing is still false); begun is called
// once the removal starts. The uninstall entry and the links go only where
// they are this installation's (MShortcuts::RemoveShortcuts): another
// installation's stay, unreported. Returns why the uninstall entry stays (its
// store cannot be used, in the store's words), empty when it went, was
// another's or there was none.
MString PerformUninstallation(MXMLItem& state, MInstallProcessor& processor, MInstallDisplay* display,
                              const std::function<void(const MString&)>& showError,
                              const std::function<void()>& begun = nullptr);

} // namespace MRegistration
