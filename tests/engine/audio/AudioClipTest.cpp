/*
 * Decodes clips from bytes in memory and from files under the fixture's temporary root, then
 * destroys one while a source plays it. Data that cannot be decoded still gives a clip object, one
 * that is invalid and zero seconds long, while a path with no file behind it gives null. Callers
 * of FromBytes hold the clip themselves; Load hands out the one cached in Resources.
 */
#include <SDL_mixer.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "tests/engine/audio/AudioTestUtil.h"

using namespace engine;
using audiotest::MakeWav;

namespace {

class AudioClipTest : public audiotest::AudioFixture {};

TEST_F(AudioClipTest, DecodesWavOfAnyRateAndLayoutToItsTrueLength) {
    struct Case {
        double seconds;
        int rate, channels;
    } cases[] = {{0.3, 44100, 1}, {1.25, 22050, 2}, {0.05, 48000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s " << c.rate << " Hz x" << c.channels);
        std::unique_ptr<AudioClip> clip(
            AudioClip::FromBytes(MakeWav(c.seconds, c.rate, c.channels), "test.wav"));
        ASSERT_TRUE(clip->IsValid());
        // MakeWav rounds to whole sample frames, so lengths are not exact: 1.25 s at 22050 Hz is
        // 27562.5 frames, written as 27563, or about 1.25002 s.
        EXPECT_NEAR(clip->Length(), c.seconds, 0.002);
    }
}

TEST_F(AudioClipTest, BrokenDataGivesASilentClipNotACrash) {
    std::vector<uint8_t> good = MakeWav(0.2);
    // 20 bytes end just after the size field of the fmt chunk, before any format value.
    std::vector<uint8_t> truncatedHeader(good.begin(), good.begin() + 20);
    std::vector<uint8_t> junk(4096);
    for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> noSamples = MakeWav(0.0);
    std::vector<uint8_t> badFormat = good;
    // Offset 20 is the low byte of the format tag, which MakeWav writes as 1. The sizes and
    // samples stay intact, so only the tag can cause the rejection.
    badFormat[20] = 0x55;  // an unknown encoding tag
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {{"empty", {}},
                                                                  {"truncated header", truncatedHeader},
                                                                  {"junk", junk},
                                                                  {"no samples", noSamples},
                                                                  {"unknown encoding", badFormat}};
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        std::unique_ptr<AudioClip> clip(AudioClip::FromBytes(bytes, what));
        EXPECT_FALSE(clip->IsValid());
        EXPECT_EQ(clip->Length(), 0.0f);
    }
}

TEST_F(AudioClipTest, ClipsAreAssetsFoundByPathWithoutExtension) {
    audiotest::WriteFile(root / "Sounds/Beep.wav", MakeWav(0.4));
    audiotest::WriteFile(root / "Sounds/Broken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    // Both files answer to the same path without extension, so whichever one the lookup picks is
    // unreadable.
    audiotest::WriteFile(root / "Sounds/Broken.ogg", {'O', 'g', 'g', 'S', 0, 0, 0, 0});

    AudioClip* beep = AudioClip::Load("Sounds/Beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->Name(), "Beep");
    EXPECT_NEAR(beep->Length(), 0.4, 0.002);
    EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Beep"), beep);  // cached

    // A broken file still gives a clip, so whatever lists it keeps loading; it plays nothing.
    AudioClip* broken = AudioClip::Load("Sounds/Broken");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->IsValid());

    EXPECT_EQ(AudioClip::Load("Sounds/Missing"), nullptr);
}

TEST_F(AudioClipTest, DestroyingAPlayingClipSilencesItsChannel) {
    auto* clip = AudioClip::FromBytes(MakeWav(1.0), "t.wav");
    SceneObject* go = SceneObject::Create("Speaker");
    auto* src = go->AddComponent<AudioSource>();
    src->SetPlayWhenEnabled(false);
    src->SetClip(clip);
    src->Play();
    const int ch = src->Channel();
    ASSERT_GE(ch, 0);
    EXPECT_EQ(Mix_Playing(ch), 1);
    // The mixer reads sample memory while a channel plays, so the channel must be silent as soon
    // as the clip is gone. The frames after it update a source whose clip was destroyed under it.
    Object::DestroyImmediate(clip);
    EXPECT_EQ(Mix_Playing(ch), 0);
    Frames(2);
    EXPECT_FALSE(src->IsPlaying());
}

}  // namespace
