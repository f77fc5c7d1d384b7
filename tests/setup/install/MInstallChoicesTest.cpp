/*
 * Tests MInstallChoices on install scripts parsed from XML text. It checks which directories get
 * rows and are marked Available, which initial path a directory gets from its defaults, remembered
 * paths and a registered installation, and how chosen paths are saved. SetUp empties user data,
 * deletes Registry.xml in system path 0 and recreates the "choices" work folder, so remembered
 * paths and registry keys from earlier tests are gone.
 */
#include "setup/install/MInstallChoices.h"

#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MFile.h"
#include "foundation/system/MRegistryKey.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MRegistration.h"
#include "setup/script/MPathMacros.h"
#include "tests/setup/install/InstallTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace test;

// The stream is rewound after writing so LoadFromStream reads from its start. The returned item is
// the outer element, so Child(*script, i) is its ith inner element.
std::unique_ptr<MXMLItem> Script(const std::string& xml)
{
    auto root = std::make_unique<MXMLItem>();
    MMemoryStream bytes;
    bytes.Write(xml.data(), int32_t(xml.size()));
    bytes.Rewind();
    root->LoadFromStream(bytes);
    return root;
}

MXMLItem& Child(MXMLItem& parent, int32_t index) { return *parent.GetChild(index); }

std::string Attribute(MXMLItem& element, const char* name)
{
    return element.HasAttribute(name) ? element.GetAttribute().ToUTF8() : "<none>";
}

class MInstallChoicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all(UserData());
        fs::create_directories(UserData());
        fs::remove(fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Registry.xml");
        work = SandboxRoot() / "choices";
        fs::remove_all(work);
        fs::create_directories(work);
    }

    fs::path work;
};

TEST_F(MInstallChoicesTest, ADirectoryIsAvailableWhenAnEnabledDestinationNamesItsMacroInAnyCase)
{
    // Main is reached as {MAIN}, so case does not matter. Data is named only by the disabled files
    // B, CopyOnly only by B's enabled copy, and gone and wide only by their own settings. Without
    // 64-bit, gone (windows="0") and wide (x64="1") get no rows, which leaves 3.
    auto script = Script(R"(<install name="P">
        <directory id="Main" name="M" default="/m"/>
        <directory id="data" name="D" default="/d"/>
        <directory id="gone" name="G" default="/g" windows="0"/>
        <directory id="wide" name="X" default="/x" x64="1"/>
        <directory id="copyonly" name="C" default="/c"/>
        <files name="A" destination="{MAIN}/bin" enabled="1"/>
        <files name="B" destination="{data}" enabled="0"><copy destination="{CopyOnly}/x" enabled="1"/></files>
        <files name="E" destination="{gone}{wide}" enabled="1"/>
        </install>)");
    const MInstallChoices::DirectoryList rows = MInstallChoices::GetDirectoryRows(*script, false);
    ASSERT_EQ(rows.GetCount(), 3);
    EXPECT_FALSE(MInstallChoices::UpdateAvailability(*script, rows));
    // Expected Available values in child order: Main, data, gone, wide, copyonly.
    const char* expected[] = {"1", "0", "0", "0", "1"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Attribute(Child(*script, i), "Available"), expected[i]) << i;

    // A 64-bit configuration gives the x64 directory its row.
    EXPECT_EQ(MInstallChoices::GetDirectoryRows(*script, true).GetCount(), 4);

    // Here the only row is never named by a destination, and UpdateAvailability returns true.
    // Above, with two rows available, it returned false.
    auto unused = Script(R"(<install name="P"><directory id="a" name="A" default="/a"/>
        <files name="F" destination="{b}" enabled="1"/></install>)");
    EXPECT_TRUE(
        MInstallChoices::UpdateAvailability(*unused, MInstallChoices::GetDirectoryRows(*unused, false)));
}

TEST_F(MInstallChoicesTest, InitialPathTakesTheFirstCandidateThatHolds)
{
    const std::string w = work.string();
    fs::create_directories(work / "exists");
    fs::create_directories(work / "parent");
    fs::create_directories(work / "remembered");
    MPathMacros macros;
    macros.Add("work", MString::FromUTF8(w));
    struct Case {
        const char* name;
        std::string directory;
        std::string expected;
        bool x64 = false;
    };
    // The order the cases show is as follows. The default attribute is used if it exists, then the
    // first existing default element, then the default attribute whose parent exists, then such an
    // element, and otherwise the default attribute. StoreSystemDefaults takes the remembered path
    // by id ("r64" when 64-bit) if that folder exists. The id "destination" ignores remembered
    // paths when no installation is registered.
    const std::vector<Case> cases = {
        {"default exists",
         R"(<directory id="a" name="A" default="{work}/exists"><default>{work}/parent</default></directory>)",
         w + "/exists"},
        {"default element exists",
         R"(<directory id="a" name="A" default="{work}/none/x"><default>{work}/nothing</default><default>{work}/parent</default></directory>)",
         w + "/parent"},
        {"parent of default",
         R"(<directory id="a" name="A" default="{work}/parent/new"><default>{work}/no/x</default></directory>)",
         w + "/parent/new"},
        {"parent of default element",
         R"(<directory id="a" name="A" default="{work}/no/x"><default>{work}/parent/y</default></directory>)",
         w + "/parent/y"},
        {"default anyway",
         R"(<directory id="a" name="A" default="{work}/no/x"><default>{work}/no/y</default></directory>)",
         w + "/no/x"},
        {"remembered", R"(<directory id="r" name="R" default="{work}/exists" StoreSystemDefaults="1"/>)",
         w + "/remembered"},
        {"remembered 64", R"(<directory id="r" name="R" default="{work}/exists" StoreSystemDefaults="1"/>)",
         w + "/parent", true},
        {"remembered not stored", R"(<directory id="r" name="R" default="{work}/exists"/>)", w + "/exists"},
        {"remembered missing",
         R"(<directory id="gone" name="G" default="{work}/exists" StoreSystemDefaults="1"/>)", w + "/exists"},
        {"destination without installation",
         R"(<directory id="destination" name="D" default="{work}/exists" StoreSystemDefaults="1"/>)",
         w + "/exists"},
    };
    auto remembered
        = Script("<DefaultPaths><Path id=\"r\">" + w + "/remembered</Path><Path id=\"r64\">" + w
                 + "/parent</Path><Path id=\"gone\">" + w + "/nothing</Path><Path id=\"destination\">" + w
                 + "/remembered</Path></DefaultPaths>");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = Script("<install name=\"Chosen Product\">" + c.directory + "</install>");
        EXPECT_EQ(
            MInstallChoices::GetInitialPath(*script, Child(*script, 0), *remembered, macros, c.x64).ToUTF8(),
            c.expected);
    }

    // A registered installation (its state file beside the entry's program) wins for "destination".
    WriteBytes(work / "installed" / "setup.state", "<install/>");
    // The key is named after installationname under the uninstall key. The directory of
    // UninstallString holds setup.state, so it becomes the initial path for the id "Destination",
    // whatever its case.
    MRegistryKey key;
    key.Create(HKEY_LOCAL_MACHINE, MRegistration::UninstallKey);
    key.Create(key.GetHandle(), "Chosen Product");
    key.SetValue("UninstallString", MString::FromUTF8(w + "/installed/setup.exe"));
    auto script = Script(R"(<install name="P" installationname="Chosen Product">
        <directory id="Destination" name="D" default="{work}/exists"/></install>)");
    EXPECT_EQ(
        MInstallChoices::GetInitialPath(*script, Child(*script, 0), *remembered, macros, false).ToUTF8(),
        w + "/installed");
}

TEST_F(MInstallChoicesTest, SavedPathsAreWrittenAbsoluteAndTheStoredOnesRemembered)
{
    const fs::path file = MInstallChoices::GetDefaultPathsFile().ToUTF8();
    WriteBytes(file,
               "<DefaultPaths><Path id=\"other\">/kept</Path><Path id=\"data64\">/old</Path></DefaultPaths>");
    const std::string w = work.string();
    auto script = Script(R"(<install name="P">
        <directory id="main" name="M" default="/m"/>
        <directory id="data" name="D" default="/d" StoreSystemDefaults="1"/>
        </install>)");
    // Rows are taken for 64-bit and saved with x64 true. Each row gets an absolute "path"
    // attribute, with the trailing slash dropped from "/main/".
    const MInstallChoices::DirectoryList rows = MInstallChoices::GetDirectoryRows(*script, true);
    MStringList paths;
    paths.Add(MString::FromUTF8(w + "/main/"));
    paths.Add(MString::FromUTF8(w + "/data"));
    MInstallChoices::SaveDefaultPaths(rows, paths, true);
    EXPECT_EQ(Attribute(Child(*script, 0), "path"), w + "/main");
    EXPECT_EQ(Attribute(Child(*script, 1), "path"), w + "/data");

    MXMLItem saved;
    saved.LoadFromFile(MString::FromUTF8(file.string()));
    EXPECT_EQ(saved.GetName().ToUTF8(), "DefaultPaths");
    // Only data has StoreSystemDefaults, so the file keeps "other" and replaces the text of the
    // "data64" entry: still two entries.
    ASSERT_EQ(saved.GetChildCount(), 2);
    EXPECT_EQ(saved.GetChild(0)->GetText().ToUTF8(), "/kept");
    EXPECT_EQ(saved.GetChild(1)->GetText().ToUTF8(), w + "/data");
    // Replaced whole: no temporary file stays beside it.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().find("DefaultPaths") != std::string::npos) {
            // Any file in that folder whose name contains "DefaultPaths" must be the file itself.
            EXPECT_EQ(entry.path(), file);
        }
}

} // namespace
