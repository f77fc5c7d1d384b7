#pragma once

#include "foundation/events/MEvent.h"
#include "foundation/system/MSynchronizer.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>

// Work that a worker thread hands to the GUI thread, above all the boxes it
// shows (only the GUI thread creates windows), and waits for. The calls are
// posted to the global event processor, which the GUI thread drains.
class MGuiThreadCalls : public MEventTarget {
public:
    // The constructing thread is the GUI thread.
    MGuiThreadCalls();
    ~MGuiThreadCalls() override;

    // Runs work on the GUI thread and answers its result; on the GUI thread
    // itself at once. Once closed (or when the work throws) the answer is
    // fallback and the work does not run.
    int32_t Call(const std::function<int32_t()>& work, int32_t fallback);
    // Answers every waiting call with its fallback, and every later one too,
    // so that a worker never waits for a GUI thread that has gone.
    void Close();
    bool IsGuiThread() const { return std::this_thread::get_id() == guiThread_; }

private:
    struct Pending {
        std::function<int32_t()> work;
        int32_t result = 0;
        MSemaphore done;
    };
    bool OnPosted(MEventParams*);
    std::shared_ptr<Pending> Take();

    const std::thread::id guiThread_;
    MLock lock_;
    std::deque<std::shared_ptr<Pending>> queue_;
    bool closed_ = false;
    MEvent<MEventParams> posted_;
};
