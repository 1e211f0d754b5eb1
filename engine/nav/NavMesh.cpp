/*
 * Bakes triangle geometry into a Detour navigation mesh with Recast and answers path and
 * nearest-point queries on it. Geometry comes from the caller or from a registered provider.
 * NavMeshBuilder::Build turns it into Detour data, unless the cache folder holds a usable file for
 * the same input hash, and NavMesh::BakeLevel puts a small in-memory cache in front of that. The
 * result becomes the one active mesh, which the static NavMesh queries and NavAgent use. Provider,
 * active mesh and both caches are process-wide statics, so the provider must be set before a scene
 * bake, and a mesh made active before planning.
 */
#include "engine/nav/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {

// Build sets this bit on walkable polygons and Plan's filter demands it, so a polygon without it
// is invisible to planning.
constexpr unsigned short kWalkFlag = 1;
// Bounds both the polygon corridor and the corner list in Plan, whose buffers live on the stack.
constexpr int kMaxPathPolys = 512;
// How far from the mesh a start or goal may lie and still be snapped onto it.
constexpr float kSnapExtents[3] = {1.0f, 2.0f, 1.0f};

// Made on first use, so it can be set from another static initialiser whatever the initialisation
// order.
NavMeshBuilder::SourceProvider& Provider() {
    static NavMeshBuilder::SourceProvider p;
    return p;
}

// Shared with the cache entries: a mesh lives as long as it is active or still cached.
std::shared_ptr<NavMeshData>& ActiveData() {
    static std::shared_ptr<NavMeshData> d;
    return d;
}

// Baked meshes by input hash, most recently used last; a few levels are kept.
struct BakeCache {
    // A null mesh is a valid entry: it records an input whose bake gave none.
    std::vector<std::pair<uint64_t, std::shared_ptr<NavMeshData>>> entries;
    int bakes = 0;
};
BakeCache& Cache() {
    static BakeCache c;
    return c;
}
constexpr size_t kCachedLevels = 4;

// --- Meshes kept across runs ---
struct FolderCache {
    // While this is empty, ReadCached and WriteCached return at once.
    std::string folder;
    int loads = 0;
};
FolderCache& Folder() {
    static FolderCache f;
    return f;
}
constexpr char kCacheMagic[4] = {'S', 'S', 'N', 'V'};
// Changes whenever the bake's steps or parameters change, so older files are not taken.
constexpr uint32_t kCacheFormat = 1u << 16 | DT_NAVMESH_VERSION;
// Written to disk as raw bytes in the machine's own byte order. The fields add up to 32 bytes
// (4+4+8+8+4+4), so `reserved` leaves no padding at the end.
struct CacheHeader {
    char magic[4];
    uint32_t format;
    uint64_t key;
    uint64_t checksum;
    uint32_t size;
    uint32_t reserved;
};

// Running 64-bit hash: each byte is xored in, then the state is multiplied, with overflow
// wrapping. Order matters, but adding data in pieces gives the same result as adding it at once.
// Changing a constant changes every key and checksum, so files already kept no longer match.
struct Fnv64 {
    uint64_t h = 1469598103934665603ull;
    void Add(const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the object's raw bytes, so T must have no padding and hold no pointers; here it takes
    // sizes and a bool.
    template <class T>
    void AddValue(const T& v) {
        Add(&v, sizeof v);
    }
};

// The key is padded to 16 hex digits, so 0x1f gives 000000000000001f.nav; with the ending and
// terminator that is 21 of the 32 bytes.
std::filesystem::path CacheFile(uint64_t key) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.nav", static_cast<unsigned long long>(key));
    return std::filesystem::path(Folder().folder) / name;
}

uint64_t Checksum(const unsigned char* data, size_t size) {
    Fnv64 h;
    h.Add(data, size);
    return h.h;
}

// The kept mesh data for `key` in Detour's allocation, or null (size 0) when there is none usable.
unsigned char* ReadCached(uint64_t key, int& size) {
    // Set first, so each early return leaves the size at 0.
    size = 0;
    if (Folder().folder.empty()) return nullptr;
    std::ifstream in(CacheFile(key), std::ios::binary);
    CacheHeader h{};
    // A missing file and one shorter than the header end the same way: no kept mesh, so the caller
    // bakes.
    if (!in || !in.read(reinterpret_cast<char*>(&h), sizeof h)) return nullptr;
    // The size is bounded (64u << 20 is 67,108,864 bytes) before it is used, so a damaged header
    // cannot ask for a huge allocation. The key is compared too, which rejects a file renamed to
    // another key.
    if (std::memcmp(h.magic, kCacheMagic, sizeof kCacheMagic) != 0 || h.format != kCacheFormat ||
        h.key != key || h.size == 0 || h.size > (64u << 20))
        return nullptr;
    // Must come from Detour's allocator, because the mesh later releases it with dtFree.
    auto* data = static_cast<unsigned char*>(dtAlloc(h.size, DT_ALLOC_PERM));
    if (!data) return nullptr;
    // The payload must be complete, end exactly where the header says and match the checksum. The
    // peek turns away a file with extra bytes after the data.
    if (!in.read(reinterpret_cast<char*>(data), h.size) || in.peek() != std::char_traits<char>::eof() ||
        Checksum(data, h.size) != h.checksum) {
        dtFree(data);
        return nullptr;
    }
    size = static_cast<int>(h.size);
    return data;
}

// Keeps a baked mesh's data; a file that cannot be written only costs the next run a bake.
void WriteCached(uint64_t key, const unsigned char* data, int size) {
    if (Folder().folder.empty() || size <= 0) return;
    std::error_code ec;
    std::filesystem::create_directories(Folder().folder, ec);
    // The part file sits beside the final one, so the rename stays within one file system.
    const std::filesystem::path file = CacheFile(key), part = file.string() + ".part";
    {
        // The inner scope closes the stream before the rename below; some platforms refuse to
        // rename an open file.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        CacheHeader h{};
        std::memcpy(h.magic, kCacheMagic, sizeof kCacheMagic);
        h.format = kCacheFormat;
        h.key = key;
        h.size = static_cast<uint32_t>(size);
        h.checksum = Checksum(data, static_cast<size_t>(size));
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(data), size);
        // Flushing here brings out write errors, such as a full disk, that buffering would hide
        // until the stream closes. The stream is closed before the remove for the same reason as
        // before the rename.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, ec);
            SS_LOG_DEBUG("NavMeshBuilder: cannot keep the baked mesh in {}", Folder().folder);
            return;
        }
    }
    std::filesystem::rename(part, file, ec);  // whole or not at all
    if (ec) std::filesystem::remove(part, ec);
}

// A mesh and its query over Detour data (which the mesh then owns); null (logged) when Detour
// refuses it and `quiet` is false.
std::unique_ptr<NavMeshData> MeshFrom(unsigned char* navData, int navDataSize, bool quiet) {
    dtNavMesh* mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands navData to the mesh only if init succeeds. After a failure the data
    // still belongs to this function, hence the separate dtFree.
    if (!mesh || dtStatusFailed(mesh->init(navData, navDataSize, DT_TILE_FREE_DATA))) {
        dtFree(navData);
        dtFreeNavMesh(mesh);
        if (!quiet) SS_LOG_ERROR("NavMeshBuilder: initialising the navigation mesh failed");
        return nullptr;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // 2048 is the size of the search node pool. A search that runs out of nodes ends with the best
    // route so far, which Plan reports as partial.
    if (!query || dtStatusFailed(query->init(mesh, 2048))) {
        dtFreeNavMeshQuery(query);
        // The mesh owns navData by now, so this frees the data as well; a dtFree here would free
        // it twice.
        dtFreeNavMesh(mesh);
        SS_LOG_ERROR("NavMeshBuilder: initialising the path query failed");
        return nullptr;
    }
    return std::make_unique<NavMeshData>(mesh, query);
}

// Recast's working data, freed on every way out of a bake.
struct BakeScratch {
    rcHeightfield* hf = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    // Stages a bake did not reach are still null, which the rcFree functions accept.
    ~BakeScratch() {
        rcFreeHeightField(hf);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

}  // namespace

// --- NavMeshData -------------------------------------------------------------------------------
NavMeshData::NavMeshData(dtNavMesh* mesh, dtNavMeshQuery* query) : _mesh(mesh), _query(query) {}

NavMeshData::~NavMeshData() {
    // The query points into the mesh, so it goes first.
    dtFreeNavMeshQuery(_query);
    dtFreeNavMesh(_mesh);
}

int NavMeshData::PolygonCount() const {
    int n = 0;
    // The pointer to const selects Detour's public const getTile; the non-const overload is
    // private.
    const dtNavMesh* m = _mesh;
    for (int i = 0; i < m->getMaxTiles(); ++i) {
        const dtMeshTile* t = m->getTile(i);
        if (t && t->header) n += t->header->polyCount;
    }
    return n;
}

// Detour searches a box reaching `maxDistance` along each axis, and the length check then cuts it
// to a sphere. With 2, a point offset by (1.5, 0, 1.5) is inside the box but about 2.12 away, so
// it is refused. `hit` is written only on success.
bool NavMeshData::SamplePosition(Vector3 p, Vector3& hit, float maxDistance) const {
    dtQueryFilter filter;
    const float ext[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(_query->findNearestPoly(&p.x, ext, &filter, &ref, nearest)) || ref == 0) return false;
    Vector3 n(nearest[0], nearest[1], nearest[2]);
    if (glm::length(n - p) > maxDistance) return false;
    hit = n;
    return true;
}

bool NavMeshData::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    switch (Plan(from, to, path)) {
        case PlanResult::Ok:
            return true;
        case PlanResult::StartOffMesh:
            SS_LOG_WARN("NavMesh: path start ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh", from.x,
                        from.y, from.z);
            return false;
        case PlanResult::GoalOffMesh:
            SS_LOG_WARN("NavMesh: path goal ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh", to.x, to.y,
                        to.z);
            return false;
        case PlanResult::NoPath:
            SS_LOG_WARN("NavMesh: no path found");
            return false;
    }
    return false;
}

NavMeshData::PlanResult NavMeshData::Plan(Vector3 from, Vector3 to, NavMeshPath& path) const {
    // Cleared before anything can fail, so a failed plan leaves no corners from an earlier one.
    path.ClearCorners();
    dtQueryFilter filter;
    filter.setIncludeFlags(kWalkFlag);
    dtPolyRef startRef = 0, endRef = 0;
    float startPt[3], endPt[3];
    // The status is not needed: the reference stays 0 when no polygon passes the filter inside the
    // snap box.
    _query->findNearestPoly(&from.x, kSnapExtents, &filter, &startRef, startPt);
    if (startRef == 0) return PlanResult::StartOffMesh;
    _query->findNearestPoly(&to.x, kSnapExtents, &filter, &endRef, endPt);
    if (endRef == 0) return PlanResult::GoalOffMesh;
    dtPolyRef polys[kMaxPathPolys];
    int npolys = 0;
    dtStatus st = _query->findPath(startRef, endRef, startPt, endPt, &filter, polys, &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return PlanResult::NoPath;
    // A corridor longer than kMaxPathPolys is cut at 512 polygons, so its last one is not endRef
    // and the path counts as partial, just as when the goal lies on an unconnected island.
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || polys[npolys - 1] != endRef;
    float target[3] = {endPt[0], endPt[1], endPt[2]};
    if (polys[npolys - 1] != endRef)  // aim at the closest point of the last reachable polygon
        _query->closestPointOnPoly(polys[npolys - 1], endPt, target, nullptr);
    float straight[kMaxPathPolys * 3];
    int nstraight = 0;
    // Pulls the polygon corridor tight into corner points, from the snapped start to `target`. The
    // corners therefore begin on the mesh, not exactly at `from`.
    st = _query->findStraightPath(startPt, target, polys, npolys, straight, nullptr, nullptr, &nstraight,
                                  kMaxPathPolys);
    if (dtStatusFailed(st) || nstraight == 0) return PlanResult::NoPath;
    path.corners.reserve(static_cast<size_t>(nstraight));
    for (int i = 0; i < nstraight; ++i)
        path.corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return PlanResult::Ok;
}

void NavMeshData::CollectLines(std::vector<NavDebugLine>& out) const {
    const Color edge(0.1f, 0.6f, 1.0f, 1.0f);
    const dtNavMesh* m = _mesh;
    for (int ti = 0; ti < m->getMaxTiles(); ++ti) {
        const dtMeshTile* t = m->getTile(ti);
        if (!t || !t->header) continue;
        for (int pi = 0; pi < t->header->polyCount; ++pi) {
            const dtPoly& p = t->polys[pi];
            if (p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            // Walks the outline and closes it with the modulo: in a triangle, k = 2 joins vertex 2
            // to vertex 0. An edge between two polygons is added once for each. Lines are
            // appended; `out` is not cleared.
            for (int k = 0; k < p.vertCount; ++k) {
                const float* a = &t->verts[p.verts[k] * 3];
                const float* b = &t->verts[p.verts[(k + 1) % p.vertCount] * 3];
                out.push_back({Vector3(a[0], a[1], a[2]), Vector3(b[0], b[1], b[2]), edge});
            }
        }
    }
}

// --- NavMeshBuilder ----------------------------------------------------------------------------
void NavMeshBuilder::SetSceneSourceProvider(SourceProvider provider) {
    Provider() = std::move(provider);
}

std::unique_ptr<NavMeshData> NavMeshBuilder::Build(const NavMeshBuildSettings& settings) {
    if (!Provider()) {
        SS_LOG_ERROR("NavMeshBuilder: no scene geometry provider is registered; nothing to bake");
        return nullptr;
    }
    std::vector<NavMeshBuildSource> sources;
    Provider()(sources);
    return Build(sources, settings);
}

void NavMeshBuilder::SetCacheFolder(std::string folder) {
    Folder().folder = std::move(folder);
}

const std::string& NavMeshBuilder::CacheFolder() {
    return Folder().folder;
}

int NavMeshBuilder::CacheFolderLoads() {
    return Folder().loads;
}

std::unique_ptr<NavMeshData> NavMeshBuilder::Build(const std::vector<NavMeshBuildSource>& sources,
                                                   const NavMeshBuildSettings& s) {
    // Hashing walks all the geometry, so it is skipped without a folder; the 0 is then never used,
    // since the read and the write both return early.
    const uint64_t key = Folder().folder.empty() ? 0 : NavMesh::HashOf(sources, s);
    int keptSize = 0;
    // A file that passes ReadCached can still be refused by Detour. That is quiet and falls
    // through to a fresh bake, and only an accepted mesh counts as a load.
    if (unsigned char* kept = ReadCached(key, keptSize)) {
        if (auto mesh = MeshFrom(kept, keptSize, true)) {
            ++Folder().loads;
            return mesh;
        }
    }
    // Flatten the sources into world-space triangles with an area per triangle.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    rcContext ctx(false);
    // Recast takes a triangle as walkable when its unit normal's y exceeds the cosine of the
    // slope, about 0.707 for 45 degrees. The limit of 89 keeps vertical faces from counting as
    // floor.
    const float slope = std::clamp(s.agentSlope, 0.0f, 89.0f);
    for (const NavMeshBuildSource& src : sources) {
        // Indices are local to a source, so they are shifted by the vertices already gathered:
        // after a first source of 8 vertices, index 2 of the next becomes 10.
        const int base = static_cast<int>(verts.size() / 3);
        const int nv = static_cast<int>(src.vertices.size());
        // Checked before anything is appended, so a skipped source leaves `verts`, `tris` and
        // `areas` in step.
        bool bad = src.indices.size() % 3 != 0;
        for (int i : src.indices) bad = bad || i < 0 || i >= nv;
        if (bad) {
            SS_LOG_WARN("NavMeshBuilder: skipped a source with bad triangle indices");
            continue;
        }
        for (const Vector3& v : src.vertices) {
            Vector4 w = src.transform * Vector4(v, 1.0f);
            verts.insert(verts.end(), {w.x, w.y, w.z});
        }
        const size_t firstTri = tris.size() / 3;
        for (int i : src.indices) tris.push_back(base + i);
        const int nt = static_cast<int>(src.indices.size() / 3);
        // Triangles start as not walkable, and marking only raises those gentle enough. The rest
        // are still rasterised, which is how walls and blocking sources carve the floor.
        areas.resize(areas.size() + static_cast<size_t>(nt), RC_NULL_AREA);
        // Without triangles, the element addresses below would index past the end of the vectors.
        if (src.walkable && nt > 0)
            rcMarkWalkableTriangles(&ctx, slope, verts.data(), static_cast<int>(verts.size() / 3),
                                    &tris[firstTri * 3], nt, &areas[firstTri]);
    }
    // Stops before the costly steps, and ensures there is at least one vertex for rcCalcBounds.
    bool anyWalkable = false;
    for (unsigned char a : areas) anyWalkable = anyWalkable || a != RC_NULL_AREA;
    if (!anyWalkable) {
        SS_LOG_WARN("NavMeshBuilder: the level has no walkable area; no navigation mesh");
        return nullptr;
    }

    rcConfig cfg{};
    // The lower limits keep the divisions below away from zero and bound how fine the grid can
    // get.
    cfg.cs = std::max(0.01f, s.cellSize);
    cfg.ch = std::max(0.01f, s.cellHeight);
    cfg.walkableSlopeAngle = slope;
    // Recast wants whole voxels. Height and radius round up and climb rounds down, so rounding
    // never lets an agent through where it would not fit. With the defaults, height is 18 cells,
    // climb 4, and radius 0.4 / 0.15 = 2.67 becomes 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region limits are counted in cells: 2 square metres at a cell size of 0.15 is 2 / 0.0225,
    // cut to 88 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    // Six is Detour's own limit per polygon; dtCreateNavMeshData refuses more.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    const int nverts = static_cast<int>(verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    rcCalcBounds(verts.data(), nverts, cfg.bmin, cfg.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    // Declared before the first allocation, so each early return below frees whatever was built.
    BakeScratch b;
    b.hf = rcAllocHeightfield();
    if (!b.hf ||
        !rcCreateHeightfield(&ctx, *b.hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        SS_LOG_ERROR("NavMeshBuilder: could not create the height field ({} x {} cells)", cfg.width,
                     cfg.height);
        return nullptr;
    }
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *b.hf,
                              cfg.walkableClimb)) {
        SS_LOG_ERROR("NavMeshBuilder: rasterising failed");
        return nullptr;
    }
    // The order matters. The first filter makes low obstacles such as kerbs walkable when they can
    // be stepped onto; the next two then take away ledges and places without headroom, including
    // any just added.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *b.hf);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *b.hf);
    b.chf = rcAllocCompactHeightfield();
    // Each step needs the result of the one before, and the || chain stops at the first failure.
    // Eroding by the radius lets planning treat the agent as a point; the distance field must
    // exist before regions are built.
    if (!b.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *b.hf, *b.chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *b.chf) || !rcBuildDistanceField(&ctx, *b.chf) ||
        !rcBuildRegions(&ctx, *b.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        SS_LOG_ERROR("NavMeshBuilder: building regions failed");
        return nullptr;
    }
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) {
        SS_LOG_ERROR("NavMeshBuilder: building contours failed");
        return nullptr;
    }
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) {
        SS_LOG_ERROR("NavMeshBuilder: building polygons failed");
        return nullptr;
    }
    b.dmesh = rcAllocPolyMeshDetail();
    // Adds height samples from the compact field, so that points on the mesh follow the ground
    // more closely than the flat polygons do.
    if (!b.dmesh || !rcBuildPolyMeshDetail(&ctx, *b.pmesh, *b.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *b.dmesh)) {
        SS_LOG_ERROR("NavMeshBuilder: building the detail mesh failed");
        return nullptr;
    }
    // Erosion can remove all the floor even though walkable triangles were found: at a radius of 3
    // cells, a strip about 6 cells wide or less disappears.
    if (b.pmesh->npolys == 0) {
        SS_LOG_WARN(
            "NavMeshBuilder: the level has no walkable area wide enough for an agent; no navigation mesh");
        return nullptr;
    }
    // Recast leaves the flags at zero, and Detour's filter rejects a polygon with no matching
    // flag, so without this loop no plan would find a start.
    for (int i = 0; i < b.pmesh->npolys; ++i)
        if (b.pmesh->areas[i] == RC_WALKABLE_AREA) b.pmesh->flags[i] = kWalkFlag;

    dtNavMeshCreateParams params;
    // Fields not set below, such as the off-mesh connections and tile position, must be zero,
    // which Detour reads as none.
    std::memset(&params, 0, sizeof(params));
    params.verts = b.pmesh->verts;
    params.vertCount = b.pmesh->nverts;
    params.polys = b.pmesh->polys;
    params.polyAreas = b.pmesh->areas;
    params.polyFlags = b.pmesh->flags;
    params.polyCount = b.pmesh->npolys;
    params.nvp = b.pmesh->nvp;
    params.detailMeshes = b.dmesh->meshes;
    params.detailVerts = b.dmesh->verts;
    params.detailVertsCount = b.dmesh->nverts;
    params.detailTris = b.dmesh->tris;
    params.detailTriCount = b.dmesh->ntris;
    // These three are in world units, unlike the voxel counts in `cfg`.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, b.pmesh->bmin);
    rcVcopy(params.bmax, b.pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The bounding volume tree lets nearest-polygon lookups skip most of a tile instead of testing
    // each polygon.
    params.buildBvTree = true;
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize)) {
        SS_LOG_ERROR("NavMeshBuilder: creating the navigation data failed (too many vertices?)");
        return nullptr;
    }
    // Must come before MeshFrom, which gives the buffer away: Detour links the polygons inside it,
    // and a refusal frees it.
    WriteCached(key, navData, navDataSize);
    return MeshFrom(navData, navDataSize, false);
}

// --- NavMesh -----------------------------------------------------------------------------------
bool NavMesh::BakeScene(const NavMeshBuildSettings& settings) {
    // A failed bake also replaces the active mesh, with null. The in-memory cache is not used
    // here, but the cache folder is.
    SetActive(NavMeshBuilder::Build(settings));
    return Active() != nullptr;
}

uint64_t NavMesh::HashOf(const std::vector<NavMeshBuildSource>& sources, const NavMeshBuildSettings& st) {
    Fnv64 h;
    // Copied field by field. A new setting that affects the bake must be added here, or bakes
    // differing only in that setting would share a key.
    const float settings[7] = {st.agentRadius, st.agentHeight, st.agentClimb,   st.agentSlope,
                               st.cellSize,    st.cellHeight,  st.minRegionArea};
    h.Add(settings, sizeof settings);
    // Counts go in ahead of their contents, so the same bytes split differently between sources
    // give another key. The order of the sources matters too.
    h.AddValue(sources.size());
    for (const NavMeshBuildSource& src : sources) {
        h.AddValue(src.vertices.size());
        if (!src.vertices.empty()) h.Add(src.vertices.data(), src.vertices.size() * sizeof(Vector3));
        h.AddValue(src.indices.size());
        if (!src.indices.empty()) h.Add(src.indices.data(), src.indices.size() * sizeof(int));
        h.Add(&src.transform, sizeof src.transform);
        h.AddValue(src.walkable);
    }
    return h.h;
}

bool NavMesh::BakeLevel(const NavMeshBuildSettings& settings) {
    if (!Provider()) {
        SS_LOG_ERROR("NavMeshBuilder: no scene geometry provider is registered; nothing to bake");
        // Without this, the previous level's mesh would stay active after a bake that did not
        // happen.
        ActiveData().reset();
        return false;
    }
    std::vector<NavMeshBuildSource> sources;
    Provider()(sources);
    return BakeLevel(sources, settings);
}

bool NavMesh::BakeLevel(const std::vector<NavMeshBuildSource>& sources,
                        const NavMeshBuildSettings& settings) {
    const uint64_t key = HashOf(sources, settings);
    auto& entries = Cache().entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].first != key) continue;
        // A hit moves to the back, which keeps the list in order of use. The entry is moved out
        // first because erase shifts the later ones over it.
        auto entry = std::move(entries[i]);
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
        ActiveData() = entry.second;
        entries.push_back(std::move(entry));
        return ActiveData() != nullptr;
    }
    ++Cache().bakes;
    std::shared_ptr<NavMeshData> mesh = NavMeshBuilder::Build(sources, settings);
    // Copied before `mesh` is moved into the cache below, so both hold the same object.
    ActiveData() = mesh;
    // Levels without walkable area are remembered too: they would only fail again.
    entries.emplace_back(key, std::move(mesh));
    // The front is the least recently used. With A B C D cached, a hit on A gives B C D A, and
    // baking E then drops B. The new entry is at the back, so the mesh just made active stays.
    if (entries.size() > kCachedLevels) entries.erase(entries.begin());
    return ActiveData() != nullptr;
}

int NavMesh::BakeCount() {
    return Cache().bakes;
}

void NavMesh::ClearCache() {
    // The active mesh survives, because ActiveData holds its own reference. Files in the cache
    // folder and the bake count stay as they are.
    Cache().entries.clear();
}

bool NavMesh::NearestPoint(Vector3 p, Vector3& nearest, float maxDistance) {
    // A negative distance is turned away before it becomes a search box.
    return Active() && maxDistance >= 0 && Active()->SamplePosition(p, nearest, maxDistance);
}

void NavMesh::SetActive(std::unique_ptr<NavMeshData> data) {
    // Drops the previous mesh, which is destroyed unless the cache still holds it. Do not keep a
    // pointer from Active() across this call or a bake.
    ActiveData() = std::move(data);
}
NavMeshData* NavMesh::Active() {
    return ActiveData().get();
}

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) {
    if (!Active()) {
        // The caller's path may hold corners from an earlier plan, and Plan is not reached to
        // clear them.
        path.ClearCorners();
        SS_LOG_WARN("NavMesh: no navigation mesh is baked; no path");
        return false;
    }
    return Active()->CalculatePath(from, to, path);
}

bool NavMesh::SamplePosition(Vector3 p, Vector3& hit, float maxDistance) {
    return Active() && Active()->SamplePosition(p, hit, maxDistance);
}

// --- NavAgent ------------------------------------------------------------------------------
bool NavAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
    Transform* t = GetTransform();
    NavMeshData* mesh = NavMesh::Active();
    // With no active mesh, the static call clears the path and logs the reason.
    if (!t || !mesh) return NavMesh::CalculatePath(t ? t->Position() : Vector3(0), target, path);
    const Vector3 from = t->Position();
    const NavMeshData::PlanResult r = mesh->Plan(from, target, path);
    if (r == NavMeshData::PlanResult::Ok) return true;
    // An agent re-plans often; where it stands off the mesh that is said once, not every time.
    if (r == NavMeshData::PlanResult::StartOffMesh) {
        // The flag is mutable because planning is const. Nothing resets it, so an agent that
        // returns to the mesh and leaves it again stays silent.
        if (!_warnedOffMesh) {
            _warnedOffMesh = true;
            SS_LOG_WARN(
                "NavAgent on '{}': plans from ({:.2f}, {:.2f}, {:.2f}), off the navigation mesh (said once)",
                GetSceneObject()->Name(), from.x, from.y, from.z);
        }
        return false;
    }
    // Plans a second time purely for the log line; only failures other than a start off the mesh
    // pay for it.
    return mesh->CalculatePath(from, target, path);  // says what else went wrong
}

bool NavAgent::SetDestination(Vector3 target) {
    // Kept even when planning fails; the path is then empty, so HasPath() tells the two cases
    // apart.
    _destination = target;
    return CalculatePath(target, _path);
}

void RegisterNavTypes() {
    RegisterType<NavAgent>();
}

}  // namespace engine
