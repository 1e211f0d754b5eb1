// Physics: the world settings, stepping and scene queries over Bullet.
//
// Index
//   QueryTriggerInteraction  whether a query counts trigger colliders
//   RaycastHit               point, normal, distance, collider and body of a query hit
//   LayerMask                layer names (asset "Configs/PhysicsLayers") and masks
//   Physics                  gravity, automatic or manual stepping, the layer collision matrix,
//                            Raycast / Linecast / SphereCast (closest and all), OverlapSphere / Box
// "All" queries fill a caller's buffer with at most `maxResults` hits, nearest first.
//
// Wiring rules the gameplay meets:
// - Ray, line, sphere and overlap queries hit trigger colliders by default (UseGlobal follows
//   QueriesHitTriggers, which starts on). Pass QueryTriggerInteraction::Ignore, or keep the
//   triggers on a layer the mask leaves out, to see solids only.
// - Two colliders that are each static or on a kinematic body never report a solid contact
//   (ContactBegins and the rest need a simulated body on one side). A volume that must notice a
//   kinematic or static object (a save zone, a striking weapon collider, a pick-up area) must be a
//   trigger: triggers report overlaps with anything that has a body, kinematic ones included.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

struct RaycastHit {
    Vector3 point{0};
    Vector3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the collider's attached body, or null for static colliders
    Transform* GetTransform() const;
};

class LayerMask {
  public:
    // Layer index of a name, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names are logged and skipped.
    static int GetMask(std::initializer_list<std::string_view> names);
};

class Physics {
  public:
    static constexpr int AllLayers = ~0;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();

    static Vector3 Gravity();
    static void SetGravity(Vector3 g);
    // With automatic simulation off the fixed step does not advance the world; Simulate does.
    static bool AutoSimulation();
    static void SetAutoSimulation(bool on);
    // Pushes transform changes to the world, steps it by `dt`, writes poses back, sends contacts.
    static void Simulate(float dt);
    // Pushes transform changes made by game code to the world now (steps and queries do it too).
    static void SyncTransforms();
    // The cause of the end hook being delivered now (Left outside such a hook).
    static ContactEnd EndCause();
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool on);
    // Grows whenever a collider or body on one of the layers in `layerMask` enters, leaves, moves
    // in or changes shape in the world queries see: a query on those layers asked again with the
    // same arguments and an unchanged stamp returns what it returned.
    static uint64_t ChangeStamp(int layerMask);

    // Layer collision matrix (loaded from Configs/PhysicsLayers, changeable at run time).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
    // Reloads layer names and the matrix from the asset (also done on first use).
    static void LoadLayerSettings();

    // Closest hit along a ray.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, q);
    }
    static int RaycastAll(Vector3 origin, Vector3 direction, RaycastHit* results, int maxResults,
                          float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int LinecastAll(Vector3 start, Vector3 end, RaycastHit* results, int maxResults,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // A sphere swept along a ray. Colliders the sphere overlaps at its start are hit at distance
    // 0. Without a distance limit the sweep reaches 10 km.
    static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Infinity, int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int SphereCastAll(Vector3 origin, float radius, Vector3 direction, RaycastHit* results,
                             int maxResults, float maxDistance = Infinity,
                             int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Colliders touching or inside the volume, nearest centre first.
    static int OverlapSphere(Vector3 center, float radius, Collider** results, int maxResults,
                             int layerMask = AllLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int OverlapBox(Vector3 center, Vector3 halfExtents, Collider** results, int maxResults,
                          Quaternion orientation = Quaternion(1, 0, 0, 0), int layerMask = AllLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vector3 center, float radius, int layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    // World-space triangles of the static solid colliders on `layerMask` (what a navigation mesh
    // is baked from). Boxes give their faces, spheres and capsules a coarse hull, meshes their
    // triangles.
    static void CollectStaticGeometry(std::vector<Vector3>& vertices, std::vector<int>& indices,
                                      int layerMask = AllLayers);

    // Drops every body and collider from the world (engine shutdown, tests).
    static void ResetWorld();
};

}  // namespace engine
