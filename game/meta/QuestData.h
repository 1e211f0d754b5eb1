// The saved record of a held quest: its asset's name, the tracked variable as it was when the
// quest was handed out, and its lifetime's start and current ticks (100 ns). The quest asset itself
// is not saved: it is found again by name under QuestsConfig's ScriptablesResourcesPath, once.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Reflection.h"
#include "game/meta/Quest.h"
#include "game/persistence/VariableData.h"

namespace game {

class QuestData : public engine::Reflectable {
  public:
    SS_CLASS(QuestData, engine::Reflectable)
    SS_FIELDS(ScriptableName, StartData, StartTime, Time)

    std::string ScriptableName;
    VariableData StartData;
    uint64_t StartTime = 0;
    uint64_t Time = 0;

    QuestData() = default;
    QuestData(game::Quest* quest, uint64_t startTime, uint64_t currentTime, VariableData startData);
    QuestData(game::Quest* quest, uint64_t startTime, uint64_t currentTime);
    QuestData(game::Quest* quest, uint64_t startTime);

    bool IsValidRecord() const { return StartData.IsValidRecord(); }

    // The quest asset; looked up by name once (an empty name or a missing asset gives null).
    game::Quest* Quest() const;
    void SetQuest(game::Quest* quest);

    // Each over the attached variable's record now; 0 without a quest.
    float Progress() const;
    float Value() const;
    float StartValue() const;
    float EndValue() const;
    bool IsCompleted() const { return Progress() >= 1.0f; }
    // False without a counted lifetime; else the time left (0 or more) in ticks.
    bool TryGetRemainingTime(engine::WallClock::Ticks& time) const;

  private:
    VariableData Current() const;
    mutable engine::Ref<game::Quest> _quest;
    mutable bool _looked = false;
};

}  // namespace game
