/*
 * Runs a cycle of daily rewards from three saved things: a flag that says a reward waits, a count
 * of collected days and a period timer. RequestToResetBlocker raises the flag once the timer has
 * run out; EarnReward lowers it, advances the count and buys the day's product, then the views are
 * redrawn from the flag and the count. The static functions share one cached state, dropped when
 * the preferences store changes its generation. CanEarn reads the flag without looking at the
 * timer, so a reset has to be requested first for a new period to be noticed.
 */
#include "game/ui/StickyFactorPopup.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/Preferences.h"
#include "game/persistence/SaveSystem.h"

namespace game {

namespace {

// The cached flag and timer belong to one opened store: a new store (a restart of the game in a
// test, a wiped store) reads them again.
struct DailyState {
    // The largest value stands for no store seen yet, so the first call of State finds a
    // difference and takes over the real generation.
    uint64_t generation = ~uint64_t{0};
    // Empty means not read yet, which is different from a flag read as false.
    std::optional<bool> canEarn;
    std::unique_ptr<RealTimeTimer> timer;
};

// Every access goes through here, so a change of store is noticed at the next call. The old timer
// is destroyed then, so a pointer got from Timer() must not be kept across such a change.
DailyState& State() {
    static DailyState s;
    const uint64_t g = engine::Preferences::Generation();
    if (s.generation != g) {
        s = DailyState{};
        s.generation = g;
    }
    return s;
}

// A currency reward is shown as its bare amount, another reward by its display name, and a null
// one as an empty text.
std::string RewardText(IReward* r) {
    if (auto* c = dynamic_cast<CurrencyReward*>(r)) return fmt::format("{}", c->Count);
    return r ? std::string(r->DisplayName()) : std::string();
}

}  // namespace

// View -----------------------------------------------------------------------------------------
void DailyRewardView::UpdateView(IReward* reward, int dayIndex, bool isEarned, bool isToday) {
    _reward = reward;
    _isEarned = isEarned;
    _isToday = isToday;
    if (engine::Text* t = _dayText.Get()) {
        std::string label;
        // The format is a field, so it can only be checked at run time, and a bad one throws. Days
        // count from 0 in code and from 1 on screen: index 0 with "day {0}" gives "day 1".
        try {
            label = fmt::format(fmt::runtime(_dayTextFormat), dayIndex + 1);
        } catch (const fmt::format_error&) {
            label = fmt::format("day {}", dayIndex + 1);  // a format the designer mistyped
        }
        t->SetText(label);
    }
    if (engine::Text* h = _header.Get()) h->SetText(RewardText(reward));
    if (engine::SceneObject* e = _earnedToggle.Get()) e->SetActive(isEarned);
    if (engine::SceneObject* d = _todayToggle.Get()) d->SetActive(isToday);
}

// Shared state -----------------------------------------------------------------------------------
StickyFactorConfig* StickyFactorPopup::Config() {
    // An exception from the config becomes null, which callers have to check. The static flag
    // limits the log to one line, as a failing config may be asked for again on later calls.
    try {
        return StickyFactorConfig::Instance();
    } catch (const std::exception& e) {
        static bool told = false;
        if (!told) SS_LOG_ERROR("daily reward off: {}", e.what());
        told = true;
        return nullptr;
    }
}

// The period is read from the config once, when the timer is made; without a config it is 86400
// seconds, one day.
RealTimeTimer* StickyFactorPopup::Timer() {
    DailyState& s = State();
    if (!s.timer) {
        StickyFactorConfig* c = Config();
        s.timer = std::make_unique<RealTimeTimer>(PREFS_TIMER_KEY, c ? c->PeriodSeconds() : 86400u);
    }
    return s.timer.get();
}

// A store without the key reads as 1, so a new player has a reward waiting at once.
bool StickyFactorPopup::CanEarn() {
    DailyState& s = State();
    if (!s.canEarn) s.canEarn = SaveSystem::Load<int32_t>(PREFS_CAN_EARN_KEY, 1) == 1;
    return *s.canEarn;
}

void StickyFactorPopup::SetCanEarn(bool value) {
    SaveSystem::Save<int32_t>(PREFS_CAN_EARN_KEY, value ? 1 : 0);
    State().canEarn = value;
}

// The limits apply to the result only and the saved number stays as it is: with 7 days, a saved 9
// reads as 7 and a saved -2 as 0. Without a config there are 0 days, so the result is 0.
int StickyFactorPopup::EarnedDays() {
    StickyFactorConfig* c = Config();
    const int days = c ? static_cast<int>(c->DayCount()) : 0;
    const int saved = SaveSystem::Load<int32_t>(PREFS_LAST_EARN_COUNT_KEY, 0);
    if (saved < 0 || saved > days) {
        SS_LOG_WARN("saved day count '{}' is {}: read as {}", PREFS_LAST_EARN_COUNT_KEY, saved,
                    saved < 0 ? 0 : days);
        return saved < 0 ? 0 : days;
    }
    return saved;
}

void StickyFactorPopup::RequestToResetBlocker() {
    StickyFactorConfig* c = Config();
    if (!c) return;
    RealTimeTimer* t = Timer();
    if (!t->IsTimeOut()) return;
    SaveScope scope;
    SetCanEarn(true);
    // The new period counts from now and the flag holds a single reward, so an absence of several
    // periods leaves one reward waiting, not several.
    t->ResetTimerToNow();
    // The count goes back to 0 here and not on collecting, so the last day stays ticked until the
    // next period. A count below the number of days is kept, however long the player was away.
    if (EarnedDays() >= static_cast<int>(c->DayCount()))
        SaveSystem::Save<int32_t>(PREFS_LAST_EARN_COUNT_KEY, 0);
}

bool StickyFactorPopup::CanShow() {
    RequestToResetBlocker();
    return Config() && CanEarn();
}

// Popup ----------------------------------------------------------------------------------------
void StickyFactorPopup::OnAwake() {
    if (!_config) _config.Reset(Config());
}

void StickyFactorPopup::OnStart() {
    RequestToResetBlocker();
    UpdateViews();
}

void StickyFactorPopup::WhenEnabled() {
    RequestToResetBlocker();
}

void StickyFactorPopup::EachFrame() {
    UpdateTimerText();
}

// A successful collection leaves the popup open to show the new tick; the next press finds the
// flag lowered and closes it. A reward that could not be paid closes the popup too.
void StickyFactorPopup::CollectButton() {
    if (CanEarn() && EarnReward()) return;
    Close();
}

bool StickyFactorPopup::EarnReward() {
    StickyFactorConfig* c = _config ? _config.Get() : Config();
    if (!c || !CanEarn()) return false;
    const int days = static_cast<int>(c->DayCount());
    int day = EarnedDays();
    if (day >= days) day = 0;  // a cycle finished within a period (edited saves): start again
    game::Product& product = c->Rewards->Products[static_cast<size_t>(day)];
    // Asked before anything is saved, so after a refusal the flag and the day are unchanged and
    // the reward still waits.
    if (!product.CanBuy()) {
        SS_LOG_WARN("daily reward of day {} cannot be bought now; nothing paid", day + 1);
        return false;
    }
    {
        // The flag, the day and the payment land together.
        SaveScope scope;
        SetCanEarn(false);
        SaveSystem::Save<int32_t>(PREFS_LAST_EARN_COUNT_KEY, day + 1);
        product.TryBuy();
    }
    SS_LOG_INFO("daily reward of day {} collected", day + 1);
    UpdateViews();
    return true;
}

void StickyFactorPopup::UpdateViews() {
    StickyFactorConfig* c = _config ? _config.Get() : Config();
    if (c) {
        // With 7 days and 2 collected, a waiting reward highlights index 2. Collecting it makes
        // the count 3 and lowers the flag, so count - 1 keeps the highlight on index 2. The limit
        // of days - 1 holds it on the last day when the count is full.
        const int count = EarnedDays();
        const bool waits = CanEarn();
        const int days = static_cast<int>(c->DayCount());
        // Today is the day a waiting reward pays, or the day just collected.
        const int today = waits ? std::min(count, days - 1) : count - 1;
        const auto& products = c->Rewards->Products;
        // Bounded by both lengths: views beyond the last day are left untouched, and days without
        // a view are only logged below.
        for (size_t i = 0; i < products.size() && i < _dailyRewardViews.size(); ++i)
            if (DailyRewardView* v = _dailyRewardViews[i].Get()) {
                const int di = static_cast<int>(i);
                v->UpdateView(products[i].Reward(), di, di < count, di == today);
            }
        if (_dailyRewardViews.size() < products.size())
            SS_LOG_WARN("daily reward popup has {} day views for {} days", _dailyRewardViews.size(),
                        products.size());
    }
    UpdateButton();
    UpdateTimerText();
}

void StickyFactorPopup::UpdateButton() {
    const bool can = CanEarn();
    if (engine::Text* t = _collectText.Get()) t->SetText(can ? _canCollectText : _collectedText);
    if (engine::Image* bg = _collectTextBg.Get()) bg->SetColor(can ? _canCollectColor : _collectedColor);
}

// Fractions of a second are dropped and hours do not wrap at 24: 90061.9 seconds give "25:01:01".
std::string StickyFactorPopup::FormatRemaining(double seconds) {
    const long long s = seconds > 0 ? static_cast<long long>(seconds) : 0;
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, s / 60 % 60, s % 60);
}

void StickyFactorPopup::UpdateTimerText() {
    engine::Text* t = _timerText.Get();
    if (!t) return;
    if (CanEarn()) {
        // -2 marks the ready text as already set. The initial -1 matches neither this mark nor a
        // countdown second, which is at least 0, so the first call sets the text in both cases.
        if (_shownSecond != -2) t->SetText("Your reward is ready!");
        _shownSecond = -2;
        return;
    }
    const double left = Timer()->RemainingSeconds();
    const int second = left > 0 ? static_cast<int>(left) : 0;
    if (second == _shownSecond) return;  // the text changes once a second
    _shownSecond = second;
    t->SetText("Next reward in " + FormatRemaining(left));
}

void RegisterStickyFactorTypes() {
    engine::RegisterType<DailyRewardView>();
    engine::RegisterType<StickyFactorPopup>();
}

}  // namespace game
