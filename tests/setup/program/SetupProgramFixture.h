#pragma once

// The installer program as a whole: spawned builds of the sample product in a
// sandbox root on the headless window layer, answered from an answers file,
// under a time-out; the boxes are read from the standard-error log.
#include "setup/headless/MHeadlessAnswers.h"
#include "tests/setup/install/InstallTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>

namespace test {

inline const fs::path SampleBuild = fs::path(TARNWICK_SAMPLE_BUILD);
inline const fs::path Sources = fs::path(TARNWICK_SAMPLE_SOURCES);
inline const fs::path Repository = fs::path(TARNWICK_SOURCE_DIR);
// The installer program as a maker builds it, and the one inside the sample
// product (the same file unless a test build without a key made the sample
// one of its own that trusts the sample's key).
inline const fs::path DefaultInstaller = fs::path(TARNWICK_SETUP_PROGRAM);
inline const fs::path BareInstaller = SampleBuild / "external" / "tarnwick-setup";

// The exit codes of README.md's table by number, not by the program's names:
// scripts rely on the numbers.
inline constexpr int ExitUnanswered = 3;
inline constexpr int ExitFailed = 4;
inline constexpr int ExitAborted = 5;
inline constexpr int ExitDeclined = 255;

inline std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Outcome {
    int code = -1;
    std::string output; // standard output and standard error
};

// Runs the shell command headless in the sandbox, the answers in the file, with a time-out of 120 s.
inline Outcome Spawn(const std::string& command, const fs::path& root, const fs::path& answers)
{
    const fs::path log = root.parent_path() / (root.filename().string() + ".log");
    const std::string line = "env -u DISPLAY TARNWICK_WINDOW_SYSTEM=headless TARNWICK_SYSTEM_ROOT="
        + Quoted(root) + " " + MHeadlessAnswers::FileVariable + "=" + Quoted(answers) + " timeout 120 "
        + command + " >" + Quoted(log) + " 2>&1";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(log)};
}

inline bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Every entry below the folder with its bytes, "<dir>" for a folder.
inline std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        entries[entry.path().string()] = entry.is_regular_file() ? ReadBytes(entry.path()) : "<dir>";
    return entries;
}

// A copy of a built installer folder (the program linked where it can be).
inline void CopyFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        const fs::path target = to / entry.path().filename();
        std::error_code error;
        fs::create_hard_link(entry.path(), target, error);
        if (error)
            fs::copy_file(entry.path(), target);
    }
}

// A user database of the command's own, in a mount namespace of its own, so
// that neither the machine's other users and groups nor a change of them
// meanwhile reaches it: the users and groups that every system has (root,
// nobody, nogroup) and those given ("name:x:uid:gid::home:shell" and
// "name:x:gid:members" lines), read as the name service configuration given
// says (the files alone where it is empty), without the name service's cache.
// The files go into the folder given; the text goes before the command's
// words. Only the administrator can make the namespace, and only over an
// /etc/nsswitch.conf that exists.
inline std::string WithUserDatabase(const fs::path& folder, const std::string& users,
                                    const std::string& groups, const std::string& nameServices = {})
{
    fs::create_directories(folder / "no-cache");
    WriteBytes(folder / "passwd",
               "root:x:0:0:root:/root:/bin/sh\nnobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
                   + users);
    WriteBytes(folder / "group", "root:x:0:\nnogroup:x:65534:\n" + groups);
    WriteBytes(folder / "nsswitch.conf",
               nameServices.empty() ? "passwd: files\ngroup: files\n" : nameServices);
    std::string binds;
    for (const char* file : {"passwd", "group", "nsswitch.conf"})
        binds += "mount --bind " + Quoted(folder / file) + " /etc/" + file + " && ";
    // The cache would answer from the machine's files.
    if (fs::is_directory("/var/run/nscd"))
        binds += "mount --bind " + Quoted(folder / "no-cache") + " /var/run/nscd && ";
    return "unshare --mount --propagation private sh -c " + Quoted(binds + "exec \"$@\"") + " sh ";
}

class SetupProgram : public testing::Test {
protected:
    void SetUp() override
    {
        dir = SandboxRoot() / "program" / testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        root = dir / "root";
        fs::create_directories(root);
    }

    fs::path Answers(const std::string& lines)
    {
        WriteBytes(dir / "answers.txt", lines);
        return dir / "answers.txt";
    }
    // A copy of the bare installer, alone in its folder: no install data beside it.
    fs::path BareProgram()
    {
        fs::create_directories(dir / "bare");
        fs::copy_file(BareInstaller, dir / "bare" / "tarnwick-setup");
        fs::permissions(dir / "bare" / "tarnwick-setup", fs::perms::owner_all);
        return dir / "bare" / "tarnwick-setup";
    }
    static fs::path MainPath(const fs::path& sandbox) { return sandbox / "opt" / "Tarnwick Sample"; }

    fs::path dir;
    fs::path root;
};

// The README's main command run on the sample's build of this test tree, or
// on the build named.
inline std::string SampleRunInstallerScript(const fs::path& build = SampleBuild)
{
    return "env TARNWICK_SETUP_BUILD=" + Quoted(build) + " bash "
        + Quoted((Repository / "scripts" / "run-installer.sh").string());
}

// The README's main command on the sample's build, headless: its sandbox root (empty when it failed).
inline fs::path InstallWithTheReadmeCommand(const std::string& script, const fs::path& root,
                                            const fs::path& unused)
{
    const Outcome install = Spawn(script, root, unused);
    EXPECT_EQ(install.code, 0) << install.output;
    std::smatch match;
    if (install.code != 0
        || !std::regex_search(install.output, match, std::regex("^Sandbox root: (/tmp/[^\n]+)\n")))
        return {};
    return match[1].str();
}

// The sample's files, "setup.exe", "setup.state", the entry and the links, as installed into the sandbox.
inline void ExpectSampleInstalled(const fs::path& sandbox, const fs::path& programFolder = {})
{
    const fs::path main = programFolder.empty() ? sandbox / "opt" / "Tarnwick Sample" : programFolder;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
              ReadBytes(Sources / "program" / "tarnwick-sample"));
    EXPECT_EQ(ReadBytes(main / "doc" / "guide" / "advanced" / "options.md"),
              ReadBytes(Sources / "doc" / "guide" / "advanced" / "options.md"));
    EXPECT_EQ(ReadBytes(sandbox / "var" / "lib" / "Tarnwick" / "Sample" / "text" / "readme.txt"),
              ReadBytes(Sources / "doc" / "readme.md"));
    // The installed copy is the bare installer: the program without its payload.
    EXPECT_EQ(ReadBytes(main / "setup.exe"), ReadBytes(BareInstaller));
    struct stat info = {};
    ASSERT_EQ(stat((main / "setup.exe").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_TRUE(fs::is_regular_file(main / "setup.state"));
    EXPECT_TRUE(
        Contains(ReadBytes(sandbox / "var" / "lib" / "Tarnwick" / "Registry.xml"), "Tarnwick Sample"));
    EXPECT_TRUE(Contains(ReadBytes(sandbox / "home" / ".local" / "share" / "Tarnwick" / "InstallerLog.txt"),
                         "tarnwick-sample"));
    const fs::path links = sandbox / "usr" / "local" / "share" / "applications" / "Tarnwick Sample";
    EXPECT_TRUE(fs::is_regular_file(links / "Tarnwick Sample.desktop"));
    EXPECT_TRUE(fs::is_regular_file(links / "Uninstall Tarnwick Sample.desktop"));
}

} // namespace test
