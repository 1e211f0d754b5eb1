// The game's own sound assets: the library names every sound the game plays, each resolves to a
// synthesised clip (built by the sounds target into the build folder), the clips are short and of
// one loudness, and the prefabs the scenes use work.
#include <SDL_mixer.h>

#include <cmath>

#include "game/audio/BackgroundMusic.h"
#include "game/audio/SoundConfig.h"
#include "game/audio/Vibration.h"
#include "tests/game/audio/SoundTestSupport.h"

using namespace game;

namespace {

// Runs on the fixture's engine, audio and preferences but reads the game's own assets in place of
// the small test library, so `system` stays null until a test instantiates the shipped prefab.
class ShippedSoundsTest : public soundtest::SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        const std::string generated = std::string(SS_BUILD_DIR) + "/assets/Resources";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so an unbuilt sounds
        // target gives this one message instead of a failure per clip.
        ASSERT_TRUE(soundtest::fs::exists(generated + "/Sounds/Click.wav"))
            << "the synthesised sounds are missing: build the 'sounds' target";
        // Has to follow the base SetUp, which points the roots at its temporary folder.
        engine::Resources::SetRoots({std::string(SS_ASSETS_DIR) + "/Resources", generated});
    }
};

// Loudest 50 ms RMS of a decoded clip (the mixer's 16-bit stereo format), in dBFS.
double WindowRmsDb(const engine::AudioClip& clip) {
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    EXPECT_EQ(SDL_AUDIO_BITSIZE(format), 16);
    const auto* s = reinterpret_cast<const int16_t*>(clip.Chunk()->abuf);
    // `alen` counts bytes, so half of it is the number of 16-bit samples. The window counts
    // interleaved samples: 44100 Hz stereo gives 44100 * 2 / 20 = 4410.
    const size_t n = clip.Chunk()->alen / 2, w = static_cast<size_t>(freq * channels / 20);
    double sum = 0, best = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += double(s[i]) * s[i];
        // Drops the sample that has just left the window, so each step costs the same however long
        // the window is. The squares are whole numbers that a double holds exactly, so the running
        // sum does not drift.
        if (i >= w) sum -= double(s[i - w]) * s[i - w];
        // Only full windows count. A clip shorter than 50 ms leaves `best` at 0 and yields minus
        // infinity, which fails the spread check.
        if (i + 1 >= w) best = std::max(best, sum / w);
    }
    // An RMS of 32768 is 0 dB; half of that, 16384, is about -6 dB.
    return 20 * std::log10(std::sqrt(best) / 32768.0);
}

TEST_F(ShippedSoundsTest, LibraryHasEveryGameSoundWithShortEvenClips) {
    auto* config = engine::Resources::Load<SoundConfig>("Configs/SoundConfig");
    ASSERT_NE(config, nullptr);
    struct Expect {
        const char* name;
        float maxSeconds;
    } sounds[] = {{"Click", 0.2f},    {"Win", 2.0f},        {"Lose", 2.0f},   {"EnemyHit", 0.5f},
                  {"EnemyDie", 1.0f}, {"PlayerHurt", 0.5f}, {"Shot", 0.5f},   {"Upgrade_Successful", 1.5f},
                  {"Suction", 4.0f},  {"Capture", 0.5f},    {"Launch", 0.8f}, {"Cast", 1.0f}};
    std::vector<double> loudness;
    for (const Expect& e : sounds) {
        SCOPED_TRACE(e.name);
        int clips = 0;
        // Goes through the whole library because several containers may share a key; the clips of
        // all of them are checked and counted.
        for (const SoundContainer& c : config->GetAllSound()) {
            if (c.Key != e.name) continue;
            EXPECT_GT(c.Volume, 0.0f);
            EXPECT_LE(c.Volume, 1.0f);
            for (const auto& clip : c.Clips) {
                ASSERT_TRUE(clip && clip->IsValid());
                EXPECT_LE(clip->Length(), e.maxSeconds);
                loudness.push_back(WindowRmsDb(*clip));
                ++clips;
            }
        }
        // Catches both a missing key and a key whose containers hold no clips.
        EXPECT_GE(clips, 1);
    }
    auto* music = engine::AudioClip::Load("Sounds/Music");
    ASSERT_TRUE(music && music->IsValid());
    EXPECT_GT(music->Length(), 10.0f);
    loudness.push_back(WindowRmsDb(*music));
    const auto [lo, hi] = std::minmax_element(loudness.begin(), loudness.end());
    // The music is in the list too, so effects and music must lie within 1 dB of each other.
    EXPECT_LT(*hi - *lo, 1.0) << "clips should share one loudness";
}

TEST_F(ShippedSoundsTest, PrefabsPlayTheGameSoundsAndMusic) {
    auto* systemPrefab = engine::Resources::Load<engine::SceneObject>("Prefabs/Audio/SoundSystem");
    auto* musicPrefab = engine::Resources::Load<engine::SceneObject>("Prefabs/Audio/BackgroundMusic");
    ASSERT_NE(systemPrefab, nullptr);
    ASSERT_NE(musicPrefab, nullptr);
    // Set by hand because MakeSystem loads the test prefab; SoundObjects searches below this
    // pointer.
    system = engine::Instantiate(systemPrefab)->GetComponent<SoundSystem>();
    ASSERT_EQ(SoundPlayer::System(), system);
    SoundPlayer::PlaySoundFx("Click");
    SoundPlayer::PlayLoopFX("Suction");
    EXPECT_EQ(SoundObjects().size(), 2u);
    for (SoundFx* fx : SoundObjects()) EXPECT_GE(fx->AudioSource->Channel(), 1);

    BackgroundMusic* music = engine::Instantiate(musicPrefab)->GetComponent<BackgroundMusic>();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->Source()->IsPlaying());
    EXPECT_TRUE(music->Source()->Loop());
    EXPECT_EQ(music->Source()->Channel(), engine::AudioSystem::kMusicChannel);
}

TEST_F(ShippedSoundsTest, VibrationConfigChoosesTheDesktopBackend) {
    auto* config = engine::Resources::Load<VibrationConfig>("Configs/VibrationConfig");
    ASSERT_NE(config, nullptr);
    // The cast gives null for an empty field as well as for another backend, so both fail here.
    EXPECT_NE(dynamic_cast<DesktopVibration*>(config->Vibration.Get()), nullptr);
}

}  // namespace
