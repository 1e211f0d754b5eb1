// A damaged key registry: a counter far beyond the slots present, up to the largest integer.
#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include <climits>
#include <sstream>

#include "PersistenceFixture.h"
#include "engine/core/Log.h"
#include "game/persistence/ListSaves.h"
#include "game/persistence/PrefsSavingType.h"
#include "game/persistence/SaveSystem.h"

namespace {

class LogCapture {
  public:
    LogCapture() : _sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)) {
        _sink->set_pattern("%l %v");
        engine::Log::Get().sinks().push_back(_sink);
    }
    ~LogCapture() {
        std::erase(engine::Log::Get().sinks(), std::static_pointer_cast<spdlog::sinks::sink>(_sink));
    }
    std::string Text() const {
        std::string all;
        for (auto& l : _sink->last_formatted()) all += l;
        return all;
    }

  private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> _sink;
};

class ListSavesHardeningTest : public persistence_test::PersistenceTest {};

// The listing reads the slots present, whatever the counter claims (before, a counter of two
// billion meant hours of lookups); the counter is reported as damage and the keys still listed.
TEST_F(ListSavesHardeningTest, ACounterBeyondTheSlotsIsDamageAndTheSlotsPresentAreListed) {
    game::SaveSystem::Save("LevelIndex", 3);
    game::SaveSystem::Save("Name", std::string("Ann"));
    for (int counter : {1000000, INT_MAX}) {
        SCOPED_TRACE(counter);
        engine::Preferences::SetInt(game::PrefsSavingType::NUMBERS_COUNTER_KEY, counter);
        LogCapture log;
        std::ostringstream out;
        EXPECT_TRUE(game::PrintSaves(out));
        EXPECT_EQ(out.str(), "LevelIndex (int) = 3\nName (text) = Ann\n");
        EXPECT_NE(log.Text().find("registry is damaged"), std::string::npos) << log.Text();
    }
}

TEST_F(ListSavesHardeningTest, SavingANewKeyAtTheLargestCounterDoesNotOverflow) {
    engine::Preferences::SetInt(game::PrefsSavingType::NUMBERS_COUNTER_KEY, INT_MAX);
    Restart();  // the counter is read afresh from the store
    LogCapture log;
    game::SaveSystem::Save("New", 5);
    EXPECT_EQ(game::SaveSystem::Load<int>("New", 0), 5) << "the value itself is saved";
    EXPECT_EQ(engine::Preferences::GetInt(game::PrefsSavingType::NUMBERS_COUNTER_KEY, 0), INT_MAX);
    EXPECT_NE(log.Text().find("registry is full"), std::string::npos) << log.Text();
}

}  // namespace
