/*
 * Fills the quests popup and keeps it in step with the quests held by QuestManager. OnAwake hands
 * each section its timer key and pool; the section then refreshes its selection if the timer ran
 * out, collects the held quests of its pool and passes them to its views.
 * QuestManager::AnyQuestDataChanged brings every later change back through the same UpdateData.
 * Sections and views keep raw pointers into the manager's list, so these must be renewed or
 * checked again after the list changes. Collecting a currency reward also sends coin sprites to
 * the start popup's counter.
 */
#include "game/ui/QuestsPopup.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/WallClock.h"
#include "game/persistence/SaveSystem.h"
#include "game/ui/GamePopups.h"

namespace game {

namespace {

// The arguments are passed on as lvalues, not forwarded, so they are still intact for the second
// call. The fallback must itself be valid, since an error from it is not caught here.
std::string FormatOr(const std::string& format, const std::string& fallback, auto&&... args) {
    try {
        return fmt::format(fmt::runtime(format), args...);
    } catch (const fmt::format_error&) {
        return fmt::format(fmt::runtime(fallback), args...);  // a format the designer mistyped
    }
}

}  // namespace

// Header ---------------------------------------------------------------------------------------
void QuestsSectionHeader::SectionUpdate(const RealTimeTimer& timer, bool) {
    engine::Text* t = _time.Get();
    if (!t) return;
    const auto r =
        std::max<engine::WallClock::Ticks>(0, timer.RemainingTime()) / engine::WallClock::kTicksPerSecond;
    // Whole seconds split by integer division: 7384 gives 7384 / 3600 = 2 hours and 123 % 60 = 3
    // minutes, shown as "2:3" by the default format, without zero padding.
    t->SetText(FormatOr(_sectionHeaderTextFormat, "{0}:{1}", r / 3600, r / 60 % 60));
}

// Progress bar ---------------------------------------------------------------------------------
void QuestProgressBar::UpdateView(int current, int target) {
    const bool done = current >= target;
    if (engine::SceneObject* c = _completed.Get(); c && c->ActiveSelf() != done) c->SetActive(done);
    if (engine::Text* t = _progressText.Get())
        t->SetText(done ? _completedText : FormatOr(_progressTextFormat, "{0}/{1}", current, target));
    // The division is done in double, so 3 of 4 fills 0.75 rather than 0. The check on target
    // keeps a zero from being divided by.
    if (engine::Image* f = _filling.Get())
        f->SetFillAmount(target > 0
                             ? static_cast<float>(std::clamp(static_cast<double>(current) / target, 0.0, 1.0))
                             : 1.0f);
}

// Reward ---------------------------------------------------------------------------------------
void RewardPresentor::UpdateView(IReward* reward) {
    auto* c = dynamic_cast<CurrencyReward*>(reward);
    if (!c) return;
    if (engine::Text* t = _countText.Get()) t->SetText(FormatOr(_countTextFormat, "x{0}", c->Count));
    if (engine::Image* i = _currencyIcon.Get(); i && c->Сurrency && c->Сurrency->ShopIcon)
        i->SetSprite(c->Сurrency->ShopIcon.Get());
}

// Quest view -----------------------------------------------------------------------------------
const QuestData* QuestPresentor::Data() const {
    // The record lives in the manager's list: it is used only while it is still that quest.
    for (const QuestData& d : QuestManager::QuestsData())
        if (&d == _data && d.ScriptableName == _name) return _data;
    // The stored pointer is only compared, not followed, until it matches a live record. The name
    // check catches a different quest that has moved to the same address after a removal.
    return nullptr;
}

void QuestPresentor::UpdateView(const QuestData& data) {
    _data = &data;
    _name = data.ScriptableName;
    Quest* q = data.Quest();
    if (engine::Text* t = _headerText.Get()) t->SetText(q ? q->HeaderName : data.ScriptableName);
    if (QuestProgressBar* bar = _progressBar.Get()) {
        // Floored, never below 0 (a variable edited by hand), and safe for any float.
        auto whole = [](float v) {
            // 4.9 becomes 4, so a count is not shown before it is fully reached. The cap of 2.0e9
            // stays below the largest 32-bit int, which keeps the cast defined.
            return std::isfinite(v) ? static_cast<int>(std::clamp(std::floor(v), 0.0f, 2.0e9f)) : 0;
        };
        bar->UpdateView(whole(data.Value()), whole(data.EndValue()));
    }
    if (RewardPresentor* r = pricePresentor.Get()) r->UpdateView(q ? q->Reward.Get() : nullptr);
}

void QuestPresentor::EarnRewardButton() {
    const QuestData* d = Data();
    if (!d || d->Progress() < 1.0f) return;
    Quest* q = d->Quest();
    const auto* coins = q ? dynamic_cast<const CurrencyReward*>(q->Reward.Get()) : nullptr;
    // Read before Collect, because d points into the list that collecting changes.
    const int amount = coins ? coins->Count : 0;
    engine::UiRect* from = engine::UiRect::Of(GetSceneObject());
    if (QuestManager::Collect(*d) && amount > 0) CoinFlight::Launch(from, amount);
}

// Section --------------------------------------------------------------------------------------
void QuestsSection::Init(const std::string& timerKey, const QuestsConfig::QuestsTypeInfo* info) {
    // Kept as a bare pointer into the config, which must therefore outlive the section.
    _info = info;
    _timer = std::make_unique<RealTimeTimer>(timerKey,
                                             info ? static_cast<uint32_t>(info->RefusedTimeSeconds) : 86400u);
    _shown.reserve(_questPresentors.size() + 4);
    // Runs before subscribing, so the removals and gifts of a first refresh do not call back into
    // this section; UpdateData refills the views itself afterwards.
    UpdateData();
    // The flag keeps a second Init from adding the same handler twice.
    if (!_subscribed) QuestManager::AnyQuestDataChanged.Add(this, &QuestsSection::UpdateData);
    _subscribed = true;
}

void QuestsSection::WhenDisabled() {
    // WhenDestroyed comes here too, possibly after a disable; the flag makes the second pass do
    // nothing.
    if (_subscribed) QuestManager::AnyQuestDataChanged.Remove(this, &QuestsSection::UpdateData);
    _subscribed = false;
}

void QuestsSection::WhenDestroyed() {
    WhenDisabled();
}

void QuestsSection::UpdateData() {
    if (!_info || !_timer) return;
    // The order matters: the refresh changes the held quests and the timer, which the two steps
    // below then read.
    RequestToResetQuests();
    UpdateQuests();
    if (QuestsSectionHeader* h = _header.Get()) h->SectionUpdate(*_timer, !_shown.empty());
}

void QuestsSection::RequestToResetQuests() {
    if (!_info || !_timer || !_timer->IsTimeOut()) return;
    // The timer first: the changes below announce themselves and come back here.
    _timer->ResetTimerToNow();
    std::vector<QuestData>& held = QuestManager::QuestsData();
    for (;;) {
        // Searched from the start each round, since a removal invalidates the iterator and its
        // listeners run in between.
        auto it = std::find_if(held.begin(), held.end(),
                               [this](const QuestData& d) { return _info->Contains(d.Quest()); });
        if (it == held.end()) break;
        if (it->IsCompleted() && it->Quest()->Reward) {
            // Earned but not collected: paid with its removal rather than lost.
            SaveScope scope;
            // Payment comes first, as it needs the record that RemoveQuest takes away.
            QuestManager::PayReward(*it, "completed but not collected before its section refreshed");
            QuestManager::RemoveQuest(*it);
        } else {
            QuestManager::RemoveQuest(*it);
        }
    }
    size_t count = static_cast<size_t>(_info->AddedQuestCount);
    if (_info->Quests.size() < count) {
        // The message says the quest array is shorter than the number of quests to add. Asking for
        // 5 from a pool of 3 gives 3, which keeps pool[i] below in range.
        SS_LOG_WARN("массив квестов меньше чем количество добавляемых квестов");
        count = _info->Quests.size();
    }
    std::vector<Quest*> pool;
    pool.reserve(_info->Quests.size());
    for (const auto& q : _info->Quests) pool.push_back(q.Get());
    // Seeded by the clock, not by the run's fixed seed: every player gets a draw of their own, and
    // a headless run on its fixed clock still repeats.
    std::mt19937_64 rng(static_cast<uint64_t>(engine::WallClock::Now()));
    // Fisher-Yates shuffle: each round fixes the last open place, and the pick may be that place
    // itself, so every order is equally likely. The first count entries are then a draw without
    // repeating a pool position.
    for (size_t n = pool.size(); n >= 2; --n) {
        std::uniform_int_distribution<size_t> pick(0, n - 1);
        std::swap(pool[n - 1], pool[pick(rng)]);
    }
    for (size_t i = 0; i < count; ++i)
        if (pool[i]) QuestManager::GiveQuest(pool[i]);
}

void QuestsSection::UpdateQuests() {
    // The pointers hold only until the manager's list changes, so they are rebuilt from scratch on
    // each call.
    _shown.clear();
    if (_info)
        for (const QuestData& d : QuestManager::QuestsData())
            if (_info->Contains(d.Quest())) _shown.push_back(&d);
    // Quests and views are paired by index: with 3 quests and 5 views, views 0 to 2 are filled and
    // 3 and 4 hidden. Quests beyond the last view stay in _shown without being displayed.
    for (size_t i = 0; i < _questPresentors.size(); ++i) {
        QuestPresentor* v = _questPresentors[i].Get();
        if (!v) continue;
        engine::SceneObject* go = v->GetSceneObject();
        if (i < _shown.size()) {
            if (!go->ActiveSelf()) go->SetActive(true);
            v->UpdateView(*_shown[i]);
        } else if (go->ActiveSelf()) {
            go->SetActive(false);
        }
    }
}

// Popup ----------------------------------------------------------------------------------------
void QuestsPopup::OnAwake() {
    QuestsConfig* c = QuestsConfig::Current();
    if (!c) return;
    if (QuestsSection* s = _dailySecton.Get()) s->Init(PREFS_KEY_DAILY, &c->DailyQuests);
    if (QuestsSection* s = _weeklySecton.Get()) s->Init(PREFS_KEY_WEEKLY, &c->WeeklyQuests);
}

bool QuestsPopup::AnyCollectable() {
    const QuestsConfig* c = QuestsConfig::Current();
    if (!c) return false;
    // Completed quests outside both pools are not counted, as no section would show them.
    for (const QuestData& d : QuestManager::QuestsData())
        if ((c->DailyQuests.Contains(d.Quest()) || c->WeeklyQuests.Contains(d.Quest())) && d.IsCompleted())
            return true;
    return false;
}

// Coins in flight ------------------------------------------------------------------------------
namespace {
std::vector<engine::Ref<engine::SceneObject>>& Flying() {
    static std::vector<engine::Ref<engine::SceneObject>> coins;
    // Landed coins are dropped at each access, so the list needs no removal step when a coin is
    // destroyed.
    std::erase_if(coins, [](const auto& c) { return !c.Get(); });
    return coins;
}
}  // namespace

int CoinFlight::InFlight() {
    return static_cast<int>(Flying().size());
}

void CoinFlight::Launch(engine::UiRect* from, int amount) {
    StartGamePopup* start = StartGamePopup::Instance();
    engine::UiRect* to = start ? start->_coinsTarget.Get() : nullptr;
    engine::Transform* layer = start ? start->GetTransform()->Parent() : nullptr;
    engine::UiRect* layerRect = layer ? engine::UiRect::Of(layer->GetSceneObject()) : nullptr;
    if (!from || !to || !layerRect) return;  // no counter on screen: the count alone changes
    from->EnsureLayout();
    to->EnsureLayout();
    // Both ends are converted to the layer's space, because the coins are created as its children.
    const engine::Vector2 a = layerRect->WorldToLocal(from->WorldRect().Center());
    const engine::Vector2 b = layerRect->WorldToLocal(to->WorldRect().Center());
    engine::Texture* sprite = engine::Resources::Load<engine::Texture>("UI/Circle");
    // The number of sprites only hints at the amount: 50 gives 2, raised to 3; 100 gives 5; 500
    // gives 25, cut to 6.
    const int coins = std::clamp(amount / 20, 3, 6);
    for (int i = 0; i < coins; ++i) {
        engine::SceneObject* go = engine::SceneObject::Create("FlyingCoin", layer);
        auto* r = go->AddComponent<engine::UiRect>();
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        r->SetSizeDelta({64, 64});
        auto* img = go->AddComponent<engine::Image>();
        img->SetSprite(sprite);
        img->SetColor(engine::Color(1.0f, 0.79f, 0.235f, 1.0f));
        // Keeps a coin from catching taps meant for the buttons beneath it.
        img->SetRaycastTarget(false);
        // Spread around the button, then an arc up to the counter, one after another.
        const float angle = static_cast<float>(i) * 2.399f;
        // Neighbouring coins are 2.399 radians, about 137 degrees, apart on a circle of radius 40,
        // so they do not start on top of each other.
        const engine::Vector2 start_ = a + engine::Vector2(std::cos(angle), std::sin(angle)) * 40.0f;
        // Placed now because later coins wait for their delay before the tween moves them.
        r->SetAnchoredPosition(start_);
        Flying().emplace_back(go);
        engine::Ref<engine::SceneObject> self(go);
        // The sine term is 0 at the start, 120 halfway and about 0 at the end, so the coin still
        // lands on b. Coin i starts 0.07 * i seconds late: the sixth leaves at 0.35 and lands at
        // 0.90. The lambda holds r as a raw pointer, so it must not run once the coin is
        // destroyed.
        engine::Tween::Float(
            0, 1, 0.55f,
            [r, start_, b](float t) {
                const engine::Vector2 p = start_ + (b - start_) * t;
                r->SetAnchoredPosition(p + engine::Vector2(0, std::sin(t * 3.14159f) * 120.0f));
            },
            go)
            .SetDelay(0.07f * static_cast<float>(i))
            .SetEase(engine::Ease::InQuad)
            .SetUpdate(engine::TweenUpdate::Realtime)
            .OnComplete([self] {
                if (engine::SceneObject* o = self.Get()) engine::Object::Destroy(o);
            });
    }
}

// CoinFlight is absent because it has only static functions and no SS_CLASS.
void RegisterQuestsPopupTypes() {
    engine::RegisterType<QuestsSectionHeader>();
    engine::RegisterType<QuestProgressBar>();
    engine::RegisterType<RewardPresentor>();
    engine::RegisterType<QuestPresentor>();
    engine::RegisterType<QuestsSection>();
    engine::RegisterType<QuestsPopup>();
}

}  // namespace game
