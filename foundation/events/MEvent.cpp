#include "foundation/events/MEvent.h"

#include <algorithm>

MLock& MGetEventLock()
{
    // Never destroyed: targets and events that are themselves statics may
    // still take it while the program exits.
    static MLock* const lock = new MLock;
    return *lock;
}

namespace {

// Processors that exist, so that an event never touches a destroyed one.
std::vector<MEventProcessor*>& LiveProcessors()
{
    static auto* const processors = new std::vector<MEventProcessor*>;
    return *processors;
}

// Leaves the event lock for the lifetime of a block and takes it again after.
class EventUnlocker {
public:
    EventUnlocker() { MGetEventLock().Unlock(); }
    ~EventUnlocker() { MGetEventLock().Lock(); }
    EventUnlocker(const EventUnlocker&) = delete;
    EventUnlocker& operator=(const EventUnlocker&) = delete;
};

} // namespace

MEventTarget::~MEventTarget()
{
    MEventLocker locker;
    while (!subscriptions_.empty()) {
        MEventBase* event = subscriptions_.front();
        event->RemoveTarget(this);
        // RemoveTarget unlinks the event; never loop on an entry it left behind.
        if (!subscriptions_.empty() && subscriptions_.front() == event)
            subscriptions_.erase(subscriptions_.begin());
    }
}

void MEventBase::LinkTarget(MEventTarget* target)
{
    MEventLocker locker;
    auto& list = target->subscriptions_;
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void MEventBase::UnlinkTargetOnce(MEventTarget* target)
{
    MEventLocker locker;
    auto& list = target->subscriptions_;
    const auto found = std::find(list.begin(), list.end(), this);
    if (found != list.end())
        list.erase(found);
}

void MEventBase::UnlinkTarget(MEventTarget* listOwner)
{
    MEventLocker locker;
    std::erase(listOwner->subscriptions_, this);
}

void MEventBase::RemoveFromProcessor()
{
    // Earlier posts may have gone to another processor than the last one, so
    // every processor that exists is cleared of this event.
    MEventLocker locker;
    for (MEventProcessor* processor : LiveProcessors())
        processor->RemoveEvent(this);
}

MEventProcessor::MEventProcessor()
{
    MEventLocker locker;
    LiveProcessors().push_back(this);
}

MEventProcessor::~MEventProcessor()
{
    MEventLocker locker;
    std::erase(LiveProcessors(), this);
}

MEventProcessor* MEventProcessor::GetGlobal()
{
    static MEventProcessor* const processor = new MEventProcessor;
    return processor;
}

void MEventProcessor::AddEvent(MEventBase* event)
{
    MEventLocker locker;
    events_.push_back(event);
}

void MEventProcessor::RemoveEvent(MEventBase* event)
{
    MEventLocker locker;
    std::erase(events_, event);
}

bool MEventProcessor::HasEvents() const
{
    MEventLocker locker;
    return !events_.empty();
}

void MEventProcessor::ProcessEvents()
{
    MEventLocker locker;
    while (!events_.empty()) {
        MEventBase* event = events_.front();
        events_.pop_front();
        // The core stays valid even if the event is destroyed before or
        // during the delivery; a dead core delivers nothing.
        const std::shared_ptr<MEventCore> core = event->core_;
        EventUnlocker unlocked;
        core->DeliverOldest();
    }
}
