#pragma once

#include "platform/Sync.h"

#include <cstdint>
#include <mutex>

// A lock behind the framework's small locking interface. Time-outs are in
// milliseconds: -1 waits without limit, 0 tries once. Lock returns 0 when the
// lock was acquired and 1 when it was not.
class MSynchronizer {
public:
    virtual int32_t Lock(int32_t timeout) = 0;
    virtual void Unlock() = 0;

protected:
    MSynchronizer() = default;
    MSynchronizer(const MSynchronizer&) = default;
    MSynchronizer& operator=(const MSynchronizer&) = default;
    // Synchronizers are owned by their concrete type, never through this interface.
    ~MSynchronizer() = default;
};

// The critical section: re-entrant for its owning thread. A time-out t > 0 is a
// count of 1 ms polls (t + 1 tries), not a measured time; t < -1 fails at once.
class MLock final : public MSynchronizer {
public:
    MLock() = default;
    // A copy is a new, independent, unlocked lock.
    MLock(const MLock&) : MSynchronizer() {}
    MLock& operator=(const MLock&) { return *this; }

    int32_t Lock(int32_t timeout = -1) override;
    void Unlock() override;

private:
    std::recursive_mutex mutex_;
};

// A re-entrant mutex; one whose owner ended while holding it counts as acquired.
class MMutex final : public MSynchronizer {
public:
    MMutex() = default;

    int32_t Lock(int32_t timeout = -1) override;
    void Unlock() override;

private:
    platform::Mutex mutex_;
};

// A counting semaphore that starts at 0; Unlock releases one count.
class MSemaphore final : public MSynchronizer {
public:
    MSemaphore() : semaphore_(0) {}

    int32_t Lock(int32_t timeout = -1) override;
    void Unlock() override;

private:
    platform::Semaphore semaphore_;
};

// Holds a synchronizer for the lifetime of a block.
class MLocker {
public:
    // Waits without limit; a null synchronizer locks nothing.
    explicit MLocker(MSynchronizer* synchronizer);
    // Throws "Could not acquire lock." when the time-out passes; null locks nothing.
    MLocker(MSynchronizer* synchronizer, int32_t timeout);
    ~MLocker() { Unlock(); }
    MLocker(const MLocker&) = delete;
    MLocker& operator=(const MLocker&) = delete;

    // Leaves the protected region before the end of the block.
    void Unlock();

private:
    MSynchronizer* held_ = nullptr;
};

// A flag read and written under its own lock.
class MLockedFlag {
public:
    bool Get();
    void Set(bool value);

private:
    bool value_ = false;
    MLock lock_;
};
