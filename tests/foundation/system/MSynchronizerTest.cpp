/*
 * Tests the framework's locking primitives and its thread-local word slots. Lock calls are
 * expected to return 0 when they acquire and 1 when they fail. The primitives are a re-entrant
 * lock with time-outs, a scoped guard that throws when it cannot lock, a mutex that passes to the
 * next locker when its owning thread ends, a counting semaphore, a flag, and the slots. Contention
 * is probed by LockFromOtherThread, which makes one Lock attempt on a fresh thread and joins it
 * before returning, so each probe is over before the test goes on.
 */
#include "foundation/system/MSynchronizer.h"
#include "foundation/core/MException.h"
#include "foundation/system/MThreadLocal.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace {

// Lock(timeout) of the synchronizer tried once from another thread.
int32_t LockFromOtherThread(MSynchronizer& synchronizer, int32_t timeout, bool unlockAfter = true)
{
    // -1 is neither code that Lock returns in these tests, so an unwritten result cannot pass for
    // 0 or 1.
    int32_t result = -1;
    std::thread other([&] {
        result = synchronizer.Lock(timeout);
        // With unlockAfter false the probe thread ends while still holding, which the MMutex test
        // uses to abandon the mutex.
        if (result == 0 && unlockAfter)
            synchronizer.Unlock();
    });
    // The lambda writes result through a reference, so the join must finish before result is read
    // and before this frame goes away.
    other.join();
    return result;
}

} // namespace

TEST(MLock, ReentrantForItsOwnerAndExclusiveForOthers)
{
    test::Watchdog watchdog("MLock re-entrancy");
    MLock lock;
    // -1 waits without limit, but the lock is free here, so the call returns at once.
    ASSERT_EQ(lock.Lock(-1), 0);
    // The owner's second hold raises the count to two, so two Unlock calls are needed before
    // another thread can get in.
    ASSERT_EQ(lock.Lock(0), 0) << "the owner locks again at once";
    EXPECT_EQ(LockFromOtherThread(lock, 0), 1) << "time-out 0 fails at once while held";
    EXPECT_EQ(LockFromOtherThread(lock, 5), 1) << "time-out 5 fails after its polls";
    lock.Unlock();
    EXPECT_EQ(LockFromOtherThread(lock, 0), 1) << "locked twice, unlocked once: still held";
    lock.Unlock();
    EXPECT_EQ(LockFromOtherThread(lock, 0), 0);
    // Each probe unlocks what it took, so the lock is free again after both.
    EXPECT_EQ(LockFromOtherThread(lock, 5), 0);
}

TEST(MLock, TimeOutBelowMinusOneFailsWithoutTrying)
{
    MLock lock;
    EXPECT_EQ(lock.Lock(-2), 1) << "even a free lock";
    // Had Lock(-2) taken a hold on this thread, the other thread's Lock(0) would return 1.
    EXPECT_EQ(LockFromOtherThread(lock, 0), 0) << "and nothing was taken";
}

TEST(MLock, CopyIsAnIndependentLock)
{
    MLock original;
    original.Lock();
    // The copy is made while the original is held, so this shows that the hold is not carried
    // over.
    MLock copy(original);
    EXPECT_EQ(LockFromOtherThread(copy, 0), 0) << "the copy is not locked";
    EXPECT_EQ(LockFromOtherThread(original, 0), 1);
    // Only the original was locked by this thread. The probe thread took and released the copy
    // itself.
    original.Unlock();
}

TEST(MLocker, HoldsForTheBlockAndUnlocksExactlyOnce)
{
    test::Watchdog watchdog("MLocker");
    MLock lock;
    {
        // The guard locks through the pointer in its constructor and is expected to unlock when
        // the block ends.
        MLocker locker(&lock);
        EXPECT_EQ(LockFromOtherThread(lock, 0), 1);
    }
    EXPECT_EQ(LockFromOtherThread(lock, 0), 0) << "released at the end of the block";

    lock.Lock(); // one hold of our own that the guard must not release
    {
        MLocker locker(&lock);
        // After this explicit release the destructor must not unlock again, or it would drop the
        // hold taken above and the probe below would get 0.
        locker.Unlock();
    }
    EXPECT_EQ(LockFromOtherThread(lock, 0), 1) << "Unlock and the end of the block released one hold only";
    lock.Unlock();
    EXPECT_EQ(LockFromOtherThread(lock, 0), 0);

    // Guards over nullptr, timed or not, are expected to construct, unlock and destruct without
    // touching any lock.
    MLocker nothing(nullptr);
    MLocker nothingTimed(nullptr, 10);
    nothing.Unlock();
}

TEST(MLocker, ThrowsWhenTheTimeOutPasses)
{
    test::Watchdog watchdog("MLocker time-out");
    MLock lock;
    // held tells the test that the holder owns the lock, and release lets the holder let go.
    // Without waiting on held, the guard could win the lock and not throw.
    std::binary_semaphore held {0}, release {0};
    std::thread holder([&] {
        lock.Lock();
        held.release();
        release.acquire();
        lock.Unlock();
    });
    held.acquire();
    try {
        // The holder keeps the lock past the 10 time-out, so the constructor throws and the
        // guard's destructor never runs.
        MLocker locker(&lock, 10);
        ADD_FAILURE() << "no exception";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not acquire lock.");
        EXPECT_EQ(e.GetCode(), MErrorGeneral);
    }
    release.release();
    holder.join();
    // The holder has unlocked and been joined, so the same timed guard now succeeds instead of
    // throwing.
    MLocker afterwards(&lock, 10);
}

TEST(MMutex, ReentrantTimedAndTakenOverWhenAbandoned)
{
    test::Watchdog watchdog("MMutex");
    MMutex mutex;
    ASSERT_EQ(mutex.Lock(), 0);
    ASSERT_EQ(mutex.Lock(0), 0);
    EXPECT_EQ(LockFromOtherThread(mutex, 0), 1);
    EXPECT_EQ(LockFromOtherThread(mutex, 20), 1);
    EXPECT_EQ(LockFromOtherThread(mutex, -2), 1);
    mutex.Unlock();
    // Two Unlock calls match the two holds taken above.
    mutex.Unlock();

    // A thread that ends while holding the mutex abandons it; the next locker gets it.
    EXPECT_EQ(LockFromOtherThread(mutex, -1, false), 0);
    // The probe thread ended holding the mutex. This thread's Lock(0) takes it over and gets 0.
    EXPECT_EQ(mutex.Lock(0), 0) << "an abandoned mutex counts as acquired";
    EXPECT_EQ(LockFromOtherThread(mutex, 0), 1) << "and is then held by its new owner";
    // One Unlock frees it, as the probe below shows: the takeover gave a single hold.
    mutex.Unlock();
    EXPECT_EQ(LockFromOtherThread(mutex, 0), 0);
}

TEST(MSemaphore, CountsReleasesAndTimesOut)
{
    test::Watchdog watchdog("MSemaphore");
    MSemaphore semaphore;
    EXPECT_EQ(semaphore.Lock(0), 1) << "starts at 0";
    // With the count still at 0, a wait of 10 also ends in failure.
    EXPECT_EQ(semaphore.Lock(10), 1);
    semaphore.Unlock();
    semaphore.Unlock();
    // Two Unlock calls raised the count to 2, so two Locks succeed and a third fails.
    EXPECT_EQ(semaphore.Lock(0), 0);
    EXPECT_EQ(semaphore.Lock(10), 0);
    EXPECT_EQ(semaphore.Lock(0), 1);

    // A waiter without limit wakes when another thread releases a count.
    std::thread waiter([&] { EXPECT_EQ(semaphore.Lock(-1), 0); });
    // The waiter may start waiting before or after this Unlock. In either order the one count
    // reaches it.
    semaphore.Unlock();
    waiter.join();
    EXPECT_EQ(semaphore.Lock(0), 1) << "the waiter took the one count";
}

TEST(MLockedFlag, ReadsWhatWasSet)
{
    MLockedFlag flag;
    EXPECT_FALSE(flag.Get());
    flag.Set(true);
    EXPECT_TRUE(flag.Get());
}

TEST(MThreadLocal, EachThreadHasItsOwnWord)
{
    MThreadLocal slot;
    // A fresh slot reads 0 before any Set.
    EXPECT_EQ(slot.Get(), 0u);
    slot.Set(5);
    uint32_t seenByOther = 99;
    std::thread other([&] {
        seenByOther = slot.Get();
        // This write must stay on the other thread, so the main thread still reads 5 below.
        slot.Set(0xFFFFFFFF);
    });
    other.join();
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(slot.Get(), 5u);

    // A slot made after the first was set starts at 0 of its own.
    MThreadLocal second;
    EXPECT_EQ(second.Get(), 0u) << "slots are independent";
}

TEST(MThreadLocal, RunningOutOfSlotsThrows)
{
    // The system's supply of slots is finite; the last constructions fail cleanly.
    std::vector<std::unique_ptr<MThreadLocal>> slots;
    bool threw = false;
    // The bound of 100000 ends the loop if the system never refuses a slot, and then
    // EXPECT_TRUE(threw) fails.
    for (int i = 0; i < 100000 && !threw; ++i) {
        try {
            slots.push_back(std::make_unique<MThreadLocal>());
        } catch (const MException& e) {
            threw = true;
            EXPECT_EQ(e.GetMessage().ToUTF8(), "Could not create thread local storage.");
        }
    }
    EXPECT_TRUE(threw);
    // Destroying the slots is expected to return them to the system. Without that, constructing
    // again would throw.
    slots.clear();
    MThreadLocal again; // freed slots are available again
}
