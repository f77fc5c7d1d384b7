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

TEST_F(MInstallChoicesTest, FirstOfferedConfigurationSkipsThoseNotForThisSystem)
{
    auto script = Script(R"(<install name="P">
        <configuration id="win" name="W" windows="0" setup="0" x64="1"/>
        <configuration id="full" name="F" setup="0" x64="1"/>
        <configuration id="demo" name="D"/></install>)");
    const MInstallChoices::MConfigurationChoice choice = MInstallChoices::GetFirstConfiguration(*script);
    EXPECT_EQ(choice.ConfigurationId.ToUTF8(), "full");
    EXPECT_EQ(choice.Setup, 0);
    EXPECT_EQ(choice.X64, 1);

    auto none = Script(R"(<install name="P"/>)");
    const MInstallChoices::MConfigurationChoice empty = MInstallChoices::GetFirstConfiguration(*none);
    EXPECT_TRUE(empty.ConfigurationId.IsEmpty());
    EXPECT_EQ(empty.Setup, 1);
    EXPECT_EQ(empty.X64, 0);
}

TEST_F(MInstallChoicesTest, TicksFollowTheFirstElementOfEachComponent)
{
    struct Case {
        const char* configurations; // null: absent
        const char* configuration;
        const char* enabled;
    };
    const Case cases[] = {
        {nullptr, "full", "1"},   {"", "full", "0"},           {"full,demo", "demo", "1"},
        {"full,demo", "x", "0"},  {"full, demo", "demo", "0"}, {"full, demo", "full", "1"},
        {",,FULL,", "full", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.configurations ? c.configurations : "<absent>") + " / " + c.configuration);
        const std::string list
            = c.configurations ? std::string(" configurations=\"") + c.configurations + "\"" : std::string();
        // The second element of the same name follows the first, whatever it lists itself.
        auto script = Script(R"(<install name="P"><files name="Docs" destination="{a}")" + list
                             + R"(><copy destination="{a}" configurations="none"/></files>
            <files name="docs" destination="{a}" configurations="other"/></install>)");
        MInstallChoices::ApplyComponentTicks(*script, c.configuration, true);
        EXPECT_EQ(Attribute(Child(*script, 0), "enabled"), c.enabled);
        EXPECT_EQ(Attribute(Child(Child(*script, 0), 0), "enabled"), c.enabled);
        EXPECT_EQ(Attribute(Child(*script, 1), "enabled"), c.enabled);
    }
}

TEST_F(MInstallChoicesTest, RequiredAndForeignElementsAreDecidedBeforeTheTicks)
{
    auto script = Script(R"(<install name="P">
        <files name="Core" destination="{a}" required="1" configurations=""/>
        <files name="Win" destination="{a}" windows="0"/>
        <files name="Opt" destination="{a}" configurations="demo"><copy name="Extra" destination="{a}" required="1"/></files>
        </install>)");
    MInstallChoices::ApplyComponentTicks(*script, "full", true);
    EXPECT_EQ(Attribute(Child(*script, 0), "enabled"), "1");
    EXPECT_EQ(Attribute(Child(*script, 1), "enabled"), "0");
    EXPECT_EQ(Attribute(Child(*script, 2), "enabled"), "0");
    EXPECT_EQ(Attribute(Child(Child(*script, 2), 0), "enabled"), "1");

    // Without the component page every offered element stays enabled.
    MInstallChoices::ApplyComponentTicks(*script, "full", false);
    EXPECT_EQ(Attribute(Child(*script, 1), "enabled"), "0");
    EXPECT_EQ(Attribute(Child(*script, 2), "enabled"), "1");
}

TEST_F(MInstallChoicesTest, ADirectoryIsAvailableWhenAnEnabledDestinationNamesItsMacroInAnyCase)
{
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
    const char* expected[] = {"1", "0", "0", "0", "1"};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Attribute(Child(*script, i), "Available"), expected[i]) << i;

    // A 64-bit configuration gives the x64 directory its row.
    EXPECT_EQ(MInstallChoices::GetDirectoryRows(*script, true).GetCount(), 4);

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

TEST_F(MInstallChoicesTest, DefaultChoicesWriteThePathsAndRememberTheStoredOnes)
{
    const fs::path file = MInstallChoices::GetDefaultPathsFile().ToUTF8();
    WriteBytes(file,
               "<DefaultPaths><Path id=\"other\">/kept</Path><Path id=\"data64\">/old</Path></DefaultPaths>");
    const std::string w = work.string();
    auto script = Script(R"(<install name="P">
        <configuration id="full" name="F" x64="1"/>
        <directory id="main" name="M" default=")"
                         + w + R"(/main/"/>
        <directory id="data" name="D" default=")"
                         + w + R"(/data" StoreSystemDefaults="1"/>
        <files name="A" destination="{main}" configurations="full"/>
        <files name="B" destination="{data}" configurations="demo"/>
        </install>)");
    MPathMacros macros;
    const MInstallChoices::MConfigurationChoice choice
        = MInstallChoices::ApplyDefaultChoices(*script, macros);
    EXPECT_EQ(choice.X64, 1);
    EXPECT_EQ(Attribute(Child(*script, 1), "path"), w + "/main");
    EXPECT_EQ(Attribute(Child(*script, 1), "Available"), "1");
    EXPECT_EQ(Attribute(Child(*script, 2), "path"), w + "/data");
    EXPECT_EQ(Attribute(Child(*script, 2), "Available"), "0");
    EXPECT_EQ(Attribute(Child(*script, 3), "enabled"), "1");
    EXPECT_EQ(Attribute(Child(*script, 4), "enabled"), "0");

    MXMLItem saved;
    saved.LoadFromFile(MString::FromUTF8(file.string()));
    EXPECT_EQ(saved.GetName().ToUTF8(), "DefaultPaths");
    ASSERT_EQ(saved.GetChildCount(), 2);
    EXPECT_EQ(saved.GetChild(0)->GetText().ToUTF8(), "/kept");
    EXPECT_EQ(saved.GetChild(1)->GetText().ToUTF8(), w + "/data");
    // Replaced whole: no temporary file stays beside it.
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().find("DefaultPaths") != std::string::npos) {
            EXPECT_EQ(entry.path(), file);
        }
}

} // namespace
