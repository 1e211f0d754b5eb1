// Hostile render input: image headers claiming gigapixels, meshes naming no shape, bursts of
// billions of particles.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "RenderTestSupport.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/UiBatch.h"

using namespace engine;
using rendertest::RenderFixture;

namespace {

// A header is enough to make a decoder allocate gigabytes; the size is refused before that, with
// the documented error (before, the upload threw an invalid_argument and leaked the pixels).
TEST(TextureDecode, OversizedImagesAreRefusedFromTheirHeader) {
    struct Case {
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"P6\n20000 9000\n255\n", "20000x9000"},
        {"P5 16000 16000 255\n", "16000x16000"},
        {"not an image at all", "not a readable image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        try {
            Texture::Decode(c.bytes.data(), c.bytes.size(), "big.png");
            ADD_FAILURE() << "decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("big.png"), std::string::npos) << e.what();
        }
    }
    const std::string small = std::string("P6 2 1 255\n") + std::string("\xff\x00\x00\x00\xff\x00", 6);
    auto t = Texture::Decode(small.data(), small.size(), "small.ppm");
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->Height(), 1);
}

TEST_F(RenderFixture, AMeshNamingNoShapeIsAnAssetError) {
    auto dir = std::filesystem::temp_directory_path() / ("ss-mesh-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "Meshes");
    std::ofstream(dir / "Meshes/Odd.json") << R"({"$type": "Mesh", "_primitive": 99})";
    Resources::SetRoots({dir.string()});
    try {
        Resources::LoadChecked("Meshes/Odd");
        ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("/_primitive: 99 is not a value of engine::Mesh::PrimitiveType"),
                  std::string::npos)
            << e.what();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(RenderFixture, BurstsBeyondTheMaximumEmitOnlyWhatFits) {
    SceneObject* go = SceneObject::Create("Particles");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Stop(ParticleSystem::StopBehavior::StopEmittingAndClear);
    ps->SetRateOverTime(0);
    ps->SetStartLifetime(100, 100);
    ps->SetMaxParticles(50);
    ParticleSystem::Burst b;
    b.count = INT_MAX;
    b.cycles = INT_MAX;
    b.interval = 0;
    ps->SetBursts({b});
    ps->Play();
    ps->Simulate(0.05f);
    EXPECT_EQ(ps->ParticleCount(), 50u);
    ps->Emit(INT_MAX);
    ps->Emit(INT_MIN);
    EXPECT_EQ(ps->ParticleCount(), 50u);
}

}  // namespace
