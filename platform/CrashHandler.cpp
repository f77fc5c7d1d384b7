#include "platform/CrashHandler.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform {

namespace {

constexpr int Signals[CrashSignalCount] = {SIGSEGV, SIGFPE, SIGBUS, SIGILL};
constexpr size_t MaxText = 512;

// Written before the handler is installed and only read inside it.
char crashTexts[CrashSignalCount][MaxText];
size_t crashLengths[CrashSignalCount];
int crashExitCode = 255;
alignas(16) char alternateStack[64 * 1024];

void WriteAll(const char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t n = write(STDERR_FILENO, bytes, count);
        if (n <= 0)
            return;
        bytes += n;
        count -= size_t(n);
    }
}

void OnCrash(int signal)
{
    for (int i = 0; i < CrashSignalCount; ++i)
        if (Signals[i] == signal)
            WriteAll(crashTexts[i], crashLengths[i]);
    _exit(crashExitCode);
}

} // namespace

int CrashSignal(int index) { return Signals[index]; }

void InstallCrashHandler(const std::string (&texts)[CrashSignalCount], int exitCode)
{
    for (int i = 0; i < CrashSignalCount; ++i) {
        // One byte is kept for the line feed.
        const size_t n = std::min(texts[i].size(), MaxText - 1);
        std::memcpy(crashTexts[i], texts[i].data(), n);
        crashTexts[i][n] = '\n';
        crashLengths[i] = n + 1;
    }
    crashExitCode = exitCode;

    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = OnCrash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : Signals)
        sigaction(signal, &action, nullptr);
}

} // namespace platform
