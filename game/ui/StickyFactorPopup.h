// The daily reward popup: one view per day of the series, the collected days ticked, today's day
// highlighted, the time to the next reward, and one button that collects or closes.
//
// Saved keys: "Meta.Daily.Timer" (the period's timer record), "Meta.Daily.CanTake" (1 while a reward
// waits), "Meta.Daily.LEarnCount" (the number of days of the current cycle already collected).
// A new period begins only when something asks (the start popup, CanShow, the popup itself).
// Collecting pays the product of the day shown, marks the day and clears the flag in one group of
// saves: a process killed half way keeps either all of it or none, so no day pays twice.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/meta/DailyReward.h"
#include "game/ui/Popup.h"

namespace game {

class DailyRewardView : public engine::Behaviour {
  public:
    SS_CLASS(DailyRewardView, engine::Behaviour)
    SS_FIELDS(_dayText, _dayTextFormat, _header, _earnedToggle, _todayToggle)

    engine::Ref<engine::Text> _dayText;
    std::string _dayTextFormat = "day {0}";
    engine::Ref<engine::Text> _header;               // what the day pays
    engine::Ref<engine::SceneObject> _earnedToggle;  // the tick, shown once collected
    engine::Ref<engine::SceneObject> _todayToggle;   // the highlight of the day to collect next

    void UpdateView(IReward* reward, int dayIndex, bool isEarned, bool isToday = false);
    IReward* Reward() const { return _reward; }
    bool IsEarned() const { return _isEarned; }
    bool IsToday() const { return _isToday; }

  private:
    IReward* _reward = nullptr;
    bool _isEarned = false;
    bool _isToday = false;
};

class StickyFactorPopup : public Popup {
  public:
    SS_CLASS(StickyFactorPopup, Popup)
    SS_FIELDS(_dailyRewardViews, _collectText, _collectTextBg, _canCollectColor, _collectedColor,
              _canCollectText, _collectedText, _timerText, _config)
    SS_METHODS(CollectButton)

    static constexpr const char* PREFS_TIMER_KEY = "Meta.Daily.Timer";
    static constexpr const char* PREFS_CAN_EARN_KEY = "Meta.Daily.CanTake";
    static constexpr const char* PREFS_LAST_EARN_COUNT_KEY = "Meta.Daily.LEarnCount";

    std::vector<engine::Ref<DailyRewardView>> _dailyRewardViews;
    engine::Ref<engine::Text> _collectText;
    engine::Ref<engine::Image> _collectTextBg;
    engine::Color _canCollectColor{1, 0.92f, 0.016f, 1};
    engine::Color _collectedColor{1, 1, 1, 1};
    std::string _canCollectText = "collect!";
    std::string _collectedText = "close";
    engine::Ref<engine::Text> _timerText;  // "next reward in hh:mm:ss" (optional)
    engine::Ref<StickyFactorConfig> _config;

    // The saved flag, read once per opened store and cached; setting it saves 1 or 0.
    static bool CanEarn();
    static void SetCanEarn(bool value);
    static bool CanShow();
    // Begins a new period when the daily timer has run out: a reward waits, the timer restarts
    // from now, and a finished cycle of days starts again at day 1.
    static void RequestToResetBlocker();
    // Days of the current cycle already collected ("Meta.Daily.LEarnCount", read as 0 … days).
    static int EarnedDays();
    static RealTimeTimer* Timer();
    static StickyFactorConfig* Config();

    void CollectButton();
    // Pays today's day once; false when nothing waits.
    bool EarnReward();
    void UpdateViews();
    void UpdateButton();
    void UpdateTimerText();
    // "hh:mm:ss" of a span in seconds (0 for negative spans).
    static std::string FormatRemaining(double seconds);

  protected:
    void OnAwake() override;
    void OnStart() override;
    void WhenEnabled() override;
    void EachFrame() override;

  private:
    int _shownSecond = -1;
};

void RegisterStickyFactorTypes();

}  // namespace game
