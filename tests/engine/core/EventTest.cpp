// Raising an event or a callback list whose owner a handler destroys on the spot.
#include <memory>

#include "CoreTestSupport.h"
#include "engine/core/CallbackList.h"

using namespace engine;

namespace {

// Owns a callback list; "Kill" destroys the owner's scene object at once.
class Emitter : public Behaviour {
    // Kill and Count are listed in SS_METHODS so that a PersistentCall can find them by name.
    SS_CLASS(Emitter, Behaviour)
    SS_FIELDS(_onFire)
    SS_METHODS(Kill, Count)
  public:
    CallbackList<> _onFire;
    // The count lives as long as the process and is shared by all emitters, so SetUp resets it for
    // each test.
    static int& Counted() {
        static int n = 0;
        return n;
    }
    // The emitter may be gone when Invoke returns, so nothing here may touch a member after it.
    void Fire() { _onFire.Invoke(); }
    // This destroys the object that the method runs on, so it has to be the last thing done.
    void Kill() { Object::DestroyImmediate(GetSceneObject()); }
    void Count() { ++Counted(); }
};

class EventOwnerTest : public coretest::EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterType<Emitter>();
        Emitter::Counted() = 0;
    }
};

TEST(EventOwner, HandlerDestroyingTheOwnerEndsTheRaise) {
    struct Owner {
        Event<int> changed;
    };
    // Depth 1: the owner dies in the first handler; depth 2: it dies inside a nested raise.
    for (int depth : {1, 2}) {
        SCOPED_TRACE(depth);
        // Held by a plain pointer because the handler itself deletes it.
        auto* owner = new Owner;
        int before = 0, after = 0;
        owner->changed.Add(Delegate<void(int)>::FromCallable([&](int v) {
            ++before;
            // With depth 2 the first call raises again with 2, and that inner call deletes the
            // owner. Both the inner and the outer raise must then stop without reaching the second
            // handler.
            if (v < depth)
                owner->changed.Invoke(v + 1);
            else
                delete owner;
        }));
        owner->changed.Add(Delegate<void(int)>::FromCallable([&](int) { ++after; }));
        owner->changed.Invoke(1);
        EXPECT_EQ(before, depth);
        EXPECT_EQ(after, 0) << "the list went away with its owner";
    }
}

TEST(EventOwner, CopiesAndMovesCarryHandlersOnly) {
    int hits = 0;
    Event<> a;
    a.Add(Delegate<void()>::FromCallable([&] { ++hits; }));
    Event<> b = a;
    Event<> c = std::move(b);
    a.Invoke();
    c.Invoke();
    // One hit comes from a and one from c. The handler reached c by way of b, which is not raised
    // after the move.
    EXPECT_EQ(hits, 2);
    // A copy made during a raise of the original is an independent list.
    std::unique_ptr<Event<>> copy;
    Event<> d;
    d.Add(Delegate<void()>::FromCallable([&] {
        // The copy is made only when there is none, so the second raise, after the reset, makes a
        // new one.
        if (!copy) copy = std::make_unique<Event<>>(d);
    }));
    d.Add(Delegate<void()>::FromCallable([&] { ++hits; }));
    d.Invoke();
    EXPECT_EQ(hits, 3);
    copy.reset();
    d.Invoke();
    EXPECT_EQ(hits, 4) << "destroying the copy does not end the original's raises";
}

TEST_F(EventOwnerTest, ListenerDestroyingTheOwnerEndsTheCallbackList) {
    SceneObject* go = SceneObject::Create("Emitter");
    auto* e = go->AddComponent<Emitter>();
    int after = 0;
    // Kill is added first, so the counting listener is still waiting when the owner dies.
    e->_onFire.AddListener(Delegate<void()>(e, &Emitter::Kill));
    e->_onFire.AddListener(Delegate<void()>::FromCallable([&] { ++after; }));
    e->Fire();
    EXPECT_EQ(after, 0);
    EXPECT_EQ(SceneObject::Find("/Emitter"), nullptr);
}

TEST_F(EventOwnerTest, PersistentCallDestroyingTheOwnerEndsTheCallbackList) {
    SceneObject* go = SceneObject::Create("Emitter");
    auto* e = go->AddComponent<Emitter>();
    SceneObject* other = SceneObject::Create("Other");
    // Count is called on an emitter of another object, which survives. If it belonged to the
    // destroyed one, a dead target alone could explain why the call does not run.
    auto* witness = other->AddComponent<Emitter>();
    int listened = 0;
    for (const char* method : {"Kill", "Count"}) {
        PersistentCall call;
        call.target = witness;
        call.method = method;
        call.mode = CallArgMode::Void;
        if (std::string(method) == "Kill") call.target = e;
        e->_onFire.Calls().push_back(call);
    }
    // Persistent calls run before listeners, so this one must stay silent too.
    e->_onFire.AddListener(Delegate<void()>::FromCallable([&] { ++listened; }));
    e->Fire();
    EXPECT_EQ(Emitter::Counted(), 0) << "no call runs after the list's owner is gone";
    EXPECT_EQ(listened, 0);
    EXPECT_EQ(SceneObject::Find("/Emitter"), nullptr);
    EXPECT_NE(SceneObject::Find("/Other"), nullptr);
}

}  // namespace
