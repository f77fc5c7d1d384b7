#pragma once

#include <string>

namespace platform {

// The hardware faults a crash handler catches: SIGSEGV, SIGFPE, SIGBUS, SIGILL.
inline constexpr int CrashSignalCount = 4;
int CrashSignal(int index);

// Installs a handler for the hardware faults that writes the text prepared for
// the signal (texts[i] for CrashSignal(i)), and a line feed, to standard error
// and ends the process at once with exitCode. The texts are copied now: the
// handler itself only calls async-signal-safe functions. It runs on a stack of
// its own, so a stack overflow is reported too.
void InstallCrashHandler(const std::string (&texts)[CrashSignalCount], int exitCode);

// Gives the calling thread a signal stack of its own while the object lives,
// so that the crash handler can report a stack overflow of that thread too.
// Every thread the framework starts holds one.
class ThreadSignalStack {
public:
    ThreadSignalStack();
    ~ThreadSignalStack();
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;

private:
    void* memory_ = nullptr;
};

} // namespace platform
