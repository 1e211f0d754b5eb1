/*
 * Bakes navigation meshes from small hand-made shapes and checks the paths, snapped points and
 * cache behaviour that follow. Shapes go either into NavMeshBuilder::Build, which hands back a
 * mesh the test owns and queries directly, or into NavMesh::BakeLevel, which also sets the active
 * mesh that the static NavMesh queries read. The active mesh, the bake cache and the cache folder
 * outlive a single test, so a test that sets one resets it at its end. Bake and load counters are
 * running totals, so checks compare them with a value read just before.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavMesh.h"

using namespace engine;

namespace {

// Sizes are half extents around the centre: Quad({10, 0, 10}, 10, 10) covers 0 to 20 on x and z.
// The index order gives both triangles a normal along +y; the reverse order would turn the floor
// face down.
NavMeshBuildSource Quad(Vector3 center, float halfX, float halfZ, float y = 0) {
    NavMeshBuildSource s;
    s.vertices = {{-halfX, y, -halfZ}, {halfX, y, -halfZ}, {halfX, y, halfZ}, {-halfX, y, halfZ}};
    s.indices = {0, 2, 1, 0, 3, 2};
    s.transform = glm::translate(Matrix4x4(1.0f), center);
    return s;
}

// The three low bits of the vertex number pick the sign on x, y and z, so vertex 5 (binary 101) is
// +x, -y, +z. The index list below depends on this numbering.
NavMeshBuildSource Block(Vector3 center, Vector3 half) {
    NavMeshBuildSource s;
    for (int i = 0; i < 8; ++i)
        s.vertices.push_back(
            {(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
    // Two triangles a side, all wound to face outwards; the top is 2 6 3 and 3 6 7, the four
    // vertices with the y bit set.
    s.indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    s.transform = glm::translate(Matrix4x4(1.0f), center);
    return s;
}

// Starting at 1 makes an empty or one-corner path measure 0 and keeps i - 1 in range.
float PathLength(const NavMeshPath& p) {
    float len = 0;
    for (size_t i = 1; i < p.corners.size(); ++i) len += glm::length(p.corners[i] - p.corners[i - 1]);
    return len;
}

TEST(NavMeshTest, APathGoesAroundAnObstacle) {
    // The block stands on the floor from y 0 to 1.5 and covers 8 to 12 on x and z, right across
    // the line z = 10 that joins start and goal.
    auto mesh = NavMeshBuilder::Build({Quad({10, 0, 10}, 10, 10), Block({10, 0.75f, 10}, {2, 0.75f, 2})});
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->PolygonCount(), 0);
    NavMeshPath path;
    ASSERT_TRUE(mesh->CalculatePath({2, 0, 10}, {18, 0, 10}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    ASSERT_GE(path.corners.size(), 3u);  // a straight line would be two corners
    EXPECT_NEAR(path.corners.front().x, 2, 0.2f);
    EXPECT_NEAR(path.corners.back().x, 18, 0.2f);
    for (const Vector3& c : path.corners) {
        // The bounds are 0.1 wider than the block, so a corner touching its side fails too. Only
        // corners are tested here, not the stretches between them.
        const bool insideBlock = c.x > 7.9f && c.x < 12.1f && c.z > 7.9f && c.z < 12.1f;
        EXPECT_FALSE(insideBlock) << c.x << "," << c.z;
    }
    // The straight distance is 16. Hugging the block's own corners would take about 6.3 + 4 + 6.3
    // = 16.6, so the upper limit leaves room for the agent's clearance but not for a long detour.
    EXPECT_GT(PathLength(path), 16.0f);
    EXPECT_LT(PathLength(path), 20.0f);
    // With no obstacle the path is straight.
    auto open = NavMeshBuilder::Build({Quad({10, 0, 10}, 10, 10)});
    // The same path object is passed again, so two corners also show that the earlier result was
    // replaced and not added to.
    ASSERT_TRUE(open->CalculatePath({2, 0, 10}, {18, 0, 10}, path));
    EXPECT_EQ(path.corners.size(), 2u);
}

TEST(NavMeshTest, NoWalkableAreaGivesNoMeshAndEmptyPaths) {
    NavMeshBuildSource wall = Quad({0, 0, 0}, 5, 5);
    // An identical quad left walkable does build in the next test, so the flag alone decides here.
    wall.walkable = false;
    EXPECT_EQ(NavMeshBuilder::Build({wall}), nullptr);
    EXPECT_EQ(NavMeshBuilder::Build(std::vector<NavMeshBuildSource>{}), nullptr);
    // A vertical quad: too steep to walk.
    NavMeshBuildSource steep;
    steep.vertices = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {0, 5, 0}};
    steep.indices = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(NavMeshBuilder::Build({steep}), nullptr);

    // The static query reads the active mesh, so it is dropped first to make the result
    // independent of earlier tests.
    NavMesh::Clear();
    NavMeshPath path;
    // A leftover corner is planted so that the check below proves a failed call empties the path.
    path.corners.push_back({1, 2, 3});
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_TRUE(path.corners.empty());
}

TEST(NavMeshTest, StartOrGoalOffTheMeshGivesAnEmptyPath) {
    auto mesh = NavMeshBuilder::Build({Quad({0, 0, 0}, 5, 5)});
    ASSERT_TRUE(mesh);
    NavMeshPath path;
    EXPECT_FALSE(mesh->CalculatePath({50, 0, 50}, {0, 0, 0}, path));
    EXPECT_TRUE(path.corners.empty());
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    // The goal is over the middle of the floor on x and z but 30 above it, so height alone must be
    // enough to reject it.
    EXPECT_FALSE(mesh->CalculatePath({0, 0, 0}, {0, 30, 0}, path));
    EXPECT_TRUE(path.corners.empty());
    Vector3 snapped;
    // The point is 0.5 above the floor, within the reach of 1.0. The later one at 20, 20 is 15
    // past the floor's edge on both axes.
    EXPECT_TRUE(mesh->SamplePosition({1, 0.5f, 1}, snapped, 1.0f));
    EXPECT_NEAR(snapped.y, 0.0f, 0.2f);
    EXPECT_FALSE(mesh->SamplePosition({20, 0, 20}, snapped, 1.0f));
}

TEST(NavMeshTest, AGoalOnAnUnconnectedIslandGivesAPartialPath) {
    // The floors cover x -5 to 5 and 15 to 25, leaving a gap of 10.
    auto mesh = NavMeshBuilder::Build({Quad({0, 0, 0}, 5, 5), Quad({20, 0, 0}, 5, 5)});
    ASSERT_TRUE(mesh);
    NavMeshPath path;
    // A partial path still returns true, so a caller that must arrive has to look at the status as
    // well.
    ASSERT_TRUE(mesh->CalculatePath({-3, 0, 0}, {20, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().x, 5.1f);  // ends at the edge of the start island
}

TEST(NavMeshTest, BadSourcesAreSkippedAndTheAgentPlansFromItsObject) {
    NavMeshBuildSource bad = Quad({0, 0, 0}, 5, 5);
    // A quad has vertices 0 to 3, so index 9 points past the end. The good quad beside it must
    // still give a mesh.
    bad.indices = {0, 1, 9};
    auto mesh = NavMeshBuilder::Build({bad, Quad({0, 0, 0}, 5, 5)});
    ASSERT_TRUE(mesh);
    // The mesh is handed over here; the local variable must not be used afterwards.
    NavMesh::SetActive(std::move(mesh));
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({-3, 0, -3}, {3, 0, 3}, path));
    EXPECT_EQ(path.corners.size(), 2u);
    NavMesh::Clear();
}

// A level built twice from the same geometry bakes once; other geometry bakes again.
TEST(NavMeshTest, LevelBakesAreCachedByTheirGeometry) {
    // Without this, a level baked by an earlier test could be served from the cache and the first
    // count would not rise.
    NavMesh::ClearCache();
    const std::vector<NavMeshBuildSource> level = {Quad({10, 0, 10}, 10, 10),
                                                   Block({10, 0.75f, 10}, {2, 0.75f, 2})};
    // Same shapes and sizes as above, with the block shifted from x 8..12 to x 4..8, so only a
    // transform differs.
    const std::vector<NavMeshBuildSource> moved = {Quad({10, 0, 10}, 10, 10),
                                                   Block({6, 0.75f, 10}, {2, 0.75f, 2})};
    const int before = NavMesh::BakeCount();
    ASSERT_TRUE(NavMesh::BakeLevel(level));
    NavMeshData* first = NavMesh::Active();
    EXPECT_EQ(NavMesh::BakeCount(), before + 1);
    ASSERT_TRUE(NavMesh::BakeLevel(level)) << "a restart of the level";
    EXPECT_EQ(NavMesh::BakeCount(), before + 1) << "no second bake";
    // The same address shows that the cached mesh itself is active again, not an equal copy.
    EXPECT_EQ(NavMesh::Active(), first);
    ASSERT_TRUE(NavMesh::BakeLevel(moved));
    EXPECT_EQ(NavMesh::BakeCount(), before + 2);
    EXPECT_NE(NavMesh::HashOf(level, {}), NavMesh::HashOf(moved, {}));
    NavMeshBuildSettings wide;
    wide.agentRadius = 0.8f;
    EXPECT_NE(NavMesh::HashOf(level, {}), NavMesh::HashOf(level, wide)) << "settings are part of the key";
    // Another level was baked in between, so this passes only if the cache holds more than the
    // latest one.
    ASSERT_TRUE(NavMesh::BakeLevel(level));
    EXPECT_EQ(NavMesh::BakeCount(), before + 2) << "the first level is still cached";
    NavMeshPath path;
    EXPECT_TRUE(NavMesh::CalculatePath({2, 0, 10}, {18, 0, 10}, path));
    NavMesh::Clear();
    NavMesh::ClearCache();
}

TEST(NavMeshTest, NearestPointPlacesAndValidatesSpawnPoints) {
    Vector3 p;
    // Needs no active mesh at this point, which holds as long as earlier tests clear theirs.
    EXPECT_FALSE(NavMesh::NearestPoint({0, 0, 0}, p)) << "no mesh";
    ASSERT_TRUE(NavMesh::BakeLevel({Quad({0, 0, 0}, 5, 5)}));
    struct Case {
        const char* what;
        Vector3 point;
        float maxDistance;
        bool found;
        Vector3 expected;
    };
    // The floor ends at x 5 and the mesh at about 4.6. From x 6 that is 1.4 away, inside the limit
    // of 2; from x 9 it is 4.4, outside it.
    const Case cases[] = {
        {"above the floor", {1, 1.5f, 1}, 2, true, {1, 0, 1}},
        {"beside the edge", {6, 0, 0}, 2, true, {4.6f, 0, 0}},  // the edge lies an agent radius in
        {"too far beside it", {9, 0, 0}, 2, false, {}},
        {"too far above it", {0, 5, 0}, 2, false, {}},
    };
    for (const Case& c : cases) {
        // Starts far away so that a call returning true without writing the point fails the
        // distance check.
        Vector3 hit(-100);
        EXPECT_EQ(NavMesh::NearestPoint(c.point, hit, c.maxDistance), c.found) << c.what;
        if (c.found) {
            EXPECT_LT(glm::length(hit - c.expected), 0.45f) << c.what << ": " << hit.x << "," << hit.y;
        }
    }
    NavMesh::Clear();
    NavMesh::ClearCache();
}

TEST(NavMeshTest, AnAgentOffTheMeshSaysSoOnce) {
    RegisterCoreTypes();
    RegisterNavTypes();
    EngineOptions o;
    Engine::Instance().Initialize(o);
    SceneLoader::CreateScene("Nav");
    ASSERT_TRUE(NavMesh::BakeLevel({Quad({0, 0, 0}, 5, 5)}));
    // Keeps the latest 64 messages. The loop below makes 20 failing calls, so even one warning per
    // call would fit and be counted.
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    Log::Get().sinks().push_back(sink);
    auto* a = SceneObject::Create("Stray")->AddComponent<NavAgent>();
    auto* b = SceneObject::Create("Other stray")->AddComponent<NavAgent>();
    // Both agents stand 15 beyond the floor's edge on each axis, at opposite corners.
    a->GetTransform()->SetPosition({20, 0, 20});
    b->GetTransform()->SetPosition({-20, 0, -20});
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(a->SetDestination({0, 0, 0}));
        EXPECT_FALSE(b->SetDestination({0, 0, 0}));
    }
    a->GetTransform()->SetPosition({1, 0, 1});
    EXPECT_TRUE(a->SetDestination({-3, 0, -3})) << "back on the mesh it plans again";
    // Takes the sink off the shared logger so that later tests do not write to it; the local
    // pointer keeps the buffer readable for the count.
    std::erase(Log::Get().sinks(), std::static_pointer_cast<spdlog::sinks::sink>(sink));
    int warnings = 0;
    for (const std::string& line : sink->last_formatted())
        warnings += line.find("off the navigation mesh") != std::string::npos;
    EXPECT_EQ(warnings, 2) << "one per agent";
    Engine::Instance().Shutdown();
    NavMesh::Clear();
    NavMesh::ClearCache();
}

}  // namespace

// Meshes kept across runs: the second build of the same input comes from the folder and plans the
// same paths; a file cut short or with a changed byte, or another input, bakes (and the bad file is
// written again); without a folder nothing is kept.
TEST(NavMeshTest, AMeshKeptInTheCacheFolderPlansLikeABakeAndABrokenFileIsBakedAgain) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ss-navmesh-cache-test";
    // Files left by an interrupted run would make the first build load instead of bake.
    std::filesystem::remove_all(dir);
    const std::vector<NavMeshBuildSource> level = {Quad({10, 0, 10}, 10, 10),
                                                   Block({10, 0.75f, 10}, {2, 0.75f, 2})};
    const std::vector<NavMeshBuildSource> moved = {Quad({10, 0, 10}, 10, 10),
                                                   Block({6, 0.75f, 10}, {2, 0.75f, 2})};
    // Uses EXPECT because a gtest ASSERT returns without a value and so cannot stand in a lambda
    // that returns the corners.
    auto plan = [](const NavMeshData& mesh) {
        NavMeshPath path;
        EXPECT_TRUE(mesh.CalculatePath({2, 0, 10}, {18, 0, 10}, path));
        return path.corners;
    };
    auto files = [&dir] {
        std::vector<std::filesystem::path> out;
        // The folder may not exist yet, and directory_iterator throws on a missing one.
        if (std::filesystem::exists(dir))
            for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path());
        return out;
    };

    NavMeshBuilder::SetCacheFolder("");
    auto baked = NavMeshBuilder::Build(level);
    ASSERT_NE(baked, nullptr);
    const std::vector<Vector3> bakedPath = plan(*baked);
    EXPECT_TRUE(files().empty());

    NavMeshBuilder::SetCacheFolder(dir.string());
    const int loads = NavMeshBuilder::CacheFolderLoads();
    ASSERT_NE(NavMeshBuilder::Build(level), nullptr);
    EXPECT_EQ(NavMeshBuilder::CacheFolderLoads(), loads) << "the first build bakes";
    ASSERT_EQ(files().size(), 1u);
    const std::filesystem::path file = files()[0];
    auto kept = NavMeshBuilder::Build(level);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(NavMeshBuilder::CacheFolderLoads(), loads + 1);
    EXPECT_EQ(kept->PolygonCount(), baked->PolygonCount());
    // Compared exactly, without a tolerance: a loaded mesh has to plan the very same corners.
    EXPECT_EQ(plan(*kept), bakedPath);

    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Makes sure there is enough content for the cut of 9 bytes and the change in the middle.
    ASSERT_GT(bytes.size(), 64u);
    struct Damage {
        const char* what;
        std::string contents;
    };
    std::string flipped = bytes;
    // Flipping one bit always changes the byte and leaves the length as it was, so the size of the
    // file cannot give the damage away.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x40);
    for (const Damage& d : {Damage{"cut short", bytes.substr(0, bytes.size() - 9)},
                            Damage{"a byte changed", flipped}, Damage{"empty", ""}}) {
        SCOPED_TRACE(d.what);
        // The unnamed stream closes at the end of this statement, so the damage is on disk before
        // the next build reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.contents;
        const int before = NavMeshBuilder::CacheFolderLoads();
        auto again = NavMeshBuilder::Build(level);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(NavMeshBuilder::CacheFolderLoads(), before) << "a broken file is not taken";
        EXPECT_EQ(plan(*again), bakedPath);
        std::ifstream in(file, std::ios::binary);
        // Equality with the first file also demands that baking the same input writes the same
        // bytes each time.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes)
            << "the file is written again";
    }

    const int beforeMoved = NavMeshBuilder::CacheFolderLoads();
    ASSERT_NE(NavMeshBuilder::Build(moved), nullptr);
    EXPECT_EQ(NavMeshBuilder::CacheFolderLoads(), beforeMoved) << "another input bakes";
    // The new input gets a file of its own beside the first one.
    EXPECT_EQ(files().size(), 2u);
    // The folder setting outlives the test, so it is reset before the folder is deleted.
    NavMeshBuilder::SetCacheFolder("");
    std::filesystem::remove_all(dir);
}
