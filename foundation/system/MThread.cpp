#include "foundation/system/MThread.h"

#include "foundation/containers/MEnumNameTable.h"
#include "foundation/text/MTranslation.h"
#include "platform/CrashHandler.h"

#include <cstdio>
#include <cstdlib>
#include <semaphore>
#include <system_error>
#include <thread>

// The system thread and its start gate. The thread holds a share of it, so
// the gate outlives an object that deletes itself at the end of its work.
struct MThread::Handle {
    std::thread thread;
    std::binary_semaphore gate {0};
    bool resumed = false;
};

MThread::MThread() { Reset(); }

MThread::~MThread()
{
    MLocker locker(&guard_);
    if (handle_ && !workOver_.load()) {
        // The derived part is already destroyed while the work may still use it.
        std::fputs("MThread destroyed while its work runs: a derived destructor must call StopAndJoin.\n",
                   stderr);
        std::abort();
    }
    StopAndJoin();
}

void MThread::StopAndJoin()
{
    MLocker locker(&guard_);
    if (!handle_)
        return;
    Stop();
    if (handle_->thread.get_id() == std::this_thread::get_id()) {
        // An auto-delete thread deleting itself at the end of its work.
        handle_->thread.detach();
        handle_.reset();
    } else {
        Join();
    }
}

void MThread::Start()
{
    std::shared_ptr<Handle> handle;
    {
        MLocker locker(&guard_);
        stopFlag_.Set(false);
        Create();
        if (!handle_->resumed) {
            handle_->resumed = true;
            handle = handle_;
        }
    }
    // Opened outside the guard: the work may delete this object at once.
    if (handle)
        handle->gate.release();
}

void MThread::Create()
{
    MLocker locker(&guard_);
    if (handle_)
        return;
    auto handle = std::make_shared<Handle>();
    workOver_.store(false);
    try {
        handle->thread = std::thread(&MThread::ThreadStart, this, handle);
    } catch (const std::system_error&) {
        throw MException(TranslateText("Could not create system thread."));
    }
    handle_ = std::move(handle);
}

void MThread::Stop()
{
    stopFlag_.Set(true);
    wakeUp_.Unlock();
}

bool MThread::Join()
{
    if (!handle_)
        return true;
    if (handle_->thread.get_id() == std::this_thread::get_id())
        return false; // a thread cannot wait for itself
    handle_->thread.join();
    handle_.reset();
    Reset();
    return true;
}

void MThread::Reset()
{
    if (handle_) {
        // Forgetting a live thread lets it run on unobserved.
        if (handle_->thread.joinable())
            handle_->thread.detach();
        handle_.reset();
    }
    exitValue_ = -2;
    stopFlag_.Set(false);
}

void MThread::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void MThread::ThreadStart(MThread* thread, std::shared_ptr<Handle> handle)
{
    // A hardware fault here cannot end just this thread: the process's crash
    // handler reports it (on this stack, should the fault be a stack overflow)
    // and ends the program.
    const platform::ThreadSignalStack signalStack;
    handle->gate.acquire();
    handle.reset();
    thread->Procedure();
}

int32_t MThread::Procedure()
{
    try {
        if (stopFlag_.Get()) {
            MarkWorkOver();
            return 0;
        }
        int32_t result = -1;
        try {
            result = Run();
            exitValue_ = result;
        } catch (const MException&) {
            // Dropped: the work failed, but the owner still hears of its end.
        }
        OnFinished();
        MarkWorkOver();
        if (eventProcessor_)
            ThreadNotifyEvent.Post(eventProcessor_, MOnThreadNotifyParams(this));
        if (autoDelete_)
            delete this;
        return result;
    } catch (...) {
        // Anything else ends the thread quietly, without a notification.
        MarkWorkOver();
        return -1;
    }
}

namespace {

const char* const priorityNames[] = {"Idle", "Lowest", "Low", "Normal", "High", "Highest", "Critical"};
const MEnumNameTable priorityTable(priorityNames);

} // namespace

MString MGetThreadPriorityName(int32_t value)
{
    if (value < 0 || value >= priorityTable.GetCount())
        return MString();
    return priorityTable.GetName(value);
}

int32_t MParseThreadPriority(const MString& text)
{
    if (text.IsEmpty())
        return 0;
    const int32_t value = priorityTable.Find(text);
    return value < 0 ? 0 : value;
}
