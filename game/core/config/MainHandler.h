// MainHandler: the persistent root component of the run.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

// The first one lives for the whole run; copies brought by later scene loads remove
// their own object.
class MainHandler : public engine::Behaviour {
  public:
    SS_CLASS(MainHandler, engine::Behaviour)
    SS_FIELDS()

    static MainHandler* Instance() { return _instance.Get(); }

  protected:
    void WhenCreated() override;

  private:
    static inline engine::Ref<MainHandler> _instance;
};

}  // namespace game
