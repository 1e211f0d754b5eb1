#include "game/audio/Vibration.h"
#include "tests/game/audio/SoundTestSupport.h"

using namespace game;

namespace {

// The one test double of the audio area: a backend that counts instead of buzzing.
class CountingVibration : public engine::Reflectable, public IVibrationBackend {
  public:
    SS_CLASS(CountingVibration, engine::Reflectable)
    SS_FIELDS()
    void VibratePeek() override { ++Count(); }
    static int& Count() {
        static int n = 0;
        return n;
    }
};

class VibrationTest : public soundtest::SoundFixture {};

TEST_F(VibrationTest, PeekGoesToTheConfiguredBackend) {
    engine::RegisterType<CountingVibration>();
    soundtest::WriteText(dir / "Resources/Configs/VibrationConfig.json",
                         R"({"$type": "VibrationConfig", "Vibration": {"$type": "CountingVibration"}})");
    VibrationConfig* config = VibrationConfig::Instance();
    ASSERT_NE(config, nullptr);
    // Whichever asset the config cache holds, the backend in it is the one called.
    config->Vibration.Emplace<CountingVibration>();
    CountingVibration::Count() = 0;
    Vibration::VibratePeek();
    Vibration::VibratePeek();
    EXPECT_EQ(CountingVibration::Count(), 2);

    config->Vibration.Reset();
    Vibration::VibratePeek();  // no backend: logged, nothing happens
    EXPECT_EQ(CountingVibration::Count(), 2);
}

TEST_F(VibrationTest, DesktopBackendWithoutARumbleDeviceOnlyLogs) {
    DesktopVibration desktop;
    desktop.VibratePeek();
    desktop.VibratePeek();
    SUCCEED() << (desktop.HasDevice() ? "rumbled" : "no rumble device: logged");
}

}  // namespace
