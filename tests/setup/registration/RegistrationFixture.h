/*
 * Sets up each registration test with a fresh folder under the sandbox named after the test,
 * emptied user data, no saved hive file and both desktop folders. A canary tree outside that
 * folder is snapshotted in SetUp and compared in TearDown, so a write that escapes the test's
 * folder is reported. Answer edits the opened script's directory and files elements as the wizard
 * pages would and stores the admin choice. Install then builds the path macros, prepares the
 * directories and runs the installation through the context. Uninstall loads the state file from
 * the installed folder and removes everything again. Install, StartMenu and Desktop all read the
 * adminRights that Answer last stored, or 1 if Answer was never called.
 */
#pragma once

// The registration suite's fixture: the sample product installed from its
// self-extracting program into a folder of the sandbox, with the wizard's
// answers written into the script, and removed again from the state file.
#include "setup/install/MRegistration.h"

#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MRegistryKey.h"
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/script/MPathMacros.h"
#include "tests/setup/install/InstallTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace test {

const fs::path Program = fs::path(TARNWICK_SAMPLE_BUILD) / "tarnwick-sample-setup";
const fs::path Sources = fs::path(TARNWICK_SAMPLE_SOURCES);
const char* const EntryPath = "software\\microsoft\\windows\\currentversion\\uninstall\\Tarnwick Sample";

// Maps every path below root, found recursively, to its file bytes, or to "<dir>" for anything
// that is not a regular file. A missing root gives an empty map. Comparing two snapshots therefore
// catches added, removed and changed entries alike.
inline std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    if (fs::exists(root))
        for (const auto& entry : fs::recursive_directory_iterator(root))
            entries[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<dir>";
    return entries;
}

// SetUp deletes this file so that no key written by an earlier test is still there when the next
// test starts.
inline fs::path Hive() { return fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Registry.xml"; }

// Opens the self-extracting program afresh instead of using the fixture's sfx, and copies its stub
// stream into memory; the unique_ptr deletes the stream that OpenStub returns once the copy is
// done.
inline std::string StubBytes()
{
    MSfx sfx(MString::FromUTF8(Program.string()));
    std::unique_ptr<MStream> stub(sfx.OpenStub());
    MMemoryStream bytes;
    stub->CopyTo(bytes);
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize()));
}

// The wizard's answers, written into the script as the pages would.
struct Answers {
    // Only names the case in test output; Answer never reads it.
    const char* label;
    bool documentation; // the optional files element (and its copy)
    // Makes the shared directory available and gives it a folder under work. It also gates the
    // documentation copy, which is enabled only when this and documentation are both set.
    bool sharedAvailable;
    // Nonzero picks system folders 9 and 11 over 10 and 12 in StartMenu and Desktop, and is passed
    // on to PrepareDirectories and the install context.
    int32_t adminRights;
};

// Installs the sample product from its self-extracting program into a folder
// of the sandbox, then removes it again from the state file.
class Registration : public testing::Test {
protected:
    // The order matters. The sandbox folders are reset before the canary is written, and the
    // snapshot is taken only after keep.txt exists, so TearDown compares against a tree holding
    // that one file.
    void SetUp() override
    {
        // Naming the folder after the current test keeps tests from sharing files, and remove_all
        // lets a rerun start from an empty folder.
        work = SandboxRoot() / "registration" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        fs::remove_all(UserData());
        fs::create_directories(UserData());
        // Removing a file that does not exist returns false here rather than throwing, so a first
        // run with no hive goes on.
        fs::remove(Hive());
        // A desktop session has its desktop folders.
        fs::create_directories(MFile::GetSystemPath(11).ToUTF8());
        fs::create_directories(MFile::GetSystemPath(12).ToUTF8());
        canary = SandboxRoot() / "canary-registration";
        fs::remove_all(canary);
        WriteBytes(canary / "keep.txt", "canary bytes");
        canaryBefore = Snapshot(canary);
        // A fatal failure here ends SetUp before library.Open reads from a program that did not
        // open, and gtest then skips the test body.
        ASSERT_TRUE(sfx.IsOpen());
        library.Open(sfx);
    }
    void TearDown() override
    {
        // Uninstall moves the working directory into the installed folder. Going back to the
        // sandbox root keeps the next test's remove_all of its folder from running while inside a
        // folder of this test.
        fs::current_path(SandboxRoot());
        EXPECT_EQ(Snapshot(canary), canaryBefore) << "the canary tree changed";
    }

    // Writes to the script given or, by default, to the fixture's library viewed as an MXMLItem.
    // Every FindSubItem result is used without a check, so the script must hold the destination
    // and shared directories and the Program, Documentation and Presets files elements, with a
    // copy child under Documentation.
    void Answer(const Answers& answers, MXMLItem* script = nullptr, const char* sharedName = "Shared")
    {
        MXMLItem& answered = script ? *script : library;
        MXMLItem* destination = answered.FindSubItem("directory", "id", "destination");
        destination->SetAttribute("Available", 1);
        // The destination is always available and placed at work/Sample, which is the folder
        // Uninstall goes to by default.
        destination->SetAttribute("path", MString::FromUTF8((work / "Sample").string()));
        MXMLItem* shared = answered.FindSubItem("directory", "id", "shared");
        shared->SetAttribute("Available", answers.sharedAvailable ? 1 : 0);
        if (answers.sharedAvailable)
            shared->SetAttribute("path", MString::FromUTF8((work / sharedName).string()));
        answered.FindSubItem("files", "name", "Program")->SetAttribute("enabled", 1);
        MXMLItem* docs = answered.FindSubItem("files", "name", "Documentation");
        docs->SetAttribute("enabled", answers.documentation ? 1 : 0);
        // For the third case (documentation on, shared off), the files element is enabled but its
        // copy is written as 0.
        docs->GetSubItem("copy")->SetAttribute("enabled",
                                               answers.documentation && answers.sharedAvailable ? 1 : 0);
        answered.FindSubItem("files", "name", "Presets")->SetAttribute("enabled", 1);
        adminRights = answers.adminRights;
    }

    // Installs the script (the sample's own by default), its progress shown
    // on the display given (the fixture's own by default).
    void Install(MLargeResourceLibrary* script = nullptr, MInstallDisplay* shown = nullptr)
    {
        MLargeResourceLibrary& installed = script ? *script : library;
        // Create(true) is the same call the path macros test uses for the 64-bit choice. The path
        // macros test also shows that the first entry for an id wins, so an extra macro only takes
        // effect for an id that Create did not already define.
        macros.Create(true);
        for (const auto& [id, value] : extraMacros)
            macros.Add(id, value);
        // The macros must be complete before this call, because PrepareDirectories expands paths
        // with them. The main path it returns becomes context.MainPath.
        const MString mainPath = MRegistration::PrepareDirectories(installed, macros, adminRights, nullptr);
        // The same object serves as both the script and the library the installation reads files
        // from.
        context.Script = &installed;
        context.Library = &installed;
        context.ProgramPath = MString::FromUTF8(Program.string());
        context.MainPath = mainPath;
        context.Macros = &macros;
        context.AdminRights = adminRights;
        // A new processor is made for each call, and its error count is not checked after
        // installing.
        MInstallProcessor processor;
        MRegistration::PerformInstallation(context, processor, shown ? shown : &display);
    }

    // Removes the installation as the uninstaller does, from the main path
    // (or from the folder given).
    int32_t Uninstall(std::vector<std::string>* errors = nullptr, const fs::path& from = {},
                      MStringList* undeleted = nullptr, MString* entryLeft = nullptr)
    {
        // Changes the working directory of the whole process; TearDown restores it. LoadState then
        // reads the state from that directory.
        fs::current_path(from.empty() ? work / "Sample" : from);
        MXMLItem state;
        MRegistration::LoadState(MFile::GetCurrentDirectory(), state);
        MInstallProcessor processor;
        const MString left
            = MRegistration::PerformUninstallation(state, processor, nullptr, [&](const MString& message) {
                  if (errors)
                      errors->push_back(message.ToUTF8());
              });
        if (undeleted)
            *undeleted = processor.GetUndeleted();
        if (entryLeft)
            *entryLeft = left;
        // The returned count comes from the processor, while left, which is what
        // PerformUninstallation returned, reaches the caller only through entryLeft.
        return processor.GetErrorCount();
    }

    fs::path StartMenu() const { return fs::path(MFile::GetSystemPath(adminRights ? 9 : 10).ToUTF8()); }
    fs::path Desktop() const { return fs::path(MFile::GetSystemPath(adminRights ? 11 : 12).ToUTF8()); }

    // Built when the fixture object is constructed, before SetUp runs; SetUp only checks that it
    // opened.
    MSfx sfx {MString::FromUTF8(Program.string())};
    MLargeResourceLibrary library;
    MPathMacros macros;
    std::vector<std::pair<MString, MString>> extraMacros; // for directories not available
    MRegistration::MInstallationContext context;
    RecordingDisplay display;
    // Stays 1 (admin) for any test that installs without calling Answer.
    int32_t adminRights = 1;
    fs::path work;
    fs::path canary;
    std::map<std::string, std::string> canaryBefore;
};

// Three wizard outcomes. The third turns documentation on with no shared folder, so the
// documentation copy is written as disabled.
const Answers Cases[] = {
    {"everything, for all users", true, true, 1},
    {"without documentation, for the user", false, true, 0},
    {"documentation without the shared folder", true, false, 1},
};

} // namespace test
