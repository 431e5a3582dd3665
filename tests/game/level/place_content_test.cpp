// A content check over the shipped place scenes: what the level controller and the
// mission slots rely on in a finished place, and that the places still pending at least
// load. Finished places are listed in kFinished; a place moves there once its content
// is complete.
#include <gtest/gtest.h>

#include <set>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/achievements/leaderboard_services.h"
#include "game/interactions/interaction.h"

namespace tw::game {
namespace {

const char* const kFinished[] = {"Game"};
const char* const kPending[] = {"Garden1", "Classroom", "Farm", "Playground", "Beach", "Supermarket", "TutorialRoom"};
const char* const kPets[] = {"Sammy", "Buster", "Daisy", "Whiskers", "Luna", "Ginger", "Hopper", "Oinky"};
const char* const kAccessories[] = {"BaseballCap", "CamouflageCap", "PartyHat",  "TopHat",  "Sunglasses", "RoundGlasses",
                                    "StarGlasses", "Goggles",       "Moustache", "BowTie", "PinkCatGlasses", "GoldChain"};
const char* const kKitObjects[] = {"CharController", "Multipurpose Camera Rig", "ShadowFollow", "GameTalkText", "Input",
                                   "Move_Turn_Joystick", "JumpButton", "PunchButton", "GameMusic"};

class PlaceContent : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        AssetsOptions o;
        o.builtInFolder = Assets::DefaultBuiltInFolder("");
        Assets::Init(o);
    }
    void TearDown() override { World::Reset(); }
    std::vector<std::unique_ptr<GameObject>> Load(const std::string& name) {
        std::vector<std::unique_ptr<GameObject>> roots;
        std::string err;
        EXPECT_TRUE(Assets::BuildScene(name, roots, err)) << name << ": " << err;
        return roots;
    }
    static GameObject* FindIn(std::vector<std::unique_ptr<GameObject>>& roots, const std::string& name) {
        for (auto& r : roots)
            if (GameObject* g = r->FindChildByName(name)) return g;
        return nullptr;
    }
};

TEST_F(PlaceContent, FinishedPlacesHoldWhatTheMissionSlotsNeed) {
    for (const char* place : kFinished) {
        SCOPED_TRACE(place);
        auto roots = Load(place);
        // Handlers in the order the controller enumerates them: depth first, file order.
        std::vector<AchievementHandler*> handlers;
        for (auto& r : roots)
            for (auto* h : r->GetComponentsInChildren<AchievementHandler>(true)) handlers.push_back(h);
        ASSERT_GE(handlers.size(), 19u);
        std::set<std::string> first19;
        for (size_t i = 0; i < handlers.size(); ++i) {
            AchievementHandler* h = handlers[i];
            SCOPED_TRACE(h->GetGameObject().Name());
            const std::string& name = h->AchivementName;
            EXPECT_NE(AchievementCatalogue::Find(AchievementCatalogue::Prefix + name), nullptr) << name;
            EXPECT_FALSE(h->AchievementGroup.empty()) << "every handler is grouped";
            if (i < 19) {
                EXPECT_TRUE(first19.insert(name).second) << "slot indices 0-18 carry distinct names: " << name;
            }
            if (auto* item = h->GetGameObject().GetComponent<ItemInteract>()) {
                EXPECT_EQ(item->InteractionGroup, h->AchievementGroup) << "an item and its handler share the group";
            }
        }
        for (auto& r : roots)
            for (auto* item : r->GetComponentsInChildren<ItemInteract>(true))
                EXPECT_FALSE(item->InteractionGroup.empty()) << item->GetGameObject().Name();
        for (const char* obj : kKitObjects) EXPECT_NE(FindIn(roots, obj), nullptr) << "place kit object " << obj;
        GameObject* pet = FindIn(roots, "CharController");
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(pet->Tag(), "Player");
        for (const char* p : kPets) EXPECT_NE(pet->FindChildByName(p), nullptr) << "a rig for " << p;
    }
}

TEST_F(PlaceContent, EveryAccessoryButNoneHasItsTemplate) {
    for (const char* a : kAccessories) EXPECT_NE(Resources::LoadTemplate(std::string("Accessories/") + a), nullptr) << a;
}

TEST_F(PlaceContent, PendingPlacesLoadWithThePlaceKit) {
    for (const char* place : kPending) {
        SCOPED_TRACE(place);
        auto roots = Load(place);
        ASSERT_FALSE(roots.empty());
        GameObject* pet = FindIn(roots, "CharController");
        ASSERT_NE(pet, nullptr) << "every place has the pet rig";
        for (const char* p : kPets) EXPECT_NE(pet->FindChildByName(p), nullptr) << "a rig for " << p;
    }
}

}  // namespace
}  // namespace tw::game
