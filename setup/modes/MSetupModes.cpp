/*
 * Picks what one start of the installer does, and carries out the modes that need no window of
 * their own: hashing a data file, writing the installed setup program over its target, and finding
 * and checking the install data beside the program. MComputeFileDigest serves both the md5 mode
 * and the setup.dat check in MOpenInstallData, and each drives an MSetupProgress from
 * MSetupDialogs whose Cancel CheckCancel turns into an MException. Failures travel as MException
 * and are either shown through the dialogs or, for data that cannot be read, rethrown as the one
 * corrupt-data message.
 */
#include "setup/modes/MSetupModes.h"

#include "foundation/core/MException.h"
#include "foundation/streams/MMD5Stream.h"
#include "foundation/streams/MMultiFileStream.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MClipboard.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MThread.h"
#include "foundation/text/MTranslation.h"
#include "setup/install/MRegistration.h"
#include "setup/modes/MSetupDialogs.h"

#include <memory>
#include <vector>

namespace {

// The digest loop allocates this buffer once and reuses it for every read.
constexpr int32_t ChunkSize = 1048576;

// Both paths in MOpenInstallData that find the data unreadable end here, so the user sees one
// message whatever the underlying error was.
[[noreturn]] void ThrowCorruptData()
{
    throw MException(
        TranslateText("Setup data file is corrupt. Please download it again or contact support."));
}

// A null progress never cancels. Otherwise Cancel unwinds out of the caller's loop, and the
// destructors close the file and the progress window.
void CheckCancel(MSetupProgress* progress)
{
    if (progress && progress->IsCancelled())
        throw MException(TranslateText("Processing has been cancelled."));
}

// The first line of the digest file; throws when there is none.
MString ReadExpectedDigest(const MString& path)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    char buffer[256];
    // Only the first 256 bytes are read, which is room for a 32-digit line. A negative count from
    // a failed read is treated as nothing read.
    const int32_t count = file.Read(buffer, sizeof buffer);
    std::string line(buffer, size_t(count > 0 ? count : 0));
    // Cuts at the first CR or LF, so both line endings work. A line with neither is kept whole.
    line = line.substr(0, line.find_first_of("\r\n"));
    // MOpenInstallData swallows this throw, so an empty digest file means the check is skipped
    // rather than failed.
    if (line.empty())
        throw MException(TranslateText("The digest file is empty."));
    return MString::FromUTF8(line);
}

} // namespace

// The order of the tests decides. "md5" beats even a payload, and a payload or a folder without
// state always installs. For example, ("update", payload) installs, ("update", installed copy)
// opens the update manager, and ("foo", installed copy) falls back to the uninstaller.
MSetupMode MChooseSetupMode(const MStringList& arguments, const MString& programPath, bool hasPayload,
                            bool installedCopy)
{
    const MString first = arguments.IsEmpty() ? MString() : arguments.GetItem(0);
    if (!arguments.IsEmpty() && first == "md5")
        return MSetupMode::Digest;
    if (hasPayload || !installedCopy)
        return MSetupMode::Installer;
    if (arguments.IsEmpty())
        return MSetupMode::Uninstaller;
    if (first == "update")
        return MSetupMode::UpdateManager;
    // Reached only with at least one argument. A program named updatesetup, with any extension,
    // then replaces without needing the argument.
    if (first == "updatesetup" || MFile::GetFileNameWithoutExtension(programPath) == "updatesetup")
        return MSetupMode::ReplaceSetup;
    return MSetupMode::Uninstaller;
}

MString MComputeFileDigest(const MString& path, MSetupProgress* progress)
{
    MStdFileStream file(path, MStdFileStream::ModeRead);
    if (progress)
        progress->SetRange(file.GetSize());
    MMD5Stream digest;
    std::vector<uint8_t> chunk(ChunkSize);
    int64_t position = 0;
    for (;;) {
        const int32_t count = file.Read(chunk.data(), ChunkSize);
        // A read of 0 or less ends the loop, so an empty file yields the digest of no bytes.
        if (count <= 0)
            break;
        digest.Write(chunk.data(), count);
        position += count;
        if (progress) {
            // Cancel is polled after each chunk is hashed, so it takes effect within one chunk.
            CheckCancel(progress);
            progress->SetPosition(position);
        }
    }
    digest.Finish();
    return digest.GetDigestHex();
}

int32_t MRunDigestMode(const MStringList& arguments, MStream& console, MSetupDialogs& dialogs)
{
    const MString path = arguments.GetCount() > 1 ? arguments.GetItem(1) : MString("setup.dat");
    try {
        console.WriteLine("Generate MD5");
        console.WriteLine(path);
        // Tested before the progress window opens, so a bad path shows only the error box.
        if (!MFile::Exists(path) || MFile::DirectoryExists(path))
            MStdFileStream(path, MStdFileStream::ModeRead); // throws the file's message
        console.WriteLine("Processing...");
        MString digest;
        {
            const std::unique_ptr<MSetupProgress> progress
                = dialogs.OpenProgress(MString(), TranslateText("Generating MD5..."), false);
            digest = MComputeFileDigest(path, progress.get());
        }
        console.WriteLine("Resulting hash: " + digest);
        console.Flush();
        MStdFileStream output(path + ".md5", MStdFileStream::ModeWrite | MStdFileStream::ModeCreate);
        output.WriteLine(digest);
        output.Close();
        MClipboard::SetText(digest);
        dialogs.ShowText("Resulting MD5 hash is", digest);
    } catch (const MException& error) {
        dialogs.ShowError(error.GetMessage());
    }
    // Always 0, even after an error, because the failure has already been shown.
    return 0;
}

int32_t MReplaceSetupProgram(const MString& programFile, const MString& target, MSetupDialogs& dialogs,
                             int32_t attempts, uint32_t pauseMs)
{
    // Attempts count from 1, so the default of 10 gives ten writes and nine pauses. A value of 0
    // or less still makes one attempt.
    for (int32_t attempt = 1;; ++attempt) {
        try {
            MRegistration::WriteSetupProgram(programFile, target);
            return 0;
        } catch (const MException& error) {
            if (attempt >= attempts) {
                dialogs.ShowError(error.GetMessage());
                return 0;
            }
        }
        MThread::Sleep(pauseMs);
    }
}

MStream* MOpenInstallData(const MString& directory, MStdFileStream& dataFile, MMultiFileStream& multiFile,
                          MSetupDialogs& dialogs)
{
    const MString dataPath = MFile::JoinPath(directory, "setup.dat");
    // A directory named setup.dat does not count, and falls through to the multi-part set.
    if (MFile::Exists(dataPath) && !MFile::DirectoryExists(dataPath)) {
        // Stays false when the digest file is missing or empty, when hashing fails, and when the
        // user cancels the check. Installation then proceeds unasked.
        bool mismatch = false;
        try {
            const MString expected = ReadExpectedDigest(dataPath + ".md5");
            const std::unique_ptr<MSetupProgress> progress
                = dialogs.OpenProgress(MString(), TranslateText("Checking installer integrity..."), true);
            mismatch = MComputeFileDigest(dataPath, progress.get()) != expected;
        } catch (const MException&) {
            // A check that cannot be made does not keep anyone from installing.
        }
        if (mismatch && !dialogs.AskQuestion(MCorruptDataQuestion()))
            return nullptr;
        try {
            // A setup.dat that passed the check but cannot be opened is reported as corrupt data.
            dataFile.Open(dataPath, MStdFileStream::ModeRead);
        } catch (const MException&) {
            ThrowCorruptData();
        }
        return &dataFile;
    }
    MStringList corrupt;
    // Any throw here, including a Cancel during the part check, ends in the corrupt-data message
    // rather than a cancellation.
    try {
        multiFile.Open(MFile::JoinPath(directory, "setup.multi"));
        const std::unique_ptr<MSetupProgress> progress
            = dialogs.OpenProgress(MString(), TranslateText("Checking installer integrity..."), true);
        progress->SetRange(multiFile.GetPartCount());
        for (int32_t i = 0; i < multiFile.GetPartCount(); ++i) {
            if (!multiFile.IsPartValid(i))
                corrupt.Add(multiFile.GetPartFileName(i));
            CheckCancel(progress.get());
            progress->SetPosition(i + 1);
        }
    } catch (const MException&) {
        ThrowCorruptData();
    }
    // Every part is checked before asking, so a single question lists all bad parts.
    if (!corrupt.IsEmpty() && !dialogs.AskQuestion(MCorruptPartsQuestion(corrupt)))
        return nullptr;
    return &multiFile;
}

MString MCorruptDataQuestion()
{
    return TranslateText(
        "We are very sorry, but the installer is corrupt. It is strongly recommended to download "
        "it again.\n\nDo you want to try to install the software anyway?");
}

MString MCorruptPartsQuestion(const MStringList& names)
{
    // The whole text is translated as one, with the names in its place.
    MString text = TranslateText("We are very sorry, but following files are corrupt:\n {0}\nPlease check "
                                 "your internet connection and "
                                 "redownload the corrupt files again.Note that it is highly recommended to "
                                 "use a downloader application "
                                 "instead of your browser if you are using a problematic browser such as "
                                 "Safari.\n\nDo you want to try to "
                                 "install the software anyway?");
    // Each name gets its own line where {0} stood.
    text.Replace("{0}", names.Join("\n"));
    return text;
}

MString MNoInstallerDataText()
{
    return TranslateText("There are no installer data availble. The installer is probably corrupt, please "
                         "download it again.");
}

// A blank line separates the general text from the reason.
MString MCorruptInstallerText(const MString& detail) { return MNoInstallerDataText() + "\n\n" + detail; }

MString MOwnFileText(const MString& reason)
{
    return TranslateText("The installer could not open its own file.") + "\n\n" + reason;
}

MString MOwnFileReplacedText()
{
    return MOwnFileText(TranslateText(
        "The file has been replaced or removed since the installer was started. Please start it again."));
}

MString MOwnFilePathTooLongText()
{
    return MOwnFileText(TranslateText("The system cannot give its path, which is longer than the 4,095 bytes "
                                      "a path may have."));
}
