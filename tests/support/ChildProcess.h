#pragma once

#include "foundation/core/MException.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

// Runs work in a forked child process, for faults that end or change the
// whole process (kill -9, resource limits, another user). Returns the exit
// code (1 when work threw an MException), or 128 + the signal that ended it.
inline int InChild(const std::function<void()>& work)
{
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            work();
        } catch (const MException&) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace test
