// The player's root: publishes the current player, turns its death into a loss, and hands the
// player over to the camera and generators while a level is prepared.
//
// Index
//   GameConstants   PlayerTag
//   Player          Damageable, Weapon, Instance, Init
//   PlayerLogic     PreparePlayer -> GeneratePlayer -> SetPlayer
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class Damageable;
class SuctionWeapon;
class LevelDataBase;

struct GameConstants {
    static constexpr const char* PlayerTag = "Player";
};

class Player : public engine::Behaviour {
  public:
    SS_CLASS(Player, engine::Behaviour)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    // The player registered by Init, or null.
    static Player* Instance() { return _instance.Get(); }

    // Registers this player and subscribes to its damageable's death (once, however often called).
    void Init();
    // Back to full health for a new attempt (a knocked-out player would otherwise stay at zero and
    // could never be knocked out again).
    void ResetHealth();

    Damageable* GetDamageable() const;
    SuctionWeapon* Weapon() const;

    engine::Ref<Damageable> _damageable;
    engine::Ref<SuctionWeapon> _weapon;

  protected:
    void WhenDestroyed() override;

  private:
    void OnDied();
    void Unsubscribe();
    static inline engine::Ref<Player> _instance;
    engine::Ref<Damageable> _subscribed;
};

class PlayerLogic : public engine::Behaviour {
  public:
    SS_CLASS(PlayerLogic, engine::Behaviour)
    SS_FIELDS()

    static PlayerLogic* Instance() { return _instance.Get(); }

    void Initialize(LevelDataBase* data);
    void GeneratePlayer();
    void OnFail() {}

  protected:
    void WhenCreated() override;
    void WhenDestroyed() override;

  private:
    static inline engine::Ref<PlayerLogic> _instance;
    EventDisposal disp;
};

}  // namespace game
