// Pointer rules (hold and drag edges, screen scaling, the pause and not-started gates) and the game
// state flags with the saved counters.
#include <vector>

#include "game/combat/Damageable.h"
#include "game/flow/GlobalParameters.h"
#include "game/flow/PlayerStats.h"
#include "game/gameplay/input/InputHandler.h"
#include "game/gameplay/player/Player.h"
#include "tests/game/gameplay/GameplayFixture.h"

using namespace engine;
using namespace game;
using gameplaytest::GameplayFixture;

namespace {

// Feeds the pointer handler either hand-made press, held and release flags or injected pointer
// input over whole frames, then checks which events and which direction come out. The log stores
// event names in order of arrival, so a test can compare the whole sequence and catch extra events
// too. The input fixture writes its thresholds into the shared config before it creates the
// handler, and the numbers in those tests rest on these values. The later tests cover the pause
// and start flags, the saved counters and the player root, where state sits in statics or
// singletons that a test has to put back or see cleared.
struct EventLog {
    std::vector<std::string> events;
    EventDisposal disposal;
    EventLog() {
        // The handlers capture this, so a log must not be copied or moved. disposal is declared
        // after events and is therefore destroyed first, while the vector the handlers write to
        // still exists.
        disposal.Add(EventManager::Add<Vector2>(
            InputEvents::PointerDown,
            EventManager::Handler<Vector2>::FromCallable([this](Vector2) { events.push_back("down"); })));
        disposal.Add(EventManager::Add<Vector2>(
            InputEvents::PointerUp,
            EventManager::Handler<Vector2>::FromCallable([this](Vector2) { events.push_back("up"); })));
        disposal.Add(EventManager::Add(
            InputEvents::PointerHoldBegin,
            EventManager::VoidHandler::FromCallable([this] { events.push_back("holdBegin"); })));
        disposal.Add(EventManager::Add(
            InputEvents::PointerHoldEnd,
            EventManager::VoidHandler::FromCallable([this] { events.push_back("holdEnd"); })));
    }
};

class InputTest : public GameplayFixture {
  protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        config = InputConfig::Instance();
        // A fatal failure here leaves SetUp at once, so a missing config is not dereferenced, and
        // the test body is skipped.
        ASSERT_NE(config, nullptr);
        config->HoldThreshold = 0.1f;
        config->MoveThreshold = 4;
        config->CheckScreenSize = true;
        handler = SceneObject::Create("Input")->AddComponent<InputHandler>();
    }
    InputConfig* config = nullptr;
    InputHandler* handler = nullptr;
    static constexpr float kDt = 1.0f / 60.0f;
};

TEST_F(InputTest, HoldBeginsOnceStrictlyPastTheThresholdAndEndsRightAfterTheRelease) {
    EventLog log;
    const Vector2 p{100, 100};
    // The flags stand for pressed in this frame, held, and released in this frame. A press frame
    // sets the first two together.
    handler->Step(true, true, false, p, kDt);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down"}));
    EXPECT_EQ(handler->GetDirection(), Vector2(0)) << "the press frame has no movement";
    for (int i = 0; i < 5; ++i) handler->Step(false, true, false, p, kDt);  // 6 frames = 0.1 s, not above
    EXPECT_FALSE(handler->IsPointerHeld());
    // The press frame counts as held time as well: 1 + 5 frames gave 0.1 s, and this seventh one
    // gives 7/60 = 0.117 s, the first value above the threshold.
    handler->Step(false, true, false, p, kDt);
    EXPECT_TRUE(handler->IsPointerHeld());
    // A further held frame after the hold began must not add a second holdBegin to the sequence
    // below.
    handler->Step(false, true, false, p, kDt);
    handler->Step(false, false, true, p, kDt);
    // The one release step raises both closing events, and "up" comes before "holdEnd". Listeners
    // can rely on that order.
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "holdBegin", "up", "holdEnd"}));
    // The release clears the stored position, although the step itself was given p.
    EXPECT_EQ(handler->PointerPos(), Vector2(0));
    EXPECT_EQ(handler->GetDirection(), Vector2(0));
    EXPECT_FALSE(handler->IsPointerHeld());
}

TEST_F(InputTest, AShortPressRaisesNoHoldEvents) {
    EventLog log;
    handler->Step(true, true, false, {10, 10}, kDt);
    handler->Step(false, true, false, {10, 10}, kDt);
    // Even with the release frame counted, the press lasts 3/60 = 0.05 s, so no hold began and
    // none may end.
    handler->Step(false, false, true, {10, 10}, kDt);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down", "up"}));
}

TEST_F(InputTest, DragDirectionIsScaledToTheTargetScreenBeforeTheThreshold) {
    // On 540 x 960 a move counts half: 10 px count as 5 (above 4), 7 px as 3.5 (below).
    struct Case {
        Vector2 move;
        bool check;
        Vector2 expected;
    };
    // With the scaling off, 7 px stay 7 and pass the threshold of 4. The move (3, 4) passes by its
    // length of 5, though neither part exceeds 4, and is divided by it to give (0.6, 0.8). With
    // the scaling on, (0, -12) counts as 6 and keeps its sign.
    const Case cases[] = {
        {{10, 0}, true, {1, 0}},   {{7, 0}, true, {0, 0}}, {{7, 0}, false, {1, 0}},
        {{0, -12}, true, {0, -1}}, {{0, 0}, true, {0, 0}}, {{3, 4}, false, {0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        config->CheckScreenSize = c.check;
        const Vector2 start{200, 300};
        handler->Step(true, true, false, start, kDt);
        handler->Step(false, true, false, start + c.move, kDt);
        EXPECT_NEAR(handler->GetDirection().x, c.expected.x, 1e-5f) << c.move.x << "," << c.move.y;
        EXPECT_NEAR(handler->GetDirection().y, c.expected.y, 1e-5f) << c.move.x << "," << c.move.y;
        // Movement is measured from the previous step and not from the press point. Repeating the
        // position gives zero although the finger is still away from start.
        handler->Step(false, true, false, start + c.move, kDt);
        EXPECT_EQ(handler->GetDirection(), Vector2(0)) << "a resting finger gives no direction";
        // The cases share one handler, so each ends with a release and the next begins with a
        // fresh press.
        handler->Step(false, false, true, start + c.move, kDt);
    }
    EXPECT_FLOAT_EQ(SysUtils::GetFloatValueProportionatelyTargetScreenWidth(10), 5.0f);
    EXPECT_FLOAT_EQ(SysUtils::GetFloatValueProportionatelyTargetScreenHeight(0), 0.0f);
}

TEST_F(InputTest, NothingIsProcessedWhileNotStartedOrPaused) {
    EventLog log;
    auto* state = SceneObject::Create("Game")->AddComponent<GameStateHandler>();
    // This goes through the injector and real frames instead of direct Step calls, so the
    // handler's own update and its gates take part. The 60 px move is far above the threshold even
    // when halved to 30, which leaves the gates as the reason for a zero direction.
    auto press = [&] {
        InputInjector::PointerDown({100, 100});
        Frames(1);
        InputInjector::PointerMove({160, 100});
        Frames(1);
    };
    press();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(handler->GetDirection(), Vector2(0));
    // Lets the injected pointer go, so that the next press starts from a raised finger.
    InputInjector::PointerUp({160, 100});
    Frames(1);
    EventManager::Invoke(GameStatesEM::StartGame);
    // SetPause flips the flag and ignores its argument. This call pauses because the game was
    // running, and the later one resumes for the same reason.
    state->SetPause(true);
    press();
    InputInjector::PointerUp({160, 100});
    Frames(1);
    EXPECT_TRUE(log.events.empty()) << "a release during a pause raises no PointerUp";
    state->SetPause(false);
    press();
    EXPECT_EQ(handler->GetDirection(), Vector2(1, 0));
    // The log was empty until now, so the first entry comes from the press made after the pause.
    EXPECT_EQ(log.events.front(), "down");
}

// --- Game state and player root -------------------------------------------------------------------
using StateTest = GameplayFixture;

TEST_F(StateTest, PauseTogglesWhateverTheArgumentAndEndWithoutStartStillRaisesEnded) {
    auto* h = SceneObject::Create("Game")->AddComponent<GameStateHandler>();
    h->SetPause(false);
    EXPECT_TRUE(h->IsPaused());
    h->SetPause(false);
    EXPECT_FALSE(h->IsPaused());
    int ended = 0;
    h->Ended.Add(Event<>::Handler::FromCallable([&] { ++ended; }));
    EventManager::Invoke(GameStatesEM::EndGame);
    EXPECT_FALSE(h->IsStarted());
    EXPECT_EQ(ended, 1);
    EventManager::Invoke(GameStatesEM::StartGame);
    EXPECT_TRUE(h->IsStarted());
    // Playing needs both flags right: the second toggle above lifted the pause and StartGame has
    // set the started flag.
    EXPECT_TRUE(GameStateHandler::IsPlaying());
}

TEST_F(StateTest, SavedCountersStartFreshAndAttemptsFollowTheLevelIndex) {
    EXPECT_EQ(PlayerStats::PlaysCount(), 0.0);
    EXPECT_EQ(PlayerStats::WinsCount(), 0.0);
    EXPECT_EQ(GlobalParameters::DoubleLevelNumber(), 1.0);
    PlayerStats::SetPlaysCount(2.5);
    EXPECT_EQ(PlayerStats::PlaysCount(), 2.5);
    // The level source takes a plain function, so the lambda below cannot capture, and the index
    // it returns has to be static.
    static int index = 0;
    auto* previous = GlobalParameters::CurrentLevelIndexSource;
    GlobalParameters::CurrentLevelIndexSource = [] { return index; };
    // Stored while the index is 0, so the 4 belongs to level 0. Index 3 then reads 0, and going
    // back to 0 finds the 4 again.
    GlobalParameters::SetAttemptCount(4);
    index = 3;
    EXPECT_EQ(GlobalParameters::AttemptCount(), 0) << "a level never started has no attempts";
    index = 0;
    EXPECT_EQ(GlobalParameters::AttemptCount(), 4);
    // The source is a static that outlives the test. Left in place, it would feed this index to
    // later tests.
    GlobalParameters::CurrentLevelIndexSource = previous;
    // Text that cannot be parsed yields the given fallback.
    EXPECT_EQ(ParseInvariantDouble("not a number", 7.0), 7.0);
}

TEST_F(StateTest, ThePlayersDeathRaisesFailOncePerDeath) {
    auto* go = SceneObject::Create("Player");
    auto* d = go->AddComponent<Damageable>();
    auto* p = go->AddComponent<Player>();
    // Wired by hand because the object is not built from the prefab, and before Init, which
    // subscribes to this damageable.
    p->_damageable = d;
    p->Init();
    p->Init();  // a second Init subscribes nothing more
    EXPECT_EQ(Player::Instance(), p);
    int fails = 0;
    EventDisposal disp;
    disp.Add(
        EventManager::Add(MainEnumEvent::Fail, EventManager::VoidHandler::FromCallable([&] { ++fails; })));
    d->ForceKill();
    EXPECT_EQ(fails, 1);
    // Destroying the object must also clear the static instance, or callers would keep a pointer
    // to a dead player.
    Object::DestroyImmediate(go);
    EXPECT_EQ(Player::Instance(), nullptr);
}

}  // namespace
