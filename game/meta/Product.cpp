/*
 * Sells a component's product and reports the outcome through reaction lists; a product that fails
 * its check at creation stays blocked.
 */
#include "game/meta/Product.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace game {

void MonoProduct::WhenCreated() {
    try {
        Product.CheckValues({"object '" + (GetSceneObject() ? GetSceneObject()->Name() : Name()) + "'",
                             "/MonoProduct/Product"});
    } catch (const engine::AssetError& e) {
        SS_LOG_ERROR("{}; it sells nothing", e.what());
        _broken = true;
    }
}

bool MonoProduct::CanBuy() {
    if (!_broken && Product.CanBuy()) {
        Events.CanBuy.Invoke();
        return true;
    }
    Events.CannotBuy.Invoke();
    return false;
}

void MonoProduct::Buy() {
    // TryBuy tests the price itself, so a refused Buy runs no reactions, not even CannotBuy.
    if (_broken || !Product.TryBuy()) return;
    Events.Buy.Invoke();
}

}  // namespace game
