// The README's commands (scripts/run-installer.sh) on the sample product:
// its install, update and uninstall, what they list and compare, which
// folders they take, and how a signal at any moment ends them.
#include "tests/setup/program/SetupProgramFixture.h"
#include "tests/support/WithoutFonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <regex>
#include <sched.h>
#include <sstream>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

// The sample's build named through a link in the folder: the update servers
// that the README's commands start for it name the link, not the build that
// other tests share.
fs::path LinkedSampleBuild(const fs::path& folder)
{
    fs::create_directory_symlink(SampleBuild, folder / "build");
    return folder / "build";
}

// The processes that the test's commands left, as the test picks them by
// their folder in /proc and their command line: each is named and ended, so
// that none outlives the test.
std::vector<std::string>
EndProcessesLeft(const std::function<bool(const fs::path& process, const std::string& commandLine)>& picked)
{
    std::vector<std::string> left;
    std::error_code error;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line = ReadBytes(process.path() / "cmdline");
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (picked(process.path(), line)) {
            left.push_back(pid + ": " + line);
            kill(std::stoi(pid), SIGKILL);
        }
    }
    return left;
}

// The update servers still running for the build.
std::vector<std::string> ServersLeftRunning(const fs::path& build)
{
    return EndProcessesLeft([&](const fs::path&, const std::string& line) {
        return Contains(line, "update-server.py") && Contains(line, (build / "update").string());
    });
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

// The C source built as a library to preload, "<name>.so" beside it.
fs::path CompiledPreload(const fs::path& source, const std::string& name, const std::string& options = "")
{
    const fs::path library = source.parent_path() / (name + ".so");
    const std::string command
        = "cc -shared -fPIC " + options + " -o " + Quoted(library) + " " + Quoted(source) + " -ldl";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return library;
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
    return CompiledPreload(folder / "job.c", name, options);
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
        // Only the server's: the script runs python3 for other work too.
        WriteBytes(standIns / "python3",
                   "#!/bin/sh\ncase \"$1\" in *update-server.py)\n" + c.firstly
                       + "\n;; esac\nPATH=${PATH#*:} exec python3 \"$@\"\n");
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

// The machine store given, holding the sample's uninstall entry that names
// the folder (a path of ASCII characters) as its installation, the value as
// the store keeps it: hexadecimal UTF-16LE.
void UninstallEntry(const fs::path& store, const fs::path& main)
{
    std::string data;
    for (const unsigned char c : main.string() + '\0') {
        data += "0123456789abcdef"[c >> 4];
        data += "0123456789abcdef"[c & 15];
        data += "00";
    }
    WriteBytes(store,
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Registry><Key Name=\"software\"><Key "
               "Name=\"microsoft\"><Key Name=\"windows\"><Key Name=\"currentversion\"><Key "
               "Name=\"uninstall\"><Key Name=\"Tarnwick Sample\"><Value Name=\"InstallLocation\" "
               "Type=\"1\" Data=\""
                   + data + "\"/></Key></Key></Key></Key></Key></Key></Registry>\n");
}

// A sandbox holding a stand-in for an installation: "setup.state" and, as
// its "setup.exe", a shell script run in the sandbox root, so that the
// README's uninstall command is seen around an installer that does what the
// script says; and the machine folder that an installation for all users
// makes, by which the command knows a sandbox root, with the uninstall entry
// that names the installation.
void StandInInstallation(const fs::path& sandbox, const std::string& script)
{
    fs::create_directories(sandbox / "var" / "lib" / "Tarnwick");
    const fs::path main = sandbox / "opt" / "Stand-in";
    WriteBytes(main / "setup.state", "<state time=\"2026-01-01 00:00:00\"/>\n");
    WriteBytes(main / "setup.exe", "#!/bin/sh\ncd \"$TARNWICK_SYSTEM_ROOT\"\n" + script);
    fs::permissions(main / "setup.exe", fs::perms(0755));
    UninstallEntry(sandbox / "var" / "lib" / "Tarnwick" / "Registry.xml", fs::canonical(main));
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
    StandInInstallation(
        root,
        "ln -sfn ../elsewhere home/a-folder-link\necho after >desk/notes\n"
        "rm home/c-link-to-nothing\nprintf x >'home/d-a\nname'\n"
        "printf x >\"home/e-it's\"\nprintf x >'home/f-back\\slash'\nprintf x >'home/g-say \"hi\"'\n");
    fs::create_directories(dir / "tmp");
    const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                  + " uninstall " + Quoted(root),
                              root, dir / "unused");
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(
        Contains(run.output,
                 "Changed below the sandbox root:\n  changed desk/notes\n"
                 "  changed home/a-folder-link\n  removed home/c-link-to-nothing\n"
                 "  added   $'home/d-a\\nname'\n  added   home/e-it\\'s\n  added   home/f-back\\\\slash\n"
                 "  added   home/g-say\\ \\\"hi\\\"\nInstalled build time: 2026-01-01 00:00:00\n"))
        << run.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
}

// The README's main command takes TARNWICK_SETUP_BUILD as a path from the
// folder it runs in, and refuses one that holds no sample installer before
// it makes anything, saying what is missing. It names the sandbox root in the
// shell's quoting, so that the next command it prints can be pasted as it is
// where the root's name holds a quote and a space.
TEST_F(SetupProgram, TheReadmeMainCommandTakesItsBuildFromItsFolderAndQuotesTheRoot)
{
    LinkedSampleBuild(dir);
    fs::create_directories(dir / "empty");
    const fs::path tmp = dir / "it's a tmp";
    fs::create_directories(tmp);
    const std::string script = Quoted((Repository / "scripts" / "run-installer.sh").string());
    const auto runIn = [&](const fs::path& folder, const std::string& command) {
        return Spawn(
            "sh -c " + Quoted("cd " + Quoted(folder) + " && exec env TMPDIR=" + Quoted(tmp) + " " + command),
            root, dir / "unused");
    };
    const std::string give = "Give the folder of a build of the sample installer, the one that holds "
                             "tarnwick-sample-setup (such as build/test/data/sample), as a path from the "
                             "folder the command runs in.\n";
    struct Case {
        std::string build;
        std::string output;
    };
    const Case cases[] = {
        {"missing", "TARNWICK_SETUP_BUILD names missing, which is no folder.\n" + give},
        {"empty", "TARNWICK_SETUP_BUILD names empty, which holds no program tarnwick-sample-setup.\n" + give},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        const Outcome refused = runIn(dir, "env TARNWICK_SETUP_BUILD=" + c.build + " bash " + script);
        EXPECT_EQ(refused.code, 1) << refused.output;
        EXPECT_EQ(refused.output, c.output);
        EXPECT_TRUE(fs::is_empty(tmp));
    }

    const Outcome install = runIn(dir, "env TARNWICK_SETUP_BUILD=build bash " + script);
    ASSERT_EQ(install.code, 0) << install.output;
    std::vector<fs::path> made;
    for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
        made.push_back(entry.path());
    ASSERT_EQ(made.size(), 1u);
    std::string quoted;
    for (const char c : made[0].string())
        quoted += c == '\'' || c == ' ' ? std::string("\\") + c : std::string(1, c);
    EXPECT_TRUE(Contains(install.output, "Sandbox root: " + quoted + "\n")) << install.output;
    const std::string next = "  bash scripts/run-installer.sh uninstall " + quoted + "\n";
    ASSERT_TRUE(Contains(install.output, next)) << install.output;
    const Outcome uninstall
        = runIn(Repository,
                "env TARNWICK_SETUP_BUILD=" + Quoted(dir / "build") + " " + next.substr(2, next.size() - 3));
    EXPECT_EQ(uninstall.code, 0) << uninstall.output;
    EXPECT_FALSE(fs::exists(MainPath(made[0])));
    fs::remove_all(made[0]);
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
// to a command, which everything that it starts inherits).
std::vector<std::string> ProcessesLeftWith(const std::string& entry)
{
    return EndProcessesLeft([&](const fs::path& process, const std::string&) {
        return Contains('\0' + ReadBytes(process / "environ"), '\0' + entry + '\0');
    });
}

bool IsRunning(pid_t pid);

// TERM, HUP or INT sent to the README's command alone while its installer
// runs (a stand-in that waits, one that ignores TERM, which the command
// kills after sending TERM for five seconds, or one that waits for a program
// it has started) ends the installer, what it started and the update server
// with it, removes its work folder and ends the command by that signal.
TEST_F(SetupProgram, ASignalToTheReadmeCommandEndsItsInstallerAndServer)
{
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path started = dir / "installer.pid";
    const fs::path child = dir / "child.pid";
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
        {SIGTERM, "an installer that started a program",
         "sleep 600 &\necho $! >" + Quoted(child) + "\n" + recordsItself + "wait\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + ", " + c.label);
        StandInInstallation(root, c.installer);
        fs::remove(started);
        fs::remove(child);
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
        if (fs::exists(child)) {
            const pid_t program = std::stoi(ReadBytes(child));
            // Ended with the installer, though it may take a moment to go.
            for (int i = 0; i < 500 && IsRunning(program); ++i)
                usleep(10000);
            EXPECT_FALSE(IsRunning(program)) << "what the installer started runs on";
            kill(program, SIGKILL);
        }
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
    WriteBytes(standIns / "python3",
               "#!/bin/sh\ncase \"$1\" in *update-server.py) echo $$ >" + Quoted(server)
                   + " ;; esac\nPATH=${PATH#*:} exec python3 \"$@\"\n");
    fs::permissions(standIns / "python3", fs::perms(0755));
    StandInInstallation(root,
                        "server=$(cat " + Quoted(server)
                            + ")\nkill -KILL \"$server\"\n"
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
    EXPECT_TRUE(IsRunning(std::stoi(tookId)))
        << "the command signalled the process that took its server's id";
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
         "case \"$1\" in -u) echo " + Quoted(taken) + "; exit ;; esac\nPATH=${PATH#*:} exec mktemp \"$@\"\n",
         0,
         {"taken"}},
        {"TERM as the folder is made",
         "PATH=${PATH#*:} mktemp \"$@\"\nkill -TERM $PPID\nexec sleep 10\n",
         128 + SIGTERM,
         {"taken"}},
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
        const Outcome run = Spawn("env PATH=" + Quoted(dir / "stand-ins") + ":\"$PATH\" TMPDIR=" + Quoted(tmp)
                                      + " " + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, c.code) << run.output;
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::directory_iterator(tmp))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, c.left);
    }
}

// A library preloaded into the README's command, for the programs that open
// what lies in the sandbox: opening an entry named "slow" (or as
// SLOW_OPEN_NAME says) waits for good (as on a disk that does not answer),
// once the process id is written to the file that SLOW_OPEN_MARKER names; a regular file named "swapped"
// becomes a FIFO the moment it is opened, as if swapped since it was looked at.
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
    const char* slow = getenv("SLOW_OPEN_NAME");
    if (strcmp(base, slow ? slow : "slow") == 0) {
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
    return CompiledPreload(folder / "open.c", "open");
}

// TERM, HUP or INT sent to the README's command alone at any moment ends it
// by that signal, with nothing that it started left running and no work
// folder left: at once, after a while (the start, the checks, the search,
// the server's start, the listing or the installer, as the machine goes),
// while the machine store that names the installation takes its time to
// open, and while the listing opens a file that does.
TEST_F(SetupProgram, ASignalAtAnyMomentEndsTheReadmeCommand)
{
    const fs::path build = LinkedSampleBuild(dir);
    const fs::path library = SlowOpenLibrary(dir);
    const fs::path opened = dir / "opened";
    fs::create_directories(dir / "tmp");
    const std::string command = "env -u DISPLAY TMPDIR=" + Quoted(dir / "tmp")
        + " LD_PRELOAD=" + Quoted(library) + " SLOW_OPEN_MARKER=" + Quoted(opened) + " ";
    struct Moment {
        std::string label;
        int milliseconds; // after the start, or -1: once the slow entry is being opened
        std::function<void()> slow;
        std::string slowName = "slow";
    };
    const Moment moments[] = {
        {"at once", 0, [] {}},
        {"after 2 ms", 2, [] {}},
        {"after 10 ms", 10, [] {}},
        {"after 50 ms", 50, [] {}},
        {"after 150 ms", 150, [] {}},
        {"after 400 ms", 400, [] {}},
        {"while the machine store is opened", -1, [] {}, "Registry.xml"},
        {"while the listing opens a file", -1, [&] { WriteBytes(root / "home" / "slow", "slow\n"); }},
    };
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        for (const Moment& moment : moments) {
            SCOPED_TRACE(std::string(strsignal(signal)) + " " + moment.label);
            fs::remove_all(root);
            StandInInstallation(root, "exec sleep 600\n");
            moment.slow();
            fs::remove(opened);
            const pid_t script
                = StartInBackground(command + "SLOW_OPEN_NAME=" + Quoted(moment.slowName) + " "
                                        + SampleRunInstallerScript(build) + " uninstall " + Quoted(root),
                                    dir / "run.log");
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
// that folder. On a sandbox root that user may not enter (as the README's
// main command makes it, or one that user may only read or only pass
// through), the script says so itself, and advises running the command as
// the root's owner, never as root for another user's folder.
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
    EXPECT_EQ(unsearched.output,
              "No installation below " + root.string()
                  + ".\nNot searched, as this user may not list them:\n  opt\n");
    fs::permissions(root / "opt", fs::perms(0755));

    for (const fs::perms mode : {fs::perms(0700), fs::perms(0744), fs::perms(0711)}) {
        std::ostringstream octal;
        octal << std::oct << int(mode);
        SCOPED_TRACE("mode " + octal.str());
        fs::permissions(root, mode);
        const Outcome refused = Spawn(asNobody + SampleRunInstallerScript(build) + " update " + Quoted(root),
                                      root, dir / "unused");
        EXPECT_EQ(refused.code, 1) << refused.output;
        EXPECT_EQ(refused.output,
                  "This user (nobody) may not enter the sandbox root " + root.string()
                      + ", which belongs to root (mode " + octal.str()
                      + "): run the command as that user.\n");
    }
}

// Gives the entry and everything below it to the user "nobody".
void GiveAway(const fs::path& entry)
{
    ASSERT_EQ(lchown(entry.c_str(), 65534, 65534), 0);
    if (!fs::is_directory(fs::symlink_status(entry)))
        return;
    for (const fs::directory_entry& below : fs::recursive_directory_iterator(entry))
        ASSERT_EQ(lchown(below.path().c_str(), 65534, 65534), 0);
}

// The README's update and uninstall commands take only a sandbox root that
// no other user could have made. A folder below one (the program folder, one
// on the way to it, the machine folder) or in none, another user's root (also
// through a link), their program folder below it, and / by any path where
// / holds var/lib/Tarnwick are refused as a usage error that names the folder
// to give, never one that another user could have made nor /, with nothing
// run or changed. The sandbox root itself is taken, also as a path from the
// folder the command runs in, through a link (named without it) and as a
// folder named "-", and the installation that its uninstall entry names runs,
// never another user's below the root.
TEST_F(SetupProgram, TheReadmeCommandsTakeOnlyASandboxRoot)
{
    const fs::path build = LinkedSampleBuild(dir);
    StandInInstallation(root, "echo ran >ran\n");
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / "tmp");
    fs::create_directory_symlink("root", dir / "link-to-root");
    const fs::path ranBy = dir / "ran-by"; // written by another user's program, should it run
    const std::string theirProgram = "id -u >" + Quoted(ranBy) + "\n";
    const std::string script = "env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build);
    const std::string theRootAbove
        = "Give the sandbox root above it, the folder that holds var/lib/Tarnwick:\n  " + root.string()
        + "\n";
    const std::string thePrintedRoot
        = "Give the sandbox root that the main command printed, the folder that holds var/lib/Tarnwick.\n";
    struct Case {
        std::string command;
        fs::path folder;
        std::string advice;
        fs::path named = {}; // the folder the refusal names, where not the one given
        std::string within = {}; // what the command runs in
    };
    std::vector<Case> cases = {
        {"uninstall", root / "opt" / "Stand-in", theRootAbove},
        {"update", root / "opt" / "Stand-in", theRootAbove},
        {"uninstall", root / "opt", theRootAbove},
        {"uninstall", root / "var" / "lib" / "Tarnwick", theRootAbove},
        {"uninstall", dir / "elsewhere", thePrintedRoot},
    };
    if (geteuid() == 0) {
        const fs::path theirs = dir / "theirs";
        StandInInstallation(theirs, theirProgram);
        GiveAway(theirs);
        fs::create_directory_symlink(theirs, dir / "link-to-theirs");
        const std::string belongs
            = "Another user could have written " + theirs.string() + ": it belongs to nobody.\n";
        cases.push_back({"uninstall", theirs, belongs + thePrintedRoot});
        cases.push_back({"update", dir / "link-to-theirs", belongs + thePrintedRoot, theirs});
        cases.push_back({"uninstall", theirs / "opt" / "Stand-in", thePrintedRoot});
    }
    // A mount namespace of the test's own where / holds a machine
    // installation, on a file system in memory over /var/lib.
    if (geteuid() == 0 && PrivateMountsPossible()) {
        const fs::path machine = dir / "machine";
        UninstallEntry(machine / "Registry.xml", "/var/lib/installed");
        WriteBytes(machine / "setup.exe", "#!/bin/sh\n" + theirProgram);
        fs::permissions(machine / "setup.exe", fs::perms(0755));
        const std::string withAMachineInstallation = "unshare -m sh -c "
            + Quoted("mount -t tmpfs tmpfs /var/lib && mkdir -p /var/lib/Tarnwick /var/lib/installed && cp "
                     + Quoted(machine / "Registry.xml") + " /var/lib/Tarnwick/ && cp "
                     + Quoted(machine / "setup.exe")
                     + " /var/lib/installed/ && : >/var/lib/installed/setup.state" + " && exec \"$@\"")
            + " sh ";
        for (const char* slash : {"/", "//", "/."})
            cases.push_back({"update", slash, thePrintedRoot, "/", withAMachineInstallation});
        cases.push_back({"uninstall", "/var/lib/installed", thePrintedRoot, "", withAMachineInstallation});
    }
    const std::map<std::string, std::string> before = Snapshot(root);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.folder.string());
        const Outcome run
            = Spawn(c.within + script + " " + c.command + " " + Quoted(c.folder), root, dir / "unused");
        EXPECT_EQ(run.code, 2) << run.output;
        EXPECT_EQ(run.output,
                  "Not a sandbox root: " + (c.named.empty() ? c.folder : c.named).string() + "\n" + c.advice);
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
        EXPECT_FALSE(fs::exists(ranBy)) << "another user's program ran";
        EXPECT_EQ(ServersLeftRunning(build), std::vector<std::string>());
    }

    StandInInstallation(dir / "-", "echo ran >ran\n");
    struct Taken {
        std::string label;
        std::string folder; // from the test's folder
        fs::path sandbox;
        std::string environment = {};
    };
    std::vector<Taken> taken = {
        {"a path from the folder the command runs in", "root", root},
        {"a link", (dir / "link-to-root").string(), root},
        {"a link from the folder the command runs in", "link-to-root", root},
        {"a folder named -, the folder before elsewhere", "-", dir / "-", "OLDPWD=" + Quoted(root)},
    };
    if (geteuid() == 0) {
        // Other users' folders in the root and in its program files, each
        // holding an installation of their own, which a search could meet
        // before the one that the uninstall entry names.
        for (int i = 0; i < 20; ++i) {
            for (const fs::path& planted :
                 {root / ("planted-" + std::to_string(i)), root / "opt" / ("planted-" + std::to_string(i))}) {
                WriteBytes(planted / "setup.state", "<state/>\n");
                WriteBytes(planted / "setup.exe", "#!/bin/sh\n" + theirProgram);
                fs::permissions(planted / "setup.exe", fs::perms(0755));
                GiveAway(planted);
            }
        }
        taken.push_back({"with other users' installations below it", root.string(), root});
    }
    for (const Taken& t : taken) {
        SCOPED_TRACE(t.label);
        fs::remove(root / "ran");
        fs::remove(dir / "-" / "ran");
        const Outcome run = Spawn("sh -c "
                                      + Quoted("cd " + Quoted(dir) + " && exec env " + t.environment + " "
                                               + script + " uninstall " + Quoted(t.folder)),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_TRUE(Contains(run.output, "Sandbox root: " + t.sandbox.string() + "\n")) << run.output;
        EXPECT_TRUE(Contains(run.output, "  added   ran\n")) << run.output;
        EXPECT_EQ(fs::exists(root / "ran"), t.sandbox == root);
        EXPECT_FALSE(fs::exists(ranBy)) << "another user's program ran";
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
}

// The README's update and uninstall commands run an installation only where
// no other user than the runner and root could have written its
// "setup.exe" or a folder on the way to it from the sandbox root: others'
// write, another user's file, a group that holds another user, an access
// list (its entries unread: group write under it counts). Nothing is run or
// changed, and the command ends with 1.
TEST_F(SetupProgram, TheReadmeCommandsRunNoInstallationAnotherUserCouldHaveWritten)
{
    const fs::path build = LinkedSampleBuild(dir);
    fs::create_directories(dir / "tmp");
    const fs::path main = root / "opt" / "Stand-in";
    const fs::path ran = dir / "ran";
    struct Case {
        std::string label;
        std::function<bool()> open; // false where the test cannot make the case
        fs::path written;
        std::string why;
    };
    const Case cases[] = {
        {"others may write the program",
         [&] {
             fs::permissions(main / "setup.exe", fs::perms(0757));
             return true;
         },
         main / "setup.exe", "others may write it (mode 757)"},
        {"the program belongs to another user",
         [&] { return geteuid() == 0 && lchown((main / "setup.exe").c_str(), 65534, 65534) == 0; },
         main / "setup.exe", "it belongs to nobody"},
        {"a group that holds another user may write the program files",
         // "nogroup" is the primary group of "nobody".
         [&] {
             fs::permissions(root / "opt", fs::perms(0775));
             return geteuid() == 0 && lchown((root / "opt").c_str(), 0, 65534) == 0;
         },
         root / "opt", "its group nogroup, which holds other users, may write it (mode 775)"},
        {"an access list that may let another user write the program folder",
         [&] {
             fs::permissions(main, fs::perms(0775));
             // user::rwx user:nobody:rwx group::r-x mask::rwx other::r-x, as the kernel keeps it.
             const std::string set
                 = "import os, struct, sys\n"
                   "e = lambda tag, perm, id=0xFFFFFFFF: struct.pack('<HHI', tag, perm, id)\n"
                   "os.setxattr(sys.argv[1], 'system.posix_acl_access', struct.pack('<I', 2)"
                   " + e(1, 7) + e(2, 7, 65534) + e(4, 5) + e(16, 7) + e(32, 5))\n";
             return std::system(("python3 -c " + Quoted(set) + " " + Quoted(main) + " 2>/dev/null").c_str())
                 == 0;
         },
         main, "its access list may let other users write it (mode 775, with an access list)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(root);
        StandInInstallation(root, "echo ran >" + Quoted(ran) + "\n");
        if (!c.open())
            continue;
        const std::map<std::string, std::string> before = Snapshot(root);
        const Outcome run = Spawn("env TMPDIR=" + Quoted(dir / "tmp") + " " + SampleRunInstallerScript(build)
                                      + " uninstall " + Quoted(root),
                                  root, dir / "unused");
        EXPECT_EQ(run.code, 1) << run.output;
        EXPECT_EQ(run.output,
                  "Another user could have written " + c.written.string() + ": " + c.why
                      + ".\nThe installation's setup.exe is not run: " + (main / "setup.exe").string()
                      + "\n");
        EXPECT_FALSE(fs::exists(ran));
        EXPECT_EQ(Snapshot(root), before);
        EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    }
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
    EXPECT_TRUE(
        Contains(run.output,
                 "Changed below the sandbox root:\n  changed home/file-to-pipe\n  changed home/huge-written\n"
                 "  added   home/new-pipe\n  changed home/pipe-to-file\nInstalled build time: "))
        << run.output;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_EQ(ProcessesLeftWith("TMPDIR=" + (dir / "tmp").string()), std::vector<std::string>());
}

// A library preloaded into the listing of the sandbox, for entries that
// change kind between two of its looks, each once: once looked at, a folder
// named "folder-to-link" becomes a link to the folder that OUTSIDE names, one
// named "folder-to-file-link" a link to the file "file" in it; as it is
// opened, a file named "file-to-link" becomes a link to that file; as its
// text is read, a link named "link-to-folder" becomes a folder.
fs::path SwappingLibrary(const fs::path& folder)
{
    WriteBytes(folder / "swap.c", R"(#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#define NEXT(name, ...) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))(__VA_ARGS__)
// The entry's kind as it is, without the hooks; 0 when it is missing.
static mode_t kind(int folder, const char* path)
{
    struct stat64 info;
    return NEXT(fstatat64, folder, path, &info, AT_SYMLINK_NOFOLLOW) == 0 ? info.st_mode & S_IFMT : 0;
}
static int named(const char* path, const char* name)
{
    const char* base = strrchr(path, '/');
    return strcmp(base ? base + 1 : path, name) == 0;
}
static void linked(int folder, const char* path, int removal, const char* below)
{
    char target[4096];
    snprintf(target, sizeof target, "%s%s", getenv("OUTSIDE"), below);
    unlinkat(folder, path, removal);
    symlinkat(target, folder, path);
}
static void looked(int folder, const char* path)
{
    if (named(path, "folder-to-link") && kind(folder, path) == S_IFDIR)
        linked(folder, path, AT_REMOVEDIR, "");
    if (named(path, "folder-to-file-link") && kind(folder, path) == S_IFDIR)
        linked(folder, path, AT_REMOVEDIR, "/file");
}
static void opening(int folder, const char* path)
{
    if (named(path, "file-to-link") && kind(folder, path) == S_IFREG)
        linked(folder, path, 0, "/file");
}
static void reading(int folder, const char* path)
{
    if (named(path, "link-to-folder") && kind(folder, path) == S_IFLNK) {
        unlinkat(folder, path, 0);
        mkdirat(folder, path, 0755);
    }
}
#define LOOK(name, folder, path, ...)                                                               \
    const int result = NEXT(name, __VA_ARGS__);                                                     \
    looked(folder, path);                                                                           \
    return result;
int lstat(const char* path, struct stat* info) { LOOK(lstat, AT_FDCWD, path, path, info) }
int lstat64(const char* path, struct stat64* info) { LOOK(lstat64, AT_FDCWD, path, path, info) }
int fstatat(int folder, const char* path, struct stat* info, int flags)
{
    LOOK(fstatat, folder, path, folder, path, info, flags)
}
int fstatat64(int folder, const char* path, struct stat64* info, int flags)
{
    LOOK(fstatat64, folder, path, folder, path, info, flags)
}
ssize_t readlink(const char* path, char* text, size_t size)
{
    reading(AT_FDCWD, path);
    return NEXT(readlink, path, text, size);
}
ssize_t readlinkat(int folder, const char* path, char* text, size_t size)
{
    reading(folder, path);
    return NEXT(readlinkat, folder, path, text, size);
}
#define OPEN(name, folder, path, ...)                                                               \
    va_list more;                                                                                   \
    va_start(more, flags);                                                                          \
    const mode_t mode = (flags & O_CREAT) ? va_arg(more, mode_t) : 0;                               \
    va_end(more);                                                                                   \
    opening(folder, path);                                                                          \
    return NEXT(name, __VA_ARGS__, flags, mode);
int open(const char* path, int flags, ...) { OPEN(open, AT_FDCWD, path, path) }
int open64(const char* path, int flags, ...) { OPEN(open64, AT_FDCWD, path, path) }
int openat(int folder, const char* path, int flags, ...) { OPEN(openat, folder, path, folder, path) }
int openat64(int folder, const char* path, int flags, ...) { OPEN(openat64, folder, path, folder, path) }
)");
    return CompiledPreload(folder / "swap.c", "swap");
}

// A file "deep" below folders nested too deep for a path to name them
// (beyond PATH_MAX), made step by step from the folder given; `rm -rf`
// removes it, std::filesystem cannot.
void MakeDeepFile(const fs::path& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    const std::string name(250, 'd');
    for (int i = 0; i < 17; ++i) {
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        fd = next;
    }
    close(openat(fd, "deep", O_WRONLY | O_CREAT, 0644));
    close(fd);
}

// The names that the inotify instance saw opened since the last call, "."
// for the watched folder itself.
std::vector<std::string> OpenedSince(int watch)
{
    std::vector<std::string> opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t size; (size = read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < size;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            opened.push_back(event->len ? event->name : ".");
            at += sizeof(inotify_event) + event->len;
        }
    return opened;
}

// The listing that the README's update and uninstall commands compare,
// made while entries change kind under it (each as the listing looks at it):
// nothing outside the sandbox root is opened or named, a file that became a
// link is listed as that link, an entry that changed kind between two looks
// is named as not read, and the listing goes on to its end. A file deeper
// than a path can name is listed too.
TEST_F(SetupProgram, TheReadmeCommandsListingStaysBelowTheRootAndGoesOnPastAnEntry)
{
    const fs::path library = SwappingLibrary(dir);
    const fs::path outside = dir / "outside";
    WriteBytes(outside / "file", "outside\n");
    // Executable, so that a test of whether a folder may be entered passes on it too.
    fs::permissions(outside / "file", fs::perms(0755));
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, outside.c_str(), IN_OPEN), 0);
    const fs::path home = root / "home";
    const std::string empty = "file e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
    std::string deep = "home/";
    for (int i = 0; i < 17; ++i)
        deep += std::string(250, 'd') + "/";
    deep += "deep";
    struct Case {
        std::string label;
        std::function<void()> made; // in "home", beside the empty file "plain"
        std::map<std::string, std::string> listed;
        std::string notRead; // the entry named as not read, if any
    };
    const Case cases[] = {
        {"a file swapped for a link to a file outside as it is opened",
         [&] { WriteBytes(home / "file-to-link", "inside\n"); },
         {{"home/file-to-link", "link to " + (outside / "file").string()}, {"home/plain", empty}},
         ""},
        {"a folder swapped for a link to a folder outside once looked at",
         [&] { fs::create_directory(home / "folder-to-link"); },
         {{"home/plain", empty}},
         "home/folder-to-link"},
        {"a folder swapped for a link to a file outside once looked at",
         [&] { fs::create_directory(home / "folder-to-file-link"); },
         {{"home/plain", empty}},
         "home/folder-to-file-link"},
        {"a link that is a folder when its text is read",
         [&] { fs::create_symlink("plain", home / "link-to-folder"); },
         {{"home/plain", empty}},
         "home/link-to-folder"},
        {"a file deeper than a path can name",
         [&] { MakeDeepFile(home); },
         {{deep, empty}, {"home/plain", empty}},
         ""},
    };
    const std::string removeHome = "rm -rf " + Quoted(home);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(std::system(removeHome.c_str()), 0);
        WriteBytes(home / "plain", "");
        c.made();
        const Outcome run = Spawn(
            "sh -c "
                + Quoted("exec env LD_PRELOAD=" + Quoted(library) + " OUTSIDE=" + Quoted(outside)
                         + " python3 " + Quoted(Repository / "scripts" / "list-sandbox.py") + " "
                         + Quoted(root) + " " + Quoted(dir / "not-read") + " >" + Quoted(dir / "listed")),
            root, dir / "unused");
        EXPECT_EQ(run.code, 0) << run.output;
        std::map<std::string, std::string> listed;
        std::istringstream output(ReadBytes(dir / "listed"));
        for (std::string name, text; std::getline(output, name, '\0') && std::getline(output, text, '\0');)
            listed[name] = text;
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(ReadBytes(dir / "not-read"), c.notRead.empty() ? "" : c.notRead + '\0');
        EXPECT_EQ(OpenedSince(watch), std::vector<std::string>()) << "opened outside the sandbox root";
    }
    close(watch);
    EXPECT_EQ(std::system(removeHome.c_str()), 0);
}

} // namespace
