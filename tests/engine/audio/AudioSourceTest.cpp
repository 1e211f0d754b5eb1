/*
 * Steps AudioSource through whole engine frames and compares what the source reports with the
 * voices AudioSystem counts and with the channels of SDL_mixer. Game time decides when a one-shot
 * ends, so counting frames gives exact results on the dummy driver. The fixture decodes one 0.3 s
 * clip, Speaker attaches it to a new source, and a test then calls Play and advances with Frames.
 */
#include <SDL_mixer.h>

#include <cstdlib>
#include <set>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "tests/engine/audio/AudioTestUtil.h"

using namespace engine;
using audiotest::MakeWav;

namespace {

class AudioSourceTest : public audiotest::AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        clip = AudioClip::FromBytes(MakeWav(0.3), "beep.wav");  // 18 frames at 60 per second
        Resources::Add("Sounds/Beep", clip);
    }
    // Play-on-enable is switched off before the clip goes in, so nothing sounds until the test
    // calls Play.
    AudioSource* Speaker(bool loop = false, bool music = false) {
        auto* src = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
        src->SetPlayWhenEnabled(false);
        src->SetClip(clip);
        src->SetLoop(loop);
        src->SetMusic(music);
        return src;
    }
    AudioClip* clip = nullptr;
};

TEST_F(AudioSourceTest, OneShotPlaysForItsClipLengthOfGameTime) {
    AudioSource* src = Speaker();
    EXPECT_FALSE(src->IsPlaying());
    src->Play();
    ASSERT_TRUE(src->IsPlaying());
    const int ch = src->Channel();
    ASSERT_GT(ch, AudioSystem::kMusicChannel);
    EXPECT_EQ(Mix_Playing(ch), 1);  // really in the mixer, on the dummy driver
    EXPECT_FLOAT_EQ(src->Clip()->Length(), 0.3f);

    Frames(1);  // the frame Play ran in
    // The first frame leaves the clock at zero, so after 18 ticks it reads 17/60 = 0.283 s, short
    // of 0.3. The 19th tick reaches 18/60 and ends the voice.
    Frames(17);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NEAR(src->Time(), 17.0 / 60.0, 1e-4);
    Frames(1);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->Channel(), -1);
    EXPECT_EQ(Mix_Playing(ch), 0);
    EXPECT_EQ(AudioSystem::ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndPlayRestarts) {
    AudioSource* src = Speaker(true);
    src->Play();
    // 120 frames are 2 s, more than six passes of the clip, so a Time below 0.3 shows that the
    // clock wraps with the loop.
    Frames(120);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_LT(src->Time(), 0.3f);
    const int ch = src->Channel();
    EXPECT_EQ(Mix_Playing(ch), 1);

    src->Play();  // restarting keeps one voice
    EXPECT_EQ(AudioSystem::ActiveVoices(), 1);
    EXPECT_EQ(src->Time(), 0.0f);

    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(Mix_Playing(ch), 0);
}

TEST_F(AudioSourceTest, VolumeAndMuteReachTheMixerAtOnce) {
    AudioSource* src = Speaker(true);
    src->SetVolume(0.5f);
    src->Play();
    const int ch = src->Channel();
    // A volume of -1 only queries the channel. Half of MIX_MAX_VOLUME, which is 128, gives 64.
    EXPECT_EQ(Mix_Volume(ch, -1), 64);
    src->SetMute(true);
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
    EXPECT_TRUE(src->IsPlaying());  // muted sounds keep playing, silently
    src->SetMute(false);
    // Volume is clamped to 1, so 3.0 reads back as 1.0 and reaches the mixer as its maximum.
    src->SetVolume(3.0f);
    EXPECT_EQ(src->Volume(), 1.0f);
    EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME);
}

TEST_F(AudioSourceTest, ManyOneShotsAtOnceEachGetAChannel) {
    // A set drops duplicates, so 100 entries prove that no two sources share a channel.
    std::set<int> channels;
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 100; ++i) {
        sources.push_back(Speaker());
        sources.back()->Play();
        channels.insert(sources.back()->Channel());
    }
    EXPECT_EQ(channels.size(), 100u);
    EXPECT_EQ(channels.count(-1), 0u);
    EXPECT_EQ(channels.count(AudioSystem::kMusicChannel), 0u);
    // 100 effects plus the channel kept for music.
    EXPECT_GE(AudioSystem::AllocatedChannels(), 101);
    EXPECT_EQ(AudioSystem::ActiveVoices(), 100);
    // A one-shot ends on its 19th frame, so 20 are enough to free all the voices.
    Frames(20);
    EXPECT_EQ(AudioSystem::ActiveVoices(), 0);
}

TEST_F(AudioSourceTest, MusicHasItsOwnChannelAndANewTrackReplacesTheOld) {
    AudioSource* effect = Speaker();
    AudioSource* first = Speaker(true, true);
    AudioSource* second = Speaker(true, true);
    effect->Play();
    first->Play();
    EXPECT_EQ(first->Channel(), AudioSystem::kMusicChannel);
    // Both music sources use the same channel, so this takes it from first, whose Channel becomes
    // -1.
    second->Play();
    EXPECT_EQ(second->Channel(), AudioSystem::kMusicChannel);
    EXPECT_EQ(first->Channel(), -1);
    EXPECT_NE(effect->Channel(), -1);
    second->Stop();  // stopping never touches a channel the source no longer owns
    // first now holds -1, which SDL_mixer's halt call takes to mean all channels. Passing it
    // through would silence the effect too.
    first->Stop();
    EXPECT_EQ(Mix_Playing(effect->Channel()), 1);
}

TEST_F(AudioSourceTest, DisabledOrDestroyedSourcesStop) {
    AudioSource* src = Speaker(true);
    src->SetEnabled(false);
    src->Play();
    EXPECT_FALSE(src->IsPlaying());  // a disabled source cannot start

    src->SetEnabled(true);
    src->Play();
    const int ch = src->Channel();
    src->GetSceneObject()->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(Mix_Playing(ch), 0);

    src->GetSceneObject()->SetActive(true);
    src->Play();
    Object::DestroyImmediate(src->GetSceneObject());
    EXPECT_EQ(AudioSystem::ActiveVoices(), 0);
    EXPECT_EQ(Mix_Playing(ch), 0);
    // The engine must keep ticking after a source was destroyed in the middle of its loop.
    Frames(2);
}

TEST_F(AudioSourceTest, PlayWhenEnabledStartsWhenTheObjectComesAlive) {
    // Made without Speaker, because this test needs play-on-enable at its default, which is on.
    auto* src = SceneObject::Create("Music")->AddComponent<AudioSource>();
    EXPECT_FALSE(src->IsPlaying());  // no clip yet
    src->SetEnabled(false);
    src->SetClip(clip);
    src->SetLoop(true);
    src->SetEnabled(true);
    EXPECT_TRUE(src->IsPlaying());
}

TEST_F(AudioSourceTest, NoClipOrAnEmptyClipPlaysNothing) {
    AudioSource* src = Speaker();
    src->SetClip(nullptr);
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    std::unique_ptr<AudioClip> empty(AudioClip::FromBytes({1, 2, 3}, "bad.wav"));
    src->SetClip(empty.get());
    src->Play();
    EXPECT_FALSE(src->IsPlaying());
    // The source lives until TearDown but the clip is freed at the end of this scope, so it is
    // detached first.
    src->SetClip(nullptr);
}

TEST_F(AudioSourceTest, BackgroundHoldsEveryVoiceAndItsClock) {
    AudioSource* a = Speaker();
    AudioSource* b = Speaker();
    a->Play();
    b->Play();
    b->Pause();
    ApplicationEvents::NotifyPause(true);
    EXPECT_TRUE(AudioSystem::IsPaused());
    EXPECT_EQ(Mix_Paused(a->Channel()), 1);
    // One second is over three times the clip's length, so a source still playing afterwards had
    // its clock held as well as its channel.
    Frames(60);
    EXPECT_TRUE(a->IsPlaying());
    ApplicationEvents::NotifyPause(false);
    EXPECT_EQ(Mix_Paused(a->Channel()), 0);
    EXPECT_EQ(Mix_Paused(b->Channel()), 1);  // paused on its own, stays paused
    // The clip has its full 0.3 s left after the hold, so 20 frames finish a. b has not moved and
    // needs 20 of its own after UnPause.
    Frames(20);
    EXPECT_FALSE(a->IsPlaying());
    EXPECT_TRUE(b->IsPaused());
    b->UnPause();
    Frames(20);
    EXPECT_FALSE(b->IsPlaying());
}

// Opening the device: a driver that fails falls back to the dummy one; headless runs ask for it.
TEST_F(AudioSourceTest, DeviceFallsBackToTheDummyDriver) {
    AudioSystem::Shutdown();
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned. The value is put back
    // below so that later tests in this process see the same environment.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    EXPECT_TRUE(AudioSystem::Initialize({.headless = false}));
    EXPECT_EQ(AudioSystem::DriverName(), "dummy");
    AudioSystem::Shutdown();
    EXPECT_FALSE(AudioSystem::IsOpen());
    // The environment still names the missing driver here, so "dummy" cannot have come from there.
    EXPECT_TRUE(AudioSystem::Initialize({.headless = true}));
    EXPECT_EQ(AudioSystem::DriverName(), "dummy");
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");

    // Clips decoded before a reopen still play afterwards.
    AudioSource* src = Speaker();
    src->Play();
    EXPECT_EQ(Mix_Playing(src->Channel()), 1);
}

}  // namespace
