/*
 * Measures quests against tracked variables, and ages, pays and saves the ones the player holds.
 * The updater's loop calls QuestManager::Tick, which loads each record's ticks into the lifetime
 * object of its quest asset, advances it, copies the time back and drops what has run out. The
 * held list is read from the saves on first use and is tied to the preferences generation. Records
 * are saved by position, so after a removal the count and the remaining records are written again.
 */
#include "game/meta/Quests.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Preferences.h"
#include "game/meta/DailyReward.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {

using Ticks = engine::WallClock::Ticks;

// 0 fails, 1 and 4294967295 pass. The 64-bit parameter lets 4294967296 reach the test instead of
// wrapping to 0.
void CheckSeconds(const AssetPlace& at, std::string_view field, int64_t value) {
    if (value < 1 || value > UINT32_MAX)
        at.At(field).Fail(fmt::format("{} is {}: it must be 1 … {} seconds", field, value, UINT32_MAX));
}

}  // namespace

// Completion types -----------------------------------------------------------------------------
void ICompleteType::CheckValues(const AssetPlace& at) const {
    const float t = TargetScore();
    // NaN <= 0 is false, so without the isfinite test a NaN target would pass and spoil every
    // division by it.
    if (!std::isfinite(t) || t <= 0)
        at.At("_targetScore").Fail(fmt::format("_targetScore is {}: it must be a number above 0", t));
}

float GetScore::Value(const VariableData& startData, const VariableData& currentData) const {
    // The difference since the quest was handed out: an AddValue of 120 then and 150 now gives 30.
    return IsPositiveOrNegative ? currentData.AddValue() - startData.AddValue()
                                : currentData.ReducedValue() - startData.ReducedValue();
}

float MaxScore::StartValue(const VariableData& startData, const VariableData&) const {
    return _isAttachedToStartScore ? startData.MaxValue() : 0.0f;
}

float MaxScore::Value(const VariableData& startData, const VariableData& currentData) const {
    // With a starting maximum of 50, a current one of 65 and a target of 20, the attached form
    // gives 15 (progress 0.75); the other form gives 65 and is already complete.
    return currentData.MaxValue() - StartValue(startData, currentData);
}

// Lifetimes ------------------------------------------------------------------------------------
void CountedLifeTime::CheckValues(const AssetPlace& at) const {
    CheckSeconds(at, "Seconds", Seconds);
}

void InGameTime::Tick(float dt) {
    // A NaN step would stay in _time for good, so only finite positive steps are added.
    if (std::isfinite(dt) && dt > 0) _time += dt;
    const float whole = std::floor(_time);
    if (whole >= 1) {
        // Only whole seconds become ticks: 0.4 carried plus a step of 0.9 makes 1.3, which adds
        // one second and carries 0.3. The carried part is not in the saved record.
        CurrentTicks += static_cast<Ticks>(whole) * engine::WallClock::kTicksPerSecond;
        _time -= whole;
    }
}

// Quest ----------------------------------------------------------------------------------------
void Quest::OnLoaded() {
    CheckValues(AssetPlace::Of(this, "Quests/" + Name()));
}

void Quest::CheckValues(const AssetPlace& at) const {
    // Each empty test must stand before the dereference that follows it; this counts on Fail not
    // returning.
    if (!CompletionType) at.At("CompletionType").Fail("CompletionType is empty: the quest measures nothing");
    CompletionType->CheckValues(at.At("CompletionType"));
    if (AttachedVariable.Key.empty())
        at.At("AttachedVariable").At("Key").Fail("Key is empty: the quest follows no variable");
    if (!Reward) at.At("Reward").Fail("Reward is empty: the quest pays nothing");
    Reward->CheckValues(at.At("Reward"));
    // A quest without a LifeTime is accepted: Counted() is then null and Tick never ages it.
    if (LifeTime) LifeTime->CheckValues(at.At("LifeTime"));
}

// Record ---------------------------------------------------------------------------------------
QuestData::QuestData(game::Quest* quest, uint64_t startTime, uint64_t currentTime, VariableData startData)
    : ScriptableName(quest ? quest->Name() : std::string()),
      StartData(std::move(startData)),
      StartTime(startTime),
      Time(currentTime) {
    // The asset is already at hand, so Quest() will not look it up by name.
    SetQuest(quest);
}

// Without given start data, the variable as it is at this moment becomes the baseline that later
// progress is measured from.
QuestData::QuestData(game::Quest* quest, uint64_t startTime, uint64_t currentTime)
    : QuestData(quest, startTime, currentTime, quest ? quest->AttachedVariable.GetData() : VariableData()) {}

QuestData::QuestData(game::Quest* quest, uint64_t startTime) : QuestData(quest, startTime, startTime) {}

void QuestData::SetQuest(game::Quest* quest) {
    _quest.Reset(quest);
    _looked = true;
}

game::Quest* QuestData::Quest() const {
    if (!_looked) {
        // Set before the attempt, so a name that does not load is tried and logged once, not at
        // each call of Progress or Value.
        _looked = true;
        // The name comes from a saved record, so it is checked before it becomes part of a
        // resource path.
        if (!ScriptableName.empty() && engine::Resources::NameProblem(ScriptableName).empty()) {
            const QuestsConfig* c = QuestsConfig::Current();
            const std::string folder = c ? c->ScriptablesResourcesPath : std::string("Quests");
            try {
                _quest.Reset(engine::Resources::Load<game::Quest>(folder + "/" + ScriptableName));
            } catch (const std::exception& e) {
                SS_LOG_WARN("quest '{}' does not load: {}", ScriptableName, e.what());
            }
        }
    }
    return _quest.Get();
}

VariableData QuestData::Current() const {
    game::Quest* q = Quest();
    return q ? q->AttachedVariable.GetData() : VariableData();
}

float QuestData::Progress() const {
    game::Quest* q = Quest();
    if (!q || !q->CompletionType) return 0;
    const float p = q->CompletionType->Progress(StartData, Current());
    // An infinite ratio would pass the >= 1 test of IsCompleted and let the quest be paid; it
    // reads as 0 instead.
    return std::isfinite(p) ? p : 0.0f;
}

float QuestData::Value() const {
    game::Quest* q = Quest();
    return q && q->CompletionType ? q->CompletionType->Value(StartData, Current()) : 0.0f;
}

float QuestData::StartValue() const {
    game::Quest* q = Quest();
    return q && q->CompletionType ? q->CompletionType->StartValue(StartData, Current()) : 0.0f;
}

float QuestData::EndValue() const {
    game::Quest* q = Quest();
    // For an attached MaxScore that starts at 50 with a target of 20 this is 70, while Value()
    // counts from the start and completes at 20.
    return q && q->CompletionType ? StartValue() + q->CompletionType->TargetScore() : 0.0f;
}

bool QuestData::TryGetRemainingTime(Ticks& time) const {
    game::Quest* q = Quest();
    const CountedLifeTime* life = q ? q->Counted() : nullptr;
    if (!life) return false;
    // Taken from the record, because the asset's lifetime object holds whichever ticks were loaded
    // last. The comparison comes first since the subtraction is unsigned. Of 86400 s with 100 s
    // elapsed, 86300 s remain, in ticks.
    const Ticks elapsed = Time > StartTime ? static_cast<Ticks>(Time - StartTime) : 0;
    time = std::max<Ticks>(0, life->SecondsInTicks() - elapsed);
    return true;
}

// Configuration --------------------------------------------------------------------------------
bool QuestsConfig::QuestsTypeInfo::Contains(const Quest* q) const {
    return q && std::any_of(Quests.begin(), Quests.end(), [q](const auto& r) { return r.Get() == q; });
}

void QuestsConfig::OnLoaded() {
    const AssetPlace at = AssetPlace::Of(this, "Configs/QuestsConfig");
    if (!std::isfinite(UpdateQuestsTime) || UpdateQuestsTime <= 0)
        at.At("UpdateQuestsTime")
            .Fail(fmt::format("UpdateQuestsTime is {}: it must be a number of seconds above 0",
                              UpdateQuestsTime));
    if (ScriptablesResourcesPath.empty())
        at.At("ScriptablesResourcesPath")
            .Fail("ScriptablesResourcesPath is empty: quests could not be found again");
    // Each pool is paired with the other one, so the same loop body can also look for quests
    // listed in both.
    for (const auto& [name, info, other] : {std::tuple{"DailyQuests", &DailyQuests, &WeeklyQuests},
                                            std::tuple{"WeeklyQuests", &WeeklyQuests, &DailyQuests}}) {
        const AssetPlace pool = at.At(name);
        CheckSeconds(pool, "RefusedTimeSeconds", info->RefusedTimeSeconds);
        if (info->AddedQuestCount < 0 || info->AddedQuestCount > UINT32_MAX)
            pool.At("AddedQuestCount")
                .Fail(fmt::format("AddedQuestCount is {}: it must be 0 … {}", info->AddedQuestCount,
                                  UINT32_MAX));
        for (size_t i = 0; i < info->Quests.size(); ++i) {
            const Quest* q = info->Quests[i].Get();
            const AssetPlace entry = pool.At("Quests").At(i);
            if (!q) entry.Fail("the entry names no quest");
            // A held record finds its section by its quest: one quest in two places would be
            // dropped by either section's refresh.
            for (size_t j = 0; j < i; ++j)
                if (info->Quests[j].Get() == q)
                    entry.Fail(fmt::format("quest '{}' is also entry {}", q->Name(), j));
            if (other->Contains(q))
                entry.Fail(fmt::format("quest '{}' is in both DailyQuests and WeeklyQuests", q->Name()));
            // A saved record holds only the quest's name, so a name that Quest() would refuse to
            // look up is refused here already.
            if (q->Name().empty() || !engine::Resources::NameProblem(q->Name()).empty())
                entry.Fail("the quest has no name a saved record could find it by");
        }
    }
}

QuestsConfig* QuestsConfig::Current() {
    try {
        return Instance();
    } catch (const std::exception& e) {
        // The message is logged once per run, but each call asks Instance() again. Callers must
        // cope with null; QuestData::Quest then uses the folder "Quests".
        static bool told = false;
        if (!told) SS_LOG_ERROR("quests off: {}", e.what());
        told = true;
        return nullptr;
    }
}

// Manager --------------------------------------------------------------------------------------
namespace {

struct HeldQuests {
    // The starting value is meant to match no real generation, so the first call of Held() takes
    // the reset path.
    uint64_t generation = ~uint64_t{0};
    bool loaded = false;
    std::vector<QuestData> list;
    std::vector<size_t> toRemove;
};

HeldQuests& Held() {
    static HeldQuests h;
    const uint64_t g = engine::Preferences::Generation();
    if (h.generation != g) {
        h.generation = g;
        // A new generation makes the cached list stale. It is emptied here and read again by the
        // next QuestsData(), so references to records taken earlier no longer hold.
        h.loaded = false;
        h.list.clear();
        h.toRemove.reserve(10);
    }
    return h;
}

// Copies a record's ticks into its quest's lifetime (the lifetime object belongs to the asset).
CountedLifeTime* LifeOf(const QuestData& d) {
    Quest* q = d.Quest();
    CountedLifeTime* life = q ? q->Counted() : nullptr;
    if (life) {
        // Records of the same quest share one lifetime object, so the ticks have to be loaded
        // again before each use.
        life->StartTicks = static_cast<Ticks>(d.StartTime);
        life->CurrentTicks = static_cast<Ticks>(d.Time);
    }
    return life;
}

}  // namespace

std::vector<QuestData>& QuestManager::QuestsData() {
    HeldQuests& h = Held();
    if (!h.loaded) LoadQuests();
    return h.list;
}

void QuestManager::SetQuestsData(std::vector<QuestData> data) {
    HeldQuests& h = Held();
    h.list = std::move(data);
    h.loaded = true;
}

void QuestManager::LoadQuests() {
    HeldQuests& h = Held();
    // Marked first, so a load that throws is not repeated until the generation changes or
    // SetQuestsData replaces the list.
    h.loaded = true;
    int count = SaveSystem::Load<int32_t>(QUESTS_COUNT_KEY, 0);
    if (count < 0) {
        WarnBadSavedValue(QUESTS_COUNT_KEY, count, 0);
        count = 0;
    } else if (count > kMaxSavedQuests) {
        // The cap bounds the loop below when the saved count is absurdly large.
        WarnBadSavedValue(QUESTS_COUNT_KEY, count, kMaxSavedQuests);
        count = kMaxSavedQuests;
    }
    h.list.clear();
    h.list.reserve(static_cast<size_t>(count));
    const Ticks now = engine::WallClock::Now();
    for (int i = 0; i < count; ++i) {
        const std::string key = KeyOf(static_cast<size_t>(i));
        // A skipped record leaves no hole in the list: if the second of three is missing, two are
        // held, and the next full save writes them at positions 0 and 1 with a count of 2.
        if (!SaveSystem::HasKey(key)) {
            SS_LOG_WARN("saved quest '{}' is missing ({} counts {}); skipped", key, QUESTS_COUNT_KEY, count);
            continue;
        }
        QuestData d = SaveSystem::Load(key, QuestData());
        if (d.ScriptableName.empty()) {
            SS_LOG_WARN("saved quest '{}' is unreadable or names no quest; skipped", key);
            continue;
        }
        Quest* q = d.Quest();
        if (!q) {
            SS_LOG_WARN("saved quest '{}' names quest '{}', which is not in the game; skipped", key,
                        d.ScriptableName);
            continue;
        }
        if (CountedLifeTime* life = q->Counted()) {
            // A start later than now plus the lifetime: the clock went back or the record was
            // edited. Waiting for that moment would hold the quest for years; it starts again now.
            const Ticks start = static_cast<Ticks>(std::min<uint64_t>(d.StartTime, INT64_MAX));
            // Only RealTime starts at a clock time; InGameTime starts at 0. With a lifetime of
            // 86400 s, a start one hour ahead is kept and counts as 0 elapsed, while one two days
            // ahead is moved to now.
            if (start > now && start - now > life->SecondsInTicks() && dynamic_cast<RealTime*>(life)) {
                SS_LOG_WARN("saved quest '{}' starts {} s in the future; read as now", key,
                            (start - now) / engine::WallClock::kTicksPerSecond);
                d.StartTime = d.Time = static_cast<uint64_t>(now);
            }
            // The saved ticks are unsigned; capped first, a value of 2^63 or more does not turn
            // negative in the cast.
            life->StartTicks = static_cast<Ticks>(std::min<uint64_t>(d.StartTime, INT64_MAX));
            life->CurrentTicks = static_cast<Ticks>(std::min<uint64_t>(d.Time, INT64_MAX));
        }
        h.list.push_back(std::move(d));
    }
}

void QuestManager::GiveQuest(Quest* quest) {
    if (!quest) throw std::invalid_argument("quest is null");
    std::vector<QuestData>& list = QuestsData();
    Ticks t = 0;
    if (CountedLifeTime* life = quest->Counted()) {
        // The current time for RealTime, 0 for InGameTime. Without a counted lifetime, t stays 0
        // and is not used for ageing.
        t = life->InitStartTime();
        if (t < 0) t = 0;
        life->StartTicks = life->CurrentTicks = t;
    }
    list.emplace_back(quest, static_cast<uint64_t>(t));
    {
        SaveScope scope;
        // Earlier records keep their positions, so the count and the new record are enough. They
        // are grouped because a count without its record would be read as a missing quest. This
        // save does not depend on IsAutoSave.
        SaveSystem::Save<int32_t>(QUESTS_COUNT_KEY, static_cast<int32_t>(list.size()));
        SaveSystem::Save(KeyOf(list.size() - 1), list.back());
    }
    QuestReceived.Invoke(list.back());
    AnyQuestDataChanged.Invoke();
}

void QuestManager::Tick(float dt) {
    HeldQuests& h = Held();
    std::vector<QuestData>& list = QuestsData();
    // Removal waits until the loop is over: erasing inside it would shift the records still to be
    // visited.
    h.toRemove.clear();
    for (size_t i = 0; i < list.size(); ++i) {
        QuestData& d = list[i];
        CountedLifeTime* life = LifeOf(d);
        if (!life) continue;  // no lifetime or Infinity: it stays until collected or refreshed
        life->Tick(dt);
        d.Time = static_cast<uint64_t>(std::max<Ticks>(0, life->CurrentTicks));
        if (life->Progress() >= 1.0f) {
            h.toRemove.push_back(i);
            // The record is still in the list here, so the index given to listeners matches it.
            CompletionTimeOut.Invoke(d, static_cast<int>(i));
        }
    }
    if (!h.toRemove.empty()) {
        // Groups the payments with the save of the shortened list, so that with IsAutoSave on a
        // paid quest does not come back after a restart.
        SaveScope scope;
        // From the back, so removing one does not move the others.
        for (auto it = h.toRemove.rbegin(); it != h.toRemove.rend(); ++it) {
            const QuestData& d = list[*it];
            if (d.IsCompleted() && d.Quest() && d.Quest()->Reward)
                PayReward(d, "ran out completed but not collected");
            // This bypasses RemoveAt, so QuestRemoved does not run; listeners learn of a quest
            // that ran out from CompletionTimeOut.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(*it));
        }
        if (IsAutoSave) SaveQuestsData();
    } else if (IsAutoSave) {
        // Saved even when nothing ran out, since the ticks have moved: an InGameTime quest has no
        // clock to recover its age from.
        SaveQuestsData();
    }
    AnyQuestDataChanged.Invoke();
}

void QuestManager::RemoveAt(size_t index) {
    std::vector<QuestData>& list = QuestsData();
    // Listeners of QuestRemoved get a copy while the record is still held; AnyQuestDataChanged
    // runs once it is gone.
    const QuestData copy = list[index];
    QuestRemoved.Invoke(copy, static_cast<int>(index));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    AnyQuestDataChanged.Invoke();
    if (IsAutoSave) SaveQuestsData();
}

bool QuestManager::RemoveQuest(const QuestData& data) {
    std::vector<QuestData>& list = QuestsData();
    for (size_t i = 0; i < list.size(); ++i)
        if (&list[i] == &data) {
            RemoveAt(i);
            return true;
        }
    SS_LOG_WARN("quest '{}' to remove is not held", data.ScriptableName);
    return false;
}

bool QuestManager::Collect(const QuestData& data) {
    // The record is matched by address, so data must be a reference into QuestsData(); a copy is
    // not found and gives false.
    std::vector<QuestData>& list = QuestsData();
    size_t index = list.size();
    for (size_t i = 0; i < list.size(); ++i)
        if (&list[i] == &data) index = i;
    if (index == list.size() || !data.IsCompleted()) return false;
    Quest* q = data.Quest();
    if (!q || !q->Reward) return false;
    SaveScope scope;
    // Payment comes before removal because data refers to the list element itself, and erasing it
    // would put the next record in its place.
    PayReward(data, "collected");
    RemoveAt(index);
    if (!IsAutoSave) SaveQuestsData();  // the payment and the removal land together
    return true;
}

void QuestManager::PayReward(const QuestData& data, const char* why) {
    Quest* q = data.Quest();
    if (!q || !q->Reward) return;
    // The cast serves the log line alone; each kind of reward is paid by the same TakeReward
    // below.
    if (const auto* c = dynamic_cast<const CurrencyReward*>(q->Reward.Get()))
        SS_LOG_INFO("quest '{}' pays {} {} ({})", data.ScriptableName, c->Count,
                    c->Сurrency ? c->Сurrency->Name() : std::string("coins"), why);
    else
        SS_LOG_INFO("quest '{}' pays its reward ({})", data.ScriptableName, why);
    q->Reward->TakeReward();
}

void QuestManager::SaveQuestsData() {
    const std::vector<QuestData>& list = QuestsData();
    SaveScope scope;
    SaveSystem::Save<int32_t>(QUESTS_COUNT_KEY, static_cast<int32_t>(list.size()));
    // All positions are written because a removal moves the later records down by one. A key left
    // beyond the count is not read by LoadQuests.
    for (size_t i = 0; i < list.size(); ++i) SaveSystem::Save(KeyOf(i), list[i]);
}

// Updater --------------------------------------------------------------------------------------
void QuestsUpdater::CreateUpdater() {
    if (_instance.Get()) return;  // once per run
    if (!MetaGameConfig::Current().EnableQuests()) return;
    try {
        // Instance() is asked directly, not through Current(), so missing configurations give a
        // warning here instead of the "quests off" error.
        if (!QuestsConfig::Instance()) return;
    } catch (const std::exception& e) {
        // A scene of its own may come without the game's configurations.
        SS_LOG_WARN("no quests in this run: {}", e.what());
        return;
    }
    engine::SceneObject* go = engine::SceneObject::Create("Quests Updater");
    go->AddComponent<QuestsUpdater>();
    // Kept across scene loads, so held quests go on ageing when the scene changes.
    engine::SceneLoader::KeepAcrossLoads(go);
}

void QuestsUpdater::WhenCreated() {
    _instance.Reset(this);
}

void QuestsUpdater::WhenDestroyed() {
    // An older updater being destroyed must not clear the reference to a newer one.
    if (_instance.Get() == this) _instance.Reset();
}

void QuestsUpdater::WhenEnabled() {
    StartRoutine(TickLoop());
}

engine::Routine QuestsUpdater::TickLoop() {
    for (;;) {
        // Read again each round, with 0.9 s as the fallback when there is no configuration.
        const QuestsConfig* c = Config();
        co_await engine::WaitSeconds(c ? c->UpdateQuestsTime : 0.9f);
        const double now = engine::Time::TimeSinceStart();
        // The step is the measured time, not the requested wait: a 0.9 s wait that ends after 1.02
        // s counts as 1.02. Subtracting as double before narrowing keeps small steps exact late in
        // a long run.
        const float dt = static_cast<float>(now - _previousTime);
        _previousTime = now;
        QuestManager::Tick(dt);
    }
}

void RegisterQuestTypes() {
    // ICompleteType, ILifeTime and CountedLifeTime have pure virtual methods and cannot be
    // created, so just the concrete types are listed.
    engine::RegisterType<GetScore>();
    engine::RegisterType<MaxScore>();
    engine::RegisterType<Infinity>();
    engine::RegisterType<RealTime>();
    engine::RegisterType<InGameTime>();
    engine::RegisterType<Quest>();
    engine::RegisterType<QuestsConfig>();
    engine::RegisterType<QuestsUpdater>();
}

}  // namespace game
