// How the README's commands end: a signal at any moment, their installer and
// update server with them, and no process left that took a server's id.
#include "tests/setup/program/ReadmeCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace test;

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

// The process with the id given runs (neither gone nor a zombie).
bool IsRunning(pid_t pid)
{
    const std::string stat = ReadBytes("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(") ");
    return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] != 'Z';
}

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

} // namespace
