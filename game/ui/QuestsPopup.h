// The quests popup: a daily and a weekly section. Each section hands out a fresh random selection
// of its pool when its saved timer has run out (checked when the popup opens and at every change
// of the held quests), then shows its quests in a fixed set of views: the name, a progress bar,
// the reward and, once complete, a collect button that pays and removes the quest.
//
// Saved keys: "Meta.QuestsRefushTime.Daily", "Meta.QuestsRefushTime.Weekly" (the section timers).
// A refresh pays the completed quests it drops (they were earned) and draws from a generator
// seeded by the clock, so players do not all get the same quests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/meta/DailyReward.h"
#include "game/meta/Quests.h"
#include "game/ui/Popup.h"

namespace game {

class QuestsSectionHeader : public engine::Behaviour {
  public:
    SS_CLASS(QuestsSectionHeader, engine::Behaviour)
    SS_FIELDS(_time, _sectionHeaderTextFormat)
    engine::Ref<engine::Text> _time;
    std::string _sectionHeaderTextFormat = "{0}:{1}";

    // The timer's remaining time as whole hours and the minutes past them (0 once run out).
    void SectionUpdate(const RealTimeTimer& timer, bool isAnyQuestReceived);
};

class QuestProgressBar : public engine::Behaviour {
  public:
    SS_CLASS(QuestProgressBar, engine::Behaviour)
    SS_FIELDS(_progressText, _progressTextFormat, _completedText, _completed, _filling)
    engine::Ref<engine::Text> _progressText;
    std::string _progressTextFormat = "{0}/{1}";
    std::string _completedText = "Collect!";
    engine::Ref<engine::SceneObject> _completed;
    engine::Ref<engine::Image> _filling;

    // Fill current / target in 0 … 1 (a target of 0 or less counts as reached).
    void UpdateView(int currentValue, int targetValue);
};

class RewardPresentor : public engine::Behaviour {
  public:
    SS_CLASS(RewardPresentor, engine::Behaviour)
    SS_FIELDS(_countText, _currencyIcon, _countTextFormat)
    engine::Ref<engine::Text> _countText;
    engine::Ref<engine::Image> _currencyIcon;
    std::string _countTextFormat = "x{0}";

    void UpdateView(IReward* reward);
};

class QuestPresentor : public engine::Behaviour {
  public:
    SS_CLASS(QuestPresentor, engine::Behaviour)
    SS_FIELDS(_headerText, _icon, _progressBar, pricePresentor)
    SS_METHODS(EarnRewardButton)
    engine::Ref<engine::Text> _headerText;
    engine::Ref<engine::Image> _icon;
    engine::Ref<QuestProgressBar> _progressBar;
    engine::Ref<RewardPresentor> pricePresentor;

    void UpdateView(const QuestData& data);
    // Collects the shown quest when it is complete (its coins fly to the counter).
    void EarnRewardButton();
    const QuestData* Data() const;

  private:
    const QuestData* _data = nullptr;
    std::string _name;
};

class QuestsSection : public engine::Behaviour {
  public:
    SS_CLASS(QuestsSection, engine::Behaviour)
    SS_FIELDS(_header, _questPresentors)
    engine::Ref<QuestsSectionHeader> _header;
    std::vector<engine::Ref<QuestPresentor>> _questPresentors;

    void Init(const std::string& timerKey, const QuestsConfig::QuestsTypeInfo* info);
    void UpdateData();
    // A new selection when the timer has run out (a timer never saved has).
    void RequestToResetQuests();
    void UpdateQuests();
    RealTimeTimer* Timer() const { return _timer.get(); }
    // The held quests of this section's pool, in held order.
    const std::vector<const QuestData*>& Shown() const { return _shown; }

  protected:
    void WhenDisabled() override;
    void WhenDestroyed() override;

  private:
    std::unique_ptr<RealTimeTimer> _timer;
    const QuestsConfig::QuestsTypeInfo* _info = nullptr;
    std::vector<const QuestData*> _shown;
    bool _subscribed = false;
};

class QuestsPopup : public Popup {
  public:
    SS_CLASS(QuestsPopup, Popup)
    SS_FIELDS(_dailySecton, _weeklySecton)
    static constexpr const char* PREFS_KEY_DAILY = "Meta.QuestsRefushTime.Daily";
    static constexpr const char* PREFS_KEY_WEEKLY = "Meta.QuestsRefushTime.Weekly";

    engine::Ref<QuestsSection> _dailySecton;
    engine::Ref<QuestsSection> _weeklySecton;

    // A held quest of either pool is complete and waits to be collected.
    static bool AnyCollectable();

  protected:
    void OnAwake() override;
    void OnStart() override {}
};

// A few coin sprites fly from a point to the start popup's coin counter (the count itself changes
// at once, when the reward is paid).
class CoinFlight {
  public:
    static void Launch(engine::UiRect* from, int amount);
    // Flights now in the air (tests).
    static int InFlight();
};

void RegisterQuestsPopupTypes();

}  // namespace game
