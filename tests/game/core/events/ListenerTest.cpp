// Scene-wired bus listeners and senders, and event assets with their listener components.
#include <gtest/gtest.h>

#include "../GameCoreFixture.h"
#include "game/core/config/CoreGameTypes.h"
#include "game/core/events/GameEvents.h"

using namespace game;
using engine::SceneObject;

namespace {

// The target of the callback lists: records what it was told.
class Recorder : public engine::Behaviour {
  public:
    // Hit, Flag and Count are also listed by name because the calls built by Call pick their
    // method by a string.
    SS_CLASS(Recorder, engine::Behaviour)
    SS_FIELDS()
    SS_METHODS(Hit, Flag, Count)
    std::vector<std::string> log;
    // Each method logs a text of its own form, so one vector shows which was called, with what
    // value and in which order: Flag(true) adds "true" and Count(42) adds "42".
    void Hit() { log.push_back("hit"); }
    void Flag(bool b) { log.push_back(b ? "true" : "false"); }
    void Count(int n) { log.push_back(std::to_string(n)); }
};

// Builds one entry for a callback list. In the default Dynamic mode the method receives the value
// the event was raised with; in Int or Bool mode it receives the argument stored in the entry,
// which the caller sets on the returned copy.
engine::PersistentCall Call(engine::Object* target, const char* method,
                            engine::CallArgMode mode = engine::CallArgMode::Dynamic) {
    engine::PersistentCall c;
    c.target.Reset(target);
    c.method = method;
    c.mode = mode;
    return c;
}

class ListenerTest : public gamecoretest::GameCoreFixture {
  protected:
    // The types are registered before the first AddComponent. Each test gets a new recorder, so
    // its log starts empty.
    void SetUp() override {
        GameCoreFixture::SetUp();
        RegisterCoreGameTypes();
        engine::RegisterType<Recorder>();
        recorder = SceneObject::Create("Recorder")->AddComponent<Recorder>();
    }
    // Components are configured on an inactive object, then woken.
    template <class T>
    T* Make(SceneObject*& go) {
        // The object is switched off before AddComponent, so the component does not go live with
        // its event name, asset or callbacks still unset. The object comes back through the
        // reference parameter, and the test must activate it once the fields are filled.
        go = SceneObject::Create(std::string(T::StaticTypeName()));
        go->SetActive(false);
        return go->AddComponent<T>();
    }
    Recorder* recorder = nullptr;
};

}  // namespace

// Sender and listener share nothing but the event name. The comparison with the whole log also
// catches a second delivery.
TEST_F(ListenerTest, VoidSenderReachesVoidListenerOnce) {
    SceneObject *lgo, *sgo;
    auto* listener = Make<CustomVoidListener>(lgo);
    listener->_eventName = "ListenerTest.Door";
    listener->_callback.Calls().push_back(Call(recorder, "Hit"));
    auto* sender = Make<CustomVoidSender>(sgo);
    sender->_eventName = "ListenerTest.Door";
    lgo->SetActive(true);
    sgo->SetActive(true);
    sender->Send();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"hit"}));
}

// Three parties use one name, but the void listener must stay silent: if a bool raise reached it,
// "hit" would show up in the log.
TEST_F(ListenerTest, BoolSenderDefaultsToTrueAndIsNotAVoidRaise) {
    SceneObject *bgo, *vgo, *sgo;
    auto* boolListener = Make<CustomBoolListener>(bgo);
    boolListener->_eventName = "ListenerTest.Lamp";
    boolListener->_callback.Calls().push_back(Call(recorder, "Flag"));
    auto* voidListener = Make<CustomVoidListener>(vgo);
    voidListener->_eventName = "ListenerTest.Lamp";
    voidListener->_callback.Calls().push_back(Call(recorder, "Hit"));
    auto* sender = Make<CustomBoolSender>(sgo);
    sender->_eventName = "ListenerTest.Lamp";
    for (SceneObject* g : {bgo, vgo, sgo}) g->SetActive(true);

    sender->Send();
    sender->Send(false);
    // A button's callback list passing a fixed flag reaches the flag form.
    engine::CallbackList<> button;
    // Send has a form without arguments and one taking a bool, so the name alone does not settle
    // which is meant; the Bool mode selects the second.
    engine::PersistentCall press = Call(sender, "Send", engine::CallArgMode::Bool);
    press.boolArgument = true;
    button.Calls().push_back(press);
    button.Invoke();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"true", "false", "true"}));
}

// A raise is matched by name and argument type together. If true were converted to an int for this
// listener, the log would hold a second entry after "42".
TEST_F(ListenerTest, IntListenerGetsTheRaisedValue) {
    SceneObject* go;
    auto* listener = Make<CustomIntListener>(go);
    listener->_eventName = "ListenerTest.Score";
    listener->_callback.Calls().push_back(Call(recorder, "Count"));
    go->SetActive(true);
    EventManager::Invoke("ListenerTest.Score", 42);
    EventManager::Invoke("ListenerTest.Score", true);  // another argument type: not heard
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"42"}));
}

// The log size follows the subscription: 0 while disabled, 1 after enabling, 2 after another off
// and on, and still 2 once the object is destroyed. A subscription left behind by
// SetEnabled(false) would make the second step jump to 3.
TEST_F(ListenerTest, MainListenerHearsOnlyWhileEnabled) {
    SceneObject* go;
    auto* listener = Make<MainEventListener>(go);
    listener->_event = MainEnumEvent::PrepareGame;
    listener->_callback.Calls().push_back(Call(recorder, "Hit"));
    go->SetActive(true);
    listener->SetEnabled(false);
    EventManager::Invoke(MainEnumEvent::PrepareGame);
    EXPECT_TRUE(recorder->log.empty());
    listener->SetEnabled(true);
    EventManager::Invoke(MainEnumEvent::PrepareGame);
    EXPECT_EQ(recorder->log.size(), 1u);
    // Disable and enable again: still one subscription.
    listener->SetEnabled(false);
    listener->SetEnabled(true);
    EventManager::Invoke(MainEvents::PrepareGame);  // the same key text
    EXPECT_EQ(recorder->log.size(), 2u);
    engine::Object::DestroyImmediate(go);
    EventManager::Invoke(MainEnumEvent::PrepareGame);
    EXPECT_EQ(recorder->log.size(), 2u);
}

// Records a and b share the key "Win", so one raise runs both, a before b, while c waits for its
// own key. The sender raises the enum value and still meets the records' text.
TEST_F(ListenerTest, CompositeRecordsRunInArrayOrderAndTextKeysMeetEnums) {
    SceneObject *go, *sgo;
    auto* listener = Make<CompositeCustomVoidListener>(go);
    CompositeCustomVoidListener::EventRecord a, b, c;
    a.eventName = "Win";
    a.callback.Calls().push_back(Call(recorder, "Hit"));
    b.eventName = "Win";
    engine::PersistentCall count = Call(recorder, "Count", engine::CallArgMode::Int);
    // The Win raise carries no value, so Count receives this stored 2 and logs "2".
    count.intArgument = 2;
    b.callback.Calls().push_back(count);
    c.eventName = "ListenerTest.Other";
    // The stored bool is left at its default, which is why the raise of this key logs "false".
    c.callback.Calls().push_back(Call(recorder, "Flag", engine::CallArgMode::Bool));
    listener->_events = {a, b, c};
    auto* sender = Make<MainEventSender>(sgo);
    sender->_event = MainEnumEvent::Win;
    go->SetActive(true);
    sgo->SetActive(true);
    sender->Send();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"hit", "2"}));
    EventManager::Invoke("ListenerTest.Other");
    EXPECT_EQ(recorder->log.back(), "false");
    go->SetActive(false);
    EventManager::Invoke(MainEnumEvent::Win);
    // The three entries are "hit", "2" and "false"; the raise after deactivation adds none.
    EXPECT_EQ(recorder->log.size(), 3u);
}

namespace {
// Disables another listener's object from within its response.
class Disabler : public engine::Behaviour {
  public:
    SS_CLASS(Disabler, engine::Behaviour)
    SS_FIELDS()
    SS_METHODS(Act)
    engine::Ref<SceneObject> victim;
    bool destroy = false;
    // Runs as a response while the event asset is still going through its listeners, so the victim
    // leaves the set in the middle of a raise. The flag chooses between switching it off and
    // destroying it.
    void Act() {
        if (!victim) return;
        if (destroy)
            engine::Object::DestroyImmediate(victim.Get());
        else
            victim->SetActive(false);
    }
};
}  // namespace

// The listener set is changed from inside a raise, first by deactivation and then by destruction.
// The count goes from 3 to 2 to 1, and the log shows that a listener removed before its turn is
// not called in that raise.
TEST_F(ListenerTest, EventAssetsKeepTheirListenerSetConsistent) {
    engine::RegisterType<Disabler>();
    auto* event = new VoidEvent();
    engine::Resources::Add("Events/TestVoid", event);

    SceneObject *firstGo, *secondGo, *thirdGo;
    auto* first = Make<VoidListener>(firstGo);
    auto* second = Make<VoidListener>(secondGo);
    auto* third = Make<VoidListener>(thirdGo);
    auto* disabler = firstGo->AddComponent<Disabler>();
    disabler->victim.Reset(secondGo);
    first->_response.Calls().push_back(Call(disabler, "Act"));
    second->_response.Calls().push_back(Call(recorder, "Count", engine::CallArgMode::Int));
    third->_response.Calls().push_back(Call(recorder, "Hit"));
    // The asset is assigned while the objects are still inactive, because a listener registers
    // with its asset when it becomes active.
    for (VoidListener* l : {first, second, third}) l->_gameEvent.Reset(event);
    for (SceneObject* g : {firstGo, secondGo, thirdGo}) g->SetActive(true);
    EXPECT_EQ(event->ListenerCount(), 3u);
    event->RegisterListener(third);  // a set: still one entry
    EXPECT_EQ(event->ListenerCount(), 3u);

    // The first listener switches off the second, whose Count response would have logged a number;
    // only the third one's "hit" remains.
    event->Invoke();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"hit"}));  // the disabled one was skipped
    EXPECT_EQ(event->ListenerCount(), 2u);

    // Destroying a listener from within a raise: never called on a dead object.
    disabler->victim.Reset(thirdGo);
    disabler->destroy = true;
    recorder->log.clear();
    // The second listener is already inactive and the third is destroyed by the first one's
    // response, so nothing is logged and only the first stays registered.
    event->Invoke();
    EXPECT_TRUE(recorder->log.empty());
    EXPECT_EQ(event->ListenerCount(), 1u);
    event->UnregisterListener(third);  // absent: nothing happens
    EXPECT_EQ(event->ListenerCount(), 1u);
}

// Invoke without an argument sends the asset's own _value, and with an argument it sends that
// instead: number gives 5, then 9.
TEST_F(ListenerTest, ValueEventsSendersAndEmptyAssets) {
    auto* flag = new BoolEvent();
    flag->_value = true;
    auto* number = new IntEvent();
    number->_value = 5;
    SceneObject *bgo, *igo, *sgo, *ego;
    auto* boolListener = Make<BoolListener>(bgo);
    boolListener->_gameEvent.Reset(flag);
    boolListener->_response.Calls().push_back(Call(recorder, "Flag"));
    auto* intListener = Make<IntListener>(igo);
    intListener->_gameEvent.Reset(number);
    intListener->_response.Calls().push_back(Call(recorder, "Count"));
    auto* voidEvent = new VoidEvent();
    auto* sender = Make<VoidSender>(sgo);
    sender->_event.Reset(voidEvent);
    auto* empty = Make<VoidListener>(ego);  // no asset: registers nothing
    empty->_response.Calls().push_back(Call(recorder, "Hit"));
    for (SceneObject* g : {bgo, igo, sgo, ego}) g->SetActive(true);

    flag->Invoke();
    flag->Invoke(false);
    number->Invoke();
    number->Invoke(9);
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"true", "false", "5", "9"}));

    int heard = 0;
    // A plain struct rather than a component, so no activation registers it: the test must add it
    // by hand and remove it before the asset is deleted.
    struct Counter : IGameEventListener<Void> {
        int* n;
        void OnEventInvoked(Void) override { ++*n; }
    } counter;
    counter.n = &heard;
    voidEvent->RegisterListener(&counter);
    sender->Send();
    EXPECT_EQ(heard, 1);
    voidEvent->UnregisterListener(&counter);

    sender->_event.Reset();
    EXPECT_NO_THROW(sender->Send());  // logged, nothing sent
    // Still the four entries of the value events: the listener without an asset never ran its Hit.
    EXPECT_EQ(recorder->log.size(), 4u);
    delete flag;
    delete number;
    delete voidEvent;
    // Listeners whose asset is gone unregister quietly when disabled.
    bgo->SetActive(false);
    igo->SetActive(false);
}

// Loading takes two steps: CreateFromJson makes the object named by "$type", then ReadFields fills
// it from the same JSON.
TEST_F(ListenerTest, ListenersAndAssetsLoadFromJson) {
    engine::LoadContext ctx;
    ctx.file = "inline";
    engine::Json j = engine::Json::parse(R"({"$type": "IntVariable", "Value": 3})");
    std::unique_ptr<engine::Reflectable> v(
        engine::CreateFromJson(j, ctx, &engine::ClassOf<engine::Object>()));
    engine::ReadFields(*v, j, ctx);
    // This must be a fatal check, since the next line casts without looking at the type.
    ASSERT_NE(dynamic_cast<IntVariable*>(v.get()), nullptr);
    EXPECT_EQ(static_cast<IntVariable*>(v.get())->Value, 3);

    // The second record leaves out "callback" and must still load as a record of its own.
    engine::Json k = engine::Json::parse(R"({"$type": "CompositeCustomVoidListener",
        "_events": [{"eventName": "A", "callback": []}, {"eventName": "B"}]})");
    std::unique_ptr<engine::Reflectable> c(
        engine::CreateFromJson(k, ctx, &engine::ClassOf<engine::Object>()));
    engine::ReadFields(*c, k, ctx);
    auto* composite = dynamic_cast<CompositeCustomVoidListener*>(c.get());
    ASSERT_NE(composite, nullptr);
    ASSERT_EQ(composite->_events.size(), 2u);
    EXPECT_EQ(composite->_events[1].eventName, "B");
}
