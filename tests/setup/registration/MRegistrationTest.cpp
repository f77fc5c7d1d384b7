#include "setup/install/MRegistration.h"

#include "foundation/resources/MLargeResourceLibrary.h"
#include "foundation/resources/MSfx.h"
#include "foundation/streams/MMemoryStream.h"
#include "foundation/system/MRegistryKey.h"
#include "foundation/xml/MXMLItemIterator.h"
#include "platform/Directory.h"
#include "setup/install/MInstallProcessor.h"
#include "setup/script/MPathMacros.h"
#include "tests/setup/install/InstallTestSupport.h"
#include "tests/setup/registration/RegistrationFixture.h"
#include "tests/support/AccessList.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/Refusals.h"
#include "tests/support/ScopedGroups.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace test;

TEST_F(Registration, InstallsRegistersAndRemovesTheSampleProduct)
{
    for (const Answers& answers : Cases) {
        SCOPED_TRACE(answers.label);
        TearDown();
        SetUp();
        Answer(answers);
        Install();
        const fs::path main = work / "Sample";
        EXPECT_EQ(context.SetupExePath.ToUTF8(), (main / "setup.exe").string());

        // Files equal their sources, with their modes.
        EXPECT_EQ(ReadBytes(main / "bin/tarnwick-sample"), ReadBytes(Sources / "program/tarnwick-sample"));
        EXPECT_NE(fs::status(main / "bin/tarnwick-sample").permissions() & fs::perms::owner_exec,
                  fs::perms::none);
        EXPECT_EQ(fs::exists(main / "doc/guide/advanced/options.md"), answers.documentation);
        if (answers.documentation) {
            EXPECT_EQ(ReadBytes(main / "doc/readme.md"), ReadBytes(Sources / "doc/readme.md"));
        }
        EXPECT_EQ(fs::exists(work / "Shared/text/readme.txt"),
                  answers.documentation && answers.sharedAvailable);
        EXPECT_EQ(ReadBytes(UserData() / "MSamplepresets.xml"),
                  ReadBytes(Sources / "presets/MSamplepresets.xml"));

        // The bare program, executable by everyone and writable by the owner only.
        EXPECT_EQ(ReadBytes(main / "setup.exe"), StubBytes());
        EXPECT_EQ(fs::status(main / "setup.exe").permissions() & fs::perms::all, fs::perms(0755));

        // The state: run-time attributes and every item's place in the payload.
        MXMLItem state;
        state.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
        EXPECT_EQ(state.GetAttribute("mainpath").ToUTF8(), main.string());
        EXPECT_EQ(state.GetAttribute("adminrights").ToInt(), answers.adminRights);
        EXPECT_EQ(state.FindSubItem("files", "name", "Program")->GetAttribute("currentpath").ToUTF8(),
                  main.string());
        EXPECT_EQ(state.FindSubItem("directory", "id", "shared")->GetAttribute("Available", -1),
                  answers.sharedAvailable ? 1 : 0);
        int32_t items = 0;
        MXMLItemTreeIterator walk(&state);
        while (MXMLItem* item = walk.Next())
            if (item->GetName() == "file") {
                ++items;
                EXPECT_TRUE(item->HasAttribute("filestart") && item->HasAttribute("filesize"))
                    << item->GetAttribute("name", "").ToUTF8();
            }
        EXPECT_EQ(items, 5);

        // The uninstall entry, through the store and through an XML parser of its file.
        MRegistryKey key;
        key.Open(HKEY_LOCAL_MACHINE, EntryPath);
        EXPECT_EQ(key.GetValue("UninstallString").ToUTF8(), (main / "setup.exe").string());
        EXPECT_EQ(MFile::GetSoftwareInstallationPath("Tarnwick Sample").ToUTF8(), main.string());
        const std::string expected = "DisplayName 1 Tarnwick Sample\nInstallLocation 1 " + main.string()
            + "\nUninstallString 1 " + (main / "setup.exe").string() + "\nDisplayIcon 1 "
            + (main / "setup.exe").string()
            + "\nPublisher 1 Tarnwick\nURLInfoAbout 1 https://www.tarnwick.invalid\nNoModify 4 1\nNoRepair 4 "
              "1\n";
        EXPECT_EQ(RunPythonScript("setup/registration/hive_reader.py", {Hive().string(), EntryPath}),
                  expected);

        // Shortcuts that the desktop's validator accepts.
        const fs::path folder = StartMenu() / "Tarnwick Sample";
        for (const char* link : {"Tarnwick Sample.desktop", "Uninstall Tarnwick Sample.desktop",
                                 "Tarnwick Sample on the web.desktop"})
            EXPECT_EQ(ValidateDesktopEntry(folder / link), "") << link;
        EXPECT_EQ(ValidateDesktopEntry(Desktop() / "Tarnwick Sample.desktop"), "");
        EXPECT_NE(display.status.end(),
                  std::find(display.status.begin(), display.status.end(), "Creating shortcuts..."));
        const std::string log = ReadBytes(UserData() / "InstallerLog.txt");
        EXPECT_NE(log.find("Performing installation\n"), std::string::npos);
        EXPECT_EQ(log.find('\0'), std::string::npos);

        // Removal from the state file: the main path goes with the setup program in it; the
        // user data folder, which a tree that is not rewritable leaves alone, is no failure.
        std::vector<std::string> errors;
        EXPECT_EQ(Uninstall(&errors), 0);
        EXPECT_FALSE(fs::exists(main));
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(fs::exists(main / "bin"));
        EXPECT_FALSE(fs::exists(main / "doc"));
        EXPECT_FALSE(fs::exists(work / "Shared/text"));
        EXPECT_FALSE(fs::exists(main / "setup.state"));
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_FALSE(fs::exists(Desktop() / "Tarnwick Sample.desktop"));
        EXPECT_EQ(ExceptionMessage([&] { key.Open(HKEY_LOCAL_MACHINE, EntryPath); }),
                  std::string("Cannot open registry key ") + EntryPath + ".");
    }
}

// The uninstaller expands the links' destinations with the installation's
// folders, the system's among them: a link to a document in the user's data
// folder (an opener's entry) goes with its menu folder, for all users and
// for one.
TEST_F(Registration, ALinkIntoASystemFolderGoesWithTheInstallation)
{
    for (const Answers& answers : {Cases[0], Cases[1]}) {
        SCOPED_TRACE(answers.label);
        TearDown();
        SetUp();
        Answer(answers);
        MXMLItem* links = library.FindSubItem("shortcutdirectory", "name", "Tarnwick Sample");
        MXMLItem* presets = new MXMLItem(links, "shortcut");
        presets->SetAttribute("name", "Sample presets");
        presets->SetAttribute("destination", "{userdata}/MSamplepresets.xml");
        Install();
        const fs::path folder = StartMenu() / "Tarnwick Sample";
        const fs::path link = folder / "Sample presets.desktop";
        EXPECT_NE(
            ReadBytes(link).find("\nExec=xdg-open " + (UserData() / "MSamplepresets.xml").string() + "\n"),
            std::string::npos)
            << ReadBytes(link);
        EXPECT_EQ(ValidateDesktopEntry(link), "");
        std::vector<std::string> errors;
        EXPECT_EQ(Uninstall(&errors), 0);
        EXPECT_EQ(errors, std::vector<std::string> {});
        EXPECT_FALSE(fs::exists(link));
        EXPECT_FALSE(fs::exists(folder));
    }
}

// Whatever the order of the files elements: the main path's own element may
// come before the documentation element whose destination lies inside it.
TEST_F(Registration, RemovalKeepsWhatIsNotItsOwn)
{
    for (const bool programFirst : {false, true}) {
        SCOPED_TRACE(programFirst ? "the program before its documentation" : "the sample's order");
        TearDown();
        SetUp();
        Answer(Cases[0]);
        Install();
        const fs::path main = work / "Sample";
        if (programFirst) {
            MXMLItem state;
            state.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
            MXMLItem* documentation = state.FindSubItem("files", "name", "Documentation");
            MXMLItem moved;
            moved.Assign(*documentation);
            state.RemoveChild(documentation);
            (new MXMLItem(&state, "files"))->Assign(moved);
            state.SaveToFile(MString::FromUTF8((main / "setup.state").string()), false, "utf-8");
        }
        WriteBytes(main / "doc/guide/notes.txt", "the user's own notes");
        const fs::path folder = StartMenu() / "Tarnwick Sample";
        WriteBytes(folder / "Another product.desktop", "[Desktop Entry]\n");
        // The entry is already gone: it counts as removed, and the removal goes on.
        MRegistryKey key;
        key.Open(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall");
        MRegistryKey::DeleteKey(key.GetHandle(), "Tarnwick Sample");

        std::vector<std::string> errors;
        EXPECT_EQ(Uninstall(&errors), 0) << "folders that stay for the user's notes are no failure";
        EXPECT_EQ(errors, std::vector<std::string> {});
        EXPECT_EQ(ReadBytes(main / "doc/guide/notes.txt"), "the user's own notes");
        EXPECT_EQ(Snapshot(main).size(), 3u) << "doc, doc/guide and the notes";
        EXPECT_TRUE(fs::exists(folder / "Another product.desktop"));
        EXPECT_FALSE(fs::exists(folder / "Tarnwick Sample.desktop"));
        EXPECT_FALSE(fs::exists(main / "bin/tarnwick-sample"));
        EXPECT_FALSE(fs::exists(main / "setup.state"));
        EXPECT_EQ(ReadBytes(UserData() / "InstallerLog.txt").find("Could not delete"), std::string::npos);
    }
}

// A state written before it recorded whether an uninstall entry belongs to it
// removes the entry as every finished installation's state does.
TEST_F(Registration, AStateWithoutItsEntryRecordRemovesTheEntry)
{
    Answer(Cases[0]);
    Install();
    const fs::path statePath = work / "Sample/setup.state";
    MXMLItem state;
    state.LoadFromFile(MString::FromUTF8(statePath.string()));
    ASSERT_TRUE(state.HasAttribute("uninstallentry"));
    state.RemoveAttribute("uninstallentry");
    state.SaveToFile(MString::FromUTF8(statePath.string()), false, "utf-8");
    std::vector<std::string> errors;
    EXPECT_EQ(Uninstall(&errors), 0);
    EXPECT_TRUE(errors.empty());
    MRegistryKey key;
    EXPECT_EQ(ExceptionMessage([&] { key.Open(HKEY_LOCAL_MACHINE, EntryPath); }),
              std::string("Cannot open registry key ") + EntryPath + ".");
}

// The uninstall entry is the installation's own where its location is the
// main path's folder, however that is written: it goes, and the web link
// with it. With the entry already gone nobody else holds it, so the web link
// goes too, and the menu folder with it. The entry of a folder whose name
// begins with the main path's is another installation's: it stays, and the
// web link with it.
TEST_F(Registration, TheEntryAndTheWebLinkGoWhereTheEntryNamesTheMainPath)
{
    const fs::path main = work / "Sample";
    const fs::path folder = StartMenu() / "Tarnwick Sample";
    const fs::path webLink = folder / "Tarnwick Sample on the web.desktop";
    struct Case {
        const char* label;
        std::string location; // the entry's InstallLocation; empty: the entry is deleted
        bool ownEntry;
    };
    const Case cases[] = {
        {"the main path with a trailing \"/\"", main.string() + "/", true},
        {"the main path through a link", (work / "linked").string(), true},
        {"the main path through \"..\"", (main / "bin/..").string(), true},
        {"the entry already gone", "", true},
        {"a folder whose name begins with the main path's", main.string() + " 2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        fs::remove_all(folder); // what earlier tests left there
        Answer(Cases[0]);
        Install();
        fs::create_directory_symlink(main, work / "linked");
        MRegistryKey key;
        if (c.location.empty()) {
            key.Open(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall");
            MRegistryKey::DeleteKey(key.GetHandle(), "Tarnwick Sample");
        } else {
            key.Open(HKEY_LOCAL_MACHINE, EntryPath);
            key.SetValue("InstallLocation", MString::FromUTF8(c.location));
        }
        std::vector<std::string> errors;
        EXPECT_EQ(Uninstall(&errors), 0);
        EXPECT_EQ(errors, std::vector<std::string> {});
        EXPECT_EQ(ExceptionMessage([&] { key.Open(HKEY_LOCAL_MACHINE, EntryPath); }) == "no exception",
                  !c.ownEntry);
        EXPECT_EQ(fs::exists(webLink), !c.ownEntry);
        EXPECT_EQ(fs::exists(folder), !c.ownEntry);
        EXPECT_FALSE(fs::exists(folder / "Tarnwick Sample.desktop"));
        EXPECT_FALSE(fs::exists(Desktop() / "Tarnwick Sample.desktop"));
    }
}

// An uninstaller removes the installation it stands in: one in a program
// folder that was moved removes nothing and names both folders; a main path
// that the user's own link leads to is the same folder.
TEST_F(Registration, AnUninstallerRemovesOnlyTheInstallationItStandsIn)
{
    const fs::path main = work / "Sample";
    const fs::path moved = work / "Moved";
    Answer(Cases[0]);
    Install();
    fs::rename(main, moved);
    const auto before = Snapshot(moved);
    const std::string message = ExceptionMessage([&] { Uninstall(nullptr, moved); });
    EXPECT_EQ(message,
              "The uninstaller in \"" + moved.string() + "\" does not belong to the installation in \""
                  + main.string() + "\". Nothing has been removed.");
    EXPECT_EQ(Snapshot(moved), before);
    MRegistryKey key;
    EXPECT_NO_THROW(key.Open(HKEY_LOCAL_MACHINE, EntryPath));

    // The user keeps the program folder elsewhere and links to it.
    TearDown();
    SetUp();
    const fs::path kept = work / "kept";
    fs::create_directories(kept);
    fs::create_directory_symlink(kept, main);
    Answer(Cases[0]);
    Install();
    ASSERT_TRUE(fs::exists(kept / "setup.state"));
    std::vector<std::string> errors;
    EXPECT_EQ(Uninstall(&errors, main), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(kept / "setup.state"));
    EXPECT_FALSE(fs::exists(kept / "bin"));
    EXPECT_TRUE(fs::is_symlink(main)) << "the user's link stays";
}

// The last steps delete "setup.state" and "setup.exe" in the folder the
// state was read from, held since: a folder swapped in at the main path
// meanwhile loses nothing.
TEST_F(Registration, TheLastStepsDeleteInTheFolderTheStateWasReadFrom)
{
    Answer(Cases[0]);
    Install();
    const fs::path main = work / "Sample";
    const fs::path held = work / "held";
    const fs::path theirs = work / "theirs";
    WriteBytes(theirs / "setup.state", "their state");
    WriteBytes(theirs / "setup.exe", "their program");
    const auto theirsBefore = Snapshot(theirs);
    MRegistryKey key;
    key.Open(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall");
    MRegistryKey::DeleteKey(key.GetHandle(), "Tarnwick Sample");
    // The entry's error box comes just before the last steps: the folder is swapped then.
    fs::current_path(main);
    MXMLItem state;
    MRegistration::LoadState(".", state);
    MInstallProcessor processor;
    MRegistration::PerformUninstallation(state, processor, nullptr, [&](const MString&) {
        fs::rename(main, held);
        fs::create_directory_symlink(theirs, main);
    });
    EXPECT_EQ(Snapshot(theirs), theirsBefore);
    EXPECT_FALSE(fs::exists(held / "setup.state"));
    EXPECT_FALSE(fs::exists(held / "setup.exe"));
}

// The main path is held from when it is made: "setup.state" goes into that
// folder at every save, whatever its path is made to lead to later.
TEST_F(Registration, TheStateIsSavedIntoTheMainPathHeldSinceItWasMade)
{
    Answer(Cases[0]);
    const fs::path main = work / "Sample";
    const fs::path held = work / "held";
    const fs::path theirs = work / "theirs";
    fs::create_directories(theirs);
    struct SwappingDisplay : RecordingDisplay {
        std::function<void(const std::string&)> onStatus;
        void SetStatusText(const MString& text) override
        {
            RecordingDisplay::SetStatusText(text);
            onStatus(text.ToUTF8());
        }
    } swapping;
    // The shortcuts come after the entry and before the last save.
    swapping.onStatus = [&](const std::string& status) {
        if (status == "Creating shortcuts...") {
            fs::rename(main, held);
            fs::create_directory_symlink(theirs, main);
        }
    };
    Install(nullptr, &swapping);
    EXPECT_TRUE(fs::is_empty(theirs));
    EXPECT_NE(ReadBytes(held / "setup.state").find("uninstallentry=\"1\""), std::string::npos);
}

TEST_F(Registration, RemovalDoesNotFollowALinkedFolderOutOfTheInstallation)
{
    Answer(Cases[0]);
    Install();
    const fs::path guide = work / "Sample/doc/guide";
    fs::remove_all(guide);
    fs::create_directory_symlink(canary, guide);
    WriteBytes(canary / "start.md", "not the installed guide");
    canaryBefore = Snapshot(canary);
    Uninstall();
    EXPECT_TRUE(fs::is_symlink(guide) || !fs::exists(guide));
    EXPECT_FALSE(fs::exists(work / "Sample/setup.state"));
    // What lies behind the link is left, and the log says only that.
    const std::string log = ReadBytes(UserData() / "InstallerLog.txt");
    for (const fs::path& left : {guide / "start.md", guide / "advanced"}) {
        EXPECT_NE(log.find("Leaving " + left.string() + ": it lies behind a link\n"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("Deleting file " + left.string() + "\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Deleting directory " + left.string() + "\n"), std::string::npos) << log;
    }
}

TEST_F(Registration, AStateThatAnotherUserCouldHaveWrittenIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the state's owner is checked only for the administrator";
    Answer(Cases[0]);
    Install();
    const fs::path main = work / "Sample";
    const std::map<std::string, std::string> installed = Snapshot(main);
    const std::string refused = "The software definition file \"" + (main / "setup.state").string()
        + "\" could have been changed by another user. Nothing has been removed. "
        + test::UntrustedFileAdvice;
    // The state's group holds another user as well.
    std::optional<test::ScopedGroups> groups;
    groups.emplace(std::map<unsigned, std::vector<long>> {{getegid(), {0, 65534}}});
    const std::function<void()> steps[] = {
        [&] { fs::permissions(main / "setup.state", fs::perms::group_write, fs::perm_options::add); },
        [&] { fs::permissions(main, fs::perms::group_write, fs::perm_options::add); },
        [&] { ASSERT_EQ(chown((main / "setup.state").c_str(), 65534, 65534), 0); },
        [&] { fs::permissions(main, fs::perms::others_write, fs::perm_options::add); },
    };
    for (const auto& tamper : steps) {
        tamper();
        EXPECT_EQ(ExceptionMessage([&] { Uninstall(); }), refused);
        EXPECT_EQ(Snapshot(main), installed);
        ASSERT_EQ(chown((main / "setup.state").c_str(), 0, 0), 0);
        fs::permissions(main / "setup.state", fs::perms(0644));
        fs::permissions(main, fs::perms(0755));
    }
    // A group that holds the owner alone writes nothing the owner did not,
    // but an access list may let another user write where the mode shows
    // only that group.
    groups.emplace(std::map<unsigned, std::vector<long>> {{getegid(), {0}}});
    struct Listed {
        fs::path entry;
        const char* list; // names another user
        const char* plain; // the same mode without it
    };
    const Listed listed[] = {
        {main / "setup.state", "u::rw-,u:65534:rw-,g::r--,m::rw-,o::r--", "u::rw-,g::rw-,o::r--"},
        {main, "u::rwx,u:65534:rwx,g::r-x,m::rwx,o::r-x", "u::rwx,g::rwx,o::r-x"},
    };
    for (const Listed& l : listed) {
        SCOPED_TRACE(l.entry);
        if (!test::SetAccessList(l.entry, l.list))
            continue; // the file system keeps no access lists
        EXPECT_EQ(ExceptionMessage([&] { Uninstall(); }), refused);
        EXPECT_EQ(Snapshot(main), installed);
        ASSERT_TRUE(test::SetAccessList(l.entry, l.plain));
    }
    fs::permissions(main / "setup.state", fs::perms(0664));
    fs::permissions(main, fs::perms(0775));
    EXPECT_EQ(Uninstall(), 0);
    EXPECT_FALSE(fs::exists(main));
}

TEST_F(Registration, SequenceFailuresLeaveNoEntryAndNoState)
{
    struct Case {
        const char* label;
        const char* attribute;
        const char* value; // null removes the attribute
        const char* message;
    };
    const Case cases[] = {
        {"no name", "name", nullptr, "Could not find required attribute (name)."},
        {"a nested key", "installationname", "a\\b", "Cannot create registry key a\\b."},
        {"the key above", "installationname", "..", "Cannot create registry key ..."},
        {"an empty name", "installationname", "", "Cannot create registry key ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        // Another product's entry stays as it is.
        MRegistryKey other;
        other.Create(HKEY_LOCAL_MACHINE, "software\\microsoft\\windows\\currentversion\\uninstall\\Other");
        other.SetValue("DisplayName", MString("Other"));
        const std::string hive = ReadBytes(Hive());
        Answer(Cases[0]);
        if (c.value)
            library.SetAttribute(c.attribute, MString(c.value));
        else
            library.RemoveAttribute(c.attribute);
        EXPECT_EQ(ExceptionMessage([&] { Install(); }), c.message);
        EXPECT_EQ(ReadBytes(Hive()), hive);
        EXPECT_FALSE(fs::exists(work / "Sample/setup.state"));
    }
}

// A file stands where a folder of the installation goes, and "No" to the
// rewrite question ends the run: the bare setup program beside the state
// removes what was written, and only that. The log says what became of the
// program's folder: a file at its name, or nothing when the run ended before it.
TEST_F(Registration, AFailedInstallationLeavesTheUninstallerOfWhatItWrote)
{
    const fs::path main = work / "Sample";
    const fs::path bin = main / "bin";
    struct Case {
        const char* planted; // the file where a folder goes, below the main path
        const char* notCreated; // the first file it stopped
        bool copied; // the documentation's copy was written before
        std::string binLine; // what the log says of bin/
    };
    const Case cases[] = {
        {"bin", "bin/tarnwick-sample", true, "Leaving " + bin.string() + " alone: it is not a directory"},
        {"doc/guide", "doc/guide/start.md", false, "No directory to delete at " + bin.string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        TearDown();
        SetUp();
        display.questions.clear();
        WriteBytes(main / c.planted, "a file where the folder goes");
        WriteBytes(main / "mine.txt", "the user's");
        Answer(Cases[0]);
        const std::string notCreated
            = "File \"" + (main / c.notCreated).string() + "\" could not be created.";
        EXPECT_EQ(ExceptionMessage([&] { Install(); }).rfind(notCreated, 0), 0u);
        ASSERT_EQ(display.questions.size(), 1u);
        EXPECT_TRUE(fs::exists(main / "doc/readme.md"));
        EXPECT_EQ(fs::exists(work / "Shared/text/readme.txt"), c.copied);
        EXPECT_EQ(ReadBytes(main / "setup.exe"), StubBytes());
        EXPECT_EQ(fs::status(main / "setup.exe").permissions() & fs::perms::all, fs::perms(0755));
        // The entry is made for a finished installation only.
        MRegistryKey key;
        EXPECT_NE(ExceptionMessage([&] { key.Open(HKEY_LOCAL_MACHINE, EntryPath); }), "no exception");

        // No entry was written, so none is removed; the user's files and the
        // folders that hold them stay without counting as failures, and what
        // was never written counts as gone.
        std::vector<std::string> errors;
        EXPECT_EQ(Uninstall(&errors), 0);
        EXPECT_EQ(errors, std::vector<std::string> {});
        std::map<std::string, std::string> left;
        left[(main / c.planted).string()] = "a file where the folder goes";
        for (fs::path folder = fs::path(c.planted).parent_path(); !folder.empty();
             folder = folder.parent_path())
            left[(main / folder).string()] = "<dir>";
        left[(main / "mine.txt").string()] = "the user's";
        EXPECT_EQ(Snapshot(main), left);
        EXPECT_FALSE(fs::exists(work / "Shared/text"));
        const std::string log = ReadBytes(UserData() / "InstallerLog.txt");
        for (const std::string& line :
             {"Leaving " + bin.string() + " alone: it is not a directory",
              "No directory to delete at " + bin.string(), "Deleting directory " + bin.string()})
            EXPECT_EQ(log.find(line + "\n") != std::string::npos, line == c.binLine) << line << "\n" << log;
    }
}

// Another user's link or folder at or above a chosen directory, or a folder
// others may write that one would be made in: refused before anything is
// made, and the link's target gets nothing.
TEST_F(Registration, DirectoriesAreCheckedBeforeTheyAreMade)
{
    const fs::path elsewhere = work / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_directory_symlink(elsewhere, work / "theirs-link");
    ASSERT_EQ(lchown((work / "theirs-link").c_str(), 65534, 65534), 0);
    fs::create_directories(work / "theirs");
    ASSERT_EQ(chown((work / "theirs").c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(elsewhere, work / "my-link");
    fs::create_directories(work / "open");
    fs::permissions(work / "open", fs::perms(0777));
    struct Refused {
        fs::path path;
        fs::path named; // the folder the refusal names
        const char* reason;
    };
    const Refused refused[] = {
        {work / "theirs-link/Product", work / "theirs-link/Product",
         "is reached through another user's link."},
        {work / "theirs", work / "theirs", "belongs to another user."},
        {work / "open", work / "open", "may be written by other users."},
        {work / "theirs/Product/bin", work / "theirs", "belongs to another user."},
        {work / "open/Product", work / "open", "may be written by other users."},
    };
    // The installing user's own link is followed (the main path, first).
    std::string text = "<install><directory id=\"mine\" path=\"" + (work / "my-link").string() + "\"/>";
    for (const Refused& r : refused)
        text += "<directory id=\"d\" path=\"" + r.path.string() + "\"/>";
    text += "</install>";
    MXMLItem script;
    MMemoryStream xml;
    xml.Write(text.data(), int32_t(text.size()));
    xml.Rewind();
    script.LoadFromStream(xml);
    std::vector<std::string> errors;
    MRegistration::PrepareDirectories(script, macros, 1,
                                      [&](const MString& message) { errors.push_back(message.ToUTF8()); });
    ASSERT_EQ(errors.size(), std::size(refused));
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_EQ(errors[i],
                  "The destination folder \"" + refused[i].named.string() + "\" " + refused[i].reason);
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(fs::is_empty(work / "theirs"));
    EXPECT_TRUE(fs::is_empty(work / "open"));
    EXPECT_EQ(macros.Expand("{mine}").ToUTF8(), (work / "my-link").string());
}

TEST_F(Registration, DirectoriesArePreparedOneByOne)
{
    WriteBytes(work / "file", "a file where a folder should go");
    MXMLItem script;
    MMemoryStream xml;
    const std::string text = "<install><directory id=\"off\" Available=\"0\"/>"
                             "<directory id=\"first\" path=\""
        + (work / "one/deep").string()
        + "\"/>"
          "<directory id=\"bad\" path=\""
        + (work / "file/below").string()
        + "\"/>"
          "<directory id=\"nopath\"/>"
          "<directory id=\"second\" Available=\"1\" path=\""
        + (work / "two").string() + "\"/></install>";
    xml.Write(text.data(), int32_t(text.size()));
    xml.Rewind();
    script.LoadFromStream(xml);
    std::vector<std::string> errors;
    const MString mainPath = MRegistration::PrepareDirectories(
        script, macros, 1, [&](const MString& message) { errors.push_back(message.ToUTF8()); });
    EXPECT_EQ(mainPath.ToUTF8(), (work / "one/deep").string());
    EXPECT_TRUE(fs::is_directory(work / "one/deep"));
    EXPECT_TRUE(fs::is_directory(work / "two"));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind("Could not create path", 0), 0u) << errors[0];
    EXPECT_EQ(errors[1], "Could not find required attribute (path).");
    EXPECT_EQ(macros.Expand("{first}|{second}|{off}").ToUTF8(),
              (work / "one/deep").string() + "|" + (work / "two").string() + "|{off}");
}

TEST_F(Registration, WithoutAnAvailableDirectoryTheDataFolderIsTheMainPath)
{
    Answer(Cases[0]);
    library.FindSubItem("directory", "id", "destination")->SetAttribute("Available", 0);
    library.FindSubItem("directory", "id", "shared")->SetAttribute("Available", 0);
    extraMacros = {{"destination", MString::FromUTF8((work / "Sample").string())},
                   {"shared", MString::FromUTF8((work / "Shared").string())}};
    Install();
    const fs::path data = MFile::GetSystemPath(0).ToUTF8();
    EXPECT_EQ(context.MainPath.ToUTF8(), data.string());
    EXPECT_TRUE(fs::exists(data / "setup.exe"));
    EXPECT_TRUE(fs::exists(data / "setup.state"));
    fs::remove(data / "setup.exe");
    fs::remove(data / "setup.state");
}

// Ends the process as kill -9 would at the nth time it lets the window breathe.
class KillingDisplay : public RecordingDisplay {
public:
    explicit KillingDisplay(int after) : countdown_(after) {}
    void ProcessPendingMessages() override
    {
        if (--countdown_ == 0)
            raise(SIGKILL);
    }

private:
    int countdown_;
};

TEST_F(Registration, AnInterruptedInstallationLeavesAStateThatRemovesIt)
{
    const fs::path main = work / "Sample";
    int finished = 0;
    for (int n = 1; n < 4096 && finished == 0; n *= 3) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        TearDown();
        SetUp();
        Answer(Cases[0]);
        const int ended = InChild([&] {
            KillingDisplay killer(n);
            Install(nullptr, &killer);
        });
        finished = ended == 0 ? 1 : 0;
        EXPECT_TRUE(ended == 0 || ended == 128 + SIGKILL) << ended;
        const bool filesLeft = fs::exists(main / "bin") || fs::exists(main / "doc");
        if (!fs::exists(main / "setup.state")) {
            EXPECT_FALSE(filesLeft) << "files without a state that could remove them";
            continue;
        }
        // The state is whole and removes what the run had installed, entry included.
        Uninstall();
        EXPECT_FALSE(fs::exists(main / "bin"));
        EXPECT_FALSE(fs::exists(main / "doc"));
        EXPECT_FALSE(fs::exists(main / "setup.state"));
        MRegistryKey key;
        EXPECT_NE(ExceptionMessage([&] { key.Open(HKEY_LOCAL_MACHINE, EntryPath); }), "no exception");
    }
    EXPECT_EQ(finished, 1) << "no run got to the end";
}

TEST_F(Registration, AStateIsOnlyFollowedWhenNoOtherUserCouldHaveWrittenIt)
{
    Answer(Cases[0]);
    Install();
    const fs::path main = work / "Sample";
    const std::map<std::string, std::string> installed = Snapshot(main);
    // As an ordinary user: the state and its folder must be the user's (or
    // the administrator's) and writable by no one else.
    struct Case {
        const char* label;
        uid_t owner;
        fs::perms state;
        fs::perms folder;
        int ends; // 0 read, 1 refused
    };
    const Case cases[] = {
        {"the user's own state", 65534, fs::perms(0644), fs::perms(0755), 0},
        {"the administrator's state", 0, fs::perms(0644), fs::perms(0755), 0},
        {"a state others may write", 65534, fs::perms(0666), fs::perms(0755), 1},
        {"a folder others may write", 65534, fs::perms(0644), fs::perms(0777), 1},
        {"another user's state", 1234, fs::perms(0644), fs::perms(0755), 1},
    };
    // The other user may pass through the sandbox to the installation.
    const fs::perms sandbox = fs::status(SandboxRoot()).permissions();
    fs::permissions(SandboxRoot(), fs::perms(0755));
    for (const Case& c : cases) {
        ASSERT_EQ(chown((main / "setup.state").c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(chown(main.c_str(), c.owner == 1234 ? 65534 : c.owner, 65534), 0);
        fs::permissions(main / "setup.state", c.state);
        fs::permissions(main, c.folder);
        std::string message;
        const int ended = InChild([&] {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(7);
            MXMLItem state;
            MRegistration::LoadState(MString::FromUTF8(main.string()), state);
        });
        EXPECT_EQ(ended, c.ends) << c.label;
    }
    fs::permissions(SandboxRoot(), sandbox);
    ASSERT_EQ(chown((main / "setup.state").c_str(), 0, 0), 0);
    ASSERT_EQ(chown(main.c_str(), 0, 0), 0);
    fs::permissions(main / "setup.state", fs::perms(0644));
    fs::permissions(main, fs::perms(0755));
    EXPECT_EQ(Snapshot(main), installed);

    fs::rename(main / "setup.state", work / "state-elsewhere");
    EXPECT_EQ(ExceptionMessage([&] { Uninstall(); }),
              "The software definition file is missing. Nothing has been removed.");
    EXPECT_TRUE(fs::exists(main / "bin/tarnwick-sample"));
}

TEST_F(Registration, ASecondRunOfTheSameProductChangesNothing)
{
    Answer(Cases[0]);
    platform::RunLock first;
    ASSERT_TRUE(
        first.TryLock((fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Tarnwick Sample.lock").string()));
    const std::string busy = "Another installation of Tarnwick Sample is running.";
    EXPECT_EQ(ExceptionMessage([&] { Install(); }), busy);
    EXPECT_FALSE(fs::exists(work / "Sample/bin"));
    EXPECT_FALSE(fs::exists(work / "Sample/setup.state"));
    EXPECT_FALSE(fs::exists(Hive()));
    first.Unlock();
    Install();
    ASSERT_TRUE(
        first.TryLock((fs::path(MFile::GetSystemPath(0).ToUTF8()) / "Tarnwick Sample.lock").string()));
    EXPECT_EQ(ExceptionMessage([&] { Uninstall(); }), busy);
    EXPECT_TRUE(fs::exists(work / "Sample/bin/tarnwick-sample"));
    first.Unlock();
    EXPECT_EQ(Uninstall(), 0);
}

// One product, one installation: an installation into another folder while
// the product's state lies in its installed folder ends at its start, where
// no directory page asked as well, naming that folder; it writes nothing.
TEST_F(Registration, AnInstallationIntoAnotherFolderEndsAtItsStartWhileTheProductIsInstalled)
{
    Answer(Cases[0]);
    Install();
    WriteBytes(UserData() / "InstallerLog.txt", "the last run's log");
    const auto tree = Snapshot(work);
    const auto userData = Snapshot(UserData());
    const auto links = Snapshot(StartMenu());
    const std::string store = ReadBytes(Hive());

    MSfx program(MString::FromUTF8(Program.string()));
    MLargeResourceLibrary elsewhere;
    elsewhere.Open(program);
    Answer(Cases[0], &elsewhere);
    elsewhere.FindSubItem("directory", "id", "destination")
        ->SetAttribute("path", MString::FromUTF8((work / "Other").string()));
    EXPECT_EQ(ExceptionMessage([&] { Install(&elsewhere); }),
              "Tarnwick Sample is already installed in \"" + (work / "Sample").string()
                  + "\". To install it in another folder, uninstall it first; to install it again, keep that "
                    "folder.");
    EXPECT_EQ(Snapshot(work), tree);
    EXPECT_EQ(Snapshot(UserData()), userData);
    EXPECT_EQ(Snapshot(StartMenu()), links);
    EXPECT_EQ(ReadBytes(Hive()), store);
}

TEST_F(Registration, ModesAreExplicitUnderAnOpenUmask)
{
    const mode_t saved = umask(0);
    Answer(Cases[0]);
    Install();
    umask(saved);
    auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
    const fs::path main = work / "Sample";
    EXPECT_EQ(mode(main), fs::perms(0755));
    EXPECT_EQ(mode(main / "bin"), fs::perms(0755));
    EXPECT_EQ(mode(main / "doc/guide"), fs::perms(0755));
    EXPECT_EQ(mode(main / "setup.state"), fs::perms(0644));
    EXPECT_EQ(mode(main / "doc/readme.md"), fs::perms(0644));
    EXPECT_EQ(mode(Hive()), fs::perms(0644));
    EXPECT_EQ(mode(StartMenu() / "Tarnwick Sample"), fs::perms(0755));
    EXPECT_EQ(mode(StartMenu() / "Tarnwick Sample/Tarnwick Sample on the web.desktop"), fs::perms(0644));
}

TEST_F(Registration, ShortcutsThatFailAfterTheEntryLeaveAStateBehind)
{
    Answer(Cases[0]);
    fs::remove_all(StartMenu() / "Tarnwick Sample");
    WriteBytes(StartMenu() / "Tarnwick Sample", "a file where the shortcut folder goes");
    EXPECT_NE(ExceptionMessage([&] { Install(); }), "no exception");
    EXPECT_TRUE(fs::exists(work / "Sample/setup.state"));
    fs::remove(StartMenu() / "Tarnwick Sample");
    Uninstall();
    EXPECT_FALSE(fs::exists(work / "Sample/bin"));
    MRegistryKey key;
    EXPECT_NE(ExceptionMessage([&] { key.Open(HKEY_LOCAL_MACHINE, EntryPath); }), "no exception");
}

} // namespace
