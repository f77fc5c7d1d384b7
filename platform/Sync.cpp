/*
 * Builds a recursive, robust mutex, a counting semaphore and a thread-local slot on pthreads and
 * POSIX semaphores. Each object keeps an Impl pointer or a flag that stays empty when the system
 * refuses to create it; its calls then do nothing or report failure. Timed waits use an absolute
 * deadline on the monotonic clock from DeadlineAfter, so changes to the wall clock do not stretch
 * them.
 */
#include "platform/Sync.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>

namespace platform {

namespace {

// Adds the milliseconds and carries any nanosecond overflow: 1500 ms at 0.8 s past a whole second
// gives 1.3e9 nanoseconds, which becomes one more second and 0.3e9.
timespec DeadlineAfter(int32_t milliseconds)
{
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

} // namespace

struct Mutex::Impl {
    pthread_mutex_t mutex;
};

Mutex::Mutex()
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0)
        return;
    auto impl = std::make_unique<Impl>();
    // Recursive lets the owning thread lock again; robust lets the next locker take over a mutex
    // whose owner died. If any step fails, impl_ stays empty.
    const bool created = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE) == 0
        && pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST) == 0
        && pthread_mutex_init(&impl->mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
    if (created)
        impl_ = std::move(impl);
}

Mutex::~Mutex()
{
    if (impl_)
        pthread_mutex_destroy(&impl_->mutex);
}

bool Mutex::Lock(int32_t timeout)
{
    if (!impl_)
        return true; // a mutex the system could not create is always free
    int result;
    // WaitForever blocks and 0 only tries; any other negative value fails without locking, and a
    // positive one waits until the deadline.
    if (timeout == WaitForever)
        result = pthread_mutex_lock(&impl_->mutex);
    else if (timeout == 0)
        result = pthread_mutex_trylock(&impl_->mutex);
    else if (timeout < 0)
        return false;
    else {
        const timespec deadline = DeadlineAfter(timeout);
        result = pthread_mutex_clocklock(&impl_->mutex, CLOCK_MONOTONIC, &deadline);
    }
    if (result == EOWNERDEAD) {
        // The owner ended while holding it: the mutex is ours now.
        pthread_mutex_consistent(&impl_->mutex);
        return true;
    }
    return result == 0;
}

void Mutex::Unlock()
{
    if (impl_)
        pthread_mutex_unlock(&impl_->mutex);
}

struct Semaphore::Impl {
    sem_t semaphore;
};

Semaphore::Semaphore(uint32_t initialCount)
{
    auto impl = std::make_unique<Impl>();
    if (sem_init(&impl->semaphore, 0, initialCount) == 0)
        impl_ = std::move(impl);
}

Semaphore::~Semaphore()
{
    if (impl_)
        sem_destroy(&impl_->semaphore);
}

bool Semaphore::Wait(int32_t timeout)
{
    // Unlike Mutex::Lock, a semaphore that could not be created reports failure.
    if (!impl_ || timeout < WaitForever)
        return false;
    int result;
    // Waits interrupted by signals are retried; the timed wait keeps its absolute deadline, so a
    // retry does not extend it.
    if (timeout == WaitForever) {
        do
            result = sem_wait(&impl_->semaphore);
        while (result != 0 && errno == EINTR);
    } else if (timeout == 0) {
        result = sem_trywait(&impl_->semaphore);
    } else {
        const timespec deadline = DeadlineAfter(timeout);
        do
            result = sem_clockwait(&impl_->semaphore, CLOCK_MONOTONIC, &deadline);
        while (result != 0 && errno == EINTR);
    }
    return result == 0;
}

bool Semaphore::Post() { return impl_ && sem_post(&impl_->semaphore) == 0; }

ThreadLocalSlot::ThreadLocalSlot()
{
    pthread_key_t key;
    // No destructor is registered for the key; while the key is invalid, Get returns 0 and Set
    // does nothing.
    if (pthread_key_create(&key, nullptr) == 0) {
        key_ = key;
        valid_ = true;
    }
}

ThreadLocalSlot::~ThreadLocalSlot()
{
    if (valid_)
        pthread_key_delete(pthread_key_t(key_));
}

uintptr_t ThreadLocalSlot::Get() const
{
    return valid_ ? reinterpret_cast<uintptr_t>(pthread_getspecific(pthread_key_t(key_))) : 0;
}

void ThreadLocalSlot::Set(uintptr_t value)
{
    if (valid_)
        pthread_setspecific(pthread_key_t(key_), reinterpret_cast<void*>(value));
}

} // namespace platform
