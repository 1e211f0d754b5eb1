// The in-game HUD: two mode buttons with a highlight on the active one, a crosshair per mode, the
// magazine's fill bar, a level bar of one box per segment and a pause button.
//
// Index
//   HighlightButton     a button with a highlight image
//   UISegmentBox        one box of the level bar
//   LevelBarView        lights one more box per cleared segment
//   StepProgressBar     a fill image, optionally smoothed
//   TutFingerControl    the tutorial finger shown over a pressed button
//   PauseRequestButton  raises one pause request per click
//   HUDView             shown from StartGame to EndGame
#pragma once

#include <vector>

#include "engine/core/AssetReloader.h"
#include "engine/core/Component.h"
#include "engine/core/Listed.h"
#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/core/config/StaticInstance.h"
#include "game/core/events/EventDisposal.h"
#include "game/gameplay/player/PlayerServices.h"
#include "game/gameplay/weapon/SuctionWeapon.h"

namespace game {

class HighlightButton : public engine::Behaviour {
  public:
    SS_CLASS(HighlightButton, engine::Behaviour)
    SS_FIELDS(_highlight)
    void Init(engine::Delegate<void()> handler);
    void Highlight(bool on);
    bool IsHighlighted() const;
    engine::Button* GetButton() const { return _button.Get(); }
    engine::Vector3 StartPos{0};

    engine::Ref<engine::Image> _highlight;

  protected:
    void WhenDisabled() override;

  private:
    engine::Ref<engine::Button> _button;
    engine::Delegate<void()> _handler;
    bool _inited = false;
};

class UISegmentBox : public engine::Behaviour {
  public:
    SS_CLASS(UISegmentBox, engine::Behaviour)
    SS_FIELDS(_mask)
    // Lit hides the mask.
    void SetActive(bool lit);
    bool IsLit() const;
    engine::Ref<engine::SceneObject> _mask;
};

class LevelBarView : public engine::Behaviour {
  public:
    SS_CLASS(LevelBarView, engine::Behaviour)
    SS_FIELDS(_boxes)
    void Init(int segmentsCount);
    void ResetBar();
    void ShowNextLevel();
    int LitCount() const;
    int CurrentSegment() const { return _currentSegment; }

    std::vector<engine::Ref<UISegmentBox>> _boxes;

  private:
    void Light();
    int _currentSegment = 1;
};

class StepProgressBar : public engine::Behaviour {
  public:
    SS_CLASS(StepProgressBar, engine::Behaviour)
    SS_FIELDS(_fillMask, _isSmooth, _speed)
    void Init(float maxValue, float value);
    void UpdateValue(float value);
    float TargetFillAmount() const { return _targetFillAmount; }
    float MaxValue() const { return _maxValue; }

    engine::Ref<engine::Image> _fillMask;
    bool _isSmooth = false;
    float _speed = 2;

  protected:
    void EachFrame() override;

  private:
    float _maxValue = 1;
    float _targetFillAmount = 0;
};

class TutFingerControl : public MonoSingleton<TutFingerControl> {
  public:
    SS_CLASS(TutFingerControl, MonoSingleton<TutFingerControl>)
    SS_FIELDS(_finger)
    void Show(engine::Vector3 position);
    engine::Ref<AutoDisabler> _finger;
};

class PauseRequestButton : public engine::Behaviour {
  public:
    SS_CLASS(PauseRequestButton, engine::Behaviour)
    SS_FIELDS()
    SS_METHODS(RequestPause)
    void RequestPause();

  protected:
    void AtFirstFrame() override;
};

class HUDView : public engine::Behaviour {
  public:
    SS_CLASS(HUDView, engine::Behaviour)
    SS_FIELDS(_suckInButton, _pushOutModeButton, _suckInCrossHair, _shootCrossHair, _levelBarView,
              _fillWeaponProgress, _root, _loadHint, _pulseScale, _pulsePeriod)

    void Show();
    void Hide();
    void SwitchCrossHair(SuctionWeapon::WeaponMode mode);
    void UpdateFillProgress(int count);
    void UpdateLevelBar();
    bool IsShown() const;
    // True while the gun waits in push-out mode with nothing in or on the way into its magazine:
    // the suck-in button pulses and the crosshair says "Load".
    bool NeedsLoading() const;
    bool IsPulsing() const { return _pulsing; }

    engine::Ref<HighlightButton> _suckInButton;
    engine::Ref<HighlightButton> _pushOutModeButton;
    engine::Ref<engine::SceneObject> _suckInCrossHair;
    engine::Ref<engine::SceneObject> _shootCrossHair;
    engine::Ref<LevelBarView> _levelBarView;
    engine::Ref<StepProgressBar> _fillWeaponProgress;
    // What Show and Hide switch (this object when empty; a child keeps the HUD's own hooks alive).
    engine::Ref<engine::SceneObject> _root;
    engine::Ref<engine::SceneObject> _loadHint;
    float _pulseScale = 0.12f;  // how much larger the button grows at the top of a pulse
    float _pulsePeriod = 0.8f;  // seconds per pulse

  protected:
    void AtFirstFrame() override;
    void EachFrame() override;
    void WhenDestroyed() override;

  private:
    void OnSuckIn();
    void OnPushOut();
    engine::SceneObject* Root() const;
    void ShowLoading(bool on);
    // A development run's edit of the weapon configuration resizes the magazine bar at once.
    void OnAssetReloaded(const engine::AssetReloader::Change& change);
    EventDisposal _disposal;
    engine::Ref<SuctionWeapon> _weapon;
    bool _pulsing = false;
    int _reloadListener = 0;
    engine::Listed<HUDView> _listed{this};  // found without walking the scene
};

}  // namespace game
