// An enemy the suction gun can take: it dies at the start of its flight, lies folded in the
// magazine, and is fired as a limp, harmless body that still hurts what it hits.
#pragma once

#include "game/gameplay/entities/SuctionEntityBase.h"

namespace game {

class Enemy;
class EntityPhysics;

class SuctionEntityEnemy : public SuctionEntityBase {
  public:
    SS_CLASS(SuctionEntityEnemy, SuctionEntityBase)
    static void ReflectFields(engine::ClassBuilder<Self>& b);

    engine::Routine MoveTo(engine::Transform* targetPoint, float speed) override;
    void DoDisable() override;
    // The standing body's volume (a limb's mesh would be far smaller than what is seen).
    void FlightShape(float& halfSize, engine::Vector3& centreOffset) const override;
    void PrepareForPush() override;
    void Push(engine::Transform* from, engine::Vector3 dir, float velocity) override;
    bool CanSuckIn() const override;

    Enemy* GetEnemy() const;

    engine::Ref<Enemy> _enemy;
    engine::Ref<EntityPhysics> _entityPhysics;

  protected:
    void WhenCreated() override;
    void AtFirstFrame() override;

  private:
    engine::Ref<engine::Transform> _transform;
    bool _scaleRecorded = false;
};

}  // namespace game
