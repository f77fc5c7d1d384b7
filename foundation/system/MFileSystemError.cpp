/*
 * Builds the translated messages of file-system failures and folder refusals and throws them as
 * MException. FormatMessage fills a translated pattern; the throwing functions add the system's
 * last-error text where a system call failed, and the folder checks pass platform::CheckFolder's
 * verdict on to MFolderRefusalText.
 */
#include "foundation/system/MFileSystemError.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MSystemError.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "platform/FileSystem.h"

namespace {

MString FormatMessage(const char* pattern, const MString& first, const MString& second)
{
    // The pattern is translated before {0} and {1} are filled, so the paths themselves are never
    // translated; a pattern with only {0} gets an empty second argument.
    return MStringFormatter(TranslateText(MString::FromLiteral(pattern))).Arg(first).Arg(second).ToString();
}

// What the owner of a folder that its group or its access list lets another
// user write can do.
MString FolderAdvice()
{
    return TranslateText(MString::FromLiteral(
        "It is trusted when no other user may write it: remove write permission for group "
        "and others, and every access list entry that grants it."));
}

} // namespace

void MThrowFileSystemError(const char* pattern, const MString& first, const MString& second)
{
    const MString systemText = MGetLastErrorText();
    throw MException(FormatMessage(pattern, first, second) + " " + systemText);
}

void MThrowFileError(const char* pattern, const MString& first, const MString& second)
{
    throw MException(FormatMessage(pattern, first, second));
}

void MRefuseUntrustedFolder(const MString& folder, bool privateFolder)
{
    const platform::FolderRefusal reason
        = platform::CheckFolder(MFile::MakeAbsolutePath(folder).ToUTF8(), privateFolder);
    // None is the only verdict that lets the caller go on; any other throws its text.
    if (reason != platform::FolderRefusal::None)
        throw MException(MFolderRefusalText(reason, folder));
}

void MRefuseFolderToMake(const MString& folder)
{
    MString existing = MFile::MakeAbsolutePath(folder);
    // The folder is judged as given first; the loop below only adds a check of the existing folder
    // above it.
    MRefuseUntrustedFolder(existing);
    // The deepest part of the path that exists holds what will be made.
    while (!platform::EntryExists(existing.ToUTF8())) {
        const MString above = MFile::GetDirectory(existing);
        // At the top GetDirectory gives an empty or no shorter path, which ends the walk without a
        // second check. Example: "/a/b/c" with only "/a" existing is checked as "/a/b/c", then as
        // "/a".
        if (above.IsEmpty() || above.GetLength() >= existing.GetLength())
            return;
        existing = above;
    }
    MRefuseUntrustedFolder(existing);
}

MString MFolderRefusalText(platform::FolderRefusal reason, const MString& folder)
{
    using platform::FolderRefusal;
    if (reason == FolderRefusal::UnreadableAccessList) {
        // Taken before FormatMessage, whose translation could change the last error.
        const MString systemText = MGetLastErrorText();
        return FormatMessage("The access list of the destination folder \"{0}\" could not be read.", folder,
                             MString())
            + " " + systemText;
    }
    unsigned group = 0;
    std::string groupName;
    // When the group cannot be looked up, the branch is skipped and the group text without a name
    // below is used.
    if (reason == FolderRefusal::WritableByGroup
        && platform::GroupOf(MFile::MakeAbsolutePath(folder).ToUTF8(), group, groupName)) {
        // A group the system has no name for is shown by its number.
        const char* pattern = groupName.empty()
            ? "The destination folder \"{0}\" may be written by its group {1}, which is not its owner's "
              "alone."
            : "The destination folder \"{0}\" may be written by its group \"{1}\", which is not its owner's "
              "alone.";
        // Example: an unnamed group 1001 gives "... may be written by its group 1001, which is not
        // its owner's alone."
        const MString shown = groupName.empty() ? MString(int64_t(group)) : MString::FromUTF8(groupName);
        return FormatMessage(pattern, folder, shown) + " " + FolderAdvice();
    }
    // A group whose lookup failed lands here too; any reason not listed gets the last text.
    const char* pattern = reason == FolderRefusal::ForeignLink
        ? "The destination folder \"{0}\" is reached through another user's link."
        : reason == FolderRefusal::ForeignOwner ? "The destination folder \"{0}\" belongs to another user."
        : reason == FolderRefusal::WritableByGroup
        ? "The destination folder \"{0}\" may be written by its group, which is not its owner's alone."
        : reason == FolderRefusal::WritableByAccessList
        ? "The destination folder \"{0}\" may be written by other users through its access list."
        : "The destination folder \"{0}\" may be written by other users.";
    const MString text = FormatMessage(pattern, folder, MString());
    const bool advised
        = reason == FolderRefusal::WritableByGroup || reason == FolderRefusal::WritableByAccessList;
    // The advice follows only the group and access-list reasons.
    return advised ? text + " " + FolderAdvice() : text;
}

MString MUntrustedFileAdvice()
{
    return TranslateText(MString::FromLiteral(
        "It is trusted again when it and its folder belong to you or to the administrator and no other "
        "user may write them: remove write permission for group and others, and every access list entry "
        "that grants it."));
}

void MThrowForeignLink(const MString& folder)
{
    // Shares the ForeignLink text of MFolderRefusalText, so both wordings stay the same.
    throw MException(MFolderRefusalText(platform::FolderRefusal::ForeignLink, folder));
}

void MThrowFolderMoved(const MString& folder)
{
    // No system text follows: the refusal is the program's, not a failed call's.
    MThrowFileError("The destination folder \"{0}\" now leads elsewhere.", folder);
}
