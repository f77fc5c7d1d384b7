#include "foundation/system/MERWLock.h"

#include <thread>

int32_t MSynchronizationObject::Acquire(uint32_t mode)
{
    const uint32_t m = mode & ~uint32_t(MSyncFlagMask);
    guard_.Lock();
    BeginWait(m);
    guard_.Unlock();
    for (;;) {
        guard_.Lock();
        if (CanAcquire(m))
            break;
        guard_.Unlock();
        std::this_thread::yield();
    }
    OnAcquired(m);
    EndWait(true, m);
    guard_.Unlock();
    return 0;
}

void MSynchronizationObject::Release(uint32_t mode)
{
    const uint32_t m = mode & ~uint32_t(MSyncFlagMask);
    guard_.Lock();
    const bool free = OnReleased(m);
    guard_.Unlock();
    // Let a thread spinning in Acquire have its turn.
    if (free && !(mode & MSyncNoYield))
        std::this_thread::yield();
}

namespace {

uint32_t WriteDepth(uint32_t word) { return word >> 16; }
uint32_t ReadDepth(uint32_t word) { return word & 0xFFFF; }

} // namespace

void MERWLock::BeginWait(uint32_t mode)
{
    if (mode == MSyncWrite) {
        waitingWriters_ += 1;
        waitingWriterReads_ += int32_t(ReadDepth(depthSlot_.Get()));
    }
}

bool MERWLock::CanAcquire(uint32_t mode)
{
    const uint32_t word = depthSlot_.Get();
    if (mode == MSyncWrite) {
        if (WriteDepth(word) > 0)
            return true;
        if (writeCount_ > 0)
            return false;
        // Every read hold left belongs to a thread that waits to upgrade.
        return readCount_ == waitingWriterReads_;
    }
    if (word != 0)
        return true; // a holder in either mode always reads again
    return writeCount_ == 0 && waitingWriters_ == 0;
}

void MERWLock::OnAcquired(uint32_t mode)
{
    uint32_t write = WriteDepth(depthSlot_.Get());
    uint32_t read = ReadDepth(depthSlot_.Get());
    if (mode == MSyncWrite) {
        writeCount_ += 1;
        write += 1;
    } else {
        readCount_ += 1;
        read += 1;
    }
    depthSlot_.Set((write << 16) | read);
}

void MERWLock::EndWait(bool, uint32_t mode)
{
    if (mode == MSyncWrite) {
        waitingWriters_ -= 1;
        waitingWriterReads_ -= int32_t(ReadDepth(depthSlot_.Get()));
    }
}

bool MERWLock::OnReleased(uint32_t mode)
{
    uint32_t write = WriteDepth(depthSlot_.Get());
    uint32_t read = ReadDepth(depthSlot_.Get());
    // A release of a hold this thread does not have would corrupt the totals.
    if ((mode == MSyncWrite ? write : read) == 0)
        return false;
    if (mode == MSyncWrite) {
        writeCount_ -= 1;
        write -= 1;
    } else {
        readCount_ -= 1;
        read -= 1;
    }
    depthSlot_.Set((write << 16) | read);
    return readCount_ == 0 && writeCount_ == 0;
}

MSynchronizationLocker::MSynchronizationLocker(MSynchronizationObject* object, uint32_t mode)
{
    if (!object)
        return;
    object->Acquire(mode);
    object_ = object;
    mode_ = mode;
}

MSynchronizationLocker::~MSynchronizationLocker()
{
    if (object_)
        object_->Release(mode_);
}
