// The survival round: SurvivalModeGame runs a timed round in the House while
// SurvivalModeSearcher characters patrol and hunt the pet; SurvivalModeTimer counts the
// round down and pays diamonds and coins at fixed moments. A catch or the count's end
// shows the round's completion panel; its replay control loads the round again.
#pragma once
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/input/joystick.h"
#include "engine/nav/agent.h"
#include "engine/ui/graphic.h"

namespace tw::game {

class SurvivalModeTimer;
class SurvivalModeSearcher;

// Settings: "Timer", "SearchStateImage", "HeartbeatAudio", "GameMusic", "easyJoystick",
// "JumpButton", "HitButton", "CompletePanel", "CompleteText", "StartControl" (optional:
// the start control, hidden once the round starts). State: "NumCoins", "NumDiamonds",
// "Started". Static "Instance".
class SurvivalModeGame : public Behaviour {
    TW_TYPE(SurvivalModeGame, Behaviour)
public:
    static Ref<SurvivalModeGame> Instance;

    Ref<SurvivalModeTimer> Timer;
    Ref<GameObject> SearchStateImage;
    Ref<AudioSource> HeartbeatAudio;
    Ref<AudioSource> GameMusic;
    Ref<OnScreenJoystick> easyJoystick;
    Ref<GameObject> JumpButton;
    Ref<GameObject> HitButton;
    Ref<GameObject> CompletePanel;
    Ref<Text> CompleteText;
    int NumCoins = 0;
    int NumDiamonds = 0;
    Ref<GameObject> StartControl;
    bool Started = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void StartGame();         // the start control: once a round
    void PetCaught();         // a searcher reached the pet
    void EndGameByTimeout();  // the countdown's end
    void ReloadGame();        // the replay control: the House again, a fresh round
    void CheckReward(int secondsLeft);
    void ShowAddMoney(const std::string& moneyText);
    void ShowNearby(bool nearby);
    void PauseGame();
    void HideControllers();
    void ShowControllers();
    void ShowCompleteInfo();

    static void ResetStatics();

private:
    void Warn(const std::string& what);
};

// Settings: "timerLabel" (Text), "secondsLeft" (180; below 1 is logged and replaced).
class SurvivalModeTimer : public Behaviour {
    TW_TYPE(SurvivalModeTimer, Behaviour)
public:
    static constexpr int kDefaultSeconds = 180;
    Ref<Text> timerLabel;
    int secondsLeft = kDefaultSeconds;

    void Awake() override;
    void StartTimer();  // shows the time at once (paying nothing), then ticks every second
    void StopTimer();
    std::string TimeLeft() const;  // "m:ss"
    void UpdateTimer();
    void UpdaterTimerText();
    void TimerDone();

private:
    void ShowTime(bool pay);
    bool warnedLabel_ = false;
};

enum class SearchMode { Patrol = 0, Following = 1, Caught = 2 };

// Settings: "PatrolWaypoints", "StoppingDistance" (0.5), "FoundPetDistance" (5),
// "FoundPetViewAngle" (40), "CaughtPetDistance" (5), "FoundPetNavMeshSpeed" (6),
// "NormalNavMeshSpeed" (4). State: "CurrentDistToPet", "CurrentAngleToPet",
// "CurrentSearchMode", "CurrentTarget", "navMeshAgent", "Searching".
class SurvivalModeSearcher : public Behaviour {
    TW_TYPE(SurvivalModeSearcher, Behaviour)
public:
    std::vector<Ref<GameObject>> PatrolWaypoints;
    float StoppingDistance = 0.5f;
    float FoundPetDistance = 5.0f;
    float FoundPetViewAngle = 40.0f;
    float CaughtPetDistance = 5.0f;
    float FoundPetNavMeshSpeed = 6.0f;
    float NormalNavMeshSpeed = 4.0f;
    float CurrentDistToPet = 0.0f;
    float CurrentAngleToPet = 0.0f;
    SearchMode CurrentSearchMode = SearchMode::Patrol;
    Ref<GameObject> CurrentTarget;
    Ref<NavMeshAgent> navMeshAgent;
    bool Searching = false;

    void StartSearch();
    void CancelSearching();  // freezes it: no checks, agent and animator off
    void PatrolRandom(bool newPoint);
    void FindPet();
    void CheckSearchMode();  // every 0.5 s while searching

private:
    GameObject* Pet() const;
    bool warnedNoPoints_ = false;
    bool warnedNoAgent_ = false;
    bool warnedNoPet_ = false;
};

}  // namespace tw::game
