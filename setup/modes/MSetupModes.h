#pragma once

#include "foundation/containers/MStringList.h"

#include <cstdint>

class MMultiFileStream;
class MSetupDialogs;
class MSetupProgress;
class MStdFileStream;
class MStream;

// What one start of the installer does, and the modes that need no window of
// their own: the digest of a data file, the replacement of the installed
// "setup.exe" and the choice and checks of the install data.
enum class MSetupMode { Digest, Uninstaller, UpdateManager, ReplaceSetup, Installer };

// Arguments compare as MString equality does (any case, no accents). An
// installed copy is a program without payload with "setup.state" beside it.
MSetupMode MChooseSetupMode(const MStringList& arguments, const MString& programPath, bool hasPayload,
                            bool installedCopy);

// The file's MD5 as 32 upper-case hexadecimal digits, read in 1 MiB chunks;
// the progress (if any) runs over the file's size, and Cancel ends the read
// with "Processing has been cancelled.".
MString MComputeFileDigest(const MString& path, MSetupProgress* progress);
// The "md5" mode: the file is argument 2, else "setup.dat" (relative to the
// working directory); writes the digest and a line feed to the file name
// with ".md5", to the clipboard and into the text dialog. A failure is shown
// in the error box. Returns 0.
int32_t MRunDigestMode(const MStringList& arguments, MStream& console, MSetupDialogs& dialogs);

// The "updatesetup" mode: writes the program (read from programFile)
// without payload over the target, "setup.exe" beside it (a temporary file
// renamed over, so a running copy does not stand in the way). A failing attempt is retried after the pause;
// after the last one the error box names the failure. Returns 0.
int32_t MReplaceSetupProgram(const MString& programFile, const MString& target, MSetupDialogs& dialogs,
                             int32_t attempts = 10, uint32_t pauseMs = 1000);

// The install data beside the program when it has no payload: "setup.dat"
// (checked against "setup.dat.md5" when that can be read) opened into
// dataFile, else the "setup.multi" set opened into multiFile with every part
// checked. Returns the stream chosen, or null when the user declined to
// install corrupt data. Data that cannot be opened throws "Setup data file
// is corrupt. Please download it again or contact support.".
MStream* MOpenInstallData(const MString& directory, MStdFileStream& dataFile, MMultiFileStream& multiFile,
                          MSetupDialogs& dialogs);

// The shown texts of the data checks and of the outer failure.
MString MCorruptDataQuestion();
MString MCorruptPartsQuestion(const MStringList& names);
MString MNoInstallerDataText();
// The outer failure's text for install data that cannot be read, followed by the reason.
MString MCorruptInstallerText(const MString& detail);
// A run that cannot open its own program file, whose payload and mode depend
// on it: the reason given, that the file was replaced or removed meanwhile,
// or that its path is longer than the system gives.
MString MOwnFileText(const MString& reason);
MString MOwnFileReplacedText();
MString MOwnFilePathTooLongText();
