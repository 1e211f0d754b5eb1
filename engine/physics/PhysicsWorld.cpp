#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMemory.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine::internal {

namespace {

std::unique_ptr<PhysicsWorld>& Instance() {
    static std::unique_ptr<PhysicsWorld> w;
    return w;
}

constexpr float kScaleEpsilon = 1e-5f;
constexpr float kTouchDistance = 0.005f;  // contact points closer than this count as touching
constexpr size_t kMaxContactsPerPair = 8;
constexpr int kDefaultMaterialBit = 1 << 8;
constexpr float kDefaultFriction = 0.6f;

bool SameScale(Vector3 a, Vector3 b) {
    return std::fabs(a.x - b.x) < kScaleEpsilon && std::fabs(a.y - b.y) < kScaleEpsilon &&
           std::fabs(a.z - b.z) < kScaleEpsilon;
}

// The newest local write on the way from a collider's transform up to its body's (the body's own
// excluded): unchanged, the collider has not moved against the body, whatever moved them both.
uint64_t ChainVersion(const Transform* t, const Transform* body) {
    uint64_t v = 0;
    for (; t && t != body; t = t->Parent()) v = std::max(v, t->LocalChangeVersion());
    return v;
}

float Combine(float a, float b, int mode) {
    switch (static_cast<PhysicMaterialCombine>(mode)) {
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
        default:
            return (a + b) * 0.5f;
    }
}

// Friction and bounciness combine the way the materials ask (the stronger mode of the two wins),
// not Bullet's plain product, so a bouncy ball bounces on a plain floor.
bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                  const btCollisionObjectWrapper* w1, int, int) {
    const btCollisionObject* a = w0->getCollisionObject();
    const btCollisionObject* b = w1->getCollisionObject();
    int fa = a->getUserIndex2() & 0xF, fb = b->getUserIndex2() & 0xF;
    int ba = (a->getUserIndex2() >> 4) & 0xF, bb = (b->getUserIndex2() >> 4) & 0xF;
    auto friction = [](const btCollisionObject* o) {
        return (o->getUserIndex2() & kDefaultMaterialBit) ? kDefaultFriction : o->getFriction();
    };
    auto bounce = [](const btCollisionObject* o) {
        return (o->getUserIndex2() & kDefaultMaterialBit) ? 0.0f : o->getRestitution();
    };
    cp.m_combinedFriction = Combine(friction(a), friction(b), std::max(fa, fb));
    cp.m_combinedRestitution = Combine(bounce(a), bounce(b), std::max(ba, bb));
    return true;
}

class Filter : public btOverlapFilterCallback {
  public:
    explicit Filter(const PhysicsWorld* w) : _w(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return _w->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

  private:
    const PhysicsWorld* _w;
};

uint64_t PairKey(const Collider* a, const Collider* b) {
    uint32_t ia = static_cast<uint32_t>(a->SerialNumber()), ib = static_cast<uint32_t>(b->SerialNumber());
    if (ia > ib) std::swap(ia, ib);
    return (static_cast<uint64_t>(ia) << 32) | ib;
}

bool AnyHook(SceneObject* go, uint32_t bit) {
    if (!go) return false;
    for (Component* c : go->Components())
        if (c->GetClass().hookMask & bit) return true;
    return false;
}

constexpr uint32_t kContactHooks = kHookContactBegins | kHookContactStays | kHookContactEnds |
                                   kHookOverlapBegins | kHookOverlapStays | kHookOverlapEnds;

uint32_t HookMaskOf(SceneObject* go) {
    uint32_t m = 0;
    for (Component* c : go->Components()) m |= c->GetClass().hookMask;
    return m & kContactHooks;
}

}  // namespace

// Contact hooks on the collider's object and its body's object. Pairs nobody hears are not tracked.
uint32_t PhysicsWorld::ListenMask(Collider* c) {
    SceneObject* go = c->GetSceneObject();
    SceneObject* bodyGo = c->_body ? c->_body->GetSceneObject() : nullptr;
    const size_t sig = go->Components().size() * 1024 + (bodyGo ? bodyGo->Components().size() : 0) + 1;
    if (sig != c->_listenSig) {
        c->_listenSig = sig;
        c->_listenMask = HookMaskOf(go) | (bodyGo && bodyGo != go ? HookMaskOf(bodyGo) : 0u);
    }
    return c->_listenMask;
}

void ApplyMaterial(btCollisionObject* o, const PhysicMaterial* m) {
    int flags = o->getCollisionFlags();
    if (!m) {
        // Two default materials average to the default friction; Bullet's plain product of the
        // square roots gives the same without the per-contact callback.
        o->setFriction(std::sqrt(kDefaultFriction));
        o->setRestitution(0);
        o->setUserIndex2(kDefaultMaterialBit);
        o->setCollisionFlags(flags & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        return;
    }
    o->setFriction(m->dynamicFriction);
    o->setRestitution(m->bounciness);
    o->setUserIndex2(static_cast<int>(m->frictionCombine) | (static_cast<int>(m->bounceCombine) << 4));
    o->setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

PhysicsWorld& PhysicsWorld::Get() {
    auto& w = Instance();
    if (!w) w = std::make_unique<PhysicsWorld>();
    return *w;
}

bool PhysicsWorld::Exists() {
    return Instance() != nullptr;
}

void PhysicsWorld::Shutdown() {
    auto& w = Instance();
    if (!w) return;
    w->_pairs.clear();
    w->_events.clear();
    // Components keep living (scenes may outlive the world in tests); they re-register on enable.
    for (CharacterJoint* j : std::vector<CharacterJoint*>(w->_joints)) w->Unregister(j);
    for (CharacterController* c : std::vector<CharacterController*>(w->_controllers)) w->Unregister(c);
    for (Collider* c : std::vector<Collider*>(w->_colliders)) {
        w->DetachCollider(c);
        c->_registered = false;
        c->_dirty = true;
    }
    w->_colliders.clear();
    for (Rigidbody* rb : std::vector<Rigidbody*>(w->_bodies)) {
        if (rb->_inWorld) w->_world->removeRigidBody(rb->_body.get());
        rb->_inWorld = false;
        rb->_registered = false;
        rb->_dirty = true;
        rb->_worldIndex = -1;
    }
    w->_bodies.clear();
    w.reset();
}

PhysicsWorld::PhysicsWorld() {
    UseBulletBlocks();
    _createdStamp = ++s_stamps;  // a new world answers nothing the way an old one did
    for (uint32_t& m : layerCollides) m = 0xFFFFFFFFu;
    // Bullet's default pools hold 4096 contact manifolds and collision algorithms (4.4 MB, all
    // written when made); the heaviest level peaks below 1000 manifolds. Past a pool's end Bullet
    // allocates singly, with the same results.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 2048;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 2048;
    _config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _config.get());
    _world->setGravity(ToBt(_gravity));
    // The step updates the bounds of awake objects only; resting and static ones are updated
    // where they are placed or reshaped (UpdateAabb).
    _world->setForceUpdateAllAabbs(false);
    _filter = std::make_unique<Filter>(this);
    _world->getPairCache()->setOverlapFilterCallback(_filter.get());
    _ghostCallback = std::make_unique<btGhostPairCallback>();
    _world->getPairCache()->setInternalGhostPairCallback(_ghostCallback.get());
    gContactAddedCallback = &ContactAdded;
}

PhysicsWorld::~PhysicsWorld() {
    gContactAddedCallback = nullptr;
    // Remove whatever is still in the world; the objects belong to the components.
    for (int i = _world->getNumConstraints() - 1; i >= 0; --i)
        _world->removeConstraint(_world->getConstraint(i));
    btCollisionObjectArray& objs = _world->getCollisionObjectArray();
    for (int i = objs.size() - 1; i >= 0; --i) _world->removeCollisionObject(objs[i]);
}

void PhysicsWorld::SetGravity(Vector3 g) {
    _gravity = g;
    _world->setGravity(ToBt(g));
    for (Rigidbody* rb : _bodies)
        if (rb->_body && rb->_inWorld) {
            rb->_body->setGravity(rb->_useGravity ? ToBt(g) : btVector3(0, 0, 0));
            rb->_body->activate();
        }
}

void PhysicsWorld::RefilterLayers(int a, int b) {
    btCollisionObjectArray& objs = _world->getCollisionObjectArray();
    for (int i = 0; i < objs.size(); ++i) {
        const int l = objs[i]->getUserIndex3();
        if ((l == a || l == b) && objs[i]->getBroadphaseHandle()) _world->refreshBroadphaseProxy(objs[i]);
    }
}

// --- lookups -----------------------------------------------------------------------------------
Transform* PhysicsWorld::TransformOf(const Rigidbody* rb) {
    return rb->_transform;
}

Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* obj) {
    if (obj->getUserIndex() == kKindBody) return static_cast<Rigidbody*>(obj->getUserPointer());
    if (obj->getUserIndex() == kKindCollider) return static_cast<Collider*>(obj->getUserPointer())->_body;
    return nullptr;
}

Collider* PhysicsWorld::ResolveCollider(const btCollisionObject* obj, int childIndex) const {
    if (obj->getUserIndex() == kKindCollider) return static_cast<Collider*>(obj->getUserPointer());
    if (obj->getUserIndex() != kKindBody) return nullptr;
    auto* rb = static_cast<Rigidbody*>(obj->getUserPointer());
    if (rb->_solids.empty()) return nullptr;
    if (rb->_compound) {
        if (childIndex < 0 || childIndex >= static_cast<int>(rb->_solids.size())) return rb->_solids.front();
        return rb->_solids[static_cast<size_t>(childIndex)];
    }
    return rb->_solids.front();
}

int PhysicsWorld::LayerOf(const btCollisionObject* obj) const {
    return obj->getUserIndex3();
}

bool PhysicsWorld::IsTriggerObject(const btCollisionObject* obj) const {
    return (obj->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 &&
           obj->getUserIndex() == kKindCollider;
}

bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    const int ka = a->getUserIndex(), kb = b->getUserIndex();
    if (ka == kKindNone || kb == kKindNone) return true;  // query objects and foreign objects
    if (!LayersCollide(a->getUserIndex3(), b->getUserIndex3())) return false;
    Rigidbody* ra = BodyOf(a);
    Rigidbody* rb = BodyOf(b);
    if (ra && ra == rb) return false;  // a trigger on a body never meets its own body
    const bool ta = IsTriggerObject(a), tb = IsTriggerObject(b);
    if (ka == kKindController || kb == kKindController) return true;
    // A body whose colliders are all off has nothing to touch (it stays for its joints).
    if ((ka == kKindBody && ra->_solids.empty()) || (kb == kKindBody && rb->_solids.empty())) return false;
    if (ta || tb) return ra || rb;  // a trigger needs a body on one side
    const bool da = ra && !ra->_isKinematic && ka == kKindBody;
    const bool db = rb && !rb->_isKinematic && kb == kKindBody;
    return da || db;  // solid contacts need one simulated body
}

// --- registration ------------------------------------------------------------------------------
void PhysicsWorld::Register(Rigidbody* rb) {
    if (rb->_registered) return;
    rb->_registered = true;
    rb->_transform = rb->GetTransform();
    rb->_dirty = true;
    rb->_worldIndex = static_cast<int>(_bodies.size());
    _bodies.push_back(rb);
    _bodiesSorted = false;
    _structureDirty = true;
    // Colliders below it that were static until now become part of it.
    std::vector<Collider*> below;
    rb->GetSceneObject()->GetComponentsInChildren<Collider>(below, true);
    for (Collider* c : below) c->_dirty = true;
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
    if (!rb->_registered) return;
    EndDrawnPoses();
    UnbindJointsOf(rb);
    if (rb->_inWorld) {
        _world->removeRigidBody(rb->_body.get());
        Touch(rb->_layer);
    }
    rb->_inWorld = false;
    // Its colliders fall back to whatever holds them next (another body or static).
    for (Collider* c : std::vector<Collider*>(rb->_solids)) {
        c->_body = nullptr;
        c->_childIndex = -1;
        c->_dirty = true;
    }
    for (Collider* c : std::vector<Collider*>(rb->_triggers)) {
        DetachCollider(c);
        c->_dirty = true;
    }
    rb->_triggers.clear();
    rb->_solids.clear();
    rb->_registered = false;
    const int idx = rb->_worldIndex;
    if (idx >= 0 && idx < static_cast<int>(_bodies.size()) && _bodies[static_cast<size_t>(idx)] == rb) {
        _bodies[static_cast<size_t>(idx)] = _bodies.back();
        _bodies[static_cast<size_t>(idx)]->_worldIndex = idx;
        _bodies.pop_back();
    } else {
        _bodies.erase(std::remove(_bodies.begin(), _bodies.end(), rb), _bodies.end());
        for (size_t i = 0; i < _bodies.size(); ++i) _bodies[i]->_worldIndex = static_cast<int>(i);
    }
    rb->_worldIndex = -1;
    _bodiesSorted = false;
    _structureDirty = true;
}

void PhysicsWorld::Register(Collider* c) {
    if (c->_registered) return;
    c->_registered = true;
    c->_dirty = true;
    c->_worldIndex = static_cast<int>(_colliders.size());
    _colliders.push_back(c);
    _structureDirty = true;
}

void PhysicsWorld::Unregister(Collider* c) {
    if (!c->_registered) return;
    c->_registered = false;
    EndPairsOf(c);
    DetachCollider(c);
    const int idx = c->_worldIndex;
    if (idx >= 0 && idx < static_cast<int>(_colliders.size()) && _colliders[static_cast<size_t>(idx)] == c) {
        _colliders[static_cast<size_t>(idx)] = _colliders.back();
        _colliders[static_cast<size_t>(idx)]->_worldIndex = idx;
        _colliders.pop_back();
    }
    c->_worldIndex = -1;
    _structureDirty = true;
}

void PhysicsWorld::Register(CharacterJoint* j) {
    if (j->_registered) return;
    j->_registered = true;
    j->_dirty = true;
    _joints.push_back(j);
    _structureDirty = true;
}

void PhysicsWorld::Unregister(CharacterJoint* j) {
    if (!j->_registered) return;
    UnbindJoint(j);
    j->_registered = false;
    _joints.erase(std::remove(_joints.begin(), _joints.end(), j), _joints.end());
}

void PhysicsWorld::Register(CharacterController* cc) {
    if (std::find(_controllers.begin(), _controllers.end(), cc) != _controllers.end()) return;
    _controllers.push_back(cc);
}

void PhysicsWorld::Unregister(CharacterController* cc) {
    _controllers.erase(std::remove(_controllers.begin(), _controllers.end(), cc), _controllers.end());
}

// --- colliders ---------------------------------------------------------------------------------
void PhysicsWorld::CreateOwnObject(Collider* c) {
    Transform* t = c->GetTransform();
    c->_object = MakeBullet<btCollisionObject>();
    c->_objectIndex = static_cast<int>(_objectColliders.size());
    _objectColliders.push_back(c);
    c->_object->setCollisionShape(c->_shape.get());
    c->_object->setUserPointer(c);
    c->_object->setUserIndex(kKindCollider);
    c->_object->setUserIndex3(c->GetSceneObject()->Layer());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->_isTrigger) flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (c->_isTrigger && c->_body) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    c->_object->setCollisionFlags(flags);
    ApplyMaterial(c->_object.get(), c->_material.Get());
    c->_object->setActivationState(c->_isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    (void)t;
    PlaceOwnObject(c);
    _world->addCollisionObject(c->_object.get(), btBroadphaseProxy::DefaultFilter,
                               btBroadphaseProxy::AllFilter);
    Touch(c->_object->getUserIndex3());
}

void PhysicsWorld::PlaceOwnObject(Collider* c) {
    Transform* t = c->GetTransform();
    btTransform pose;
    if (c->_body && c->_body->_body) {
        btTransform bodyPose = c->_body->_body->getWorldTransform();
        Matrix4x4 m = c->_localToBody;
        Vector3 offset = c->_center * t->LossyScale();
        Vector3 lp = Vector3(m[3]) + Quaternion(glm::quat_cast(glm::mat3(m))) * offset;
        pose = bodyPose * ToBt(lp, glm::quat_cast(glm::mat3(m)));
    } else {
        Quaternion r = t->Rotation();
        Vector3 p = t->Position() + r * (c->_center * t->LossyScale());
        pose = ToBt(p, r);
    }
    c->_object->setWorldTransform(pose);
    c->_object->setInterpolationWorldTransform(pose);
    UpdateAabb(c->_object.get());
    Touch(c->_object->getUserIndex3());
}

void PhysicsWorld::DestroyOwnObject(Collider* c) {
    if (!c->_object) return;
    _world->removeCollisionObject(c->_object.get());
    Touch(c->_object->getUserIndex3());
    c->_object.reset();
    const size_t i = static_cast<size_t>(c->_objectIndex);
    if (i < _objectColliders.size() && _objectColliders[i] == c) {
        _objectColliders[i] = _objectColliders.back();
        _objectColliders[i]->_objectIndex = static_cast<int>(i);
        _objectColliders.pop_back();
    }
    c->_objectIndex = -1;
}

void PhysicsWorld::DetachCollider(Collider* c) {
    DestroyOwnObject(c);
    if (Rigidbody* rb = c->_body) {
        auto& s = rb->_solids;
        auto it = std::find(s.begin(), s.end(), c);
        if (it != s.end()) {
            s.erase(it);
            rb->_dirty = true;
            _structureDirty = true;
        }
        auto& tr = rb->_triggers;
        tr.erase(std::remove(tr.begin(), tr.end(), c), tr.end());
    }
    c->_body = nullptr;
    c->_childIndex = -1;
    c->_shape.reset();
}

void PhysicsWorld::RefreshColliderShape(Collider* c, Vector3 scale) {
    c->_shape = c->CreateShape(glm::abs(scale));
    c->_syncedScale = scale;
}

// A scale that is not a number (under an object scaled to nothing) keeps the old way: a new shape
// and a rebuilt body.
bool PhysicsWorld::ResizeShape(Collider* c) {
    const Vector3 scale = c->GetTransform()->LossyScale();
    if (!std::isfinite(scale.x + scale.y + scale.z)) return false;
    if (!c->_shape || !c->RemakeShape(*c->_shape, glm::abs(scale))) return false;
    c->_syncedScale = scale;
    return true;
}

void PhysicsWorld::AttachCollider(Collider* c) {
    DetachCollider(c);
    SceneObject* go = c->GetSceneObject();
    Transform* t = c->GetTransform();
    Rigidbody* rb = go->GetComponentInParent<Rigidbody>();
    if (rb && !rb->_registered) rb = nullptr;
    RefreshColliderShape(c, t->LossyScale());
    c->_syncedVersion = t->ChangeVersion();
    if (!c->_shape) return;  // an empty mesh: nothing to collide with
    c->_body = rb;
    if (rb) {
        Transform* bt = rb->GetTransform();
        Quaternion inv = glm::inverse(bt->Rotation());
        Matrix4x4 m = glm::mat4_cast(inv * t->Rotation());
        m[3] = Vector4(inv * (t->Position() - bt->Position()), 1.0f);
        c->_localToBody = m;
        c->_syncedChainVersion = ChainVersion(t, bt);
    } else {
        c->_localToBody = Matrix4x4(1.0f);
    }
    if (rb && !rb->_isKinematic && !c->_isTrigger && dynamic_cast<MeshCollider*>(c)) {
        // Bullet cannot simulate a triangle mesh as a moving solid.
        SS_LOG_WARN(
            "MeshCollider '{}' is on the simulated body '{}': meshes collide only as static or kinematic "
            "shapes; left out",
            c->GetSceneObject()->Name(), rb->GetSceneObject()->Name());
        c->_body = nullptr;
        c->_shape.reset();
        return;
    }
    if (c->_isTrigger || !rb) {
        CreateOwnObject(c);
        if (rb) rb->_triggers.push_back(c);
    } else {
        rb->_solids.push_back(c);
        rb->_dirty = true;
    }
}

// --- bodies ------------------------------------------------------------------------------------
// A collider's place in its body's compound: its pose against the body, centre offset scaled.
btTransform PhysicsWorld::ChildPose(const Collider* c) {
    const Matrix4x4& m = c->_localToBody;
    const Quaternion r = glm::quat_cast(glm::mat3(m));
    const Vector3 p = Vector3(m[3]) + r * (c->_center * c->GetTransform()->LossyScale());
    return ToBt(p, r);
}

// Mass and inertia for the body's current shape (kinematic bodies have none).
void PhysicsWorld::ApplyMass(Rigidbody* rb) {
    btCollisionShape* shape = rb->_body->getCollisionShape();
    // Bullet takes a zero mass for a static object: the flags stay ours.
    const int flags = rb->_body->getCollisionFlags();
    if (rb->_isKinematic) {
        rb->_body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        const float mass = std::max(rb->_mass.Value(), 1e-4f);
        if (shape != rb->_emptyShape.get())
            shape->calculateLocalInertia(mass, inertia);
        else
            inertia = btVector3(mass, mass, mass) * 0.1f;  // a point mass still turns
        rb->_body->setMassProps(mass, inertia);
    }
    rb->_body->setCollisionFlags(flags);
    rb->_body->updateInertiaTensor();
}

// The body's shapes changed size or place against it (its colliders' shapes made again in
// place): the compound, bounds and inertia follow, and the body stays in the world with its
// proxy and pairs. Its contact points were found for the old shapes (a shrunk body would rest on
// them in the air): they go, and the next step finds them again. False, with nothing changed,
// where a pose is not a number (a body under an object scaled to nothing): such a body is
// rebuilt, as before.
bool PhysicsWorld::RefitBody(Rigidbody* rb) {
    if (rb->_compound) {
        for (Collider* c : rb->_solids)
            for (int k = 0; k < 4; ++k)
                for (int j = 0; j < 4; ++j)
                    if (!std::isfinite(c->_localToBody[k][j])) return false;
        for (size_t i = 0; i < rb->_solids.size(); ++i)
            rb->_compound->updateChildTransform(static_cast<int>(i), ChildPose(rb->_solids[i]), false);
        rb->_compound->recalculateLocalAabb();
    }
    ApplyMass(rb);
    if (!rb->_isKinematic) rb->_body->activate(true);
    if (rb->_inWorld) {
        UpdateAabb(rb->_body.get());
        Touch(rb->_layer);
        ForgetContactPoints(rb->_body->getBroadphaseHandle());
    }
    return true;
}

// Empties the contact manifolds of the object's pairs. The pairs and their collision algorithms
// stay (made again, compound ones would allocate).
void PhysicsWorld::ForgetContactPoints(btBroadphaseProxy* proxy) {
    btBroadphasePairArray& pairs = _world->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& p = pairs[i];
        if ((p.m_pProxy0 != proxy && p.m_pProxy1 != proxy) || !p.m_algorithm) continue;
        _manifolds.resize(0);
        p.m_algorithm->getAllContactManifolds(_manifolds);
        for (int k = 0; k < _manifolds.size(); ++k) _manifolds[k]->clearManifold();
    }
}

uint64_t PhysicsWorld::s_stamps = 0;

uint64_t PhysicsWorld::LayerStamp(int mask) const {
    uint64_t newest = _createdStamp;
    for (int l = 0; l < 32; ++l)
        if ((mask >> l) & 1) newest = std::max(newest, _layerStamps[l]);
    return newest;
}

// Bounds of an object placed or reshaped between steps. The step updates those of awake objects
// itself; resting and static ones only here.
void PhysicsWorld::UpdateAabb(btCollisionObject* o) {
    if (!o->getBroadphaseHandle()) return;
    if (_deferAabbs && (o->isActive() || _world->getForceUpdateAllAabbs())) return;
    _world->updateSingleAabb(o);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    rb->_dirty = false;
    Transform* t = rb->GetTransform();
    if (!rb->_body) {
        rb->_emptyShape = BulletPtr<btCollisionShape>(new btEmptyShape());
        btRigidBody::btRigidBodyConstructionInfo info(rb->_mass, nullptr, rb->_emptyShape.get());
        rb->_body = MakeBullet<btRigidBody>(info);
        rb->_body->setUserPointer(rb);
        rb->_body->setUserIndex(kKindBody);
        btTransform pose = ToBt(t->Position(), t->Rotation());
        rb->_body->setWorldTransform(pose);
        rb->_body->setInterpolationWorldTransform(pose);
    }
    if (rb->_inWorld) {
        _world->removeRigidBody(rb->_body.get());
        Touch(rb->_layer);
    }
    rb->_inWorld = false;
    const btVector3 lin = rb->_body->getLinearVelocity(), ang = rb->_body->getAngularVelocity();

    // Shape: the one collider directly, or a compound of all of them.
    rb->_compound.reset();
    btCollisionShape* shape = rb->_emptyShape.get();
    bool single = rb->_solids.size() == 1 && rb->_solids[0]->GetSceneObject() == rb->GetSceneObject() &&
                  rb->_solids[0]->_center == Vector3(0);
    if (single) {
        shape = rb->_solids[0]->_shape.get();
        rb->_solids[0]->_childIndex = 0;
    } else if (!rb->_solids.empty()) {
        rb->_compound = MakeBullet<btCompoundShape>(true, static_cast<int>(rb->_solids.size()));
        int i = 0;
        for (Collider* c : rb->_solids) {
            rb->_compound->addChildShape(ChildPose(c), c->_shape.get());
            c->_childIndex = i++;
        }
        shape = rb->_compound.get();
    }
    rb->_body->setCollisionShape(shape);
    rb->_syncedScale = t->LossyScale();

    int flags = rb->_body->getCollisionFlags();
    if (rb->_isKinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    else
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
    ApplyMass(rb);
    rb->_body->setCollisionFlags(flags);
    if (rb->_useGravity)
        rb->_body->setFlags(rb->_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        rb->_body->setFlags(rb->_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->ApplyMaterialProps();
    rb->ApplyDamping();
    rb->ApplyFactors();
    rb->_layer = rb->GetSceneObject()->Layer();
    rb->_body->setUserIndex3(rb->_layer);

    _world->addRigidBody(rb->_body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    rb->_inWorld = true;
    Touch(rb->_layer);
    rb->_body->setGravity(rb->_useGravity ? ToBt(_gravity) : btVector3(0, 0, 0));
    if (rb->_isKinematic) {
        rb->_body->setLinearVelocity(btVector3(0, 0, 0));
        rb->_body->setAngularVelocity(btVector3(0, 0, 0));
        rb->_body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        rb->_body->setLinearVelocity(lin);
        rb->_body->setAngularVelocity(ang);
        rb->_body->forceActivationState(ACTIVE_TAG);
        rb->_body->activate(true);
    }
    rb->_syncedVersion = t->ChangeVersion();
    UpdateAttachedTriggers(rb);
}

void PhysicsWorld::PlaceBody(Rigidbody* rb, Vector3 p, Quaternion q, bool teleport) {
    if (!rb->_body) return;
    rb->_drawStep = -1;  // placed: no longer where the last step left it
    if (std::fabs(glm::length(q) - 1.0f) > 1e-6f) q = glm::normalize(q);
    btTransform pose = ToBt(p, q);
    rb->_body->setWorldTransform(pose);
    if (teleport) rb->_body->setInterpolationWorldTransform(pose);
    if (!rb->_isKinematic) rb->_body->activate(true);
    if (rb->_inWorld) {
        UpdateAabb(rb->_body.get());
        Touch(rb->_layer);
    }
    UpdateAttachedTriggers(rb);
}

void PhysicsWorld::UpdateAttachedTriggers(Rigidbody* rb) {
    for (Collider* c : rb->_triggers)
        if (c->_object) PlaceOwnObject(c);
}

void PhysicsWorld::SortBodies() {
    for (Rigidbody* rb : _bodies) {
        int d = 0;
        for (Transform* p = rb->GetTransform()->Parent(); p; p = p->Parent()) ++d;
        rb->_depth = d;
    }
    std::stable_sort(_bodies.begin(), _bodies.end(),
                     [](const Rigidbody* a, const Rigidbody* b) { return a->_depth < b->_depth; });
    _firstNested = _bodies.size();
    for (size_t i = 0; i < _bodies.size(); ++i) {
        _bodies[i]->_worldIndex = static_cast<int>(i);
        if (_bodies[i]->_depth > 0 && _firstNested == _bodies.size()) _firstNested = i;
    }
    _bodiesSorted = true;
}

// --- joints ------------------------------------------------------------------------------------
void PhysicsWorld::UnbindJoint(CharacterJoint* j) {
    if (j->_constraint) {
        _world->removeConstraint(j->_constraint.get());
        j->_constraint.reset();
    }
    j->_boundA = j->_boundB = nullptr;
    j->_dirty = true;
}

void PhysicsWorld::UnbindJointsOf(Rigidbody* rb) {
    for (CharacterJoint* j : _joints)
        if (j->_boundA == rb || j->_boundB == rb) UnbindJoint(j);
}

void PhysicsWorld::BindJoint(CharacterJoint* j) {
    UnbindJoint(j);
    j->_dirty = false;
    Rigidbody* a = j->GetSceneObject()->GetComponent<Rigidbody>();
    Rigidbody* b = j->_connectedBody.Get();
    if (!a || !a->_inWorld) return;  // binds once its own body is in the world
    if (b && !b->_inWorld) return;
    if (!j->_hasFrames || j->_framesB != b) {
        Transform* ta = j->GetTransform();
        Vector3 anchorWorld = ta->TransformPoint(j->_anchor);
        Vector3 twist = Vec::Normalized(ta->TransformDirection(j->_axis));
        if (glm::length(twist) < 0.5f) twist = ta->Right();
        Vector3 swing = Vec::Normalized(ta->TransformDirection(j->_swingAxis));
        swing = Vec::Normalized(swing - twist * glm::dot(swing, twist));
        if (glm::length(swing) < 0.5f)
            swing = Vec::Normalized(glm::cross(twist, std::fabs(twist.y) < 0.9f ? Vec3::Up : Vec3::Right));
        Vector3 third = glm::cross(twist, swing);
        glm::mat3 basis(twist, swing, third);
        Quaternion frameRot = glm::normalize(glm::quat_cast(basis));
        btTransform worldA = ToBt(anchorWorld, frameRot);
        btTransform worldB = worldA;
        btTransform fa = a->_body->getWorldTransform().inverse() * worldA;
        btTransform fb = b ? b->_body->getWorldTransform().inverse() * worldB : worldB;
        j->_frameAPos = FromBt(fa.getOrigin());
        j->_frameARot = FromBt(fa.getRotation());
        j->_frameBPos = FromBt(fb.getOrigin());
        j->_frameBRot = FromBt(fb.getRotation());
        j->_hasFrames = true;
        j->_framesB = b;
    }
    const float twistSpan =
        std::fabs(j->_highTwistLimit.limit - j->_lowTwistLimit.limit) * 0.5f * Mathf::Deg2Rad;
    btTransform frameA = ToBt(j->_frameAPos, j->_frameARot);
    // Bullet twists about the frame's X axis symmetrically; asymmetric limits turn the connected
    // body's frame to their middle.
    const float mid = (j->_lowTwistLimit.limit + j->_highTwistLimit.limit) * 0.5f * Mathf::Deg2Rad;
    btTransform frameB =
        ToBt(j->_frameBPos, j->_frameBRot) * btTransform(btQuaternion(btVector3(1, 0, 0), mid));
    if (b) {
        j->_constraint = MakeBullet<btConeTwistConstraint>(*b->_body, *a->_body, frameB, frameA);
    } else {
        j->_constraint = MakeBullet<btConeTwistConstraint>(*a->_body, frameA);
    }
    auto clampSpan = [](float deg) { return std::max(deg, 0.0f) * Mathf::Deg2Rad; };
    j->_constraint->setLimit(clampSpan(j->_swing2Limit.limit), clampSpan(j->_swing1Limit.limit), twistSpan,
                             0.9f, 0.3f, 1.0f);
    _world->addConstraint(j->_constraint.get(), !j->_enableCollision);
    j->_boundA = a;
    j->_boundB = b;
}

// --- sync --------------------------------------------------------------------------------------
void PhysicsWorld::SyncStructure() {
    if (!_structureDirty) return;
    _structureDirty = false;
    for (Collider* c : _colliders)
        if (c->_dirty) {
            c->_dirty = false;
            AttachCollider(c);
        }
    for (Rigidbody* rb : _bodies)
        if (rb->_dirty) RebuildBody(rb);
    for (CharacterJoint* j : _joints)
        if (j->_dirty || !j->_constraint) BindJoint(j);
    if (!_bodiesSorted) SortBodies();
}

namespace {
// The per-body loops are bound by memory: ask for the next bodies' data a few turns ahead.
inline void PrefetchAhead(const std::vector<Rigidbody*>& bodies, size_t i) {
    if (i + 8 < bodies.size()) __builtin_prefetch(bodies[i + 8]);
    if (i + 4 < bodies.size()) {
        const Rigidbody* r = bodies[i + 4];
        __builtin_prefetch(r->NativeBody());
        __builtin_prefetch(r->GetSceneObject());
        __builtin_prefetch(PhysicsWorld::TransformOf(r));
    }
}
}  // namespace

void PhysicsWorld::SyncPoses() {
    EndDrawnPoses();
    SyncStructure();
    for (size_t bi = 0; bi < _bodies.size(); ++bi) {
        PrefetchAhead(_bodies, bi);
        Rigidbody* rb = _bodies[bi];
        Transform* t = rb->_transform;
        if (rb->_layer != rb->GetSceneObject()->Layer()) {
            Touch(rb->_layer);
            rb->_layer = rb->GetSceneObject()->Layer();
            Touch(rb->_layer);
            rb->_body->setUserIndex3(rb->_layer);
            _world->refreshBroadphaseProxy(rb->_body.get());
        }
        const uint64_t v = t->ChangeVersion();
        bool rescaled = false;
        bool rebuild = false, refit = false;  // the body made again, or its shapes changed in place
        if (v != rb->_syncedVersion) {
            rb->_syncedVersion = v;
            if (!SameScale(t->LossyScale(), rb->_syncedScale)) {
                // The shapes are made again where they are; a kind that cannot be is made anew.
                for (Collider* c : rb->_solids) rebuild = !ResizeShape(c) || rebuild;
                if (rebuild) {
                    for (Collider* c : rb->_solids) RefreshColliderShape(c, c->GetTransform()->LossyScale());
                    RebuildBody(rb);
                    rebuild = false;
                } else {
                    rb->_syncedScale = t->LossyScale();
                    refit = true;
                }
                rescaled = true;  // offsets in the body's frame scale with it
            }
            PlaceBody(rb, t->Position(), t->Rotation(), !rb->_isKinematic);
        }
        // Colliders on child objects that moved relative to the body.
        if (rb->_compound) {
            for (Collider* c : rb->_solids) {
                Transform* ct = c->GetTransform();
                if (ct->ChangeVersion() == c->_syncedVersion) continue;
                c->_syncedVersion = ct->ChangeVersion();
                if (!SameScale(ct->LossyScale(), c->_syncedScale)) {
                    if (ResizeShape(c)) {
                        refit = true;
                    } else {
                        RefreshColliderShape(c, ct->LossyScale());
                        rebuild = true;
                    }
                }
                // Moved with the body only (the step wrote the body's pose back): the pose
                // against the body is as it was; recomputed from the world poses it would differ
                // by rounding and rebuild the body every step.
                Transform* bt = rb->GetTransform();
                const uint64_t chain = ChainVersion(ct, bt);
                if (chain == c->_syncedChainVersion && !rescaled) continue;
                c->_syncedChainVersion = chain;
                Quaternion inv = glm::inverse(bt->Rotation());
                Matrix4x4 m = glm::mat4_cast(inv * ct->Rotation());
                m[3] = Vector4(inv * (ct->Position() - bt->Position()), 1.0f);
                if (m != c->_localToBody) {
                    c->_localToBody = m;
                    refit = true;
                }
            }
        }
        if (rebuild || (refit && !RefitBody(rb))) RebuildBody(rb);
        const bool moves = rb->_hasMovePosition || rb->_hasMoveRotation;
        // Moved by the last step and unplaced since (asked first: it needs no look at the body).
        const bool drawnFromLast = rb->_drawStep == _stepCount;
        if (rb->_interpolation == RigidbodyInterpolation::Interpolate &&
            (drawnFromLast || moves || (!rb->_isKinematic && rb->_body->isActive()))) {
            // Where the step starts from (after any teleport): the drawn pose blends from here.
            // Unplaced since the last step, that is the pose the last step wrote back.
            if (drawnFromLast) {
                rb->_drawFromPos = rb->_drawToPos;
                rb->_drawFromRot = rb->_drawToRot;
            } else {
                const btTransform& from = rb->_body->getWorldTransform();
                rb->_drawFromPos = FromBt(from.getOrigin());
                rb->_drawFromRot = FromBt(from.getRotation());
            }
        }
        if (moves) {
            btTransform cur = rb->_body->getWorldTransform();
            Vector3 p = rb->_hasMovePosition ? rb->_movePosition : FromBt(cur.getOrigin());
            Quaternion q = rb->_hasMoveRotation ? rb->_moveRotation : FromBt(cur.getRotation());
            PlaceBody(rb, p, q, false);
        }
        if (!rb->_isKinematic) rb->_stepStartVelocity = FromBt(rb->_body->getLinearVelocity());
    }
    // Colliders with objects of their own (static ones and triggers); a rescaled one is made
    // again, which moves another into its place in the list: that place is looked at again.
    for (size_t i = 0; i < _objectColliders.size(); ++i) {
        Collider* c = _objectColliders[i];
        if (c->_object->getUserIndex3() != c->GetSceneObject()->Layer()) {
            Touch(c->_object->getUserIndex3());
            c->_object->setUserIndex3(c->GetSceneObject()->Layer());
            Touch(c->_object->getUserIndex3());
            _world->refreshBroadphaseProxy(c->_object.get());
        }
        if (c->_body) continue;  // follows its body
        Transform* t = c->GetTransform();
        if (t->ChangeVersion() == c->_syncedVersion) continue;
        c->_syncedVersion = t->ChangeVersion();
        if (!SameScale(t->LossyScale(), c->_syncedScale)) {
            DestroyOwnObject(c);
            RefreshColliderShape(c, t->LossyScale());
            if (c->_shape) CreateOwnObject(c);
            --i;
        } else {
            PlaceOwnObject(c);
        }
    }
}

void PhysicsWorld::WriteBack() {
    for (size_t bi = 0; bi < _bodies.size(); ++bi) {
        PrefetchAhead(_bodies, bi);
        Rigidbody* rb = _bodies[bi];
        if (!rb->_inWorld) continue;
        Transform* t = rb->_transform;
        const bool moved = rb->_hasMovePosition || rb->_hasMoveRotation;
        const bool awake = !rb->_isKinematic && rb->_body->isActive();
        // Moved by the step: awake now, or awake before it and asleep since (its last move).
        if (moved || awake || rb->_awakeAfterStep) Touch(rb->_layer);
        rb->_awakeAfterStep = awake;
        if (moved || awake) {
            const btTransform& w = rb->_body->getWorldTransform();
            const Vector3 p = FromBt(w.getOrigin());
            const Quaternion q = FromBt(w.getRotation());
            t->SetPositionAndRotation(p, q);
            // Nothing else moves a transform without parents: it is in step with the body now.
            if (rb->_depth == 0) rb->_syncedVersion = t->ChangeVersion();
            if (!rb->_isKinematic && !rb->_triggers.empty()) UpdateAttachedTriggers(rb);
            if (rb->_interpolation == RigidbodyInterpolation::Interpolate) {
                rb->_drawToPos = p;
                rb->_drawToRot = q;
                rb->_drawStep = _stepCount;
            }
        }
        rb->_hasMovePosition = rb->_hasMoveRotation = false;
    }
    // Second pass: a parent's write moved its children; kinematic children follow at once. The
    // bodies are sorted by depth: those without parents are done.
    for (size_t i = _bodiesSorted ? _firstNested : 0; i < _bodies.size(); ++i) {
        Rigidbody* rb = _bodies[i];
        if (!rb->_inWorld) continue;
        Transform* t = rb->GetTransform();
        const uint64_t v = t->ChangeVersion();
        if (v == rb->_syncedVersion) continue;
        if (rb->_isKinematic && rb->_depth > 0) PlaceBody(rb, t->Position(), t->Rotation(), false);
        rb->_syncedVersion = t->ChangeVersion();
    }
    for (Collider* c : _objectColliders)
        if (!c->_body) c->_syncedVersion = c->GetTransform()->ChangeVersion();
}

void PhysicsWorld::Simulate(float dt) {
    if (_inStep) {
        SS_LOG_ERROR("Physics: Simulate called during a physics step; ignored");
        return;
    }
    if (dt <= 0) return;
    _inStep = true;
    // The step brings the bounds of awake objects up to date itself: those placed or reshaped
    // just before it need no update of their own.
    _deferAabbs = true;
    SyncPoses();
    _deferAabbs = false;
    // Each step uses exactly dt: no sub-stepping, so a step is repeatable.
    _world->stepSimulation(dt, 0, dt);
    ++_stepCount;
    WriteBack();
    GatherContacts();
    _inStep = false;
    DeliverEvents();
}

// --- drawn poses -------------------------------------------------------------------------------
void PhysicsWorld::BeginDrawnPoses() {
    if (_drawOpen || !autoSimulation || _inStep) return;
    const double fixed = Time::FixedDeltaTime();
    const float alpha = static_cast<float>(std::clamp(Time::FixedStepRemainder() / fixed, 0.0, 1.0));
    bool any = false;
    for (Rigidbody* rb : _bodies) {
        rb->_drawApplied = false;
        if (!rb->_inWorld) continue;
        Transform* t = rb->GetTransform();
        rb->_drawWasSynced = t->ChangeVersion() == rb->_syncedVersion;
        // Only bodies the last step moved, and that game code has not placed since.
        if (rb->_interpolation != RigidbodyInterpolation::Interpolate || rb->_drawStep != _stepCount ||
            !rb->_drawWasSynced)
            continue;
        const Vector3 p = glm::mix(rb->_drawFromPos, rb->_drawToPos, alpha);
        const Quaternion q = glm::slerp(rb->_drawFromRot, rb->_drawToRot, alpha);
        if (p == rb->_drawToPos && q == rb->_drawToRot) continue;
        t->SetPositionAndRotation(p, q);  // parents come first: children follow them
        rb->_drawApplied = any = true;
    }
    if (!any) return;
    _drawOpen = true;
    for (Rigidbody* rb : _bodies)
        if (rb->_inWorld) rb->_drawVersion = rb->GetTransform()->ChangeVersion();
}

void PhysicsWorld::EndDrawnPoses() {
    if (!_drawOpen) return;
    _drawOpen = false;
    // A transform written while the drawn poses were shown (a handler placing something) keeps
    // that write; the others get their physics pose back, parents first.
    for (Rigidbody* rb : _bodies) {
        if (!rb->_inWorld) continue;
        const bool touched = rb->GetTransform()->ChangeVersion() != rb->_drawVersion;
        if (touched) rb->_drawWasSynced = false;
        if (rb->_drawApplied && touched) rb->_drawApplied = false;
    }
    for (Rigidbody* rb : _bodies)
        if (rb->_drawApplied) rb->GetTransform()->SetPositionAndRotation(rb->_drawToPos, rb->_drawToRot);
    for (Rigidbody* rb : _bodies) {
        rb->_drawApplied = false;
        if (rb->_inWorld && rb->_drawWasSynced) rb->_syncedVersion = rb->GetTransform()->ChangeVersion();
    }
}

// --- contacts ----------------------------------------------------------------------------------
void PhysicsWorld::GatherContacts() {
    ++_stamp;
    _events.clear();
    const int n = _dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        if (oa->getUserIndex() == kKindController || ob->getUserIndex() == kKindController) continue;
        if (oa->getUserIndex() == kKindNone || ob->getUserIndex() == kKindNone) continue;
        // Both asleep (or static): the manifold is as it was; its pairs stay (see below).
        if (!oa->isActive() && !ob->isActive()) continue;
        const bool trig = IsTriggerObject(oa) || IsTriggerObject(ob);
        // A single-shape object is one collider for every point: resolve it, and ask whether
        // anyone listens, once per manifold.
        auto compound = [](const btCollisionObject* o) {
            return o->getUserIndex() == kKindBody &&
                   static_cast<const Rigidbody*>(o->getUserPointer())->_compound;
        };
        const bool multiA = compound(oa), multiB = compound(ob);
        Collider* fixedA = multiA ? nullptr : ResolveCollider(oa, 0);
        Collider* fixedB = multiB ? nullptr : ResolveCollider(ob, 0);
        if (!multiA && !multiB &&
            (!fixedA || !fixedB || fixedA == fixedB || !(ListenMask(fixedA) | ListenMask(fixedB))))
            continue;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > (trig ? 0.0f : kTouchDistance)) continue;
            Collider* ca = multiA ? ResolveCollider(oa, pt.m_index0) : fixedA;
            Collider* cb = multiB ? ResolveCollider(ob, pt.m_index1) : fixedB;
            if (!ca || !cb || ca == cb) continue;
            if ((multiA || multiB) && !(ListenMask(ca) | ListenMask(cb))) continue;
            const uint64_t key = PairKey(ca, cb);
            auto [it, inserted] = EmplacePair(key);
            Pair& p = it->second;
            if (inserted) {
                p.a = ca;
                p.b = cb;
                p.trigger = trig;
            }
            if (p.stamp != _stamp) {
                p.stamp = _stamp;
                p.contacts.clear();
                p.impulse = Vector3(0);
                // "Stays" only go where somebody hears them.
                const uint32_t stayBit = trig ? kHookOverlapStays : kHookContactStays;
                if (inserted || ((ListenMask(ca) | ListenMask(cb)) & stayBit))
                    _events.push_back({inserted ? EventKind::Enter : EventKind::Stay, key, p.a, p.b, trig});
            }
            if (!trig) {
                const bool aFirst = p.a.Get() == ca;
                Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from b's side towards a
                if (!aFirst) normal = -normal;
                p.impulse += normal * static_cast<float>(pt.getAppliedImpulse());
                if (p.contacts.size() < kMaxContactsPerPair) {
                    ContactPoint cp;
                    cp.point = FromBt(pt.getPositionWorldOnB());
                    cp.normal = normal;
                    cp.separation = pt.getDistance();
                    cp.thisCollider = p.a.Get();
                    cp.otherCollider = p.b.Get();
                    p.contacts.push_back(cp);
                }
            }
        }
    }
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.stamp != _stamp && PairAsleep(it->second)) {
            ++it;  // resting things keep touching (and, asleep, hear no "stays")
        } else if (it->second.stamp != _stamp) {
            _events.push_back({EventKind::Exit, it->first, it->second.a, it->second.b, it->second.trigger});
            it = ErasePair(it);
        } else {
            ++it;
        }
    }
}

// The behaviours of `go` with the hook, from a snapshot (a hook may add or remove components)
// kept in a buffer per nesting level, so delivering contacts does not allocate.
template <class F>
void PhysicsWorld::ForEachListener(SceneObject* go, uint32_t bit, F&& f) {
    const size_t level = static_cast<size_t>(_listenerDepth);
    if (_listenerPool.size() <= level) _listenerPool.emplace_back();
    struct DepthScope {
        int& d;
        explicit DepthScope(int& depth) : d(depth) { ++d; }
        ~DepthScope() { --d; }
    } depthScope(_listenerDepth);
    std::vector<Ref<Component>>& comps = _listenerPool[level];
    comps.clear();
    for (Component* c : go->Components()) comps.emplace_back(c);
    for (const Ref<Component>& r : comps) {
        auto* mb = dynamic_cast<Behaviour*>(r.Get());
        if (!mb || !mb->HasHook(bit) || !mb->IsLiveEnabled() || mb->IsDestroyRequested()) continue;
        f(mb);
    }
    comps.clear();
}

// Whether both sides of a pair are asleep or static: Bullet leaves their manifold alone.
bool PhysicsWorld::PairAsleep(const Pair& p) const {
    for (const Ref<Collider>& ref : {p.a, p.b}) {
        const Collider* c = ref.Get();
        if (!c) return false;
        const btCollisionObject* o =
            c->_object ? c->_object.get() : (c->_body ? c->_body->_body.get() : nullptr);
        if (!o || o->isActive()) return false;
    }
    return true;
}

// Pair entries are recycled: pairs begin and end all the time as things move, and a frame
// should not allocate for that.
std::pair<PhysicsWorld::PairMap::iterator, bool> PhysicsWorld::EmplacePair(uint64_t key) {
    auto it = _pairs.find(key);
    if (it != _pairs.end()) return {it, false};
    if (_freePairs.empty()) return _pairs.try_emplace(key);
    PairMap::node_type node = std::move(_freePairs.back());
    _freePairs.pop_back();
    node.key() = key;
    Pair& p = node.mapped();
    p.stamp = 0;
    p.trigger = false;
    p.contacts.clear();
    p.impulse = Vector3(0);
    return {_pairs.insert(std::move(node)).position, true};
}

PhysicsWorld::PairMap::iterator PhysicsWorld::ErasePair(PairMap::iterator it) {
    constexpr size_t kMaxFreePairs = 512;
    auto next = std::next(it);
    if (_freePairs.size() < kMaxFreePairs)
        _freePairs.push_back(_pairs.extract(it));
    else
        _pairs.erase(it);
    return next;
}

void PhysicsWorld::SendPairEvent(EventKind kind, Collider* a, Collider* b, bool trigger, const Pair* pair) {
    // Both sides' collisions are filled before any handler runs (a handler may end the pair);
    // the buffers are reused, one pair per nesting level of delivery.
    const size_t level = static_cast<size_t>(_sendDepth);
    if (_collisionPool.size() <= level)
        _collisionPool.push_back(std::make_unique<std::array<Collision, 2>>());
    std::array<Collision, 2>& cols = *_collisionPool[level];
    struct DepthScope {
        int& d;
        explicit DepthScope(int& depth) : d(depth) { ++d; }
        ~DepthScope() { --d; }
    } depthScope(_sendDepth);
    const uint32_t bit = trigger ? (kind == EventKind::Enter  ? kHookOverlapBegins
                                    : kind == EventKind::Stay ? kHookOverlapStays
                                                              : kHookOverlapEnds)
                                 : (kind == EventKind::Enter  ? kHookContactBegins
                                    : kind == EventKind::Stay ? kHookContactStays
                                                              : kHookContactEnds);
    if (!trigger) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? a : b;
            Collider* other = side == 0 ? b : a;
            Collision& col = cols[static_cast<size_t>(side)];
            col.collider = other;
            col.rigidbody = other->_body;
            Vector3 vs =
                self->_body && !self->_body->_isKinematic ? self->_body->_stepStartVelocity : Vector3(0);
            Vector3 vo =
                other->_body && !other->_body->_isKinematic ? other->_body->_stepStartVelocity : Vector3(0);
            col.relativeVelocity = vs - vo;
            col.impulse = Vector3(0);
            col.contacts.clear();
            if (pair) {
                const bool selfIsA = pair->a.Get() == self;
                col.impulse = selfIsA ? pair->impulse : -pair->impulse;
                for (const ContactPoint& cp : pair->contacts) {
                    ContactPoint c = cp;
                    if (!selfIsA) c.normal = -c.normal;
                    c.thisCollider = self;
                    c.otherCollider = other;
                    col.contacts.push_back(c);
                }
            }
        }
    }
    Ref<Collider> refs[2] = {a, b};
    for (int side = 0; side < 2; ++side) {
        const Ref<Collider>& selfRef = refs[side];
        const Ref<Collider>& otherRef = refs[1 - side];
        Collider* self = selfRef.Get();
        Collider* other = otherRef.Get();
        if (!self || !other || !self->_registered) continue;
        SceneObject* targets[2] = {self->GetSceneObject(), nullptr};
        if (Rigidbody* rb = self->_body)
            if (rb->GetSceneObject() != targets[0]) targets[1] = rb->GetSceneObject();
        Collision& col = cols[static_cast<size_t>(side)];
        for (SceneObject* go : targets) {
            if (!go || !AnyHook(go, bit)) continue;
            ForEachListener(go, bit, [&](Behaviour* mb) {
                if (!otherRef) return;
                if (trigger) {
                    if (kind == EventKind::Enter)
                        mb->OverlapBegins(otherRef.Get());
                    else if (kind == EventKind::Stay)
                        mb->OverlapStays(otherRef.Get());
                    else
                        mb->OverlapEnds(otherRef.Get());
                } else if (kind == EventKind::Enter) {
                    mb->ContactBegins(col);
                } else if (kind == EventKind::Stay) {
                    mb->ContactStays(col);
                } else {
                    mb->ContactEnds(col);
                }
            });
        }
    }
}

void PhysicsWorld::DeliverEvents() {
    if (_events.empty()) return;
    _delivering = true;
    // The list is swapped out (a handler may step the world again) and its buffer kept.
    std::vector<PendingEvent> events;
    events.swap(_events);
    for (const PendingEvent& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        if (e.kind == EventKind::Exit) {
            SendPairEvent(e.kind, a, b, e.trigger, nullptr);
            continue;
        }
        auto it = _pairs.find(e.key);
        if (it == _pairs.end()) continue;  // ended by a handler before its turn
        SendPairEvent(e.kind, a, b, e.trigger, &it->second);
    }
    events.clear();
    if (_events.empty()) _events.swap(events);
    _delivering = false;
}

ContactEnd PhysicsWorld::s_endCause = ContactEnd::Left;

void PhysicsWorld::EndPairsOf(Collider* c) {
    // Pairs of a collider that leaves the world end now; the other side hears the exit, the
    // leaving side (disabled or destroyed) hears nothing. At shutdown nobody hears anything.
    if (ApplicationEvents::IsQuitting()) {
        for (auto it = _pairs.begin(); it != _pairs.end();)
            it = (it->second.a.Get() == c || it->second.b.Get() == c) ? _pairs.erase(it) : std::next(it);
        return;
    }
    ScratchList<Pair> ended;
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.a.Get() == c || it->second.b.Get() == c) {
            ended->push_back(it->second);
            it = ErasePair(it);
        } else {
            ++it;
        }
    }
    const ContactEnd cause =
        c->IsDestroyRequested() || !c->GetSceneObject() || c->GetSceneObject()->IsDestroyRequested()
            ? ContactEnd::Destroyed
            : ContactEnd::Disabled;
    struct CauseScope {
        ContactEnd saved;
        explicit CauseScope(ContactEnd c) : saved(s_endCause) { s_endCause = c; }
        ~CauseScope() { s_endCause = saved; }
    } scope(cause);
    for (Pair& p : ended) {
        Collider* other = p.a.Get() == c ? p.b.Get() : p.a.Get();
        if (!other || !other->_registered) continue;
        auto send = [&](Behaviour* mb) {
            if (p.trigger) {
                mb->OverlapEnds(c);
            } else {
                Collision col;
                col.collider = c;
                col.rigidbody = c->_body;
                mb->ContactEnds(col);
            }
        };
        const uint32_t bit = p.trigger ? kHookOverlapEnds : kHookContactEnds;
        SceneObject* go = other->GetSceneObject();
        SceneObject* bodyGo = other->_body ? other->_body->GetSceneObject() : nullptr;
        SceneObject* leaving = c->GetSceneObject();
        for (SceneObject* target : {go, bodyGo == go ? nullptr : bodyGo}) {
            if (!target || target == leaving || !AnyHook(target, bit)) continue;
            Behaviour::ForEachWithHook(target, bit, send);
        }
    }
}

void PhysicsWorld::CollectContacts(std::vector<ContactRecord>& out) const {
    const int n = _dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = _dispatcher->getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() <= kTouchDistance)
                out.push_back({FromBt(pt.getPositionWorldOnB()), FromBt(pt.m_normalWorldOnB)});
        }
    }
}

void BulletDelete::operator()(btCollisionObject* p) const {
    delete p;
}
void BulletDelete::operator()(btRigidBody* p) const {
    delete p;
}
void BulletDelete::operator()(btCollisionShape* p) const {
    delete p;
}
void BulletDelete::operator()(btCompoundShape* p) const {
    delete p;
}
void BulletDelete::operator()(btConeTwistConstraint* p) const {
    delete p;
}

}  // namespace engine::internal
