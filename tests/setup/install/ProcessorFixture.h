/*
 * Gives each installation-processor test a fresh working folder named after the test, a fresh
 * user-data folder and a canary tree, whose snapshot from SetUp must equal the one taken in
 * TearDown. SetUp disables every files element of the basic payload. A test then turns on only
 * what it needs through Enable, which also sets that element's currentpath, and KeepOnly can trim
 * the Main element. Run hands the library to MInstallProcessor and stores the error count, after
 * which Log and Logged read the installer log from the user-data folder.
 */
#pragma once

// The installation processor's fixture: each test installs the "basic" payload
// into its own folder of the sandbox, beside a canary tree that must never change.
#include "foundation/xml/MXMLItem.h"
#include "setup/install/MInstallProcessor.h"
#include "tests/setup/install/InstallTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace test {

// Maps each path under root to its bytes, or to "<dir>" for anything that is not a regular file,
// so comparing two snapshots shows added, removed or rewritten entries.
inline std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        entries[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<dir>";
    return entries;
}

// Entries with their modes, so a changed permission shows as well.
inline std::map<std::string, std::string> SnapshotWithModes(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info;
        // lstat describes a symbolic link itself rather than its target, so a link's own mode is
        // recorded; the number is put before the file's bytes in the same string.
        lstat(entry.path().c_str(), &info);
        entries[entry.path().string()] = std::to_string(info.st_mode)
            + (entry.is_regular_file() ? ReadBytes(entry.path()) : std::string());
    }
    return entries;
}

// A copy of the fixture's payload with bits flipped inside a file's item.
inline fs::path DamagedPayload(const char* name, const fs::path& copy, int offset = 40, uint8_t mask = 0x10)
{
    // Reads the fixture's payload library and lets WithDamagedItem alter the item of the file
    // element with that name, at offset and with mask (40 and 0x10 by default), then writes the
    // result to copy.
    WriteBytes(
        copy,
        WithDamagedItem(fs::path(TARNWICK_SETUP_FIXTURES) / "basic/payload.lib", "file", name, offset, mask));
    return copy;
}

inline void DisableAll(MXMLItem& library)
{
    // Only direct children named files are switched off; deeper elements keep their own setting.
    for (int32_t i = 0; i < library.GetChildCount(); ++i)
        if (library.GetChild(i)->GetName() == "files")
            library.GetChild(i)->SetAttribute("enabled", MString("0"));
}

inline MXMLItem& EnableIn(MXMLItem& library, const char* name, const fs::path& destination)
{
    // The FindSubItem result is dereferenced at once, so name must match a files element of the
    // library.
    MXMLItem& files = *library.FindSubItem("files", "name", name);
    files.SetAttribute("enabled", MString("1"));
    files.SetAttribute("currentpath", MString::FromUTF8(destination.string()));
    return files;
}

// Each test installs the "basic" fixture into its own folder of the sandbox;
// a canary tree outside every destination must never change.
class Processor : public testing::Test {
protected:
    void SetUp() override
    {
        // A folder named after the running test keeps tests from sharing files, and remove_all
        // clears whatever an earlier run left there.
        work = SandboxRoot() / "work" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work);
        fs::create_directories(work);
        // Removing the parent of the user-data folder drops any log or presets from an earlier
        // test, so Log reads only this test's lines.
        fs::remove_all(UserData().parent_path());
        fs::create_directories(UserData());
        canary = SandboxRoot() / "canary";
        fs::remove_all(canary);
        WriteBytes(canary / "two.txt", "canary bytes");
        WriteBytes(canary / "one.txt", "canary one");
        // The snapshot is taken after both files are written, so TearDown compares against exactly
        // these two files.
        canaryBefore = Snapshot(canary);
        // Every files element starts disabled, so a test installs only what it enables.
        DisableAll(payload.library);
    }
    void TearDown() override { EXPECT_EQ(Snapshot(canary), canaryBefore) << "the canary tree changed"; }

    MXMLItem& Files(const char* name) { return *payload.library.FindSubItem("files", "name", name); }
    MXMLItem& Enable(const char* name, const fs::path& destination)
    {
        return EnableIn(payload.library, name, destination);
    }
    // Leaves only the named file in the Main element.
    void KeepOnly(const char* name)
    {
        MXMLItem& files = Files("Main");
        // Walking backwards means a removal never shifts the indices still to be visited.
        for (int32_t i = files.GetChildCount() - 1; i >= 0; --i)
            if (files.GetChild(i)->GetAttribute("name", "") != MString(name))
                files.RemoveChild(files.GetChild(i));
    }
    void Run(bool uninstall = false)
    {
        MInstallProcessor processor;
        // When uninstalling, the second argument is null; otherwise the same library is passed
        // twice.
        processor.PerformInstallation(payload.library, uninstall ? nullptr : &payload.library, &display,
                                      uninstall);
        errors = processor.GetErrorCount();
    }
    std::vector<std::string> Log()
    {
        std::vector<std::string> lines;
        // Splitting the whole log on newlines gives one entry per line, without the newline
        // character, which is what Logged matches against.
        std::istringstream text(ReadBytes(UserData() / "InstallerLog.txt"));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& line)
    {
        const auto lines = Log();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::string Source(const char* relative) { return ReadBytes(FixturePayload::Source("basic", relative)); }

    FixturePayload payload {"basic"};
    RecordingDisplay display;
    fs::path work;
    fs::path canary;
    std::map<std::string, std::string> canaryBefore;
    // Holds the count from the last Run, and zero before any Run.
    int32_t errors = 0;
};

} // namespace test
