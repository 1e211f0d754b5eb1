#include <spdlog/sinks/ringbuffer_sink.h>

#include "engine/core/Log.h"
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

// The log lines written while it lives, debug ones included.
class LogCapture {
  public:
    LogCapture()
        : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)), _level(engine::Log::Get().level()) {
        engine::Log::Get().sinks().push_back(_sink);
        engine::Log::Get().set_level(spdlog::level::debug);
    }
    ~LogCapture() {
        auto& sinks = engine::Log::Get().sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
        engine::Log::Get().set_level(_level);
    }
    int Count(const std::string& text) const {
        int n = 0;
        for (const std::string& line : _sink->last_formatted()) n += line.find(text) != std::string::npos;
        return n;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
    spdlog::level::level_enum _level;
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

    LogCapture log;
    config->Vibration.Reset();
    Vibration::VibratePeek();  // no backend: an error names the asset, nothing else happens
    EXPECT_EQ(CountingVibration::Count(), 2);
    EXPECT_EQ(log.Count("VibrationConfig has no vibration backend"), 1);
}

TEST_F(VibrationTest, DesktopBackendWithoutARumbleDeviceLogsEachPeekInstead) {
    LogCapture log;
    DesktopVibration desktop;
    desktop.VibratePeek();
    desktop.VibratePeek();
    if (desktop.HasDevice()) GTEST_SKIP() << "this machine has a rumble device";
    // Each peek is still accounted for, with the backend's default strength and length.
    EXPECT_EQ(log.Count("vibration: peek (40 ms at 0.5)"), 2);
    EXPECT_EQ(log.Count("vibration: rumble on"), 0);
}

}  // namespace
