/*
 * Keeps the HUD's hit point number and bar in step with one damageable and fades a flash after
 * each strike. BindPlayer runs at the first frame and on each StartGame event. The bound object's
 * OnHPChange leads to Refresh, while its TakeDamage leads to OnHurt, which sets the timer that
 * EachFrame runs down.
 */
#include "game/gameplay/hud/PlayerHealthView.h"

#include <algorithm>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/Vibration.h"
#include "game/combat/CombatTargets.h"
#include "game/combat/Damageable.h"
#include "game/core/events/EventEnums.h"
#include "game/core/events/EventManager.h"

namespace game {

void PlayerHealthView::AtFirstFrame() {
    if (engine::CanvasGroup* g = _flash.Get()) {
        g->SetAlpha(0);
        // The flash must not swallow touches meant for the controls beneath it.
        g->SetBlocksRaycasts(false);
    }
    _disposal.Add(EventManager::Add(GameStatesEM::StartGame, this, &PlayerHealthView::BindPlayer));
    // A StartGame raised before the subscription above would be missed, so bind once directly.
    BindPlayer();
}

void PlayerHealthView::WhenDestroyed() {
    _disposal.Dispose();
    Unbind();
}

void PlayerHealthView::BindPlayer() {
    Bind(CombatTargets::PlayerDamageable());
    // A new attempt starts without the last one's flash.
    _flashLeft = 0;
    if (engine::CanvasGroup* g = _flash.Get()) g->SetAlpha(0);
}

void PlayerHealthView::Bind(Damageable* damageable) {
    // Rebinding the same target skips this block, so its listeners are not added twice.
    if (damageable != _bound.Get()) {
        Unbind();
        if (damageable) {
            damageable->OnHPChange.Add(this, &PlayerHealthView::OnHPChange);
            damageable->TakeDamage.Add(this, &PlayerHealthView::OnHurt);
        }
        _bound = damageable;
    }
    // Runs for an unchanged target too, since its hit points may differ by the next attempt.
    Refresh();
}

void PlayerHealthView::Unbind() {
    if (Damageable* d = _bound.Get()) {
        d->OnHPChange.Remove(this, &PlayerHealthView::OnHPChange);
        d->TakeDamage.Remove(this, &PlayerHealthView::OnHurt);
    }
    _bound.Reset();
}

void PlayerHealthView::Refresh() {
    const Damageable* d = _bound.Get();
    // With nothing bound both displays fall to zero; 30 of 120 points fills 0.25 of the bar.
    _shownHp = d ? d->HP() : 0;
    if (engine::Text* t = _hpText.Get()) t->SetText(std::to_string(_shownHp));
    if (engine::Image* fill = _hpFill.Get())
        fill->SetFillAmount(d && d->MAXHp() > 0 ? static_cast<float>(_shownHp) / d->MAXHp() : 0.0f);
}

void PlayerHealthView::OnHPChange(int hp) {
    (void)hp;
    Refresh();
}

void PlayerHealthView::OnHurt(int lost) {
    if (lost <= 0) return;
    // A further strike restarts the fade at full strength instead of adding to it.
    _flashLeft = _flashTime;
    if (engine::CanvasGroup* g = _flash.Get()) g->SetAlpha(_flashAlpha);
    Vibration::VibratePeek();
    SoundPlayer::PlaySoundFx(HurtSound);
}

float PlayerHealthView::FlashAlpha() const {
    const engine::CanvasGroup* g = _flash.Get();
    return g ? g->Alpha() : 0.0f;
}

void PlayerHealthView::EachFrame() {
    if (_flashLeft <= 0) return;
    // Game time: the flash holds under the pause with the rest of the level.
    _flashLeft = std::max(0.0f, _flashLeft - engine::Time::DeltaTime());
    // By default, 0.225 s left of 0.45 gives half of 0.85, or 0.425. The clamp to zero makes the
    // last step write exactly 0.
    if (engine::CanvasGroup* g = _flash.Get())
        g->SetAlpha(_flashTime > 0 ? _flashAlpha * _flashLeft / _flashTime : 0.0f);
}

}  // namespace game
