/*
 * Starts a program with posix_spawn, or with posix_spawnp when searching PATH. In the child, every
 * descriptor from 3 up is closed, and the working directory changes when one is given. The caller
 * then either waits for the child or leaves a detached thread to reap it. WaitForExit turns the
 * wait status into a single exit code.
 */
#include "platform/Process.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

bool WaitForExit(pid_t pid, int& exitCode)
{
    int status = 0;
    pid_t result;
    // A wait cut short by a signal is retried; any other failure returns false, with errno as
    // waitpid left it.
    do
        result = waitpid(pid, &status, 0);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        return false;
    // A child ended by a signal is mapped past 128, so one killed by signal 9 gives 137.
    if (WIFSIGNALED(status))
        exitCode = 128 + WTERMSIG(status);
    else
        exitCode = WEXITSTATUS(status);
    return true;
}

} // namespace

bool SpawnProcess(const std::string& file, const std::vector<std::string>& arguments, bool searchPath,
                  bool wait, int& exitCode, const std::string& directory)
{
    // The pointers borrow the strings' own storage, so arguments must outlive the spawn call; the
    // trailing null ends the vector as the spawn calls require.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    // Descriptors another library opened without close-on-exec must not reach the program either.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int result = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (result == 0 && !directory.empty())
        result = posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    if (result == 0)
        result = searchPath ? posix_spawnp(&pid, file.c_str(), &actions, nullptr, argv.data(), environ)
                            : posix_spawn(&pid, file.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        errno = result;
        return false;
    }
    exitCode = 0;
    if (wait)
        return WaitForExit(pid, exitCode);
    // The child is reaped when it ends; nobody asks for its code.
    std::thread([pid] {
        int ignored = 0;
        WaitForExit(pid, ignored);
    }).detach();
    return true;
}

} // namespace platform
