// PlaySoundAction through the real sound system (dummy audio driver, test clips).
#include "game/toolkit/TriggerActionTypes.h"
#include "game/toolkit/actions/PlaySoundAction.h"
#include "tests/game/audio/SoundTestSupport.h"

using namespace engine;
using namespace game;

namespace {

// Registering the trigger action types comes after the base fixture is up; the template test below
// needs them, since its JSON names its components by type string.
class PlaySoundActionTest : public soundtest::SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        RegisterTriggerActionTypes();
    }
};

TEST_F(PlaySoundActionTest, PlaysItsSoundByNameOrNothing) {
    ASSERT_NE(MakeSystem(), nullptr);
    struct Case {
        const char* name;
        bool soundOn;
        const char* clip;  // null: nothing is heard
        float volume;
    };
    // Click and Hum lead to clips named A and B, so the check sees which clip was looked up and
    // not just the name handed to the action. An empty name, an unknown name and a switched-off
    // sound must all pass quietly.
    const Case cases[] = {{"Click", true, "A", 0.5f},
                          {"Hum", true, "B", 0.5f},
                          {"", true, nullptr, 0},
                          {"NoSuchSound", true, nullptr, 0},
                          {"Click", false, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.soundOn ? " on" : " off"));
        // The switch is static and outlives a row, so each row sets it instead of inheriting the
        // previous one.
        SoundPlayer::SetSoundEnabled(c.soundOn);
        auto* action = SceneObject::Create("Speaker")->AddComponent<PlaySoundAction>();
        action->SetClipName(c.name);
        // Objects of earlier rows may still be there, so a row is judged by the growth of the
        // count, and its own sound is the last entry.
        const size_t before = SoundObjects().size();
        action->Fire();
        const auto fx = SoundObjects();
        if (!c.clip) {
            EXPECT_EQ(fx.size(), before);
            continue;
        }
        ASSERT_EQ(fx.size(), before + 1);
        EXPECT_TRUE(fx.back()->AudioSource->IsPlaying());
        EXPECT_EQ(fx.back()->AudioSource->Clip()->Name(), c.clip);
        EXPECT_FLOAT_EQ(fx.back()->AudioSource->Volume(), c.volume);
    }
}

TEST_F(PlaySoundActionTest, AStartTriggerWiredInATemplatePlaysTheSound) {
    MakeSystem();
    // The trigger refers to the action by the id 1 given in the same template, so this also covers
    // linking components while the copy is created.
    soundtest::WriteText(dir / "Resources/Prefabs/Chime.json",
                         R"({"$prefab": {"name": "Chime", "components": [
        {"$type": "PlaySoundAction", "id": 1, "_clipName": "Hum"},
        {"$type": "StartMonoTrigger", "Action": {"$ref": 1}}]}})");
    auto* prefab = Resources::Load<SceneObject>("Prefabs/Chime");
    ASSERT_NE(prefab, nullptr);
    Instantiate(prefab);
    EXPECT_TRUE(SoundObjects().empty()) << "plays when the trigger starts, not at creation";
    Frames(1);
    ASSERT_EQ(SoundObjects().size(), 1u);
    EXPECT_EQ(LastClipName(), "B");
    Frames(3);
    EXPECT_EQ(SoundObjects().size(), 1u) << "a start trigger fires once";
}

}  // namespace
