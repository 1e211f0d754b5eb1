// Animator state changes, clip curves, animation events, state behaviours, and the legacy clip player.
#include <filesystem>
#include <fstream>

#include "AnimTestSupport.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "tests/support/TempRoot.h"

using namespace engine;

namespace {

// Stands in for a game script on the animated object. Animation events name their method by a
// string, and Step and Hit are the names the clips below use. The type is registered in SetUp
// before it is added to an object.
class EventProbe : public Behaviour {
  public:
    SS_CLASS(EventProbe, Behaviour)
    SS_FIELDS()
    SS_METHODS(Step, Hit)
    int steps = 0;
    // Keeps each strength in call order, so one comparison checks both the number of calls and
    // their values.
    std::vector<float> hits;
    void Step() { ++steps; }
    void Hit(float strength) { hits.push_back(strength); }
};

// Builds a clip with one straight-line curve running from `from` at time 0 to `to` at `length`
// seconds. The empty path targets the animated object itself. The returned pointer is the object
// given to Resources, so a test can still add events to it later.
AnimationClip* MakeClip(const char* name, float length, bool loop, const char* property, float from,
                        float to) {
    auto* c = new AnimationClip();
    c->SetName(name);
    c->SetLength(length);
    c->SetLooping(loop);
    c->AddCurve("", property, AnimationCurve::Linear(0, from, length, to));
    Resources::Add(std::string("Animations/") + name, c);
    return c;
}

class AnimatorTest : public animtest::AnimFixture {
  protected:
    void SetUp() override {
        AnimFixture::SetUp();
        RegisterType<EventProbe>();
        idle = MakeClip("Idle", 1.0f, true, "localPosition.y", 0, 1);
        attack = MakeClip("Attack", 0.5f, false, "localPosition.x", 0, 2);
        pop = MakeClip("Pop", 0.25f, false, "localScale.x", 1, 0);
        controller = new AnimatorController();
        controller->SetName("Body");
        AnimatorLayer layer;
        layer.name = "Base";
        layer.defaultState = "Idle";
        // Captures the layer by reference, so it may only be called before the layer is moved into
        // the controller.
        auto add = [&](const char* n, AnimationClip* clip, const char* next) {
            AnimatorState s;
            s.name = n;
            s.clip.Reset(clip);
            s.next = next;
            layer.states.push_back(std::move(s));
        };
        add("Idle", idle, "");
        add("Attack", attack, "Idle");
        add("Pop", pop, "Exit");
        // back() is Pop only because Pop was added last; a state added in between would get the
        // destroying behaviour instead.
        layer.states.back().behaviours.emplace_back(std::make_unique<StateExitDestroy>());
        controller->Layers().push_back(std::move(layer));
        Resources::Add("Animations/Body", controller);
        go = SceneObject::Create("Enemy");
        probe = go->AddComponent<EventProbe>();
        animator = go->AddComponent<Animator>();
        animator->SetController(controller);
    }
    AnimationClip *idle = nullptr, *attack = nullptr, *pop = nullptr;
    AnimatorController* controller = nullptr;
    SceneObject* go = nullptr;
    EventProbe* probe = nullptr;
    Animator* animator = nullptr;
};

}  // namespace

TEST_F(AnimatorTest, PlaysStatesByNameOrHashFromANormalisedTime) {
    Frames(1);
    EXPECT_TRUE(animator->IsInState(Animator::StringToHash("Idle"))) << "the default state starts by itself";
    // 30 frames of 1/60 s make 0.5 s, half of Idle's one-second rise from 0 to 1. The tolerance is
    // a little over one frame's movement.
    Frames(29);
    EXPECT_NEAR(go->GetTransform()->LocalPosition().y, 0.5f, 0.02f);
    // By hash, half way in; playing the state already playing keeps its time.
    animator->Play(Animator::StringToHash("Attack"), 0, 0.5f);
    // Applies the pose without running a frame: half of the 0.5 s clip is 0.25 s, where x is 1.
    animator->Evaluate();
    EXPECT_NEAR(go->GetTransform()->LocalPosition().x, 1.0f, 1e-4f);
    Frames(3);
    float x = go->GetTransform()->LocalPosition().x;
    // A restart would put x near 0.07 after one frame, well below the value saved here, which is
    // about 1.2.
    animator->Play("Attack");
    Frames(1);
    EXPECT_GT(go->GetTransform()->LocalPosition().x, x);
    // A clip that ends goes on to its next state.
    Frames(20);
    EXPECT_TRUE(animator->IsInState(Animator::StringToHash("Idle")));
    // Idle has a curve for y only, so nothing writes x after Attack ends.
    EXPECT_NEAR(go->GetTransform()->LocalPosition().x, 2.0f, 1e-4f) << "the attack's last pose stays";
    // Speed and the enabled flag.
    animator->Play("Idle", 0, 0.0f);
    // 15 frames are 0.25 s, which at double speed covers half of Idle. The explicit time 0 in the
    // call above restarts Idle although it is already playing.
    animator->SetSpeed(2.0f);
    Frames(15);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.03f);
    animator->SetEnabled(false);
    Frames(15);
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.5f, 0.03f);
    // An unknown state changes nothing.
    animator->SetEnabled(true);
    animator->Play("Nope");
    EXPECT_TRUE(animator->IsInState(Animator::StringToHash("Idle")));
}

TEST_F(AnimatorTest, EventsCallMethodsAndCallbacksOncePerPass) {
    idle->AddEvent(0.5f, "Step");
    AnimationEvent hit;
    hit.time = 0.25f;
    hit.functionName = "Hit";
    hit.floatParameter = 3.5f;
    attack->Events().push_back(hit);
    // 0.5 s is exactly Attack's length, so this event sits on the clip's last instant.
    attack->AddEvent(0.5f, "OnCompleted");
    int completed = 0;
    animator->AddEventListener("OnCompleted", [&completed](const AnimationEvent&) { ++completed; });
    Frames(1);
    // Just over 3 s in all passes the event at 0.5, 1.5 and 2.5 s but not the one at 3.5 s.
    Frames(60 * 3);  // three loops of the idle clip
    EXPECT_EQ(probe->steps, 3);
    animator->Play("Attack", 0, 0.0f);
    Frames(40);
    EXPECT_EQ(probe->hits, (std::vector<float>{3.5f}));
    EXPECT_EQ(completed, 1) << "an event at the very end of a clip fires once";
}

TEST_F(AnimatorTest, AStateExitBehaviourDestroysTheAnimatedObject) {
    // The Ref turns false once the object is destroyed, whereas the raw pointer could not be
    // tested.
    Ref<SceneObject> ref(go);
    Frames(1);
    animator->Play("Pop", 0, 0.0f);
    // 10 frames are about 0.17 s, short of Pop's 0.25 s; the next 10 pass it.
    Frames(10);
    EXPECT_TRUE(ref) << "still popping";
    Frames(10);
    EXPECT_FALSE(ref) << "the state exited and took its object";
}

TEST_F(AnimatorTest, ControllersAndClipsLoadFromJsonAndDriveColours) {
    // The process id keeps test processes running at the same time out of each other's files.
    auto dir = sstest::TempRoot() / ("ss-anim-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Animations");
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded. The infinite tangents make "active" a step that holds 1 until 0.5 s, while alpha
    // falls evenly.
    std::ofstream(dir / "Animations" / "Fade.json") << R"({"$type": "AnimationClip", "_length": 0.5,
        "_curves": [{"path": "Label", "property": "color.a", "curve": [[0, 1], [0.5, 0]]},
                    {"path": "Label", "property": "active", "curve": [[0, 1, 0, "inf"], [0.5, 0, "inf", 0]]}]})";
    std::ofstream(dir / "Animations" / "Text.json") << R"({"$type": "AnimatorController", "_layers": [
        {"name": "Base", "states": [{"name": "text_fade", "clip": "Animations/Fade"}]}]})";
    Resources::SetRoots({dir.string(), std::string(SS_ASSETS_DIR) + "/Resources"});
    auto* c = Resources::Load<AnimatorController>("Animations/Text");
    ASSERT_NE(c, nullptr);
    SceneObject* root = SceneObject::Create("Floating");
    // The name must match the "Label" path in the curves, which is looked up from the animator's
    // object.
    SceneObject* label = SceneObject::Create("Label", root->GetTransform());
    auto* image = label->AddComponent<Image>();
    auto* a = root->AddComponent<Animator>();
    a->SetController(c);
    a->Play("text_fade", 0, 0.0f);
    // 0.25 s is half the fade, so alpha is near 0.5 while the step curve still holds the label
    // active.
    Frames(15);
    EXPECT_NEAR(image->Color().a, 0.5f, 0.05f);
    EXPECT_TRUE(label->ActiveSelf());
    Frames(20);
    EXPECT_FLOAT_EQ(image->Color().a, 0.0f);
    EXPECT_FALSE(label->ActiveSelf());
    std::filesystem::remove_all(dir);
}

TEST_F(AnimatorTest, TheLegacyPlayerCrossFadesToAQueuedClipAfterTheCurrentOne) {
    SceneObject* box = SceneObject::Create("Box");
    auto* anim = box->AddComponent<Animation>();
    AnimationClip* rise = MakeClip("Rise", 0.5f, false, "localPosition.y", 0, 1);
    AnimationClip* slide = MakeClip("Slide", 0.5f, false, "localPosition.x", 0, 1);
    anim->AddClip(rise);
    anim->AddClip(slide);
    ASSERT_TRUE(anim->Play("Rise"));
    ASSERT_TRUE(anim->CrossFadeQueued("Slide", 0.1f));
    Frames(15);
    EXPECT_TRUE(anim->IsPlaying("Rise"));
    EXPECT_FALSE(anim->IsPlaying("Slide"));
    EXPECT_NEAR(box->GetTransform()->LocalPosition().x, 0.0f, 1e-4f);
    // At 0.75 s Rise is over and Slide has run for at least about 0.25 s, so x is well past 0.3.
    Frames(30);
    EXPECT_EQ(anim->CurrentClip(), slide);
    EXPECT_GT(box->GetTransform()->LocalPosition().x, 0.3f);
    // 1.25 s in all outlasts both half-second clips, and Slide's end value stays on the object.
    Frames(30);
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_NEAR(box->GetTransform()->LocalPosition().x, 1.0f, 1e-3f);
    EXPECT_FALSE(anim->Play("Missing"));
}
