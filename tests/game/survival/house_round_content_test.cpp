// The House's survival kit as shipped: what only a round may hold sits below
// "SurvivalMode", free roam keeps its own objects, and the round's walkable surface
// reaches every patrol point and both searchers' starts.
#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/surface.h"
#include "game/achievements/leaderboard_services.h"
#include "game/interactions/interaction.h"
#include "game/state/run_state.h"
#include "game/survival/damage.h"
#include "game/survival/hide_for_survival.h"
#include "game/survival/survival_mode.h"

namespace tw::game {
namespace {

// Works on the shipped content and not on a stage built in code, so a change to the scene itself
// can fail these tests.
class HouseRoundContent : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        AssetsOptions o;
        o.builtInFolder = Assets::DefaultBuiltInFolder("");
        Assets::Init(o);
    }
    void TearDown() override { World::Reset(); }
    // Walks up from the object and puts each parent's name in front, giving
    // "Hallway/TimeTrialStand" for a child and the bare name for a root. Failures can then point
    // to the exact object.
    static std::string PathOf(const GameObject& g) {
        std::string p = g.Name();
        for (const GameObject* q = g.Parent(); q; q = q->Parent()) p = q->Name() + "/" + p;
        return p;
    }
};

TEST_F(HouseRoundContent, OnlyTheRoundsOwnPiecesSitBelowItsRoot) {
    // The scene is only built into this list, which owns it, and no frame runs. The round and the
    // objects that a round hides are thus both present to be compared.
    std::vector<std::unique_ptr<GameObject>> roots;
    std::string err;
    ASSERT_TRUE(Assets::BuildScene("Game", roots, err)) << err;
    // Gathered from every root before the split below, in scene order. The final comparison
    // depends on that order, and a hidden object inside the round would break it too.
    std::vector<std::string> hidden;
    for (auto& r : roots) {
        const bool round = r->Name() == "SurvivalMode";
        for (auto* h : r->GetComponentsInChildren<HideForSurvivalMode>(true))
            hidden.push_back(PathOf(h->GetGameObject()));
        if (round) {
            // Each find is reported by path instead of being counted, so one run lists all the
            // misplaced objects.
            for (auto* i : r->GetComponentsInChildren<Interaction>(true))
                ADD_FAILURE() << "a handler below the round: " << PathOf(i->GetGameObject());
            for (auto* i : r->GetComponentsInChildren<ItemInteract>(true))
                ADD_FAILURE() << "a scored item below the round: " << PathOf(i->GetGameObject());
            for (auto* i : r->GetComponentsInChildren<AchievementHandler>(true))
                ADD_FAILURE() << "a mission below the round: " << PathOf(i->GetGameObject());
            EXPECT_EQ(r->GetComponentsInChildren<Enemy>(true).size(), 2u);
            // An Enemy is also a DamageManager, so the two robots counted above are counted again
            // here: 2 + 3 = 5.
            EXPECT_EQ(r->GetComponentsInChildren<DamageManager>(true).size(), 5u) << "two robots, three crates";
            EXPECT_EQ(r->GetComponentsInChildren<DeadCollider>(true).size(), 1u);
            EXPECT_EQ(r->GetComponentsInChildren<SurvivalModeSearcher>(true).size(), 2u);
        } else {
            // This catches a stray enemy as well, because the search also finds derived types.
            for (auto* d : r->GetComponentsInChildren<DamageManager>(true))
                ADD_FAILURE() << "a damageable object outside the round: " << PathOf(d->GetGameObject());
            for (auto* d : r->GetComponentsInChildren<DeadCollider>(true))
                ADD_FAILURE() << "a lethal contact outside the round: " << PathOf(d->GetGameObject());
        }
    }
    // The time-trial stand and the free-roam pickups (a round pays its own coins) go in a round.
    EXPECT_EQ(hidden, (std::vector<std::string>{"Hallway/TimeTrialStand", "Pickups"}));
}

TEST_F(HouseRoundContent, TheWalkableSurfaceReachesEveryPatrolPointAndSearcher) {
    // The mode must be set before the load, as the round's root does not stay in the scene in
    // other modes.
    gRunState.gameType = GameTypeMode::Survival;
    SceneManager::LoadScene("Game");
    World::Get().RunFrame(0.02);
    World::Get().RunFrame(0.02);
    GameObject* points = GameObject::Find("SurvivalMode/PatrolPoints");
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->Children().size(), 6u);
    auto* surface = GameObject::Find("SurvivalMode/WalkableSurface")->GetComponent<NavMeshSurface>();
    ASSERT_TRUE(surface && surface->IsBaked());
    for (auto& p : points->Children()) {
        // A patrol point passes if walkable surface lies within half a metre of it, so it need not
        // touch the floor exactly.
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition(p->GetTransform().Position(), 0.5f, hit)) << p->Name();
    }
    const Vec3 petStart{0, 0.05f, -2};
    for (SurvivalModeSearcher* s : World::Get().FindAll<SurvivalModeSearcher>()) {
        SCOPED_TRACE(s->Name());
        const Vec3 at = s->GetTransform().Position();
        // This is the straight distance, walls ignored, and it keeps a round from opening with a
        // searcher next to the pet.
        EXPECT_GT(glm::length(at - petStart), 15.0f);
        NavMeshHit hit;
        EXPECT_TRUE(NavMesh::SamplePosition(at, 0.5f, hit));
        // The same number as the patrol points checked above, so no searcher is short of one.
        EXPECT_EQ(s->PatrolWaypoints.size(), 6u);
        // Kitchen to bedroom goes round through the study: the doorway between them is closed.
        std::vector<Vec3> path;
        // The two ends are only about 9.6 m apart in a straight line. A path of more than 15 m
        // therefore proves the detour, while an open doorway would give a length near 9.6 and
        // fail.
        ASSERT_EQ(NavMesh::CalculatePath({-7.5f, 0, 1.5f}, {-6.5f, 0, 11}, path), NavPathStatus::Complete);
        EXPECT_GT(NavMesh::PathLength(path), 15.0f);
    }
    // The run state is global and outlives the world, so the mode is put back for the tests that
    // follow.
    gRunState.gameType = GameTypeMode::SinglePlayer;
}

}  // namespace
}  // namespace tw::game
