// The interface and sound paths of a menu: a button from a prefab, under a screen-space canvas of
// the scene, tapped through injected pointer input; its editor-bound reactions call a scene
// behaviour that plays the real click sound and bounces the button with a tween. And the shipped
// sound system prefab playing, looping and muting sounds by name, with its switches kept in the
// preference store across a restart.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiRect.h"
#include "game/audio/BackgroundMusic.h"
#include "game/audio/SoundFx.h"
#include "game/audio/SoundPlayer.h"
#include "game/audio/SoundSystem.h"
#include "tests/integration/IntegrationFixture.h"
#include "tests/integration/IntegrationTypes.h"

using namespace engine;
using integ::IntegrationFixture;

namespace {

class MenuAndSoundTest : public IntegrationFixture {
  protected:
    void Tap(Vector2 p) {
        InputInjector::PointerDown(p);
        Frames(1);
        InputInjector::PointerUp(p);
        Frames(1);
    }
    // Live one-shot and loop sound objects of the scene's sound system.
    std::vector<game::SoundFx*> Sounds() {
        std::vector<game::SoundFx*> all, live;
        if (game::SoundSystem* s = game::SoundPlayer::System()) s->GetComponentsInChildren(all);
        for (game::SoundFx* fx : all)
            if (!fx->GetSceneObject()->IsDestroyRequested()) live.push_back(fx);
        return live;
    }
    static std::string ClipOf(game::SoundFx* fx) {
        return fx && fx->AudioSource && fx->AudioSource->Clip() ? fx->AudioSource->Clip()->Name() : "";
    }
};

TEST_F(MenuAndSoundTest, TappingThePrefabButtonCallsTheSceneBehaviourPlaysTheClickAndBounces) {
    ASSERT_TRUE(SceneLoader::LoadScene("Menu"));
    Frames(1);
    auto* receiver = FindFirst<integ::ClickReceiver>();
    ASSERT_NE(receiver, nullptr);
    SceneObject* buttonGo = receiver->Button();
    ASSERT_NE(buttonGo, nullptr) << "the scene's reference to the prefab instance";
    auto* button = buttonGo->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->OnClick().PersistentCount(), 2u) << "the scene's reactions replace the prefab's";
    ASSERT_NE(game::SoundPlayer::System(), nullptr);

    // 1080 x 1920 reference on a 540 x 960 screen: half size; 300 units below the centre.
    Rect r = buttonGo->GetComponent<UiRect>()->WorldRect();
    const Vector2 centre = r.Center();
    EXPECT_NEAR(centre.x, 270.0f, 0.5f);
    EXPECT_NEAR(centre.y, 330.0f, 0.5f);
    EXPECT_NEAR(r.width, 200.0f, 0.5f);
    EXPECT_NEAR(r.height, 80.0f, 0.5f);
    SceneObject* hit = EventSystem::Current().Raycast(centre);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(integ::IsInside(hit, buttonGo)) << "the label or the button is on top there";

    // Pressed for a frame: nothing yet; released on it: one click.
    InputInjector::PointerDown(centre);
    Frames(1);
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(receiver->clicks, 0);
    InputInjector::PointerUp(centre + Vector2(20, 10));  // still on the button
    Frames(1);
    EXPECT_EQ(receiver->clicks, 1);
    EXPECT_EQ(receiver->title, "Играть");
    auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(ClipOf(sounds[0]), "Click");
    EXPECT_TRUE(sounds[0]->AudioSource->IsPlaying());
    EXPECT_GE(AudioSystem::ActiveVoices(), 1);
    const float clipLength = sounds[0]->AudioSource->Clip()->Length();

    // The bounce runs its course and says so once.
    EXPECT_TRUE(Tween::IsTweening(buttonGo->GetTransform()));
    Seconds(0.1f);
    EXPECT_EQ(receiver->tweensCompleted, 0);
    Seconds(0.2f);
    EXPECT_EQ(receiver->tweensCompleted, 1);
    EXPECT_NEAR(buttonGo->GetTransform()->LocalScale().x, 1.25f, 1e-4f);
    // The click's sound object went once its clip ended.
    Seconds(clipLength + 0.2f);
    EXPECT_TRUE(Sounds().empty());

    // A press dragged off the button and released elsewhere, a tap beside it, and a tap on a
    // button made not interactable do nothing. (The bigger button is now 250 x 100 pixels.)
    InputInjector::PointerDown(centre);
    Frames(1);
    InputInjector::PointerMove({40, 40});
    Frames(1);
    InputInjector::PointerUp({40, 40});
    Frames(1);
    Tap({centre.x + 200, centre.y});
    button->SetInteractable(false);
    Tap(centre);
    EXPECT_EQ(receiver->clicks, 1);
    button->SetInteractable(true);
    Tap(centre);
    EXPECT_EQ(receiver->clicks, 2);

    // A press that outlives its scene (the menu reloaded under the finger) clicks nothing.
    InputInjector::PointerDown(centre);
    Frames(1);
    ASSERT_TRUE(SceneLoader::LoadScene("Menu"));
    InputInjector::PointerUp(centre);
    Frames(1);
    receiver = FindFirst<integ::ClickReceiver>();
    ASSERT_NE(receiver, nullptr);
    EXPECT_EQ(receiver->clicks, 0);
    Tap(centre);
    EXPECT_EQ(receiver->clicks, 1) << "the new menu's button works";

    // Leaving the menu in the middle of the bounce: the tween dies with its button, quietly.
    EXPECT_EQ(Tween::ActiveCount(), 1);
    ASSERT_TRUE(SceneLoader::LoadScene("Menu"));
    Seconds(0.5f);
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(MenuAndSoundTest, ShippedSoundSystemPlaysLoopsAndMutesByNameAndKeepsItsSwitches) {
    ASSERT_TRUE(SceneLoader::LoadScene("SoundRoom"));
    Frames(1);
    game::SoundSystem* system = game::SoundPlayer::System();
    ASSERT_NE(system, nullptr) << "the prefab's system registers itself";
    EXPECT_TRUE(game::SoundPlayer::SoundEnabled());
    auto* music = game::BackgroundMusic::Instance();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(music->Source()->Clip(), nullptr) << "generated Sounds/Music";
    EXPECT_TRUE(music->Source()->IsPlaying());

    // Every sound of the shipped library has a clip that loaded.
    for (const char* name : {"Click", "Win", "Lose", "EnemyHit", "EnemyDie", "PlayerHurt", "Shot",
                             "Upgrade_Successful", "Suction", "Capture", "Launch"}) {
        SCOPED_TRACE(name);
        const game::SoundContainer* c = game::SoundPlayer::GetContainer(name);
        ASSERT_NE(c, nullptr);
        ASSERT_FALSE(c->Clips.empty());
        for (auto& clip : c->Clips) {
            ASSERT_TRUE(clip);
            EXPECT_GT(clip->Length(), 0.0f);
        }
    }

    game::SoundPlayer::PlaySoundFx("Win");
    game::SoundPlayer::PlayLoopFX("Suction");
    game::SoundPlayer::PlayLoopFX("Suction");
    EXPECT_EQ(system->LoopCount(), 1u) << "one loop per name";
    int done = 0;
    game::SoundPlayer::PlayCoroSoundFX("Click", [&done] { ++done; });
    Frames(2);
    EXPECT_EQ(done, 0) << "completion comes when the clip ends";
    const float clickLength = game::SoundPlayer::GetContainer("Click")->Clips[0]->Length();
    const float winLength = game::SoundPlayer::GetContainer("Win")->Clips[0]->Length();
    Seconds(clickLength + 0.1f);
    EXPECT_EQ(done, 1);
    Seconds(winLength + 0.2f);
    auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u) << "only the loop is left";
    EXPECT_EQ(ClipOf(sounds[0]), "Suction");
    EXPECT_TRUE(sounds[0]->AudioSource->IsPlaying());
    game::SoundPlayer::StopLoopFX("Suction");
    Seconds(0.5f);
    EXPECT_EQ(system->LoopCount(), 0u);
    EXPECT_TRUE(Sounds().empty() || !Sounds()[0]->AudioSource->IsPlaying());

    // Switches off: no sound objects, music muted; kept by the store over a restart.
    game::SoundPlayer::SetSoundEnabled(false);
    game::SoundPlayer::SetMusicEnabled(false);
    game::SoundPlayer::PlaySoundFx("Shot");
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(music->Source()->Mute());
    Stop();
    Start(seed);
    ASSERT_TRUE(SceneLoader::LoadScene("SoundRoom"));
    Frames(1);
    EXPECT_FALSE(game::SoundPlayer::SoundEnabled());
    EXPECT_FALSE(game::SoundPlayer::MusicEnabled());
    ASSERT_NE(game::BackgroundMusic::Instance(), nullptr);
    EXPECT_TRUE(game::BackgroundMusic::Instance()->Source()->Mute()) << "the new scene's music starts muted";
    game::SoundPlayer::SetSoundEnabled(true);
    game::SoundPlayer::SetMusicEnabled(true);
    EXPECT_FALSE(game::BackgroundMusic::Instance()->Source()->Mute());

    // Loading the scene again replaces the system; sounds play through the new one.
    game::SoundSystem* before = game::SoundPlayer::System();
    game::SoundPlayer::PlayLoopFX("Suction");
    ASSERT_TRUE(SceneLoader::LoadScene("SoundRoom"));
    Frames(1);
    ASSERT_NE(game::SoundPlayer::System(), nullptr);
    EXPECT_NE(game::SoundPlayer::System(), before);
    EXPECT_EQ(game::SoundPlayer::System()->LoopCount(), 0u);
    game::SoundPlayer::PlaySoundFx("Capture");
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(ClipOf(Sounds()[0]), "Capture");
}

}  // namespace
