/*
 * Implements the locking interface over a standard recursive mutex and the platform's mutex and
 * semaphore, plus a scoped locker and a flag guarded by a lock. MMutex and MSemaphore turn the
 * platform's success flag into the interface's 0-or-1 result. MLocker throws when locking fails
 * and remembers only a synchronizer it actually holds.
 */
#include "foundation/system/MSynchronizer.h"

#include "foundation/core/MException.h"

#include <thread>

int32_t MLock::Lock(int32_t timeout)
{
    if (timeout == -1) {
        mutex_.lock();
        return 0;
    }
    // Below -1 is no time-out at all, so the lock fails without trying.
    if (timeout < -1)
        return 1;
    // Poll once a millisecond; a time-out of t allows t + 1 tries.
    for (int32_t left = timeout;; --left) {
        if (mutex_.try_lock())
            return 0;
        if (left == 0)
            return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void MLock::Unlock() { mutex_.unlock(); }

int32_t MMutex::Lock(int32_t timeout) { return mutex_.Lock(timeout) ? 0 : 1; }

void MMutex::Unlock() { mutex_.Unlock(); }

int32_t MSemaphore::Lock(int32_t timeout) { return semaphore_.Wait(timeout) ? 0 : 1; }

void MSemaphore::Unlock() { semaphore_.Post(); }

MLocker::MLocker(MSynchronizer* synchronizer)
{
    if (!synchronizer)
        return;
    if (synchronizer->Lock(-1) != 0)
        throw MException("Could not acquire lock.");
    // Set only after success, so a null or failed lock is never unlocked.
    held_ = synchronizer;
}

MLocker::MLocker(MSynchronizer* synchronizer, int32_t timeout)
{
    if (!synchronizer)
        return;
    if (synchronizer->Lock(timeout) != 0)
        throw MException("Could not acquire lock.");
    held_ = synchronizer;
}

void MLocker::Unlock()
{
    if (held_) {
        // held_ is cleared before unlocking, so a second Unlock, or the destructor after an
        // explicit one, does nothing.
        MSynchronizer* synchronizer = held_;
        held_ = nullptr;
        synchronizer->Unlock();
    }
}

bool MLockedFlag::Get()
{
    MLocker locker(&lock_);
    return value_;
}

void MLockedFlag::Set(bool value)
{
    MLocker locker(&lock_);
    value_ = value;
}
