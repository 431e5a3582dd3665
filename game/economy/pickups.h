// Pickups of a place: coins and diamonds put on a random choice of spawn points when the
// place starts, collected (and paid) when the pet comes within a unit of them.
#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/characters/people.h"

namespace tw::game {

// Settings: "CoinPrefab", "DiamondPrefab" (template paths), "CoinSpawnPointsParent",
// "DiamondSpawnPointsParent" (their children are the points), "NumCoinsToSpawn" (20),
// "NumDiamondsToSpawn" (4).
class CoinGemSpawner : public Behaviour {
    TW_TYPE(CoinGemSpawner, Behaviour)
public:
    TemplateAsset CoinPrefab, DiamondPrefab;
    Ref<Transform> CoinSpawnPointsParent, DiamondSpawnPointsParent;
    int NumCoinsToSpawn = 20;
    int NumDiamondsToSpawn = 4;

    void Start() override;
    // Uniform in min..max inclusive from the generator all spawners share, seeded from
    // the game's generator at its first use.
    static int Draw(int min, int max);
    // The forward Fisher-Yates shuffle: item i swaps with item i + r, r from 0 to n - i - 1.
    template <class T>
    static void Shuffle(std::vector<T>& items) {
        const int n = int(items.size());
        for (int i = 0; i < n; ++i) std::swap(items[size_t(i)], items[size_t(i + Draw(0, n - i - 1))]);
    }
    static void ResetGenerator();

private:
    // Puts copies of `prefab` on the first `count` shuffled children of `parent`; returns how many.
    static int Spawn(const TemplateAsset& prefab, Transform* parent, int count);
};

// A coin: "CoinValue" (25) paid through the place's coins manager, else the wallet.
class Coin : public Behaviour {
    TW_TYPE(Coin, Behaviour)
public:
    int CoinValue = 25;
    void Update() override;
};

// A diamond: one diamond, logged "Add Diamond".
class Diamond : public Behaviour {
    TW_TYPE(Diamond, Behaviour)
public:
    void Update() override;
};

// True when a collider tagged "Player" is within `radius` of `at`.
bool PlayerWithin(glm::vec3 at, float radius);

}  // namespace tw::game
