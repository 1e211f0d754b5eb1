#include "game/devtools/BotPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <glm/glm.hpp>
#include <vector>

#include "engine/app/Application.h"
#include "engine/core/Listed.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StateHash.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"
#include "engine/input/Input.h"
#include "engine/input/InputInjector.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiRect.h"
#include "game/audio/SoundSystem.h"
#include "game/combat/DamagableWithShield.h"
#include "game/combat/Damageable.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyAddons.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"
#include "game/flow/LevelManager.h"
#include "game/gameplay/GameStateHandler.h"
#include "game/gameplay/camera/VirtualCameraHelpers.h"
#include "game/gameplay/entities/SuctionEntityBase.h"
#include "game/gameplay/hud/HUDView.h"
#include "game/gameplay/level/SegmentLevelLogic.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerRotationControl.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"
#include "game/ui/BaseScreen.h"
#include "game/ui/GamePopups.h"
#include "game/ui/Popup.h"
#include "game/ui/PopupFlow.h"
#include "game/ui/QuestsPopup.h"
#include "game/ui/SkinsPopup.h"
#include "game/ui/StickyFactorPopup.h"
#include "game/visual/FadeableController.h"
#include "game/visual/FakeShadow.h"

namespace game {

namespace {

using engine::Vector2;
using engine::Vector3;

// Steering: the drag moves this far per frame (above the input's move threshold at any screen
// size) inside a box in the upper middle of the screen, clear of the HUD's buttons.
constexpr float kDragStep = 8.0f;
constexpr float kBoxLeft = 0.22f, kBoxRight = 0.78f, kBoxBottom = 0.38f, kBoxTop = 0.78f;
// An axis closer than this (degrees) is left alone, so the aim settles instead of swinging.
constexpr float kDeadband = 0.6f;
// Fire only with the crosshair this close to the target (degrees); stop firing beyond the second.
constexpr float kFireOn = 1.5f, kFireOff = 4.0f;
// Items wanted in the magazine before an attack when no enemy is near yet, and what "near" is.
constexpr int kWantAmmo = 3;
constexpr float kNear = 9.0f;
constexpr float kShieldedPenalty = 4.0f;
// Casters hurt from afar and keep doing it: they come first, before anyone short of striking (at 3
// the bot lost about one run in twelve of the last main levels to their orbs; at 6 one in 140).
constexpr float kCasterBonus = 6.0f;
// The suction area this close to an enemy's body is about to take it in.
constexpr float kAreaOnEnemy = 2.4f;
constexpr float kPropClear = 3.0f;
constexpr double kAreaRest = 0.25;
// An enemy this close strikes soon: with the magazine empty it is taken in rather than a prop (a
// swarm at the end of a level knocked the bot out while it swept the floor for props).
constexpr float kStrikeReach = 3.0f;
constexpr double kStarved = 2.0;
constexpr double kGiveUp = 1.5, kIgnoreFor = 6.0;
// A prop seen this close (degrees) past a nearer enemy would put the area on the enemy.
constexpr float kBehindEnemy = 14.0f;
// A popup is tapped once it has been open this long (its opening animation is over).
constexpr double kPopupSettle = 0.6;
// After the level's end: wait for its popup at most this long, then quit.
constexpr double kEndWait = 8.0;
// An idle picture run lets the enemies have this long before the player is knocked out.
constexpr double kIdleKnockOut = 8.0;

float Yaw(Vector3 d) {
    return std::atan2(d.x, d.z) * engine::Mathf::Rad2Deg;
}
float Pitch(Vector3 d) {
    return std::atan2(d.y, std::hypot(d.x, d.z)) * engine::Mathf::Rad2Deg;
}
float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}
float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

Vector2 CentreOf(const engine::UiRect* r) {
    Vector3 c[4];
    r->GetWorldCorners(c);
    return Vector2((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
}

engine::Button* ButtonNamed(engine::SceneObject* root, const std::string& part) {
    std::vector<engine::Button*> buttons;
    root->GetComponentsInChildren(buttons);
    for (engine::Button* b : buttons)
        if (b->GetSceneObject()->Name().find(part) != std::string::npos && b->Interactable()) return b;
    return nullptr;
}

}  // namespace

BotPlayer* BotPlayer::Install(bool printOnExit) {
    engine::SceneObject* o = engine::SceneObject::Create("Bot");
    engine::SceneLoader::KeepAcrossLoads(o);
    engine::StateHash::Exclude(*o);
    auto* bot = o->AddComponent<BotPlayer>();
    bot->_printOnExit = printOnExit;
    if (const char* shots = std::getenv("SS_BOT_SHOTS")) bot->_picturePrefix = shots;
    bot->_idle = std::getenv("SS_BOT_IDLE") != nullptr;
    if (const char* only = std::getenv("SS_BOT_PICTURES")) {
        std::string list = only;
        for (size_t at = 0; at <= list.size();) {
            const size_t comma = std::min(list.find(',', at), list.size());
            if (comma > at) bot->_wanted.push_back(list.substr(at, comma - at));
            at = comma + 1;
        }
    }
    return bot;
}

void BotPlayer::WhenCreated() {
    _instance = this;
    _wallStart = engine::WallClock::StopwatchSeconds();
    _disposal.Add(EventManager::Add(GameStatesEM::StartGame, this, &BotPlayer::OnStartGame));
    _disposal.Add(EventManager::Add(MainEnumEvent::Win, this, &BotPlayer::OnWin));
    _disposal.Add(EventManager::Add(MainEnumEvent::Fail, this, &BotPlayer::OnFail));
}

void BotPlayer::WhenDestroyed() {
    _disposal.Dispose();
    PrintLine();
    if (_instance.Get() == this) _instance = nullptr;
}

void BotPlayer::WhenQuitting() {
    PrintLine();
}

void BotPlayer::PrintLine() {
    if (!_printOnExit || _printed) return;
    _printed = true;
    if (_outcome == Outcome::None) {
        _wallSeconds = engine::WallClock::StopwatchSeconds() - _wallStart;
        if (_started) _gameSeconds = engine::Time::TimeSinceStart() - _startTime;
    }
    std::printf("%s\n", Line().c_str());
    std::fflush(stdout);
}

std::string BotPlayer::Line() const {
    const char* what = _outcome == Outcome::Win       ? "win"
                       : _outcome == Outcome::Loss    ? "loss"
                       : _outcome == Outcome::Timeout ? "timeout"
                                                      : "unfinished";
    // Game seconds per wall second over the same span: from the start of play to its end.
    const double speed = _wallSeconds > 0 ? _gameSeconds / _wallSeconds : 0;
    char b[200];
    std::snprintf(b, sizeof b,
                  "level %d: %s, kills %d, shots %d, game %.1f s, wall %.2f s, speed %.*f x real time",
                  _levelIndex, what, _kills, _shots, _gameSeconds, _wallSeconds, speed < 10 ? 1 : 0, speed);
    return b;
}

void BotPlayer::OnStartGame() {
    if (_started) return;
    _started = true;
    _startTime = engine::Time::TimeSinceStart();
    _startFrame = engine::Time::FrameCount();
    _wallStart = engine::WallClock::StopwatchSeconds();  // the wall time of play, like the game's
    _levelIndex = LevelManager::LevelIndex();
}

void BotPlayer::OnWin() {
    if (_started) Finish(Outcome::Win);
}
void BotPlayer::OnFail() {
    if (_started) Finish(Outcome::Loss);
}

void BotPlayer::Finish(Outcome outcome) {
    if (_outcome != Outcome::None) return;
    _outcome = outcome;
    _kills = SegmentLevelLogic::EnemyKills;
    _gameSeconds = engine::Time::TimeSinceStart() - _startTime;
    _wallSeconds = engine::WallClock::StopwatchSeconds() - _wallStart;
    _endAt = engine::Time::TimeSinceStart() + kEndWait;
    ReleasePointer();
    engine::StateHasher h;
    h.AddValue(engine::Time::FrameCount() - _startFrame);
    if (engine::Scene* scene = engine::SceneLoader::ActiveScene())
        for (const engine::SceneObject* r : scene->RootObjects())
            if (!r->GetComponent<engine::Canvas>() && !r->GetComponent<SoundSystem>())
                engine::StateHash::AddObject(*r, h);
    _playHash = h.Value();
}

// --- Pictures --------------------------------------------------------------------------------------
void BotPlayer::Picture(const std::string& name) {
    if (_picturePrefix.empty() || std::find(_taken.begin(), _taken.end(), name) != _taken.end()) return;
    engine::RenderSystem* rs = engine::RenderSystem::Active();
    if (!rs || !rs->HasGl()) return;
    _taken.push_back(name);
    // A run that only wants some pictures ends when it has them.
    if (!_wanted.empty() && std::all_of(_wanted.begin(), _wanted.end(), [this](const std::string& w) {
            return std::find(_taken.begin(), _taken.end(), w) != _taken.end();
        }))
        engine::Application::Quit();
    // The frame drawn last (the offscreen driver keeps it after the swap).
    if (!rs->SaveScreenshot(_picturePrefix + name + ".png"))
        SS_LOG_WARN("bot: could not write {}{}.png", _picturePrefix, name);
}

bool BotPlayer::Wanted(const std::string& name) const {
    return !_picturePrefix.empty() && std::find(_wanted.begin(), _wanted.end(), name) != _wanted.end();
}

bool BotPlayer::Taken(const std::string& name) const {
    return std::find(_taken.begin(), _taken.end(), name) != _taken.end();
}

void BotPlayer::PicturesOfPlay(PlayerController* pc) {
    if (_picturePrefix.empty()) return;
    SuctionWeapon* w = pc->Weapon();
    const double now = engine::Time::TimeSinceStart();
    if (!w || now - _startTime < 1.0) return;
    if (w->Mode == SuctionWeapon::WeaponMode::SuckIn && w->InFlight() > 0) Picture("suck-in");
    if (_shotAt >= 0 && now - _shotAt > 0.08 && now - _shotAt < 0.3) Picture("push-out");
    // A body struck down and falling on the field (an enemy taken by the gun makes no ragdoll).
    if (_killAt < 0) {
        for (const Enemy* e : _enemies)
            if (!e->IsAlive() && !e->IsAsleep() && !e->InDestroyAnimation() && e->Ragdoll() &&
                e->Ragdoll()->IsActive() && e->GetSceneObject()->ActiveInHierarchy())
                _killAt = now;
    }
    if (_killAt >= 0 && now - _killAt > 0.25) Picture("ragdoll");
    // The moments the view must survive: a capture about to reach the gun, the suction sphere
    // close to the lens, and several enemies arrived at the player.
    if (engine::Camera* cam = engine::Camera::Main()) {
        const Vector3 eye = cam->GetTransform()->Position();
        if (w->Mode == SuctionWeapon::WeaponMode::SuckIn && w->InFlight() > 0) {
            std::vector<SuctionEntityBase*> entities;
            engine::FindAll(entities);
            for (const SuctionEntityBase* e : entities)
                if (e->InSuctionProcess && glm::length(e->GetTransform()->Position() - eye) < 2.2f)
                    Picture("flight-near");
        }
        if (const SuctionArea* a = pc->Area();
            a && a->IsOn() && glm::length(a->GetTransform()->Position() - eye) < 3.5f)
            Picture("sphere-near");
        if (engine::Transform* player = pc->GetTransform()) {
            int near = 0;
            for (const Enemy* e : _enemies)
                if (e->IsAlive() && !e->IsAsleep() &&
                    glm::length(e->GetTransform()->Position() - player->Position()) < 2.6f)
                    ++near;
            if (near >= 3) Picture("crowd");
        }
    }
    // The view at the height of a shake, and a block faded while it hides an enemy.
    if (auto* shake = engine::FindFirst<PlayerDeathCameraShake>(); shake && shake->IsShaking())
        if (engine::CameraNoise* n = shake->Noise(); n && n->AmplitudeGain() > 0.9f) Picture("shake");
    if (auto* f = engine::FindFirst<FadeableRenderer>();
        f && f->IsHided && f->FadedMaterial() && f->FadedMaterial()->GetColor().a < 0.3f && f->GetRenderer())
        if (engine::Camera* cam = engine::Camera::Main()) {
            const engine::Vector3 s = cam->WorldToScreenPoint(f->GetRenderer()->WorldBounds().center);
            const float w = static_cast<float>(cam->PixelWidth());
            if (s.z > 0 && s.x > w * 0.2f && s.x < w * 0.8f) Picture("fading");  // well inside the view
        }
    // A prop high in the air with its shadow on the floor below it, both in view.
    if (engine::Camera* cam = engine::Camera::Main();
        cam && std::find(_taken.begin(), _taken.end(), "shadow") == _taken.end()) {
        std::vector<FakeShadow*> shadows;
        engine::FindAll(shadows);
        for (FakeShadow* f : shadows) {
            engine::Transform* t = f->GetTransform();
            if (!t->Parent() || t->Parent()->Position().y - t->Position().y < 1.2f) continue;
            const engine::Vector3 a = cam->WorldToScreenPoint(t->Position());
            const engine::Vector3 b = cam->WorldToScreenPoint(t->Parent()->Position());
            const float w = static_cast<float>(cam->PixelWidth()), h = static_cast<float>(cam->PixelHeight());
            auto inView = [&](engine::Vector3 p) {
                return p.z > 0 && p.x > 0 && p.x < w && p.y > h * 0.25f && p.y < h;
            };
            if (inView(a) && inView(b)) {
                Picture("shadow");
                break;
            }
        }
    }
}

// --- Pointer -----------------------------------------------------------------------------------
void BotPlayer::Tap(Vector2 at) {
    ReleasePointer();
    _tapAt = at;
    _tapStage = 1;
}

void BotPlayer::Tap(const engine::Button* button) {
    if (const auto* r = button ? button->GetSceneObject()->GetComponent<engine::UiRect>() : nullptr)
        Tap(CentreOf(r));
}

void BotPlayer::ReleasePointer() {
    if (!_dragging) return;
    engine::InputInjector::PointerUp(_pointer, engine::PointerSource::Touch);
    _dragging = false;
}

// --- Each frame ----------------------------------------------------------------------------------
// The listed components of one kind that live on active objects (the lists also hold templates and
// objects outside the scenes; the walk from the roots leaves those out).
template <class T>
void BotPlayer::Hold(Kind kind) {
    for (const engine::Listed<T>* l : engine::Listed<T>::All()) {
        T* c = l->Owner();
        engine::SceneObject* o = c->GetSceneObject();
        if (o && o->ActiveInHierarchy() && !c->IsDestroyRequested()) _held.push_back({o, c, kind});
    }
}

void BotPlayer::Scan() {
    _popups.clear();
    _enemies.clear();
    _standing.clear();
    _props.clear();
    _player = nullptr;
    _hud = nullptr;
    _held.clear();
    Hold<Popup>(Kind::Popup);
    Hold<Enemy>(Kind::Enemy);
    Hold<SuctionProps>(Kind::Prop);
    Hold<PlayerController>(Kind::Player);
    Hold<HUDView>(Kind::Hud);
    std::sort(_held.begin(), _held.end(), [](const Held& a, const Held& b) { return a.object < b.object; });
    // The walk visits the holders and their ancestors only, in the order of a walk of every object.
    std::vector<const engine::Transform*>& marked = _marked;
    marked.clear();
    for (const Held& h : _held)
        for (const engine::Transform* t = h.object->GetTransform(); t; t = t->Parent()) marked.push_back(t);
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    for (engine::Scene* s : {engine::SceneLoader::ActiveScene(), engine::SceneLoader::PersistentScene()})
        if (s)
            for (engine::SceneObject* r : s->RootObjects())
                if (Marked(r->GetTransform())) ScanObject(r);
    for (Enemy* e : _enemies)
        if (e->IsAlive() && !e->InDestroyAnimation()) _standing.push_back(e);
}

bool BotPlayer::Marked(const engine::Transform* t) const {
    return std::binary_search(_marked.begin(), _marked.end(), t);
}

void BotPlayer::ScanObject(engine::SceneObject* o) {
    if (!o->ActiveInHierarchy()) return;
    const auto [from, to] =
        std::equal_range(_held.begin(), _held.end(), Held{o, nullptr, Kind::Popup},
                         [](const Held& a, const Held& b) { return a.object < b.object; });
    // In the order of the object's components (usually there is one of them).
    if (from != to)
        for (engine::Component* c : o->Components())
            for (auto h = from; h != to; ++h)
                if (h->component == c) Take(*h);
    for (engine::Transform* ch : o->GetTransform()->Children())
        if (Marked(ch)) ScanObject(ch->GetSceneObject());  // the others are compared, not read
}

void BotPlayer::Take(const Held& h) {
    switch (h.kind) {
        case Kind::Popup:
            _popups.push_back(static_cast<Popup*>(h.component));
            break;
        case Kind::Enemy:
            _enemies.push_back(static_cast<Enemy*>(h.component));
            break;
        case Kind::Prop:
            _props.push_back(static_cast<SuctionProps*>(h.component));
            break;
        case Kind::Player:
            if (!_player) _player = static_cast<PlayerController*>(h.component);
            break;
        case Kind::Hud:
            if (!_hud) _hud = static_cast<HUDView*>(h.component);
            break;
    }
}

void BotPlayer::EachFrame() {
    const double began = engine::WallClock::StopwatchSeconds();
    Scan();
    Think();
    _busySeconds += engine::WallClock::StopwatchSeconds() - began;
}

void BotPlayer::Think() {
    if (_tapStage == 1) {
        engine::InputInjector::PointerDown(_tapAt, engine::PointerSource::Touch);
        _tapStage = 2;
        return;
    }
    if (_tapStage == 2) {
        engine::InputInjector::PointerUp(_tapAt, engine::PointerSource::Touch);
        _tapStage = 0;
        return;
    }
    const double now = engine::Time::TimeSinceStart();
    if (_outcome != Outcome::None) {
        // The run ends once the level's end popup is up (or it never came).
        Popup* end = nullptr;
        for (Popup* p : _popups)
            if ((dynamic_cast<WinPopup*>(p) || dynamic_cast<LosePopup*>(p)) && !p->IsClosed()) end = p;
        if (end && !_picturePrefix.empty()) {
            // Shown once its opening animation is over.
            auto [it, fresh] = _popupSeen.try_emplace(static_cast<uint64_t>(end->SerialNumber()), now);
            if (fresh || now - it->second < kPopupSettle + 0.4) return;
            Picture(dynamic_cast<WinPopup*>(end) ? "win" : "lose");
        }
        if (end || now >= _endAt) engine::Application::Quit();
        return;
    }
    if (_started && now - _startTime > _gameTimeLimit) {
        Finish(Outcome::Timeout);
        engine::Application::Quit();
        return;
    }
    if (HandlePopups()) return;

    if (_consented && !_picturePrefix.empty()) {
        // The loader's bar, once the consent popup has gone.
        engine::Scene* scene = engine::SceneLoader::ActiveScene();
        const bool open =
            std::any_of(_popups.begin(), _popups.end(), [](const Popup* p) { return !p->IsClosed(); });
        if (scene && scene->Name() == "Loader" && !open && engine::Time::UnscaledTime() - _consentAt > 0.35)
            Picture("loader");
    }
    PlayerController* pc = _player;
    GameStateHandler* state = GameStateHandler::Instance();
    if (!pc || !state || !state->IsStarted() || state->IsPaused() || pc->IgnoresInput()) return;
    if (SuctionWeapon* w = pc->Weapon()) {
        // A shot is an item leaving the magazine in push-out mode.
        const int ammo = w->AmmoCount();
        if (w->Mode == SuctionWeapon::WeaponMode::PushOut && ammo < _lastAmmo) {
            _shots += _lastAmmo - ammo;
            if (_shotAt < 0) _shotAt = engine::Time::TimeSinceStart();
        }
        _lastAmmo = ammo;
    }
    if (!pc->CanAttack()) {
        ReleasePointer();  // travelling: nothing to aim at
        _attacking = false;
        return;
    }
    PicturesOfPlay(pc);
    if (!_idle) {
        Play(pc);
    } else if (!_picturePrefix.empty() && engine::Time::TimeSinceStart() - _startTime > kIdleKnockOut) {
        // The picture run of the lose popup: the player is knocked out the way the developer
        // console does it, if the enemies have not done it by now.
        if (Damageable* d = pc->GetSceneObject()->GetComponentInChildren<Damageable>()) d->ForceKill();
    }
}

bool BotPlayer::HandlePopups() {
    std::vector<Popup*>& popups = _open;
    popups = _popups;
    const double now = engine::Time::UnscaledTime();
    // A popup opened over the start popup (the daily reward by itself) is handled first; the start
    // popup waits while one is open or about to open.
    std::erase_if(popups, [](const Popup* p) { return p->IsClosed(); });
    const bool overStart = std::any_of(popups.begin(), popups.end(), [](const Popup* p) {
        return !dynamic_cast<const StartGamePopup*>(p) && !dynamic_cast<const TutorialPopup*>(p);
    });
    const BaseScreen* screen = PopupFlow::PopupScreen();
    const bool opening = screen && screen->PendingOpenings() > 0;
    for (Popup* p : popups) {
        if (dynamic_cast<StartGamePopup*>(p) && (overStart || opening)) continue;
        auto [it, fresh] = _popupSeen.try_emplace(static_cast<uint64_t>(p->SerialNumber()), now);
        if (fresh || now - it->second < kPopupSettle) return true;
        engine::SceneObject* root = p->GetSceneObject();
        engine::Button* button = nullptr;
        if (dynamic_cast<LicensePopup*>(p)) {
            Picture("consent");
            button = ButtonNamed(root, "Accept");
            _consented = true;
            _consentAt = now;
        } else if (auto* start = dynamic_cast<StartGamePopup*>(p)) {
            Picture("start");
            // The quests popup once a run (its first opening hands quests out), and again whenever
            // the badge says one can be collected.
            const engine::SceneObject* badge = start->_questsBadge.Get();
            const bool collectable = badge && badge->ActiveInHierarchy();
            if ((!_questsSeen || collectable) && (button = ButtonNamed(root, "Quests"))) {
                _questsSeen = true;
                if (collectable) Picture("start-badges");
            } else {
                // Only a picture run that asks for the skins popup opens it; play never does.
                if (Wanted("skins") && !Taken("skins")) button = ButtonNamed(root, "Skins");
                if (!button) button = ButtonNamed(root, "Play");
            }
        } else if (dynamic_cast<SkinsPopup*>(p)) {
            // The first page, then the second, then it closes.
            if (!Taken("skins")) {
                Picture("skins");
                button = ButtonNamed(root, "NextPage");
            } else if (!Taken("skins-page")) {
                Picture("skins-page");
            }
            if (!button) button = ButtonNamed(root, "Close");
        } else if (dynamic_cast<QuestsPopup*>(p)) {
            // Every complete quest is collected, one tap at a time; then the popup is closed.
            Picture("quests");
            if (!(button = ButtonNamed(root, "Collect"))) button = ButtonNamed(root, "Close");
        } else if (dynamic_cast<StickyFactorPopup*>(p)) {
            // Collects a waiting reward; the same button then closes the popup.
            Picture("daily");
            button = ButtonNamed(root, "Collect");
        } else if (dynamic_cast<TutorialPopup*>(p)) {
            // It goes away when the player drags; an idle player touches the screen once.
            if (_idle) {
                Tap(Vector2(static_cast<float>(engine::Screen::Width()) * 0.5f,
                            static_cast<float>(engine::Screen::Height()) * 0.6f));
                it->second = now;
                return true;
            }
            continue;
        } else if (!(button = ButtonNamed(root, "Close")))
            button = ButtonNamed(root, "Continue");
        if (button) {
            Tap(button);
            it->second = now;  // a popup that stays gets tapped again after a while
            return true;
        }
    }
    return false;
}

// --- Playing ---------------------------------------------------------------------------------------
BotPlayer::Aim BotPlayer::AimAt(PlayerController* pc, Vector3 target) const {
    Aim a;
    VirtualCameraUpdater* cu = VirtualCameraUpdater::Instance();
    CrossHairHandler* ch = CrossHairHandler::Instance();
    engine::Camera* cam = cu ? cu->Camera() : nullptr;
    PlayerRotationControl* rc = pc->RotationControl();
    if (!cam || !ch || !rc) return a;
    // The crosshair's ray, once a frame: nothing the bot does moves the camera before the next one.
    if (_rayFrame != engine::Time::FrameCount() || _rayCamera != cam) {
        _ray = cam->ScreenPointToRay(ch->GetPosition());
        _rayFrame = engine::Time::FrameCount();
        _rayCamera = cam;
    }
    const engine::Ray& ray = _ray;
    const Vector3 to = target - ray.origin;
    a.nowYaw = DeltaAngle(Yaw(ray.direction), Yaw(to));
    a.nowPitch = Pitch(to) - Pitch(ray.direction);
    // The camera still has to turn from where the pivot is to where it is heading.
    const Vector3 cur = rc->GetTransform()->LocalRotation() * Vector3(0, 0, 1);
    const Vector3 tgt = rc->TargetRotation() * Vector3(0, 0, 1);
    a.yaw = a.nowYaw - DeltaAngle(Yaw(cur), Yaw(tgt));
    a.pitch = a.nowPitch - (Pitch(tgt) - Pitch(cur));
    // Within the pivot's limits around its start direction (a degree to spare)?
    const Vector3 start = rc->StartedRotation() * Vector3(0, 0, 1);
    const engine::Vector2 limits = rc->_clampAngles;
    a.reachable = std::fabs(DeltaAngle(Yaw(start), Yaw(tgt) + a.yaw)) < limits.x - 1.0f &&
                  std::fabs(Pitch(tgt) + a.pitch - Pitch(start)) < limits.y - 1.0f;
    return a;
}

bool BotPlayer::Steer(const Aim& aim) {
    Vector2 d(std::fabs(aim.yaw) > kDeadband ? aim.yaw : 0.0f,
              std::fabs(aim.pitch) > kDeadband ? aim.pitch : 0.0f);
    if (d.x == 0 && d.y == 0) return true;
    const engine::Vector2Int screen = engine::Input::ScreenSize();
    const float w = static_cast<float>(screen.x), h = static_cast<float>(screen.y);
    const Vector2 step = d / std::hypot(d.x, d.y) * kDragStep;
    const Vector2 next = _pointer + step;
    if (!_dragging || next.x < w * kBoxLeft || next.x > w * kBoxRight || next.y < h * kBoxBottom ||
        next.y > h * kBoxTop) {
        // Start a new stroke where this one has room to run.
        ReleasePointer();
        _pointer = Vector2(w * 0.5f - step.x * 12.0f, h * 0.58f - step.y * 12.0f);
        engine::InputInjector::PointerDown(_pointer, engine::PointerSource::Touch);
        _dragging = true;
        return false;
    }
    _pointer = next;
    engine::InputInjector::PointerMove(_pointer, engine::PointerSource::Touch);
    return false;
}

void BotPlayer::WantMode(PlayerController* pc, Mode mode) {
    SuctionWeapon* w = pc->Weapon();
    HUDView* hud = _hud;
    if (!w || !hud) return;
    const bool isPush = w->Mode == SuctionWeapon::WeaponMode::PushOut;
    if (isPush == (mode == Mode::PushOut)) {
        _modeWait = 0;
        return;
    }
    if (_modeWait > 0) {
        --_modeWait;
        return;
    }
    HighlightButton* hb = (mode == Mode::PushOut ? hud->_pushOutModeButton : hud->_suckInButton).Get();
    if (hb && hb->GetButton()) {
        Tap(hb->GetButton());
        _modeWait = 6;
    }
}

bool BotPlayer::IsCaster(const Enemy* e) const {
    // What GetComponent<RangeAttackEnemy> says, from the few casters' list instead of a cast per
    // component of every enemy.
    const engine::SceneObject* o = e->GetSceneObject();
    for (const engine::Listed<RangeAttackEnemy>* l : engine::Listed<RangeAttackEnemy>::All())
        if (const RangeAttackEnemy* c = l->Owner(); c->GetSceneObject() == o && !c->IsDestroyRequested())
            return true;
    return false;
}

Enemy* BotPlayer::NearestEnemy(PlayerController* pc, float& distance) const {
    const Vector3 me = pc->GetTransform()->Position();
    Enemy* best = nullptr;
    distance = 1e9f;
    for (Enemy* e : _enemies) {
        if (!e->IsAlive() || !e->InAttackMode() || e->InDestroyAnimation()) continue;
        float d = Flat(e->GetTransform()->Position(), me);
        // A shield bearer with its shield up takes nothing: anyone else first.
        if (const auto* shield = dynamic_cast<const DamagableWithShield*>(e->Damagable());
            shield && shield->IsShielded())
            d += kShieldedPenalty;
        if (IsCaster(e)) d -= kCasterBonus;
        if (d < distance) {
            distance = d;
            best = e;
        }
    }
    return best;
}

SuctionEntityBase* BotPlayer::BestProp(PlayerController* pc, const std::vector<Enemy*>& enemies,
                                       bool strict) const {
    const float clear = strict ? kPropClear : kPropClear * 0.5f,
                behind = strict ? kBehindEnemy : kBehindEnemy * 0.4f;
    const Vector3 me = pc->GetTransform()->Position();
    SuctionEntityBase* best = nullptr;
    float bestCost = 1e9f;
    for (SuctionProps* p : _props) {
        if (p->IsShoted || !p->CanSuckIn()) continue;
        if (auto it = _ignored.find(p->SerialNumber());
            it != _ignored.end() && it->second > engine::Time::TimeSinceStart())
            continue;
        const Vector3 at = p->GetTransform()->Position();
        const float d = Flat(at, me);
        if (d < 1.5f || d > 14.0f || at.y < -1.0f) continue;
        bool crowded = false;
        const Vector3 eye = pc->GetTransform()->Position() + Vector3(0, 1.6f, 0);
        for (const Enemy* e : enemies) {
            const Vector3 ep = e->GetTransform()->Position();
            crowded =
                crowded || Flat(ep, at) < clear ||
                (Flat(ep, me) < d && engine::Vec::Angle(ep + Vector3(0, 1.0f, 0) - eye, at - eye) < behind);
        }
        if (crowded) continue;
        // The least turning first, so the aim sweeps the floor instead of swinging across it.
        const Aim a = AimAt(pc, at);
        if (!a.reachable) continue;
        const float cost = std::hypot(a.yaw, a.pitch) + d * 0.2f;
        if (cost < bestCost) {
            bestCost = cost;
            best = p;
        }
    }
    return best;
}

void BotPlayer::Play(PlayerController* pc) {
    SuctionWeapon* w = pc->Weapon();
    if (!w) return;
    const int ammo = w->AmmoCount() + w->InFlight();
    float enemyDistance = 0;
    Enemy* enemy = NearestEnemy(pc, enemyDistance);
    if (!enemy) {
        ReleasePointer();
        return;
    }
    // Enemies are fired at, and sucked in only with the gun empty and one about to strike (or
    // nothing else left): an enemy the suction area is about to take is fired at instead, and
    // props lying next to enemies are left for later.
    const std::vector<Enemy*>& enemies = _standing;
    const Vector3 me = pc->GetTransform()->Position();
    Enemy* closest = nullptr;
    for (Enemy* e : enemies)
        if (e->InAttackMode() && (!closest || Flat(e->GetTransform()->Position(), me) <
                                                  Flat(closest->GetTransform()->Position(), me)))
            closest = e;
    const bool cornered =
        w->AmmoCount() == 0 && closest && Flat(closest->GetTransform()->Position(), me) < kStrikeReach;
    Enemy* underArea = nullptr;
    for (Enemy* e : enemies)
        if (glm::length(pc->AimPoint() - (e->GetTransform()->Position() + Vector3(0, 1.1f, 0))) <
            kAreaOnEnemy)
            underArea = e;
    // Sweeping over an enemy is harmless; resting on it for part of its capture time is not.
    const double t = engine::Time::TimeSinceStart();
    if (!underArea || w->Mode != SuctionWeapon::WeaponMode::SuckIn)
        _underAreaSince = -1;
    else if (_underAreaSince < 0)
        _underAreaSince = t;
    const bool starved = _starvedSince >= 0 && t - _starvedSince > kStarved;
    if (underArea && !starved && !cornered && _underAreaSince >= 0 && t - _underAreaSince > kAreaRest) {
        if (engine::Time::FrameCount() % 30 == 0)
            SS_LOG_DEBUG("bot: the area rests on {} (ammo {}, mode {})", underArea->GetSceneObject()->Name(),
                         w->AmmoCount(), static_cast<int>(w->Mode));
        if (w->AmmoCount() > 0) {
            _attacking = true;
            WantMode(pc, Mode::PushOut);
        } else {
            const Aim up = AimAt(pc, underArea->GetTransform()->Position() + Vector3(0, 6.0f, 0));
            Steer(up);  // lift the area off it until there is something to fire
        }
        return;
    }
    SuctionEntityBase* prop = BestProp(pc, enemies, true);
    if (!prop) prop = BestProp(pc, enemies, false);

    // Attack with a stocked magazine, or at once when an enemy is close. Enemies are fired at, not
    // sucked in: the bot plays the props game.
    const bool attack = w->AmmoCount() > 0 && (ammo >= kWantAmmo || enemyDistance < kNear || !prop);
    const Vector3 enemyPoint = enemy->GetTransform()->Position() + Vector3(0, 1.1f, 0);
    // Nothing to fire and no prop to take: wait a moment for the floor's refill, then take the
    // enemy itself in.
    if (prop || attack)
        _starvedSince = -1;
    else if (_starvedSince < 0)
        _starvedSince = t;
    const bool suckEnemy = !attack && ((!prop && t - _starvedSince > kStarved) || cornered);
    if (cornered && !attack) enemy = closest;
    if (!attack && !prop && !suckEnemy) {
        ReleasePointer();
        return;
    }
    const Vector3 aimPoint = attack || suckEnemy ? enemy->GetTransform()->Position() + Vector3(0, 1.1f, 0)
                                                 : prop->GetTransform()->Position();
    const Aim aim = AimAt(pc, aimPoint);
    const float off = std::hypot(aim.nowYaw, aim.nowPitch);
    // A prop the area rests on that never comes (hidden behind something, wedged) is given up.
    if (!attack && prop && off < kFireOff) {
        if (_restingOn.Get() != prop) {
            _restingOn = prop;
            _restingSince = t;
        } else if (t - _restingSince > kGiveUp) {
            _ignored[prop->SerialNumber()] = t + kIgnoreFor;
            _restingOn = nullptr;
        }
    }
    if (attack) {
        // Fire only when on target; turn in suck-in mode (it catches what the sweep passes over),
        // and switch as soon as the suction area reaches the enemy.
        const bool areaOnEnemy = glm::length(pc->AimPoint() - enemyPoint) < kAreaOnEnemy;
        if ((off < kFireOn && std::hypot(aim.yaw, aim.pitch) < kFireOn) || areaOnEnemy) _attacking = true;
        if (off > kFireOff && !areaOnEnemy) _attacking = false;
    } else {
        _attacking = false;
    }
    if (engine::Time::FrameCount() % 30 == 0)
        SS_LOG_DEBUG(
            "bot: ammo {} mode {} enemy {:.1f} m {} prop {} attack {} off {:.1f} settle {:.1f},{:.1f}", ammo,
            static_cast<int>(w->Mode), enemyDistance, enemy->GetSceneObject()->Name(), prop != nullptr,
            _attacking, off, aim.yaw, aim.pitch);
    const Mode wanted = _attacking ? Mode::PushOut : Mode::SuckIn;
    const bool isPush = w->Mode == SuctionWeapon::WeaponMode::PushOut;
    if (isPush != (wanted == Mode::PushOut)) {
        WantMode(pc, wanted);
        return;
    }
    _modeWait = 0;
    if (Steer(aim)) ReleasePointer();
}

}  // namespace game
