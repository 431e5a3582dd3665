// The hourly chest of the menu: it fills over a fixed play time (optionally only while
// the app is open), then pays a random amount of coins, or diamonds one draw in four,
// into the wallet. The wait survives pauses and restarts through "TIMER_REWARD" (seconds
// waited) and "LASTSAVEDTIME" (when they were stored, "yyyy/MM/dd HH:mm:ss").
#pragma once
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"

namespace tw::game {

// Settings: the fields below as the scene names them. Inspectable: "time", "TimerOn".
class HourlyReward : public Behaviour {
    TW_TYPE(HourlyReward, Behaviour)
public:
    static constexpr const char* EXCITED = "excited";
    static constexpr const char* IDLE = "idle";
    static constexpr const char* CLICKED = "clicked";
    static constexpr const char* TIMER_KEY = "TIMER_REWARD";
    static constexpr const char* LASTSAVEDTIME = "LASTSAVEDTIME";

    bool reward4ScreenOn = false;
    float rewardTimeInMinutes = 1;
    Ref<Image> progressBar;
    Ref<Animator> chestAnimMain, chestAnimPage;
    Ref<Button> claimRewardBtn;
    Ref<GameObject> chestUIDialog, coinAnim, confettiParticle;
    Ref<Image> RewardImage;
    Ref<Text> RewardNameText;
    Ref<GameObject> UnlockText;
    int RewardAmount = 0;
    Ref<Text> timerText, displayTimerText;
    std::string textTime;
    float time = 0;
    bool _timerOn = false;
    std::string CoinSprite = "UI/Icons/Coins", DiamondSprite;
    std::vector<int> Coins, Diamonds;

    // The chest of the scene (found on first use; empty when there is none).
    static HourlyReward* Instance();

    bool TimerOn() const { return _timerOn; }
    void SetTimerOn(bool on);  // the claim button is interactable exactly when the timer is off
    float timeAvailable();     // T in seconds
    void ClaimPlayerReward();
    // Pays only while the chest is ready (the button and the "clicked" clip's event both
    // run it), restarts the wait, and saves the payout with the reset wait.
    void RewardUser();
    void ShowHideDialog(bool state);
    static std::string UppercaseFirst(const std::string& s);
    // "HH:MM:SS" of the whole seconds left (truncated).
    static std::string TimerText(float secondsLeft);

    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    void StoreWait();
    void LoadWait();
    void Animate();
    bool warnedTime_ = false;
};

// On the chest of the dialog: the "clicked" clip's events call these.
class AnimEndEvent : public Behaviour {
    TW_TYPE(AnimEndEvent, Behaviour)
public:
    void EndAnim();
    void RewardUser();
};

}  // namespace tw::game
