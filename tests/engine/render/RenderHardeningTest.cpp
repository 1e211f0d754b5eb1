// Hostile render input: image headers claiming gigapixels, meshes naming no shape, bursts of
// billions of particles.
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/UiBatch.h"
#include "tests/support/TempRoot.h"

using namespace engine;
using rendertest::RenderFixture;

namespace {

// The signature and header of a PNG of w x h RGBA pixels (the decoder reads the size from here).
std::string Png(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
    s += std::string("\x08\x06\x00\x00\x00", 5);
    s += std::string("\xf4\x22\x7f\x8a", 4);  // CRC of the 2x1 header; the size check runs first
    return s;
}

// A header is enough to make a decoder allocate gigabytes; the size is refused before that, with
// the documented error (before, the upload threw an invalid_argument and leaked the pixels).
TEST(TextureDecode, OversizedImagesAreRefusedFromTheirHeader) {
    struct Case {
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {Png(20000, 9000), "20000x9000"},
        {Png(16384, 16384), "16384x16384"},
        {Png(2, 1).substr(0, 20), "not a readable image"},
        {"P5 16000 1000 16000", "not a PNG or JPEG"},  // a format the decoder crashed on
        {"not an image at all", "not a PNG or JPEG"},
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
    const std::string small(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
        "\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00\x00\x00\xf4\x22\x7f"
        "\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\xf0"
        "\x1f\x04\x01\x10\xf8\x03\xfd\x4e\x95\xc1\x6f\x00\x00\x00\x00\x49"
        "\x45\x4e\x44\xae\x42\x60\x82",
        71);
    auto t = Texture::Decode(small.data(), small.size(), "small.png");
    EXPECT_EQ(t->Width(), 2);
    EXPECT_EQ(t->Height(), 1);

    // The pixels are decoded when first asked for, and then read as the file holds them; a change
    // to a texture not yet decoded keeps the file's other pixels.
    EXPECT_FALSE(t->PixelsDecoded());
    const std::vector<uint8_t> decoded = t->Pixels();
    EXPECT_TRUE(t->PixelsDecoded());
    ASSERT_EQ(decoded.size(), 8u);
    EXPECT_TRUE(std::any_of(decoded.begin(), decoded.end(), [](uint8_t v) { return v != 0; }));
    auto changed = Texture::Decode(small.data(), small.size(), "small.png");
    const uint8_t green[4] = {0, 255, 0, 255};
    changed->UpdateRegion(1, 0, 1, 1, green);
    EXPECT_EQ(std::vector<uint8_t>(changed->Pixels().begin(), changed->Pixels().begin() + 4),
              std::vector<uint8_t>(decoded.begin(), decoded.begin() + 4));
    EXPECT_EQ(std::vector<uint8_t>(changed->Pixels().begin() + 4, changed->Pixels().end()),
              std::vector<uint8_t>(green, green + 4));

    // Image data that breaks off after a good header: the texture loads, and when its pixels are
    // needed the file is named in the log and the texture reads transparent, at its size.
    auto broken = Texture::Decode(small.data(), 45, "broken.png");
    EXPECT_EQ(broken->Width(), 2);
    engine::Log::Capture log;
    EXPECT_EQ(broken->Pixels(), std::vector<uint8_t>(8, 0));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_NE(log.Messages()[0].find("broken.png"), std::string::npos) << log.Messages()[0];
    EXPECT_EQ(broken->Pixels(), std::vector<uint8_t>(8, 0)) << "decoded once";
    EXPECT_EQ(log.Messages().size(), 1u);

    // The asset check decodes at load: the broken file is refused there, naming it; a good one
    // comes with its pixels.
    Texture::SetDecodeAtLoad(true);
    try {
        Texture::Decode(small.data(), 45, "broken.png");
        ADD_FAILURE() << "a broken image loaded while decoding at load";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("broken.png: not a readable image"), std::string::npos)
            << e.what();
    }
    auto eager = Texture::Decode(small.data(), small.size(), "small.png");
    Texture::SetDecodeAtLoad(false);
    EXPECT_TRUE(eager->PixelsDecoded());
    EXPECT_EQ(eager->Pixels(), decoded);
    EXPECT_EQ(log.Messages().size(), 1u) << "refused, not logged";
}

TEST_F(RenderFixture, AMeshNamingNoShapeIsAnAssetError) {
    auto dir = sstest::TempRoot() / ("ss-mesh-" + std::to_string(getpid()));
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
