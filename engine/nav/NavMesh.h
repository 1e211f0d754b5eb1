// Navigation: a navigation mesh baked from a level's walkable geometry (Recast) and path planning
// on it (Detour).
//
// Index
//   NavMeshBuildSettings   agent size and voxel resolution of a bake
//   NavMeshBuildSource     one piece of triangle geometry (world transform, walkable or blocking)
//   NavMeshPath            result of a path query: corner points and a status
//   NavMeshData            one baked mesh and its query object
//   NavMeshBuilder         Build(sources) and Build() from the registered scene geometry provider
//   NavMesh                the level's active mesh (static): BakeLevel, CalculatePath,
//                          SamplePosition, NearestPoint
//   NavAgent               component that plans paths for its object; it never moves or turns it
//
// How a level gets its mesh: a level is a prefab instantiated into the game scene. Once the
// instance is placed (its static colliders enabled), the code that builds the level calls
// NavMesh::BakeLevel(). It gathers the static solid colliders through the scene source provider
// (the app registers one reading Physics::CollectStaticGeometry), bakes them and makes the result
// the active mesh. Bakes are cached by a hash of the input geometry and the settings, so a restart
// of the same level (the same prefab instantiated again) reuses the mesh instead of baking again;
// a different level, or a moved wall, bakes anew. Spawn points are placed and checked with
// NearestPoint: a point farther than its tolerance from the mesh is not a valid spawn.
// Planning from off the mesh fails; an agent says so in the log once, not at every re-plan.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/InRange.h"
#include "engine/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace engine {

struct NavMeshBuildSettings {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;     // highest step an agent walks up
    float agentSlope = 45.0f;    // steepest walkable slope in degrees
    float cellSize = 0.15f;      // horizontal voxel size
    float cellHeight = 0.1f;     // vertical voxel size
    float minRegionArea = 2.0f;  // islands smaller than this (square metres) are dropped
};

struct NavMeshBuildSource {
    std::vector<Vector3> vertices;  // local to `transform`
    std::vector<int> indices;       // three per triangle
    Matrix4x4 transform{1.0f};
    // Walkable sources give floor where their slope allows; blocking ones only carve (props,
    // walls marked not walkable).
    bool walkable = true;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshPath {
    std::vector<Vector3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
    void ClearCorners() {
        corners.clear();
        status = NavMeshPathStatus::PathInvalid;
    }
};

struct NavDebugLine {
    Vector3 a{0}, b{0};
    Color color;
};

class NavMeshData {
  public:
    NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    // Corner points from `from` to `to`. Start or goal off the mesh: empty path, false, a log line.
    // A goal in an unconnected part gives the corners up to the nearest reachable point (partial).
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;
    enum class PlanResult { Ok, StartOffMesh, GoalOffMesh, NoPath };
    // The same without logging; says why a plan failed.
    PlanResult Plan(Vector3 from, Vector3 to, NavMeshPath& path) const;
    // The nearest point of the mesh within `maxDistance` of `p`.
    bool SamplePosition(Vector3 p, Vector3& hit, float maxDistance) const;
    int PolygonCount() const;
    void CollectLines(std::vector<NavDebugLine>& out) const;

  private:
    dtNavMesh* _mesh;
    dtNavMeshQuery* _query;
};

class NavMeshBuilder {
  public:
    // Bakes the sources. A level with no walkable area logs that and returns null.
    static std::unique_ptr<NavMeshData> Build(const std::vector<NavMeshBuildSource>& sources,
                                              const NavMeshBuildSettings& settings = {});
    // The static geometry of the loaded scenes, gathered by the registered provider (the physics
    // module supplies the static colliders; the application wires it).
    using SourceProvider = std::function<void(std::vector<NavMeshBuildSource>&)>;
    static void SetSceneSourceProvider(SourceProvider provider);
    static std::unique_ptr<NavMeshData> Build(const NavMeshBuildSettings& settings = {});
    // A folder where baked meshes are kept across runs, one file per input hash (empty: none). A
    // file is used only when its header, size and checksum hold and Detour takes it; anything else
    // bakes again and rewrites it. A bake gives the same bytes for the same input, so a kept mesh is
    // the one a bake would make.
    static void SetCacheFolder(std::string folder);
    static const std::string& CacheFolder();
    // Meshes taken from the folder instead of baked, since the start.
    static int CacheFolderLoads();
};

class NavMesh {
  public:
    // Bakes the loaded scenes' static geometry and makes it the active mesh (null when empty).
    static bool BakeScene(const NavMeshBuildSettings& settings = {});
    // The level's mesh: the scene's static geometry (through the provider) or the given sources,
    // baked or taken from the cache when the same geometry was baked before. Makes it active;
    // false (and no active mesh) when the level has no walkable area.
    static bool BakeLevel(const NavMeshBuildSettings& settings = {});
    static bool BakeLevel(const std::vector<NavMeshBuildSource>& sources,
                          const NavMeshBuildSettings& settings = {});
    // Hash of the bake input (geometry, transforms, walkable flags, settings): the cache key.
    static uint64_t HashOf(const std::vector<NavMeshBuildSource>& sources,
                           const NavMeshBuildSettings& settings);
    // Bakes actually run by BakeLevel (cache hits do not count), and dropping the cache.
    static int BakeCount();
    static void ClearCache();

    static void SetActive(std::unique_ptr<NavMeshData> data);
    static NavMeshData* Active();
    static void Clear() { SetActive(nullptr); }
    // Plans on the active mesh; no mesh: empty path, false, a log line.
    static bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path);
    static bool SamplePosition(Vector3 p, Vector3& hit, float maxDistance);
    // The nearest point of the active mesh to `p` within `maxDistance` (in every direction), for
    // placing spawn points and checking them: false when no mesh is that close.
    static bool NearestPoint(Vector3 p, Vector3& nearest, float maxDistance = 2.0f);
};

// Plans paths for its object on the active mesh. Movement stays with game code.
class NavAgent : public Behaviour {
  public:
    SS_CLASS(NavAgent, Behaviour)
    SS_FIELDS(_radius, _height, _speed, _stoppingDistance)

    bool CalculatePath(Vector3 target, NavMeshPath& path) const;
    // Plans from the object's position to `target` and keeps the path.
    bool SetDestination(Vector3 target);
    const NavMeshPath& Path() const { return _path; }
    bool HasPath() const { return !_path.corners.empty(); }
    Vector3 Destination() const { return _destination; }
    void ResetPath() { _path.ClearCorners(); }

    float Radius() const { return _radius; }
    float Height() const { return _height; }
    float Speed() const { return _speed; }
    void SetSpeed(float s) { _speed = s; }
    float StoppingDistance() const { return _stoppingDistance; }

  private:
    mutable bool _warnedOffMesh = false;  // planning from off the mesh is logged once per agent
    InRange<float, 0, 100> _radius = 0.4f;
    InRange<float, 0, 100> _height = 1.8f;
    InRange<float, 0, 1000> _speed = 3.5f;
    InRange<float, 0, 1000> _stoppingDistance = 0.0f;
    NavMeshPath _path;
    Vector3 _destination{0};
};

void RegisterNavTypes();

}  // namespace engine
