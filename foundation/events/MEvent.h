#pragma once

#include "foundation/core/MException.h"
#include "foundation/core/MObject.h"
#include "foundation/core/MStandardErrors.h"
#include "foundation/events/MEventParams.h"
#include "foundation/system/MSynchronizer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <type_traits>
#include <vector>

class MEventBase;

// The global event lock guards every handler list, subscription list, queue and
// the processors' lists. It is the innermost lock of the system: it is held only
// for list work and never while a handler runs.
MLock& MGetEventLock();

// Holds the global event lock for the lifetime of a block.
class MEventLocker {
public:
    MEventLocker() : locker_(&MGetEventLock()) {}

private:
    MLocker locker_;
};

// An object that receives events. It remembers every event in which it has a
// handler and removes itself from all of them when destroyed, so no event ever
// calls a destroyed target.
class MEventTarget : public MObject {
public:
    MEventTarget() = default;
    // A copy starts without subscriptions: the handlers belong to the original.
    MEventTarget(const MEventTarget&) : MObject() {}
    MEventTarget& operator=(const MEventTarget&) { return *this; }
    ~MEventTarget() override;

private:
    friend class MEventBase;
    std::vector<MEventBase*> subscriptions_; // at most one entry per event
};

// Collects the events that have posted notifications, one entry per post, and
// delivers them in posting order.
class MEventProcessor : public MObject {
public:
    MEventProcessor();
    ~MEventProcessor() override;
    MEventProcessor(const MEventProcessor&) = delete;
    MEventProcessor& operator=(const MEventProcessor&) = delete;

    // The program's one processor, drained on the GUI thread.
    static MEventProcessor* GetGlobal();
    static MEventProcessor* Get() { return GetGlobal(); }

    void AddEvent(MEventBase* event);
    // Delivers every queued notification, oldest first, one per entry; entries
    // added by handlers meanwhile are delivered in later passes of the same call.
    void ProcessEvents();
    bool HasEvents() const;

private:
    friend class MEventBase;
    void RemoveEvent(MEventBase* event);

    std::deque<MEventBase*> events_;
};

// The part of an event that a delivery in progress keeps alive, so that a
// handler may destroy the event (or another thread may) while it is delivered.
class MEventCore {
public:
    virtual ~MEventCore() = default;
    // Delivers the oldest queued notification; false when there was none or
    // the event is gone.
    virtual bool DeliverOldest() = 0;

    bool alive = true;
    MEventProcessor* processor = nullptr; // where the last post went
};

class MEventBase : public MEventTarget {
public:
    // Delivers the oldest posted notification; "Index out of range." when none is queued.
    virtual void DeliverPosted() = 0;
    // Drops every posted notification.
    virtual void DropPosted() = 0;
    // Removes every handler of the target.
    virtual void RemoveTarget(MEventTarget* target) = 0;

protected:
    explicit MEventBase(std::shared_ptr<MEventCore> core) : core_(std::move(core)) {}
    MEventBase(const MEventBase&) = delete;
    MEventBase& operator=(const MEventBase&) = delete;

    // Subscription bookkeeping; each takes the event lock.
    void LinkTarget(MEventTarget* target);
    void UnlinkTargetOnce(MEventTarget* target);
    void UnlinkTarget(MEventTarget* listOwner);
    // Takes every entry of this event out of the lists of all processors.
    void RemoveFromProcessor();

    std::shared_ptr<MEventCore> core_;

private:
    friend class MEventProcessor;
};

// The handler policy of ordinary events: every handler is called.
struct MHandlerNoAdditionals {
    template <typename Params>
    bool AllowsCall(Params&) const
    {
        return true;
    }
};

// A typed event: an ordered list of handlers (a target and one of its methods
// taking a Params pointer) and a queue of posted parameter records. A policy
// other than MHandlerNoAdditionals carries data of its own in each handler
// record and decides with AllowsCall (which may update the parameters) whether
// the handler is called.
template <typename Params, typename Policy = MHandlerNoAdditionals>
class MEvent : public MEventBase {
    static_assert(std::is_base_of_v<MEventParams, Params>);

public:
    MEvent() : MEventBase(std::make_shared<Core>()) {}
    ~MEvent() override;

    // Appends a handler; adding the same one twice gives two records. A null target adds nothing.
    template <typename Target, typename Result>
    void AddHandler(Target* target, Result (Target::*method)(Params*))
    {
        AddHandler(Policy(), target, method);
    }
    template <typename Target, typename Result>
    void AddHandler(const Policy& policy, Target* target, Result (Target::*method)(Params*));

    // Calls the allowed handlers now, in list order, on this thread; a handler
    // added meanwhile is called too. True when at least one handler was called;
    // the handlers' own results are not used.
    bool Fire(Params& params) { return Calls(params, false); }
    bool Fire(Params&& params) { return Calls(params, false); }

    // Queues a copy of the parameters for delivery by the processor (the global
    // one for null) and returns true; with no handler allowed, queues nothing and
    // returns false.
    bool Post(MEventProcessor* processor, const Params& params);

    // Passes every notification of the other event on to this one: fired ones
    // are fired here, posted ones posted again to the same processor.
    template <typename OtherPolicy>
    void ForwardFrom(MEvent<Params, OtherPolicy>& other)
    {
        other.AddHandler(this, &MEvent::Reraise);
    }

    // Whether the policy record of any handler satisfies the test, tried in list
    // order under the event lock (the test must not touch events).
    template <typename Test>
    bool AnyHandlerPolicy(Test&& test) const
    {
        MEventLocker locker;
        for (const Handler& handler : GetCore().handlers)
            if (test(handler.policy))
                return true;
        return false;
    }

    void DeliverPosted() override;
    void DropPosted() override;
    void RemoveTarget(MEventTarget* target) override;

private:
    // A member function pointer of any target class, kept as its bytes.
    struct ErasedMethod {
        alignas(void*) unsigned char bytes[2 * sizeof(void*)];
    };

    struct Handler {
        Policy policy;
        MEventTarget* target;
        void* object; // the target as its own class
        ErasedMethod method;
        void (*invoke)(void* object, ErasedMethod method, Params* params);
    };

    struct Core final : MEventCore {
        std::vector<Handler> handlers;
        std::deque<Params> queue;

        bool DeliverOldest() override;
        bool Calls(Params& params, bool countFixed);
    };

    template <typename Target, typename Result>
    static void Invoke(void* object, ErasedMethod method, Params* params)
    {
        Result (Target::*typed)(Params*);
        std::memcpy(&typed, method.bytes, sizeof typed);
        (static_cast<Target*>(object)->*typed)(params);
    }

    Core& GetCore() const { return static_cast<Core&>(*core_); }
    bool Calls(Params& params, bool countFixed)
    {
        // The core outlives this call even when a handler destroys the event.
        const std::shared_ptr<MEventCore> keep = core_;
        return GetCore().Calls(params, countFixed);
    }
    bool Reraise(Params* params)
    {
        return params->processor ? Post(params->processor, *params) : Fire(*params);
    }
};

template <typename Params, typename Policy>
MEvent<Params, Policy>::~MEvent()
{
    MEventLocker locker;
    Core& core = GetCore();
    RemoveFromProcessor();
    for (const Handler& handler : core.handlers)
        UnlinkTargetOnce(handler.target);
    core.alive = false;
    core.handlers.clear();
    core.queue.clear();
}

template <typename Params, typename Policy>
template <typename Target, typename Result>
void MEvent<Params, Policy>::AddHandler(const Policy& policy, Target* target,
                                        Result (Target::*method)(Params*))
{
    static_assert(std::is_base_of_v<MEventTarget, Target>, "a handler's target is an MEventTarget");
    if (!target)
        return;
    static_assert(sizeof method <= sizeof(ErasedMethod));
    ErasedMethod erased {};
    std::memcpy(erased.bytes, &method, sizeof method);
    MEventLocker locker;
    // Room first, then the target's link, then the handler (which can no
    // longer fail): a handler is never stored for a target that does not know it.
    auto& handlers = GetCore().handlers;
    if (handlers.size() == handlers.capacity())
        handlers.reserve(std::max<std::size_t>(4, 2 * handlers.size()));
    LinkTarget(target);
    handlers.push_back({policy, target, target, erased, &Invoke<Target, Result>});
}

template <typename Params, typename Policy>
bool MEvent<Params, Policy>::Post(MEventProcessor* processor, const Params& params)
{
    if (!processor)
        processor = MEventProcessor::GetGlobal();
    MEventLocker locker;
    Core& core = GetCore();
    if (core.handlers.empty())
        return false;
    Params copy = params;
    copy.processor = processor;
    core.processor = processor;
    bool allowed = false;
    for (Handler& handler : core.handlers) {
        if (handler.policy.AllowsCall(copy)) {
            allowed = true;
            break;
        }
    }
    if (!allowed)
        return false;
    core.queue.push_back(std::move(copy));
    processor->AddEvent(this);
    return true;
}

template <typename Params, typename Policy>
void MEvent<Params, Policy>::DeliverPosted()
{
    const std::shared_ptr<MEventCore> keep = core_;
    if (!keep->DeliverOldest())
        MThrowIndexOutOfRange();
}

template <typename Params, typename Policy>
void MEvent<Params, Policy>::DropPosted()
{
    MEventLocker locker;
    Core& core = GetCore();
    if (!core.queue.empty()) {
        RemoveFromProcessor();
        core.queue.clear();
    }
}

template <typename Params, typename Policy>
void MEvent<Params, Policy>::RemoveTarget(MEventTarget* target)
{
    MEventLocker locker;
    auto& handlers = GetCore().handlers;
    const auto before = handlers.size();
    std::erase_if(handlers, [target](const Handler& handler) { return handler.target == target; });
    if (handlers.size() != before)
        UnlinkTargetOnce(target);
}

template <typename Params, typename Policy>
bool MEvent<Params, Policy>::Core::DeliverOldest()
{
    Params record;
    {
        MEventLocker locker;
        if (!alive || queue.empty())
            return false;
        record = std::move(queue.front());
        queue.pop_front();
    }
    Calls(record, true);
    return true;
}

template <typename Params, typename Policy>
bool MEvent<Params, Policy>::Core::Calls(Params& params, bool countFixed)
{
    std::size_t count = 0;
    if (countFixed) {
        MEventLocker locker;
        count = handlers.size();
    }
    bool called = false;
    for (std::size_t i = 0;; ++i) {
        Handler handler;
        {
            // Each record is copied under the lock; the call runs outside it.
            MEventLocker locker;
            const std::size_t limit = countFixed ? std::min(count, handlers.size()) : handlers.size();
            if (!alive || i >= limit)
                break;
            handler = handlers[i];
        }
        if (!handler.policy.AllowsCall(params))
            continue;
        handler.invoke(handler.object, handler.method, &params);
        called = true;
    }
    return called;
}
