// Helpers shared by the audio tests: in-memory WAV files and an engine with the dummy driver.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioModule.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CoreModule.h"
#include "engine/core/Engine.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "tests/support/TempRoot.h"

namespace audiotest {

// A 16-bit PCM WAV of a sine tone.
inline std::vector<uint8_t> MakeWav(double seconds, int rate = 44100, int channels = 1, double hz = 440) {
    // Adding 0.5 before the cast rounds to the nearest frame: 0.3 s at 44100 Hz gives 13230. Zero
    // seconds gives a complete header with an empty data chunk.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate + 0.5);
    const uint32_t data = frames * channels * 2;
    std::vector<uint8_t> out;
    // WAV numbers are little-endian. Writing the low byte first, and the low half first in put32,
    // gives the same file on any host.
    auto put16 = [&](uint16_t v) {
        out.push_back(v & 0xFF);
        out.push_back(v >> 8);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36, plus the samples.
    put32(36 + data);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(static_cast<uint16_t>(channels));
    put32(static_cast<uint32_t>(rate));
    // Bytes per second, followed by bytes per frame: 44100 Hz mono gives 88200 and 2.
    put32(static_cast<uint32_t>(rate * channels * 2));
    put16(static_cast<uint16_t>(channels * 2));
    put16(16);
    tag("data");
    put32(data);
    for (uint32_t i = 0; i < frames; ++i) {
        // The peak of 8000 is well inside the int16_t range, so the cast cannot overflow. Each
        // channel gets the same value.
        const auto v =
            static_cast<int16_t>(std::lround(8000 * std::sin(2 * 3.14159265358979 * hz * i / rate)));
        for (int c = 0; c < channels; ++c) put16(static_cast<uint16_t>(v));
    }
    return out;
}

inline void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    // ofstream does not create missing folders.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An engine with a fresh scene, a temporary resource folder and audio on the dummy driver.
class AudioFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        root = sstest::TempRoot() /
               ("ss_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left under the same name.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        engine::RegisterCoreTypes();
        engine::RegisterAudioTypes();
        engine::Engine::Instance().Initialize({});
        engine::Resources::SetRoots({root.string()});
        engine::SceneLoader::CreateScene("AudioTest");
        // When this fails, gtest skips the test body but still calls TearDown.
        ASSERT_TRUE(engine::AudioSystem::Initialize({.headless = true}));
    }
    void TearDown() override {
        // The engine goes down while audio is still open, so whatever it tears down can still
        // reach the mixer.
        engine::Engine::Instance().Shutdown();
        engine::AudioSystem::Shutdown();
        std::filesystem::remove_all(root);
    }
    // Runs whole frames (1/60 s each in deterministic runs).
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::Engine::Instance().Tick();
    }
    std::filesystem::path root;
};

}  // namespace audiotest
