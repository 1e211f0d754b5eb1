#include <SDL_mixer.h>
#include <fmt/format.h>

#include <functional>

#include "engine/alloc/AllocationCounter.h"
#include "game/audio/BackgroundMusic.h"
#include "game/audio/SoundConfig.h"
#include "tests/game/audio/SoundTestSupport.h"

using namespace game;
using soundtest::SoundFixture;

namespace {

class SoundPlayerTest : public SoundFixture {};

TEST_F(SoundPlayerTest, WithoutASystemEveryCallIsSilentAndCompletionStillComes) {
    SoundPlayer::Initialize(nullptr);
    SoundPlayer::PlaySoundFx("Click");
    SoundPlayer::PlayLoopFX("Hum");
    SoundPlayer::StopLoopFX("Hum");
    SoundPlayer::PlayNotRepeatSoundFx("AB");
    SoundPlayer::PlayNotPlaying("Click");
    EXPECT_EQ(SoundPlayer::GetContainer("Click"), nullptr);
    int done = 0;
    SoundPlayer::PlayCoroSoundFX("Click", [&done] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(engine::AudioSystem::ActiveVoices(), 0);
}

TEST_F(SoundPlayerTest, BlankUnknownAndEmptyNamesPlayNothing) {
    ASSERT_NE(MakeSystem(), nullptr);
    EXPECT_EQ(SoundPlayer::System(), system);
    for (const char* name : {"", "   ", "\t", "NoSuchSound", "Empty", "Holes"}) {
        SCOPED_TRACE(name);
        SoundPlayer::PlaySoundFx(name);
        SoundPlayer::PlayLoopFX(name);
        SoundPlayer::PlayNotRepeatSoundFx(name);
        SoundPlayer::PlayNotPlaying(name);
        EXPECT_TRUE(SoundObjects().empty());
    }
    SoundPlayer::PlaySoundFx("Click");
    ASSERT_EQ(SoundObjects().size(), 1u);
    engine::AudioSource* src = SoundObjects()[0]->AudioSource.Get();
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_FLOAT_EQ(src->Volume(), 0.5f);
    EXPECT_EQ(src->Clip()->Name(), "A");
}

TEST_F(SoundPlayerTest, ContainersSharingAKeyEachKeepTheirOwnVolume) {
    MakeSystem();
    int seenA = 0, seenB = 0;
    for (int i = 0; i < 40; ++i) SoundPlayer::PlaySoundFx("Pair");
    for (SoundFx* fx : SoundObjects()) {
        const std::string clip = fx->AudioSource->Clip()->Name();
        if (clip == "A") {
            ++seenA;
            EXPECT_FLOAT_EQ(fx->AudioSource->Volume(), 0.25f);
        } else {
            ++seenB;
            EXPECT_EQ(clip, "B");
            EXPECT_FLOAT_EQ(fx->AudioSource->Volume(), 0.75f);
        }
    }
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
    EXPECT_EQ(seenA + seenB, 40);
}

// Clip A lasts 0.3 s: its object goes back to the idle copies 0.4 s of game time after the play,
// whatever the frame rate of real time or the time scale, and the next one-shot reuses it.
TEST_F(SoundPlayerTest, OneShotObjectGoesBack0_1SecondsAfterItsClip) {
    MakeSystem();
    struct Case {
        float timeScale;
        int aliveFrames, goneFrames;  // frames of 1/60 s
    } cases[] = {{1.0f, 22, 26}, {0.5f, 46, 50}};
    engine::Ref<SoundFx> previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeScale);
        engine::Time::SetTimeScale(c.timeScale);
        SoundPlayer::PlaySoundFx("Click");
        ASSERT_EQ(SoundObjects().size(), 1u);
        engine::Ref<SoundFx> fx(SoundObjects().back());
        if (previous) {
            EXPECT_EQ(fx.Get(), previous.Get()) << "the idle copy is reused";
        }
        EXPECT_EQ(system->IdleCount(), 0u);
        Frames(c.aliveFrames);
        EXPECT_TRUE(fx && fx->GetSceneObject()->ActiveInHierarchy());
        Frames(c.goneFrames - c.aliveFrames);
        ASSERT_TRUE(fx);
        EXPECT_FALSE(fx->GetSceneObject()->ActiveInHierarchy());
        EXPECT_FALSE(fx->AudioSource->IsPlaying());
        EXPECT_TRUE(SoundObjects().empty());
        EXPECT_EQ(system->IdleCount(), 1u);
        previous = fx;
    }
    engine::Time::SetTimeScale(1.0f);
}

// A reused one-shot object is what a new copy of the template is: idle, it has the template's
// settings again (whatever its last use changed), and in play it is the same as a new copy
// playing the same clip. Each use below leaves something different behind.
TEST_F(SoundPlayerTest, AReusedOneShotObjectIsAFreshCopyOfTheTemplate) {
    MakeSystem();
    auto snapshot = [](SoundFx* fx) {
        std::string out = fx->GetSceneObject()->Name();
        const engine::Transform* t = fx->GetTransform();
        const engine::Vector3 p = t->LocalPosition(), s = t->LocalScale();
        const engine::Quaternion q = t->LocalRotation();
        out +=
            fmt::format(" {},{},{} {},{},{} {},{},{},{}", p.x, p.y, p.z, s.x, s.y, s.z, q.x, q.y, q.z, q.w);
        for (const engine::Component* c : fx->GetSceneObject()->Components()) {
            engine::SaveContext ctx;
            ctx.skipRefs = true;
            engine::OrderedJson j = engine::OrderedJson::object();
            engine::WriteFields(*c, j, ctx);
            out += " " + c->GetClass().name + j.dump();
        }
        const engine::AudioSource* src = fx->AudioSource.Get();
        out += fmt::format(" clip {} playing {}", src->Clip() ? src->Clip()->Name() : "-", src->IsPlaying());
        return out;
    };
    // What a new copy is before and after a play of "Click".
    SoundPlayer::PlaySoundFx("Click");
    SoundFx* first = SoundObjects().back();
    const std::string playing = snapshot(first);
    SoundFx* fresh = engine::Instantiate(system->Template(), system->GetTransform());
    ASSERT_NE(fresh, nullptr);
    const std::string idleFresh = snapshot(fresh);
    engine::Object::DestroyImmediate(fresh->GetSceneObject());
    Frames(30);
    ASSERT_EQ(system->IdleCount(), 1u);

    struct Use {
        const char* what;
        std::function<void(SoundFx*)> change;
    } uses[] = {
        {"played Hum", [](SoundFx*) {}},
        {"switched off and on",
         [](SoundFx*) {
             SoundPlayer::SetSoundEnabled(false);
             SoundPlayer::SetSoundEnabled(true);
         }},
        {"volume, loop and pose changed",
         [](SoundFx* fx) {
             fx->AudioSource->SetVolume(0.9f);
             fx->AudioSource->SetLoop(true);
             fx->AudioSource->SetPlayWhenEnabled(false);
             fx->GetTransform()->SetLocalPosition({1, 2, 3});
         }},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(u.what);
        SoundPlayer::PlaySoundFx("Hum");
        ASSERT_EQ(SoundObjects().size(), 1u);
        SoundFx* fx = SoundObjects().back();
        EXPECT_EQ(fx, first);
        u.change(fx);
        Frames(60);  // Hum is 0.5 s
        ASSERT_EQ(system->IdleCount(), 1u);
        EXPECT_EQ(snapshot(fx), idleFresh);
        SoundPlayer::PlaySoundFx("Click");
        ASSERT_EQ(SoundObjects().size(), 1u);
        EXPECT_EQ(snapshot(SoundObjects().back()), playing);
        Frames(30);
    }
}

// Once the idle copies cover the sounds that overlap, a steady stream of one-shots (and of
// not-while-playing ones) makes no object and allocates nothing.
TEST_F(SoundPlayerTest, ASteadyStreamOfOneShotsAllocatesNothingOnceWarm) {
    MakeSystem();
    auto play = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            if (f % 6 == 0) SoundPlayer::PlaySoundFx("Click");
            if (f % 15 == 0) SoundPlayer::PlayNotPlaying("Click");
            Frames(1);
        }
    };
    play(120);
    const size_t copies = system->OneShotCount() + system->IdleCount();
    const long before = allocations::Count();
    if (std::getenv("SS_TRACE_ALLOCATIONS")) allocations::Trace(true);
    play(300);
    allocations::Trace(false);
#if !defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the count takes in every malloc, SQLite's own too (the sound switch is
    // read from the preferences at each play).
    EXPECT_EQ(allocations::Count() - before, 0);
#else
    (void)before;
#endif
    EXPECT_EQ(system->OneShotCount() + system->IdleCount(), copies);
}

TEST_F(SoundPlayerTest, LoopsAreKeptByKeyUntilStopped) {
    MakeSystem();
    SoundPlayer::PlayLoopFX("Hum");
    SoundPlayer::PlayLoopFX("Hum");
    ASSERT_EQ(SoundObjects().size(), 1u);
    EXPECT_EQ(system->LoopCount(), 1u);
    engine::Ref<SoundFx> first(SoundObjects()[0]);
    engine::AudioSource* src = first->AudioSource.Get();
    EXPECT_TRUE(src->Loop());
    Frames(120);  // 2 s, the clip is 0.5 s
    EXPECT_TRUE(src->IsPlaying());

    SoundPlayer::StopLoopFX("Hum");
    EXPECT_FALSE(src->IsPlaying());  // silent at once, the object goes at the frame's end
    EXPECT_EQ(system->LoopCount(), 0u);
    SoundPlayer::StopLoopFX("Hum");  // stopping twice is harmless
    Frames(1);
    EXPECT_FALSE(first);

    SoundPlayer::PlayLoopFX("Hum");
    ASSERT_EQ(SoundObjects().size(), 1u);
    EXPECT_NE(SoundObjects()[0], first.Get());
    EXPECT_TRUE(SoundObjects()[0]->AudioSource->IsPlaying());
}

TEST_F(SoundPlayerTest, SoundSwitchOffSilencesNewSoundsAndCompletesAtOnce) {
    MakeSystem();
    EXPECT_TRUE(SoundPlayer::SoundEnabled());  // missing reads as on
    SoundPlayer::PlaySoundFx("Hum");
    SoundFx* playing = SoundObjects().back();

    SoundPlayer::SetSoundEnabled(false);
    EXPECT_EQ(engine::Preferences::GetInt("Sound_Enabled", -1), 0);
    SoundPlayer::PlaySoundFx("Click");
    SoundPlayer::PlayLoopFX("Hum");
    SoundPlayer::PlayNotPlaying("Click");
    EXPECT_EQ(SoundObjects().size(), 1u);
    int done = 0;
    SoundPlayer::PlayCoroSoundFX("Click", [&done] { ++done; });
    EXPECT_EQ(done, 1);

    // A sound already playing follows the switch only when the events are raised.
    EXPECT_FALSE(playing->AudioSource->Mute());
    SoundPlayer::InvokeEvents();
    EXPECT_TRUE(playing->AudioSource->Mute());
    EXPECT_EQ(Mix_Volume(playing->AudioSource->Channel(), -1), 0);

    SoundPlayer::SetSoundEnabled(true);
    SoundPlayer::InvokeEvents();
    EXPECT_FALSE(playing->AudioSource->Mute());

    engine::Preferences::SetInt("Sound_Enabled", 2);  // only 1 means on
    EXPECT_FALSE(SoundPlayer::SoundEnabled());
}

TEST_F(SoundPlayerTest, MusicSwitchMutesTheBackgroundMusic) {
    auto makeMusic = [this] {
        engine::SceneObject* go = engine::SceneObject::Create("Music");
        go->SetActive(false);
        auto* src = go->AddComponent<engine::AudioSource>();
        src->SetClip(engine::Resources::Load<engine::AudioClip>("Sounds/B"));
        src->SetLoop(true);
        src->SetMusic(true);
        go->AddComponent<BackgroundMusic>();
        go->SetActive(true);
        return go->GetComponent<BackgroundMusic>();
    };
    BackgroundMusic* music = makeMusic();
    EXPECT_EQ(BackgroundMusic::Instance(), music);
    EXPECT_TRUE(music->Source()->IsPlaying());
    EXPECT_EQ(music->Source()->Channel(), engine::AudioSystem::kMusicChannel);
    EXPECT_FALSE(music->Source()->Mute());

    SoundPlayer::SetMusicEnabled(false);
    EXPECT_EQ(engine::Preferences::GetInt("Music_Enabled", -1), 0);
    EXPECT_FALSE(SoundPlayer::MusicEnabled());
    EXPECT_TRUE(music->Source()->Mute());
    EXPECT_TRUE(music->Source()->IsPlaying());  // muted, not stopped: it comes back in step

    engine::Object::DestroyImmediate(music->GetSceneObject());
    BackgroundMusic* next = makeMusic();  // the next scene's music starts muted
    EXPECT_TRUE(next->Source()->Mute());
    SoundPlayer::SetMusicEnabled(true);
    EXPECT_FALSE(next->Source()->Mute());
}

TEST_F(SoundPlayerTest, CompletionComesWhenTheClipHasFinished) {
    MakeSystem();
    int done = 0;
    SoundPlayer::PlayCoroSoundFX("Click", [&done] { ++done; });  // clip A: 0.3 s = 18 frames
    EXPECT_EQ(done, 0);
    Frames(17);
    EXPECT_EQ(done, 0);
    Frames(4);
    EXPECT_EQ(done, 1);
    Frames(30);
    EXPECT_EQ(done, 1);

    SoundPlayer::PlayCoroSoundFX("NoSuchSound", [&done] { ++done; });
    EXPECT_EQ(done, 2);
}

TEST_F(SoundPlayerTest, PlayNotPlayingWaitsForTheSameClipToEnd) {
    MakeSystem();
    SoundPlayer::PlayNotPlaying("Click");
    SoundPlayer::PlayNotPlaying("Click");
    EXPECT_EQ(SoundObjects().size(), 1u);
    Frames(20);  // the clip ended; its object is still there for 0.1 s
    SoundPlayer::PlayNotPlaying("Click");
    EXPECT_EQ(SoundObjects().size(), 2u);
}

// Clips A and B alternate, also when the game is closed and opened again in between.
TEST_F(SoundPlayerTest, NoRepeatAlternatesAcrossLaunches) {
    MakeSystem();
    std::vector<std::string> heard;
    for (int i = 0; i < 4; ++i) {
        SoundPlayer::PlayNotRepeatSoundFx("AB");
        heard.push_back(LastClipName());
    }
    for (size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << i;
    EXPECT_EQ(engine::Preferences::GetString("OldSoundName_AB", ""), heard.back());

    CloseStore();
    OpenStore();
    SoundPlayer::PlayNotRepeatSoundFx("AB");
    EXPECT_NE(LastClipName(), heard.back());

    // One usable clip: played like PlaySoundFx, nothing remembered.
    SoundPlayer::PlayNotRepeatSoundFx("Click");
    EXPECT_EQ(LastClipName(), "A");
    EXPECT_FALSE(engine::Preferences::HasKey("OldSoundName_Click"));
}

}  // namespace
