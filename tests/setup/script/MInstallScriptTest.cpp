/*
 * Checks how MInstallScript reads attributes from a script element. A missing optional attribute
 * reads as a fixed default text, and a missing required one throws an MException whose message
 * names the attribute. A copy element takes its name from the files element around it, and SetFlag
 * writes flags back as 0 or 1. Each test reloads one data file whose elements leave out the
 * attributes under test.
 */
#include "setup/script/MInstallScript.h"

#include "foundation/core/MException.h"
#include "foundation/xml/MXMLItem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One script where every element carries nothing but what the test needs.
class ScriptDefaults : public testing::Test {
protected:
    // Reloads the file before every test, so an attribute that one test sets (as the copy test
    // does) never reaches another test.
    void SetUp() override { root.LoadFromFile(MString(TARNWICK_TEST_DATA) + "/setup/script/install.xml"); }
    // "install" maps to the root itself, because FindSubItem only searches below the root; any
    // other name gives the first matching element. A missing element records a failure that names
    // it.
    MXMLItem& Element(const char* name)
    {
        MXMLItem* item = MString(name) == "install" ? &root : root.FindSubItem(name);
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    MXMLItem root;
};

// Each row gives an element, an attribute the data file leaves out, and the text GetText returns
// in its place. An empty expected text is still a default and is different from throwing.
TEST_F(ScriptDefaults, MissingAttributesReadAsTheirDefaults)
{
    struct Case {
        const char* element;
        const char* attribute;
        const char* expected;
    };
    const Case cases[] = {
        {"install", "installationname", "Product"},
        {"install", "exitconfirm", "Are you sure you want to exit the installation."},
        {"install", "updateaddress", ""},
        {"install", "time", ""},
        {"install", "update", "0"},
        {"execute", "wait", "0"},
        {"execute", "enabled", "1"},
        {"executeupdate", "enabled", "0"},
        {"licence", "agreetext", "I agree to the licence terms."},
        {"configuration", "setup", "1"},
        {"configuration", "x64", "0"},
        {"configuration", "windows", "1"},
        {"directory", "Hidden", "0"},
        {"directory", "windows", "1"},
        {"directory", "x64", "0"},
        {"directory", "StoreSystemDefaults", "0"},
        {"directory", "Available", "1"},
        {"files", "required", "0"},
        {"files", "windows", "1"},
        {"files", "rewritable", "1"},
        {"files", "uninstall", "1"},
        {"files", "createpath", "1"},
        {"files", "ignoresubdirs", "0"},
        {"files", "removelastfilefrompath", "0"},
        {"files", "enabled", "0"},
        {"files", "configurations", ""},
        {"copy", "enabled", "0"},
        {"copy", "windows", "1"},
        {"dir", "rewritable", "1"},
        {"shortcut", "arguments", ""},
        {"shortcut", "desktop", "0"},
        {"shortcut", "preset", ""},
        {"updateinformation", "package", "0"},
        {"info", "type", ""},
    };
    // The element and attribute are streamed with any failure, so a failing row can be told apart
    // from the others.
    for (const Case& c : cases)
        EXPECT_EQ(MInstallScript::GetText(Element(c.element), c.attribute).ToUTF8(), c.expected)
            << c.element << " " << c.attribute;
}

// Each row is an attribute that GetText must treat as required. The row fails both when nothing is
// thrown and when the message text differs.
TEST_F(ScriptDefaults, MissingRequiredAttributesThrowTheirMessage)
{
    struct Case {
        const char* element;
        const char* attribute;
    };
    const Case cases[] = {
        {"install", "mainpath"},
        {"install", "adminrights"},
        {"execute", "destination"},
        {"configuration", "id"},
        {"configuration", "name"},
        {"directory", "id"},
        {"directory", "name"},
        {"directory", "path"},
        {"files", "name"},
        {"files", "destination"},
        {"files", "currentpath"},
        {"files", "path"},
        {"copy", "currentpath"},
        {"extension", "src"},
        {"extension", "dst"},
        {"dir", "name"},
        {"dir", "op"},
        {"file", "name"},
        {"file", "op"},
        {"file", "filesize"},
        {"shortcutdirectory", "name"},
        {"shortcut", "name"},
        {"shortcut", "destination"},
        {"updateinformation", "name"},
    };
    for (const Case& c : cases) {
        try {
            MInstallScript::GetText(Element(c.element), c.attribute);
            // Reached only when GetText returned normally, which is itself the failure being
            // checked.
            ADD_FAILURE() << c.element << " " << c.attribute << " did not throw";
        } catch (const MException& e) {
            // The message names only the attribute, so the element is streamed separately to tell
            // rows that share an attribute name apart.
            EXPECT_EQ(e.GetMessage().ToUTF8(),
                      std::string("Could not find required attribute (") + c.attribute + ").")
                << c.element;
        }
    }
}

// Setting the name on the files element is enough for the copy inside it to read that name, even
// though the copy has no name attribute of its own.
TEST_F(ScriptDefaults, CopyTakesTheNameOfItsFilesAndFlagsAreWrittenAsZeroOrOne)
{
    MXMLItem& files = Element("files");
    files.SetAttribute("name", MString("Documents"));
    MXMLItem& copy = *files.FindSubItem("copy");
    EXPECT_EQ(MInstallScript::GetText(copy, "name").ToUTF8(), "Documents");
    // A copy outside any files element has no name to fall back on.
    EXPECT_THROW(MInstallScript::GetText(Element("copy"), "name"), MException);

    // The text "7" reads as true. SetFlag then writes the canonical "1" or "0" in its place rather
    // than keeping the text it found.
    files.SetAttribute("enabled", MString("7"));
    EXPECT_TRUE(MInstallScript::GetFlag(files, "enabled"));
    MInstallScript::SetFlag(files, "enabled", true);
    EXPECT_EQ(files.GetAttribute("enabled").ToUTF8(), "1");
    MInstallScript::SetFlag(files, "enabled", false);
    EXPECT_EQ(files.GetAttribute("enabled").ToUTF8(), "0");
    EXPECT_FALSE(MInstallScript::GetFlag(files, "enabled"));
}

} // namespace
