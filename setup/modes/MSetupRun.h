#pragma once

#include "foundation/containers/MStringList.h"
#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/streams/MMultiFileStream.h"
#include "foundation/streams/MStdFileStream.h"

#include <cstdint>

class MSetupDialogs;
class MStream;

// The install data of one run: the payload over the program's own file (not
// owned; set while the run lasts), "setup.dat" or the "setup.multi" set opened
// instead, the stream chosen and the library opened over it. Members go
// library first, then the multi-part set, then the data file.
struct MSetupSources {
    // The file the program's own bytes are read from (its payload, the bare
    // installer it copies): the running program itself, whatever its path
    // names meanwhile; empty for the file at the program's path.
    MString RunningProgram;
    MStream* PayloadStream = nullptr;
    MStdFileStream DataFileStream;
    MMultiFileStream MultiFileStream;
    MStream* DataStream = nullptr;
    MLargeResourceLibrary Library;
};

// The program's exit codes beside 0 (done) and 3 (a headless window left
// without an answer, MHeadlessAnswers::UnansweredExitCode).
enum MSetupExitCode : int32_t {
    MSetupExitDeclined = -1, // the user declined to install corrupt data (255 to the caller)
    // The error page, a wizard that could not be built (also for a runner
    // without the administrator's rights), no usable data, a download that
    // failed, or an uninstaller that could remove nothing (a refused state,
    // another run, no administrator's rights).
    MSetupExitFailed = 4,
    MSetupExitAborted = 5, // the user left the wizard before it installed
};

// One run of the installer program: the mode chosen from the arguments and
// from what lies beside the program, then that mode. The program's folder
// becomes the current directory as the folder held, once it is found to hold
// the running program under its name. Returns the exit code.
int32_t MRunSetup(const MStringList& arguments, const MString& programPath, MStream& console,
                  MSetupDialogs& dialogs, MSetupSources& sources);
// The same with sources of its own.
int32_t MRunSetup(const MStringList& arguments, const MString& programPath, MStream& console,
                  MSetupDialogs& dialogs);

// The setup wizard over the library's install script, shown modally; then,
// after an installation with "Search for updates" ticked, the update
// manager. A wizard that cannot be built shows its message in the error box.
// The installed "setup.exe" is the program read from programFile without its
// payload. Returns the exit code: 0 installed, failed or aborted.
int32_t MRunSetupWizard(MLargeResourceLibrary& library, const MString& programFile, MSetupDialogs& dialogs);
