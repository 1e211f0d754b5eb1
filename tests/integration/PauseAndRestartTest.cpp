// The pause through the real game scene: it holds the whole level (enemies, their strikes, props,
// physics, the level's timers) while popups go on moving, resumes exactly, and Home or a restart
// from under it start the next attempt unpaused behind the start popup.
#include "engine/physics/Rigidbody.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/AppSetup.h"
#include "game/flow/GameScreen.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/Player.h"
#include "game/ui/GamePopups.h"
#include "tests/integration/IntegrationFixture.h"
#include "tests/support/DailyRewardTaken.h"

using namespace engine;
using namespace game;
using integ::IntegrationFixture;

namespace {

class PauseAndRestartTest : public IntegrationFixture {
  protected:
    void SetUp() override {
        IntegrationFixture::SetUp();
        SceneLoader::SetScenesRoot(std::string(SS_ASSETS_DIR) + "/Scenes");
    }
    // The game scene with the terms accepted, the first main level (no tutorial prompt) started.
    void StartPlaying() {
        Preferences::SetInt(AppSetup::LicenseAcceptKey, 1);
        testsupport::MarkDailyRewardTaken();
        LevelManager::OverrideStartLevel(2);
        ASSERT_TRUE(SceneLoader::LoadScene("Loader"));
        for (int i = 0; i < 300 && SceneLoader::ActiveScene()->Name() != "Game"; ++i) Frames(1);
        ASSERT_EQ(SceneLoader::ActiveScene()->Name(), "Game");
        StartGamePopup* start = WaitFor<StartGamePopup>(1);
        ASSERT_NE(start, nullptr);
        Seconds(0.4f);
        start->Close();
        Seconds(0.2f);
        ASSERT_TRUE(State()->IsStarted());
    }
    static GameStateHandler* State() { return GameStateHandler::Instance(); }
    static Damageable* PlayerHealth() {
        Player* p = FindFirst<Player>();
        return p ? p->GetDamageable() : nullptr;
    }
    static std::vector<Vector3> EnemyPlaces() {
        std::vector<Enemy*> enemies;
        FindAll(enemies);
        std::vector<Vector3> out;
        for (Enemy* e : enemies) out.push_back(e->GetTransform()->Position());
        return out;
    }
    static float Moved(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
        float most = a.size() == b.size() ? 0.0f : 1e9f;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) most = std::max(most, glm::length(a[i] - b[i]));
        return most;
    }
};

}  // namespace

TEST_F(PauseAndRestartTest, ThePauseHoldsTheLevelWhilePopupsMoveAndResumesWhereItStopped) {
    StartPlaying();
    Seconds(2.0f);  // the enemies are walking up
    // A prop thrown into the air: physics must hold it in flight.
    std::vector<SuctionProps*> props;
    FindAll(props);
    ASSERT_FALSE(props.empty());
    Rigidbody* body = props.front()->Body();
    ASSERT_NE(body, nullptr);
    body->SetVelocity(Vector3(0, 6, 0));
    Frames(2);
    const std::vector<Vector3> walking = EnemyPlaces();
    ASSERT_FALSE(walking.empty());
    const Vector3 inFlight = body->GetTransform()->Position();
    const int hp = PlayerHealth()->HP();
    const double clock = Time::TimeSinceStart();

    GameScreen::Instance()->OpenPause();
    PausePopup* pause = WaitFor<PausePopup>(0.2f);
    ASSERT_NE(pause, nullptr);
    bool opened = false;
    pause->Callbacks.Opened.AddListener(Delegate<void()>::FromCallable([&opened] { opened = true; }));
    Seconds(6.0f);  // longer than the enemies need to walk up and strike
    EXPECT_TRUE(opened) << "the popup's own animation runs under the pause";
    EXPECT_EQ(Moved(walking, EnemyPlaces()), 0.0f) << "no enemy moved";
    EXPECT_EQ(body->GetTransform()->Position(), inFlight) << "the prop hangs where it was";
    EXPECT_EQ(PlayerHealth()->HP(), hp) << "no strike lands";
    EXPECT_EQ(Time::TimeSinceStart(), clock) << "the level's timers hold";

    pause->Resume();
    Frames(1);
    EXPECT_FALSE(State()->IsPaused());
    EXPECT_NEAR(Time::TimeSinceStart(), clock + 1.0 / 60.0, 1e-6) << "it goes on from where it stopped";
    Seconds(0.5f);
    EXPECT_GT(Moved(walking, EnemyPlaces()), 0.05f) << "the enemies walk on";
}

TEST_F(PauseAndRestartTest, HomeRebuildsTheLevelBehindTheStartPopupAndARestartNeverStartsPaused) {
    StartPlaying();
    Seconds(1.0f);
    GameScreen::Instance()->OpenPause();
    PausePopup* pause = WaitFor<PausePopup>(0.2f);
    ASSERT_NE(pause, nullptr);
    Seconds(0.5f);
    const SegmentLevelLogic* before = SegmentLevelLogic::Instance();
    pause->Home();
    StartGamePopup* start = WaitFor<StartGamePopup>(1);
    ASSERT_NE(start, nullptr);
    EXPECT_NE(SegmentLevelLogic::Instance(), before) << "a fresh copy of the level";
    EXPECT_FALSE(State()->IsStarted());
    EXPECT_FALSE(State()->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "the level's clock waits for the start";
    HUDView* hud = FindFirst<HUDView>();
    ASSERT_NE(hud, nullptr);
    EXPECT_FALSE(hud->IsShown()) << "no HUD behind the start popup";
    // The level waits behind the popup: nobody walks up, nobody strikes.
    const std::vector<Vector3> waiting = EnemyPlaces();
    const int hp = PlayerHealth()->HP();
    Seconds(6.0f);
    EXPECT_LT(Moved(waiting, EnemyPlaces()), 0.05f);
    EXPECT_EQ(PlayerHealth()->HP(), hp);
    std::vector<Enemy*> enemies;
    FindAll(enemies);
    for (Enemy* e : enemies) EXPECT_FALSE(e->InAttackMode()) << e->GetSceneObject()->Name();
    start->Close();
    Seconds(0.2f);
    EXPECT_TRUE(State()->IsStarted());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(hud->IsShown());

    // Knocked out under the pause popup, then restarted (the lose popup's way): the next attempt
    // is neither paused nor under the old pause popup.
    GameScreen::Instance()->OpenPause();
    ASSERT_NE(WaitFor<PausePopup>(0.2f), nullptr);
    PlayerHealth()->ForceKill();
    Frames(2);
    EventManager::Invoke(MainEnumEvent::Restart);
    Frames(1);
    EXPECT_FALSE(State()->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "not paused: waiting for the start";
    EXPECT_EQ(Live<PausePopup>(), nullptr) << "no stale pause popup";
    start = WaitFor<StartGamePopup>(1);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(GameScreen::Instance()->CurrentPopupsP().size(), 1u) << "the start popup alone";
    EXPECT_EQ(PlayerHealth()->HP(), PlayerHealth()->MAXHp()) << "the next attempt starts at full health";
    EXPECT_TRUE(PlayerHealth()->IsAlive());
    Seconds(0.4f);
    start->Close();
    Seconds(0.2f);
    EXPECT_TRUE(State()->IsStarted());
    EXPECT_FALSE(State()->IsPaused());
    EXPECT_EQ(Time::TimeScale(), 1.0f);
}
