/*
 * Fills the macro table from the system folders and expands text with it. Add grows MacroNames and
 * MacroValues together, so index i of one belongs to index i of the other, and Expand tries them
 * in that order, ignoring case.
 */
#include "setup/script/MPathMacros.h"

#include "foundation/core/MException.h"
#include "foundation/system/MFile.h"
#include "foundation/text/MStringFormatter.h"

namespace {

// The folder kinds of MFile::GetSystemPath in order; kinds 15 to 18, 20 and
// 13 (which does not exist here) give no macro of their own.
struct Folder {
    int kind;
    const char* name;
};

// Each kind is passed to MFile::GetSystemPath, and each name becomes the root of up to three
// macros.
const Folder folders[] = {
    {0, "data"},
    {1, "userdata"},
    {2, "user"},
    {3, "documents"},
    {4, "userdocuments"},
    {5, "programfiles"},
    {6, "components"},
    {7, "startmenu"},
    {8, "userstartmenu"},
    {9, "startmenuprograms"},
    {10, "userstartmenuprograms"},
    {11, "desktop"},
    {12, "userdesktop"},
    {13, "system"},
    {14, "fonts"},
    {19, "temp"},
};

} // namespace

void MPathMacros::Create(bool x64)
{
    MacroNames.Clear();
    MacroValues.Clear();
    for (const Folder& folder : folders) {
        MString path;
        try {
            path = MFile::GetSystemPath(folder.kind);
        } catch (const MException&) {
            continue; // a folder the system does not have makes no macro
        }
        const MString name = MString::FromLiteral(folder.name);
        // Example: with x64 and the path "C:\Program Files (x86)", "{programfiles32}" keeps it
        // while "{programfiles}" and "{programfiles64}" get "C:\Program Files". Without x64 only
        // the first two are made, both with the unchanged path.
        Add(name + "32", path);
        if (x64)
            path.Replace(" (x86)", MString());
        Add(name, path);
        if (x64)
            Add(name + "64", path);
    }
    Add(".exe", ".exe");
}

void MPathMacros::Add(const MString& id, const MString& value)
{
    // The doubled braces print literal ones: the id "temp" becomes "{temp}".
    MacroNames.Add(MStringFormatter("{{{0}}}").Arg(id).ToString());
    MacroValues.Add(value);
}

MString MPathMacros::Expand(const MString& text) const
{
    MString result = text;
    for (int32_t pass = 0; pass <= MacroNames.GetCount(); ++pass) {
        bool replaced = false;
        for (int32_t i = 0; i < MacroNames.GetCount(); ++i) {
            const MString& name = MacroNames.GetItem(i);
            const MString& value = MacroValues.GetItem(i);
            for (int32_t k = 0;;) {
                const int32_t at = result.FindNoCase(name, k);
                if (at < 0)
                    break;
                // Checked before each replacement; on overflow the text comes back with only the
                // replacements made so far.
                if (result.GetLength() - name.GetLength() + value.GetLength() > MaxExpandedLength)
                    return result;
                result.ReplaceAt(at, name.GetLength(), value);
                // The search resumes after the inserted value, so a value that holds its own name
                // is expanded again only on the next pass.
                k = at + value.GetLength();
                replaced = true;
            }
        }
        if (!replaced)
            break;
    }
    return result;
}

namespace {
// A negative value means no override.
int32_t windows64BitOverride = -1;
} // namespace

bool MIsWindows64Bit() { return windows64BitOverride >= 0 ? windows64BitOverride != 0 : sizeof(void*) == 8; }

void MOverrideWindows64Bit(int32_t answer) { windows64BitOverride = answer; }
