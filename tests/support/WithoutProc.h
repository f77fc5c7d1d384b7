#pragma once

#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test {

// Runs work in a forked child that has a mount namespace of its own in which
// /proc is not mounted, as in a minimal container (the system's /proc stays
// mounted for every other process), and returns the text work returned, or
// what ended the child. Nothing when the namespace cannot be made here: only
// the administrator may, where the system permits it.
inline std::optional<std::string> InChildWithoutProc(const std::function<std::string()>& work)
{
    int channel[2];
    if (pipe(channel) != 0)
        return "no pipe to a child";
    const pid_t pid = fork();
    if (pid < 0) {
        close(channel[0]);
        close(channel[1]);
        return "no child process";
    }
    if (pid == 0) {
        close(channel[0]);
        // Private mounts: the lazy unmount is not passed on to the system's namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || umount2("/proc", MNT_DETACH) != 0)
            _exit(2);
        const std::string text = work();
        _exit(write(channel[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
    }
    close(channel[1]);
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = read(channel[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(n));
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child ended with status " + std::to_string(status);
    return text;
}

} // namespace test
