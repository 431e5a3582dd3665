/*
 * Places coins and diamonds on shuffled spawn points at start, then lets each pickup check every
 * frame whether the player is near. A collected pickup pays through the first CoinsManager found
 * in the world, or straight into the wallet if there is none, and destroys itself. All spawners
 * draw from one generator, so the order in which they start affects where things land.
 */
#include "game/economy/pickups.h"

#include <algorithm>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/level/game.h"
#include "game/state/wallet.h"

namespace tw::game {

namespace {
// The spawners' one generator (64-bit SplitMix), seeded at first use.
std::optional<uint64_t>& Generator() {
    // Empty means not seeded yet. Keeping it inside the function makes it ready whenever it is
    // first used, even during static initialization.
    static std::optional<uint64_t> state;
    return state;
}
// Initializing this constant registers the handler at program start; a world reset then drops the
// state, and the next draw seeds it anew.
const bool kReset = [] {
    World::AddResetHandler([] { CoinGemSpawner::ResetGenerator(); });
    return true;
}();
}  // namespace

void CoinGemSpawner::ResetGenerator() { Generator().reset(); }

int CoinGemSpawner::Draw(int min, int max) {
    // A range of one value returns without seeding or advancing the generator, as in the last step
    // of Shuffle.
    if (max <= min) return min;
    std::optional<uint64_t>& g = Generator();
    if (!g) g = uint64_t(uint32_t(Random::Range(0, 2147483647))) * 0x9e3779b97f4a7c15ull + 1;
    uint64_t z = (*g += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return min + int(z % uint64_t(max - min + 1));
}

TW_REGISTER(CoinGemSpawner) {
    t.Field("CoinPrefab", &CoinGemSpawner::CoinPrefab);
    t.Field("DiamondPrefab", &CoinGemSpawner::DiamondPrefab);
    t.Field("CoinSpawnPointsParent", &CoinGemSpawner::CoinSpawnPointsParent);
    t.Field("DiamondSpawnPointsParent", &CoinGemSpawner::DiamondSpawnPointsParent);
    t.Field("NumCoinsToSpawn", &CoinGemSpawner::NumCoinsToSpawn);
    t.Field("NumDiamondsToSpawn", &CoinGemSpawner::NumDiamondsToSpawn);
}

int CoinGemSpawner::Spawn(const TemplateAsset& prefab, Transform* parent, int count) {
    if (!parent) return 0;
    std::vector<Transform*> points;
    for (int i = 0; i < parent->ChildCount(); ++i) points.push_back(parent->GetChild(i));
    // Shuffling comes before the template is loaded, so the shared generator advances even if the
    // load fails.
    Shuffle(points);
    const GameObject* tmpl = prefab.Load();
    if (!tmpl) return 0;
    // Each point gets one copy at most: 20 coins on 12 points make 12, and a negative count makes
    // none.
    const int n = std::min(std::max(count, 0), int(points.size()));
    for (int i = 0; i < n; ++i) {
        GameObject* copy = Instantiate(*tmpl, points[size_t(i)]);
        copy->GetTransform().SetLocalPosition({0, 0, 0});
    }
    return n;
}

void CoinGemSpawner::Start() {
    // The setting is overwritten with the number really placed. Without a parent for coins it
    // becomes 0, while the diamond setting keeps its value when its parent is missing.
    NumCoinsToSpawn = Spawn(CoinPrefab, CoinSpawnPointsParent.Get(), NumCoinsToSpawn);
    if (DiamondSpawnPointsParent)
        NumDiamondsToSpawn = Spawn(DiamondPrefab, DiamondSpawnPointsParent.Get(), NumDiamondsToSpawn);
}

bool PlayerWithin(glm::vec3 at, float radius) {
    for (Collider* c : Physics::OverlapSphere(at, radius))
        if (c && c->GetGameObject().Tag() == "Player") return true;
    return false;
}

TW_REGISTER(Coin) { t.Field("CoinValue", &Coin::CoinValue); }

void Coin::Update() {
    // A destroyed object may still be updated before it is removed; the pending check keeps it
    // from paying twice.
    if (GetGameObject().IsPendingDestroy() || !PlayerWithin(GetTransform().Position(), 1.0f)) return;
    if (Game* g = Game::Instance.Get()) g->PlayCoinCollectSound();
    auto managers = World::Get().FindAll<CoinsManager>();
    if (!managers.empty())
        managers.front()->AddCoins(CoinValue, true);
    else
        IAPStoreManager::AddCoins(CoinValue);
    Destroy(&GetGameObject());
}

TW_REGISTER(Diamond) {}

void Diamond::Update() {
    if (GetGameObject().IsPendingDestroy() || !PlayerWithin(GetTransform().Position(), 1.0f)) return;
    Log::Info("Add Diamond");
    auto managers = World::Get().FindAll<CoinsManager>();
    // The manager is given the diamond's position and no amount, while the wallet is told to add
    // 1.
    if (!managers.empty())
        managers.front()->AddDiamond(GetTransform().Position(), true);
    else
        IAPStoreManager::AddDiamonds(1);
    Destroy(&GetGameObject());
}

}  // namespace tw::game
