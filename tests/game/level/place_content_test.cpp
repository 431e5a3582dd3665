// A content check over the shipped place scenes: what the level controller and the
// mission slots rely on in a finished place, and that the places still pending at least
// load. Finished places are listed in kFinished; a place moves there once its content
// is complete.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/layers.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/controllers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/post_effects.h"
#include "game/achievements/leaderboard_services.h"
#include "game/characters/animal_friends.h"
#include "game/characters/emotions.h"
#include "game/interactions/effect_components.h"
#include "game/interactions/effect_kinds.h"
#include "game/interactions/handle_object_action.h"
#include "game/interactions/interaction.h"
#include "game/interactions/item_kinds.h"
#include "game/interactions/movement_kinds.h"
#include "game/interactions/ride_kinds.h"
#include "game/level/game.h"
#include "game/scene/motion_effects.h"

namespace tw::game {
namespace {

const char* const kFinished[] = {"Game"};
const char* const kPending[] = {"Garden1", "Classroom", "Farm", "Playground", "Beach", "Supermarket", "TutorialRoom"};
const char* const kPets[] = {"Sammy", "Buster", "Daisy", "Whiskers", "Luna", "Ginger", "Hopper", "Oinky"};
const char* const kAccessories[] = {"BaseballCap", "CamouflageCap", "PartyHat",       "TopHat",
                                    "Sunglasses",  "RoundGlasses",  "StarGlasses",    "Goggles",
                                    "Moustache",   "BowTie",        "PinkCatGlasses", "GoldChain"};
const char* const kKitObjects[] = {"CharController", "Multipurpose Camera Rig", "ShadowFollow", "GameTalkText",
                                   "Input",          "Move_Turn_Joystick",      "JumpButton",   "PunchButton",
                                   "GameMusic"};

using Roots = std::vector<std::unique_ptr<GameObject>>;

// What the interaction kinds need of a finished place: each object with an action tag
// has a trigger volume and (but for the time-trial object) an interaction of its own; the
// parts a kind cannot work without are set and present. One line per problem, naming the
// object's path and what is missing.
std::vector<std::string> InteractionContentProblems(Roots& roots) {
    std::vector<std::string> problems;
    auto path = [](const GameObject& g) {
        std::string p = g.Name();
        for (const GameObject* q = g.Parent(); q; q = q->Parent()) p = q->Name() + "/" + p;
        return p;
    };
    auto say = [&](const GameObject& g, const std::string& what) { problems.push_back(path(g) + ": " + what); };
    std::vector<GameObject*> all;
    for (auto& r : roots)
        r->VisitDepthFirst(true, [&](const GameObject& g) {
            all.push_back(const_cast<GameObject*>(&g));
            return true;
        });
    auto findAnywhere = [&](const std::string& name) -> GameObject* {
        for (GameObject* g : all)
            if (g->Name() == name) return g;
        return nullptr;
    };
    auto tagsVolume = [&](const std::string& tag) {
        for (GameObject* g : all)
            if (g->CompareTag(tag))
                for (Collider* c : g->GetComponents<Collider>())
                    if (c->IsTrigger()) return true;
        return false;
    };
    bool shatter = false;
    for (GameObject* g : all) shatter = shatter || g->GetComponent<ShatterService>();
    auto points = [&](const GameObject& g, const std::vector<Ref<GameObject>>& list, const char* setting) {
        if (list.empty()) say(g, std::string(setting) + " is empty");
        for (const Ref<GameObject>& r : list)
            if (!r) say(g, std::string(setting) + " has an empty entry");
    };
    auto need = [&](const GameObject& g, bool present, const std::string& what) {
        if (!present) say(g, what + " is missing");
    };
    for (GameObject* gp : all) {
        GameObject& g = *gp;
        if (HandleObjectAction::IsActionTag(g.Tag())) {
            bool volume = false;
            for (Collider* c : g.GetComponents<Collider>()) volume = volume || c->IsTrigger();
            need(g, volume, "the trigger volume of its action tag " + g.Tag());
            if (g.Tag() != "TimeTrialObject")
                need(g, g.GetComponent<Interaction>() != nullptr, "an interaction for " + g.Tag());
        }
        for (auto* k : g.GetComponents<MoveToPointInteraction>()) points(g, k->MoveToPoints, "MoveToPoints");
        for (auto* k : g.GetComponents<MoveToMultiPointInteraction>()) points(g, k->MoveToPoints, "MoveToPoints");
        for (auto* k : g.GetComponents<ClimbObjectInteraction>()) points(g, k->MoveToPoints, "MoveToPoints");
        for (auto* k : g.GetComponents<RideCore>()) need(g, bool(k->RideOnPoint), "RideOnPoint");
        for (auto* k : g.GetComponents<DriveObjectInteraction>()) {
            need(g, bool(k->RideOnPoint), "RideOnPoint");
            need(g, bool(k->DriveController), "DriveController");
        }
        for (auto* k : g.GetComponents<DriveToObjectInteraction>()) {
            need(g, bool(k->RideOnPoint), "RideOnPoint");
            need(g, k->DriveController && k->DriveController->GetGameObject().GetComponent<Rigidbody>(),
                 "DriveController with a Rigidbody");
            need(g, k->DriveToPoint && k->DriveToPoint->GetComponent<ItemInteract>(),
                 "DriveToPoint with an ItemInteract");
        }
        for (auto* k : g.GetComponents<TurnObjectInteraction>()) need(g, bool(k->OpenItem), "OpenItem");
        for (auto* k : g.GetComponents<FollowYouInteraction>())
            need(g, !k->PenColliderName.empty() && tagsVolume(k->PenColliderName),
                 "a volume tagged PenColliderName \"" + k->PenColliderName + "\"");
        for (auto* k : g.GetComponents<EnableObjectInteraction>()) need(g, bool(k->Object), "Object");
        for (auto* k : g.GetComponents<ParticleInteraction>()) need(g, bool(k->Particles), "Particles");
        for (auto* k : g.GetComponents<DisableScriptInteraction>()) need(g, bool(k->Script), "Script");
        for (auto* k : g.GetComponents<AnimationInteraction>())
            need(g, k->AnimationTarget && k->AnimationTarget->GetComponentInChildren<Animator>(true),
                 "AnimationTarget with an Animator");
        for (auto* k : g.GetComponents<ShaderPropertyInteraction>())
            need(g, k->ShaderMaterial && !k->ShaderPropertyName.empty(), "ShaderMaterial and ShaderPropertyName");
        for (auto* k : g.GetComponents<StartFireInteraction>()) {
            GameObject* glass = k->ChemicalGlass.Get();
            need(g, glass && glass->GetComponentInChildren<Rigidbody>(true), "ChemicalGlass with a body");
            need(g, glass && glass->FindChildByName(StartFireInteraction::kSmoke),
                 "ChemicalGlass child \"SmokeParticle\"");
            need(g, g.FindChildByName(StartFireInteraction::kFire1) && g.FindChildByName(StartFireInteraction::kFire2),
                 "children \"Fire1\" and \"Fire2\"");
        }
        for (auto* k : g.GetComponents<FireExtinguisherInteraction>()) {
            (void)k;
            need(g, g.GetComponent<Rigidbody>() != nullptr, "Rigidbody");
            need(g, g.FindChildByName(FireExtinguisherInteraction::kSmoke) != nullptr, "child \"SmokeParticles\"");
        }
        for (auto* k : g.GetComponents<CoffeeInteraction>()) need(g, bool(k->CameraFilter), "CameraFilter");
        for (auto* k : g.GetComponents<DrunkInteraction>()) need(g, bool(k->CameraFilter), "CameraFilter");
        for (auto* k : g.GetComponents<ToyRocketInteraction>()) {
            (void)k;
            need(g, g.GetComponent<Rigidbody>() != nullptr, "Rigidbody");
        }
        for (auto* k : g.GetComponents<ExplodeCollide>()) {
            need(g, shatter, "a ShatterService in the place");
            need(g, !k->CollisionTag.empty(), "CollisionTag");
        }
        if (g.GetComponent<WaterSoundEffects>()) {
            GameObject* splash = findAnywhere(WaterSoundEffects::kSplashSound);
            need(g, splash && splash->GetComponent<AudioSource>(), "a \"SplashSound\" object with an audio source");
        }
        for (auto* k : g.GetComponents<Wheel_rotation>()) need(g, bool(k->wcComp), "wcComp");
    }
    return problems;
}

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

TEST_F(PlaceContent, FinishedPlacesGiveEveryInteractionKindWhatItNeeds) {
    for (const char* place : kFinished) {
        SCOPED_TRACE(place);
        auto roots = Load(place);
        for (const std::string& problem : InteractionContentProblems(roots)) ADD_FAILURE() << problem;
    }
}

TEST_F(PlaceContent, TheInteractionCheckNamesWhatIsMissing) {
    Roots roots;
    roots.push_back(GameObject::NewDetached("Yard"));
    GameObject* yard = roots.back().get();
    auto child = [&](const std::string& name) {
        GameObject* g = yard->AdoptChild(GameObject::NewDetached(name));
        return g;
    };
    GameObject* bike = child("Bike");
    bike->SetTag("RideObject");
    bike->AddComponent<RideObjectInteraction>();
    GameObject* door = child("Door");
    door->SetTag("HitWithPawObject");
    door->AddComponent<BoxCollider>()->SetTrigger(true);
    door->AddComponent<TurnObjectInteraction>();
    GameObject* sheep = child("Sheep");
    sheep->AddComponent<FollowYouInteraction>()->PenColliderName = "SheepPen";
    GameObject* vase = child("Vase");
    vase->AddComponent<ExplodeCollide>();
    GameObject* pond = child("Pond");
    pond->AddComponent<WaterSoundEffects>();
    GameObject* set = child("ChemistrySet");
    set->AddComponent<StartFireInteraction>();
    GameObject* tractor = child("Tractor");
    tractor->AddComponent<DriveToObjectInteraction>()->DriveToPoint = child("ParkSpot");
    auto problems = InteractionContentProblems(roots);
    std::string all;
    for (auto& p : problems) all += p + "\n";
    for (const char* want :
         {"Yard/Bike: the trigger volume of its action tag RideObject is missing", "Yard/Bike: RideOnPoint is missing",
          "Yard/Door: OpenItem is missing", "Yard/Sheep: a volume tagged PenColliderName \"SheepPen\" is missing",
          "Yard/Vase: a ShatterService in the place is missing",
          "Yard/Pond: a \"SplashSound\" object with an audio source is missing",
          "Yard/ChemistrySet: ChemicalGlass with a body is missing",
          "Yard/Tractor: DriveToPoint with an ItemInteract is missing"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
    EXPECT_EQ(all.find("Yard/Door: an interaction"), std::string::npos) << "the door has its interaction";
}

TEST_F(PlaceContent, EveryAccessoryButNoneHasItsTemplate) {
    for (const char* a : kAccessories)
        EXPECT_NE(Resources::LoadTemplate(std::string("Accessories/") + a), nullptr) << a;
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

// ---------------------------------------------------------------- beach, supermarket and the seasonal places
// The places whose rows follow: their handler names in mission index order (19-29 only
// where copies of one mission follow the nineteen) and the rules each must keep. Every
// problem names the scene, the object, its handler index where it has one, and the rule.
struct SecondPlace {
    const char* scene;
    std::vector<std::string> names;  // index 0.. in order
};

std::vector<SecondPlace> SecondPlaces() {
    std::vector<std::string> pumpkins(11, "achievementKnockOver10Pumpkins");
    std::vector<std::string> halloween = {"achievementKnockOver10Pumpkins",
                                          "achivementBubbles",
                                          "achievementTakeANap",
                                          "achievementMmmmmCandy",
                                          "achivementFireworks",
                                          "achievementFindTheMouse",
                                          "achievementBigBoxBash",
                                          "achievementWakeUpSleepyHead",
                                          "achievementTwinkleTwinkleLittleStar",
                                          "achievementBounceBounceBounce",
                                          "achievementSwingSet",
                                          "achievementKnockOverTheToiletRolls",
                                          "achievementFlyAway",
                                          "achievementRehydrate",
                                          "achievementScareGirls",
                                          "achievementAnnoyTheDog",
                                          "achievementWafflingAway",
                                          "achievementHereFishyFishy",
                                          "achievementCollectedAnimal18"};
    halloween.insert(halloween.end(), pumpkins.begin(), pumpkins.end());
    return {
        {"Beach",
         {"achivementBuildSandCastle", "radioOnBeach", "achievementWakeManBeach", "achivementJetSki",
          "achivementTurnLightHouseOn", "jamminOnTheBeach", "achivementDozeSand", "achivementNapAtBeach",
          "achivementSkateboardBeach", "achivementScaredManOnBeach", "achivementFireworks", "achievementEatHamburger",
          "achievementSquashSandCastles", "achivementBubbles", "scaredCrabs", "achivementTelescope",
          "achievementCollectedAnimal16", "achievementCollectedAnimal17", "achivementIceCreamOnTheBeach"}},
        {"Supermarket",
         {"achievementTrollyRide", "achievementATM", "achievementFireAlarm", "achievementMilkPuddle",
          "achievementFreeLunchSupermarket", "achievementFoamPartySupermarket", "achievementFlour",
          "achievementBouncyBoat", "achievementCashout", "achievementMouse", "achievementPlaneRide",
          "achievementCollectedAnimal9", "achievementCoffeeSpill", "achievementBigBoxBash",
          "achievementScareCheckoutLady", "achievementBreakTheTv", "achievementTakeANap", "achievementFindTheFish",
          "achievementIceShelf"}},
        {"Menu", halloween},
        {"mainGame",
         {"achievementBunnies", "achievementFeedTheBirds", "achievementRehydrate", "achievementEatCandy",
          "achievementTakeANap", "achievementBounceBounceBounce", "achievementSwingSet", "achievementBigBoxBash",
          "achievementFlyAway", "achievementYouGotMail", "achievementSquirrelFriend", "achievementHereFishyFishy",
          "achievementAttackTheChickens", "achievementScareDuck", "achievementCollectedAnimal5",
          "achievementDanceDanceDance", "achievementSlipAndSlide", "achievementMmmmmCandy", "achievementBoatCruise"}},
    };
}

// The collectible animals in their catalogue order (head N = achievementCollectedAnimalN).
const char* const kHeadAnimals[] = {"Cat",   "Cow",     "Dog",   "Duck",  "Eagle",   "Elephant",
                                    "Fox",   "Giraffe", "Hippo", "Horse", "Leopard", "Monkey",
                                    "Mouse", "Panda",   "Tiger", "Whale", "Shark",   "Wolf"};

std::vector<std::string> PlaceRuleProblems(Roots& roots, const std::string& scene,
                                           const std::vector<std::string>& expected) {
    std::vector<std::string> problems;
    auto path = [](const GameObject& g) {
        std::string p = g.Name();
        for (const GameObject* q = g.Parent(); q; q = q->Parent()) p = q->Name() + "/" + p;
        return p;
    };
    std::vector<AchievementHandler*> handlers;
    for (auto& r : roots)
        for (auto* h : r->GetComponentsInChildren<AchievementHandler>(true)) handlers.push_back(h);
    std::map<const GameObject*, size_t> indexOf;
    for (size_t i = 0; i < handlers.size(); ++i) indexOf.emplace(&handlers[i]->GetGameObject(), i);
    auto say = [&](const GameObject& g, const std::string& rule, const std::string& what) {
        auto it = indexOf.find(&g);
        std::string at = it == indexOf.end() ? "" : " (index " + std::to_string(it->second) + ")";
        problems.push_back(scene + ": " + path(g) + at + ": " + rule + ": " + what);
    };
    // C1, C2: the names in order, distinct in 0-18, handler objects active in the file.
    if (handlers.size() != expected.size())
        problems.push_back(scene + ": C2: " + std::to_string(handlers.size()) + " handlers, expected " +
                           std::to_string(expected.size()));
    std::set<std::string> first19;
    for (size_t i = 0; i < handlers.size(); ++i) {
        const GameObject& g = handlers[i]->GetGameObject();
        const std::string& name = handlers[i]->AchivementName;
        if (i < expected.size() && name != expected[i]) say(g, "C1", "carries " + name + ", expected " + expected[i]);
        if (i < 19 && !first19.insert(name).second) say(g, "C2", "a second " + name + " among indices 0-18");
        if (!AchievementCatalogue::Find(AchievementCatalogue::Prefix + name))
            say(g, "C2", name + " is no catalogue name");
        for (const GameObject* q = &g; q; q = q->Parent())
            if (!q->ActiveSelf()) say(g, "C1", "inactive in the file (" + q->Name() + ")");
        if (g.CompareTag("ScratchObject") && i < 19) say(g, "C2", "a scratch object cannot be done by every pet");
    }
    std::vector<GameObject*> all;
    for (auto& r : roots)
        r->VisitDepthFirst(true, [&](const GameObject& g) {
            all.push_back(const_cast<GameObject*>(&g));
            return true;
        });
    for (GameObject* gp : all) {
        GameObject& g = *gp;
        auto* item = g.GetComponent<ItemInteract>();
        auto* h = g.GetComponent<AchievementHandler>();
        // C3: groups and both item names.
        if (item && item->InteractionGroup.empty()) say(g, "C3", "an item without a group");
        if (h && h->AchievementGroup.empty()) say(g, "C3", "a handler without a group");
        if (item && h && item->InteractionGroup != h->AchievementGroup) say(g, "C3", "item and handler groups differ");
        if (item && (item->ItemName.empty() || item->ItemName_CN.empty())) say(g, "C3", "an item without both names");
        if (auto* ic = g.GetComponent<ItemCollision>())
            if (ic->ItemName.empty() || ic->ItemName_CN.empty()) say(g, "C3", "a collision item without both names");
        // C4: one interaction and one handler per object.
        if (g.GetComponents<Interaction>().size() > 1) say(g, "C4", "more than one interaction");
        if (g.GetComponents<AchievementHandler>().size() > 1) say(g, "C4", "more than one handler");
        // C5: an action object carries its item and its interaction itself.
        if (HandleObjectAction::IsActionTag(g.Tag()) && !item) say(g, "C5", "an action tag without an item");
        // C8: handler objects stay.
        for (auto* k : g.GetComponents<MoveToPointInteraction>())
            if (k->DestroyOnArrival) say(g, "C8", "MoveToPointInteraction destroys the object on arrival");
        // C11: no way out but the back button.
        bool leaves = g.GetComponent<LoadNextLevelButton>() || g.GetComponent<LevelJump>() ||
                      (g.GetComponent<ChangeScene>() && path(g) != "SceneCanvas/BackButton");
        if (leaves) say(g, "C11", "changes the scene");
        // C7: a follower carries a body (its pen volume reports only with one).
        if (g.GetComponent<FollowYouInteraction>() && !g.GetComponent<Rigidbody>())
            say(g, "C7", "a follower without a body");
        // C9: "Floor" is the ground's tag only.
        if (g.CompareTag("Floor") && g.Layer() != Layers::NameToLayer("Ground"))
            say(g, "C9", "tagged Floor off the ground");
        // Reactions need a character that reacts.
        for (auto* t : g.GetComponents<EmotionTrigger>())
            for (const Ref<GameObject>& c : t->CharactersToEmote)
                if (!c || !c->GetComponent<EmotionHandler>()) say(g, "EmotionTrigger", "names no EmotionHandler");
        // Drives stop with the kit's stop button.
        for (auto* d : g.GetComponents<DriveObjectInteraction>())
            if (!d->ActionStopButton || d->ActionStopButton->GetGameObject().Name() != "StopButton")
                say(g, "drive", "ActionStopButton is not the kit's StopButton");
        // Camera filters are the kit camera's.
        auto onKitCamera = [](const Component* c) {
            const GameObject* cam = c ? &c->GetGameObject() : nullptr;
            return cam && cam->Name() == "Main Camera" && cam->Parent() &&
                   cam->Parent()->Name() == "Multipurpose Camera Rig";
        };
        for (auto* k : g.GetComponents<CoffeeInteraction>())
            if (!onKitCamera(k->CameraFilter.Get())) say(g, "filter", "CameraFilter is not on the kit's main camera");
        for (auto* k : g.GetComponents<DrunkInteraction>())
            if (!onKitCamera(k->CameraFilter.Get())) say(g, "filter", "CameraFilter is not on the kit's main camera");
        // Heads: one of the collectible animals with its numbered handler.
        if (g.GetComponent<AnimalFriendUnlockInteraction>()) {
            std::string want;
            for (size_t n = 0; n < std::size(kHeadAnimals); ++n)
                if (g.Name() == kHeadAnimals[n]) want = "achievementCollectedAnimal" + std::to_string(n + 1);
            if (want.empty())
                say(g, "head", "not named as a collectible animal");
            else if (!h || h->AchivementName != want)
                say(g, "head", "expected the handler " + want);
        }
    }
    // C6: the spot 1.2 in front of each object acted on for handlers 0-18 (the trigger
    // object of a character) lies inside that object's volume and clear of every solid;
    // heads and followers are reached at their origin, bumped objects by walking into them.
    auto inside = [](const Collider& c, glm::vec3 p) {
        glm::vec3 local = c.GetGameObject().GetTransform().InverseTransformPoint(p) - c.Center();
        if (auto* b = dynamic_cast<const BoxCollider*>(&c))
            return std::abs(local.x) <= b->Size().x / 2 && std::abs(local.y) <= b->Size().y / 2 &&
                   std::abs(local.z) <= b->Size().z / 2;
        if (auto* sph = dynamic_cast<const SphereCollider*>(&c)) return glm::length(local) <= sph->Radius();
        return false;
    };
    auto triggerOf = [&](GameObject& character) -> GameObject* {
        for (GameObject* g : all)
            for (auto* t : g->GetComponents<EmotionTrigger>())
                for (const Ref<GameObject>& c : t->CharactersToEmote)
                    if (c.Get() == &character) return g;
        return nullptr;
    };
    for (size_t i = 0; i < handlers.size() && i < 19; ++i) {
        GameObject* g = &handlers[i]->GetGameObject();
        if (g->GetComponent<EmotionHandler>()) g = triggerOf(*g);
        if (!g || g->GetComponent<ItemCollision>()) continue;
        bool atOrigin = g->GetComponent<AnimalFriendUnlockInteraction>() || g->GetComponent<FollowYouInteraction>();
        glm::vec3 spot = g->GetTransform().Position() + glm::vec3(0, 0, atOrigin ? 0.0f : -1.2f);
        glm::vec3 body = spot + glm::vec3(0, 0.3f, 0);
        bool inVolume = false;
        for (Collider* c : g->GetComponents<Collider>()) inVolume = inVolume || (c->IsTrigger() && inside(*c, body));
        if (!inVolume) say(*g, "C6", "the spot in front is outside its volume");
        for (GameObject* o : all)
            for (Collider* c : o->GetComponents<Collider>())
                if (!c->IsTrigger() && !o->CompareTag("Floor") && !o->CompareTag("Player") && inside(*c, body))
                    say(*g, "C6", "the spot in front is inside the solid " + path(*o));
        // ... and in no other object's action volume, which would take the button or fire.
        for (GameObject* o : all) {
            if (o == g || !(HandleObjectAction::IsActionTag(o->Tag()) || o->GetComponent<ColliderInteractionTrigger>()))
                continue;
            for (Collider* c : o->GetComponents<Collider>())
                if (c->IsTrigger() && inside(*c, body))
                    say(*g, "C6", "the spot in front is also in the volume of " + path(*o));
        }
    }
    // A vehicle at rest lies clear of every disembark strip (it would end a drive at once).
    auto box = [](const BoxCollider& b) {
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (int k = 0; k < 8; ++k) {
            glm::vec3 corner = b.Center() + b.Size() * 0.5f * glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
            glm::vec3 w = b.GetGameObject().GetTransform().TransformPoint(corner);
            lo = glm::min(lo, w);
            hi = glm::max(hi, w);
        }
        return std::pair<glm::vec3, glm::vec3>(lo, hi);
    };
    for (GameObject* v : all) {
        if (!v->GetComponent<DriveObjectInteraction>()) continue;
        for (GameObject* strip : all) {
            if (!strip->GetComponent<DisembarkCollider>()) continue;
            for (auto* a : v->GetComponents<BoxCollider>())
                for (auto* b : strip->GetComponents<BoxCollider>()) {
                    auto [alo, ahi] = box(*a);
                    auto [blo, bhi] = box(*b);
                    if (glm::all(glm::lessThan(alo, bhi)) && glm::all(glm::lessThan(blo, ahi)))
                        say(*v, "drive", "at rest it lies in the disembark strip " + path(*strip));
                }
        }
    }
    return problems;
}

TEST_F(PlaceContent, BeachSupermarketAndSeasonalPlacesKeepTheirRules) {
    for (const SecondPlace& place : SecondPlaces()) {
        SCOPED_TRACE(place.scene);
        LogCapture log;
        auto roots = Load(place.scene);
        for (const LogEntry& e : log.Entries())
            EXPECT_NE(e.level, LogLevel::Error) << "building the place logs " << e.text;
        for (const std::string& problem : PlaceRuleProblems(roots, place.scene, place.names)) ADD_FAILURE() << problem;
        for (const std::string& problem : InteractionContentProblems(roots)) ADD_FAILURE() << problem;
        for (const char* obj : kKitObjects) EXPECT_NE(FindIn(roots, obj), nullptr) << "place kit object " << obj;
        GameObject* camera = FindIn(roots, "Multipurpose Camera Rig");
        ASSERT_NE(camera, nullptr);
        GameObject* main = camera->FindChildByName("Main Camera");
        ASSERT_NE(main, nullptr);
        EXPECT_NE(main->GetComponent<DistortionEffect>(), nullptr);
        EXPECT_NE(main->GetComponent<WobbleEffect>(), nullptr);
        EXPECT_NE(FindIn(roots, "BackButton"), nullptr) << "the back button stays";
        EXPECT_NE(FindIn(roots, "EventSystem"), nullptr);
    }
}

TEST_F(PlaceContent, ThePlaceRulesNameSceneObjectIndexAndRule) {
    Roots roots;
    roots.push_back(GameObject::NewDetached("Interactives"));
    GameObject* root = roots.back().get();
    auto child = [&](const std::string& name) { return root->AdoptChild(GameObject::NewDetached(name)); };
    GameObject* mouse = child("Mouse");
    mouse->AddComponent<MoveToPointInteraction>();  // DestroyOnArrival stays true
    auto* h0 = mouse->AddComponent<AchievementHandler>();
    h0->AchivementName = "achievementMouse";
    h0->AchievementGroup = "Mouse";
    GameObject* bell = child("Bell");
    bell->SetTag("JumpAtObject");
    auto* h1 = bell->AddComponent<AchievementHandler>();
    h1->AchivementName = "achievementMouse";
    h1->AchievementGroup = "";
    auto* trigger = bell->AddComponent<EmotionTrigger>();
    trigger->CharactersToEmote.resize(1);
    trigger->CharactersToEmote[0] = mouse;
    GameObject* bin = child("Bin");
    bin->SetTag("HitObject");
    bin->AddComponent<BoxCollider>()->SetTrigger(true);  // 1 x 1 about the origin: short of the spot
    auto* binItem = bin->AddComponent<ItemInteract>();
    binItem->ItemName = "Bin";
    binItem->ItemName_CN = "垃圾桶";
    binItem->InteractionGroup = "Bin";
    auto* h2 = bin->AddComponent<AchievementHandler>();
    h2->AchivementName = "achievementFlour";
    h2->AchievementGroup = "Bin";
    GameObject* kart = child("Kart");
    kart->AddComponent<BoxCollider>()->SetSize(glm::vec3(2, 1, 3));
    kart->AddComponent<DriveObjectInteraction>();
    child("Strip")->AddComponent<BoxCollider>()->SetTrigger(true);
    root->FindChildByName("Strip")->AddComponent<DisembarkCollider>();
    GameObject* squirrel = child("Squirrel");
    squirrel->AddComponent<FollowYouInteraction>()->PenColliderName = "Tree";
    child("Desk")->SetTag("Floor");
    GameObject* lion = child("Lion");
    lion->AddComponent<AnimalFriendUnlockInteraction>();
    GameObject* exit = child("Exit");
    exit->AddComponent<ChangeScene>();
    auto problems = PlaceRuleProblems(roots, "Yard", {"achievementMouse", "achievementFlour", "achievementFlour"});
    std::string all;
    for (auto& p : problems) all += p + "\n";
    for (const char* want :
         {"Yard: Interactives/Mouse (index 0): C8: MoveToPointInteraction destroys the object",
          "Yard: Interactives/Bell (index 1): C1: carries achievementMouse, expected achievementFlour",
          "Yard: Interactives/Bell (index 1): C2: a second achievementMouse",
          "Yard: Interactives/Bell (index 1): C3: a handler without a group",
          "Yard: Interactives/Bell (index 1): C5: an action tag without an item",
          "Yard: Interactives/Bell (index 1): EmotionTrigger: names no EmotionHandler",
          "Yard: Interactives/Lion: head: not named as a collectible animal",
          "Yard: Interactives/Exit: C11: changes the scene"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
    EXPECT_EQ(all.find("Mouse (index 0): C1"), std::string::npos) << "the first name is right\n" << all;
}

}  // namespace
}  // namespace tw::game
