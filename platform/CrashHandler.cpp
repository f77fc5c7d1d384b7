/*
 * Catches hardware fault signals on an alternate stack, writes the text prepared for the signal to
 * standard error and exits at once. InstallCrashHandler fills the fixed tables the handler reads
 * before installing it; ThreadSignalStack gives other threads their own mapped stack.
 */
#include "platform/CrashHandler.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// Index i here is index i of the texts and of CrashSignal(i).
constexpr int Signals[CrashSignalCount] = {SIGSEGV, SIGFPE, SIGBUS, SIGILL};
constexpr size_t MaxText = 512;

// Written before the handler is installed and only read inside it.
char crashTexts[CrashSignalCount][MaxText];
size_t crashLengths[CrashSignalCount];
int crashExitCode = 255;
constexpr size_t SignalStackSize = 64 * 1024;
alignas(16) char alternateStack[SignalStackSize];

void WriteAll(const char* bytes, size_t count)
{
    while (count > 0) {
        // A failed or empty write gives up rather than loop forever; partial writes continue from
        // where they stopped.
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
    // _exit skips atexit handlers and stream flushing, which are not async-signal-safe.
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
        // A 600-byte text keeps 511 bytes plus the line feed, 512 in all.
        crashLengths[i] = n + 1;
    }
    crashExitCode = exitCode;

    stack_t stack = {};
    stack.ss_sp = alternateStack;
    stack.ss_size = SignalStackSize;
    sigaltstack(&stack, nullptr);

    struct sigaction action = {};
    action.sa_handler = OnCrash;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : Signals)
        sigaction(signal, &action, nullptr);
}

ThreadSignalStack::ThreadSignalStack()
{
    memory_ = mmap(nullptr, SignalStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory_ == MAP_FAILED) {
        memory_ = nullptr;
        return; // the thread runs on; only a fault of it would go unreported
    }
    stack_t stack = {};
    stack.ss_sp = memory_;
    stack.ss_size = SignalStackSize;
    sigaltstack(&stack, nullptr);
}

ThreadSignalStack::~ThreadSignalStack()
{
    if (!memory_)
        return;
    stack_t stack = {};
    // SS_DISABLE takes the stack off the thread before the memory is unmapped, so no signal lands
    // on freed pages.
    stack.ss_flags = SS_DISABLE;
    sigaltstack(&stack, nullptr);
    munmap(memory_, SignalStackSize);
}

} // namespace platform
