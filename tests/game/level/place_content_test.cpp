// A content check over the shipped place scenes: what the level controller and the
// mission slots rely on in a finished place, and that the places still pending at least
// load. Finished places are listed in kFinished; a place moves there once its content
// is complete.
#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/controllers.h"
#include "engine/physics/rigidbody.h"
#include "game/achievements/leaderboard_services.h"
#include "game/interactions/effect_components.h"
#include "game/interactions/effect_kinds.h"
#include "game/interactions/handle_object_action.h"
#include "game/interactions/interaction.h"
#include "game/interactions/movement_kinds.h"
#include "game/interactions/ride_kinds.h"
#include "game/scene/motion_effects.h"

namespace tw::game {
namespace {

const char* const kFinished[] = {"Game", "TutorialRoom"};
const char* const kPending[] = {"Garden1", "Classroom", "Farm", "Playground", "Beach", "Supermarket"};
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
                EXPECT_NE(h->GetGameObject().Tag(), "ScratchObject") << "slot indices 0-18 are for every pet";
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

}  // namespace
}  // namespace tw::game
