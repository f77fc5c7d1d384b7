#pragma once

#include "foundation/core/MObject.h"
#include "foundation/events/MEvent.h"
#include "foundation/system/MSynchronizer.h"
#include "foundation/text/MString.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The framework's worker thread: derive, override Run, Start. The system
// thread is created at Start and waits on a start gate until it is complete.
// The work polls IsStopRequested; its end reaches the owner only as a posted
// ThreadNotifyEvent (when an event processor is set).
//
// A derived class whose Run may still be running calls StopAndJoin in its own
// destructor: by the time ~MThread runs, the derived part the work uses is
// gone. ~MThread joins a thread whose work is over, but ends the process with
// a message when it still finds the work running.
class MThread : public MObject {
public:
    enum Priority { Idle, Lowest, Low, Normal, High, Highest, Critical };

    MThread();
    ~MThread() override;
    MThread(const MThread&) = delete;
    MThread& operator=(const MThread&) = delete;

    // Where the finished notification goes; null sends none.
    void SetEventProcessor(MEventProcessor* processor) { eventProcessor_ = processor; }
    // With auto-delete the thread deletes this object when its work is over.
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

    // Throws "Could not create system thread." when the system refuses one. A
    // thread that exists is not started again; it only loses its stop request.
    void Start();
    // Asks the work to finish and releases the wake-up semaphore once; does not wait.
    void Stop();
    bool IsStopRequested() { return stopFlag_.Get(); }
    // A system thread exists; stays true after the work has ended until Join.
    bool IsRunning() const { return handle_ != nullptr; }
    // Waits for the system thread to end and forgets it; true when there was
    // none or the wait succeeded.
    bool Join();
    void Reset();
    int32_t GetExitValue() const { return exitValue_; }

    static void Sleep(uint32_t milliseconds);

protected:
    // Stops the work and waits for it to end; for the destructor of every
    // derived class whose Run may still be running.
    void StopAndJoin();

    // The work; its result becomes the exit value.
    virtual int32_t Run() { return 0; }
    // Called on the thread after Run, before the finished notification.
    virtual void OnFinished() {}

private:
    struct Handle;
    void Create();
    int32_t Procedure();
    void MarkWorkOver() { workOver_.store(true); }
    static void ThreadStart(MThread* thread, std::shared_ptr<Handle> handle);

    std::shared_ptr<Handle> handle_;
    int32_t exitValue_ = -2;
    bool autoDelete_ = false;
    MLockedFlag stopFlag_;

protected:
    // Released once by each Stop; whether Run waits on it is Run's affair.
    MSemaphore wakeUp_;

private:
    MMutex guard_; // orders Start, Create and the destructor
    MEventProcessor* eventProcessor_ = nullptr;
    // Set once the work will touch no derived part again (after OnFinished).
    std::atomic<bool> workOver_ {false};

public:
    // Posted to the event processor when the work is over.
    MEvent<MOnThreadNotifyParams, MHandlerNoAdditionals> ThreadNotifyEvent;
};

MString MGetThreadPriorityName(int32_t value);
// 0 ("Idle") for the empty text and for a name that is not a priority.
int32_t MParseThreadPriority(const MString& text);
