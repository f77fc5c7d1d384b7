/*
 * Implements MFile's path-text operations and size formatting, plus MSplitPath. Of these, only
 * MakeAbsolutePath reads anything from the system, namely the current directory. The getters share
 * LastSeparator, and JoinPathContained checks every component before handing the joined text to
 * JoinPath. GetRelativePath builds its result by repeated JoinPath calls over component lists from
 * ComponentsWithRoot.
 */
#include "foundation/system/MFile.h"

#include "foundation/containers/MStringList.h"
#include "foundation/core/MException.h"
#include "foundation/text/MStringFormatter.h"
#include "foundation/text/MTranslation.h"
#include "foundation/text/MUTF8.h"
#include "platform/CurrentDirectory.h"

#include <algorithm>
#include <string>

namespace {

constexpr MChar Slash = u'/';
constexpr MChar Backslash = u'\\';

bool IsSeparator(MChar c) { return c == Slash || c == Backslash; }

// The last "\" when the path has one, otherwise the last "/"; -1 for none.
int32_t LastSeparator(const MString& path)
{
    // A backslash wins wherever it stands: in "a\b/c" the separator is at 1 and the file name is
    // "b/c".
    const int32_t backslash = path.FindReverse(Backslash);
    return backslash >= 0 ? backslash : path.FindReverse(Slash);
}

// Exact comparison (no case or accent folding) of the text at position with an ASCII literal.
bool HasAt(const MString& text, int32_t position, const char* literal)
{
    // A negative position or text too short fails, which EndsWith relies on: "ab" against "/../"
    // tests position -2.
    int32_t i = 0;
    for (; literal[i]; ++i)
        if (position < 0 || position + i >= text.GetLength()
            || text.GetChar(position + i) != MChar(literal[i]))
            return false;
    return true;
}

bool StartsWith(const MString& text, const char* prefix) { return HasAt(text, 0, prefix); }

bool EndsWith(const MString& text, const char* suffix)
{
    return HasAt(text, text.GetLength() - int32_t(std::char_traits<char>::length(suffix)), suffix);
}

bool Is(const MString& text, const char* literal)
{
    return text.GetLength() == int32_t(std::char_traits<char>::length(literal)) && StartsWith(text, literal);
}

// Path components with the root as a first component of its own, so two
// absolute paths always share it and an absolute and a relative path never do.
MStringList ComponentsWithRoot(const MString& path)
{
    // MSplitPath drops the empty first component of "/a/b", so the root is put back, giving ["/",
    // "a", "b"] against ["a", "b"] for "a/b".
    MStringList parts = MSplitPath(path);
    if (path.GetChar(0) == Slash)
        parts.Insert(0, MString("/"));
    return parts;
}

[[noreturn]] void ThrowInvalidRelativePath(const MString& relative)
{
    throw MException(
        MStringFormatter(TranslateText("Invalid relative path \"{0}\".")).Arg(relative).ToString(),
        MErrorInvalidArgument);
}

} // namespace

// --- Path text ---------------------------------------------------------------

MString MFile::GetDirectory(const MString& path)
{
    const int32_t s = LastSeparator(path);
    // The root stands where a drive would: the directory of "/name" is "/".
    if (s == 0 && path.GetLength() > 1)
        return MString("/");
    // "/a/b" gives "/a"; "/" alone, with s 0 and length 1, gives "".
    return s > 0 ? path.Mid(0, s) : MString();
}

MString MFile::GetFileName(const MString& path)
{
    const int32_t s = LastSeparator(path);
    return s >= 0 ? path.Mid(s + 1) : path;
}

MString MFile::GetExtension(const MString& path)
{
    const MString name = GetFileName(path);
    // Only the file name is searched, so in "a.d/file" the directory's dot is ignored and the
    // extension is empty; ".bashrc" has extension "bashrc".
    const int32_t dot = name.FindReverse(u'.');
    return dot >= 0 ? name.Mid(dot + 1) : MString();
}

MString MFile::GetFileNameWithoutExtension(const MString& path)
{
    const MString name = GetFileName(path);
    const int32_t dot = name.FindReverse(u'.');
    return dot >= 0 ? name.Mid(0, dot) : name;
}

MString MFile::RemoveExtension(const MString& path)
{
    const int32_t n = GetExtension(path).GetLength();
    // "a/b.txt" has n 3 and keeps 7 - 3 - 1 = 3 characters, "a/b".
    return n > 0 ? path.Mid(0, path.GetLength() - n - 1) : path;
}

MString MFile::ChangeExtension(const MString& path, const MString& extension)
{
    const int32_t s = std::max(LastSeparator(path), 0);
    const int32_t d = path.FindReverse(u'.');
    // A dot at or after the last separator is kept and what follows it replaced, so "file.txt"
    // keeps "file."; "a.d/file" has s 3 and d 1, so "." is appended instead.
    MString result = d >= s ? path.Mid(0, d + 1) : path + ".";
    result.Append(extension);
    return result;
}

MString MFile::JoinPath(const MString& directory, const MString& relative)
{
    if (directory.IsEmpty())
        return relative;
    if (relative.IsEmpty())
        return directory;
    MString d = directory;
    MString r = relative;
    // Exactly one "/" stands between the parts: d gains a trailing one if missing, and one leading
    // "/" of r is dropped.
    if (d.GetChar(d.GetLength() - 1) != Slash)
        d.AppendChar(Slash);
    if (r.GetChar(0) == Slash)
        r.Delete(0, 1);
    while (d.GetLength() > 1 && (StartsWith(r, "../") || Is(r, ".."))) {
        if (Is(d, "../") || EndsWith(d, "/../"))
            break; // a directory of ".." components cannot be shortened
        r.Delete(0, 3);
        // The search starts before d's own trailing slash: d "/a/b/" with r "../c" cuts d to "/a/"
        // and gives "/a/c". The root is never shortened, so "/" with "../x" stays "/../x".
        const int32_t s = d.FindReverse(Slash, d.GetLength() - 2);
        d = s >= 0 ? d.Mid(0, s + 1) : MString();
    }
    return d + r;
}

MString MFile::JoinPathContained(const MString& directory, const MString& relative)
{
    if (relative.IsEmpty() || IsSeparator(relative.GetChar(0)))
        ThrowInvalidRelativePath(relative);
    // Split by hand: MString::Split drops the empty components this must refuse.
    MString joined;
    int32_t start = 0;
    // i runs to the length itself so the last component is closed too; "a\b" joins as "a/b", while
    // "a//b" or "a/" holds an empty component and throws.
    for (int32_t i = 0; i <= relative.GetLength(); ++i) {
        if (i < relative.GetLength() && !IsSeparator(relative.GetChar(i))) {
            if (relative.GetChar(i).IsNull())
                ThrowInvalidRelativePath(relative);
            continue;
        }
        const MString part = relative.Mid(start, i - start);
        if (part.IsEmpty() || Is(part, ".") || Is(part, ".."))
            ThrowInvalidRelativePath(relative);
        if (!joined.IsEmpty())
            joined.AppendChar(Slash);
        joined.Append(part);
        start = i + 1;
    }
    return JoinPath(directory, joined);
}

MString MFile::GetRelativePath(const MString& path, const MString& base)
{
    if (path == base)
        return MString();
    const MStringList p = ComponentsWithRoot(path);
    const MStringList b = ComponentsWithRoot(base);
    const int32_t m = std::min(p.GetCount(), b.GetCount());
    int32_t shared = 0;
    while (shared < m && p.GetItem(shared) == b.GetItem(shared))
        ++shared;
    // No shared first component, as for an absolute path against a relative one.
    if (shared == 0)
        return path;
    MString result;
    for (int32_t i = shared; i < b.GetCount(); ++i)
        result = JoinPath(result, "..");
    for (int32_t i = shared; i < p.GetCount(); ++i)
        result = JoinPath(result, p.GetItem(i));
    return result;
}

MString MFile::MakeAbsolutePath(const MString& path)
{
    if (path.IsEmpty())
        return path;
    MString result = path;
    // A leading "\" also counts as absolute and becomes "/" below.
    if (!IsSeparator(path.GetChar(0))) {
        const std::string bytes = platform::CurrentDirectory();
        const std::u16string units
            = MDecodeUTF8Lossless(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        // A current directory the system cannot tell (it was removed) leaves the
        // path relative rather than placing it below the root.
        if (!units.empty()) {
            result = MString::FromUnits(units.data(), int32_t(units.size()));
            // The root already ends with its separator; no second one after it.
            if (result.GetChar(result.GetLength() - 1) != Slash)
                result.AppendChar(Slash);
            result.Append(path);
        }
    }
    // With current directory "/home/u", "a\b" becomes "/home/u/a/b"; only the root keeps a
    // trailing "/".
    result.Replace(Backslash, MString("/"));
    if (result.GetLength() > 1 && result.GetChar(result.GetLength() - 1) == Slash)
        result.Delete(result.GetLength() - 1, 1);
    return result;
}

bool MFile::IsURL(const MString& path) { return path.FindNoCase("://") >= 0; }

// --- Sizes ---------------------------------------------------------------------

MString MFile::FormatSize(int64_t bytes)
{
    // 10239 bytes show as "10239 B" and 10240 as "10 kB" (10240 >> 10); negative sizes stay in
    // bytes.
    if (bytes < 10240)
        return MString::FromInt64(bytes) + " B";
    if (bytes < (int64_t(10) << 20))
        return MString::FromInt64(bytes >> 10) + " kB";
    if (bytes < (int64_t(10) << 30))
        return MString::FromInt64(bytes >> 20) + " MB";
    return MString::FromInt64(bytes >> 30) + " GB";
}

// Splits at "/" only; a "\" stays inside a component.
MStringList MSplitPath(const MString& path) { return path.Split(Slash); }
