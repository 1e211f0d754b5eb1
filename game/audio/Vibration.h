// Vibration: one short buzz of the device (after a purchase), sent to the backend chosen in
// VibrationConfig.
//
// Index
//   IVibrationBackend   what a device offers: VibratePeek
//   DesktopVibration    SDL haptic rumble where a rumble device exists, otherwise a debug log line
//   VibrationConfig     configuration asset ("Configs/VibrationConfig") holding the backend
//   Vibration           static VibratePeek
#pragma once

#include <SDL_haptic.h>

#include "engine/core/Reflection.h"
#include "game/core/config/ObjectConfig.h"

namespace game {

class IVibrationBackend {
  public:
    virtual ~IVibrationBackend() = default;
    virtual void VibratePeek() = 0;
};

class DesktopVibration : public engine::Reflectable, public IVibrationBackend {
  public:
    SS_CLASS(DesktopVibration, engine::Reflectable)
    SS_FIELDS(_strength, _durationMs)

    ~DesktopVibration() override;
    void VibratePeek() override;
    // True once a rumble device was opened (false on machines without one).
    bool HasDevice() const { return _haptic != nullptr; }

  private:
    bool OpenDevice();
    float _strength = 0.5f;  // 0..1
    int _durationMs = 40;
    SDL_Haptic* _haptic = nullptr;
    bool _triedOpen = false;
};

class VibrationConfig : public ObjectConfig<VibrationConfig> {
  public:
    SS_CLASS(VibrationConfig, ObjectConfig<VibrationConfig>)
    SS_FIELDS(Vibration)

    engine::Poly<IVibrationBackend> Vibration;
};

class Vibration {
  public:
    // Buzzes through the configured backend; logs an error when the configuration has none.
    static void VibratePeek();
};

}  // namespace game
