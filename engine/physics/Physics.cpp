/*
 * Answers scene queries through Bullet and holds the layer names and the world settings. A query
 * enters through World(), which loads the layer settings once, then calls SyncStructure so that
 * pending changes are visible, and hands Bullet a callback whose QueryFilter drops unwanted
 * objects. The raw results become RaycastHit or Collider entries, sorted by distance, and are cut
 * to the caller's buffer. RaycastAll, SphereCast and SphereCastAll share one scratch vector, so
 * its contents must be copied out before the next of these queries starts.
 */
#include "engine/physics/Physics.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

using internal::FromBt;
using internal::PhysicsWorld;
using internal::ToBt;

namespace {

constexpr float kUnlimited = 10000.0f;  // "no distance limit" in metres

// Built on first use and changed in place by LoadLayerSettings. Slots without a built-in name,
// such as 3, stay empty, which marks a layer that NameToLayer can't find.
std::array<std::string, 32>& LayerNames() {
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}

// Entry point for nearly everything below. The flag is set before loading, and LoadLayerSettings
// uses PhysicsWorld::Get() rather than this function, so the first call can't recurse.
PhysicsWorld& World() {
    PhysicsWorld& w = PhysicsWorld::Get();
    if (!w.layersLoaded) {
        w.layersLoaded = true;
        Physics::LoadLayerSettings();
    }
    return w;
}

bool HitsTriggers(QueryTriggerInteraction q) {
    if (q == QueryTriggerInteraction::UseGlobal) return PhysicsWorld::Get().queriesHitTriggers;
    return q == QueryTriggerInteraction::Collide;
}

// Filters query candidates by the collider's layer and the trigger choice.
struct QueryFilter {
    int mask;
    bool triggers;
    const PhysicsWorld* world;
    // An object must be of a known kind, pass the trigger choice and have its layer's bit set in
    // the mask. The kind is read from the user index and the layer from user index 3.
    bool Accept(const btCollisionObject* o) const {
        const int kind = o->getUserIndex();
        if (kind != internal::kKindBody && kind != internal::kKindCollider) return false;
        if (!triggers && world->IsTriggerObject(o)) return false;
        // With DefaultRaycastLayers (all bits but bit 2), layer 2 shifts to a 0 and is refused
        // while layer 4 gives 1. The & 31 keeps the shift within the width of the mask.
        return (mask >> (o->getUserIndex3() & 31)) & 1;
    }
};

// The collider can come out null when ResolveCollider finds none for the object and child. Raycast
// and SphereCast test for that before they report a hit.
RaycastHit MakeHit(const PhysicsWorld& w, const btCollisionObject* o, int child, Vector3 point,
                   Vector3 normal, float distance) {
    RaycastHit h;
    h.point = point;
    h.normal = Vec::Normalized(normal);
    h.distance = distance;
    h.collider = w.ResolveCollider(o, child);
    h.rigidbody = PhysicsWorld::BodyOf(o);
    return h;
}

// Only a body's index names a child shape. On a lone collider the same field can hold a mesh
// triangle number, so -1 is returned there to keep it from being taken for a child.
int ChildIndexOf(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
    if (!info || o->getUserIndex() != internal::kKindBody) return -1;
    return info->m_triangleIndex;  // compound shapes report the child index here
}

// Gathers every accepted hit along the ray in the order Bullet finds them, so RayAll has to sort
// afterwards. `from`, `to`, `out` and `filter` must be set before the ray test.
struct AllRays : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    std::vector<RaycastHit>* out;
    // Replaces Bullet's own group and mask test, so QueryFilter alone decides what the ray can
    // meet.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        const btCollisionObject* o = r.m_collisionObject;
        // A normal given in object space needs the rotation only; applying the whole transform
        // would add the object's position to a direction.
        btVector3 n =
            normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 p = from.lerp(to, r.m_hitFraction);
        const float len = (to - from).length();
        // The fraction runs from 0 to 1 along the segment: 0.25 on a ray of 20 m is a distance of
        // 5 m.
        out->push_back(MakeHit(*filter.world, o, ChildIndexOf(o, r.m_localShapeInfo), FromBt(p), FromBt(n),
                               r.m_hitFraction * len));
        m_collisionObject = o;
        // The returned value is Bullet's new limit for the ray. It is never lowered here and stays
        // 1, so hits behind the first one are still reported.
        return m_closestHitFraction;  // keep looking further
    }
};

// Adds the child index to Bullet's closest-hit callback. Bullet reports only hits within the
// current closest fraction, so the last call is the nearest and `child` belongs to the object the
// base class stored.
struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    QueryFilter filter;
    int child = -1;
    ClosestRay(const btVector3& a, const btVector3& b, QueryFilter f)
        : ClosestRayResultCallback(a, b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        child = ChildIndexOf(r.m_collisionObject, r.m_localShapeInfo);
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

// Keeps one entry for each pair of object and child, with its smallest fraction. A mesh met by
// several triangles at 0.6 and then 0.4 therefore gives a single entry at 0.4.
struct Sweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    btVector3 from, to;
    struct Found {
        const btCollisionObject* obj;
        int child;
        float fraction;
        btVector3 point, normal;
    };
    std::vector<Found> found;
    bool closestOnly = false;
    bool needsCollision(btBroadphaseProxy* p) const override {
        return filter.Accept(static_cast<const btCollisionObject*>(p->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btCollisionObject* o = r.m_hitCollisionObject;
        btVector3 n =
            normalInWorld ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        const int child = ChildIndexOf(o, r.m_localShapeInfo);
        for (Found& f : found)
            if (f.obj == o && f.child == child) {
                if (r.m_hitFraction < f.fraction) f = {o, child, r.m_hitFraction, r.m_hitPointLocal, n};
                return closestOnly ? m_closestHitFraction : 1.0f;
            }
        found.push_back({o, child, r.m_hitFraction, r.m_hitPointLocal, n});
        // For a closest-only sweep each nearer hit shortens the rest of the sweep. Otherwise 1 is
        // returned, which leaves the full length open to later objects.
        if (closestOnly && r.m_hitFraction < m_closestHitFraction) m_closestHitFraction = r.m_hitFraction;
        return closestOnly ? m_closestHitFraction : 1.0f;
    }
};

// Collects what touches the probe object `self`, once for each pair of object and child, however
// many contact points Bullet makes for the pair.
struct Overlap : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self;
    struct Found {
        const btCollisionObject* obj;
        int child;
        btVector3 point;
    };
    std::vector<Found> found;
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return o != self && filter.Accept(o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet can also report points that are still apart; a gap above 0.1 mm doesn't count as
        // touching.
        if (cp.getDistance() > 1e-4f) return 0;
        // Bullet chooses which side comes first, so the other object, its child index and the
        // point on its surface are all picked by where the probe landed.
        const bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObject* o = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        int child = o->getUserIndex() == internal::kKindBody ? (selfFirst ? index1 : index0) : -1;
        for (const Found& f : found)
            if (f.obj == o && f.child == child) return 0;
        found.push_back({o, child, selfFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()});
        return 0;
    }
};

// Stable, so equal distances keep their order of insertion. In SweepSphere that leaves start
// overlaps ahead of a sweep hit at distance 0.
void SortByDistance(std::vector<RaycastHit>& hits) {
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// Returns the number written, not the number found: 5 hits with room for 3 give 3, the nearest
// ones because the list is already sorted. A null buffer or a size of zero or less gives 0.
int CopyOut(const std::vector<RaycastHit>& hits, RaycastHit* results, int maxResults) {
    if (!results || maxResults <= 0) return 0;
    int n = std::min(static_cast<int>(hits.size()), maxResults);
    std::copy(hits.begin(), hits.begin() + n, results);
    return n;
}

// One vector reused to spare allocations. Each call empties it, so a reference from an earlier
// call loses its hits and only one query may be using it at a time.
std::vector<RaycastHit>& Scratch() {
    static std::vector<RaycastHit> v;
    v.clear();
    return v;
}

void RayAll(Vector3 origin, Vector3 dir, float maxDistance, int mask, QueryTriggerInteraction q,
            std::vector<RaycastHit>& out) {
    PhysicsWorld& w = World();
    w.SyncStructure();
    dir = Vec::Normalized(dir);
    // Written as a negation so that a NaN distance is refused along with zero and negative ones.
    if (dir == Vector3(0) || !(maxDistance > 0)) return;
    // An infinite length would give an end point Bullet can't interpolate to, so it's replaced by
    // kUnlimited. Finite distances are used as they are, even longer ones.
    const float len = std::isfinite(maxDistance) ? maxDistance : kUnlimited;
    AllRays cb;
    cb.filter = {mask, HitsTriggers(q), &w};
    cb.from = ToBt(origin);
    cb.to = ToBt(origin + dir * len);
    cb.out = &out;
    // Triangles facing away from the ray are ignored, so a ray starting inside a closed mesh with
    // outward faces leaves it without a hit.
    cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    w.World()->rayTest(cb.from, cb.to, cb);
    SortByDistance(out);
}

// Sphere sweep with the colliders the sphere starts in reported at distance 0.
void SweepSphere(Vector3 origin, float radius, Vector3 dir, float maxDistance, int mask,
                 QueryTriggerInteraction q, bool closestOnly, std::vector<RaycastHit>& out) {
    PhysicsWorld& w = World();
    w.SyncStructure();
    dir = Vec::Normalized(dir);
    radius = std::max(radius, 1e-4f);
    // Zero is allowed here, unlike in RayAll: the start overlaps are still reported and the sweep
    // itself is skipped.
    if (dir == Vector3(0) || maxDistance < 0) return;
    const float len = std::isfinite(maxDistance) ? maxDistance : kUnlimited;
    QueryFilter filter{mask, HitsTriggers(q), &w};
    btSphereShape sphere(radius);

    // The probe is never added to the world; contactTest needs only its shape and pose. It lives
    // on the stack, as does the sphere it points to, which must outlive it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(origin)));
    Overlap ov;
    ov.filter = filter;
    ov.self = &probe;
    w.World()->contactTest(&probe, ov);
    // A start overlap has no surface the sphere arrived at, so the normal is simply the reverse of
    // the direction and the distance is 0.
    for (const Overlap::Found& f : ov.found)
        out.push_back(MakeHit(w, f.obj, f.child, FromBt(f.point), -dir, 0.0f));

    if (len > 0) {
        Sweep sw;
        sw.filter = filter;
        // Shortening is used only when nothing overlaps the start. Otherwise an overlapped object
        // met early in the sweep could cut off others and then be dropped below as a duplicate.
        sw.closestOnly = closestOnly && out.empty();
        btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * len));
        w.World()->convexSweepTest(&sphere, from, to, sw, 0.0f);
        for (const Sweep::Found& f : sw.found) {
            // Objects already listed at distance 0 are not listed again with their sweep hit.
            bool dup = false;
            for (const Overlap::Found& o : ov.found) dup = dup || (o.obj == f.obj && o.child == f.child);
            if (dup) continue;
            out.push_back(MakeHit(w, f.obj, f.child, FromBt(f.point), FromBt(f.normal), f.fraction * len));
        }
    }
    SortByDistance(out);
}

// Shared by OverlapSphere and OverlapBox. Several child hits can resolve to one collider, so
// results are made unique by collider, and those without a collider are dropped. The order follows
// the distance from `center` to the centre of each collider's bounds, not to its surface. The
// return value is the number written, as in CopyOut.
int OverlapShape(btCollisionShape* shape, Vector3 center, Quaternion rot, Collider** results, int maxResults,
                 int mask, QueryTriggerInteraction q) {
    PhysicsWorld& w = World();
    w.SyncStructure();
    btCollisionObject probe;
    probe.setCollisionShape(shape);
    probe.setWorldTransform(ToBt(center, glm::normalize(rot)));
    Overlap ov;
    ov.filter = {mask, HitsTriggers(q), &w};
    ov.self = &probe;
    w.World()->contactTest(&probe, ov);
    std::vector<std::pair<float, Collider*>> found;
    for (const Overlap::Found& f : ov.found)
        if (Collider* c = w.ResolveCollider(f.obj, f.child)) {
            bool dup = false;
            for (auto& e : found) dup = dup || e.second == c;
            if (!dup) found.emplace_back(glm::length(c->Bounds().center - center), c);
        }
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    if (!results || maxResults <= 0) return 0;
    int n = std::min(static_cast<int>(found.size()), maxResults);
    for (int i = 0; i < n; ++i) results[i] = found[static_cast<size_t>(i)].second;
    return n;
}

}  // namespace

Transform* RaycastHit::GetTransform() const {
    return collider ? collider->GetTransform() : nullptr;
}

SceneObject* Collision::GetSceneObject() const {
    if (rigidbody) return rigidbody->GetSceneObject();
    return collider ? collider->GetSceneObject() : nullptr;
}

Transform* Collision::GetTransform() const {
    if (rigidbody) return rigidbody->GetTransform();
    return collider ? collider->GetTransform() : nullptr;
}

// --- layers ------------------------------------------------------------------------------------
int LayerMask::NameToLayer(std::string_view name) {
    // Called for its side effect: the names must be loaded from the asset before they are
    // searched.
    World();
    auto& n = LayerNames();
    // Empty slots are skipped, so an empty name gives -1 and not the first unnamed layer. If a
    // name occurs twice, the lowest index wins.
    for (int i = 0; i < 32; ++i)
        if (!n[static_cast<size_t>(i)].empty() && n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    World();
    // Gives the same empty string as a valid layer without a name, so callers can't tell the two
    // apart.
    if (layer < 0 || layer > 31) return {};
    return LayerNames()[static_cast<size_t>(layer)];
}

// Joins one bit for each name: with the built-in names, "Water" (4) and "UI" (5) give 16 + 32 =
// 48. An empty list, or one of unknown names only, gives 0, which matches no layer.
int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (std::string_view n : names) {
        int l = NameToLayer(n);
        if (l < 0)
            SS_LOG_WARN("LayerMask: no layer is named '{}'", n);
        else
            mask |= 1 << l;
    }
    return mask;
}

// Sets the flag itself, so an explicit call before first use also counts as the first load. Apply
// can fail and still have changed names and matrix; the error is logged and the valid part stays
// in force.
void Physics::LoadLayerSettings() {
    PhysicsWorld& w = PhysicsWorld::Get();
    w.layersLoaded = true;
    auto* asset = Resources::Load<PhysicsLayers>("Configs/PhysicsLayers");
    if (!asset) return;  // built-in names and every layer colliding
    std::string error;
    if (!asset->Apply(LayerNames(), w.layerCollides, error)) SS_LOG_ERROR("Configs/PhysicsLayers: {}", error);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        SS_LOG_ERROR("Physics.IgnoreLayerCollision: layers must be 0..31 (got {} and {})", a, b);
        return;
    }
    PhysicsWorld& w = World();
    // Both rows are changed to keep the matrix symmetric. For layers 0 and 4, row 0 loses bit 4
    // (0x10) and row 4 loses bit 0 (0x1). RefilterLayers comes last because it has to see the
    // finished matrix.
    if (ignore) {
        w.layerCollides[a] &= ~(1u << b);
        w.layerCollides[b] &= ~(1u << a);
    } else {
        w.layerCollides[a] |= 1u << b;
        w.layerCollides[b] |= 1u << a;
    }
    w.RefilterLayers(a, b);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    // Layers outside 0..31 are reported as not ignored, without a log entry.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !World().LayersCollide(a, b);
}

// --- settings and stepping ---------------------------------------------------------------------
Vector3 Physics::Gravity() {
    return World().Gravity();
}
void Physics::SetGravity(Vector3 g) {
    World().SetGravity(g);
}
bool Physics::AutoSimulation() {
    return World().autoSimulation;
}
void Physics::SetAutoSimulation(bool on) {
    World().autoSimulation = on;
}
void Physics::Simulate(float dt) {
    World().Simulate(dt);
}
void Physics::SyncTransforms() {
    World().SyncPoses();
}
ContactEnd Physics::EndCause() {
    return internal::PhysicsWorld::CurrentEndCause();
}

bool Physics::QueriesHitTriggers() {
    return World().queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool on) {
    PhysicsWorld& w = World();
    // UseGlobal queries can answer differently after the switch, so the stamps behind ChangeStamp
    // must move. Setting the value it already has leaves them alone.
    if (w.queriesHitTriggers != on) w.TouchAll();
    w.queriesHitTriggers = on;
}
uint64_t Physics::ChangeStamp(int layerMask) {
    PhysicsWorld& w = World();
    // Without this a caller could store a stamp that doesn't yet include pending changes, and the
    // next query would then see a different world.
    w.SyncStructure();  // as a query would
    return w.LayerStamp(layerMask);
}
void Physics::ResetWorld() {
    PhysicsWorld::Shutdown();
}

// --- queries -----------------------------------------------------------------------------------
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
    PhysicsWorld& w = World();
    w.SyncStructure();
    direction = Vec::Normalized(direction);
    if (direction == Vector3(0) || !(maxDistance > 0)) return false;
    const float len = std::isfinite(maxDistance) ? maxDistance : kUnlimited;
    btVector3 from = ToBt(origin), to = ToBt(origin + direction * len);
    ClosestRay cb(from, to, {layerMask, HitsTriggers(q), &w});
    cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    w.World()->rayTest(from, to, cb);
    // On a miss `hit` keeps what the caller had in it. A hit whose collider can't be resolved also
    // returns false, but by then `hit` has been overwritten.
    if (!cb.hasHit()) return false;
    hit = MakeHit(w, cb.m_collisionObject, cb.child, FromBt(cb.m_hitPointWorld), FromBt(cb.m_hitNormalWorld),
                  cb.m_closestHitFraction * len);
    return hit.collider != nullptr;
}

int Physics::RaycastAll(Vector3 origin, Vector3 direction, RaycastHit* results, int maxResults,
                        float maxDistance, int layerMask, QueryTriggerInteraction q) {
    auto& hits = Scratch();
    RayAll(origin, direction, maxDistance, layerMask, q, hits);
    return CopyOut(hits, results, maxResults);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask,
                       QueryTriggerInteraction q) {
    const float len = glm::length(end - start);
    // Guards the division by `len`. From (0,0,0) to (0,0,8) the ray gets direction (0,0,1) and
    // limit 8, so nothing beyond `end` is hit.
    if (len <= 0) return false;
    return Raycast(start, (end - start) / len, hit, len, layerMask, q);
}

int Physics::LinecastAll(Vector3 start, Vector3 end, RaycastHit* results, int maxResults, int layerMask,
                         QueryTriggerInteraction q) {
    const float len = glm::length(end - start);
    if (len <= 0) return 0;
    return RaycastAll(start, (end - start) / len, results, maxResults, len, layerMask, q);
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
    auto& hits = Scratch();
    SweepSphere(origin, radius, direction, maxDistance, layerMask, q, true, hits);
    // The list is sorted, so the first entry with a collider is the nearest usable hit. `hit` is
    // written only when one is found.
    for (const RaycastHit& h : hits)
        if (h.collider) {
            hit = h;
            return true;
        }
    return false;
}

int Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, RaycastHit* results,
                           int maxResults, float maxDistance, int layerMask, QueryTriggerInteraction q) {
    auto& hits = Scratch();
    SweepSphere(origin, radius, direction, maxDistance, layerMask, q, false, hits);
    return CopyOut(hits, results, maxResults);
}

int Physics::OverlapSphere(Vector3 center, float radius, Collider** results, int maxResults, int layerMask,
                           QueryTriggerInteraction q) {
    // A zero or negative radius becomes 0.1 mm, which turns the query into a near point test.
    btSphereShape s(std::max(radius, 1e-4f));
    return OverlapShape(&s, center, Quaternion(1, 0, 0, 0), results, maxResults, layerMask, q);
}

int Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Collider** results, int maxResults,
                        Quaternion orientation, int layerMask, QueryTriggerInteraction q) {
    // Signs are dropped and each side gets at least 0.1 mm: (-2, 0, 1) becomes (2, 0.0001, 1).
    btBoxShape b(ToBt(glm::max(glm::abs(halfExtents), Vector3(1e-4f))));
    b.setMargin(0);
    return OverlapShape(&b, center, orientation, results, maxResults, layerMask, q);
}

// Appends to both vectors without clearing them, so geometry from several calls or sources can be
// joined.
void Physics::CollectStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices,
                                    int layerMask) {
    PhysicsWorld& w = World();
    // Vertices are built from the transforms and the collider list from the world, so the two are
    // brought into line first.
    w.SyncPoses();
    for (Collider* c : w.Colliders()) {
        if (c->IsTrigger() || c->AttachedRigidbody() || !c->IsInWorld()) continue;
        if (!((layerMask >> (c->GetSceneObject()->Layer() & 31)) & 1)) continue;
        Transform* t = c->GetTransform();
        const Matrix4x4& m = t->LocalToWorldMatrix();
        auto add = [&](const std::vector<Vector3>& local, const std::vector<int>& tris, bool world) {
            // Indices are shifted past the vertices already present: with 24 in the list, local
            // index 3 becomes 27.
            const int base = static_cast<int>(vertices.size());
            for (const Vector3& v : local) vertices.push_back(world ? v : Vector3(m * Vector4(v, 1)));
            for (int i : tris) indices.push_back(base + i);
        };
        if (auto* mc = dynamic_cast<MeshCollider*>(c)) {
            add(mc->Vertices(), mc->Indices(), false);
            continue;
        }
        // Other shapes: their local box (exact for boxes, a coarse hull for round shapes).
        Vector3 h(0.5f);
        // A collider of none of these types keeps the half size of 0.5, a unit cube in local
        // space.
        if (auto* b = dynamic_cast<BoxCollider*>(c))
            h = glm::abs(b->Size()) * 0.5f;
        else if (auto* s = dynamic_cast<SphereCollider*>(c))
            h = Vector3(std::fabs(s->Radius()));
        else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
            // Radius 0.5, height 2 and Direction 1 give (0.5, 1, 0.5). A height below the diameter
            // leaves the radius in place, so the box never gets thinner than the round part.
            h = Vector3(std::fabs(cap->Radius()));
            h[cap->Direction()] = std::max(h[cap->Direction()], std::fabs(cap->Height()) * 0.5f);
        }
        const Vector3 o = c->Center();
        std::vector<Vector3> corners;
        // The three low bits of i choose the signs of x, y and z: corner 5 (binary 101) is +x, -y,
        // +z. The triangle table relies on this numbering.
        for (int i = 0; i < 8; ++i)
            corners.push_back(o + Vector3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
        // Twelve triangles, wound outwards.
        static const std::vector<int> tris = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        add(corners, tris, false);
    }
}

bool Physics::CheckSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction q) {
    Collider* c = nullptr;
    // Room for one result is enough, and the buffer must be real: OverlapSphere returns the count
    // written, which is 0 for a null buffer.
    return OverlapSphere(center, radius, &c, 1, layerMask, q) > 0;
}

}  // namespace engine
