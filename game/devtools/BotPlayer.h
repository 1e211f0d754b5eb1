// BotPlayer: plays the game through the pointer a person uses. It reads the scene to choose what
// to do (the nearest threatening enemy, props on the floor, which popup is open) and acts only
// through injected pointer events: drags to aim, taps on the HUD's mode buttons and on popup
// buttons. It plays the level the game starts with, then prints one line and quits:
//   level 3: win, kills 12, shots 19, game 64.2 s, wall 0.21 s, speed 306 x real time
// Game and wall seconds span the same stretch, from the start of play to its end (the wall from
// the bot's creation while play has not started); the speed is the one over the other.
//
// Index
//   BotPlayer::Install   creates the bot (kept across scene loads); the run quits when it is done
//   Result / Line        what the run came to
//   RegisterDevtoolsTypes
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "game/core/events/EventDisposal.h"

namespace engine {
class Button;
class Camera;
}  // namespace engine

namespace game {

class Enemy;
class HUDView;
class PlayerController;
class Popup;
class SuctionEntityBase;
class SuctionProps;

class BotPlayer : public engine::Behaviour {
  public:
    SS_CLASS(BotPlayer, engine::Behaviour)
    SS_FIELDS(_gameTimeLimit)

    enum class Outcome { None, Win, Loss, Timeout };

    // `printOnExit`: print the line when the bot goes away with the engine (after the run's other
    // output, so it is the last line).
    // With SS_BOT_SHOTS set (a path prefix), a windowed run also writes pictures of the moments
    // worth showing: <prefix>consent.png, loader, start, suck-in, push-out, ragdoll, win, lose,
    // flight-near, sphere-near, crowd.
    // With SS_BOT_IDLE set, the bot only moves through the popups (touching the screen once to let
    // a tutorial prompt go) and lets the enemies win (a picture run knocks the player out at 8 s);
    // SS_BOT_PICTURES (names, comma-separated) ends the run once those pictures are taken.
    static BotPlayer* Install(bool printOnExit = true);
    static BotPlayer* Instance() { return _instance.Get(); }

    Outcome Result() const { return _outcome; }
    bool Done() const { return _outcome != Outcome::None; }
    std::string Line() const;
    int Kills() const { return _kills; }
    int Shots() const { return _shots; }
    double GameSeconds() const { return _gameSeconds; }
    // A hash of the level's play, taken when the level ended (0 before): the frames played and the
    // state of the game scene's objects apart from the UI and the sound sources. It depends on
    // nothing the menus did before play, so a fresh install and a later launch give the same.
    static uint64_t PlayHash() { return _playHash; }
    // Wall seconds spent in the bot's own frames (what a benchmark subtracts from the game's).
    double BusySeconds() const { return _busySeconds; }

    // A level not ended within this many seconds of game time counts as lost to the clock.
    float _gameTimeLimit = 300;

  protected:
    void WhenCreated() override;
    void EachFrame() override;
    void WhenDestroyed() override;
    // The game's quit may end the process without destroying anything: the line is printed then.
    void WhenQuitting() override;

  private:
    // A listed component Scan found, on its object.
    enum class Kind : uint8_t { Popup, Enemy, Prop, Player, Hud };
    struct Held {
        engine::SceneObject* object;
        engine::Component* component;
        Kind kind;
    };
    template <class T>
    void Hold(Kind kind);
    void Take(const Held& h);
    struct Aim {
        float yaw = 0, pitch = 0;        // degrees still to turn once the camera has caught up
        float nowYaw = 0, nowPitch = 0;  // degrees between the crosshair's ray and the target now
        bool reachable = true;           // within the aim's limits
    };
    enum class Mode { SuckIn, PushOut };

    void Picture(const std::string& name);
    void PicturesOfPlay(PlayerController* pc);
    void OnStartGame();
    void OnWin();
    void OnFail();
    void Finish(Outcome outcome);
    void Think();
    // Finds everything the bot reads each frame, in scene order (what FindAll would give for each
    // type), into vectors that keep their capacity. The kinds it reads keep lists of themselves
    // (engine::Listed), so the walk goes down only the paths that lead to one of them.
    void Scan();
    void ScanObject(engine::SceneObject* o);
    bool Marked(const engine::Transform* t) const;
    bool HandlePopups();
    void Play(PlayerController* pc);
    Aim AimAt(PlayerController* pc, engine::Vector3 target) const;
    // Drags toward the aim; true when it is on target.
    bool Steer(const Aim& aim);
    void WantMode(PlayerController* pc, Mode mode);
    void Tap(engine::Vector2 at);
    void Tap(const engine::Button* button);
    void ReleasePointer();
    bool IsCaster(const Enemy* e) const;
    Enemy* NearestEnemy(PlayerController* pc, float& distance) const;
    SuctionEntityBase* BestProp(PlayerController* pc, const std::vector<Enemy*>& enemies, bool strict) const;

    static inline engine::Ref<BotPlayer> _instance;
    static inline uint64_t _playHash = 0;
    EventDisposal _disposal;
    Outcome _outcome = Outcome::None;
    bool _printOnExit = true;
    bool _printed = false;
    void PrintLine();
    bool _started = false;
    int _levelIndex = -1;
    int _kills = 0;
    int _shots = 0;
    int _lastAmmo = 0;
    double _startTime = 0;
    int64_t _startFrame = 0;
    double _gameSeconds = 0;
    double _wallSeconds = 0;
    double _endAt = -1;     // game time at which the run quits after its end
    double _wallStart = 0;  // WallClock::StopwatchSeconds at the start of play (before: at creation)
    double _busySeconds = 0;
    // This frame's scan.
    std::vector<Popup*> _popups;
    std::vector<Popup*> _open;  // HandlePopups: the open ones
    std::vector<Enemy*> _enemies;
    std::vector<Enemy*> _standing;  // alive and not in their destroy animation
    std::vector<SuctionProps*> _props;
    PlayerController* _player = nullptr;
    HUDView* _hud = nullptr;
    std::vector<Held> _held;   // Scan: the live listed components, by object
    mutable engine::Ray _ray;  // AimAt: the crosshair's ray of frame _rayFrame
    mutable int64_t _rayFrame = -1;
    mutable const engine::Camera* _rayCamera = nullptr;
    std::vector<const engine::Transform*> _marked;  // Scan: their objects and the ancestors, sorted

    // Pointer: a tap takes two frames (down, up); a drag holds the pointer down and moves it.
    int _tapStage = 0;
    engine::Vector2 _tapAt{0};
    bool _dragging = false;
    engine::Vector2 _pointer{0};
    int _modeWait = 0;  // frames left for a tapped mode switch to show
    bool _attacking = false;
    double _underAreaSince = -1;
    double _starvedSince = -1;
    engine::Ref<SuctionEntityBase> _restingOn;  // the prop the area has rested on since _restingSince
    double _restingSince = 0;
    std::unordered_map<int, double> _ignored;  // prop id -> game time until which it is left alone
    engine::Ref<engine::Object> _target;
    std::unordered_map<uint64_t, double> _popupSeen;
    std::string _picturePrefix;  // empty: no pictures
    // Pictures asked for by SS_BOT_PICTURES, and those taken.
    bool Wanted(const std::string& name) const;
    bool Taken(const std::string& name) const;
    std::vector<std::string> _taken;
    std::vector<std::string> _wanted;  // SS_BOT_PICTURES: quit once these are taken
    bool _idle = false;
    bool _consented = false;
    bool _questsSeen = false;           // the quests popup was opened in this run
    double _consentAt = 0;              // unscaled time of the consent tap
    double _killAt = -1, _shotAt = -1;  // popup id -> game time first seen open
};

void RegisterDevtoolsTypes();

}  // namespace game
