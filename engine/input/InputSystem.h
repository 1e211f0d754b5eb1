// InputSystem: the input module's part of the engine frame. At the frame's start it clears the
// previous frame's edges (unless the app already called Input::BeginFrame this frame); after the
// platform's events it applies the injected input. The app feeds SDL events to Input::HandleEvent
// from the engine's event pump, between the two.
#pragma once

#include "engine/core/Engine.h"

namespace engine {

class InputSystem : public Subsystem {
  public:
    static InputSystem& Instance();

    const char* Name() const override { return "Input"; }
    void OnFrameBegin() override;
    void OnInput() override;
    void OnShutdown() override;  // a new run starts with nothing held and nothing queued
};

}  // namespace engine
