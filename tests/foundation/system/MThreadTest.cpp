#include "foundation/system/MThread.h"
#include "platform/CrashHandler.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/TempDir.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// A worker whose Run waits for the test's go-ahead (or a stop request) and then
// does what the test asked; it records what the thread went through.
class Worker : public MThread {
public:
    enum class Ending { Return, ThrowMException, ThrowOther };

    explicit Worker(Ending ending = Ending::Return, int32_t result = 7) : ending_(ending), result_(result) {}
    ~Worker() override { StopAndJoin(); }

    void Go()
    {
        go_.release();
        wakeUp_.Unlock();
    }
    void WaitUntilRunning() { running_.acquire(); }

    std::atomic<int> runs {0};
    std::atomic<int> finishes {0};
    std::atomic<bool> sawStop {false};
    std::atomic<int32_t> exitValueSeenAtFinish {0};

protected:
    int32_t Run() override
    {
        ++runs;
        running_.release();
        // Stop releases the wake-up semaphore, so the wait ends on either signal.
        while (!go_.try_acquire()) {
            if (wakeUp_.Lock(-1) == 0 && IsStopRequested()) {
                sawStop = true;
                break;
            }
        }
        if (ending_ == Ending::ThrowMException)
            throw MException("the work failed");
        if (ending_ == Ending::ThrowOther)
            throw std::runtime_error("not a framework error");
        return result_;
    }

    void OnFinished() override
    {
        exitValueSeenAtFinish = GetExitValue();
        ++finishes;
    }

private:
    Ending ending_;
    int32_t result_;
    std::binary_semaphore go_ {0};
    std::counting_semaphore<> running_ {0};
};

// Counts the finished notifications that reach the GUI side.
struct Owner : MEventTarget {
    int notifications = 0;
    MEventParams last;
    void OnThreadNotify(MOnThreadNotifyParams* params)
    {
        ++notifications;
        last = *params;
    }
};

} // namespace

TEST(MThread, NeverStartedThreadJoinsAtOnceAndDestroysQuietly)
{
    Worker worker;
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_TRUE(worker.Join());
    EXPECT_EQ(worker.GetExitValue(), -2);
    EXPECT_EQ(worker.runs, 0);
}

TEST(MThread, RunsAfterStartAndReportsItsEndByANotification)
{
    test::Watchdog watchdog("thread completion");
    MEventProcessor processor;
    Owner owner;
    Worker worker(Worker::Ending::Return, 7);
    worker.SetEventProcessor(&processor);
    worker.ThreadNotifyEvent.AddHandler(&owner, &Owner::OnThreadNotify);

    worker.Start();
    EXPECT_TRUE(worker.IsRunning());
    worker.WaitUntilRunning();
    processor.ProcessEvents();
    EXPECT_EQ(owner.notifications, 0) << "no notification while the work runs";

    worker.Go();
    test::SpinUntil([&] {
        processor.ProcessEvents();
        return owner.notifications > 0;
    });
    EXPECT_EQ(owner.notifications, 1);
    EXPECT_EQ(owner.last.sender, &worker);
    EXPECT_EQ(owner.last.processor, &processor);
    EXPECT_EQ(worker.exitValueSeenAtFinish, 7);
    EXPECT_EQ(worker.GetExitValue(), 7);
    EXPECT_TRUE(worker.IsRunning()) << "the thread is remembered until joined";

    EXPECT_TRUE(worker.Join());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetExitValue(), -2) << "a join resets the exit value";
    EXPECT_EQ(worker.finishes, 1);
}

TEST(MThread, StopRequestWakesTheWork)
{
    test::Watchdog watchdog("stop request");
    Worker worker;
    worker.Start();
    worker.WaitUntilRunning();
    EXPECT_FALSE(worker.IsStopRequested());
    worker.Stop();
    EXPECT_TRUE(worker.IsStopRequested());
    EXPECT_TRUE(worker.Join());
    EXPECT_TRUE(worker.sawStop);
    EXPECT_FALSE(worker.IsStopRequested()) << "a join clears the request";
}

TEST(MThread, SecondStartOnlyClearsTheStopRequestAndAJoinedThreadStartsAgain)
{
    test::Watchdog watchdog("restart");
    Worker worker;
    worker.Start();
    worker.WaitUntilRunning();
    worker.Stop();
    worker.Start();
    EXPECT_FALSE(worker.IsStopRequested());
    worker.Go();
    worker.Join();
    EXPECT_EQ(worker.runs, 1) << "the second Start created no thread";

    worker.Start();
    worker.WaitUntilRunning();
    worker.Go();
    worker.Join();
    EXPECT_EQ(worker.runs, 2);
}

TEST(MThread, FrameworkErrorInRunIsDroppedButTheEndIsStillReported)
{
    test::Watchdog watchdog("MException in Run");
    MEventProcessor processor;
    Owner owner;
    Worker worker(Worker::Ending::ThrowMException);
    worker.SetEventProcessor(&processor);
    worker.ThreadNotifyEvent.AddHandler(&owner, &Owner::OnThreadNotify);
    worker.Start();
    worker.Go();
    test::SpinUntil([&] {
        processor.ProcessEvents();
        return owner.notifications > 0;
    });
    EXPECT_EQ(worker.finishes, 1);
    EXPECT_EQ(worker.exitValueSeenAtFinish, -2) << "the exit value is not written";
    worker.Join();
}

TEST(MThread, OtherErrorInRunEndsTheThreadWithoutNotification)
{
    test::Watchdog watchdog("other exception in Run");
    MEventProcessor processor;
    Owner owner;
    Worker worker(Worker::Ending::ThrowOther);
    worker.SetEventProcessor(&processor);
    worker.ThreadNotifyEvent.AddHandler(&owner, &Owner::OnThreadNotify);
    worker.Start();
    worker.Go();
    EXPECT_TRUE(worker.Join());
    processor.ProcessEvents();
    EXPECT_EQ(owner.notifications, 0);
    EXPECT_EQ(worker.finishes, 0);
    EXPECT_EQ(worker.runs, 1);
}

TEST(MThread, WithoutProcessorNothingIsPosted)
{
    test::Watchdog watchdog("no processor");
    Owner owner;
    Worker worker;
    worker.ThreadNotifyEvent.AddHandler(&owner, &Owner::OnThreadNotify);
    worker.Start();
    worker.Go();
    worker.Join();
    MEventProcessor::GetGlobal()->ProcessEvents();
    EXPECT_EQ(owner.notifications, 0);
    EXPECT_EQ(worker.finishes, 1);
}

namespace {

// A worker whose short work ends at once.
class QuickWorker : public MThread {
protected:
    int32_t Run() override { return 5; }
};

// What a self-deleting worker went through, kept outside the worker.
struct SelfDeletion {
    std::binary_semaphore deleted {0};
    std::atomic<int> runs {0};
    std::thread::id deletedOn;
};

// Deletes itself at the end of its work and says so.
class SelfDeletingWorker : public MThread {
public:
    explicit SelfDeletingWorker(SelfDeletion& record) : record_(record) { SetAutoDelete(true); }
    ~SelfDeletingWorker() override
    {
        record_.deletedOn = std::this_thread::get_id();
        record_.deleted.release();
    }

protected:
    int32_t Run() override
    {
        ++record_.runs;
        return 3;
    }

private:
    SelfDeletion& record_;
};

// The shape of a long-running job (downloads, installs): steps over items of
// its own, checking for a stop before each, waiting on the wake-up semaphore
// between them. Its destructor stops and joins before its items go away.
class ItemWorker : public MThread {
public:
    explicit ItemWorker(std::atomic<int>& stepsDone) : stepsDone_(stepsDone), items_(1000, "item") {}
    ~ItemWorker() override { StopAndJoin(); }

    void WaitForFirstStep() { firstStep_.acquire(); }

protected:
    int32_t Run() override
    {
        for (const std::string& item : items_) {
            if (IsStopRequested())
                return 1;
            stepsDone_ += int(item.size() > 0);
            firstStep_.release();
            wakeUp_.Lock(-1); // the next step comes with the next wake-up
        }
        return 0;
    }

private:
    std::atomic<int>& stepsDone_;
    std::vector<std::string> items_;
    std::binary_semaphore firstStep_ {0};
};

// Forgets StopAndJoin: the base destructor finds its work still running.
class ForgetfulWorker : public MThread {
public:
    void WaitUntilRunning() { running_.acquire(); }

protected:
    int32_t Run() override
    {
        running_.release();
        for (;;)
            wakeUp_.Lock(-1);
    }

private:
    std::binary_semaphore running_ {0};
};

} // namespace

TEST(MThread, DestructorJoinsAThreadThatWasNotJoined)
{
    test::Watchdog watchdog("destructor join");
    MEventProcessor processor;
    Owner owner;
    auto worker = std::make_unique<QuickWorker>();
    worker->SetEventProcessor(&processor);
    worker->ThreadNotifyEvent.AddHandler(&owner, &Owner::OnThreadNotify);
    worker->Start();
    test::SpinUntil([&] {
        processor.ProcessEvents();
        return owner.notifications > 0;
    });
    EXPECT_TRUE(worker->IsRunning());
    worker.reset(); // joins: a thread left unjoined would end the program
}

TEST(MThread, AutoDeleteThreadDeletesItselfWhenDone)
{
    test::Watchdog watchdog("auto-delete");
    SelfDeletion record;
    auto* worker = new SelfDeletingWorker(record);
    worker->Start();
    record.deleted.acquire(); // ASan reports a leak or a double free otherwise
    EXPECT_EQ(record.runs, 1);
    EXPECT_NE(record.deletedOn, std::this_thread::get_id()) << "the worker's own thread deletes it";
}

TEST(MThread, DeletingARunningJobStopsItBeforeItsPartsGo)
{
    test::Watchdog watchdog("delete running job");
    std::atomic<int> stepsDone {0};
    auto job = std::make_unique<ItemWorker>(stepsDone);
    job->Start();
    job->WaitForFirstStep();
    job.reset(); // ASan reports a use of the freed items if the work outlived them
    EXPECT_GE(stepsDone, 1);
    EXPECT_LT(stepsDone, 1000) << "the stop request ended the job early";
}

// The child of the death test runs the test program again: it works in the
// sandbox of this run and leaves nothing in the temporary folder. (It runs
// this test again up to the death as well: the folder is made where making
// it again adds nothing.)
TEST(MThreadDeathTest, DestroyingRunningWorkWithoutStopAndJoinEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path temporary
        = std::filesystem::path(std::getenv("TARNWICK_SYSTEM_ROOT")) / "death-test-temporary";
    std::filesystem::create_directories(temporary);
    {
        test::EnvironmentScope scope("TMPDIR", temporary.string());
        EXPECT_DEATH(
            {
                test::Watchdog watchdog("forgotten join");
                auto worker = std::make_unique<ForgetfulWorker>();
                worker->Start();
                worker->WaitUntilRunning();
                worker.reset();
            },
            "must call StopAndJoin");
    }
    EXPECT_EQ(test::NamesIn(temporary), std::vector<std::string> {}) << "left by the child";
    std::filesystem::remove_all(temporary);
}

TEST(MThread, PriorityNames)
{
    EXPECT_EQ(MGetThreadPriorityName(MThread::Critical).ToUTF8(), "Critical");
    EXPECT_EQ(MGetThreadPriorityName(0).ToUTF8(), "Idle");
    EXPECT_TRUE(MGetThreadPriorityName(7).IsEmpty());
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {{"", 0}, {"Normal", 3}, {"normal", 3}, {"Highest", 5}, {"Fastest", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MParseThreadPriority(MString(c.text)), c.value) << c.text;
}

namespace {

// Recurses until the stack runs out.
class OverflowingWorker : public MThread {
public:
    ~OverflowingWorker() override { StopAndJoin(); }

protected:
    int32_t Run() override { return Deeper(1); }

private:
    static int32_t Deeper(int32_t depth)
    {
        volatile char frame[1024];
        frame[0] = char(depth);
        return depth > 0 ? Deeper(depth + 1) + frame[0] : 0;
    }
};

void OverflowAWorker()
{
    const std::string texts[platform::CrashSignalCount] = {"worker stack overflow", "b", "c", "d"};
    platform::InstallCrashHandler(texts, 255);
    OverflowingWorker worker;
    worker.Start();
    worker.Join();
}

} // namespace

TEST(MThreadDeathTest, StackOverflowOfAWorkerEndsWithTheCrashText)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sanitizer's own signal stacks would hide a missing one of ours.
    const char* options = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":use_sigaltstack=0").c_str(), 1);
    EXPECT_EXIT(OverflowAWorker(), testing::ExitedWithCode(255), "worker stack overflow");
    setenv("ASAN_OPTIONS", options ? options : "", 1);
}
