// Behaviours that the integration scenes and prefabs use to drive and observe the game's modules.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collision.h"

namespace integ {

// Gives the body on its object a random push at start, so the seed of a run shows in its outcome.
class RandomPush : public engine::Behaviour {
  public:
    SS_CLASS(RandomPush, engine::Behaviour)
    SS_FIELDS(_speed)
    void AtFirstFrame() override;

  private:
    float _speed = 1.0f;
};

// Counts the visibility hooks of the renderer on its object.
class VisibilityCounter : public engine::Behaviour {
  public:
    SS_CLASS(VisibilityCounter, engine::Behaviour)
    SS_FIELDS()
    int visible = 0;
    int invisible = 0;
    void WhenSeen() override { ++visible; }
    void WhenUnseen() override { ++invisible; }
};

// Asks for the destruction of `_root` (its own prefab's root) on the first collision it hears,
// while contacts are being delivered. Off until armed.
class DestroyOnImpact : public engine::Behaviour {
  public:
    SS_CLASS(DestroyOnImpact, engine::Behaviour)
    SS_FIELDS(_root, _armed)
    engine::SceneObject* Root() const { return _root.Get(); }
    void SetArmed(bool on) { _armed = on; }
    int impacts = 0;
    void ContactBegins(const engine::Collision& c) override;

  private:
    engine::Ref<engine::SceneObject> _root;
    bool _armed = false;
};

// The scene behaviour a button's reaction list calls: counts clicks, plays the click sound and
// bounces the button with a tween.
class ClickReceiver : public engine::Behaviour {
  public:
    SS_CLASS(ClickReceiver, engine::Behaviour)
    SS_FIELDS(_button, _bounceScale, _bounceTime)
    SS_METHODS(Clicked, SetTitle)
    void Clicked();
    void SetTitle(std::string title) { this->title = std::move(title); }
    engine::SceneObject* Button() const { return _button.Get(); }

    int clicks = 0;
    int tweensCompleted = 0;
    std::string title;

  private:
    engine::Ref<engine::SceneObject> _button;
    float _bounceScale = 1.25f;
    float _bounceTime = 0.2f;
};

}  // namespace integ
