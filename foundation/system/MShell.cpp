// The shell section of MFile: starting programs, opening documents and
// addresses, and the desktop entries that serve as shortcuts.
#include "foundation/system/MShell.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/streams/MStdFileStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MFileSystemError.h"
#include "platform/Directory.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

// Documents and addresses open with the desktop's opener, found in PATH. It
// takes one argument, so the parameters are not passed on.
const char* const Opener = "xdg-open";

bool OpenWithDesktop(const MString& file, const std::string& directory, bool wait, int& exitCode)
{
    return platform::SpawnProcess(Opener, {Opener, file.ToUTF8()}, true, wait, exitCode, directory);
}

// An internet shortcut holds an address and a few lines about its icon, and
// an entry written here a name, a description and up to three paths (each at
// most 4 KiB, doubled at worst by escaping): 64 KiB holds any of them many
// times over. A larger file is none of ours, and is never read whole: a sparse
// file of gigabytes takes no room on disk, but would take that much memory.
// No larger entry is written either (a description of that size).
constexpr size_t MaxShortcutFileSize = 64 * 1024;

// Set by tests only (MSetShortcutFolderHookForTesting).
std::function<void()> folderHook;

// The folder of a shortcut's file, opened by descriptor and judged as every
// folder the installer writes into (MRefuseUntrustedFolder's rule: links
// followed only while they are the runner's or root's, the folder reached
// neither another user's nor one that others may write), and the file's own
// name in it, which is never followed. What is read, written or deleted there
// goes through that descriptor, never through the path resolved again, so a
// link swapped in on the way afterwards leads nowhere. False when the folder
// cannot be reached (errno set); a refused folder throws.
bool OpenEntryFolder(const MString& file, platform::Directory& folder, std::string& name)
{
    const MString path = MFile::GetDirectory(file);
    platform::FolderRefusal refusal = platform::FolderRefusal::None;
    if (!folder.OpenTrusted(MFile::MakeAbsolutePath(path).ToUTF8(), &refusal)) {
        if (refusal != platform::FolderRefusal::None)
            throw MException(MFolderRefusalText(refusal, path));
        return false;
    }
    name = MFile::GetFileName(file).ToUTF8();
    if (folderHook)
        folderHook();
    return true;
}

// Writes the entry as a replacement file in its folder: a link planted at the
// entry is replaced by the rename, never written through. An entry above the
// bound of what is read back would never be recognised again, and so never
// removed: it is refused before anything is written.
bool WriteEntry(const MString& file, const std::string& entry)
{
    if (entry.size() > MaxShortcutFileSize)
        MThrowFileError("The shortcut \"{0}\" would be larger than 64 KiB, the most a shortcut may hold.",
                        file);
    platform::Directory folder;
    std::string name;
    if (!OpenEntryFolder(file, folder, name))
        return false;
    platform::ReplacementFile replacement;
    return replacement.Create(folder, name) && replacement.Write(entry.data(), entry.size())
        && replacement.Commit(0644);
}

// An internet-shortcut file has the section "[InternetShortcut]" on a line
// of its own (case aside, blanks and a carriage return around it).
bool IsInternetShortcut(const std::string& text)
{
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        line.erase(0, std::min(line.find_first_not_of(" \t\r"), line.size()));
        line.erase(line.find_last_not_of(" \t\r") + 1);
        std::transform(line.begin(), line.end(), line.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
        if (line == "[internetshortcut]")
            return true;
        start = end + 1;
    }
    return false;
}

// A string value of a desktop entry: backslash and the control characters
// escaped, a leading blank kept.
std::string EntryValue(const MString& text)
{
    std::string value;
    for (const char c : text.ToUTF8()) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        case ' ':
            value += value.empty() ? "\\s" : " ";
            break;
        default:
            value += c;
        }
    }
    return value;
}

// One argument of an Exec line: quoted when it holds a reserved character,
// and "%" doubled so it is no field code.
MString ExecArgument(const MString& argument)
{
    const std::u16string reserved = u" \t\n\"'\\><~|&;$*?#()`";
    const std::u16string units = argument.ToUTF16();
    const bool quote = units.empty() || units.find_first_of(reserved) != std::u16string::npos;
    MString result;
    if (quote)
        result.AppendChar(u'"');
    for (const char16_t c : units) {
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            result.AppendChar(u'\\');
        if (c == u'%')
            result.AppendChar(u'%');
        result.AppendChar(c);
    }
    if (quote)
        result.AppendChar(u'"');
    return result;
}

// The words of a command-line text: blanks separate them, double quotes hold
// blanks inside one word.
MStringList SplitArguments(const MString& text)
{
    MStringList words;
    MString word;
    bool inWord = false;
    bool quoted = false;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const MChar c = text.GetChar(i);
        if (c == u'"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == u' ' || c == u'\t')) {
            if (inWord)
                words.Add(word);
            word.Clear();
            inWord = false;
        } else {
            word.AppendChar(c);
            inWord = true;
        }
    }
    if (inWord)
        words.Add(word);
    return words;
}

// A launcher of the target: a program starts with its arguments; anything
// else (a document, a folder) opens with the desktop's opener, as
// MFile::Execute opens it, and the arguments are dropped.
std::string ProgramEntry(const MString& arguments, const MString& description, const MString& target,
                         const MString& link)
{
    MString exec;
    if (platform::IsExecutableFile(target.ToUTF8())) {
        exec = ExecArgument(target);
        const MStringList words = SplitArguments(arguments);
        for (int32_t i = 0; i < words.GetCount(); ++i)
            exec += " " + ExecArgument(words.GetItem(i));
    } else {
        exec = MString(Opener) + " " + ExecArgument(target);
    }
    return "[Desktop Entry]\nType=Application\nName=" + EntryValue(MFile::GetFileName(link))
        + "\nComment=" + EntryValue(description.IsEmpty() ? target : description)
        + "\nExec=" + EntryValue(exec) + "\nPath=" + EntryValue(MFile::GetDirectory(target)) + "\n";
}

// The value of a desktop entry's key as EntryValue wrote it, unescaped;
// empty when the key is missing.
std::string EntryKey(const std::string& entry, const std::string& key)
{
    const std::string text = "\n" + entry;
    const std::string prefix = "\n" + key + "=";
    const size_t at = text.find(prefix);
    if (at == std::string::npos)
        return {};
    const size_t start = at + prefix.size();
    const size_t end = text.find('\n', start);
    const std::string raw = text.substr(start, end == std::string::npos ? end : end - start);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            value += raw[i];
            continue;
        }
        const char c = raw[++i];
        value += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return value;
}

// The words of an Exec line as ExecArgument wrote them: quoted with
// backslash escapes, or up to the next blank; "%%" is one "%".
std::vector<std::string> ExecWords(const std::string& exec)
{
    std::vector<std::string> words;
    size_t at = exec.find_first_not_of(" \t");
    while (at != std::string::npos) {
        std::string word;
        if (exec[at] == '"') {
            for (++at; at < exec.size() && exec[at] != '"'; ++at)
                word += exec[at] == '\\' && at + 1 < exec.size() ? exec[++at] : exec[at];
            ++at; // past the closing quote
        } else {
            const size_t end = std::min(exec.find_first_of(" \t", at), exec.size());
            word = exec.substr(at, end - at);
            at = end;
        }
        std::string unescaped;
        for (size_t i = 0; i < word.size(); ++i) {
            unescaped += word[i];
            if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%')
                ++i;
        }
        words.push_back(unescaped);
        at = at < exec.size() ? exec.find_first_not_of(" \t", at) : std::string::npos;
    }
    return words;
}

// The desktop entry at link + ".desktop" if it is a regular file: never
// followed as a link, in its folder opened by descriptor.
bool ReadEntry(const MString& link, std::string& entry)
{
    try {
        platform::Directory folder;
        std::string name;
        return OpenEntryFolder(link + ".desktop", folder, name)
            && folder.ReadRegularFile(name, entry, MaxShortcutFileSize);
    } catch (const MException&) {
        return false; // a refused folder
    }
}

} // namespace

void MSetShortcutFolderHookForTesting(std::function<void()> hook) { folderHook = std::move(hook); }

int MFile::Execute(const MString& file, const MStringList* parameters, const MString& directory, bool wait)
{
    // Only the child starts in the directory: the process's own current
    // directory is shared by every thread and stays as it is.
    const std::string childDirectory = directory.ToUTF8();
    int exitCode = 0;
    if (!IsURL(file)) {
        // A relative file is found from the directory, as the child sees it.
        const bool relative = !directory.IsEmpty() && file.GetChar(0) != u'/' && file.GetChar(0) != u'\\';
        const MString located = relative ? JoinPath(directory, file) : file;
        if (!Exists(located)) {
            errno = ENOENT;
            MThrowFileSystemError("Could not execute file \"{0}\".", file);
        }
        if (platform::IsExecutableFile(located.ToUTF8())) {
            std::vector<std::string> arguments {file.ToUTF8()};
            for (int32_t i = 0; parameters && i < parameters->GetCount(); ++i)
                arguments.push_back(parameters->GetItem(i).ToUTF8());
            if (platform::SpawnProcess(file.ToUTF8(), arguments, false, wait, exitCode, childDirectory))
                return exitCode;
        }
    }
    if (!OpenWithDesktop(file, childDirectory, wait, exitCode))
        MThrowFileSystemError("Could not execute file \"{0}\".", file);
    return exitCode;
}

void MFile::ExecuteWWW(const MString& address)
{
    if (address.IsEmpty())
        return;
    try {
        Execute(address, nullptr, MString(), false);
    } catch (const MException&) {
        // Opening a web page is a courtesy; its failure ends nothing.
    } catch (const std::exception&) {
    }
}

void MFile::CreateShortcut(const MString& arguments, const MString& description, const MString& target,
                           const MString& link)
{
    const MString file = link + ".desktop";
    if (IsURL(target)) {
        const std::string entry = "[Desktop Entry]\nType=Link\nName=" + EntryValue(GetFileName(link))
            + "\nURL=" + EntryValue(target) + "\n";
        if (!WriteEntry(file, entry))
            MThrowFileNotCreated(file);
        return;
    }
    if (!Exists(target))
        MThrowFileError("Could not resolve path {0}.", target);
    const MString program = MakeAbsolutePath(target);
    if (!WriteEntry(file, ProgramEntry(arguments, description, program, link)))
        MThrowFileSystemError("Could not create file link at \"{0}\" to \"{1}\".", file, program);
}

void MFile::DeleteShortcut(const MString& link)
{
    const MString file = link + ".desktop";
    platform::Directory folder;
    std::string name;
    if (!OpenEntryFolder(file, folder, name) || !folder.DeleteFile(name))
        MThrowFileSystemError("Could not delete file \"{0}\".", file);
}

void MFile::RemoveShortcutFolder(const MString& folder)
{
    platform::Directory above;
    std::string name;
    platform::FolderRefusal refusal = platform::FolderRefusal::None;
    if (OpenEntryFolder(folder, above, name) && above.RemoveTrustedFolder(name, &refusal))
        return;
    if (refusal != platform::FolderRefusal::None)
        throw MException(MFolderRefusalText(refusal, folder));
    MThrowFileSystemError("Could not remove directory \"{0}\".", folder);
}

void MFile::DeleteWebLinkFile(const MString& link)
{
    const MString file = link + ".url";
    platform::Directory folder;
    std::string name;
    if (!OpenEntryFolder(file, folder, name))
        MThrowFileSystemError("Could not delete file \"{0}\".", file);
    // Installations wrote it as a small regular file of their own that holds
    // an internet shortcut; a link at its name, another user's file (also one
    // made in a sticky folder), other text or a file above the bound is
    // someone else's.
    std::string text;
    if (folder.KindOf(name) != platform::Directory::Kind::File || !folder.IsPrivateToRunner(name)
        || !folder.ReadRegularFile(name, text, MaxShortcutFileSize) || !IsInternetShortcut(text))
        return;
    if (!folder.DeleteFile(name))
        MThrowFileSystemError("Could not delete file \"{0}\".", file);
}

MString MFile::GetShortcutProgram(const MString& link)
{
    std::string entry;
    if (!ReadEntry(link, entry) || EntryKey(entry, "Type") != "Application")
        return MString();
    const std::vector<std::string> words = ExecWords(EntryKey(entry, "Exec"));
    if (words.empty())
        return MString();
    // What an opener's entry starts is the one document it opens.
    if (words.size() == 2 && words[0] == Opener)
        return MString::FromUTF8(words[1]);
    return MString::FromUTF8(words[0]);
}

MString MFile::GetShortcutAddress(const MString& link)
{
    std::string entry;
    if (!ReadEntry(link, entry) || EntryKey(entry, "Type") != "Link")
        return MString();
    return MString::FromUTF8(EntryKey(entry, "URL"));
}
