// The quests the player holds, their configuration and the object that ages them.
//
// Index
//   QuestsConfig     the daily and weekly pools, the tick interval, the folder of the quest assets
//   QuestManager     the held quests (saved under "Quests.Count" and "Quests." + index), GiveQuest,
//                    Tick, RemoveQuest, Collect, and their events
//   QuestsUpdater    created once at start-up when quests are on; kept across scene loads; ticks
//                    the manager every UpdateQuestsTime seconds of game time
//
// Saved records edited by hand read as the nearest sound state, with a warning naming the key: a
// count below 0 reads as 0, a missing or unreadable record or one naming no quest asset is skipped,
// a start in the far future reads as now. The store is written again only by the next change.
// A completed quest is never lost: when its lifetime runs out or its section refreshes before the
// player collects it, its reward is paid then, together with its removal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "game/core/config/ObjectConfig.h"
#include "game/meta/QuestData.h"

namespace game {

class QuestsConfig : public ObjectConfig<QuestsConfig> {
  public:
    SS_CLASS(QuestsConfig, ObjectConfig<QuestsConfig>)
    SS_FIELDS(DailyQuests, WeeklyQuests, UpdateQuestsTime, ScriptablesResourcesPath)

    class QuestsTypeInfo : public engine::Reflectable {
      public:
        SS_CLASS(QuestsTypeInfo, engine::Reflectable)
        SS_FIELDS(Quests, RefusedTimeSeconds, AddedQuestCount)
        std::vector<engine::Ref<Quest>> Quests;
        // 1 … 4294967295 s; 0 … 4294967295 quests (checked at load).
        int64_t RefusedTimeSeconds = 86400;
        int64_t AddedQuestCount = 0;
        bool Contains(const Quest* q) const;
    };

    QuestsTypeInfo DailyQuests;
    QuestsTypeInfo WeeklyQuests;
    float UpdateQuestsTime = 0.9f;
    std::string ScriptablesResourcesPath = "Quests";

    // Empty or repeated pool entries, an entry in both pools, periods or counts out of range and
    // an interval that is not a positive number fail the load (file and field).
    void OnLoaded() override;
    // The configuration, or null (logged once) when it is missing or broken.
    static QuestsConfig* Current();
};

class QuestManager {
  public:
    static constexpr const char* QUESTS_COUNT_KEY = "Quests.Count";
    static constexpr const char* QUESTS_KEY = "Quests.";
    // More saved records than this are not read (a count edited by hand).
    static constexpr int kMaxSavedQuests = 256;

    // Loaded from the store at the first access (and again for a newly opened store).
    static std::vector<QuestData>& QuestsData();
    static void SetQuestsData(std::vector<QuestData> data);
    static void LoadQuests();
    // Throws std::invalid_argument "quest is null".
    static void GiveQuest(Quest* quest);
    static void Tick(float dt);
    // False (nothing changes) when the record is not held.
    static bool RemoveQuest(const QuestData& data);
    // A completed quest pays its reward and leaves the list in one group of saves, so a process
    // killed half way pays it once or not at all. False when it is not completed or not held.
    static bool Collect(const QuestData& data);
    static void SaveQuestsData();
    // Takes the quest's reward and logs it ("quest 'Name' pays 40 coins (why)").
    static void PayReward(const QuestData& data, const char* why);
    static std::string KeyOf(size_t index) { return QUESTS_KEY + std::to_string(index); }

    static inline bool IsAutoSave = true;
    static inline engine::Event<const QuestData&> QuestReceived;
    static inline engine::Event<const QuestData&, int> QuestRemoved;
    static inline engine::Event<const QuestData&, int> CompletionTimeOut;
    static inline engine::Event<> AnyQuestDataChanged;

  private:
    static void RemoveAt(size_t index);
};

class QuestsUpdater : public engine::Behaviour {
  public:
    SS_CLASS(QuestsUpdater, engine::Behaviour)
    SS_FIELDS()

    // Once per process start: with quests on, the "Quests Updater" object kept across scene loads.
    static void CreateUpdater();
    static QuestsUpdater* Instance() { return _instance.Get(); }
    static QuestsConfig* Config() { return QuestsConfig::Current(); }

  protected:
    void WhenCreated() override;
    void WhenEnabled() override;
    void WhenDestroyed() override;

  private:
    engine::Routine TickLoop();
    static inline engine::Ref<QuestsUpdater> _instance;
    double _previousTime = 0;
};

}  // namespace game
