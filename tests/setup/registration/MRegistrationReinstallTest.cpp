// Installations over an earlier one in the same main path: what they merge,
// and which of the earlier state's records they keep for the uninstallation.
#include "tests/setup/registration/RegistrationFixture.h"

#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace test;

TEST_F(Registration, AReinstallMergesChangedPresetsAndKeepsUserFiles)
{
    Answer(Cases[0]);
    Install();
    const fs::path presets = UserData() / "MSamplepresets.xml";
    const std::string mine = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MSamplepresets>"
                             "<preset name=\"Mine\" gain=\"0.9\"/></MSamplepresets>\n";
    WriteBytes(presets, mine);
    WriteBytes(work / "Sample/doc/my notes.txt", "kept");

    MLargeResourceLibrary again;
    MSfx program(MString::FromUTF8(Program.string()));
    again.Open(program);
    MXMLItem state;
    state.LoadFromFile(MString::FromUTF8((work / "Sample/setup.state").string()));
    // The pages answer as before: the state holds their answers.
    const auto copyAnswers = [](MXMLItem& from, MXMLItem& to) {
        for (int32_t a = 0; a < from.GetAttributeCount(); ++a)
            to.SetAttribute(from.GetAttributeAt(a).GetName(), from.GetAttributeAt(a).GetValue());
    };
    for (int32_t i = 0; i < again.GetChildCount(); ++i) {
        MXMLItem& element = *again.GetChild(i);
        const char* key = element.GetName() == "directory" ? "id" : "name";
        MXMLItem* answered = state.FindSubItem(element.GetName(), key, element.GetAttribute(key, ""));
        if (!answered)
            continue;
        copyAnswers(*answered, element);
        if (element.FindSubItem("copy") && answered->FindSubItem("copy"))
            copyAnswers(*answered->FindSubItem("copy"), *element.FindSubItem("copy"));
    }
    context.Script = &again;
    context.Library = &again;
    MInstallProcessor processor;
    MRegistration::PerformInstallation(context, processor, &display);

    EXPECT_EQ(ReadBytes(UserData() / "MSamplepresets.xmlbackup"), mine);
    MXMLItem merged;
    merged.LoadFromFile(MString::FromUTF8(presets.string()));
    EXPECT_NE(merged.FindSubItem("preset", "name", "Mine"), nullptr);
    EXPECT_NE(merged.FindSubItem("preset", "name", "Default"), nullptr);
    EXPECT_EQ(ReadBytes(work / "Sample/doc/my notes.txt"), "kept");
    EXPECT_EQ(ReadBytes(work / "Sample/setup.exe"), StubBytes());
}

// The sample installed, then (after something changed its installation) installed
// again into the same main path, then removed: nothing the product placed is left.
TEST_F(Registration, AnInstallationOverAnEarlierOneKeepsTheRecordsOfWhatItPlaced)
{
    const fs::path main = work / "Sample";
    struct Case {
        const char* label;
        std::function<void()> between; // after the first installation
        Answers again;
        const char* sharedAgain;
    };
    // What an update does: files placed and recorded in the Program element,
    // one of them in a folder that the installation records as well.
    const auto update = [&] {
        WriteBytes(main / "changes.txt", "the update's notes");
        fs::create_directories(main / "notes");
        WriteBytes(main / "notes/1.1.txt", "more notes");
        WriteBytes(main / "bin/helper.txt", "the update's helper");
        MXMLItem state;
        state.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
        MXMLItem& program = *state.FindSubItem("files", "name", "Program");
        MXMLItem* helper = new MXMLItem(program.FindSubItem("dir", "name", "bin"), "file");
        helper->SetAttribute("name", MString("helper.txt"));
        helper->SetAttribute("op", MString("create"));
        MXMLItem* changes = new MXMLItem(&program, "file");
        changes->SetAttribute("name", MString("changes.txt"));
        changes->SetAttribute("op", MString("create"));
        MXMLItem* notes = new MXMLItem(&program, "dir");
        notes->SetAttribute("name", MString("notes"));
        notes->SetAttribute("op", MString("create"));
        MXMLItem* note = new MXMLItem(notes, "file");
        note->SetAttribute("name", MString("1.1.txt"));
        note->SetAttribute("op", MString("create"));
        state.SaveToFile(MString::FromUTF8((main / "setup.state").string()), false, "utf-8");
    };
    // A record that no removal would follow: it is not carried over.
    const auto damage = [&] {
        MXMLItem state;
        state.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
        MXMLItem* damaged = new MXMLItem(&state, "files");
        damaged->SetAttribute("name", MString("Damaged"));
        damaged->SetAttribute("enabled", 1);
        damaged->SetAttribute("currentpath", MString("relative/folder"));
        MXMLItem* file = new MXMLItem(damaged, "file");
        file->SetAttribute("name", MString("a.txt"));
        file->SetAttribute("op", MString("create"));
        state.SaveToFile(MString::FromUTF8((main / "setup.state").string()), false, "utf-8");
    };
    const Case cases[] = {
        {"an update's files", update, Cases[0], "Shared"},
        {"a damaged record", damage, Cases[0], "Shared"},
        {"the documentation left out", [] {}, Cases[1], "Shared"},
        {"the documentation left out after an update", update, Cases[1], "Shared"},
        {"another shared folder", [] {}, Cases[0], "Shared elsewhere"},
        {"the same answers", [] {}, Cases[0], "Shared"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        Answer(Cases[0]);
        Install();
        c.between();
        const std::string placed = ReadBytes(main / "setup.state");

        MSfx program(MString::FromUTF8(Program.string()));
        MLargeResourceLibrary again;
        again.Open(program);
        Answer(c.again, &again, c.sharedAgain);
        Install(&again);
        EXPECT_EQ(ReadBytes(main / "bin/tarnwick-sample"), ReadBytes(Sources / "program/tarnwick-sample"));
        if (std::string(c.label) == "the same answers") {
            EXPECT_EQ(ReadBytes(main / "setup.state"), placed) << "nothing to keep";
        }
        std::vector<std::string> errors;
        EXPECT_EQ(Uninstall(&errors), 0);
        EXPECT_TRUE(errors.empty());
        EXPECT_FALSE(fs::exists(main));
        EXPECT_FALSE(fs::exists(work / "Shared elsewhere/text"));
        // A folder that this installation no longer chose is not the product's any more.
        EXPECT_EQ(fs::exists(work / "Shared/text"), std::string(c.sharedAgain) != "Shared");
    }
}

// A files element of a state that records one file in the folder.
void AddRecord(MXMLItem& state, const char* name, const fs::path& folder, const char* file)
{
    MXMLItem* files = new MXMLItem(&state, "files");
    files->SetAttribute("name", MString(name));
    files->SetAttribute("enabled", 1);
    files->SetAttribute("currentpath", MString::FromUTF8(folder.string()));
    files->SetAttribute("destination", MString::FromUTF8(folder.string()));
    MXMLItem* record = new MXMLItem(files, "file");
    record->SetAttribute("name", MString(file));
    record->SetAttribute("op", MString("create"));
}

// A "setup.state" in the main path that no installation of this product
// wrote, or that another user could have changed, lends the reinstallation
// no records; a trusted one lends only those in the product's folders, which
// are all that its script names, whichever configuration is chosen. The
// user's file in the main path and a file outside the product stay through
// the reinstallation and its uninstallation.
TEST_F(Registration, EarlierRecordsComeOnlyFromThisProductsOwnStateAndFolders)
{
    const fs::path main = work / "Sample";
    struct Case {
        const char* label;
        bool installedBefore; // this product installed and registered in "Sample" first
        std::function<void(MXMLItem&)> plant; // changes the state found in the main path
        std::function<void()> afterSaving; // changes its file, or nothing
        bool userFileRecorded; // the state lists the user's file in the main path too
        bool asRoot;
        const char* recordIn = "etc"; // the record's folder below work, or below "{userdata}/"
        const char* mainAgain = "Sample"; // where the state lies and the product is installed again
        std::function<void(MXMLItem&)> answerAgain = nullptr; // the reinstallation's own answers, or none
        bool recordKept = false; // the record lies in a folder of the product after all
    };
    const auto planted = [&](MXMLItem& state) {
        state.SetAttribute("name", MString("Tarnwick Sample"));
        state.SetAttribute("id", MString("tarnwick-sample"));
    };
    const auto unchanged = [](MXMLItem&) {};
    const auto directoryAt = [&](const char* id, const fs::path& path) {
        return [=](MXMLItem& state) {
            MXMLItem* directory = state.FindSubItem("directory", "id", id);
            if (!directory) {
                directory = new MXMLItem(&state, "directory");
                directory->SetAttribute("id", MString(id));
                directory->SetAttribute("name", MString(id));
            }
            directory->SetAttribute("Available", 1);
            directory->SetAttribute("path", MString::FromUTF8(path.string()));
        };
    };
    // The shared directory left out of the reinstallation, with a path all the same.
    const auto sharedOffAt = [&](const fs::path& path) {
        return [=, this](MXMLItem& script) {
            Answer(Cases[2], &script);
            script.FindSubItem("directory", "id", "shared")
                ->SetAttribute("path", MString::FromUTF8(path.string()));
        };
    };
    // A files element in the user data folder that the reinstallation does not
    // choose, the presets (also there) left out too: only that element holds the record.
    const auto userDataFilesOff = [&](MXMLItem& script) {
        Answer(Cases[0], &script);
        script.FindSubItem("files", "name", "Presets")->SetAttribute("enabled", 0);
        MXMLItem* extras = new MXMLItem(&script, "files");
        extras->SetAttribute("name", MString("Extras"));
        extras->SetAttribute("destination", MString("{userdata}/Sample extras"));
        extras->SetAttribute("enabled", 0);
    };
    const Case cases[] = {
        {"a state that no installation wrote", false, planted, nullptr, true, false},
        {"another product's state", true,
         [](MXMLItem& state) { state.SetAttribute("name", MString("Other")); }, nullptr, true, false},
        {"a state another user could have written", true, unchanged,
         [&] { ASSERT_EQ(chown((main / "setup.state").c_str(), 65534, 65534), 0); }, true, true},
        {"a state others may write", true, unchanged,
         [&] { fs::permissions(main / "setup.state", fs::perms(0666)); }, true, false},
        {"this product's state with a record outside its folders", true, unchanged, nullptr, false, false},
        {"this product's state whose own folder lies outside", true, directoryAt("destination", work / "etc"),
         nullptr, false, false},
        {"a folder of an id that the script does not define", true, directoryAt("elsewhere", work / "etc"),
         nullptr, false, false},
        {"a record in a folder that only begins like the main path", true, unchanged, nullptr, false, false,
         "Sample-data"},
        // One installation at a time: the registered one's state is let go, its entry stays.
        {"the state in a main path that the registered one begins", true, unchanged,
         [&] { fs::remove(main / "setup.state"); }, true, false, "etc", "Sample 2"},
        {"a record in the path of a directory not available", true, unchanged, nullptr, false, false, "etc",
         "Sample", sharedOffAt(work / "etc"), true},
        {"a record in a files element of a system folder not chosen", true, unchanged, nullptr, false, false,
         "{userdata}/Sample extras", "Sample", userDataFilesOff, true},
    };
    std::vector<std::string> needRoot;
    for (const Case& c : cases) {
        if (c.asRoot && geteuid() != 0) {
            needRoot.push_back(c.label);
            continue;
        }
        SCOPED_TRACE(c.label);
        TearDown();
        SetUp();
        const fs::path again = work / c.mainAgain;
        const std::string recordIn = c.recordIn;
        const std::string userData = "{userdata}/";
        const fs::path outside = recordIn.starts_with(userData)
            ? UserData() / recordIn.substr(userData.size())
            : work / recordIn;
        const std::string statePath = (again / "setup.state").string();
        Answer(Cases[0]);
        fs::create_directories(main);
        if (c.installedBefore)
            Install();
        WriteBytes(outside / "important.conf", "keep");
        WriteBytes(again / "mine.txt", "the user's");
        MXMLItem state(MString("install"));
        if (c.installedBefore)
            state.LoadFromFile(MString::FromUTF8((main / "setup.state").string()));
        AddRecord(state, "Planted", outside, "important.conf");
        if (c.userFileRecorded)
            AddRecord(state, "Mine", again, "mine.txt");
        c.plant(state);
        state.SaveToFile(MString::FromUTF8(statePath), false, "utf-8");
        if (c.afterSaving)
            c.afterSaving();

        MSfx program(MString::FromUTF8(Program.string()));
        MLargeResourceLibrary reinstalled;
        reinstalled.Open(program);
        Answer(Cases[0], &reinstalled);
        if (c.answerAgain)
            c.answerAgain(reinstalled);
        reinstalled.FindSubItem("directory", "id", "destination")
            ->SetAttribute("path", MString::FromUTF8(again.string()));
        Install(&reinstalled);
        const std::string written = ReadBytes(again / "setup.state");
        EXPECT_EQ(written.find("important.conf") != std::string::npos, c.recordKept);
        EXPECT_EQ(written.find("mine.txt"), std::string::npos);
        EXPECT_EQ(fs::status(again / "setup.state").permissions(), fs::perms(0644))
            << "only its writer may write it";

        std::vector<std::string> errors;
        EXPECT_EQ(Uninstall(&errors, again), 0) << "the main path stays for the user's file only";
        EXPECT_EQ(errors, std::vector<std::string> {});
        if (c.recordKept)
            EXPECT_FALSE(fs::exists(outside / "important.conf")) << "removed with the product";
        else
            EXPECT_EQ(ReadBytes(outside / "important.conf"), "keep");
        EXPECT_EQ(ReadBytes(again / "mine.txt"), "the user's");
        EXPECT_FALSE(fs::exists(again / "bin"));
        EXPECT_FALSE(fs::exists(again / "setup.state"));
    }
    if (!needRoot.empty())
        GTEST_SKIP() << "the rows " << testing::PrintToString(needRoot) << " need root to give a file away";
}

} // namespace
