// The bookkeeping between the scene's physics components and one Bullet world (internal to the
// physics module). Components register here when enabled; before each step the world takes in
// structural changes (colliders attached or detached, kinematic switches, new scales) and poses
// written by game code; after it, poses are written back and contacts are sent.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <array>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Collision.h"

class btGhostPairCallback;

namespace engine {
class Rigidbody;
class Component;
class Transform;
class SceneObject;
class Collider;
class PhysicMaterial;
class CharacterJoint;
class CharacterController;
}  // namespace engine

namespace engine::internal {

// What a Bullet collision object stands for (its user index).
enum ObjectKind : int { kKindNone = 0, kKindBody = 1, kKindCollider = 2, kKindController = 3 };

inline btVector3 ToBt(Vector3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vector3 FromBt(const btVector3& v) {
    return Vector3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(Quaternion q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quaternion FromBt(const btQuaternion& q) {
    return Quaternion(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(Vector3 p, Quaternion q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Friction and bounciness of a collision object from its material (none: the default material).
void ApplyMaterial(btCollisionObject* o, const class engine::PhysicMaterial* m);

class PhysicsWorld {
  public:
    static PhysicsWorld& Get();
    static bool Exists();
    static void Shutdown();  // drops everything without sending events

    btDiscreteDynamicsWorld* World() { return _world.get(); }

    // Registration (components call these from their enable / disable hooks)
    void Register(Rigidbody* rb);
    void Unregister(Rigidbody* rb);
    void Register(Collider* c);
    void Unregister(Collider* c);
    void Register(CharacterJoint* j);
    void Unregister(CharacterJoint* j);
    void Register(CharacterController* cc);
    void Unregister(CharacterController* cc);
    void MarkStructureDirty() { _structureDirty = true; }

    // Stepping
    void SyncStructure();
    void SyncPoses();
    void Simulate(float dt);
    bool InStep() const { return _inStep; }
    // Drawn poses (see Rigidbody.h): between the steps' poses while cameras, the interface and the
    // renderer run; the physics poses again afterwards. Stepping or syncing ends them first.
    void BeginDrawnPoses();
    void EndDrawnPoses();

    // Settings
    Vector3 Gravity() const { return _gravity; }
    void SetGravity(Vector3 g);
    // Existing pairs of objects on these layers are filtered again (matrix changes).
    void RefilterLayers(int a, int b);
    bool autoSimulation = true;
    bool queriesHitTriggers = true;
    uint32_t layerCollides[32];
    bool layersLoaded = false;
    bool LayersCollide(int a, int b) const { return (layerCollides[a & 31] >> (b & 31)) & 1u; }

    // Lookups
    Collider* ResolveCollider(const btCollisionObject* obj, int childIndex) const;
    static Rigidbody* BodyOf(const btCollisionObject* obj);
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;
    int LayerOf(const btCollisionObject* obj) const;
    bool IsTriggerObject(const btCollisionObject* obj) const;

    static Transform* TransformOf(const Rigidbody* rb);
    // Body helpers used by the components
    void RebuildBody(Rigidbody* rb);
    void PlaceBody(Rigidbody* rb, Vector3 p, Quaternion q, bool teleport);
    void UpdateAttachedTriggers(Rigidbody* rb);

    const std::vector<Rigidbody*>& Bodies() const { return _bodies; }
    const std::vector<Collider*>& Colliders() const { return _colliders; }
    int StepCount() const { return _stepCount; }
    // Grows whenever a collision object on one of the layers in `mask` is added, removed, moved or
    // reshaped (see Physics::ChangeStamp).
    uint64_t LayerStamp(int mask) const;
    void Touch(int layer) { _layerStamps[layer & 31] = ++s_stamps; }
    void TouchAll() { _createdStamp = ++s_stamps; }

    // Contact pairs currently touching (for the debug view and tests).
    struct ContactRecord {
        Vector3 point, normal;
    };
    void CollectContacts(std::vector<ContactRecord>& out) const;

    PhysicsWorld();
    ~PhysicsWorld();

    // Cause of the end hook being delivered now (see Physics::EndCause).
    static ContactEnd CurrentEndCause() { return s_endCause; }

  private:
    void AttachCollider(Collider* c);
    void DetachCollider(Collider* c);
    void CreateOwnObject(Collider* c);
    void DestroyOwnObject(Collider* c);
    void PlaceOwnObject(Collider* c);
    void RefreshColliderShape(Collider* c, Vector3 scale);
    bool ResizeShape(Collider* c);
    static btTransform ChildPose(const Collider* c);
    void ApplyMass(Rigidbody* rb);
    bool RefitBody(Rigidbody* rb);
    void UpdateAabb(btCollisionObject* o);
    void ForgetContactPoints(btBroadphaseProxy* proxy);
    void BindJoint(CharacterJoint* j);
    void UnbindJoint(CharacterJoint* j);
    void UnbindJointsOf(Rigidbody* rb);
    void WriteBack();
    void GatherContacts();
    void DeliverEvents();
    void EndPairsOf(Collider* c);
    static ContactEnd s_endCause;
    void SortBodies();
    static uint32_t ListenMask(Collider* c);

    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<btGhostPairCallback> _ghostCallback;
    Vector3 _gravity{0, -9.81f, 0};

    std::vector<Rigidbody*> _bodies;
    std::vector<Collider*> _colliders;
    std::vector<Collider*> _objectColliders;  // those with a collision object of their own
    std::vector<CharacterJoint*> _joints;
    std::vector<CharacterController*> _controllers;
    btManifoldArray _manifolds;  // scratch of ForgetContactPoints
    bool _structureDirty = true;
    bool _bodiesSorted = true;
    size_t _firstNested = 0;  // first body with a parent transform (bodies are sorted by depth)
    bool _inStep = false;
    bool _delivering = false;
    bool _drawOpen = false;
    bool _deferAabbs = false;
    int _stepCount = 0;
    static uint64_t s_stamps;  // shared by the worlds of a run, so a stamp is never met twice
    uint64_t _createdStamp = 0;
    uint64_t _layerStamps[32] = {};

    // Contact pairs keyed by the two colliders' instance ids (smaller first).
    struct Pair {
        Ref<Collider> a, b;
        bool trigger = false;
        uint32_t stamp = 0;
        std::vector<ContactPoint> contacts;  // seen from a
        Vector3 impulse{0};
    };
    using PairMap = std::unordered_map<uint64_t, Pair>;
    PairMap _pairs;
    std::vector<PairMap::node_type> _freePairs;
    std::pair<PairMap::iterator, bool> EmplacePair(uint64_t key);
    PairMap::iterator ErasePair(PairMap::iterator it);
    bool PairAsleep(const Pair& p) const;
    uint32_t _stamp = 0;
    enum class EventKind { Enter, Stay, Exit };
    struct PendingEvent {
        EventKind kind;
        uint64_t key;
        Ref<Collider> a, b;
        bool trigger;
    };
    std::vector<PendingEvent> _events;
    std::vector<std::unique_ptr<std::array<Collision, 2>>> _collisionPool;
    int _sendDepth = 0;
    std::deque<std::vector<Ref<Component>>> _listenerPool;  // a deque: references stay valid
    int _listenerDepth = 0;
    template <class F>
    void ForEachListener(SceneObject* go, uint32_t bit, F&& f);
    void SendPairEvent(EventKind kind, Collider* a, Collider* b, bool trigger, const Pair* pair);
};

}  // namespace engine::internal
