/*
 * Checks the event machinery: an MEvent holds handlers, each a target object with a member
 * function, and either calls them at once through Fire or queues one entry per Post on an
 * MEventProcessor that calls them when ProcessEvents runs. Recorder and the other small targets
 * write what they receive into a log the fixture owns, so each test compares that log with the
 * expected order of calls. The tests pin down lifetime rules: a destroyed target or event leaves
 * no handler and no queued entry behind, in every processor the event posted to. Further tests
 * cover filtering policies, forwarding, the event lock and posting from several threads.
 */
#include "foundation/events/MEvent.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using NotifyEvent = MEvent<MOnNotifyParams>;
using ItemEvent = MEvent<MOnItemParams<int>>;

// A target that writes its name and the item it saw into a shared log.
class Recorder : public MEventTarget {
public:
    // result is what OnNotify answers; Fire's own answer does not depend on it, as the first test
    // shows with two targets answering false.
    Recorder(std::vector<std::string>& log, std::string name, bool result = true)
        : log_(log),
          name_(std::move(name)),
          result_(result)
    {
    }

    bool OnNotify(MOnNotifyParams*)
    {
        log_.push_back(name_);
        return result_;
    }
    // Logs the name followed by the item, so a target named t that sees item 1 logs "t1".
    void OnItem(MOnItemParams<int>* params) { log_.push_back(name_ + std::to_string(params->item)); }

private:
    // A reference, so the log must outlive the Recorder; every test declares its log (or uses the
    // fixture's) before its targets.
    std::vector<std::string>& log_;
    std::string name_;
    bool result_;
};

// Keeps the last parameter record it was called with.
struct RecordKeeper : MEventTarget {
    // Only the MEventParams part of the record is kept, which holds the processor and sender
    // fields the tests compare.
    MEventParams seen;
    // Assigns by value, so seen stays readable after the call that passed the record has returned.
    void On(MOnNotifyParams* params) { seen = *params; }
};

// Every test delivers through a processor of its own.
class MEventFixture : public testing::Test {
protected:
    // A processor per test keeps entries queued by one test from being delivered in another.
    MEventProcessor processor;
    std::vector<std::string> log;
};

} // namespace

// An event without handlers answers false; with a handler it answers true even though that handler
// returns false, so Fire reports that a call happened, not what handlers answered. The same target
// added twice is called twice, in the order added: after adding b and a again, the third Fire logs
// a, b, a behind the first a.
TEST_F(MEventFixture, FireCallsHandlersInOrderAndSaysWhetherAnyWasCalled)
{
    NotifyEvent event;
    EXPECT_FALSE(event.Fire(MOnNotifyParams())) << "no handler";

    Recorder a(log, "a", false), b(log, "b", false);
    event.AddHandler(&a, &Recorder::OnNotify);
    EXPECT_TRUE(event.Fire(MOnNotifyParams())) << "a handler answering false was still called";
    event.AddHandler(&b, &Recorder::OnNotify);
    event.AddHandler(&a, &Recorder::OnNotify);
    event.Fire(MOnNotifyParams());
    EXPECT_EQ(log, (std::vector<std::string> {"a", "a", "b", "a"}));
}

// Fire calls at once, so the record it passes carries no processor; the sender given to the
// record's constructor comes through unchanged.
TEST_F(MEventFixture, FireGivesTheRecordWithoutProcessor)
{
    RecordKeeper checker;
    NotifyEvent event;
    event.AddHandler(&checker, &RecordKeeper::On);
    MOnNotifyParams params(&checker);
    event.Fire(params);
    EXPECT_EQ(checker.seen.processor, nullptr);
    EXPECT_EQ(checker.seen.sender, &checker);
}

namespace {

// Handles its event and adds the late handler to it the first time it is called.
struct Adder : MEventTarget {
    // Subscribes itself on construction, so the Adder is already the event's first handler when
    // the test fires.
    Adder(NotifyEvent& event, Recorder& late) : event(event), late(late)
    {
        event.AddHandler(this, &Adder::On);
    }
    void On(MOnNotifyParams*)
    {
        // added makes the subscription one-time; without it every later call would add late once
        // more and log it repeatedly.
        if (!added)
            event.AddHandler(&late, &Recorder::OnNotify);
        added = true;
    }

    NotifyEvent& event;
    Recorder& late;
    bool added = false;
};

} // namespace

// Fire picks up a handler added while it is running: late is added by the Adder and called in the
// same Fire, so one Fire logs it once.
TEST_F(MEventFixture, HandlerAddedDuringFireIsCalledToo)
{
    NotifyEvent event;
    Recorder late(log, "late");
    Adder adder(event, late);
    EXPECT_TRUE(event.Fire(MOnNotifyParams()));
    EXPECT_EQ(log, (std::vector<std::string> {"late"}));
}

// Unlike Fire, a queued delivery calls only the handlers present when it began: the first
// ProcessEvents adds late but does not call it. The second post reaches the Adder (which adds
// nothing now) and late, so late is logged exactly once.
TEST_F(MEventFixture, HandlerAddedDuringDeliveryWaitsForTheNextPost)
{
    NotifyEvent event;
    Recorder late(log, "late");
    Adder adder(event, late);
    EXPECT_TRUE(event.Post(&processor, MOnNotifyParams()));
    processor.ProcessEvents();
    EXPECT_TRUE(log.empty()) << "a delivery calls the handlers there were when it began";

    EXPECT_TRUE(event.Post(&processor, MOnNotifyParams()));
    processor.ProcessEvents();
    EXPECT_EQ(log, (std::vector<std::string> {"late"}));
}

// doomed is subscribed twice on first and once on second, and a notification for first is already
// queued before it dies. After its destruction first has no handler left, second calls only
// survivor, and the queued entry finds nothing to call.
TEST_F(MEventFixture, DestroyedTargetIsNeverCalled)
{
    NotifyEvent first, second;
    auto doomed = std::make_unique<Recorder>(log, "doomed");
    Recorder survivor(log, "survivor");
    first.AddHandler(doomed.get(), &Recorder::OnNotify);
    first.AddHandler(doomed.get(), &Recorder::OnNotify);
    second.AddHandler(doomed.get(), &Recorder::OnNotify);
    second.AddHandler(&survivor, &Recorder::OnNotify);
    ASSERT_TRUE(first.Post(&processor, MOnNotifyParams()));

    doomed.reset();
    EXPECT_FALSE(first.Fire(MOnNotifyParams())) << "no handler left";
    EXPECT_TRUE(second.Fire(MOnNotifyParams()));
    processor.ProcessEvents(); // the queued notification finds no handler
    EXPECT_EQ(log, (std::vector<std::string> {"survivor"}));
}

// Two posts are queued and then the event dies at the end of its scope; the processor must find
// nothing to deliver, and target's later destruction must not reach the freed event.
TEST_F(MEventFixture, EventDestroyedBeforeItsTargetsLeavesThemClean)
{
    Recorder target(log, "t");
    {
        NotifyEvent event;
        event.AddHandler(&target, &Recorder::OnNotify);
        event.Post(&processor, MOnNotifyParams());
        event.Post(&processor, MOnNotifyParams());
    }
    processor.ProcessEvents(); // nothing left of the destroyed event
    EXPECT_TRUE(log.empty());
    // The target's destructor must not reach the destroyed event (ASan would report it).
}

TEST_F(MEventFixture, EventPostedToTwoProcessorsLeavesBothLists)
{
    // Only the last processor is remembered; the entries in the earlier one
    // must go too, or that processor would reach a destroyed or emptied event.
    Recorder target(log, "t");
    // A second processor, so one event has entries queued in two processors at once.
    MEventProcessor earlier;
    {
        ItemEvent event;
        event.AddHandler(&target, &Recorder::OnItem);
        event.Post(&earlier, MOnItemParams<int>(nullptr, 1));
        event.Post(&processor, MOnItemParams<int>(nullptr, 2));
        // Item 1 sits in earlier and item 2 in processor; DropPosted must remove both, or earlier
        // would deliver the later item 3 through its stale entry.
        event.DropPosted();
        event.Post(&processor, MOnItemParams<int>(nullptr, 3));
        earlier.ProcessEvents();
        EXPECT_TRUE(log.empty()) << "a dropped entry of the earlier processor delivered a later post";

        // Items 4 and 5 are still queued in both processors when the event dies at the end of this
        // scope, so both must forget them.
        event.Post(&earlier, MOnItemParams<int>(nullptr, 4));
        event.Post(&processor, MOnItemParams<int>(nullptr, 5));
    }
    earlier.ProcessEvents(); // ASan reports a use after free otherwise
    processor.ProcessEvents();
    EXPECT_TRUE(log.empty());
}

// The first handler destroys the event while Fire is looping; Fire answers true because one
// handler ran, but must not touch the event again, so after is never called.
TEST_F(MEventFixture, HandlerThatDestroysItsEventEndsTheFiring)
{
    auto event = std::make_unique<NotifyEvent>();
    struct Destroyer : MEventTarget {
        std::unique_ptr<NotifyEvent>* event;
        void On(MOnNotifyParams*) { event->reset(); }
    } destroyer;
    destroyer.event = &event;
    Recorder after(log, "after");
    event->AddHandler(&destroyer, &Destroyer::On);
    event->AddHandler(&after, &Recorder::OnNotify);
    EXPECT_TRUE(event->Fire(MOnNotifyParams()));
    EXPECT_EQ(event, nullptr);
    EXPECT_TRUE(log.empty()) << "no handler of a destroyed event runs";
}

// Post answers false and queues nothing for an event without handlers; the only delivery is then
// the other event's item, logged as t1.
TEST_F(MEventFixture, PostWithoutHandlersQueuesNothing)
{
    NotifyEvent empty;
    EXPECT_FALSE(empty.Post(&processor, MOnNotifyParams()));
    Recorder target(log, "t");
    ItemEvent other;
    other.AddHandler(&target, &Recorder::OnItem);
    other.Post(&processor, MOnItemParams<int>(nullptr, 1));
    processor.ProcessEvents();
    EXPECT_EQ(log, (std::vector<std::string> {"t1"}));
}

// Posting only queues; ProcessEvents delivers the entries of all events in posting order, giving
// a1, b2, a3, a4, and a second pass finds nothing left.
TEST_F(MEventFixture, PostsAreDeliveredLaterOnePerPostInPostingOrder)
{
    Recorder a(log, "a"), b(log, "b");
    ItemEvent first, second;
    first.AddHandler(&a, &Recorder::OnItem);
    second.AddHandler(&b, &Recorder::OnItem);
    EXPECT_TRUE(first.Post(&processor, MOnItemParams<int>(nullptr, 1)));
    EXPECT_TRUE(second.Post(&processor, MOnItemParams<int>(nullptr, 2)));
    EXPECT_TRUE(first.Post(&processor, MOnItemParams<int>(nullptr, 3)));
    EXPECT_TRUE(first.Post(&processor, MOnItemParams<int>(nullptr, 4)));
    EXPECT_TRUE(log.empty()) << "posting calls nobody";

    processor.ProcessEvents();
    EXPECT_EQ(log, (std::vector<std::string> {"a1", "b2", "a3", "a4"}));
    processor.ProcessEvents();
    EXPECT_EQ(log.size(), 4u) << "each post is delivered once";
}

// A queued delivery fills in the processor that delivers it, while the sender set by the poster is
// kept.
TEST_F(MEventFixture, DeliveredRecordCarriesTheProcessor)
{
    RecordKeeper checker;
    NotifyEvent event;
    event.AddHandler(&checker, &RecordKeeper::On);
    event.Post(&processor, MOnNotifyParams(&checker));
    processor.ProcessEvents();
    EXPECT_EQ(checker.seen.processor, &processor);
    EXPECT_EQ(checker.seen.sender, &checker);
}

// The handler re-posts through the processor in its record until item 3; a single ProcessEvents
// call still delivers 1, 2 and 3, so entries queued during a delivery are served before that call
// returns.
TEST_F(MEventFixture, HandlerPostingToItsOwnEventIsServedInALaterPass)
{
    ItemEvent event;
    struct Reposter : MEventTarget {
        ItemEvent* event;
        std::vector<std::string>* log;
        void On(MOnItemParams<int>* params)
        {
            log->push_back(std::to_string(params->item));
            if (params->item < 3)
                event->Post(params->processor, MOnItemParams<int>(nullptr, params->item + 1));
        }
    } reposter;
    reposter.event = &event;
    reposter.log = &log;
    event.AddHandler(&reposter, &Reposter::On);
    event.Post(&processor, MOnItemParams<int>(nullptr, 1));
    processor.ProcessEvents();
    EXPECT_EQ(log, (std::vector<std::string> {"1", "2", "3"}));
}

// DeliverPosted delivers the first queued entry at once (only t1 is logged), DropPosted removes
// the rest from the processor as well, and DeliverPosted with nothing queued throws MException
// with "Index out of range.".
TEST_F(MEventFixture, DropPostedAndDeliverPosted)
{
    Recorder target(log, "t");
    ItemEvent event;
    event.AddHandler(&target, &Recorder::OnItem);
    event.Post(&processor, MOnItemParams<int>(nullptr, 1));
    event.Post(&processor, MOnItemParams<int>(nullptr, 2));
    event.DeliverPosted();
    EXPECT_EQ(log, (std::vector<std::string> {"t1"}));
    event.DropPosted();
    processor.ProcessEvents();
    EXPECT_EQ(log.size(), 1u) << "dropped notifications are gone from the processor too";
    try {
        event.DeliverPosted();
        FAIL() << "no exception";
    } catch (const MException& e) {
        EXPECT_EQ(e.GetMessage().ToUTF8(), "Index out of range.");
    }
}

// ForwardFrom makes source reach forwarded's handlers: Fire passes through at once, while a Post
// reaches them only when the processor runs.
TEST_F(MEventFixture, ForwardFromFiresAndPostsThrough)
{
    Recorder target(log, "t");
    ItemEvent source, forwarded;
    forwarded.AddHandler(&target, &Recorder::OnItem);
    forwarded.ForwardFrom(source);

    EXPECT_TRUE(source.Fire(MOnItemParams<int>(nullptr, 1)));
    EXPECT_EQ(log, (std::vector<std::string> {"t1"})) << "fired at once";

    source.Post(&processor, MOnItemParams<int>(nullptr, 2));
    processor.ProcessEvents();
    EXPECT_EQ(log, (std::vector<std::string> {"t1", "t2"})) << "re-posted and delivered in a later pass";
}

// Destroying the forwarding event leaves source without any handler, so Fire answers false.
TEST_F(MEventFixture, ForwardingStopsWhenTheForwardingEventIsDestroyed)
{
    ItemEvent source;
    {
        Recorder target(log, "t");
        ItemEvent forwarded;
        forwarded.AddHandler(&target, &Recorder::OnItem);
        forwarded.ForwardFrom(source);
    }
    EXPECT_FALSE(source.Fire(MOnItemParams<int>(nullptr, 1)));
}

// Copying a target must not copy its subscriptions: the copy's destruction leaves the original
// subscribed, and the original's own destruction still unhooks it.
TEST_F(MEventFixture, CopiedTargetHasNoSubscriptions)
{
    NotifyEvent event;
    auto original = std::make_unique<Recorder>(log, "x");
    event.AddHandler(original.get(), &Recorder::OnNotify);
    {
        Recorder copy(*original); // its destruction must not unhook the original
    }
    EXPECT_TRUE(event.Fire(MOnNotifyParams()));
    original.reset();
    EXPECT_FALSE(event.Fire(MOnNotifyParams()));
}

namespace {

// Calls only the handlers whose threshold the item reaches.
struct AtLeast {
    int threshold = 0;
    // Takes the record by non-const reference, so a policy may also change the record, as KeyMatch
    // below does.
    bool AllowsCall(MOnItemParams<int>& params) const { return params.item >= threshold; }
};

} // namespace

// Each handler carries its own policy object; item 5 passes threshold 0 but not 10, so only low is
// logged. When no policy admits the record, Fire answers false and Post queues nothing.
TEST_F(MEventFixture, PolicyDecidesWhichHandlersAreCalled)
{
    Recorder low(log, "low"), high(log, "high");
    MEvent<MOnItemParams<int>, AtLeast> event;
    event.AddHandler(AtLeast {0}, &low, &Recorder::OnItem);
    event.AddHandler(AtLeast {10}, &high, &Recorder::OnItem);
    EXPECT_TRUE(event.Fire(MOnItemParams<int>(nullptr, 5)));
    EXPECT_EQ(log, (std::vector<std::string> {"low5"}));

    MEvent<MOnItemParams<int>, AtLeast> picky;
    picky.AddHandler(AtLeast {10}, &high, &Recorder::OnItem);
    EXPECT_FALSE(picky.Fire(MOnItemParams<int>(nullptr, 5)));
    EXPECT_FALSE(picky.Post(&processor, MOnItemParams<int>(nullptr, 5)))
        << "no handler allows it: nothing queued";
    processor.ProcessEvents();
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MEventFixture, NoHandlerRunsUnderTheEventLock)
{
    test::Watchdog watchdog("event lock held by a handler");
    // The handler waits for another thread to take the event lock: if the lock
    // were held around the call, that thread could never get it.
    struct LockProbe : MEventTarget {
        int calls = 0;
        void On(MOnNotifyParams*)
        {
            // The other thread takes and releases the event lock; join blocks until it managed to,
            // which deadlocks if the caller holds the lock.
            std::thread other([] { MEventLocker locker; });
            other.join();
            ++calls;
        }
    } probe;
    NotifyEvent event;
    event.AddHandler(&probe, &LockProbe::On);
    event.Fire(MOnNotifyParams());
    event.Post(&processor, MOnNotifyParams());
    processor.ProcessEvents();
    EXPECT_EQ(probe.calls, 2);
}

// Four threads each post 300 items tagged t * 10000 + i while the main thread keeps delivering;
// every item must arrive exactly once and each thread's items in its own order, e.g. 20000 before
// 20001 for thread 2.
TEST_F(MEventFixture, PostsFromSeveralThreadsArriveOnceEachInEachThreadsOrder)
{
    test::Watchdog watchdog("posts from several threads");
    constexpr int threads = 4;
    constexpr int postsPerThread = 300;
    struct Collector : MEventTarget {
        std::vector<int> items;
        void On(MOnItemParams<int>* params) { items.push_back(params->item); }
    } collector;
    ItemEvent event;
    event.AddHandler(&collector, &Collector::On);

    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < postsPerThread; ++i)
                event.Post(&processor, MOnItemParams<int>(nullptr, t * 10000 + i));
        });
    }
    // Deliver while the posts come in, until all have arrived.
    test::SpinUntil([&] {
        processor.ProcessEvents();
        return collector.items.size() >= std::size_t(threads * postsPerThread);
    });
    for (std::thread& poster : posters)
        poster.join();
    // A last pass after the joins; any duplicate delivery would then show up in the size check.
    processor.ProcessEvents();

    ASSERT_EQ(collector.items.size(), std::size_t(threads * postsPerThread));
    // next[t] is the position expected next from thread t; item / 10000 gives the thread and item
    // % 10000 the position, which works because postsPerThread stays below 10000.
    std::vector<int> next(threads, 0);
    for (int item : collector.items) {
        const int t = item / 10000;
        ASSERT_EQ(item % 10000, next[t]) << "thread " << t << "'s posts out of order";
        ++next[t];
    }
}

// Get yields the global processor here, and a Post with a null processor is queued on the global
// one.
TEST(MEventProcessor, GlobalProcessorIsTheDefault)
{
    EXPECT_EQ(MEventProcessor::Get(), MEventProcessor::GetGlobal());
    std::vector<std::string> log;
    Recorder target(log, "t");
    NotifyEvent event;
    event.AddHandler(&target, &Recorder::OnNotify);
    EXPECT_TRUE(event.Post(nullptr, MOnNotifyParams()));
    MEventProcessor::GetGlobal()->ProcessEvents();
    EXPECT_EQ(log, (std::vector<std::string> {"t"}));
}

namespace {

// A shortcut-like policy: matches one key code and hands its user value to the handler.
struct KeyMatch {
    int32_t keyCode = 0;
    uintptr_t userValue = 0;
    bool AllowsCall(MOnKeyboardShortcutParams& params) const
    {
        if (params.keyCode != keyCode)
            return false;
        // On a match the policy writes its own user value into the record, which is how the
        // handler learns which shortcut matched.
        params.userValue = MTaggedHolder::Plain(userValue);
        return true;
    }
};

} // namespace

// Only the 'T' handler matches, so the delivery sees 22, and 'X' matches nothing, so Post answers
// false. Posting copies the record, so the caller's user value stays Owned; a copied record holds
// the same value as Plain, borrowing it.
TEST_F(MEventFixture, KeyboardShortcutRecordsAreCopiedWithABorrowedUserValue)
{
    struct Shortcuts : MEventTarget {
        std::vector<uintptr_t> seen;
        void On(MOnKeyboardShortcutParams* params) { seen.push_back(params->userValue.GetValue()); }
    } shortcuts;
    MEvent<MOnKeyboardShortcutParams, KeyMatch> event;
    event.AddHandler(KeyMatch {'S', 11}, &shortcuts, &Shortcuts::On);
    event.AddHandler(KeyMatch {'T', 22}, &shortcuts, &Shortcuts::On);

    MOnKeyboardShortcutParams params(&shortcuts, 0, 5, 6, 16, 'T');
    params.userValue = MTaggedHolder::Owned(new MObject);
    ASSERT_TRUE(event.Post(&processor, params)) << "the second handler matches";
    EXPECT_EQ(params.userValue.GetKind(), MTaggedHolder::KindOwned)
        << "posting copies, the caller keeps its object";
    EXPECT_FALSE(event.Post(&processor, MOnKeyboardShortcutParams(&shortcuts, 0, 5, 6, 16, 'X')));

    processor.ProcessEvents();
    EXPECT_EQ(shortcuts.seen, (std::vector<uintptr_t> {22}));

    const MOnKeyboardShortcutParams copy(params);
    EXPECT_EQ(copy.userValue.GetKind(), MTaggedHolder::KindPlain);
    EXPECT_EQ(copy.userValue.GetValue(), params.userValue.GetValue());
    EXPECT_EQ(std::tie(copy.keyCode, copy.modifiers, copy.x, copy.y, copy.preview),
              std::tie(params.keyCode, params.modifiers, params.x, params.y, params.preview));
}
