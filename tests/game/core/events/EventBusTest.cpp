// The event bus: keys, the five registries, handles and raises that change their own lists.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/events/DynamicEventManager.h"
#include "game/core/events/EventDisposal.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/core/events/UIEventSystem.h"

using namespace game;

namespace {

// The registries are process-wide; each test uses keys of its own.
std::string UniqueKey(const char* suffix) {
    // Builds suite, test and suffix into one text, such as
    // "EventManager.DuplicatesRunTwiceAndRemoveTakesOne.dup". It needs a running test, because the
    // test info is null outside one.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name() + "." + suffix;
}

// A listener that records each call in a shared log under its name.
struct Probe {
    std::string name;
    // Not owned: the log must outlive each subscription made with this probe.
    std::vector<std::string>* log;
    void OnVoid() { log->push_back(name); }
    // The three handlers leave different marks, so the log tells which registry ran: "p" for a
    // plain raise, "p:7" for an int and "p[2]" for an array of two.
    void OnInt(int v) { log->push_back(name + ":" + std::to_string(v)); }
    void OnArray(const ObjectArray& a) { log->push_back(name + "[" + std::to_string(a.size()) + "]"); }
};

// Subscribes a method its base declares.
struct DerivedProbe : Probe {};

// Polymorphic pair for checking that a handler is chosen by the pointer type given at the raise,
// not by the object's real class.
struct LevelDataBase {
    virtual ~LevelDataBase() = default;
};
struct SceneLevelData : LevelDataBase {};

enum class Unnamed : int32_t { A = 0 };

}  // namespace

// Names the enumerator A alone, so a value such as 123 has no name and its key falls back to
// digits.
SS_ENUM_NAMES(Unnamed, A)

TEST(EventKey, EnumeratorNamesAndDigits) {
    // Values without an enumerator, 42 and -7, become their decimal text, sign included; plain
    // text is taken as it is.
    struct Case {
        EventKey key;
        const char* text;
    } cases[] = {
        {MainEnumEvent::Win, "Win"},
        {MainEnumEvent::SetFinishPoint, "SetFinishPoint"},
        {GameStatesEM::OnFail, "OnFail"},
        {MainEvents::Clear, "Clear"},
        {PlayerEnum::ReachDestination, "ReachDestination"},
        {CameraEM::StartShake, "StartShake"},
        {InputEvents::PointerHoldEnd, "PointerHoldEnd"},
        {static_cast<MainEnumEvent>(42), "42"},
        {static_cast<MainEnumEvent>(-7), "-7"},
        {"plain text", "plain text"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key.Text(), c.text);
    // Copies keep their digits.
    EventKey digits = static_cast<Unnamed>(123);
    EventKey copy = digits;
    EXPECT_EQ(copy.Text(), "123");
    EXPECT_EQ(EventKeyName(LevelEnum::EndPlayerItems), "EndPlayerItems");
}

TEST(EventManager, RaiseWithoutSubscribersIsSilent) {
    const std::string key = UniqueKey("nobody");
    EXPECT_NO_THROW(EventManager::Invoke(key));
    EXPECT_NO_THROW(EventManager::Invoke(key, 5));
    EXPECT_NO_THROW(EventManager::Invoke(key, ObjectArray{}));
    EXPECT_NO_THROW(DynamicEventManager::Invoke(key, std::any(1)));
    EXPECT_NO_THROW(DynamicEventManager::Invoke(key, ObjectArray{}));
    // Removing from a key that was never used is as harmless as raising it. The plus turns the
    // lambda into a plain function pointer.
    EXPECT_NO_THROW(EventManager::Remove(key, EventManager::VoidHandler(+[] {})));
    // Nobody subscribes with double here, so this covers removal where no list exists for the
    // argument type.
    EXPECT_NO_THROW(GenericEventHandler::Remove<double>(key, EventManager::Handler<double>(+[](double) {})));
    EXPECT_NO_THROW(UIEventSystem::InvokeEvent<Probe>(key, std::any(1)));
}

TEST(EventManager, EnumAndTextAreOneKey) {
    std::vector<std::string> log;
    Probe a{"enum", &log}, b{"text", &log};
    // Declared after the log and the probes, so on an early exit it is destroyed first and
    // unsubscribes them while they still exist.
    EventDisposal d;
    d.Add(EventManager::Add(MainEnumEvent::Win, &a, &Probe::OnVoid));
    d.Add(EventManager::Add("Win", &b, &Probe::OnVoid));
    EventManager::Invoke("Win");
    EventManager::Invoke(MainEnumEvent::Win);
    // Each raise reaches both handlers in subscription order, whichever form of the key is used.
    EXPECT_EQ(log, (std::vector<std::string>{"enum", "text", "enum", "text"}));

    // Enumerations sharing an enumerator name share the key.
    log.clear();
    d.Add(EventManager::Add(MainEnumEvent::Clear, &a, &Probe::OnVoid));
    EventManager::Invoke(MainEvents::Clear);
    EXPECT_EQ(log, (std::vector<std::string>{"enum"}));
    // These keys are real event names and not unique to the test, so the handlers must be gone
    // before other tests raise them.
    d.Dispose();
}

TEST(EventManager, RaiseKindsAndArgumentTypesAreSeparate) {
    const std::string key = UniqueKey("k");
    std::vector<std::string> log;
    Probe p{"p", &log};
    int baseCalls = 0, derivedCalls = 0;
    SceneLevelData level;
    const LevelDataBase* seen = nullptr;
    EventDisposal d;
    d.Add(EventManager::Add(key, &p, &Probe::OnVoid));
    d.Add(EventManager::Add(key, &p, &Probe::OnInt));
    d.Add(EventManager::Add(key, &p, &Probe::OnArray));
    // Subscribes for the exact type LevelDataBase*, apart from the SceneLevelData* handler below
    // although one class derives from the other.
    d.Add(EventManager::Add<LevelDataBase*>(key, EventManager::Handler<LevelDataBase*>::FromCallable(
                                                     [&](LevelDataBase* l) { ++baseCalls, seen = l; })));
    d.Add(EventManager::Add<SceneLevelData*>(
        key, EventManager::Handler<SceneLevelData*>::FromCallable([&](SceneLevelData*) { ++derivedCalls; })));

    EventManager::Invoke(key);
    EventManager::Invoke(key, 7);
    EventManager::Invoke(key, ObjectArray{1, 2});
    EventManager::Invoke(key, 7u);  // unsigned: nobody subscribed with that type
    // Three raises, one entry each: a plain raise does not reach the int or array handlers, and a
    // raise with an argument does not reach the plain one.
    EXPECT_EQ(log, (std::vector<std::string>{"p", "p:7", "p[2]"}));
    EXPECT_EQ(baseCalls, 0);
    EXPECT_EQ(derivedCalls, 0);

    // The object is also a LevelDataBase, yet the base handler stays silent, so no raise travels
    // up the class hierarchy.
    EventManager::Invoke<SceneLevelData*>(key, &level);
    EXPECT_EQ(derivedCalls, 1);
    EXPECT_EQ(baseCalls, 0);
    // The same object is passed as a base pointer. The template argument picks the handler list,
    // so now the base handler runs and the derived one does not.
    EventManager::Invoke<LevelDataBase*>(key, &level);
    EXPECT_EQ(baseCalls, 1);
    EXPECT_EQ(seen, &level);
}

TEST(EventManager, DuplicatesRunTwiceAndRemoveTakesOne) {
    const std::string key = UniqueKey("dup");
    std::vector<std::string> log;
    Probe p{"p", &log};
    // The returned handle is dropped and the handler stays subscribed, so a handle does not
    // unsubscribe when it is destroyed.
    EventManager::Add(key, &p, &Probe::OnVoid);
    EventManager::Add(key, &p, &Probe::OnVoid);
    EventManager::Invoke(key);
    EXPECT_EQ(log.size(), 2u);
    // Takes out one of the two equal entries; the next raise still runs the other.
    EventManager::Remove(key, &p, &Probe::OnVoid);
    log.clear();
    EventManager::Invoke(key);
    EXPECT_EQ(log.size(), 1u);
    // Another object's handler of the same member is a different handler.
    Probe other{"other", &log};
    // A handler is identified by object and member together. Nothing matches here, and the entry
    // of p stays.
    EventManager::Remove(key, &other, &Probe::OnVoid);
    log.clear();
    EventManager::Invoke(key);
    EXPECT_EQ(log, (std::vector<std::string>{"p"}));
    EventManager::Remove(key, &p, &Probe::OnVoid);
    log.clear();
    EventManager::Invoke(key);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(SingleEventHandler::singleEvents()->Count(key), 0u);  // the empty list stays
    // Find still gives a list for the key, so a caller that wants to know about subscribers should
    // use Count instead of testing for null.
    EXPECT_NE(SingleEventHandler::singleEvents()->Find(key), nullptr);
}

TEST(EventManager, MethodsOfABaseClassBindToTheDerivedObject) {
    const std::string key = UniqueKey("base");
    std::vector<std::string> log;
    DerivedProbe d;
    d.name = "d";
    d.log = &log;
    // The member belongs to Probe while the object is a DerivedProbe; the handler keeps the object
    // as its base part.
    EventManager::Add(key, &d, &Probe::OnVoid);
    EventManager::Add(key, &d, &Probe::OnInt);
    EventManager::Invoke(key);
    EventManager::Invoke(key, 4);
    // Compares equal to the handler added through the derived pointer, so code that knows just the
    // base can unsubscribe it.
    EventManager::Remove(key, static_cast<Probe*>(&d), &Probe::OnVoid);  // the same handler
    EventManager::Remove(key, &d, &Probe::OnInt);
    EventManager::Invoke(key);
    EventManager::Invoke(key, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"d", "d:4"}));
}

TEST(DisposeContainer, SecondInvokeAndCopiesRemoveOnce) {
    const std::string key = UniqueKey("twice");
    std::vector<std::string> log;
    Probe p{"p", &log};
    DisposeContainer first = EventManager::Add(key, &p, &Probe::OnVoid);
    // An equal second entry. It would be lost if a repeated Invoke, or the copy of the handle,
    // removed a handler again.
    EventManager::Add(key, &p, &Probe::OnVoid);
    DisposeContainer copy = first;
    first.Invoke();
    first.Invoke();
    // Copies share one pending state: the first Invoke used it up, so this call does nothing.
    copy.Invoke();
    EXPECT_FALSE(copy.IsPending());
    EventManager::Invoke(key);
    // Two were added and three Invokes removed one, which leaves a single call.
    EXPECT_EQ(log.size(), 1u);

    // A handle whose handler was removed by hand finds nothing more to remove.
    DisposeContainer late = EventManager::Add(key, &p, &Probe::OnVoid);
    EventManager::Remove(key, &p, &Probe::OnVoid);
    // The list held the entry left from above and the new one, both equal, so it takes two
    // removals to empty it before the handle is used.
    EventManager::Remove(key, &p, &Probe::OnVoid);
    // The handle is still pending but its handler is already gone; it must cope with finding
    // nothing.
    late.Invoke();
    log.clear();
    EventManager::Invoke(key);
    EXPECT_TRUE(log.empty());
    // A handle built without an action may be invoked too.
    DisposeContainer empty;
    EXPECT_NO_THROW(empty.Invoke());
}

TEST(EventDisposal, DisposesInOrderAndIsReusable) {
    std::vector<int> order;
    EventDisposal d;
    EXPECT_NO_THROW(d.Dispose());
    for (int i = 0; i < 3; ++i)
        AddTo(DisposeContainer(std::function<void()>([&order, i] { order.push_back(i); })), d);
    EXPECT_EQ(d.Count(), 3u);
    d.Dispose();
    // Disposal runs first in, first out, so a handle may count on those added before it having
    // been disposed already.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // Dispose empties the collection, so the same object can take new handles, as the rest of the
    // test does.
    EXPECT_TRUE(d.Empty());

    const std::string key = UniqueKey("reuse");
    std::vector<std::string> log;
    Probe p{"p", &log};
    // AddTo returns the handle and also stores it in the collection. Both share the pending state,
    // so h shows the disposal made through d.
    DisposeContainer h = EventDisposalExtension::AddTo(EventManager::Add(key, &p, &Probe::OnInt), d);
    EXPECT_TRUE(h.IsPending());
    EventManager::Invoke(key, 1);
    d.Dispose();
    EXPECT_FALSE(h.IsPending());
    EventManager::Invoke(key, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"p:1"}));
}

TEST(EventDisposal, DestroyedCollectionUnsubscribes) {
    const std::string key = UniqueKey("scope");
    std::vector<std::string> log;
    {
        // The probe is declared before the collection, so it is destroyed after it. In the other
        // order the bus would briefly hold a handler to a dead object.
        Probe p{"p", &log};
        EventDisposal d;
        d.Add(EventManager::Add(key, &p, &Probe::OnVoid));
        EventManager::Invoke(key);
    }
    EventManager::Invoke(key);  // p is gone; its handler must not run
    EXPECT_EQ(log.size(), 1u);
}

// Handlers that change the list of the key being raised.
class ReentrantTest : public ::testing::Test {
  public:
    // Initialized while the fixture is being built, when the test info is already set, so each
    // test has its own key.
    std::string key = UniqueKey("re");
    std::vector<std::string> log;
    EventDisposal disposal;
    void On(const char* name) { log.push_back(name); }
};

namespace {
// The handlers below are plain functions without captures and reach the log through this pointer.
// A test must set it before its first raise.
ReentrantTest* gFixture = nullptr;
void First() {
    gFixture->On("first");
}
void Second() {
    gFixture->On("second");
}
void Third() {
    gFixture->On("third");
}
void SelfRemoving() {
    gFixture->On("self");
    // Removes its own entry while the bus is still walking the list that contains it.
    EventManager::Remove(gFixture->key, EventManager::VoidHandler(&SelfRemoving));
}
void RemovesThird() {
    gFixture->On("removesThird");
    EventManager::Remove(gFixture->key, EventManager::VoidHandler(&Third));
}
void Adder() {
    gFixture->On("adder");
    // The order matters for the expected log: the removal shifts later entries down by one, then
    // the addition puts Third at the end.
    EventManager::Remove(gFixture->key, EventManager::VoidHandler(&Adder));
    EventManager::Add(gFixture->key, EventManager::VoidHandler(&Third));
    // New keys during a raise must not disturb the list being walked.
    for (int i = 0; i < 64; ++i)
        EventManager::Add(gFixture->key + std::to_string(i), EventManager::VoidHandler(&First));
}
// Static state that outlives a test, so a test using Recursive has to reset it first.
int gDepth = 0;
void Recursive() {
    gFixture->On(gDepth == 0 ? "outer" : "inner");
    // Raises again on the first call alone. The counter is already 1 when the nested call arrives,
    // which stops the recursion at one level.
    if (gDepth++ == 0) EventManager::Invoke(gFixture->key);
}
void Thrower() {
    throw std::runtime_error("handler failed");
}
}  // namespace

TEST_F(ReentrantTest, SelfRemovalSkipsTheNextHandlerOnce) {
    gFixture = this;
    EventManager::Add(key, &First);
    EventManager::Add(key, &SelfRemoving);
    EventManager::Add(key, &Second);
    EventManager::Add(key, &Third);
    // Positions are 0 first, 1 self, 2 second, 3 third. After the removal at position 1, second
    // moves into that place while the walk goes on to position 2, which is now third.
    EventManager::Invoke(key);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "self", "third"}));
    log.clear();
    EventManager::Invoke(key);
    // Nothing is removed during this raise, so the handler skipped before gets its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(ReentrantTest, RemovingALaterHandlerStopsIt) {
    gFixture = this;
    EventManager::Add(key, &RemovesThird);
    EventManager::Add(key, &Second);
    EventManager::Add(key, &Third);
    // The walk reads the live list and not a copy: with Third gone it ends after two handlers.
    EventManager::Invoke(key);
    EXPECT_EQ(log, (std::vector<std::string>{"removesThird", "second"}));
}

TEST_F(ReentrantTest, HandlerAddedDuringARaiseRunsInIt) {
    gFixture = this;
    EventManager::Add(key, &First);
    EventManager::Add(key, &Adder);
    EventManager::Add(key, &Second);
    EventManager::Invoke(key);
    // Adder removed itself (so Second shifted onto its position and missed this raise), then
    // appended Third, which runs in the same raise.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "adder", "third"}));
}

TEST_F(ReentrantTest, NestedRaiseCompletesFirstAndFailuresPropagate) {
    gFixture = this;
    // Without the reset, a repeated run in the same process would log "inner" first and never
    // nest.
    gDepth = 0;
    EventManager::Add(key, &Recursive);
    EventManager::Add(key, &Second);
    EventManager::Invoke(key);
    // The outer call logs and raises again; the nested raise runs the whole list, giving inner and
    // second. The outer walk then continues with its own second.
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner", "second", "second"}));

    // A key of its own keeps the handlers of the nested raise out of this list.
    const std::string failing = key + ".fail";
    log.clear();
    EventManager::Add(failing, &First);
    EventManager::Add(failing, &Thrower);
    EventManager::Add(failing, &Third);
    EXPECT_THROW(EventManager::Invoke(failing), std::runtime_error);
    // The exception ends the raise at once and reaches the raiser, so Third, which comes after the
    // thrower, does not run.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
}

TEST(EventManager, StoredCallableRemovingItselfStaysAliveForItsCall) {
    const std::string key = UniqueKey("lambda");
    int calls = 0;
    // The lambda must name the very handler that contains it in order to remove it. A shared
    // pointer makes that possible: it is captured first and filled afterwards.
    auto handler = std::make_shared<EventManager::VoidHandler>();
    *handler = EventManager::VoidHandler::FromCallable([&calls, &key, handler] {
        // Drops the bus's entry while its callable is running; the captured references are used
        // again on the next line.
        EventManager::Remove(key, *handler);
        ++calls;  // the callable's storage must still be alive here
    });
    EventManager::Add(key, *handler);
    EventManager::Invoke(key);
    EventManager::Invoke(key);
    // The second raise finds no handler, so the count stays at one.
    EXPECT_EQ(calls, 1);
    *handler = nullptr;  // break the cycle
}

// A callable removed inside a nested raise lives until the outermost raise is over and no
// longer; a raise ended by an exception leaves the bus as it found it, so the next one frees too.
TEST(EventManager, CallablesRemovedInANestedRaiseAreFreedWhenTheOutermostEnds) {
    const std::string outer = UniqueKey("outer"), inner = UniqueKey("inner"), failing = UniqueKey("fail");
    // Subscribes a callable that holds a token and unsubscribes itself through its handle; the
    // bus then holds the only copy of it.
    auto selfRemoving = [](const std::string& key, DisposeContainer& handle, std::weak_ptr<int>& watch) {
        // The token stands in for the callable's lifetime: watch expires when the callable holding
        // the token is destroyed.
        auto token = std::make_shared<int>(0);
        watch = token;
        // The token is moved in so no other owner keeps it alive. The handle is captured by
        // reference because it gets its value after Add returns; the caller's variable must
        // outlive the subscription.
        handle = EventManager::Add(key, EventManager::VoidHandler::FromCallable(
                                            [&handle, token = std::move(token)] { handle.Invoke(); }));
    };
    DisposeContainer innerHandle;
    std::weak_ptr<int> watch;
    selfRemoving(inner, innerHandle, watch);
    bool aliveAfterNested = false;
    // Runs inside the outer raise and starts the inner one, whose handler removes itself.
    DisposeContainer nest = EventManager::Add(outer, EventManager::VoidHandler::FromCallable([&] {
                                                  EventManager::Invoke(inner);
                                                  // Looks after the inner raise has ended while the
                                                  // outer one is still running, which is the moment an
                                                  // early release would show.
                                                  aliveAfterNested = !watch.expired();
                                              }));
    EventManager::Invoke(outer);
    EXPECT_TRUE(aliveAfterNested);
    // The outermost raise is over and the removed callable with its token is gone.
    EXPECT_TRUE(watch.expired());
    // Takes the nesting handler off the outer key, so the raises below do not run it again.
    nest.Invoke();

    DisposeContainer thrower = EventManager::Add(
        failing, EventManager::VoidHandler::FromCallable([] { throw std::runtime_error("handler failed"); }));
    DisposeContainer raiseFailing = EventManager::Add(
        outer, EventManager::VoidHandler::FromCallable([&] { EventManager::Invoke(failing); }));
    // The exception passes through two raises, inner and outer, and the bus must count itself out
    // of both on the way.
    EXPECT_THROW(EventManager::Invoke(outer), std::runtime_error);
    // Both handlers go before the next raise of the outer key, which would otherwise throw again.
    raiseFailing.Invoke();
    thrower.Invoke();
    DisposeContainer outerHandle;
    std::weak_ptr<int> watch2;
    selfRemoving(outer, outerHandle, watch2);
    EventManager::Invoke(outer);
    // If the failed raises still counted as running, the bus would see this one as nested and keep
    // the callable, and watch2 would not expire.
    EXPECT_TRUE(watch2.expired());
}

TEST(DynamicEventManager, PassesTheVeryObjectAndArray) {
    const std::string key = UniqueKey("dyn");
    const std::any* seenValue = nullptr;
    const ObjectArray* seenArray = nullptr;
    int objectCalls = 0, arrayCalls = 0;
    EventDisposal d;
    d.Add(DynamicEventManager::Add(key,
                                   DynamicEventManager::ObjectHandler::FromCallable([&](const std::any& v) {
                                       // Stores the address and not the value, which lets the test
                                       // notice a copy made on the way.
                                       seenValue = &v;
                                       ++objectCalls;
                                   })));
    d.Add(DynamicEventManager::Add(key,
                                   DynamicEventManager::ArrayHandler::FromCallable([&](const ObjectArray& a) {
                                       seenArray = &a;
                                       ++arrayCalls;
                                   })));
    std::any value = std::string("text");
    ObjectArray array{1, std::string("two")};
    DynamicEventManager::Invoke(key, value);
    DynamicEventManager::Invoke(key, array);
    // Equal addresses mean that the caller's std::any was passed by reference and not wrapped in
    // another std::any.
    EXPECT_EQ(seenValue, &value);
    EXPECT_EQ(seenArray, &array);
    // One call each: a raise with an object does not reach the array handler, nor the reverse.
    EXPECT_EQ(objectCalls, 1);
    EXPECT_EQ(arrayCalls, 1);

    // The loosely typed bus and the typed array registry are separate.
    EventManager::Invoke(key, array);
    // A plain raise on the typed bus; like the array raise before it, it must leave both counters
    // at 1.
    EventManager::Invoke(key);
    EXPECT_EQ(arrayCalls, 1);
    EXPECT_EQ(objectCalls, 1);
}

namespace ui {
// An empty type in a namespace; what matters is its full name, which becomes part of the key.
struct ShopView {};
}  // namespace ui

TEST(UIEventSystem, KeysAreScopedByTheViewsFullTypeName) {
    int shopCalls = 0, otherCalls = 0;
    EventDisposal d;
    d.Add(UIEventSystem::AddEvent<ui::ShopView>(
        MainEnumEvent::Pause,
        DynamicEventManager::ObjectHandler::FromCallable([&](const std::any&) { ++shopCalls; })));
    // The same event name for another view. Without the scope in the key, the raise below would
    // reach this handler too.
    d.Add(UIEventSystem::AddEvent<Probe>(
        "Pause", DynamicEventManager::ObjectHandler::FromCallable([&](const std::any&) { ++otherCalls; })));
    // The handler was added with the enumerator and is raised by its text; both give the same
    // scoped key.
    UIEventSystem::InvokeEvent<ui::ShopView>("Pause", std::any(3));
    EXPECT_EQ(shopCalls, 1);
    EXPECT_EQ(otherCalls, 0);
    EXPECT_EQ(UIEventSystem::ScopedKey<ui::ShopView>(MainEnumEvent::Pause),
              "UIVM_SWITCHER_ui::ShopView_Pause");
    // The scoped key is an ordinary key of the loosely typed bus.
    DynamicEventManager::Invoke("UIVM_SWITCHER_ui::ShopView_Pause", std::any());
    EXPECT_EQ(shopCalls, 2);
    // Long keys still work.
    const std::string longKey(400, 'x');
    d.Add(UIEventSystem::AddEvent<ui::ShopView>(
        longKey, DynamicEventManager::ObjectHandler::FromCallable([&](const std::any&) { ++shopCalls; })));
    // The 400-character key reaches its own handler and not the one for Pause, so the counter
    // rises by exactly one to 3.
    UIEventSystem::InvokeEvent<ui::ShopView>(longKey, std::any());
    EXPECT_EQ(shopCalls, 3);
    // The keys here are fixed texts and the handlers refer to local counters, so they are
    // unsubscribed before the test ends; the last raise proves it.
    d.Dispose();
    UIEventSystem::InvokeEvent<ui::ShopView>("Pause", std::any(3));
    EXPECT_EQ(shopCalls, 3);
}
