/*
 * Runs one timed chase round. StartGame sets off a one-second countdown and the searchers'
 * half-second checks, and those repeating calls carry the round on: a tick may pay through
 * CheckReward, and a check moves a searcher between patrolling, chasing and catching. The round
 * closes by PetCaught or, at zero, by EndGameByTimeout; both show the totals and take the controls
 * away. Timer and searchers reach the round through the static Instance, which may be empty, so
 * they test it first.
 */
#include "game/survival/survival_mode.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/nav/nav_mesh.h"
#include "engine/services/analytics.h"
#include "engine/services/format.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/level/game.h"
#include "game/level/time_trial.h"
#include "game/state/run_state.h"
#include "game/state/wallet.h"

namespace tw::game {

Ref<SurvivalModeGame> SurvivalModeGame::Instance;

namespace {
// The lambda runs while statics are initialised, just to register the handler; its result only
// gives the constant a value. The handler empties Instance when the world is reset.
const bool kReset = [] {
    World::AddResetHandler([] { SurvivalModeGame::ResetStatics(); });
    return true;
}();

// A floating reward text starts 400 units left of its parent and rises to 600 in 2 s.
constexpr float kMoneyTextX = -400.0f;
constexpr float kMoneyTextRise = 600.0f;
constexpr float kMoneyTextSeconds = 2.0f;
constexpr int kCoinReward = 250;

bool SurvivalRun() { return gRunState.gameType == GameTypeMode::Survival; }

// Waypoint arrival and the viewing angle are measured on the ground plane, ignoring height. The
// catch and notice distances keep the height.
Vec3 Flat(Vec3 v) { return {v.x, 0.0f, v.z}; }
}  // namespace

TW_REGISTER_ENUM(SearchMode, {{"Patrol", 0}, {"Following", 1}, {"Caught", 2}});

// ---------------------------------------------------------------- SurvivalModeGame

TW_REGISTER(SurvivalModeGame) {
    t.Static("Instance", &SurvivalModeGame::Instance);
    t.Field("Timer", &SurvivalModeGame::Timer);
    t.Field("SearchStateImage", &SurvivalModeGame::SearchStateImage);
    t.Field("HeartbeatAudio", &SurvivalModeGame::HeartbeatAudio);
    t.Field("GameMusic", &SurvivalModeGame::GameMusic);
    t.Field("easyJoystick", &SurvivalModeGame::easyJoystick);
    t.Field("JumpButton", &SurvivalModeGame::JumpButton);
    t.Field("HitButton", &SurvivalModeGame::HitButton);
    t.Field("CompletePanel", &SurvivalModeGame::CompletePanel);
    t.Field("CompleteText", &SurvivalModeGame::CompleteText);
    t.Field("StartControl", &SurvivalModeGame::StartControl);
    t.State("NumCoins", &SurvivalModeGame::NumCoins);
    t.State("NumDiamonds", &SurvivalModeGame::NumDiamonds);
    t.State("Started", &SurvivalModeGame::Started);
    t.Op("StartGame", &SurvivalModeGame::StartGame);
    t.Op("PetCaught", &SurvivalModeGame::PetCaught);
    t.Op("EndGameByTimeout", &SurvivalModeGame::EndGameByTimeout);
    t.Op("ReloadGame", &SurvivalModeGame::ReloadGame);
    t.Op("CheckReward", &SurvivalModeGame::CheckReward);
    t.Op("ShowAddMoney", &SurvivalModeGame::ShowAddMoney);
    t.Op("ShowNearby", &SurvivalModeGame::ShowNearby);
    t.Op("PauseGame", &SurvivalModeGame::PauseGame);
    t.Op("HideControllers", &SurvivalModeGame::HideControllers);
    t.Op("ShowControllers", &SurvivalModeGame::ShowControllers);
    t.Op("ShowCompleteInfo", &SurvivalModeGame::ShowCompleteInfo);
}

void SurvivalModeGame::ResetStatics() { Instance.Reset(); }

void SurvivalModeGame::Awake() {
    Instance = Ref<SurvivalModeGame>(this);
    // Free roam in the same scene: nothing below the round wakes (no walkable-surface
    // bake, no searchers); the round's object goes at the end of the frame.
    if (!SurvivalRun()) {
        GetGameObject().SetActive(false);
        Destroy(&GetGameObject());
    }
}

void SurvivalModeGame::OnDestroy() {
    // A newer round may already have set Instance, so a round clears it only while it still holds
    // itself.
    if (Instance.Get() == this) Instance.Reset();
}

void SurvivalModeGame::Warn(const std::string& what) { Log::Warning("SurvivalModeGame: " + what); }

void SurvivalModeGame::Start() {
    if (!SurvivalRun()) {
        Destroy(&GetGameObject());
        return;
    }
    Analytics::CustomEvent("level", {{"name", "Survival_Game"}});
    HideControllers();
    Invoke("PauseGame", 1.0f);
    if (GameObject* p = CompletePanel.Get())
        p->SetActive(false);
    else
        Warn("no CompletePanel");
}

void SurvivalModeGame::StartGame() {
    // Started is not cleared when a round ends, so another call cannot restart this round; a new
    // one needs the scene loaded again.
    if (Started) {
        Log::Info("SurvivalModeGame StartGame: the round is already running");
        return;
    }
    Started = true;
    // The set-up's delayed pause would hide the controls of a round started in its first second.
    CancelInvoke("PauseGame");
    if (GameObject* s = StartControl.Get()) s->SetActive(false);
    Time::SetTimeScale(1.0f);
    if (SurvivalModeTimer* t = Timer.Get())
        t->StartTimer();
    else
        Warn("no Timer; the round has no countdown");
    ShowControllers();
    for (SurvivalModeSearcher* s : World::Get().FindAll<SurvivalModeSearcher>()) s->StartSearch();
}

void SurvivalModeGame::PetCaught() {
    Log::Info("pet caught");
    // The searchers stop first, the one that made the catch included, so their checks do not
    // report it again. Stopping the timer after the panel is filled is fine, since that leaves
    // secondsLeft unchanged.
    for (SurvivalModeSearcher* s : World::Get().FindAll<SurvivalModeSearcher>()) s->CancelSearching();
    ShowCompleteInfo();
    if (SurvivalModeTimer* t = Timer.Get()) t->StopTimer();
    PauseGame();
}

void SurvivalModeGame::EndGameByTimeout() {
    ShowCompleteInfo();
    PauseGame();
}

void SurvivalModeGame::ReloadGame() {
    if (Game* g = Game::Instance.Get()) {
        g->LoadLevel("Game", false);
        return;
    }
    Warn("ReloadGame: no level controller; loading Game directly");
    SceneManager::LoadScene("Game");
}

// Gets each new count above zero. Both divisions can hold at once: 60 pays a diamond and 250
// coins. The starting 180 pays nothing. Below it, 150 down to 30 gives 5 diamonds, 160 down to 20
// gives 8 times 250 coins, and the last second adds 5 diamonds, so a full default round counts 10
// diamonds and 2000 coins.
void SurvivalModeGame::CheckReward(int s) {
    if (s == SurvivalModeTimer::kDefaultSeconds) return;
    // Null without a level controller or when its manager is of another type. NumDiamonds and
    // NumCoins rise either way, because they are the round's own tally for ShowCompleteInfo.
    auto* wallet = Game::Instance.Get() ? dynamic_cast<CoinsManager*>(Game::Instance->CoinsManager.Get()) : nullptr;
    auto diamond = [&] {
        if (wallet)
            wallet->AddDiamond(GetTransform().Position(), true);
        else
            Warn("CheckReward: no wallet; the diamond is counted but not paid");
        NumDiamonds += 1;
    };
    if (s % 30 == 0) {
        diamond();
        ShowAddMoney("+1 Diamond");
    }
    if (s % 20 == 0) {
        if (wallet)
            wallet->AddCoins(kCoinReward, true);
        else
            Warn("CheckReward: no wallet; the coins are counted but not paid");
        ShowAddMoney("+" + std::to_string(kCoinReward) + " Coins");
        NumCoins += kCoinReward;
    }
    // These five come without a floating text. 1 is the last count paid, since the tick to 0 goes
    // to TimerDone.
    if (s == 1)
        for (int i = 0; i < 5; ++i) diamond();
}

void SurvivalModeGame::ShowAddMoney(const std::string& moneyText) {
    Game* g = Game::Instance.Get();
    GameObject* prefab = g ? g->ScoreTextPrefab.Get() : nullptr;
    GameObject* parent = g ? g->ScoreTextParent.Get() : nullptr;
    if (!prefab || !parent) {
        Warn("ShowAddMoney: no score text template or parent; \"" + moneyText + "\" is not shown");
        return;
    }
    GameObject* popup = Instantiate(*prefab, &parent->GetTransform());
    popup->SetActive(true);
    // A RectTransform is placed and moved by its anchored position, a plain transform by its local
    // one. The start and the rise below must use the same kind of position.
    auto* rect = dynamic_cast<RectTransform*>(&popup->GetTransform());
    if (rect)
        rect->SetAnchoredPosition({kMoneyTextX, 0.0f});
    else
        popup->GetTransform().SetLocalPosition({kMoneyTextX, 0.0f, 0.0f});
    if (Text* text = popup->GetComponentInChildren<Text>(true)) {
        text->SetText(moneyText);
        // The callbacks outlive this call, so they hold references and look the text or popup up
        // again, in case it has been destroyed meanwhile.
        Ref<Text> ref(text);
        Tween::Value(Ref<Object>(text), 1.0f, 0.0f, 1.0f, [ref](float a) {
            if (Text* t = ref.Get()) t->SetColor({1, 1, 1, a});
        });
    }
    Ref<GameObject> popupRef(popup);
    auto done = [popupRef] {
        if (GameObject* p = popupRef.Get()) Destroy(p);
    };
    if (rect)
        UiTween::MoveTo(*rect, {kMoneyTextX, kMoneyTextRise}, kMoneyTextSeconds).OnComplete(done);
    else
        Tween::MoveLocalY(popup->GetTransform(), kMoneyTextRise, kMoneyTextSeconds).OnComplete(done);
}

// Switches picture, heartbeat and music together. It is one cue for the whole round, so the latest
// call decides, whichever searcher made it. The music drops to an eighth, from 0.2 to 0.025, while
// the heartbeat sounds.
void SurvivalModeGame::ShowNearby(bool nearby) {
    if (GameObject* img = SearchStateImage.Get()) img->SetActive(nearby);
    if (AudioSource* h = HeartbeatAudio.Get()) h->SetMute(!nearby);
    if (AudioSource* m = GameMusic.Get()) m->SetVolume(nearby ? 0.025f : 0.2f);
}

void SurvivalModeGame::PauseGame() {
    HideControllers();
    if (AudioSource* h = HeartbeatAudio.Get()) h->SetMute(true);
}

void SurvivalModeGame::HideControllers() {
    if (OnScreenJoystick* j = easyJoystick.Get()) {
        j->SetEnable(false);
        j->SetActivated(false);
    } else {
        Warn("no easyJoystick");
    }
    if (GameObject* b = JumpButton.Get()) b->SetActive(false);
    if (GameObject* b = HitButton.Get()) b->SetActive(false);
}

void SurvivalModeGame::ShowControllers() {
    if (GameObject* b = JumpButton.Get()) b->SetActive(true);
    if (GameObject* b = HitButton.Get()) b->SetActive(true);
    if (OnScreenJoystick* j = easyJoystick.Get()) {
        j->SetEnable(true);
        j->SetActivated(true);
    }
}

// Reads the timer and the tallies as they stand. A catch at 95 in a default round shows 1:35 left,
// 2 diamonds (from 150 and 120) and 1000 coins (from 160, 140, 120 and 100).
void SurvivalModeGame::ShowCompleteInfo() {
    if (GameObject* p = CompletePanel.Get())
        p->SetActive(true);
    else
        Warn("ShowCompleteInfo: no CompletePanel");
    const std::string left = Timer.Get() ? Timer->TimeLeft() : CountdownText(0);
    const std::string text = Format("{0} Left", left) + "\n" + Format("{0} Diamonds", NumDiamonds) + "\n" +
                             Format("{0} Coins", NumCoins);
    if (Text* t = CompleteText.Get())
        t->SetText(text);
    else
        Warn("ShowCompleteInfo: no CompleteText");
}

// ---------------------------------------------------------------- SurvivalModeTimer

TW_REGISTER(SurvivalModeTimer) {
    t.Field("timerLabel", &SurvivalModeTimer::timerLabel);
    t.Field("secondsLeft", &SurvivalModeTimer::secondsLeft);
    t.Op("StartTimer", &SurvivalModeTimer::StartTimer);
    t.Op("StopTimer", &SurvivalModeTimer::StopTimer);
    t.Op("UpdateTimer", &SurvivalModeTimer::UpdateTimer);
    t.Op("UpdaterTimerText", &SurvivalModeTimer::UpdaterTimerText);
    t.Op("TimerDone", &SurvivalModeTimer::TimerDone);
}

void SurvivalModeTimer::Awake() {
    // A count below 1 would end the round on its first tick, one second after the start.
    if (secondsLeft < 1) {
        Log::Warning(Format("SurvivalModeTimer on {0}: secondsLeft {1} is below 1; using {2}", Name(), secondsLeft,
                            kDefaultSeconds));
        secondsLeft = kDefaultSeconds;
    }
}

std::string SurvivalModeTimer::TimeLeft() const { return CountdownText(secondsLeft); }

void SurvivalModeTimer::StartTimer() {
    // The first showing pays nothing, whatever the count starts at.
    ShowTime(false);
    // Cancelling first keeps a single schedule when StartTimer is called twice; two would count
    // down at double speed. The count goes on from secondsLeft and is not refilled.
    CancelInvoke("UpdateTimer");
    InvokeRepeating("UpdateTimer", 1.0f, 1.0f);
}

void SurvivalModeTimer::StopTimer() { CancelInvoke("UpdateTimer"); }

// Zero is kept away from ShowTime because 0 divides by both 30 and 20, so CheckReward would pay
// once more. From 180 the first tick gives 179 and the 180th ends the round.
void SurvivalModeTimer::UpdateTimer() {
    secondsLeft -= 1;
    if (secondsLeft > 0) {
        UpdaterTimerText();
        return;
    }
    // Without this the count would go on below zero and TimerDone would run again every second.
    CancelInvoke("UpdateTimer");
    TimerDone();
}

void SurvivalModeTimer::UpdaterTimerText() { ShowTime(true); }

void SurvivalModeTimer::ShowTime(bool pay) {
    if (Text* label = timerLabel.Get()) {
        label->SetText(TimeLeft());
        if (secondsLeft <= 10) label->SetColor(Color::Red);
    } else if (!warnedLabel_) {
        warnedLabel_ = true;
        Log::Warning("SurvivalModeTimer on " + Name() + " has no timerLabel; the round counts on unseen");
    }
    if (!pay) return;
    if (SurvivalModeGame* g = SurvivalModeGame::Instance.Get()) g->CheckReward(secondsLeft);
}

void SurvivalModeTimer::TimerDone() {
    if (SurvivalModeGame* g = SurvivalModeGame::Instance.Get())
        g->EndGameByTimeout();
    else
        Log::Warning("SurvivalModeTimer TimerDone: no round to end");
}

// ---------------------------------------------------------------- SurvivalModeSearcher

TW_REGISTER(SurvivalModeSearcher) {
    t.Field("PatrolWaypoints", &SurvivalModeSearcher::PatrolWaypoints);
    t.Field("StoppingDistance", &SurvivalModeSearcher::StoppingDistance);
    t.Field("FoundPetDistance", &SurvivalModeSearcher::FoundPetDistance);
    t.Field("FoundPetViewAngle", &SurvivalModeSearcher::FoundPetViewAngle);
    t.Field("CaughtPetDistance", &SurvivalModeSearcher::CaughtPetDistance);
    t.Field("FoundPetNavMeshSpeed", &SurvivalModeSearcher::FoundPetNavMeshSpeed);
    t.Field("NormalNavMeshSpeed", &SurvivalModeSearcher::NormalNavMeshSpeed);
    t.State("CurrentDistToPet", &SurvivalModeSearcher::CurrentDistToPet);
    t.State("CurrentAngleToPet", &SurvivalModeSearcher::CurrentAngleToPet);
    t.State("CurrentSearchMode", &SurvivalModeSearcher::CurrentSearchMode);
    t.State("CurrentTarget", &SurvivalModeSearcher::CurrentTarget);
    t.State("navMeshAgent", &SurvivalModeSearcher::navMeshAgent);
    t.State("Searching", &SurvivalModeSearcher::Searching);
    t.Op("StartSearch", &SurvivalModeSearcher::StartSearch);
    t.Op("CancelSearching", &SurvivalModeSearcher::CancelSearching);
    t.Op("PatrolRandom", &SurvivalModeSearcher::PatrolRandom);
    t.Op("FindPet", &SurvivalModeSearcher::FindPet);
    t.Op("CheckSearchMode", &SurvivalModeSearcher::CheckSearchMode);
}

GameObject* SurvivalModeSearcher::Pet() const {
    if (Game* g = Game::Instance.Get())
        if (GameObject* p = g->PetPlayer.Get()) return p;
    return nullptr;
}

// Works on a fresh, running or frozen searcher. The agent is found and switched on before it gets
// a speed and a destination, and the old schedule is cancelled so that checks do not double.
void SurvivalModeSearcher::StartSearch() {
    CurrentSearchMode = SearchMode::Patrol;
    navMeshAgent = GetComponent<NavMeshAgent>();
    if (!navMeshAgent.Get()) {
        if (!warnedNoAgent_)
            Log::Warning("SurvivalModeSearcher on " + Name() + " has no NavMeshAgent; it does not search");
        warnedNoAgent_ = true;
        return;
    }
    Searching = true;
    // A searcher frozen by an earlier end walks again.
    navMeshAgent->SetEnabled(true);
    if (Animator* anim = GetGameObject().GetComponentInChildren<Animator>(true)) anim->SetEnabled(true);
    navMeshAgent->SetSpeed(NormalNavMeshSpeed);
    PatrolRandom(true);
    CancelInvoke("CheckSearchMode");
    InvokeRepeating("CheckSearchMode", 0.5f, 0.5f);
}

void SurvivalModeSearcher::CancelSearching() {
    CancelInvoke("CheckSearchMode");
    Searching = false;
    if (NavMeshAgent* a = navMeshAgent.Get()) {
        // The path is dropped while the agent is still enabled, so StartSearch does not begin with
        // the old route.
        a->ResetPath();
        a->SetEnabled(false);
    }
    if (Animator* anim = GetGameObject().GetComponentInChildren<Animator>(true)) anim->SetEnabled(false);
}

void SurvivalModeSearcher::PatrolRandom(bool newPoint) {
    Log::Info("PatrolRandom");
    if (newPoint) {
        if (PatrolWaypoints.empty()) {
            if (!warnedNoPoints_)
                Log::Warning("SurvivalModeSearcher on " + Name() + " has no PatrolWaypoints; it stands and watches");
            warnedNoPoints_ = true;
            // With no target CheckSearchMode sees nothing to reach, so it does not ask for a new
            // point at every check.
            CurrentTarget.Reset();
        } else {
            CurrentTarget = PatrolWaypoints[size_t(Random::Range(0, int(PatrolWaypoints.size())))];
        }
    }
    if (GameObject* target = CurrentTarget.Get())
        if (NavMeshAgent* a = navMeshAgent.Get()) a->SetDestination(target->GetTransform().Position());
    if (SurvivalModeGame* g = SurvivalModeGame::Instance.Get()) g->ShowNearby(false);
}

// Repeated at each check that sees the pet, because the agent is given a position, which goes
// stale as the pet moves. The higher speed lasts until CheckSearchMode or StartSearch sets the
// normal one again.
void SurvivalModeSearcher::FindPet() {
    GameObject* pet = Pet();
    if (!pet) return;
    CurrentTarget = pet;
    if (NavMeshAgent* a = navMeshAgent.Get()) {
        a->SetDestination(pet->GetTransform().Position());
        a->SetSpeed(FoundPetNavMeshSpeed);
    }
    if (SurvivalModeGame* g = SurvivalModeGame::Instance.Get()) g->ShowNearby(true);
}

// Decides in the order caught, seen, patrolling. A catch needs only the distance, with no test of
// walls or viewing angle. A pet within FoundPetDistance must pass both tests to be chased;
// otherwise the mode falls back to Patrol and the last part decides whether a new waypoint is due.
void SurvivalModeSearcher::CheckSearchMode() {
    GameObject* pet = Pet();
    if (!pet) {
        if (!warnedNoPet_) Log::Warning("SurvivalModeSearcher on " + Name() + ": no level controller pet to look for");
        warnedNoPet_ = true;
        return;
    }
    const Vec3 self = GetTransform().Position();
    const Vec3 petAt = pet->GetTransform().Position();
    const float d = glm::length(petAt - self);
    CurrentDistToPet = d;
    CurrentSearchMode = d <= FoundPetDistance ? SearchMode::Following : SearchMode::Patrol;
    if (d <= CaughtPetDistance) {
        CurrentSearchMode = SearchMode::Caught;
        // PetCaught stops this searcher along with the others. Without a round it must stop
        // itself, or the catch would repeat every half second.
        if (SurvivalModeGame* g = SurvivalModeGame::Instance.Get())
            g->PetCaught();
        else
            CancelSearching();
        return;
    }
    if (CurrentSearchMode == SearchMode::Following) {
        NavMeshHit hit;
        // A hit means the straight line over the walkable surface is blocked before the pet, which
        // then counts as out of sight.
        if (NavMesh::Raycast(self, petAt, hit)) {
            CurrentSearchMode = SearchMode::Patrol;
        } else {
            const Vec3 toPet = Flat(petAt - self);
            const Vec3 forward = Flat(GetTransform().Forward());
            float angle = 0.0f;
            // A vector of almost no length cannot be normalised, as with a pet straight above or
            // below. The angle then stays 0, which counts as dead ahead.
            if (glm::length(toPet) > 1e-4f && glm::length(forward) > 1e-4f) {
                // Rounding can push the product of two unit vectors just past 1, where acos gives
                // NaN. A product of 0.8 is about 37 degrees, within the default 40; 0.5 is 60
                // degrees, outside it.
                const float c = glm::clamp(glm::dot(glm::normalize(forward), glm::normalize(toPet)), -1.0f, 1.0f);
                angle = glm::degrees(std::acos(c));
            }
            CurrentAngleToPet = angle;
            if (angle <= FoundPetViewAngle) {
                Log::Info(Format("found pet {0}", angle));
                FindPet();
                return;
            }
            CurrentSearchMode = SearchMode::Patrol;
        }
    }
    if (CurrentSearchMode != SearchMode::Patrol) return;
    GameObject* target = CurrentTarget.Get();
    // The pet is still the target of an earlier chase, but this check did not see it. The searcher
    // gives up at once for a waypoint instead of walking to where the pet was last seen.
    const bool lostPet = target && target == pet;
    // An agent that stopped short of the point (its own stopping distance, or walls in the
    // way) has arrived as far as it will.
    const NavMeshAgent* a = navMeshAgent.Get();
    // PathPending is tested too, so a route still being worked out does not pass for an arrival.
    const bool reached = target && (glm::length(Flat(target->GetTransform().Position() - self)) <= StoppingDistance ||
                                    (a && !a->PathPending() && !a->HasPath()));
    if (lostPet || reached) {
        PatrolRandom(true);
        if (NavMeshAgent* agent = navMeshAgent.Get()) agent->SetSpeed(NormalNavMeshSpeed);
    }
}

}  // namespace tw::game
