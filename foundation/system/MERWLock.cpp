/*
 * Implements a spin-guarded acquire and release, and a re-entrant reader/writer lock built on
 * them. Both calls strip the flag bits and first try TryNested, which touches only the calling
 * thread's own holds. Otherwise they take the guard and run BeginWait, CanAcquire until it agrees,
 * OnAcquired and EndWait, or OnReleased alone. Per-thread lists keep each thread's depths on each
 * lock, while readers_ and writers_ count threads.
 */
#include "foundation/system/MERWLock.h"

#include <thread>
#include <vector>

void MSpinGuard::Lock()
{
    // While the flag reads held, the inner loop only reads and yields; the exchange is retried
    // once the flag reads free.
    while (held_.exchange(true, std::memory_order_acquire))
        while (held_.load(std::memory_order_relaxed))
            std::this_thread::yield();
}

int32_t MSynchronizationObject::Acquire(uint32_t mode)
{
    // MSyncWrite | MSyncNoYield (0x40000001) becomes 1 here.
    const uint32_t m = mode & ~uint32_t(MSyncFlagMask);
    if (TryNested(m, true))
        return 0;
    guard_.Lock();
    BeginWait(m);
    // The guard is dropped while yielding because Release needs it; spinning with it held would
    // keep every holder from releasing.
    while (!CanAcquire(m)) {
        guard_.Unlock();
        std::this_thread::yield();
        guard_.Lock();
    }
    OnAcquired(m);
    // In write mode OnAcquired changes only the write depth, so EndWait's read-depth test gives
    // the same answer as BeginWait's.
    EndWait(true, m);
    guard_.Unlock();
    return 0;
}

void MSynchronizationObject::Release(uint32_t mode)
{
    const uint32_t m = mode & ~uint32_t(MSyncFlagMask);
    // Only the last release in a mode (depth 1) reaches the guard; deeper holds count down in
    // place.
    if (TryNested(m, false))
        return;
    guard_.Lock();
    const bool free = OnReleased(m);
    guard_.Unlock();
    // Let a thread spinning in Acquire have its turn.
    if (free && !(mode & MSyncNoYield))
        std::this_thread::yield();
}

namespace {

// Write depth 1 with read depth 2 packs as 0x00010002.
uint32_t WriteDepth(uint32_t word) { return word >> 16; }
uint32_t ReadDepth(uint32_t word) { return word & 0xFFFF; }
uint32_t Word(uint32_t write, uint32_t read) { return (write << 16) | read; }

// The locks this thread holds and its word on each, the latest last: a few
// in place (plain thread-local data costs no call to reach), more beside them.
struct Hold {
    const MERWLock* lock;
    uint32_t word;
};
// HoldAt(i) for i of 16 or more is beyond[i - 16].
constexpr uint32_t InPlace = 16;
thread_local Hold inPlace[InPlace];
thread_local uint32_t holdCount = 0;
thread_local std::vector<Hold> beyond; // holds InPlace and up

Hold& HoldAt(uint32_t i) { return i < InPlace ? inPlace[i] : beyond[i - InPlace]; }

Hold* FindHold(const MERWLock* lock)
{
    for (uint32_t i = holdCount; i-- > 0;)
        if (Hold& hold = HoldAt(i); hold.lock == lock)
            return &hold;
    return nullptr;
}

void AddHold(const MERWLock* lock, uint32_t word)
{
    if (holdCount >= InPlace)
        beyond.push_back(Hold {lock, word});
    else
        inPlace[holdCount] = Hold {lock, word};
    ++holdCount;
}

void RemoveHold(Hold* hold)
{
    // The later holds move down one place.
    uint32_t i = 0;
    while (&HoldAt(i) != hold)
        ++i;
    for (; i + 1 < holdCount; ++i)
        HoldAt(i) = HoldAt(i + 1);
    --holdCount;
    // When 17 holds become 16, beyond's last element is popped; when 16 become 15, beyond is
    // already empty and is left alone.
    if (holdCount >= InPlace)
        beyond.pop_back();
}

} // namespace

// Clears only the destroying thread's entry for this lock.
MERWLock::~MERWLock() { SetDepth(0); }

uint32_t MERWLock::GetDepth() const
{
    const Hold* hold = FindHold(this);
    return hold ? hold->word : 0;
}

void MERWLock::SetDepth(uint32_t word)
{
    Hold* hold = FindHold(this);
    if (!hold) {
        if (word != 0)
            AddHold(this, word);
    } else if (word != 0) {
        hold->word = word;
    } else {
        RemoveHold(hold);
    }
}

int32_t MERWLock::GetReadCount() const
{
    const uint32_t read = ReadDepth(GetDepth());
    // readers_ counts this thread once, and that one is swapped for its depth: readers_ 3 with a
    // read depth of 2 gives 3 - 1 + 2 = 4.
    return readers_.load(std::memory_order_relaxed) - (read > 0 ? 1 : 0) + int32_t(read);
}

int32_t MERWLock::GetWriteCount() const
{
    const uint32_t write = WriteDepth(GetDepth());
    return writers_.load(std::memory_order_relaxed) - (write > 0 ? 1 : 0) + int32_t(write);
}

// A reader asking for write has write depth 0, so the upgrade goes through the guard and waits
// there.
bool MERWLock::TryNested(uint32_t mode, bool acquire)
{
    Hold* hold = FindHold(this);
    if (!hold)
        return !acquire; // a release without a hold changes nothing
    uint32_t write = WriteDepth(hold->word), read = ReadDepth(hold->word);
    uint32_t& depth = mode == MSyncWrite ? write : read;
    if (acquire) {
        if (depth == 0)
            return false;
        depth += 1;
    } else {
        if (depth == 1)
            return false;
        if (depth == 0)
            return true;
        depth -= 1;
    }
    hold->word = Word(write, read);
    return true;
}

void MERWLock::BeginWait(uint32_t mode)
{
    if (mode == MSyncWrite) {
        // A waiting writer that already reads is counted in waitingReaders_, so its own read does
        // not block it.
        waitingWriters_ += 1;
        waitingReaders_ += ReadDepth(GetDepth()) > 0 ? 1 : 0;
    }
}

bool MERWLock::CanAcquire(uint32_t mode)
{
    const uint32_t word = GetDepth();
    if (mode == MSyncWrite) {
        if (WriteDepth(word) > 0)
            return true;
        if (writers_.load(std::memory_order_relaxed) > 0)
            return false;
        // Every reader left is a thread that waits to upgrade.
        return readers_.load(std::memory_order_relaxed) == waitingReaders_;
    }
    if (word != 0)
        return true; // a holder in either mode always reads again
    // New readers wait while a writer holds the lock or waits for it.
    return writers_.load(std::memory_order_relaxed) == 0 && waitingWriters_ == 0;
}

namespace {

// Adds to a count that only the guard's holder changes.
void Add(std::atomic<int32_t>& count, int32_t n)
{
    // The atomic type lets GetReadCount and GetWriteCount read the counts without the guard.
    count.store(count.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

} // namespace

void MERWLock::OnAcquired(uint32_t mode)
{
    const uint32_t word = GetDepth();
    uint32_t write = WriteDepth(word), read = ReadDepth(word);
    uint32_t& depth = mode == MSyncWrite ? write : read;
    if (depth == 0)
        Add(mode == MSyncWrite ? writers_ : readers_, 1);
    depth += 1;
    SetDepth(Word(write, read));
}

void MERWLock::EndWait(bool, uint32_t mode)
{
    if (mode == MSyncWrite) {
        waitingWriters_ -= 1;
        waitingReaders_ -= ReadDepth(GetDepth()) > 0 ? 1 : 0;
    }
}

bool MERWLock::OnReleased(uint32_t mode)
{
    const uint32_t word = GetDepth();
    uint32_t write = WriteDepth(word), read = ReadDepth(word);
    uint32_t& depth = mode == MSyncWrite ? write : read;
    // A release of a hold this thread does not have would corrupt the totals.
    if (depth == 0)
        return false;
    depth -= 1;
    if (depth == 0)
        Add(mode == MSyncWrite ? writers_ : readers_, -1);
    SetDepth(Word(write, read));
    // True when no thread holds the lock in either mode.
    return readers_.load(std::memory_order_relaxed) == 0 && writers_.load(std::memory_order_relaxed) == 0;
}

MSynchronizationLocker::MSynchronizationLocker(MSynchronizationObject* object, uint32_t mode)
{
    if (!object)
        return;
    // object_ stays null for a null object, so the destructor releases nothing.
    object->Acquire(mode);
    object_ = object;
    mode_ = mode;
}

MSynchronizationLocker::~MSynchronizationLocker()
{
    if (object_)
        object_->Release(mode_);
}
