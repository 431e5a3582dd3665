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
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/controllers.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "game/achievements/leaderboard_services.h"
#include "game/characters/emotions.h"
#include "game/interactions/effect_components.h"
#include "game/interactions/effect_kinds.h"
#include "game/interactions/handle_object_action.h"
#include "game/interactions/interaction.h"
#include "game/interactions/item_kinds.h"
#include "game/interactions/movement_kinds.h"
#include "game/interactions/ride_kinds.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/motion_effects.h"
#include "game/scene/room_renderer.h"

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

// The House draws one room at a time: its handlers sit in their rooms in handler-index
// order, the floors stay outside the rooms, and a knock-over that annoys someone is in
// that person's room (a room switched off would silence the reaction).
TEST_F(PlaceContent, TheHouseKeepsEachRoomsContentInItsRoomRoot) {
    auto roots = Load("Game");
    GameObject* pet = FindIn(roots, "CharController");
    ASSERT_NE(pet, nullptr);
    auto* rooms = pet->GetComponent<RoomRenderer>();
    ASSERT_NE(rooms, nullptr);
    ASSERT_EQ(rooms->Rooms.size(), 6u);
    ASSERT_EQ(rooms->Floors.size(), 6u);
    EXPECT_EQ(rooms->InitialRoom.Get() ? rooms->InitialRoom.Get()->Name() : "", "Hallway");
    auto roomOf = [&](const GameObject& g) -> const GameObject* {
        for (const GameObject* q = &g; q; q = q->Parent())
            for (auto& r : rooms->Rooms)
                if (r.Get() == q) return q;
        return nullptr;
    };
    const char* const expected[] = {"achievementBreakTheTv",
                                    "achievementAnnoyGirl",
                                    "achievementMessWithPoolTable",
                                    "achievementAnnoyTheDog",
                                    "achievementTwinkleTwinkleLittleStar",
                                    "achievementAnnoyDad",
                                    "achievementBigBoxBash",
                                    "achievementWafflingAway",
                                    "achievementBreakAComputer",
                                    "achievementWhatsNew",
                                    "achievementCollectedAnimal13",
                                    "achievementCollectedAnimal1",
                                    "achievementKnockOverTheToiletRolls",
                                    "achievementFindTheMouse",
                                    "achievementAnnoyMom",
                                    "achievementFindTheFish",
                                    "achievementMomRadio",
                                    "achivementTeaTime",
                                    "achievementTakeANap",
                                    "achievementAnnoyBoy",
                                    "achievementRideBike",
                                    "achievementAttackTheTank",
                                    "achievementUseScratchPost"};
    std::vector<AchievementHandler*> handlers;
    for (auto& r : roots)
        for (auto* h : r->GetComponentsInChildren<AchievementHandler>(true)) handlers.push_back(h);
    ASSERT_EQ(handlers.size(), std::size(expected));
    for (size_t i = 0; i < handlers.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "handler " << i << " " << handlers[i]->GetGameObject().Name());
        EXPECT_EQ(handlers[i]->AchivementName, expected[i]);
        EXPECT_NE(roomOf(handlers[i]->GetGameObject()), nullptr) << "lies in a room root";
    }
    for (auto& f : rooms->Floors) {
        ASSERT_NE(f.Get(), nullptr);
        EXPECT_EQ(roomOf(*f.Get()), nullptr) << f.Get()->Name() << " stays on outside the rooms";
        EXPECT_EQ(f.Get()->Tag(), "Floor");
        const std::string room = f.Get()->Name().substr(0, f.Get()->Name().size() - 5);
        EXPECT_TRUE(std::any_of(rooms->Rooms.begin(), rooms->Rooms.end(),
                                [&](const Ref<GameObject>& r) { return r.Get() && r.Get()->Name() == room; }))
            << f.Get()->Name() << " names a room";
    }
    for (auto& r : roots)
        for (auto* trigger : r->GetComponentsInChildren<EmotionTrigger>(true))
            for (auto& who : trigger->CharactersToEmote) {
                ASSERT_NE(who.Get(), nullptr) << trigger->GetGameObject().Name();
                EXPECT_EQ(roomOf(trigger->GetGameObject()), roomOf(*who.Get()))
                    << trigger->GetGameObject().Name() << " and " << who.Get()->Name() << " share a room";
            }
}

// What the House merges at start: nothing that moves or reacts sits below a batcher, and
// with the silent renderer the walls and the floors draw in one call each and a room's
// scenery in no more calls than it has materials.
TEST_F(PlaceContent, TheHousesWallsFloorsAndSceneryDrawInFewCalls) {
    {
        auto roots = Load("Game");
        for (auto& r : roots)
            for (auto* batcher : r->GetComponentsInChildren<MeshBatcher>(true)) {
                GameObject& b = batcher->GetGameObject();
                SCOPED_TRACE(b.Name());
                EXPECT_TRUE(b.GetComponentsInChildren<Interaction>(true).empty());
                EXPECT_TRUE(b.GetComponentsInChildren<AchievementHandler>(true).empty());
                EXPECT_TRUE(b.GetComponentsInChildren<ItemCollision>(true).empty());
                EXPECT_TRUE(b.GetComponentsInChildren<Rigidbody>(true).empty());
                EXPECT_TRUE(b.GetComponentsInChildren<Animator>(true).empty());
                EXPECT_TRUE(b.GetComponentsInChildren<EmotionTrigger>(true).empty());
                for (auto* c : b.GetComponentsInChildren<Behaviour>(true))
                    EXPECT_TRUE(!c->IsScript() || dynamic_cast<MeshBatcher*>(c))
                        << c->GetGameObject().Name() << " has a behaviour " << c->Type().name;
            }
    }
    Render::SetRenderer(std::make_unique<SilentRenderer>());
    SceneManager::LoadScene("Game");
    World::Get().RunFrame(1.0 / 60);
    World::Get().RunFrame(1.0 / 60);
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Game");
    for (Camera* c : World::Get().FindAll<Camera>()) c->SetEnabled(false);
    GameObject* eye = GameObject::Create("CountingCamera");
    eye->GetTransform().SetPosition({0.0f, 60.0f, 5.0f});
    eye->GetTransform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto* cam = eye->AddComponent<Camera>();
    cam->SetOrthographic(true);
    cam->SetOrthographicSize(20.0f);
    cam->SetFarClipPlane(200.0f);
    constexpr int kCounted = 31;
    cam->SetCullingMask(1u << kCounted);
    // Draw calls of what lies below `root`, alone on the counted layer.
    auto callsOf = [&](GameObject* root) {
        std::vector<std::pair<GameObject*, int>> layers;
        root->VisitDepthFirst(true, [&](const GameObject& g) {
            layers.push_back({const_cast<GameObject*>(&g), g.Layer()});
            const_cast<GameObject&>(g).SetLayer(kCounted);
            return true;
        });
        Render::RequestCapture([](const TextureData&) {});
        World::Get().RunFrame(1.0 / 60);
        for (auto& [g, layer] : layers) g->SetLayer(layer);
        return Render::LastStats().drawCalls;
    };
    auto* rooms = World::Get().FindFirst<RoomRenderer>();
    ASSERT_NE(rooms, nullptr);
    rooms->LoadAllRooms();
    EXPECT_EQ(callsOf(GameObject::Find("Walls")), 1);
    EXPECT_EQ(callsOf(GameObject::Find("Floors")), 1);
    for (auto& r : rooms->Rooms) {
        GameObject* scenery = r.Get() ? r.Get()->FindChildByName("Scenery") : nullptr;
        ASSERT_NE(scenery, nullptr);
        SCOPED_TRACE(r.Get()->Name());
        auto* batcher = scenery->GetComponent<MeshBatcher>();
        ASSERT_FALSE(batcher->batchedResults.empty());
        size_t materials = 0;
        for (auto& chunk : batcher->batchedResults) {
            const Mesh* m = chunk.Get()->GetComponent<MeshFilter>()->SharedMesh().get();
            for (int s = 0; s < m->SubMeshCount(); ++s) materials += m->Indices(s).empty() ? 0 : 1;
        }
        const int calls = callsOf(scenery);
        EXPECT_GT(calls, 0);
        EXPECT_LE(size_t(calls), materials);
    }
    Render::SetRenderer(nullptr);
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
