/*
 * Hands work from worker threads to the GUI thread. Call queues a shared Pending record under
 * lock_, posts posted_ and blocks on the record's semaphore until OnPosted on the GUI thread has
 * run the work, or Close has released the record with its fallback still stored.
 */
#include "setup/update/MGuiThreadCalls.h"

#include "foundation/core/MException.h"

MGuiThreadCalls::MGuiThreadCalls() : guiThread_(std::this_thread::get_id())
{
    posted_.AddHandler(this, &MGuiThreadCalls::OnPosted);
}

MGuiThreadCalls::~MGuiThreadCalls() { Close(); }

int32_t MGuiThreadCalls::Call(const std::function<int32_t()>& work, int32_t fallback)
{
    if (IsGuiThread()) {
        try {
            return work();
        } catch (const MException&) {
            return fallback;
        }
    }
    // Shared, so the record outlives its removal from queue_ by Take or Close while its caller
    // still waits on it.
    auto pending = std::make_shared<Pending>();
    pending->work = work;
    pending->result = fallback;
    {
        MLocker locker(&lock_);
        if (closed_)
            return fallback;
        queue_.push_back(pending);
    }
    posted_.Post(MEventProcessor::Get(), MEventParams(this));
    pending->done.Lock();
    return pending->result;
}

void MGuiThreadCalls::Close()
{
    MLocker locker(&lock_);
    closed_ = true;
    for (const std::shared_ptr<Pending>& pending : queue_)
        pending->done.Unlock();
    queue_.clear();
}

std::shared_ptr<MGuiThreadCalls::Pending> MGuiThreadCalls::Take()
{
    MLocker locker(&lock_);
    if (queue_.empty())
        return nullptr;
    std::shared_ptr<Pending> pending = queue_.front();
    queue_.pop_front();
    return pending;
}

bool MGuiThreadCalls::OnPosted(MEventParams*)
{
    // One posted event drains every queued call, so later events may find the queue already empty.
    while (std::shared_ptr<Pending> pending = Take()) {
        try {
            pending->result = pending->work();
        } catch (const MException&) {
        }
        pending->done.Unlock();
    }
    return true;
}
