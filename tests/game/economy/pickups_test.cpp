// Pickups: the spawners' forward Fisher-Yates shuffle over the shared generator, fewer
// points than coins, and a coin paid when the pet is within a unit (0.9) and not beyond
// (1.1), through the wallet when the place has no coins manager.
#include <gtest/gtest.h>

#include <numeric>

#include "economy_stage.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "game/economy/pickups.h"

namespace tw::game {
namespace {

using Pickups = EconomyStage;

// Works the expected order out by hand with the same Draw and compares it with Shuffle. Position i
// swaps with i plus a draw from 0 to n - i - 1, so with 12 items the first draw spans 0 to 11 and
// the last can only give 0.
TEST_F(Pickups, TheShuffleIsAForwardFisherYatesOverTheSharedGenerator) {
    const int n = 12;
    Random::Seed(42);
    CoinGemSpawner::ResetGenerator();
    std::vector<int> expected(n);
    std::iota(expected.begin(), expected.end(), 0);
    for (int i = 0; i < n; ++i)
        std::swap(expected[size_t(i)], expected[size_t(i + CoinGemSpawner::Draw(0, n - i - 1))]);
    // Both calls are repeated, in the same order, so that Shuffle meets the same run of draws as
    // the loop above.
    Random::Seed(42);
    CoinGemSpawner::ResetGenerator();
    std::vector<int> items(n);
    std::iota(items.begin(), items.end(), 0);
    CoinGemSpawner::Shuffle(items);
    EXPECT_EQ(items, expected);
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> identity(n);
    std::iota(identity.begin(), identity.end(), 0);
    EXPECT_EQ(sorted, identity) << "a permutation";
    // The seed is fixed, so this does not fail by chance.
    EXPECT_NE(items, identity);
    for (int i = 0; i < 200; ++i) {
        const int d = CoinGemSpawner::Draw(0, 3);
        // Both ends of the range are allowed, which the swap above relies on to reach the last
        // item.
        ASSERT_TRUE(d >= 0 && d <= 3);
    }
}

TEST_F(Pickups, FewerPointsThanCoinsPutOneCoinOnEveryPoint) {
    struct Case {
        int points, wanted, placed;
    };
    // The number placed is the smaller of points and coins wanted, and a negative wish counts as
    // 0: 25 points with 20 wanted give 20, 5 points with -2 wanted give none.
    const Case cases[] = {{3, 20, 3}, {25, 20, 20}, {0, 20, 0}, {5, -2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        // Clears the coins of the case before, which FindAll would otherwise count too.
        World::Reset();
        GameObject* parent = GameObject::Create("CoinPoints");
        for (int i = 0; i < c.points; ++i) GameObject::Create("P" + std::to_string(i), &parent->GetTransform());
        GameObject* g = GameObject::Create("Pickups");
        auto* s = g->AddComponent<CoinGemSpawner>();
        s->CoinPrefab.path = "Pickups/Coin";
        s->CoinSpawnPointsParent = &parent->GetTransform();
        s->NumCoinsToSpawn = c.wanted;
        Frames(1);
        // The spawner writes the number it really placed back into its own setting.
        EXPECT_EQ(s->NumCoinsToSpawn, c.placed);
        EXPECT_EQ(int(World::Get().FindAll<Coin>().size()), c.placed);
    }
}

TEST_F(Pickups, ACoinIsPaidWithinAUnitAndNotBeyond) {
    struct Case {
        float distance;
        bool paid;
    };
    const Case cases[] = {{0.9f, true}, {1.1f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        World::Reset();
        SetCoins(0);
        GameObject* coin = GameObject::Create("Coin");
        coin->AddComponent<Coin>();
        GameObject* pet = GameObject::Create("Pet");
        pet->SetTag("Player");
        pet->GetTransform().SetPosition({c.distance, 0, 0});
        // The tiny radius keeps the collider's edge on the same side of one unit as its centre:
        // 0.89 for the near case and 1.09 for the far one.
        pet->AddComponent<SphereCollider>()->SetRadius(0.01f);
        Frames(3);
        EXPECT_EQ(Coins(), c.paid ? 25 : 0);
        // A paid coin is gone from the world, so it cannot pay twice; an unpaid one stays.
        EXPECT_EQ(World::Get().FindAll<Coin>().empty(), c.paid);
    }
}

}  // namespace
}  // namespace tw::game
