/*
 * Turns the physics world into line segments by lending Bullet a temporary drawer. CollectLines
 * sets the mode bits, debugDrawWorld calls back into drawLine for each segment, and the segments
 * are appended to the caller's vector. Contacts take another path: they come from the world's own
 * contact records.
 */
#include "engine/physics/PhysicsDebug.h"

#include <LinearMath/btIDebugDraw.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
class LineCollector : public btIDebugDraw {
  public:
    explicit LineCollector(std::vector<DebugLine>& out, int mode) : _out(out), _mode(mode) {}
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override {
        _out.push_back(
            {internal::FromBt(from), internal::FromBt(to), Color(color.x(), color.y(), color.z(), 1)});
    }
    void drawContactPoint(const btVector3& p, const btVector3& n, btScalar, int,
                          const btVector3& color) override {
        // Has to exist because btIDebugDraw declares it pure virtual; CollectLines doesn't set
        // Bullet's contact-point mode bit.
        drawLine(p, p + n * 0.2f, color);
    }
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { _mode = mode; }
    int getDebugMode() const override { return _mode; }

  private:
    std::vector<DebugLine>& _out;
    int _mode;
};
}  // namespace

void PhysicsDebug::CollectLines(std::vector<DebugLine>& out, bool colliders, bool contacts, bool joints) {
    if (!internal::PhysicsWorld::Exists()) return;
    auto& w = internal::PhysicsWorld::Get();
    int mode = 0;
    if (colliders) mode |= btIDebugDraw::DBG_DrawWireframe;
    if (joints) mode |= btIDebugDraw::DBG_DrawConstraints | btIDebugDraw::DBG_DrawConstraintLimits;
    LineCollector lc(out, mode);
    btDiscreteDynamicsWorld* world = w.World();
    world->setDebugDrawer(&lc);
    world->debugDrawWorld();
    // `lc` is a local, so the world must not keep a pointer to it after this function returns.
    world->setDebugDrawer(nullptr);
    if (contacts) {
        std::vector<internal::PhysicsWorld::ContactRecord> records;
        w.CollectContacts(records);
        for (const auto& c : records) out.push_back({c.point, c.point + c.normal * 0.25f, Color(1, 1, 0, 1)});
    }
}

}  // namespace engine
