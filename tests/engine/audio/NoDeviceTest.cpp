// Audio initialized without a device (headless game runs): nothing opens, sources keep time.
#include <SDL.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "tests/engine/audio/AudioTestUtil.h"

using namespace engine;
using audiotest::MakeWav;

namespace {

class NoDeviceTest : public audiotest::AudioFixture {
  protected:
    void SetUp() override {
        AudioFixture::SetUp();
        // The base fixture has already opened the dummy device, so it is closed before audio
        // starts again without one. Initialize still reports success in this mode.
        AudioSystem::Shutdown();
        ASSERT_TRUE(AudioSystem::Initialize({.openDevice = false}));
    }
};

TEST_F(NoDeviceTest, NoDeviceOpensAndASourceStillPlaysForItsClipLength) {
    EXPECT_FALSE(AudioSystem::IsOpen());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "not even SDL's audio subsystem";
    AudioClip* clip = AudioClip::FromBytes(MakeWav(0.3, 22050, 2), "beep.wav");  // 18 frames at 60 fps
    EXPECT_FLOAT_EQ(clip->Length(), 0.3f);
    Resources::Add("Sounds/Beep", clip);
    auto* src = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    src->SetPlayWhenEnabled(false);
    src->SetClip(clip);
    src->Play();
    ASSERT_TRUE(src->IsPlaying());
    // With no mixer channel to hold, a playing source reports -1, so Channel alone does not tell
    // whether it plays.
    EXPECT_EQ(src->Channel(), -1);
    // The first frame counts as time zero, so 18 frames reach only 17/60 s and the 19th ends the
    // clip.
    Frames(18);
    EXPECT_TRUE(src->IsPlaying());
    Frames(1);
    EXPECT_FALSE(src->IsPlaying());

    AudioClip* broken = AudioClip::FromBytes({1, 2, 3}, "broken.wav");
    EXPECT_FALSE(broken->IsValid()) << "an unreadable file stays silent and untimed";
    delete broken;
}

}  // namespace
