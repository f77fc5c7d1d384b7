#pragma once

#include "foundation/core/MObject.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/system/MThreadLocal.h"

#include <cstdint>

// Modes of Acquire and Release: 0 read (shared), 1 write (exclusive). The upper
// four bits are flags; MSyncNoYield skips the yield after a release that frees the object.
enum MSyncMode : uint32_t {
    MSyncRead = 0,
    MSyncWrite = 1,
    MSyncFlagMask = 0xF0000000,
    MSyncNoYield = 0x40000000,
};

// A lock emulated over a guard: waiters never block in the kernel, they give up
// their time slice and try again. Subclasses decide who may acquire.
class MSynchronizationObject : public MObject {
public:
    int32_t Acquire(uint32_t mode);
    void Release(uint32_t mode);

protected:
    // All run under the guard, with the flag bits stripped from the mode.
    virtual void BeginWait(uint32_t) {}
    virtual bool CanAcquire(uint32_t mode) = 0;
    virtual void OnAcquired(uint32_t) {}
    virtual void EndWait(bool, uint32_t) {}
    // True when the object is now free.
    virtual bool OnReleased(uint32_t) { return false; }

    MLock guard_;
};

// The re-entrant reader/writer lock of windows. Readers share it, a writer
// excludes every other thread, a waiting writer stops new readers, and a thread
// may take it again in either mode; a thread that only reads may upgrade to
// write once every other reader has left. Holds are released by the thread that
// took them, in the mode they were taken.
class MERWLock : public MSynchronizationObject {
public:
    MERWLock() = default;

    int32_t GetReadCount() const { return readCount_; }
    int32_t GetWriteCount() const { return writeCount_; }

protected:
    void BeginWait(uint32_t mode) override;
    bool CanAcquire(uint32_t mode) override;
    void OnAcquired(uint32_t mode) override;
    void EndWait(bool acquired, uint32_t mode) override;
    bool OnReleased(uint32_t mode) override;

private:
    // Read and write holds of all threads together; each nested hold counts.
    int32_t readCount_ = 0;
    int32_t writeCount_ = 0;
    // Threads inside Acquire waiting for write, and the sum of their read depths.
    int32_t waitingWriters_ = 0;
    int32_t waitingWriterReads_ = 0;
    // Per thread: write depth in bits 16-31, read depth in bits 0-15.
    MThreadLocal depthSlot_;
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
