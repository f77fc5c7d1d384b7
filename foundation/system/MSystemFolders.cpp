// The system-folder section of MFile: where the well-known folders are, and
// where the maker's products are installed.
//
// | kind  | folder                                                        |
// |-------|---------------------------------------------------------------|
// | 0     | /var/lib/Tarnwick (the maker's shared data)                   |
// | 1     | ${XDG_DATA_HOME:-~/.local/share}/Tarnwick (the user's data)   |
// | 2     | the home folder                                               |
// | 3, 4  | the documents folder                                          |
// | 5     | /opt (programs)                                               |
// | 6     | /usr/local/lib (shared components)                            |
// | 7, 9  | /usr/local/share/applications (the shared menu)               |
// | 8, 10 | ~/.local/share/applications (the user's menu)                 |
// | 11, 12| the desktop folder                                            |
// | 13    | none: the system folder does not exist here                   |
// | 14    | /usr/local/share/fonts                                        |
// | 15-18 | the downloads, music, pictures and videos folders             |
// | 19    | $TMPDIR or /tmp                                               |
// | 20    | "!temp" in the kind 1 folder, created when missing            |
//
// The documents, desktop, downloads, music, pictures and videos folders are
// the user's folders of "user-dirs.dirs" in the configuration folder, else the
// English folder names in the home folder.
#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MRegistryKey.h"
#include "foundation/system/MSystemError.h"
#include "foundation/text/MTranslation.h"
#include "platform/UserGroups.h"

#include <cerrno>
#include <cstdlib>

namespace {

const char* const MakerFolder = "Tarnwick";

[[noreturn]] void ThrowNoSystemPath(int reason)
{
    errno = reason;
    const MString systemText = MGetLastErrorText();
    throw MException(TranslateText("Could not retrieve system path.") + " " + systemText);
}

MString Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? MString::FromUTF8(value) : MString();
}

// Empty when no sandbox is set; the root "/" is no sandbox either.
MString SandboxRoot()
{
    const MString root = MFile::MakeAbsolutePath(Environment("TARNWICK_SYSTEM_ROOT"));
    return root.ToUTF16() == u"/" ? MString() : root;
}

bool IsBelow(const MString& path, const MString& root)
{
    const int32_t n = root.GetLength();
    return path.GetLength() >= n && path.Mid(0, n).ToUTF16() == root.ToUTF16()
        && (path.GetLength() == n || path.GetChar(n) == u'/');
}

// An absolute folder of the system, moved below the sandbox root when one is set.
MString SystemFolder(const MString& absolute)
{
    const MString root = SandboxRoot();
    if (root.IsEmpty() || IsBelow(absolute, root))
        return MFile::MakeAbsolutePath(absolute);
    return MFile::MakeAbsolutePath(root + absolute);
}

MString HomeFolder()
{
    const MString root = SandboxRoot();
    if (!root.IsEmpty())
        return MFile::JoinPath(root, "home");
    MString home = Environment("HOME");
    if (home.IsEmpty())
        home = MString::FromUTF8(platform::UserHomeDirectory());
    if (home.IsEmpty())
        ThrowNoSystemPath(ENOENT);
    return MFile::MakeAbsolutePath(home);
}

// An XDG base folder: the variable when it holds an absolute path, else the
// folder below home.
MString BaseFolder(const char* variable, const char* belowHome)
{
    const MString value = Environment(variable);
    if (!value.IsEmpty() && value.GetChar(0) == u'/')
        return SystemFolder(value);
    return MFile::JoinPath(HomeFolder(), belowHome);
}

// The value of one line of "user-dirs.dirs" (KEY="$HOME/name" or KEY="/path"),
// shell quoting undone; empty when the line does not set the key.
MString UserDirectoryValue(const MString& line, const MString& key)
{
    MString text = line;
    text.Trim();
    if (text.GetLength() < key.GetLength() + 3 || text.Mid(0, key.GetLength()).ToUTF16() != key.ToUTF16()
        || text.GetChar(key.GetLength()) != u'=' || text.GetChar(key.GetLength() + 1) != u'"')
        return MString();
    MString value;
    for (int32_t i = key.GetLength() + 2; i < text.GetLength(); ++i) {
        const MChar c = text.GetChar(i);
        if (c == u'"')
            return value;
        if (c == u'\\' && i + 1 < text.GetLength())
            value.AppendChar(text.GetChar(++i));
        else
            value.AppendChar(c);
    }
    return MString(); // no closing quote
}

// A user folder ("XDG_DOCUMENTS_DIR" ...) as "user-dirs.dirs" names it; the
// English name in the home folder when the file does not.
MString UserFolder(const char* key, const char* fallback)
{
    const MString home = HomeFolder();
    const MString file = MFile::JoinPath(BaseFolder("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs");
    MString bytes;
    if (MFile::IsFile(file)) {
        try {
            MStdFileStream stream(file, MStdFileStream::ModeRead);
            std::string content(size_t(stream.GetSize()), '\0');
            content.resize(size_t(stream.Read(content.data(), int32_t(content.size()))));
            bytes = MString::FromUTF8(content);
        } catch (const MException&) {
            // An unreadable file names no folders.
        }
    }
    MString found;
    const MStringList lines = bytes.Split(MChar(u'\n'));
    for (int32_t i = 0; i < lines.GetCount(); ++i) {
        MString value = UserDirectoryValue(lines.GetItem(i), MString::FromLiteral(key));
        if (value.Mid(0, 5).ToUTF16() == u"$HOME")
            found = home + value.Mid(5);
        else if (!value.IsEmpty() && value.GetChar(0) == u'/')
            found = SystemFolder(value);
    }
    if (found.IsEmpty())
        return MFile::JoinPath(home, fallback);
    return MFile::MakeAbsolutePath(found);
}

MString TemporaryFolder()
{
    const MString value = Environment("TMPDIR");
    return SystemFolder(!value.IsEmpty() && value.GetChar(0) == u'/' ? value : MString("/tmp"));
}

} // namespace

MString MFile::GetSystemPath(int kind)
{
    switch (kind) {
    case 0:
        return JoinPath(SystemFolder("/var/lib"), MakerFolder);
    case 1:
        return JoinPath(BaseFolder("XDG_DATA_HOME", ".local/share"), MakerFolder);
    case 2:
        return HomeFolder();
    case 3:
    case 4:
        return UserFolder("XDG_DOCUMENTS_DIR", "Documents");
    case 5:
        return SystemFolder("/opt");
    case 6:
        return SystemFolder("/usr/local/lib");
    case 7:
    case 9:
        return SystemFolder("/usr/local/share/applications");
    case 8:
    case 10:
        return JoinPath(BaseFolder("XDG_DATA_HOME", ".local/share"), "applications");
    case 11:
    case 12:
        return UserFolder("XDG_DESKTOP_DIR", "Desktop");
    case 14:
        return SystemFolder("/usr/local/share/fonts");
    case 15:
        return UserFolder("XDG_DOWNLOAD_DIR", "Downloads");
    case 16:
        return UserFolder("XDG_MUSIC_DIR", "Music");
    case 17:
        return UserFolder("XDG_PICTURES_DIR", "Pictures");
    case 18:
        return UserFolder("XDG_VIDEOS_DIR", "Videos");
    case 19:
        return TemporaryFolder();
    case 20: {
        const MString path = JoinPath(GetSystemPath(1), "!temp");
        CreatePath(path);
        return path;
    }
    case 13:
        ThrowNoSystemPath(ENOENT);
    default:
        ThrowNoSystemPath(EINVAL);
    }
}

bool MFile::IsInstalledAt(const MString& directory) { return Exists(JoinPath(directory, "setup.state")); }

MString MFile::GetSoftwareInstallationPath(const MString& product)
{
    MStringList candidates;
    try {
        MRegistryKey key;
        key.Open(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall");
        key.Open(key.GetHandle(), product);
        candidates.Add(GetDirectory(MakeAbsolutePath(key.GetValue("UninstallString"))));
    } catch (const MException&) {
        // A product without an entry may still be installed in its folder.
    }
    const MString makerFolder = JoinPath(GetSystemPath(5), MakerFolder);
    MString inMakerFolder;
    try {
        // The product name comes from data: it must name a folder below the maker's.
        inMakerFolder = JoinPathContained(makerFolder, product);
    } catch (const MException&) {
        // A name that would leave the folder is looked for nowhere else.
    }
    if (!inMakerFolder.IsEmpty()) {
        candidates.Add(inMakerFolder);
        // Products named after the maker live in folders that are not.
        MString withoutMaker = inMakerFolder;
        withoutMaker.Replace(MString(MakerFolder) + " ", MString());
        candidates.Add(withoutMaker);
    }
    for (int32_t i = 0; i < candidates.GetCount(); ++i)
        if (IsInstalledAt(candidates.GetItem(i)))
            return candidates.GetItem(i);
    throw MException(
        TranslateText("Software installation has not been found. Please use the newest installer."));
}
