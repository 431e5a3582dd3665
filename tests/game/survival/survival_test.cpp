// The survival round: the reward schedule, the completion text by catch and by timeout,
// the round's starts, free roam in the same scene, and the searchers' state machine on a
// small nav fixture.
#include "engine/anim/animator.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs.h"
#include "game/survival/survival_stage.h"

namespace tw::game::test {

TW_REGISTER(TestMissionPanel) {}

namespace {
// Texts of the floating reward pop-ups under the score parent, oldest first.
std::vector<std::string> Popups(Game& g) {
    std::vector<std::string> out;
    // A pop-up that is being destroyed can still be among the children until a frame removes it,
    // so it is left out. Children without a text add nothing.
    for (auto& c : g.ScoreTextParent->Children())
        if (!c->IsPendingDestroy())
            if (Text* t = c->GetComponentInChildren<Text>(true)) out.push_back(t->GetText());
    return out;
}
}  // namespace

using SurvivalRoundTest = SurvivalStage;

TEST_F(SurvivalRoundTest, RewardsOverTheWholeCount) {
    EnterRound();
    ASSERT_NE(round, nullptr);
    // The stored balance need not be zero when the test starts, so the checks at the end compare
    // differences.
    const int coins0 = Prefs::GetInt(CoinsManager::CoinsPrefsKey, 0);
    const int diamonds0 = Prefs::GetInt(CoinsManager::DiamondsPrefsKey, 0);
    // The first two seconds pay nothing. 160 pays coins alone, 150 and 30 a diamond alone, and at
    // 120 and 60 both fall due, with the diamond shown first.
    struct Case {
        int seconds;
        std::vector<std::string> texts;
    } cases[] = {
        {180, {}},
        {179, {}},
        {160, {"+250 Coins"}},
        {150, {"+1 Diamond"}},
        {120, {"+1 Diamond", "+250 Coins"}},
        {60, {"+1 Diamond", "+250 Coins"}},
        {30, {"+1 Diamond"}},
        {1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // Earlier pop-ups are still there, so the first `before` texts are cut off to leave those
        // of this call. No frame may run in between, or old ones could vanish and the count would
        // no longer fit.
        const size_t before = Popups(*game).size();
        round->CheckReward(c.seconds);
        std::vector<std::string> texts = Popups(*game);
        texts.erase(texts.begin(), texts.begin() + long(before));
        EXPECT_EQ(texts, c.texts);
    }
    // The whole count, in its order, from a fresh round.
    round->NumCoins = round->NumDiamonds = 0;
    // The single calls above have already paid into the stored balances, so these go back as well.
    Prefs::SetInt(CoinsManager::CoinsPrefsKey, coins0);
    Prefs::SetInt(CoinsManager::DiamondsPrefsKey, diamonds0);
    // Counts down as the timer does and stops at 1. The totals are 10 diamonds and 2000 coins; the
    // catch in the next test, at 95, has only 2 and 1000, so most diamonds fall in the last part.
    for (int s = 180; s >= 1; --s) round->CheckReward(s);
    EXPECT_EQ(round->NumDiamonds, 10);
    EXPECT_EQ(round->NumCoins, 2000);
    EXPECT_EQ(Prefs::GetInt(CoinsManager::CoinsPrefsKey, 0) - coins0, 2000);
    EXPECT_EQ(Prefs::GetInt(CoinsManager::DiamondsPrefsKey, 0) - diamonds0, 10);
}

TEST_F(SurvivalRoundTest, ACatchWithNinetyFiveSecondsLeft) {
    EnterRound();
    Run(1.5);  // past the set-up's delayed pause
    round->StartGame();
    EXPECT_EQ(round->Timer->timerLabel->GetText(), "3:00");
    // 85 ticks take 180 to 95, and the extra half second keeps the check away from the edge of a
    // tick. 95 seconds read as 1:35.
    Run(85.5);
    ASSERT_EQ(round->Timer->secondsLeft, 95);
    round->PetCaught();
    EXPECT_TRUE(round->CompletePanel->ActiveSelf());
    EXPECT_EQ(Complete(), "1:35 Left\n2 Diamonds\n1000 Coins");
    EXPECT_FALSE(round->JumpButton->ActiveSelf()) << "the controls go with the end";
    EXPECT_TRUE(round->HeartbeatAudio->Mute());
    Run(3.0);
    EXPECT_EQ(round->Timer->secondsLeft, 95) << "the countdown stops with the catch";
}

TEST_F(SurvivalRoundTest, ATimeoutPaysItsTotalsAndALaterCatchSetsTheSameText) {
    withNav = true;
    more = [this](Roots&) {};
    EnterRound();
    SurvivalModeSearcher* s = Searcher("Searcher", {0, 0, 8});
    PutPet({-10, 0, -10});  // far from the patrol line through the doorway
    Run(0.1);
    round->StartGame();
    LogCapture log;
    // After 179 ticks one second is left, and the next tick falls into the one-second run below.
    Run(179.5);
    EXPECT_EQ(round->Timer->timerLabel->GetText(), "0:01");
    EXPECT_EQ(round->Timer->timerLabel->GetColor(), Color::Red);
    Run(1.0);
    EXPECT_EQ(Complete(), "0:00 Left\n10 Diamonds\n2000 Coins");
    EXPECT_EQ(round->Timer->timerLabel->GetText(), "0:01") << "the label never shows 0:00";
    EXPECT_TRUE(s->Searching) << "the searchers keep patrolling";
    EXPECT_FALSE(log.Contains("pet caught"));
    // A timeout leaves the searchers running, so a catch can still follow. It must pay nothing
    // more and keep the text, but now the searchers stop.
    round->PetCaught();
    EXPECT_EQ(Complete(), "0:00 Left\n10 Diamonds\n2000 Coins");
    EXPECT_FALSE(s->Searching);
}

TEST_F(SurvivalRoundTest, OutsideSurvivalTheRootGoesAndHiddenObjectsStay) {
    // The two results are opposites: in each mode either the round or the objects it displaces
    // remain, never both.
    struct Case {
        bool survival;
        bool rootStays, hiddenStays;
    } cases[] = {{false, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.survival);
        // Each case loads its place afresh, so nothing of the case before can be found by name.
        World::Reset();
        more = [](Roots& roots) {
            auto stand = GameObject::NewDetached("TimeTrialStand");
            stand->AddComponent<HideForSurvivalMode>();
            roots.push_back(std::move(stand));
        };
        EnterRound(c.survival);
        Run(0.1);
        EXPECT_EQ(GameObject::Find("SurvivalMode") != nullptr, c.rootStays);
        EXPECT_EQ(GameObject::Find("TimeTrialStand") != nullptr, c.hiddenStays);
        EXPECT_EQ(SurvivalModeGame::Instance.Get() != nullptr, c.rootStays);
    }
}

TEST_F(SurvivalRoundTest, StartingInTheFirstSecondKeepsTheControlsOn) {
    EnterRound();
    EXPECT_FALSE(round->JumpButton->ActiveSelf()) << "hidden at set-up";
    EXPECT_FALSE(round->easyJoystick->IsOn());
    // The start comes before the delayed step of the set-up has run. The 1.5 s that follow carry
    // the round past it, and it must not take the controls away from a round already started.
    Run(0.3);
    round->StartGame();
    Run(1.5);
    EXPECT_TRUE(round->JumpButton->ActiveSelf());
    EXPECT_TRUE(round->HitButton->ActiveSelf());
    EXPECT_TRUE(round->easyJoystick->IsOn());
    EXPECT_FALSE(round->StartControl->ActiveSelf()) << "the start control goes once pressed";
}

TEST_F(SurvivalRoundTest, ASecondStartChangesNothing) {
    withNav = true;
    EnterRound();
    SurvivalModeSearcher* s = Searcher("Searcher", {0, 0, 8});
    PutPet({-10, 0, -10});
    Run(1.5);
    round->StartGame();
    // One tick passes here and two more after the second start: 180 - 3 = 177. A second countdown
    // running beside the first would have brought it lower.
    Run(1.0);
    LogCapture log;
    round->StartGame();
    EXPECT_TRUE(log.Contains("already running"));
    EXPECT_FALSE(log.Contains("PatrolRandom")) << "no second start of the searcher";
    // The extra 0.05 s puts the third tick clearly behind and the fourth far ahead.
    Run(2.05);
    EXPECT_EQ(round->Timer->secondsLeft, 177) << "one tick a second";
    EXPECT_TRUE(s->IsInvoking("CheckSearchMode"));
}

TEST_F(SurvivalRoundTest, ShowNearbyLastCallWins) {
    EnterRound();
    // The cases share one round and nothing is reset between them, so each also starts from the
    // state the last one left. Image, heartbeat and music volume must change together.
    struct Case {
        std::vector<bool> calls;
        bool shown;
        float music;
    } cases[] = {
        {{true}, true, 0.025f}, {{false}, false, 0.2f}, {{true, false}, false, 0.2f}, {{false, true}, true, 0.025f}};
    for (const Case& c : cases) {
        for (bool b : c.calls) round->ShowNearby(b);
        EXPECT_EQ(round->SearchStateImage->ActiveSelf(), c.shown);
        EXPECT_EQ(round->HeartbeatAudio->Mute(), !c.shown);
        EXPECT_FLOAT_EQ(round->GameMusic->Volume(), c.music);
    }
}

TEST_F(SurvivalRoundTest, MissingPiecesLogAndSkipTheirStep) {
    EnterRound();
    // The references are emptied after the load, so the round is complete until then and has to do
    // without the pieces in the middle of its work.
    round->Timer.Reset();
    round->CompleteText.Reset();
    round->easyJoystick.Reset();
    LogCapture log;
    round->StartGame();
    round->PetCaught();
    EXPECT_TRUE(log.Contains("no Timer"));
    EXPECT_TRUE(log.Contains("no CompleteText"));
    EXPECT_TRUE(log.Contains("no easyJoystick"));
    // This takes the level controller away with the pet. From here the test may use `round` but no
    // longer `game`.
    Destroy(&game->GetGameObject());
    Run(0.05);
    round->ReloadGame();
    EXPECT_TRUE(log.Contains("no level controller; loading Game directly"));
}

// ---------------------------------------------------------------- searchers

using SearcherTest = SurvivalStage;

TEST_F(SearcherTest, TheStateMachineOnTheNavFixture) {
    // The searcher looks along +z. The first pet is 5 m ahead. The second is also 5 m away, but
    // the line to it meets z = 0 at x = -5, inside the west wall. The third is 6 m to the side,
    // the fourth 15 m away and the fifth 2 m, under the 2.5 of a catch.
    struct Case {
        const char* what;
        Vec3 searcher, pet;
        float found, caught;
        SearchMode mode;
        bool follows;
    } cases[] = {
        {"in range and in view", {0, 0, -6}, {0, 0, -1}, 12, 2.5f, SearchMode::Following, true},
        {"in range, behind the wall", {-5, 0, -3}, {-5, 0, 2}, 12, 2.5f, SearchMode::Patrol, false},
        {"in range, outside the cone", {0, 0, -6}, {6, 0, -6}, 12, 2.5f, SearchMode::Patrol, false},
        {"out of range", {0, 0, -8}, {0, 0, 7}, 12, 2.5f, SearchMode::Patrol, false},
        {"within the caught distance", {0, 0, -6}, {0, 0, -4}, 12, 2.5f, SearchMode::Caught, false},
        {"construction defaults catch where they would follow",
         {0, 0, -6},
         {0, 0, -1.5f},
         5,
         5,
         SearchMode::Caught,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        withNav = true;
        EnterRound();
        SurvivalModeSearcher* s = Searcher("Searcher", c.searcher);
        s->FoundPetDistance = c.found;
        // In the last case both distances are 5 and the pet is 4.5 away, so following and catching
        // would both apply. The catch wins.
        s->CaughtPetDistance = c.caught;
        s->FoundPetNavMeshSpeed = 5;
        s->NormalNavMeshSpeed = 3;
        PutPet(c.pet);
        Run(0.1);
        round->StartGame();
        // Called directly, so the result is there at once and does not depend on when the repeated
        // check falls due.
        s->CheckSearchMode();
        EXPECT_EQ(s->CurrentSearchMode, c.mode);
        // Compares two truths, so it also demands that a patrolling or catching searcher does not
        // have the pet as its target.
        EXPECT_EQ(s->CurrentTarget.Get() == game->PetPlayer.Get(), c.follows);
        if (c.follows) {
            EXPECT_FLOAT_EQ(s->navMeshAgent->Speed(), 5.0f);
            EXPECT_TRUE(round->SearchStateImage->ActiveSelf());
        } else if (c.mode == SearchMode::Patrol) {
            EXPECT_FLOAT_EQ(s->navMeshAgent->Speed(), 3.0f);
        }
        if (c.mode == SearchMode::Caught) {
            EXPECT_TRUE(round->CompletePanel->ActiveSelf());
            EXPECT_FALSE(s->Searching);
            EXPECT_FALSE(s->navMeshAgent->Enabled());
        }
    }
}

TEST_F(SearcherTest, AFollowerReAimsEveryHalfSecondAndGivesUpWhenThePetIsOutOfSight) {
    withNav = true;
    EnterRound();
    SurvivalModeSearcher* s = Searcher("Searcher", {0, 0, -8});
    s->FoundPetDistance = 12;
    // Kept small so that the searcher can close in for a second without ending the round.
    s->CaughtPetDistance = 1.0f;
    PutPet({0, 0, -2});
    Run(0.1);
    round->StartGame();
    Run(0.6);
    ASSERT_EQ(s->CurrentSearchMode, SearchMode::Following);
    // Even from its starting place the searcher would be 11 m away, inside the range of 12, and
    // the line of sight passes the doorway near its middle.
    PutPet({0.3f, 0, 3});  // through the doorway
    // Half a second covers one more check, which has to move the destination to the pet's new
    // place.
    Run(0.5);
    EXPECT_NEAR(s->navMeshAgent->Destination().x, 0.3f, 0.3f);
    EXPECT_NEAR(s->navMeshAgent->Destination().z, 3.0f, 0.3f);
    PutPet({-8, 0, 6});  // behind the west wall
    Run(0.5);
    EXPECT_EQ(s->CurrentSearchMode, SearchMode::Patrol);
    EXPECT_NE(s->CurrentTarget.Get(), game->PetPlayer.Get());
    EXPECT_FALSE(round->SearchStateImage->ActiveSelf());
}

TEST_F(SearcherTest, WithoutWaypointsItStandsAndStillCatches) {
    withNav = true;
    EnterRound();
    SurvivalModeSearcher* s = Searcher("Lonely", {0, 0, -8}, true, false);
    s->CaughtPetDistance = 2.5f;
    // At 13 m the pet is too far to be followed or caught, so the missing waypoints alone decide
    // what happens.
    PutPet({0, 0, 5});
    Run(0.1);
    LogCapture log;
    round->StartGame();
    // Several checks fall into these two seconds, yet the missing waypoints may be logged only
    // once.
    Run(2.0);
    EXPECT_EQ(log.Count("Lonely has no PatrolWaypoints"), 1);
    EXPECT_EQ(s->CurrentTarget.Get(), nullptr);
    // Now 1 m away and within the 2.5, so the next half-second check must catch although the
    // searcher has never moved.
    PutPet({0, 0, -7});
    Run(0.6);
    EXPECT_TRUE(log.Contains("pet caught"));
}

TEST_F(SearcherTest, WithoutAnAgentItLogsOnceAndDoesNotSearch) {
    withNav = true;
    EnterRound();
    SurvivalModeSearcher* s = Searcher("Statue", {0, 0, -8}, false);
    Run(0.1);
    LogCapture log;
    round->StartGame();
    // StartGame has already tried to start this searcher. The second attempt must neither log
    // again nor leave a check running.
    s->StartSearch();
    EXPECT_EQ(log.Count("Statue has no NavMeshAgent"), 1);
    EXPECT_FALSE(s->Searching);
    EXPECT_FALSE(s->IsInvoking("CheckSearchMode"));
}

TEST_F(SearcherTest, ThePatrolDrawsFromTheSeededRandom) {
    std::vector<std::string> first;
    for (int run = 0; run < 2; ++run) {
        World::Reset();
        // Seeded before the round is built, so draws made during start-up are repeated in the
        // second run as well. Seeding later would leave those to chance.
        Random::Seed(7);
        withNav = true;
        EnterRound();
        SurvivalModeSearcher* s = Searcher("Searcher", {0, 0, 0.5f});
        Run(0.1);
        std::vector<std::string> picks;
        for (int i = 0; i < 8; ++i) {
            // Called directly eight times, so the order of picks does not depend on how fast the
            // searcher walks.
            s->PatrolRandom(true);
            picks.push_back(s->CurrentTarget->Name());
        }
        // The first run records the picks and the second has to match them one by one.
        if (run == 0)
            first = picks;
        else
            EXPECT_EQ(picks, first);
    }
}

}  // namespace tw::game::test

namespace tw::game::test {

TEST_F(SearcherTest, AFrozenSearcherStartedAgainWalks) {
    withNav = true;
    EnterRound();
    SurvivalModeSearcher* s = Searcher("Searcher", {0, 0, 8});
    s->GetGameObject().AddComponent<Animator>();
    PutPet({-10, 0, -10});
    Run(0.1);
    round->StartGame();
    Run(0.6);
    // Cancelling switches off the agent, the animator and the repeated check. Starting again has
    // to bring back all three: without the agent the searcher would stand still, and without the
    // check it would never notice the pet.
    s->CancelSearching();
    EXPECT_FALSE(s->navMeshAgent->Enabled());
    EXPECT_FALSE(s->GetComponent<Animator>()->Enabled());
    EXPECT_FALSE(s->IsInvoking("CheckSearchMode"));
    s->StartSearch();
    EXPECT_TRUE(s->navMeshAgent->Enabled());
    EXPECT_TRUE(s->GetComponent<Animator>()->Enabled());
    EXPECT_TRUE(s->IsInvoking("CheckSearchMode"));
}

}  // namespace tw::game::test
