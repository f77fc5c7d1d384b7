#include "foundation/system/MERWLock.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

// An MERWLock that counts refused attempts per mode, so a test can see that a
// thread is waiting without guessing with sleeps.
class ProbedLock : public MERWLock {
public:
    std::atomic<int> refusedReads {0};
    std::atomic<int> refusedWrites {0};

protected:
    bool CanAcquire(uint32_t mode) override
    {
        const bool can = MERWLock::CanAcquire(mode);
        if (!can)
            ++(mode == MSyncWrite ? refusedWrites : refusedReads);
        return can;
    }
};

// A thread that acquires the lock in one mode, reports it, holds it until told,
// and releases it.
class Holder {
public:
    Holder(MERWLock& lock, uint32_t mode)
        : thread_([this, &lock, mode] {
              lock.Acquire(mode);
              acquired_ = true;
              release_.acquire();
              lock.Release(mode);
          })
    {
    }
    ~Holder() { Finish(); }

    bool HasAcquired() const { return acquired_; }
    void WaitUntilAcquired() const
    {
        test::SpinUntil([this] { return acquired_.load(); });
    }
    void Finish()
    {
        if (thread_.joinable()) {
            release_.release();
            thread_.join();
        }
    }

private:
    std::atomic<bool> acquired_ {false};
    std::binary_semaphore release_ {0};
    std::thread thread_;
};

// Waits until the holder's thread has been refused once or has got the lock;
// true when it is kept waiting.
bool IsKeptWaiting(ProbedLock& lock, const Holder& holder, uint32_t mode)
{
    const std::atomic<int>& refused = mode == MSyncWrite ? lock.refusedWrites : lock.refusedReads;
    test::SpinUntil([&] { return refused > 0 || holder.HasAcquired(); });
    return !holder.HasAcquired();
}

} // namespace

TEST(MERWLock, ReadersHoldTogether)
{
    test::Watchdog watchdog("readers together");
    MERWLock lock;
    std::latch bothInside(3);
    auto reader = [&] {
        MSynchronizationLocker locker(&lock, MSyncRead);
        bothInside.arrive_and_wait(); // never returns if readers excluded each other
    };
    std::thread a(reader), b(reader);
    bothInside.arrive_and_wait();
    a.join();
    b.join();
    EXPECT_EQ(lock.GetReadCount(), 0);
}

TEST(MERWLock, WriterExcludesReadersAndWriters)
{
    test::Watchdog watchdog("writer exclusive");
    for (uint32_t secondMode : {MSyncRead, MSyncWrite}) {
        ProbedLock lock;
        lock.Acquire(MSyncWrite);
        Holder second(lock, secondMode);
        EXPECT_TRUE(IsKeptWaiting(lock, second, secondMode)) << "mode " << secondMode;
        lock.Release(MSyncWrite);
        second.WaitUntilAcquired();
        second.Finish();
        EXPECT_EQ(lock.GetReadCount() + lock.GetWriteCount(), 0);
    }
}

TEST(MERWLock, WriterReentersInEitherModeAndReleasesInAnyOrder)
{
    test::Watchdog watchdog("writer re-entrant");
    ProbedLock lock;
    lock.Acquire(MSyncWrite);
    lock.Acquire(MSyncRead);
    lock.Acquire(MSyncWrite);
    lock.Acquire(MSyncRead);
    EXPECT_EQ(lock.GetWriteCount(), 2);
    EXPECT_EQ(lock.GetReadCount(), 2);
    lock.Release(MSyncRead);
    lock.Release(MSyncWrite);
    lock.Release(MSyncRead);
    EXPECT_EQ(lock.refusedReads + lock.refusedWrites, 0) << "the writer was never kept waiting";

    Holder other(lock, MSyncRead);
    EXPECT_TRUE(IsKeptWaiting(lock, other, MSyncRead)) << "the first write hold is still there";
    lock.Release(MSyncWrite);
    other.WaitUntilAcquired();
}

TEST(MERWLock, WaitingWriterStopsNewReadersButNotHolders)
{
    test::Watchdog watchdog("waiting writer");
    ProbedLock lock;
    lock.Acquire(MSyncRead); // thread A: this one

    Holder writer(lock, MSyncWrite);
    ASSERT_TRUE(IsKeptWaiting(lock, writer, MSyncWrite));

    lock.Acquire(MSyncRead); // a holder reads again at once while the writer waits
    EXPECT_EQ(lock.GetReadCount(), 2);

    Holder newReader(lock, MSyncRead);
    EXPECT_TRUE(IsKeptWaiting(lock, newReader, MSyncRead)) << "a first read waits behind the waiting writer";

    lock.Release(MSyncRead);
    lock.Release(MSyncRead);
    writer.WaitUntilAcquired();
    EXPECT_FALSE(newReader.HasAcquired());
    writer.Finish();
    newReader.WaitUntilAcquired();
}

TEST(MERWLock, SoleReaderUpgradesAtOnce)
{
    test::Watchdog watchdog("upgrade");
    ProbedLock lock;
    lock.Acquire(MSyncRead);
    {
        MSynchronizationLocker write(&lock, MSyncWrite);
        EXPECT_EQ(lock.GetWriteCount(), 1);
    }
    EXPECT_EQ(lock.refusedWrites, 0);

    Holder other(lock, MSyncWrite);
    EXPECT_TRUE(IsKeptWaiting(lock, other, MSyncWrite)) << "the remaining read hold keeps a writer out";
    lock.Release(MSyncRead);
    other.WaitUntilAcquired();
}

TEST(MERWLock, TwoReadersUpgradingEndWithOneWriterAtATime)
{
    test::Watchdog watchdog("two upgrades");
    ProbedLock lock;
    std::latch bothRead(2);
    std::atomic<int> writers {0};
    std::atomic<int> maxWriters {0};
    std::atomic<int> done {0};

    auto upgrader = [&] {
        lock.Acquire(MSyncRead);
        bothRead.arrive_and_wait();
        lock.Acquire(MSyncWrite);
        const int now = ++writers;
        maxWriters = std::max(maxWriters.load(), now);
        // The first writer stays until the other is seen waiting for its turn
        // (or, were the lock broken, has come in beside it).
        if (done == 0)
            test::SpinUntil([&] { return lock.refusedWrites > 0 || writers > 1; });
        --writers;
        ++done;
        lock.Release(MSyncWrite);
        lock.Release(MSyncRead);
    };
    std::thread a(upgrader), b(upgrader);
    a.join();
    b.join();
    EXPECT_EQ(done, 2);
    EXPECT_EQ(maxWriters, 1);
    EXPECT_EQ(lock.GetReadCount() + lock.GetWriteCount(), 0);
}

TEST(MERWLock, ReleaseWithoutAHoldChangesNothing)
{
    test::Watchdog watchdog("stray release");
    MERWLock lock;
    lock.Acquire(MSyncRead);
    lock.Release(MSyncWrite);
    std::thread stranger([&] { lock.Release(MSyncRead); });
    stranger.join();
    EXPECT_EQ(lock.GetReadCount(), 1);
    EXPECT_EQ(lock.GetWriteCount(), 0);
    lock.Release(MSyncRead);
    EXPECT_EQ(lock.GetReadCount(), 0);
}

TEST(MSynchronizationLocker, NullObjectAcquiresNothing)
{
    // A null locker inside a real one neither takes nor gives back a hold.
    MERWLock lock;
    {
        MSynchronizationLocker held(&lock, MSyncRead);
        {
            MSynchronizationLocker none(nullptr, MSyncWrite);
            EXPECT_EQ(lock.GetWriteCount(), 0);
        }
        EXPECT_EQ(lock.GetReadCount(), 1) << "the null locker released nothing";
    }
    EXPECT_EQ(lock.GetReadCount(), 0);
}

TEST(MERWLock, ManyLocksHeldAtOnceByOneThread)
{
    // A lock takes no system slot: thousands exist together, and a thread may
    // hold dozens of them, each re-entrant on its own.
    test::Watchdog watchdog("many locks");
    std::vector<std::unique_ptr<MERWLock>> locks;
    for (int i = 0; i < 5000; ++i)
        locks.push_back(std::make_unique<MERWLock>());
    for (int i = 0; i < 40; ++i) {
        locks[size_t(i)]->Acquire(i % 2 ? MSyncWrite : MSyncRead);
        locks[size_t(i)]->Acquire(MSyncRead);
    }
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(locks[size_t(i)]->GetReadCount(), i % 2 ? 1 : 2) << i;
        EXPECT_EQ(locks[size_t(i)]->GetWriteCount(), i % 2 ? 1 : 0) << i;
    }
    // Released out of order, the first ones first.
    for (int i = 0; i < 40; ++i) {
        locks[size_t(i)]->Release(MSyncRead);
        locks[size_t(i)]->Release(i % 2 ? MSyncWrite : MSyncRead);
    }
    std::thread other([&] {
        for (int i = 0; i < 40; ++i) {
            MSynchronizationLocker write(locks[size_t(i)].get(), MSyncWrite);
            EXPECT_EQ(locks[size_t(i)]->GetWriteCount(), 1) << "every hold was given back: " << i;
        }
    });
    other.join();
}
