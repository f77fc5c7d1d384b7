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
    do
        result = waitpid(pid, &status, 0);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        return false;
    if (WIFSIGNALED(status))
        exitCode = 128 + WTERMSIG(status);
    else
        exitCode = WEXITSTATUS(status);
    return true;
}

} // namespace

bool SpawnProcess(const std::string& file, const std::vector<std::string>& arguments, bool searchPath,
                  bool wait, int& exitCode)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    const int result = searchPath ? posix_spawnp(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ)
                                  : posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv.data(), environ);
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
