// Navigation: baking a 40 x 40 m level with obstacles, and path queries on it.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/nav/NavMesh.h"

using namespace engine;

namespace {

// Times two things on one generated level: baking it into a navigation mesh, and asking the baked
// mesh for paths. Level assembles boxes as triangle sources; BakeLevel hands the same list to the
// builder on every iteration, while PathQueries bakes once before its timed loop. Each box keeps
// its vertices centred on the origin and carries its position in a translation matrix.
NavMeshBuildSource Box(Vector3 center, Vector3 half, bool walkable = true) {
    NavMeshBuildSource s;
    // The bits of i pick the signs, so i = 5 is (+x, -y, +z); the index list below depends on this
    // numbering for its outward-facing triangles.
    for (int i = 0; i < 8; ++i)
        s.vertices.push_back(
            {(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
    s.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    s.transform = glm::translate(Matrix4x4(1.0f), center);
    s.walkable = walkable;
    return s;
}

// A 40 x 40 m floor with 36 pillars and crates in a grid and two long walls.
std::vector<NavMeshBuildSource> Level() {
    std::vector<NavMeshBuildSource> v;
    v.push_back(Box({0, -0.5f, 0}, {20, 0.5f, 20}));
    for (int i = 0; i < 6; ++i)
        for (int k = 0; k < 6; ++k)
            v.push_back(
                Box({-15.0f + 6.0f * static_cast<float>(i), 0.75f, -15.0f + 6.0f * static_cast<float>(k)},
                    {0.5f + 0.25f * static_cast<float>((i + k) % 3), 0.75f, 0.6f}));
    // The walls are 20 m long but stop short of the floor's edges: this one spans x from -14 to 6,
    // leaving a way round.
    v.push_back(Box({-4, 1, 8}, {10, 1, 0.3f}, false));
    v.push_back(Box({6, 1, -6}, {10, 1, 0.3f}, false));
    return v;
}

void BakeLevel(benchmark::State& state) {
    Log::SetLevel("warn");
    const auto sources = Level();
    int polys = 0;
    for (auto _ : state) {
        auto mesh = NavMeshBuilder::Build(sources);
        polys = mesh ? mesh->PolygonCount() : 0;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["polygons"] = polys;
}
BENCHMARK(BakeLevel)->Unit(benchmark::kMillisecond);

void PathQueries(benchmark::State& state) {
    Log::SetLevel("warn");
    auto mesh = NavMeshBuilder::Build(Level());
    NavMeshPath path;
    int64_t corners = 0, i = 0;
    for (auto _ : state) {
        // 7 and 37 share no factor, so 37 queries visit each start and each end once: i = 6 goes
        // from x = -12 to x = -13.
        const float a = static_cast<float>(i % 37) - 18.0f, b = static_cast<float>((i * 7) % 37) - 18.0f;
        mesh->CalculatePath({a, 0, -18}, {b, 0, 18}, path);
        corners += static_cast<int64_t>(path.corners.size());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["corners_per_path"] = static_cast<double>(corners) / static_cast<double>(i);
}
BENCHMARK(PathQueries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
