#include "game/ui/FallingCounter.h"

#include "engine/core/Time.h"

namespace game {

void FallingCounter::UpdateValue(int value) {
    FallingText* prefab = _spawn.prefab.Get();
    engine::Transform* point = _spawn.spawnPoint.Get();
    if (!prefab) return;
    if (!point) point = GetTransform();
    const auto& r = _spawn.ranges;
    engine::Vector3 offset{engine::Random::Range(r.x.x, r.x.y), engine::Random::Range(r.y.x, r.y.y),
                           engine::Random::Range(r.z.x, r.z.y)};
    // The copy goes beside the spawn point, so that it is drawn by the same canvas.
    FallingText* text = engine::Instantiate(prefab, point->Parent());
    if (!text) return;
    text->GetTransform()->SetPosition(point->Position() + offset);
    text->Setup(PrepareValue(value), _optional.color);
    text->Play();
    engine::Object::Destroy(text->GetSceneObject(), _duration);
    _last.Reset(text);
}

}  // namespace game
