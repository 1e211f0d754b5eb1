// PlayerHealthView: the player's hit points on the HUD (a number and a bar) and what each strike on
// the player does there: the screen's edges flash red, the device buzzes briefly and "PlayerHurt"
// plays. It follows the player's damageable whoever hurts it (a close strike or a ranged hit).
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/events/EventDisposal.h"

namespace game {

class Damageable;

class PlayerHealthView : public engine::Behaviour {
  public:
    SS_CLASS(PlayerHealthView, engine::Behaviour)
    SS_FIELDS(_hpText, _hpFill, _flash, _flashAlpha, _flashTime)

    static constexpr const char* HurtSound = "PlayerHurt";

    // Follows this damageable from now on (the player's, found by itself at the start of each run).
    void Bind(Damageable* damageable);
    void Refresh();
    Damageable* Bound() const { return _bound.Get(); }
    // The hit points shown, and the edge flash's current strength (0 when none).
    int ShownHP() const { return _shownHp; }
    float FlashAlpha() const;

    engine::Ref<engine::Text> _hpText;
    engine::Ref<engine::Image> _hpFill;
    engine::Ref<engine::CanvasGroup> _flash;
    float _flashAlpha = 0.85f;
    float _flashTime = 0.45f;  // seconds for the flash to fade out

  protected:
    void AtFirstFrame() override;
    void EachFrame() override;
    void WhenDestroyed() override;

  private:
    void BindPlayer();
    void Unbind();
    void OnHPChange(int hp);
    void OnHurt(int lost);
    EventDisposal _disposal;
    engine::Ref<Damageable> _bound;
    int _shownHp = -1;
    float _flashLeft = 0;
};

}  // namespace game
