/*
 * Reads the install script's attributes against one fixed table of defaults. GetText returns an
 * attribute the element carries exactly as written. Only when the attribute is absent does it look
 * up the row for the element's kind and the attribute's name, and apply that row's fallback.
 * GetInteger and GetFlag convert GetText's result, and SetFlag writes a flag back as "0" or "1",
 * so a flag read as "2" comes back as "1" once it is set.
 */
#include "setup/script/MInstallScript.h"

#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"

namespace {

// How an attribute without its own value is read.
enum class Fallback {
    // A Required row makes GetText fall through to its final GetAttribute call rather than answer
    // with a default.
    Required, // throws
    Value, // the listed default
    Absent, // empty text (an optional value such as "updateaddress")
    NameOfInstall, // "installationname": the root's "name"
    // Takes the name of the parent files element; a copy under any other parent gets no default.
    NameOfFiles, // a copy's "name": the name of its files element
};

// One row per known attribute; value is read only by Fallback::Value rows and is null in every
// other row of the table.
struct Attribute {
    const char* element; // "*" for both files and copy
    const char* name;
    Fallback fallback;
    const char* value;
};

// Find searches this table top to bottom, so the first row whose element and name match decides. A
// "copy" element finds "name" in its own row and "enabled" in the "*" rows, while "execute" gets
// its own "enabled" default of "1" instead of the "*" default of "0".
const Attribute attributes[] = {
    {"install", "name", Fallback::Required, nullptr},
    {"install", "installationname", Fallback::NameOfInstall, nullptr},
    {"install", "exitconfirm", Fallback::Value, "Are you sure you want to exit the installation."},
    {"install", "updateaddress", Fallback::Absent, nullptr},
    {"install", "id", Fallback::Absent, nullptr},
    {"install", "time", Fallback::Absent, nullptr},
    {"install", "update", Fallback::Value, "0"},
    {"install", "mainpath", Fallback::Required, nullptr},
    {"install", "adminrights", Fallback::Required, nullptr},
    {"info", "type", Fallback::Absent, nullptr},
    {"info", "title", Fallback::Absent, nullptr},
    {"execute", "destination", Fallback::Required, nullptr},
    {"execute", "wait", Fallback::Value, "0"},
    {"execute", "enabled", Fallback::Value, "1"},
    {"executeupdate", "enabled", Fallback::Value, "0"},
    {"licence", "agreetext", Fallback::Value, "I agree to the licence terms."},
    {"licence", "filestart", Fallback::Required, nullptr},
    {"licence", "filesize", Fallback::Required, nullptr},
    {"topimage", "filestart", Fallback::Required, nullptr},
    {"topimage", "filesize", Fallback::Required, nullptr},
    {"leftimage", "filestart", Fallback::Required, nullptr},
    {"leftimage", "filesize", Fallback::Required, nullptr},
    {"configuration", "id", Fallback::Required, nullptr},
    {"configuration", "name", Fallback::Required, nullptr},
    {"configuration", "setup", Fallback::Value, "1"},
    {"configuration", "x64", Fallback::Value, "0"},
    {"configuration", "windows", Fallback::Value, "1"},
    {"directory", "id", Fallback::Required, nullptr},
    {"directory", "name", Fallback::Required, nullptr},
    {"directory", "default", Fallback::Absent, nullptr},
    {"directory", "Hidden", Fallback::Value, "0"},
    {"directory", "windows", Fallback::Value, "1"},
    {"directory", "x64", Fallback::Value, "0"},
    {"directory", "StoreSystemDefaults", Fallback::Value, "0"},
    {"directory", "Available", Fallback::Value, "1"},
    {"directory", "path", Fallback::Required, nullptr},
    {"files", "name", Fallback::Required, nullptr},
    {"files", "earlier", Fallback::Value, "0"}, // records kept from an earlier installation
    {"copy", "name", Fallback::NameOfFiles, nullptr},
    {"*", "destination", Fallback::Required, nullptr},
    {"*", "path", Fallback::Required, nullptr},
    {"*", "required", Fallback::Value, "0"},
    {"*", "windows", Fallback::Value, "1"},
    {"*", "configurations", Fallback::Absent, nullptr},
    {"*", "rewritable", Fallback::Value, "1"},
    {"*", "uninstall", Fallback::Value, "1"},
    {"*", "createpath", Fallback::Value, "1"},
    {"*", "ignoresubdirs", Fallback::Value, "0"},
    {"*", "removelastfilefrompath", Fallback::Value, "0"},
    {"*", "enabled", Fallback::Value, "0"},
    {"*", "currentpath", Fallback::Required, nullptr},
    {"extension", "src", Fallback::Required, nullptr},
    {"extension", "dst", Fallback::Required, nullptr},
    {"dir", "name", Fallback::Required, nullptr},
    {"dir", "op", Fallback::Required, nullptr},
    {"dir", "rewritable", Fallback::Value, "1"},
    {"dir", "uninstall", Fallback::Value, "1"},
    {"dir", "path", Fallback::Required, nullptr},
    {"file", "name", Fallback::Required, nullptr},
    {"file", "op", Fallback::Required, nullptr},
    {"file", "filestart", Fallback::Required, nullptr},
    {"file", "filesize", Fallback::Required, nullptr},
    {"file", "mode", Fallback::Absent, nullptr},
    {"shortcutdirectory", "name", Fallback::Required, nullptr},
    {"shortcut", "name", Fallback::Required, nullptr},
    {"shortcut", "destination", Fallback::Required, nullptr},
    {"shortcut", "arguments", Fallback::Absent, nullptr},
    {"shortcut", "desktop", Fallback::Value, "0"},
    {"shortcut", "preset", Fallback::Absent, nullptr},
    {"updateinformation", "name", Fallback::Required, nullptr},
    {"updateinformation", "time", Fallback::Required, nullptr},
    {"updateinformation", "package", Fallback::Value, "0"},
};

bool IsFilesOrCopy(const MString& element) { return element == "files" || element == "copy"; }

const Attribute& Find(const MXMLItem& element, const MString& name)
{
    const MString& kind = element.GetName();
    for (const Attribute& a : attributes) {
        const MString listed = MString::FromLiteral(a.element);
        // A "*" row matches only files and copy elements; every other row needs the element's name
        // to equal the listed one.
        const bool matches = listed == "*" ? IsFilesOrCopy(kind) : listed == kind;
        if (matches && MString::FromLiteral(a.name) == name)
            return a;
    }
    // Every attribute the installer reads is listed; anything else is a fault of the caller.
    throw MException("The install script has no attribute " + name + " on " + kind + ".");
}

} // namespace

namespace MInstallScript {

// Example: a copy without "name" inside a files element named "core" answers "core". Without
// "rewritable" it answers "1", without "configurations" empty text, and without "currentpath" the
// final GetAttribute fails.
MString GetText(MXMLItem& element, const char* attribute)
{
    const MString name = MString::FromLiteral(attribute);
    // A present attribute wins even when its text is empty, so a default applies only to an
    // attribute that is missing altogether.
    if (element.HasAttribute(name))
        return element.GetAttribute();
    // Reached only for absent attributes, so an unlisted attribute fails with Find's message, and
    // only when it is missing; a present unlisted one is returned above.
    const Attribute& a = Find(element, name);
    switch (a.fallback) {
    case Fallback::Value:
        return MString::FromLiteral(a.value);
    case Fallback::Absent:
        return MString();
    // Reads the element's own "name" directly, not through GetText; the only row with this
    // fallback is on "install", whose "name" is Required.
    case Fallback::NameOfInstall:
        return element.GetAttribute("name");
    case Fallback::NameOfFiles: {
        MXMLItem* parent = element.GetParent();
        if (parent && parent->GetName() == "files")
            return GetText(*parent, "name");
        // A copy outside a files element falls through to the failing lookup below, just as a
        // Required attribute does.
        break;
    }
    case Fallback::Required:
        break;
    }
    return element.GetAttribute(name); // throws the required attribute's message
}

int GetInteger(MXMLItem& element, const char* attribute) { return GetText(element, attribute).ToInt(); }

// Any nonzero integer counts as set, so "1" and "2" both read true.
bool GetFlag(MXMLItem& element, const char* attribute) { return GetInteger(element, attribute) != 0; }

void SetFlag(MXMLItem& element, const char* attribute, bool value)
{
    // Writes through SetAttribute directly, so a flag can be set whether or not the table lists
    // it.
    element.SetAttribute(MString::FromLiteral(attribute), MString(value ? "1" : "0"));
}

} // namespace MInstallScript
