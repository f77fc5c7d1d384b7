// The sample product through the installer program over its life: the
// README's commands, installations over earlier ones, failed runs and
// refused removals, and what another user could have written or linked.
#include "foundation/crypto/MSignature.h"
#include "platform/Directory.h"
#include "tests/setup/program/SetupProgramFixture.h"
#include "tests/support/Refusals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <regex>
#include <sched.h>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

// The README's main command run on the sample's build of this test tree, or
// on the build named.
std::string SampleRunInstallerScript(const fs::path& build = SampleBuild)
{
    return "env TARNWICK_SETUP_BUILD=" + Quoted(build) + " bash "
        + Quoted((Repository / "scripts" / "run-installer.sh").string());
}

// The sample's build named through a link in the folder: the update servers
// that the README's commands start for it name the link, not the build that
// other tests share.
fs::path LinkedSampleBuild(const fs::path& folder)
{
    fs::create_directory_symlink(SampleBuild, folder / "build");
    return folder / "build";
}

// The update servers still running for the build: each is named and ended,
// so that none outlives the test.
std::vector<std::string> ServersLeftRunning(const fs::path& build)
{
    std::vector<std::string> servers;
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line = ReadBytes(process.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (Contains(line, "update-server.py") && Contains(line, (build / "update").string())) {
            servers.push_back(pid + ": " + line);
            kill(std::stoi(pid), SIGKILL);
        }
    }
    return servers;
}

// The README's main command on the sample's build, headless: its sandbox root (empty when it failed).
fs::path InstallWithTheReadmeCommand(const std::string& script, const fs::path& root, const fs::path& unused)
{
    const Outcome install = Spawn(script, root, unused);
    EXPECT_EQ(install.code, 0) << install.output;
    std::smatch match;
    if (install.code != 0
        || !std::regex_search(install.output, match, std::regex("^Sandbox root: (/tmp/[^\n]+)\n")))
        return {};
    return match[1].str();
}

// The README's three commands in one sandbox, headless: the install, the
// update from the sample's update server, then the uninstallation.
TEST_F(SetupProgram, TheReadmeCommandsInstallUpdateAndUninstall)
{
    const fs::path build = LinkedSampleBuild(dir);
    const std::string script = SampleRunInstallerScript(build);
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);

    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(update.code, 0) << update.output;
    EXPECT_TRUE(
        std::regex_search(update.output, std::regex("\nUpdate server: http://127\\.0\\.0\\.1:[0-9]+\n")))
        << update.output;
    EXPECT_TRUE(Contains(update.output, "  added   opt/Tarnwick Sample/changes.txt\n")) << update.output;
    EXPECT_TRUE(Contains(update.output, "  changed opt/Tarnwick Sample/bin/tarnwick-sample\n"))
        << update.output;
    EXPECT_TRUE(Contains(update.output, "Installed build time: 2026-12-10 12:00:00\n")) << update.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
              ReadBytes(Sources / "update" / "program" / "tarnwick-sample"));
    EXPECT_EQ(ReadBytes(main / "changes.txt"), ReadBytes(Sources / "update" / "changes.txt"));
    const std::string state = ReadBytes(main / "setup.state");
    EXPECT_TRUE(Contains(state, "name=\"changes.txt\"")) << state;
    EXPECT_TRUE(Contains(state, "time=\"2026-12-10 12:00:00\"")) << state;

    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(Contains(uninstall.output,
                         "Feedback note received:\n    subject: UNINSTALLATION - Tarnwick Sample\n"
                         "    text: I like it, I will install it again.\n"))
        << uninstall.output;
    EXPECT_TRUE(Contains(uninstall.output, "Tried the sample.\n")) << uninstall.output;
    // What the installation recorded is gone, the running "setup.exe" and its folder as well,
    // and nothing is reported as left behind.
    EXPECT_FALSE(fs::exists(main));
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(sandbox / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    EXPECT_FALSE(fs::exists(sandbox / "usr" / "local" / "share" / "applications" / "Tarnwick Sample"));
    EXPECT_FALSE(
        Contains(ReadBytes(sandbox / "var" / "lib" / "Tarnwick" / "Registry.xml"), "UninstallString"));
    EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    fs::remove_all(sandbox);
}

// A library preloaded into the README's command, for what the script's job
// that starts the server does before the server runs: it makes the log
// "server.log" a second late, or (END_THE_SCRIPT) it first sends TERM to the
// script and waits for the script's end of it. It takes itself out of the
// script's environment, so that no program that the script starts has it.
fs::path ServerJobLibrary(const fs::path& folder, const std::string& name, const std::string& options)
{
    WriteBytes(folder / "job.c", R"(#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static pid_t script;
__attribute__((constructor)) static void start(void)
{
    script = getpid();
    if (strcmp(program_invocation_short_name, "bash") != 0)
        return;
    // Not through unsetenv: the shell has one of its own.
    char** kept = environ;
    for (char** variable = environ; *variable; ++variable)
        if (strncmp(*variable, "LD_PRELOAD=", 11) != 0)
            *kept++ = *variable;
    *kept = NULL;
}
static int opened(const char* name, const char* path, int flags, va_list more)
{
    const mode_t mode = (flags & O_CREAT) ? va_arg(more, mode_t) : 0;
    const char* base = strrchr(path, '/');
    if ((flags & O_CREAT) && getpid() != script && strcmp(base ? base + 1 : path, "server.log") == 0) {
#ifdef END_THE_SCRIPT
        kill(getppid(), SIGTERM);
        sleep(10);
#else
        struct stat info;
        if (stat(path, &info) != 0)
            sleep(1);
#endif
    }
    return ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, name))(path, flags, mode);
}
int open(const char* path, int flags, ...)
{
    va_list more;
    va_start(more, flags);
    const int file = opened("open", path, flags, more);
    va_end(more);
    return file;
}
int open64(const char* path, int flags, ...)
{
    va_list more;
    va_start(more, flags);
    const int file = opened("open64", path, flags, more);
    va_end(more);
    return file;
}
)");
    const fs::path library = folder / (name + ".so");
    EXPECT_EQ(std::system(("cc -shared -fPIC " + options + " -o " + Quoted(library) + " "
                           + Quoted(folder / "job.c") + " -ldl")
                              .c_str()),
              0);
    return library;
}

// The README's update command with a stand-in "python3" first on the path
// that starts the real one after it has done something: the server's log is
// read before the server has written anything, the command is ended as its
// server starts, or the server ends at once; or the script's job that starts
// the server makes its log late, or ends the script before its server runs
// (where the job takes the script's TERM as the script's trap would). Whatever happens, no server is left
// running, and the script stops waiting for a server that has ended: a stand-in "sleep" counts its waits,
// which would be 600 in full.
TEST_F(SetupProgram, TheReadmeUpdateCommandLeavesNoServerRunning)
{
    const fs::path build = LinkedSampleBuild(dir);
    const std::string script = SampleRunInstallerScript(build);
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path standIns = dir / "python";
    const fs::path waits = dir / "waits";
    WriteBytes(standIns / "sleep",
               "#!/bin/sh\necho >>" + Quoted(waits) + "\nPATH=${PATH#*:} exec sleep \"$@\"\n");
    fs::permissions(standIns / "sleep", fs::perms(0755));
    struct Case {
        std::string label;
        std::string firstly; // what the stand-in "python3" does before it starts the server
        std::string environment;
        int code;
        std::string output;
    };
    const Case cases[] = {
        {"ended as its server starts", "kill -TERM $PPID", "", 128 + SIGTERM, "Sandbox root: "},
        {"a server that starts late", "sleep 2", "", 0, "  added   opt/Tarnwick Sample/changes.txt\n"},
        {"a server that ends at once", "exit 1", "", 1, "The update server did not start.\n"},
        {"a log made late by the server's job", ":",
         "LD_PRELOAD=" + Quoted(ServerJobLibrary(dir, "late", "")), 0,
         "The installer ended with exit code 0.\n"},
        {"ended as its server's job starts", ":",
         "LD_PRELOAD=" + Quoted(ServerJobLibrary(dir, "ending", "-DEND_THE_SCRIPT")), 128 + SIGTERM,
         "Sandbox root: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteBytes(standIns / "python3",
                   "#!/bin/sh\n" + c.firstly + "\nPATH=${PATH#*:} exec python3 \"$@\"\n");
        fs::permissions(standIns / "python3", fs::perms(0755));
        fs::remove(waits);
        const Outcome update = Spawn("env PATH=" + Quoted(standIns) + ":\"$PATH\" " + c.environment + " "
                                         + script + " update " + Quoted(sandbox),
                                     root, dir / "unused");
        EXPECT_EQ(update.code, c.code) << update.output;
        EXPECT_TRUE(Contains(update.output, c.output)) << update.output;
        const std::string waited = ReadBytes(waits);
        EXPECT_LT(std::count(waited.begin(), waited.end(), '\n'), 600);
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    }
    fs::remove_all(sandbox);
}

// A sandbox holding a stand-in for an installation: "setup.state" and, as
// its "setup.exe", a shell script run in the sandbox root, so that the
// README's uninstall command is seen around an installer that does what the
// script says; and the machine folder that an installation for all users
// makes, by which the command knows a sandbox root.
void StandInInstallation(const fs::path& sandbox, const std::string& script)
{
    fs::create_directories(sandbox / "var" / "lib" / "Tarnwick");
    const fs::path main = sandbox / "opt" / "Stand-in";
    WriteBytes(main / "setup.state", "<state time=\"2026-01-01 00:00:00\"/>\n");
    WriteBytes(main / "setup.exe", "#!/bin/sh\ncd \"$TARNWICK_SYSTEM_ROOT\"\n" + script);
    fs::permissions(main / "setup.exe", fs::perms(0755));
}

// What the README's uninstall and update commands list as changed: a link by
// the text it points to, never through it (a link to a folder, one to a file
// that changes, one that points nowhere, which not even root reads through),
// and every name as one entry (a newline, a quote and a backslash in the
// shell's quoting, so that no name reads as another).
TEST_F(SetupProgram, TheReadmeCommandsCompareLinksByTheirTargetsAndListEachNameOnce)
{
    const fs::path build = LinkedSampleBuild(dir);
    WriteBytes(root / "desk" / "notes", "before\n");
    fs::create_directories(root / "home");
    fs::create_directory_symlink("../desk", root / "home" / "a-folder-link");
    fs::create_symlink("../desk/notes", root / "home" / "b-file-link");
    fs::create_symlink("../nowhere", root / "home" / "c-link-to-nothing");
    StandInInstallation(root,
                        "ln -sfn ../elsewhere home/a-folder-link\necho after >desk/notes\n"
                        "rm home/c-link-to-nothing\nprintf x >'home/d-a\nname'\n"
                        "printf x >\"home/e-it's\"\nprintf x >'home/f-back\\slash'\nprintf x >'home/g-say \"hi\"'\n");
    fs::create_directories(dir / "tmp");
    const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                  + " uninstall " + Quoted(root),
                              root, dir / "unused");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         "Changed below the sandbox root:\n  changed desk/notes\n"
                         "  changed home/a-folder-link\n  removed home/c-link-to-nothing\n"
                         "  added   $'home/d-a\\nname'\n  added   home/e-it\\'s\n  added   home/f-back\\\\slash\n"
                         "  added   home/g-say\\ \\\"hi\\\"\nInstalled build time: 2026-01-01 00:00:00\n"))
        << run.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
}

// The command line started in the background, with its output into the log
// and the signals that the tests send at their default: its process id.
pid_t StartInBackground(const std::string& command, const fs::path& log)
{
    const std::string line = "exec " + command + " >" + Quoted(log) + " 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
        for (int signal : {SIGTERM, SIGHUP, SIGINT})
            std::signal(signal, SIG_DFL);
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Sends the signal to the command started in the background and waits a
// minute at most for its end (the clean-up's KILL comes after five seconds):
// its wait status, or -1 when it did not end (it is then killed).
int StatusAfterSignal(pid_t command, int signal)
{
    int status = 0;
    EXPECT_EQ(kill(command, signal), 0);
    for (int i = 0; i < 6000; ++i) {
        if (waitpid(command, &status, WNOHANG) == command)
            return status;
        usleep(10000);
    }
    kill(command, SIGKILL);
    waitpid(command, &status, 0);
    return -1;
}

// The processes whose environment holds the entry (such as the TMPDIR given
// to a command, which everything that it starts inherits): each is named and
// ended, so that none outlives the test.
std::vector<std::string> ProcessesLeftWith(const std::string& entry)
{
    std::vector<std::string> left;
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string environment = '\0' + ReadBytes(process.path() / "environ");
        if (!Contains(environment, '\0' + entry + '\0'))
            continue;
        std::string line = ReadBytes(process.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        left.push_back(pid + ": " + line);
        kill(std::stoi(pid), SIGKILL);
    }
    return left;
}

// TERM, HUP or INT sent to the README's command alone while its installer
// runs (a stand-in that waits, or one that ignores TERM, which the command
// kills after sending TERM for five seconds) ends the installer and the
// update server with it, removes its work folder and ends the command by
// that signal.
TEST_F(SetupProgram, ASignalToTheReadmeCommandEndsItsInstallerAndServer)
{
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path started = dir / "installer.pid";
    const std::string recordsItself = "echo $$ >" + Quoted(started.string() + ".new") + "\nmv "
        + Quoted(started.string() + ".new") + " " + Quoted(started) + "\n";
    fs::create_directories(dir / "tmp");
    const std::string command = "env -u DISPLAY TMPDIR=" + Quoted(dir / "tmp") + " "
        + SampleRunInstallerScript(build) + " uninstall " + Quoted(root);
    struct Case {
        int signal;
        std::string label;
        std::string installer;
    };
    const Case cases[] = {
        {SIGTERM, "an installer that waits", recordsItself + "exec sleep 600\n"},
        {SIGHUP, "an installer that waits", recordsItself + "exec sleep 600\n"},
        {SIGINT, "an installer that waits", recordsItself + "exec sleep 600\n"},
        {SIGTERM, "an installer that ignores TERM", "trap '' TERM\n" + recordsItself + "exec sleep 600\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + ", " + c.label);
        StandInInstallation(root, c.installer);
        fs::remove(started);
        const pid_t script = StartInBackground(command, dir / "run.log");
        ASSERT_GT(script, 0);
        int status = 0;
        pid_t installer = 0;
        while (installer == 0 && waitpid(script, &status, WNOHANG) == 0) {
            if (fs::exists(started))
                installer = std::stoi(ReadBytes(started));
            else
                usleep(10000);
        }
        ASSERT_NE(installer, 0) << ReadBytes(dir / "run.log");
        status = StatusAfterSignal(script, c.signal);
        EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
            << status << ReadBytes(dir / "run.log");
        EXPECT_NE(kill(installer, 0), 0) << "the installer runs on";
        kill(installer, SIGKILL);
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// The process with the id given runs (neither gone nor a zombie).
bool IsRunning(pid_t pid)
{
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(") ");
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

// The update server may end long before the installer (here the stand-in
// installer ends it) and its process id go to another process (here one
// that the stand-in starts with that id): after the installer the README's
// command signals the server only if it still runs as its job, so that the
// process that took the id runs on.
TEST_F(SetupProgram, TheReadmeCommandSignalsNoProcessThatTookItsServersId)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can choose the next process id";
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path server = dir / "server.pid";
    const fs::path took = dir / "took.pid";
    const fs::path standIns = dir / "python";
    WriteBytes(standIns / "python3", "#!/bin/sh\ncase \"$1\" in *update-server.py) echo $$ >" + Quoted(server)
                                         + " ;; esac\nPATH=${PATH#*:} exec python3 \"$@\"\n");
    fs::permissions(standIns / "python3", fs::perms(0755));
    StandInInstallation(root, "server=$(cat " + Quoted(server) + ")\nkill -KILL \"$server\"\n"
                              "# Once the command has reaped it, its id is free.\n"
                              "while kill -0 \"$server\" 2>/dev/null; do sleep 0.01; done\n"
                              "for try in $(seq 100); do\n"
                              "  echo $((server - 1)) >/proc/sys/kernel/ns_last_pid || exit 0\n"
                              "  sleep 600 &\n"
                              "  [ $! != \"$server\" ] || break\n"
                              "  kill $!\n"
                              "done\n"
                              "echo $! >"
                                  + Quoted(took) + "\n");
    const Outcome run = Spawn("env PATH=" + Quoted(standIns) + ":\"$PATH\" " + SampleRunInstallerScript(build)
                                  + " uninstall " + Quoted(root),
                              root, dir / "unused");
    const std::string tookId = ReadBytes(took);
    if (tookId.empty() || tookId != ReadBytes(server)) {
        if (!tookId.empty())
            kill(std::stoi(tookId), SIGKILL);
        GTEST_SKIP() << "the server's id could not be given to another process here";
    }
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(IsRunning(std::stoi(tookId))) << "the command signalled the process that took its server's id";
    kill(std::stoi(tookId), SIGKILL);
}

// The README's update and uninstall commands make their work folder in one
// step (mktemp -d), so that a name that another user has taken first stops
// nothing (a stand-in "mktemp" names a taken folder to whoever asks for a
// name alone), and a signal that comes as the folder is made (the stand-in
// sends TERM to the command once it has made it) leaves no folder behind.
TEST_F(SetupProgram, TheReadmeCommandsMakeTheirWorkFolderInOneStep)
{
    const fs::path build = LinkedSampleBuild(dir);
    StandInInstallation(root, "true\n");
    const fs::path tmp = dir / "tmp";
    const fs::path taken = tmp / "taken";
    struct Case {
        std::string label;
        std::string standIn; // the stand-in "mktemp"
        int code;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a name taken by another user",
         "case \"$1\" in -u) echo " + Quoted(taken) + "; exit ;; esac\nPATH=${PATH#*:} exec mktemp \"$@\"\n", 0,
         {"taken"}},
        {"TERM as the folder is made", "PATH=${PATH#*:} mktemp \"$@\"\nkill -TERM $PPID\nexec sleep 10\n",
         128 + SIGTERM, {"taken"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(tmp);
        fs::create_directories(taken);
        // Another user's where the test may give it away; taken either way.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(taken.c_str(), 65534, 65534), 0);
        }
        WriteBytes(dir / "stand-ins" / "mktemp", "#!/bin/sh\n" + c.standIn);
        fs::permissions(dir / "stand-ins" / "mktemp", fs::perms(0755));
        const Outcome run = Spawn("env PATH=" + Quoted(dir / "stand-ins") + ":\"$PATH\" TMPDIR=" + Quoted(tmp) + " "
                                      + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, c.code) << run.output;
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, c.left);
    }
}

// A library preloaded into the README's command, for the programs that open
// what lies in the sandbox: opening an entry named "slow" waits for good (as
// on a disk that does not answer), once the process id is written to the
// file that SLOW_OPEN_MARKER names; a regular file named "swapped" becomes a
// FIFO the moment it is opened, as if swapped since it was looked at.
fs::path SlowOpenLibrary(const fs::path& folder)
{
    WriteBytes(folder / "open.c", R"(#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
static void opening(int folder, const char* path)
{
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    struct stat info;
    if (strcmp(base, "slow") == 0) {
        const char* marker = getenv("SLOW_OPEN_MARKER");
        char name[4096];
        FILE* file = NULL;
        if (marker && snprintf(name, sizeof name, "%s.new", marker) < (int)sizeof name)
            file = fopen(name, "w");
        if (file) {
            fprintf(file, "%d\n", (int)getpid());
            fclose(file);
            rename(name, marker);
        }
        for (;;)
            pause();
    }
    if (strcmp(base, "swapped") == 0 && fstatat(folder, path, &info, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISREG(info.st_mode)) {
        unlinkat(folder, path, 0);
        mkfifoat(folder, path, 0644);
    }
}
#define OPEN(...)                                                                                   \
    va_list more;                                                                                   \
    va_start(more, flags);                                                                          \
    const mode_t mode = (flags & O_CREAT) ? va_arg(more, mode_t) : 0;                               \
    va_end(more);                                                                                   \
    opening(__VA_ARGS__);
int open(const char* path, int flags, ...)
{
    OPEN(AT_FDCWD, path)
    return ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open"))(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    OPEN(AT_FDCWD, path)
    return ((int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64"))(path, flags, mode);
}
int openat(int folder, const char* path, int flags, ...)
{
    OPEN(folder, path)
    return ((int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat"))(folder, path, flags, mode);
}
int openat64(int folder, const char* path, int flags, ...)
{
    OPEN(folder, path)
    return ((int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat64"))(folder, path, flags, mode);
}
)");
    const fs::path library = folder / "open.so";
    EXPECT_EQ(std::system(("cc -shared -fPIC -o " + Quoted(library) + " " + Quoted(folder / "open.c") + " -ldl")
                              .c_str()),
              0);
    return library;
}

// TERM, HUP or INT sent to the README's command alone at any moment ends it
// by that signal, with nothing that it started left running and no work
// folder left: at once, after a while (the start, the checks, the search,
// the server's start, the listing or the installer, as the machine goes),
// while the search for the installation opens a folder that takes its time,
// and while the listing opens a file that does.
TEST_F(SetupProgram, ASignalAtAnyMomentEndsTheReadmeCommand)
{
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path library = SlowOpenLibrary(dir);
    const fs::path opened = dir / "opened";
    fs::create_directories(dir / "tmp");
    const std::string command = "env -u DISPLAY TMPDIR=" + Quoted(dir / "tmp") + " LD_PRELOAD=" + Quoted(library)
        + " SLOW_OPEN_MARKER=" + Quoted(opened) + " " + SampleRunInstallerScript(build) + " uninstall "
        + Quoted(root);
    struct Moment {
        std::string label;
        int milliseconds; // after the start, or -1: once the slow entry is being opened
        std::function<void()> slow;
    };
    const Moment moments[] = {
        {"at once", 0, [] {}},
        {"after 2 ms", 2, [] {}},
        {"after 10 ms", 10, [] {}},
        {"after 50 ms", 50, [] {}},
        {"after 150 ms", 150, [] {}},
        {"after 400 ms", 400, [] {}},
        {"while the search opens a folder", -1,
         [&] {
             fs::create_directories(root / "opt" / "slow");
             fs::rename(root / "opt" / "Stand-in", root / "opt" / "slow" / "Stand-in");
         }},
        {"while the listing opens a file", -1, [&] { WriteBytes(root / "home" / "slow", "slow\n"); }},
    };
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " " + moment.label);
            fs::remove_all(root);
            StandInInstallation(root, "exec sleep 600\n");
            moment.slow();
            fs::remove(opened);
            const pid_t script = StartInBackground(command, dir / "run.log");
            ASSERT_GT(script, 0);
            // From its program on: before, the process is the test's, with the test's signal actions.
            const fs::path program = fs::read_symlink("/proc/self/exe");
            std::error_code error;
            while (fs::read_symlink("/proc/" + std::to_string(script) + "/exe", error) == program)
                sched_yield();
            if (moment.milliseconds >= 0)
                usleep(moment.milliseconds * 1000);
            int status = 0;
            while (moment.milliseconds < 0 && !fs::exists(opened) && waitpid(script, &status, WNOHANG) == 0)
                usleep(10000);
            status = StatusAfterSignal(script, signal);
            EXPECT_TRUE(status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << status << "\n"
                << ReadBytes(dir / "run.log");
            EXPECT_EQ(ProcessesLeftWith("TMPDIR=" + (dir / "tmp").string()), std::vector<std::string>());
            EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        }
    }
}

// A user who may not write the machine's places runs the README's uninstall
// and update commands on the administrator's installation: what that user
// may not read is left out of the comparison (a file, and a folder that user
// may not list, named as one entry although its name holds a newline), and
// the installer's administrator box and exit code reach the user. Where the
// installation lies below a folder that user may not list, the script names
// the folders it could not search. On a sandbox root that user may not enter
// (as the README's main command makes it, or one that user may only read or
// only pass through), the script says so itself.
TEST_F(SetupProgram, TheReadmeCommandsOfAnotherUserEndInTheAdministratorsBox)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can run the commands as another user";
    const fs::path build = LinkedSampleBuild(dir);
    for (fs::path above = dir; above != SandboxRoot().parent_path(); above = above.parent_path())
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    fs::create_directories(root / "home");
    fs::permissions(root, fs::perms(0755));
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    ASSERT_EQ(chown((root / "home").c_str(), 65534, 65534), 0);
    fs::create_directories(root / "private\nfolder" / "inside");
    fs::permissions(root / "private\nfolder", fs::perms(0700));
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

    for (const char* command : {"uninstall", "update"}) {
        SCOPED_TRACE(command);
        const Outcome run
            = Spawn(asNobody + SampleRunInstallerScript(build) + " " + command + " " + Quoted(root), root,
                    dir / "unused");
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        EXPECT_TRUE(Contains(run.output, "which needs administrator rights")) << run.output;
        EXPECT_TRUE(
            Contains(run.output,
                     "Changed below the sandbox root:\nNot readable by this user, so not compared:\n"
                     "  $'private\\nfolder'\n  var/lib/Tarnwick/Registry.xml.lock\nInstalled build time: "))
            << run.output;
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    }
    ExpectSampleInstalled(root);

    fs::permissions(root / "opt", fs::perms(0700));
    const Outcome unsearched
        = Spawn(asNobody + SampleRunInstallerScript(build) + " update " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(unsearched.code, 1) << unsearched.output;
    EXPECT_EQ(unsearched.output, "No installation below " + root.string()
                                     + ".\nNot searched, as this user may not list them:\n  opt\n"
                                       "  $'private\\nfolder'\n");
    fs::permissions(root / "opt", fs::perms(0755));

    for (const fs::perms mode : {fs::perms(0700), fs::perms(0744), fs::perms(0711)}) {
        std::ostringstream octal;
        octal << std::oct << int(mode);
        SCOPED_TRACE("mode " + octal.str());
        fs::permissions(root, mode);
        const Outcome refused = Spawn(asNobody + SampleRunInstallerScript(build) + " update " + Quoted(root),
                                      root, dir / "unused");
        EXPECT_EQ(refused.code, 1) << refused.output;
        EXPECT_EQ(refused.output, "This user (nobody) may not enter the sandbox root " + root.string()
                                      + ", which belongs to root (mode " + octal.str()
                                      + "): run the command as that user or as root.\n");
    }
}

// The README's update and uninstall commands take only a sandbox root. A
// folder below one (the program folder, one on the way to it, the machine
// folder) or in none is refused as a usage error that names the folder to
// give, with nothing run or changed; the sandbox root itself is then taken,
// also as a path from the folder the command runs in.
TEST_F(SetupProgram, TheReadmeCommandsTakeOnlyASandboxRoot)
{
    const fs::path build = LinkedSampleBuild(dir);
    StandInInstallation(root, "echo ran >ran\n");
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "tmp");
    const std::string script = "env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build);
    const std::string theRootAbove
        = "Give the sandbox root above it, the folder that holds var/lib/Tarnwick:\n  " + root.string() + "\n";
    struct Case {
        std::string command;
        fs::path folder;
        std::string advice;
    };
    const Case cases[] = {
        {"uninstall", root / "opt" / "Stand-in", theRootAbove},
        {"update", root / "opt" / "Stand-in", theRootAbove},
        {"uninstall", root / "opt", theRootAbove},
        {"uninstall", root / "var" / "lib" / "Tarnwick", theRootAbove},
        {"uninstall", dir / "elsewhere",
         "Give the sandbox root that the main command printed, the folder that holds var/lib/Tarnwick.\n"},
    };
    const std::map<std::string, std::string> before = Snapshot(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.folder.string());
        const Outcome run = Spawn(script + " " + c.command + " " + Quoted(c.folder), root, dir / "unused");
        EXPECT_EQ(run.code, 2) << run.output;
        EXPECT_EQ(run.output, "Not a sandbox root: " + c.folder.string() + "\n" + c.advice);
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    }
    const Outcome taken
        = Spawn("sh -c " + Quoted("cd " + Quoted(dir) + " && exec " + script + " uninstall root"), root, dir / "unused");
    EXPECT_EQ(taken.code, 0) << taken.output;
    EXPECT_TRUE(Contains(taken.output, "Sandbox root: " + root.string() + "\n")) << taken.output;
    EXPECT_TRUE(Contains(taken.output, "  added   ran\n")) << taken.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
}

// What the README's uninstall and update commands compare besides files and
// links, and how they read files: a FIFO by its kind (one that became a file,
// a file that became one, a new one; never opened, which would wait for a
// writer), a file of a terabyte that takes no room by its size and time (not
// read for minutes), and a file swapped for a FIFO as it is opened, which
// the listing opens without waiting. The command ends in its time-out.
TEST_F(SetupProgram, TheReadmeCommandsCompareFifosByTheirKindAndReadNoHugeFile)
{
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path library = SlowOpenLibrary(dir);
    fs::create_directories(root / "home");
    for (const char* fifo : {"pipe", "pipe-to-file"})
        ASSERT_EQ(mkfifo((root / "home" / fifo).c_str(), 0644), 0);
    WriteBytes(root / "home" / "file-to-pipe", "a file\n");
    WriteBytes(root / "home" / "swapped", "a file, until it is opened\n");
    for (const char* huge : {"huge", "huge-written"}) {
        WriteBytes(root / "home" / huge, "");
        fs::resize_file(root / "home" / huge, std::uintmax_t(1) << 40);
    }
    StandInInstallation(root,
                        "rm home/pipe-to-file && echo a file >home/pipe-to-file\n"
                        "rm home/file-to-pipe && mkfifo home/file-to-pipe\nmkfifo home/new-pipe\n"
                        "printf x | dd of=home/huge-written bs=1 seek=1073741824 conv=notrunc status=none\n");
    fs::create_directories(dir / "tmp");
    const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " LD_PRELOAD=" + Quoted(library) + " "
                                  + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                              root, dir / "unused");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(Contains(run.output,
                         "Changed below the sandbox root:\n  changed home/file-to-pipe\n  changed home/huge-written\n"
                         "  added   home/new-pipe\n  changed home/pipe-to-file\nInstalled build time: "))
        << run.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(ProcessesLeftWith("TMPDIR=" + (dir / "tmp").string()), std::vector<std::string>());
}

// A program folder that the user made beforehand, writable by the user's own
// group (as under umask 002 on a system of private groups): the sample is
// installed, updated, installed again and uninstalled, each run ending with 0.
// The runner's group holds the runner alone, read straight from the user
// database's files: no other user has it as primary group, and it lists
// nobody else.
bool RunnersGroupIsTheRunnersAlone()
{
    const auto fieldsOf = [](const std::string& line) {
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, ':');)
            fields.push_back(field);
        return fields;
    };
    const std::string group = std::to_string(getegid());
    std::string runner;
    std::stringstream users(ReadBytes("/etc/passwd"));
    for (std::string line; std::getline(users, line);) {
        const std::vector<std::string> user = fieldsOf(line);
        if (user.size() < 4)
            continue;
        if (user[2] == std::to_string(geteuid()))
            runner = user[0];
        else if (user[3] == group)
            return false;
    }
    std::stringstream groups(ReadBytes("/etc/group"));
    for (std::string line; std::getline(groups, line);) {
        const std::vector<std::string> entry = fieldsOf(line + ":");
        if (entry.size() < 3 || entry[2] != group)
            continue;
        std::stringstream listed(entry.size() > 3 ? entry[3] : "");
        for (std::string name; std::getline(listed, name, ',');)
            if (name != runner)
                return false;
        return !runner.empty();
    }
    return false;
}

TEST_F(SetupProgram, AProgramFolderInTheOwnersOwnGroupInstallsUpdatesAndUninstalls)
{
    if (!RunnersGroupIsTheRunnersAlone())
        GTEST_SKIP() << "the runner's group, as /etc/passwd and /etc/group give it, holds other users here";
    const fs::path main = MainPath(root);
    fs::create_directories(main);
    fs::permissions(main, fs::perms(0775));
    const fs::path answers = Repository / "data" / "sample" / "answers.txt";
    const std::string installer = Quoted(SampleBuild / "tarnwick-sample-setup");
    const std::string script = SampleRunInstallerScript();
    const Outcome install = Spawn(installer, root, answers);
    ASSERT_EQ(install.code, 0) << install.output;
    const Outcome update = Spawn(script + " update " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(update.code, 0) << update.output;
    EXPECT_TRUE(fs::exists(main / "changes.txt"));
    const Outcome again = Spawn(installer, root, answers);
    EXPECT_EQ(again.code, 0) << again.output;
    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(root), root, dir / "unused");
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_FALSE(fs::exists(main));
}

// The README's install and update, then the sample installed again with its
// answers (the same version over the update), then the uninstallation: the
// update's files are removed as well, and nothing is reported as left behind.
TEST_F(SetupProgram, AnInstallationOverAnUpdatedOneLeavesNothingToTheUninstallation)
{
    const std::string script = SampleRunInstallerScript();
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);
    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(update.code, 0) << update.output;
    ASSERT_TRUE(fs::exists(main / "changes.txt"));

    const Outcome again = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), sandbox,
                                Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"),
              ReadBytes(Sources / "program" / "tarnwick-sample"));

    const Outcome uninstall = Spawn(script + " uninstall " + Quoted(sandbox), root, dir / "unused");
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(main));
    EXPECT_FALSE(fs::exists(sandbox / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    fs::remove_all(sandbox);
}

// The sample installed "full", then again into the same folder "quick",
// which leaves the documentation and so the shared folder out, then the
// uninstallation: the documentation's copy in the shared folder goes as well.
TEST_F(SetupProgram, AQuickInstallationOverAFullOneLeavesNothingToTheUninstallation)
{
    const std::string installer = Quoted(SampleBuild / "tarnwick-sample-setup");
    const fs::path text = root / "var" / "lib" / "Tarnwick" / "Sample" / "text";
    const Outcome full = Spawn(installer, root, Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(full.code, 0) << full.output;
    ASSERT_TRUE(fs::exists(text / "guide" / "advanced" / "options.txt"));

    const Outcome quick = Spawn(installer, root,
                                Answers("MSetupWindow click Next\nMSetupWindow click Next\n"
                                        "MSetupWindow click licenceagree\nMSetupWindow click Next\n"
                                        "MSetupWindow click quick\nMSetupWindow click Next\n"
                                        "MSetupWindow click Next\nMSetupWindow click Exit\n"));
    ASSERT_EQ(quick.code, 0) << quick.output;

    const Outcome uninstall = Spawn(Quoted(MainPath(root) / "setup.exe"), root,
                                    Answers("uninstaller click Uninstall\nnext key Return\n"));
    ASSERT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_FALSE(fs::exists(MainPath(root)));
    EXPECT_FALSE(fs::exists(text));
}

// The sample's answers up to the processing page, then the given ones.
std::string AnswersUpToTheInstallation(const std::string& then)
{
    std::string answers = ReadBytes(Repository / "data" / "sample" / "answers.txt");
    answers.erase(answers.rfind("MSetupWindow click Exit\n"));
    return answers + then;
}

// A run that fails on the processing page leaves the bare installer beside
// its state, and that uninstalls what the run wrote and nothing else: after a
// file where the sample's program folder goes and "No" to the rewrite
// question, or after a payload item that cannot be read, which the box names
// as a damaged installer.
TEST_F(SetupProgram, AFailedRunLeavesTheUninstallerOfWhatItWrote)
{
    const fs::path main = MainPath(root);
    const std::string usersFile = "a file where the folder goes";
    const fs::path damaged = dir / "damaged" / "tarnwick-sample-setup";
    WriteBytes(damaged, WithDamagedItem(SampleBuild / "tarnwick-sample-setup", "file", "tarnwick-sample"));
    fs::permissions(damaged, fs::perms::owner_all);
    struct Case {
        const char* name;
        fs::path program;
        bool usersFolder; // the user's file where "bin" goes
        const char* answers; // before the error box's
        std::string shown;
    };
    const Case cases[] = {
        {"the user's file where a folder goes", SampleBuild / "tarnwick-sample-setup", true,
         "next click No\n", "\"Question\" \"Could not rewrite file"},
        {"a payload item that cannot be read", damaged, false, "",
         "modal window \"1\" \"Error\" \"There are no installer data availble. The installer is probably "
         "corrupt, please download it again.\\n\\nSource compressed stream has invalid content.\": key 13\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root);
        fs::create_directories(root);
        if (c.usersFolder)
            WriteBytes(main / "bin", usersFile);
        const Outcome run
            = Spawn(Quoted(c.program), root,
                    Answers(AnswersUpToTheInstallation(std::string(c.answers)
                                                       + "next key Return\nMSetupWindow click Exit\n")));
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        EXPECT_TRUE(Contains(run.output, c.shown)) << run.output;
        EXPECT_TRUE(fs::exists(main / "doc" / "readme.md"));
        EXPECT_TRUE(fs::exists(root / "var" / "lib" / "Tarnwick" / "Sample" / "text" / "readme.txt"));
        EXPECT_EQ(ReadBytes(main / "setup.exe"), ReadBytes(BareInstaller));

        // The run wrote no uninstall entry, so none is missed; the user's file
        // (and the folder that holds it) is no failure, nor what was never written.
        const Outcome uninstall = Spawn(Quoted(main / "setup.exe"), root,
                                        Answers("uninstaller click Uninstall\nnext key Return\n"));
        EXPECT_EQ(uninstall.code, 0) << uninstall.output;
        EXPECT_EQ(uninstall.output,
                  "modal window \"uninstaller\" \"Uninstaller\": click Uninstall\n"
                  "modal window \"0\" \"Information\" \"Uninstallation has been completed.\": key 13\n");
        std::vector<std::string> left;
        if (fs::exists(main))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(main))
                left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, c.usersFolder ? std::vector<std::string> {"bin"} : std::vector<std::string> {});
        if (c.usersFolder) {
            EXPECT_EQ(ReadBytes(main / "bin"), usersFile);
        }
        EXPECT_FALSE(fs::exists(root / "var" / "lib" / "Tarnwick" / "Sample" / "text"));
    }
}

// The product's run lock, as another installer or uninstaller of it holds it.
bool HoldTheProductLock(platform::RunLock& lock, const fs::path& sandbox)
{
    fs::create_directories(sandbox / "var" / "lib" / "Tarnwick");
    return lock.TryLock((sandbox / "var" / "lib" / "Tarnwick" / "Tarnwick Sample.lock").string());
}

// An uninstaller that can remove nothing (another run holds the product, or
// its state is damaged or refused) says why in an error box, changes nothing,
// in the home neither (its log, its window state), and ends as a failed run.
TEST_F(SetupProgram, AnUninstallerThatCanRemoveNothingSaysWhyAndExitsFour)
{
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    const fs::path main = MainPath(root);
    const fs::path log = root / "home" / ".local" / "share" / "Tarnwick" / "InstallerLog.txt";
    platform::RunLock lock;
    const std::string refused = "\"Error\" \"The software definition file \""
        + (main / "setup.state").string()
        + "\" could have been changed by another user. Nothing has been removed. " + test::UntrustedFileAdvice
        + "\": key 13\n";
    struct Case {
        const char* label;
        std::function<void()> before;
        const char* answers;
        std::string shown;
    };
    const std::string state = ReadBytes(main / "setup.state");
    // Every entry below the home, a file by the digest of its bytes.
    const auto home = [&] {
        std::map<std::string, std::string> entries;
        for (const auto& [path, bytes] : Snapshot(root / "home"))
            entries[fs::relative(path, root / "home").string()]
                = fs::is_directory(path) ? bytes : MSignature::Sha256Hex(bytes.data(), bytes.size()).ToUTF8();
        return entries;
    };
    const Case cases[] = {
        {"another run holds the product", [&] { ASSERT_TRUE(HoldTheProductLock(lock, root)); },
         "uninstaller click Uninstall\nnext key Return\n",
         "\"Error\" \"Another installation of Tarnwick Sample is running.\": key 13\n"},
        {"a damaged state", [&] { WriteBytes(main / "setup.state", "<install name=\"Tarnwick"); },
         "next key Return\n",
         "\"Error\" \"Sorry. The software definition file has not been found.\": key 13\n"},
        {"a state others may write", [&] { fs::permissions(main / "setup.state", fs::perms(0666)); },
         "next key Return\n", refused},
        {"a main path others may write", [&] { fs::permissions(main, fs::perms(0777)); }, "next key Return\n",
         refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.before();
        const std::string logBefore = ReadBytes(log);
        const std::map<std::string, std::string> homeBefore = home();
        const Outcome uninstall = Spawn(Quoted(main / "setup.exe"), root, Answers(c.answers));
        EXPECT_EQ(uninstall.code, ExitFailed) << uninstall.output;
        EXPECT_TRUE(Contains(uninstall.output, c.shown)) << uninstall.output;
        EXPECT_FALSE(Contains(uninstall.output, "Uninstallation has been completed.")) << uninstall.output;
        ExpectSampleInstalled(root);
        EXPECT_EQ(ReadBytes(log), logBefore);
        EXPECT_EQ(home(), homeBefore);
        lock.Unlock();
        WriteBytes(main / "setup.state", state);
        fs::permissions(main / "setup.state", fs::perms(0644));
        fs::permissions(main, fs::perms(0755));
    }
}

// An installation for all users writes the machine's places. On a layout
// like a real system's (the sandbox root and its folders the administrator's,
// only the home the user's) a user who may not write them is told so before
// the installer's first page, before it offers to remove an installed
// predecessor, and before the uninstaller's and the update manager's windows
// of the administrator's installation. The box is the run's first and only
// one, and the run ends with 4 having written nothing, in the user's home
// neither: the administrator's run that the box asks for then installs, in
// the same home. In a sandbox root of the user's own, the same user installs.
TEST_F(SetupProgram, AUserWhoMayNotWriteTheMachinesPlacesIsToldThatTheAdministratorIsNeeded)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can run the program as another user";
    const std::string asNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const fs::path installer = SampleBuild / "tarnwick-sample-setup";
    const fs::path answers = Repository / "data" / "sample" / "answers.txt";
    // The other user passes through the test's folders to the sandbox roots.
    for (fs::path above = dir; above != SandboxRoot().parent_path(); above = above.parent_path())
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    const auto layout = [](const fs::path& sandbox, uid_t owner) {
        fs::create_directories(sandbox / "home");
        fs::permissions(sandbox, fs::perms(0755));
        ASSERT_EQ(chown(sandbox.c_str(), owner, owner), 0);
        ASSERT_EQ(chown((sandbox / "home").c_str(), 65534, 65534), 0);
    };
    const auto expectRefused = [&](const char* label, const fs::path& sandbox, const std::string& program) {
        SCOPED_TRACE(label);
        const std::map<std::string, std::string> before = Snapshot(sandbox);
        const Outcome run = Spawn(asNobody + program, sandbox, Answers("next key Return\n"));
        EXPECT_EQ(run.code, ExitFailed) << run.output;
        // The only box, whatever window id it has.
        EXPECT_EQ(std::regex_replace(run.output, std::regex("^modal window \"[0-9]+\" "), ""),
                  "\"Error\" \"Tarnwick Sample is installed for all users of this computer, "
                  "which needs administrator rights: you may not make or write the folder \""
                      + (sandbox / "var" / "lib" / "Tarnwick").string()
                      + "\". Nothing has been changed. Please start this program again as the administrator "
                        "(root), for example with sudo.\": key 13\n");
        EXPECT_EQ(Snapshot(sandbox), before);
    };

    layout(root, 0);
    expectRefused("the installer", root, Quoted(installer));
    const Outcome install = Spawn(Quoted(installer), root, answers);
    ASSERT_EQ(install.code, 0) << install.output;
    // The home the user's again, its data folder included, as where the
    // administrator's runs keep their data elsewhere: the user could write there.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / "home"))
        ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
    expectRefused("the uninstaller", root, Quoted(MainPath(root) / "setup.exe"));
    expectRefused("the update manager", root, Quoted(MainPath(root) / "setup.exe") + " update");
    // A later edition of the product, beside its data, that names the installed one as its predecessor.
    const fs::path successor = dir / "successor";
    fs::create_directories(successor);
    fs::permissions(successor, fs::perms(0755));
    for (const char* name : {"setup.dat", "setup.dat.md5"})
        fs::copy_file(fs::path(TARNWICK_SETUP_FIXTURES) / "successor" / name, successor / name);
    fs::copy_file(BareInstaller, successor / "tarnwick-setup");
    expectRefused("an installer with a predecessor to remove", root, Quoted(successor / "tarnwick-setup"));
    ExpectSampleInstalled(root);

    const fs::path own = dir / "own";
    layout(own, 65534);
    const Outcome ownInstall = Spawn(asNobody + Quoted(installer), own, answers);
    EXPECT_EQ(ownInstall.code, 0) << ownInstall.output;
    ExpectSampleInstalled(own);
}

// A second installer of the product, refused while the first one runs,
// leaves that one's log and the log before it as they are.
TEST_F(SetupProgram, ARefusedSecondInstallationLeavesTheLogsOfTheRunningOne)
{
    const fs::path logs = root / "home" / ".local" / "share" / "Tarnwick";
    WriteBytes(logs / "InstallerLog.txt", "the running installation's lines\n");
    WriteBytes(logs / "InstallerLog.old.txt", "the run before\n");
    platform::RunLock lock;
    ASSERT_TRUE(HoldTheProductLock(lock, root));
    const Outcome run
        = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                Answers(AnswersUpToTheInstallation("next key Return\nMSetupWindow click Exit\n")));
    EXPECT_EQ(run.code, ExitFailed) << run.output;
    EXPECT_TRUE(Contains(run.output, "\"Error\" \"Another installation of Tarnwick Sample is running.\""))
        << run.output;
    EXPECT_EQ(ReadBytes(logs / "InstallerLog.txt"), "the running installation's lines\n");
    EXPECT_EQ(ReadBytes(logs / "InstallerLog.old.txt"), "the run before\n");
    EXPECT_FALSE(fs::exists(MainPath(root) / "bin"));
}

// The sample's answers with another folder typed over the proposed one on
// the directory page, then the given ones.
std::string AnswersTypingTheFolder(const fs::path& proposed, const fs::path& typed, const std::string& then)
{
    std::string answers = AnswersUpToTheInstallation("");
    answers.erase(answers.rfind("MSetupWindow click Next\n"));
    answers += "MSetupWindow click destination\nMSetupWindow key End\n";
    for (size_t i = 0; i < proposed.string().size(); ++i)
        answers += "MSetupWindow key Back\n";
    return answers + "MSetupWindow type destination " + typed.string() + "\nMSetupWindow click Next\n" + then;
}

// One product, one installation: while it is installed, another folder is
// refused on the directory page, with nothing made there. A copy made anyway
// (the first folder moved aside meanwhile) holds the uninstall entry and the
// links: the first copy's uninstaller leaves them, the second's removes them,
// and neither shows an error.
TEST_F(SetupProgram, OneInstallationAtATimeAndEachUninstallerRemovesOnlyItsOwn)
{
    const fs::path setup = SampleBuild / "tarnwick-sample-setup";
    const fs::path first = MainPath(root);
    const fs::path second = root / "apps" / "Tarnwick Sample";
    const fs::path store = root / "var" / "lib" / "Tarnwick" / "Registry.xml";
    const fs::path links = root / "usr" / "local" / "share" / "applications" / "Tarnwick Sample";
    const fs::path desktopLink = root / "home" / "Desktop" / "Tarnwick Sample.desktop";
    fs::create_directories(desktopLink.parent_path());
    ASSERT_EQ(Spawn(Quoted(setup), root, Repository / "data" / "sample" / "answers.txt").code, 0);

    const Outcome refused
        = Spawn(Quoted(setup), root,
                Answers(AnswersTypingTheFolder(first, second,
                                               "next key Return\nMSetupWindow click Exit\nnext click Yes\n"
                                               "MSetupWindow click Exit\n")));
    EXPECT_EQ(refused.code, ExitAborted) << refused.output;
    EXPECT_TRUE(
        Contains(refused.output,
                 "\"Error\" \"Tarnwick Sample is already installed in \"" + first.string()
                     + "\". To install it in another folder, uninstall it first; to install it again, "
                       "keep that folder.\": key 13\n"))
        << refused.output;
    EXPECT_FALSE(fs::exists(root / "apps"));

    const fs::path aside = first.string() + " aside";
    fs::rename(first, aside);
    const Outcome copy = Spawn(Quoted(setup), root,
                               Answers(AnswersTypingTheFolder(first, second, "MSetupWindow click Exit\n")));
    ASSERT_EQ(copy.code, 0) << copy.output;
    fs::rename(aside, first);

    const std::string completed
        = "modal window \"uninstaller\" \"Uninstaller\": click Uninstall\n"
          "modal window \"0\" \"Information\" \"Uninstallation has been completed.\": "
          "key 13\n";
    const Outcome firstRemoved
        = Spawn(Quoted(first / "setup.exe"), root, Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(firstRemoved.code, 0) << firstRemoved.output;
    EXPECT_EQ(firstRemoved.output, completed);
    EXPECT_FALSE(fs::exists(first));
    EXPECT_TRUE(Contains(ReadBytes(store), "UninstallString"));
    for (const fs::path& link :
         {links / "Tarnwick Sample.desktop", links / "Uninstall Tarnwick Sample.desktop", desktopLink})
        EXPECT_TRUE(Contains(ReadBytes(link), second.string())) << link;
    EXPECT_TRUE(fs::exists(links / "Tarnwick Sample on the web.desktop"));

    const Outcome secondRemoved = Spawn(Quoted(second / "setup.exe"), root,
                                        Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(secondRemoved.code, 0) << secondRemoved.output;
    EXPECT_EQ(secondRemoved.output, completed);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_FALSE(Contains(ReadBytes(store), "UninstallString"));
    EXPECT_FALSE(fs::exists(links));
    EXPECT_FALSE(fs::exists(desktopLink));
}

// The user's own links at the start menu and the desktop (folders kept
// elsewhere) take the shortcuts, and the uninstallation takes them back.
TEST_F(SetupProgram, TheUsersOwnLinksAtTheStartMenuAndTheDesktopAreFollowed)
{
    const fs::path menu = root / "usr" / "local" / "share" / "applications";
    const fs::path desktop = root / "home" / "Desktop";
    fs::create_directories(root / "apps");
    fs::create_directories(root / "desk");
    fs::create_directories(menu.parent_path());
    fs::create_directories(desktop.parent_path());
    fs::create_directory_symlink(root / "apps", menu);
    fs::create_directory_symlink(root / "desk", desktop);
    const Outcome install = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                                  Repository / "data" / "sample" / "answers.txt");
    ASSERT_EQ(install.code, 0) << install.output;
    ExpectSampleInstalled(root);
    EXPECT_TRUE(fs::is_regular_file(root / "apps" / "Tarnwick Sample" / "Tarnwick Sample.desktop"));
    EXPECT_TRUE(fs::is_regular_file(root / "desk" / "Tarnwick Sample.desktop"));

    const Outcome uninstall = Spawn(Quoted(MainPath(root) / "setup.exe"), root,
                                    Answers("uninstaller click Uninstall\nnext key Return\n"));
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_TRUE(
        Contains(uninstall.output, "\"Information\" \"Uninstallation has been completed.\": key 13\n"))
        << uninstall.output;
    EXPECT_TRUE(fs::is_empty(root / "apps"));
    EXPECT_TRUE(fs::is_empty(root / "desk"));
    EXPECT_TRUE(fs::is_symlink(menu));
    EXPECT_TRUE(fs::is_symlink(desktop));
}

// Another user's link on the way to a folder the installer makes: the
// installation stops with the destinations' refusal (the program folder
// already on the directory page, which stays until the user leaves), and
// nothing lands where the link points.
TEST_F(SetupProgram, AnotherUsersLinkAboveAFolderOfTheInstallationTakesNothing)
{
    struct Case {
        const char* label;
        const char* linked; // below the sandbox root
        const char* refused; // the folder the box names
        const char* then; // the answers after the box
        int code;
    };
    const Case cases[] = {
        {"the shortcut folders", "usr/local/share", "usr/local/share/applications",
         "MSetupWindow click Exit\n", ExitFailed},
        {"the program folder", "opt", "opt/Tarnwick Sample",
         "MSetupWindow click Exit\nnext click Yes\nMSetupWindow click Exit\n", ExitAborted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        fs::create_directories((root / c.linked).parent_path());
        fs::create_directories(root / "elsewhere");
        fs::create_directory_symlink(root / "elsewhere", root / c.linked);
        ASSERT_EQ(lchown((root / c.linked).c_str(), 65534, 65534), 0);
        const Outcome run
            = Spawn(Quoted(SampleBuild / "tarnwick-sample-setup"), root,
                    Answers(AnswersUpToTheInstallation(std::string("next key Return\n") + c.then)));
        EXPECT_EQ(run.code, c.code) << run.output;
        EXPECT_TRUE(Contains(run.output,
                             "\"Error\" \"The destination folder \"" + (root / c.refused).string()
                                 + "\" is reached through another user's link.\": key 13\n"))
            << run.output;
        EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    }
}

// The installer that a test build configures by default trusts no committed
// key: an update signed with the sample's public secret is refused.
TEST_F(SetupProgram, TheDefaultInstallerRefusesAnUpdateSignedWithTheSampleKey)
{
    const std::string script = SampleRunInstallerScript();
    const fs::path sandbox = InstallWithTheReadmeCommand(script, root, dir / "unused");
    ASSERT_FALSE(sandbox.empty());
    const fs::path main = MainPath(sandbox);
    fs::remove(main / "setup.exe");
    fs::copy_file(DefaultInstaller, main / "setup.exe");
    fs::permissions(main / "setup.exe", fs::perms(0755));
    const std::string program = ReadBytes(main / "bin" / "tarnwick-sample");

    const Outcome update = Spawn(script + " update " + Quoted(sandbox), root, dir / "unused");
    EXPECT_TRUE(
        Contains(update.output, "\"Error\" \"The update could not be verified. Nothing was installed.\""))
        << update.output;
    EXPECT_EQ(ReadBytes(main / "bin" / "tarnwick-sample"), program);
    EXPECT_FALSE(fs::exists(main / "changes.txt"));
    EXPECT_FALSE(Contains(ReadBytes(main / "setup.state"), "2026-12-10")) << "the update was recorded";
    fs::remove_all(sandbox);
}

} // namespace
