#pragma once

#include "foundation/core/MException.h"

#include <cstddef>
#include <fstream>
#include <functional>
#include <sys/resource.h>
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

// Limits this process (a forked child) to the address space it holds now and
// headroom more, so that any larger allocation fails. Counted from what is
// held, as AddressSanitizer holds terabytes of reserved shadow. False when
// the limit could not be set.
inline bool LimitAddressSpace(size_t headroom)
{
    std::ifstream statm("/proc/self/statm");
    unsigned long long pages = 0;
    statm >> pages;
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + rlim_t(headroom);
    const rlimit room {limit, limit};
    return pages != 0 && setrlimit(RLIMIT_AS, &room) == 0;
}

} // namespace test
