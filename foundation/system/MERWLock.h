#pragma once

#include "foundation/core/MObject.h"
#include "foundation/system/MSynchronizer.h"

#include <atomic>
#include <cstdint>

// Modes of Acquire and Release: 0 read (shared), 1 write (exclusive). The upper
// four bits are flags; MSyncNoYield skips the yield after a release that frees the object.
enum MSyncMode : uint32_t {
    MSyncRead = 0,
    MSyncWrite = 1,
    MSyncFlagMask = 0xF0000000,
    MSyncNoYield = 0x40000000,
};

// The guard of a synchronization object: it is held for a few instructions
// only, so a second thread spins for it, giving up its time slice between tries.
class MSpinGuard {
public:
    void Lock();
    void Unlock() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_ = false;
};

// A lock emulated over a guard: waiters never block in the kernel, they give up
// their time slice and try again. Subclasses decide who may acquire.
class MSynchronizationObject : public MObject {
public:
    int32_t Acquire(uint32_t mode);
    void Release(uint32_t mode);

protected:
    // Tried first, without the guard (flag bits stripped): true when the
    // calling thread's own holds settle the acquisition or release alone.
    virtual bool TryNested(uint32_t, bool) { return false; }
    // All run under the guard, with the flag bits stripped from the mode.
    virtual void BeginWait(uint32_t) {}
    virtual bool CanAcquire(uint32_t mode) = 0;
    virtual void OnAcquired(uint32_t) {}
    virtual void EndWait(bool, uint32_t) {}
    // True when the object is now free.
    virtual bool OnReleased(uint32_t) { return false; }

    MSpinGuard guard_;
};

// The re-entrant reader/writer lock of windows. Readers share it, a writer
// excludes every other thread, a waiting writer stops new readers, and a thread
// may take it again in either mode; a thread that only reads may upgrade to
// write once every other reader has left. Holds are released by the thread that
// took them, in the mode they were taken. A thread's nested holds cost no guard:
// only its first hold in a mode and its last release change what others may do.
class MERWLock : public MSynchronizationObject {
public:
    MERWLock() = default;
    ~MERWLock() override;
    MERWLock(const MERWLock&) = delete;
    MERWLock& operator=(const MERWLock&) = delete;

    // Holds in a mode as the calling thread sees them: each of its own, nested
    // ones included, and one for every other thread holding the lock in that mode.
    int32_t GetReadCount() const;
    int32_t GetWriteCount() const;

protected:
    bool TryNested(uint32_t mode, bool acquire) override;
    void BeginWait(uint32_t mode) override;
    bool CanAcquire(uint32_t mode) override;
    void OnAcquired(uint32_t mode) override;
    void EndWait(bool acquired, uint32_t mode) override;
    bool OnReleased(uint32_t mode) override;

private:
    // The calling thread's word on this lock: write depth in bits 16-31, read
    // depth in bits 0-15; 0 when it holds nothing. Kept in a per-thread list
    // of the locks the thread holds, so a lock costs no system slot.
    uint32_t GetDepth() const;
    void SetDepth(uint32_t word);

    // Threads holding the lock for reading and for writing (at most one);
    // changed under the guard, read by GetReadCount and GetWriteCount anywhere.
    std::atomic<int32_t> readers_ = 0;
    std::atomic<int32_t> writers_ = 0;
    // Threads inside Acquire waiting for write, and how many of them hold reads.
    int32_t waitingWriters_ = 0;
    int32_t waitingReaders_ = 0;
};

// Holds an MSynchronizationObject in one mode for the lifetime of a block; a
// null object acquires nothing.
class MSynchronizationLocker {
public:
    MSynchronizationLocker(MSynchronizationObject* object, uint32_t mode);
    ~MSynchronizationLocker();
    MSynchronizationLocker(const MSynchronizationLocker&) = delete;
    MSynchronizationLocker& operator=(const MSynchronizationLocker&) = delete;

private:
    MSynchronizationObject* object_ = nullptr;
    uint32_t mode_ = 0;
};
