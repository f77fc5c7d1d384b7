#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// Time-outs are in milliseconds: -1 waits without limit, 0 tries once, any
// other negative value fails at once.
constexpr int32_t WaitForever = -1;

// A re-entrant mutex that survives its owner: when the owning thread ends
// while holding it, the next Lock takes it over and succeeds.
class Mutex {
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // False when the system could not create the mutex.
    bool IsValid() const { return impl_ != nullptr; }
    bool Lock(int32_t timeout);
    void Unlock();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A counting semaphore owned by no thread.
class Semaphore {
public:
    explicit Semaphore(uint32_t initialCount);
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    bool IsValid() const { return impl_ != nullptr; }
    bool Wait(int32_t timeout);
    // False when the count is at its maximum (0x7FFFFFFF).
    bool Post();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A thread-local slot: one pointer-sized word per thread, 0 until the thread stores one.
class ThreadLocalSlot {
public:
    ThreadLocalSlot();
    ~ThreadLocalSlot();
    ThreadLocalSlot(const ThreadLocalSlot&) = delete;
    ThreadLocalSlot& operator=(const ThreadLocalSlot&) = delete;

    // False when the system has no slot left.
    bool IsValid() const { return valid_; }
    uintptr_t Get() const;
    void Set(uintptr_t value);

private:
    unsigned key_ = 0;
    bool valid_ = false;
};

} // namespace platform
