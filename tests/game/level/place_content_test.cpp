// A content check over the shipped place scenes: what the level controller and the
// mission slots rely on in a place. Every place is a row of `kFinished` (the handler names
// in index order and the layout rules that apply), checked by the same rules.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "engine/anim/animator.h"
#include "engine/assets/assets.h"
#include "engine/assets/layers.h"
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
#include "engine/render/post_effects.h"
#include "engine/render/renderer.h"
#include "game/achievements/leaderboard_services.h"
#include "game/characters/animal_friends.h"
#include "game/characters/emotions.h"
#include "game/control/pet_body_controller.h"
#include "game/interactions/effect_components.h"
#include "game/interactions/effect_kinds.h"
#include "game/interactions/handle_object_action.h"
#include "game/interactions/interaction.h"
#include "game/interactions/item_kinds.h"
#include "game/interactions/movement_kinds.h"
#include "game/interactions/ride_kinds.h"
#include "game/level/game.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/motion_effects.h"
#include "game/scene/room_renderer.h"

namespace tw::game {
namespace {

// A finished place: its scene, the achievement names its handlers carry in index order
// (depth first, file order: 0-18 are the mission slots' choices, copies of a name follow),
// and which of the layout rules apply to it.
struct PlaceRow {
    const char* scene;
    std::vector<std::string> handlers;
    bool rooms = false;  // every emotion trigger sits under the same room root as the people it names
    bool reach = false;  // the pet teleported 1.2 m in front of each object acted on lands in its volume
};

// `first` followed by `n` copies of `copy` (the copies a place puts after the nineteen).
std::vector<std::string> WithCopies(std::vector<std::string> first, const char* copy, size_t n) {
    first.insert(first.end(), n, copy);
    return first;
}

// Every finished place, one row each.
const PlaceRow kFinished[] = {
    // The house, its handlers room by room.
    {"Game",
     {"achievementBreakTheTv",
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
      "achievementUseScratchPost"}},
    // The tutorial room: 0-18 for any pet (no scratching), the cats' scratch post last; its
    // objects are walked to, not reached by the 1.2 m teleport of the places' scripts.
    {"TutorialRoom",
     {"achievementTakeANap",
      "achievementCollectedAnimal3",
      "achievementRehydrate",
      "achievementBigBoxBash",
      "achievementTwinkleTwinkleLittleStar",
      "achievementMomRadio",
      "achievementKnockOverTheToiletRolls",
      "achievementBreakAComputer",
      "achievementRideBike",
      "achievementWafflingAway",
      "achievementToyTruckDrive",
      "achievementFindTheFish",
      "achievementFindTheMouse",
      "achievementWhatsNew",
      "achievementBounceBounceBounce",
      "achievementSlipAndSlide",
      "achievementHereFishyFishy",
      "achievementYouGotMail",
      "achievementAnnoyTheDog",
      "achievementUseScratchPost"},
     false,
     false},
    // The garden, the school, the farm and the playground.
    {"Garden1",
     {"achievementAnnoyGardener",      "achievementScareDuck",      "achievementHereFishyFishy",
      "achievementBounceBounceBounce", "achievementBoatCruise",     "achievementToyTruckDrive",
      "achievementDanceDanceDance",    "achievementSquirrelFriend", "achievementYouScreamIScreamWeAllScreamForIceCream",
      "achievementWakeUpSleepyHead",   "achievementRehydrate",      "achievementBoing",
      "achievementBurntChops",         "achievementFlyAway",        "achievementYouGotMail",
      "achievementSpinSpinSpin",       "achievementZipIt",          "achievementSlipAndSlide",
      "achievementSwingSet",           "achievementDonuts",         "achievementCollectedAnimal7"},
     false,
     true},
    {"Classroom",
     {"achievementScareTeacher", "achievementCardTrick", "achievementShredtilYerDead", "achievementLaptopSmash",
      "achievementAnnoyBoy", "achievementNamaste", "achievementCollectedAnimal14", "achievementDominoDerby",
      "achievementScareLibrarian", "achievementTakeANap", "achievementFoamParty", "achievementCollectedAnimal12",
      "achievementFireFire", "achievementBreakAComputer", "achievementFindTheMouse", "achievementScareGirls",
      "achievementRollerDisco", "achievementRehydrate", "achievementFreeLunch"},
     true,
     true},
    {"Farm",
     {"achievementGuideSheep",
      "achievementFreeHorse",
      "achievementDriveCombineHarevester",
      "achievementGiddyUp",
      "achievementiveGotABrandNewCombineHarvester",
      "achievementBarrelBoom",
      "achievementExplodeBarrel",
      "achievementPopcornTime",
      "achievementFeedTheBirds",
      "achievementFeedBirds",
      "achievementMmmmmCandy",
      "achievementMintSauce",
      "achievementParkTractor",
      "achievementBunnies",
      "achievementKnockOver10Cabbages",
      "achievementCollectedAnimal2",
      "achievementCollectedAnimal4",
      "achievementCollectedAnimal10",
      "achievementAttackTheChickens",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages",
      "achievementKnockOver10Cabbages"},
     false,
     true},
    {"Playground",
     {"achievemenRoundabout", "achievementEatCandy", "achievementScareFish", "achivementTrampoline",
      "achievementRideBoat", "achievementBBQFire", "achievemenRideKite", "achievementNewspaper", "achievementYogaMom",
      "achievementRollerCoaster", "achievementCollectedAnimal8", "achievementCollectedAnimal6", "achievmenetOffToSpace",
      "achievementCollectedAnimal11", "achievemenWaterFountain", "achievementCollectedAnimal15", "achievementSwingSet",
      "achievementSlipAndSlide", "achievementSkateboard"},
     false,
     true},
    // The beach, the supermarket and the two seasonal places (Halloween in "Menu", Easter
    // in "mainGame").
    {"Beach",
     {"achivementBuildSandCastle", "radioOnBeach", "achievementWakeManBeach", "achivementJetSki",
      "achivementTurnLightHouseOn", "jamminOnTheBeach", "achivementDozeSand", "achivementNapAtBeach",
      "achivementSkateboardBeach", "achivementScaredManOnBeach", "achivementFireworks", "achievementEatHamburger",
      "achievementSquashSandCastles", "achivementBubbles", "scaredCrabs", "achivementTelescope",
      "achievementCollectedAnimal16", "achievementCollectedAnimal17", "achivementIceCreamOnTheBeach"},
     false,
     true},
    {"Supermarket",
     {"achievementTrollyRide", "achievementATM", "achievementFireAlarm", "achievementMilkPuddle",
      "achievementFreeLunchSupermarket", "achievementFoamPartySupermarket", "achievementFlour", "achievementBouncyBoat",
      "achievementCashout", "achievementMouse", "achievementPlaneRide", "achievementCollectedAnimal9",
      "achievementCoffeeSpill", "achievementBigBoxBash", "achievementScareCheckoutLady", "achievementBreakTheTv",
      "achievementTakeANap", "achievementFindTheFish", "achievementIceShelf"},
     false,
     true},
    {"Menu",
     WithCopies({"achievementKnockOver10Pumpkins", "achivementBubbles", "achievementTakeANap", "achievementMmmmmCandy",
                 "achivementFireworks", "achievementFindTheMouse", "achievementBigBoxBash",
                 "achievementWakeUpSleepyHead", "achievementTwinkleTwinkleLittleStar", "achievementBounceBounceBounce",
                 "achievementSwingSet", "achievementKnockOverTheToiletRolls", "achievementFlyAway",
                 "achievementRehydrate", "achievementScareGirls", "achievementAnnoyTheDog", "achievementWafflingAway",
                 "achievementHereFishyFishy", "achievementCollectedAnimal18"},
                "achievementKnockOver10Pumpkins", 11),
     false, true},
    {"mainGame",
     {"achievementBunnies", "achievementFeedTheBirds", "achievementRehydrate", "achievementEatCandy",
      "achievementTakeANap", "achievementBounceBounceBounce", "achievementSwingSet", "achievementBigBoxBash",
      "achievementFlyAway", "achievementYouGotMail", "achievementSquirrelFriend", "achievementHereFishyFishy",
      "achievementAttackTheChickens", "achievementScareDuck", "achievementCollectedAnimal5",
      "achievementDanceDanceDance", "achievementSlipAndSlide", "achievementMmmmmCandy", "achievementBoatCruise"},
     false,
     true},
};

const char* const kPets[] = {"Sammy", "Buster", "Daisy", "Whiskers", "Luna", "Ginger", "Hopper", "Oinky"};
const char* const kAccessories[] = {"BaseballCap", "CamouflageCap", "PartyHat",       "TopHat",
                                    "Sunglasses",  "RoundGlasses",  "StarGlasses",    "Goggles",
                                    "Moustache",   "BowTie",        "PinkCatGlasses", "GoldChain"};
const char* const kKitObjects[] = {"CharController", "Multipurpose Camera Rig", "ShadowFollow", "GameTalkText",
                                   "Input",          "Move_Turn_Joystick",      "JumpButton",   "PunchButton",
                                   "GameMusic"};

// The collectible animals in their catalogue order (head N = achievementCollectedAnimalN).
const char* const kHeadAnimals[] = {"Cat",   "Cow",     "Dog",   "Duck",  "Eagle",   "Elephant",
                                    "Fox",   "Giraffe", "Hippo", "Horse", "Leopard", "Monkey",
                                    "Mouse", "Panda",   "Tiger", "Whale", "Shark",   "Wolf"};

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

// The place rules a finished place keeps, one line per broken rule naming the scene, the
// object's path, the handler index where there is one, and the rule. `row.handlers`
// gives the expected names in index order.
std::vector<std::string> PlaceRuleProblems(const PlaceRow& row, Roots& roots) {
    std::vector<std::string> problems;
    auto path = [](const GameObject& g) {
        std::string p = g.Name();
        for (const GameObject* q = g.Parent(); q; q = q->Parent()) p = q->Name() + "/" + p;
        return p;
    };
    auto rootOf = [](const GameObject& g) {
        const GameObject* r = &g;
        while (r->Parent()) r = r->Parent();
        return r;
    };
    std::map<const GameObject*, int> indexOf;
    auto say = [&](const GameObject& g, const std::string& rule, const std::string& what) {
        std::string where = std::string(row.scene) + ": " + path(g);
        auto it = indexOf.find(&g);
        if (it != indexOf.end()) where += " (handler " + std::to_string(it->second) + ")";
        problems.push_back(where + ": " + rule + " " + what);
    };
    auto activeInFile = [](const GameObject& g) {
        for (const GameObject* q = &g; q; q = q->Parent())
            if (!q->ActiveSelf()) return false;
        return true;
    };
    auto volumeOf = [](const GameObject& g) {
        for (Collider* c : g.GetComponents<Collider>())
            if (c->IsTrigger()) return c;
        return static_cast<Collider*>(nullptr);
    };
    std::vector<GameObject*> all;
    for (auto& r : roots)
        r->VisitDepthFirst(true, [&](const GameObject& g) {
            all.push_back(const_cast<GameObject*>(&g));
            return true;
        });

    // C1, C2: handlers in index order, active in the file, the expected names.
    std::vector<AchievementHandler*> handlers;
    for (GameObject* g : all)
        for (auto* h : g->GetComponents<AchievementHandler>()) handlers.push_back(h);
    for (size_t i = 0; i < handlers.size(); ++i) indexOf.emplace(&handlers[i]->GetGameObject(), int(i));
    if (handlers.size() != row.handlers.size())
        problems.push_back(std::string(row.scene) + ": C2 " + std::to_string(row.handlers.size()) +
                           " handlers expected, saw " + std::to_string(handlers.size()));
    std::map<std::string, std::string> groupOfName;
    std::set<std::string> first19;
    for (size_t i = 0; i < handlers.size(); ++i) {
        AchievementHandler* h = handlers[i];
        GameObject& g = h->GetGameObject();
        if (i < row.handlers.size() && h->AchivementName != row.handlers[i])
            say(g, "C2", "carries " + h->AchivementName + ", expected " + row.handlers[i]);
        if (i < 19 && !first19.insert(h->AchivementName).second)
            say(g, "C2", "a second " + h->AchivementName + " among indices 0-18");
        if (!AchievementCatalogue::Find(AchievementCatalogue::Prefix + h->AchivementName))
            say(g, "C2", h->AchivementName + " is no catalogue name");
        if (!activeInFile(g)) say(g, "C1", "handler object is inactive in the file");
        if (i < 19 && g.CompareTag("ScratchObject")) say(g, "C2", "a mission slot's handler on a ScratchObject");
        if (h->AchievementGroup.empty()) say(g, "C3", "handler without a group");
        auto [it, fresh] = groupOfName.emplace(h->AchivementName, h->AchievementGroup);
        if (!fresh && it->second != h->AchievementGroup)
            say(g, "C3", "copy of " + h->AchivementName + " in group " + h->AchievementGroup + ", not " + it->second);
        // C8: handler objects stay where they are moved to.
        for (auto* m : g.GetComponents<MoveToPointInteraction>())
            if (m->DestroyOnArrival || !m->DeactivateOnArrival)
                say(g, "C8",
                    "MoveToPointInteraction on a handler object must keep it (DestroyOnArrival false, "
                    "DeactivateOnArrival true)");
    }

    GameObject* stopButton = nullptr;
    for (auto& r : roots)
        if (r->Name() == "PlaceKit")
            if (GameObject* b = r->FindChildByName("StopButton")) stopButton = b;
    bool followers = false, stopStrips = false;
    for (GameObject* gp : all) {
        GameObject& g = *gp;
        auto* item = g.GetComponent<ItemInteract>();
        auto* handler = g.GetComponent<AchievementHandler>();
        // C3: groups and names in both languages.
        if (item) {
            if (item->InteractionGroup.empty()) say(g, "C3", "ItemInteract without a group");
            if (handler && item->InteractionGroup != handler->AchievementGroup)
                say(g, "C3",
                    "ItemInteract group " + item->InteractionGroup + " differs from the handler's " +
                        handler->AchievementGroup);
            if (item->ItemName.empty() || item->ItemName_CN.empty()) say(g, "C3", "ItemInteract without both names");
        }
        for (auto* c : g.GetComponents<ItemCollision>())
            if (c->ItemName.empty() || c->ItemName_CN.empty()) say(g, "C3", "ItemCollision without both names");
        auto bubble = [&](const std::string& en, const std::string& zh, const char* kind) {
            if (en.empty() != zh.empty()) say(g, "C3", std::string(kind) + " bubble needs English and Chinese text");
        };
        for (auto* k : g.GetComponents<GiveItemInteraction>()) {
            bubble(k->MessageText, k->MessageTextch, "GiveItemInteraction");
            if (k->MessageText.empty()) say(g, "C3", "GiveItemInteraction without its bubble text");
        }
        for (auto* k : g.GetComponents<SpeechInteraction>()) {
            bubble(k->MessageText, k->MessageTextCh, "SpeechInteraction");
            if (k->MessageText.empty()) say(g, "C3", "SpeechInteraction without its bubble text");
        }
        for (auto* k : g.GetComponents<DriveToObjectInteraction>()) bubble(k->MessageText, k->MessageTextCh, "DriveTo");
        for (auto* k : g.GetComponents<FollowYouInteraction>()) {
            bubble(k->MessageText, k->MessageText_CN, "FollowYou");
            bubble(k->DisengageMessage, k->DisengageMessage_CN, "FollowYou disengage");
            bubble(k->OutOfBoundsMessage, k->OutOfBoundsMessage_CN, "FollowYou out-of-bounds");
        }
        for (auto* k : g.GetComponents<RecieveItemInteraction>())
            if (k->MessageText.empty()) say(g, "C3", "RecieveItemInteraction without its bubble text");
        // C4: one interaction and one handler per object.
        if (g.GetComponents<Interaction>().size() > 1) say(g, "C4", "more than one interaction on one object");
        if (g.GetComponents<AchievementHandler>().size() > 1) say(g, "C4", "more than one handler on one object");
        // C5: what sets an interaction off carries all it needs on the same object. (A
        // time-trial stand needs no item: the action opens the trial and retires the stand.)
        const bool action = HandleObjectAction::IsActionTag(g.Tag()) && g.Tag() != "TimeTrialObject";
        const bool direct = g.GetComponent<ColliderInteractionTrigger>() != nullptr;
        if (action || direct) {
            const std::string how = action ? "action object (" + g.Tag() + ")" : "direct-trigger object";
            if (!volumeOf(g)) say(g, "C5", how + " without its trigger volume");
            if (!item) say(g, "C5", how + " without its ItemInteract");
            if (!g.GetComponent<Interaction>()) say(g, "C5", how + " without its interaction");
        }
        // C7: followers carry a kinematic body; chasing animals none.
        for (auto* f : g.GetComponents<FollowYouInteraction>()) {
            (void)f;
            followers = true;
            auto* body = g.GetComponent<Rigidbody>();
            if (!body || !body->IsKinematic()) say(g, "C7", "follower without a kinematic body");
        }
        if (g.GetComponent<AIFollow>() && g.GetComponent<Rigidbody>()) say(g, "C7", "chasing animal with a body");
        stopStrips = stopStrips || g.GetComponent<StopFollowingCollider>() != nullptr;
        // C10: emotion triggers name people who react, in the trigger's own room.
        for (auto* t : g.GetComponents<EmotionTrigger>()) {
            for (const Ref<GameObject>& c : t->CharactersToEmote) {
                GameObject* person = c.Get();
                if (!person || !person->GetComponent<EmotionHandler>()) {
                    say(g, "C10", "EmotionTrigger entry without an EmotionHandler");
                    continue;
                }
                if (row.rooms && rootOf(*person) != rootOf(g))
                    say(g, "C10", "EmotionTrigger names " + path(*person) + " in another room");
            }
        }
        // C11: the only way out is the scene canvas's back button.
        if (g.GetComponent<LoadNextLevelButton>() || g.GetComponent<LevelJump>())
            say(g, "C11", "a level jump in the place");
        if (g.GetComponent<ChangeScene>() && path(g) != "SceneCanvas/BackButton")
            say(g, "C11", "ChangeScene outside SceneCanvas/BackButton");
        // C8: nothing a move-to carries is destroyed on arrival (a handler object also keeps
        // its handler, checked above).
        for (auto* m : g.GetComponents<MoveToPointInteraction>())
            if (m->DestroyOnArrival) say(g, "C8", "MoveToPointInteraction destroys the object on arrival");
        // C9: "Floor" is the ground's tag only.
        if (g.CompareTag("Floor") && g.Layer() != Layers::NameToLayer("Ground"))
            say(g, "C9", "tagged Floor off the Ground layer");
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
            else if (!handler || handler->AchivementName != want)
                say(g, "head", "expected the handler " + want);
        }
        // Drives stop with the kit's stop button; a drive goal is a volume that scores.
        for (auto* k : g.GetComponents<DriveObjectInteraction>())
            if (!k->ActionStopButton || &k->ActionStopButton->GetGameObject() != stopButton)
                say(g, "drive", "ActionStopButton is not the place kit's StopButton");
        for (auto* k : g.GetComponents<DriveToObjectInteraction>()) {
            if (!k->ActionStopButton || &k->ActionStopButton->GetGameObject() != stopButton)
                say(g, "drive", "ActionStopButton is not the place kit's StopButton");
            if (k->DriveToPoint && !volumeOf(*k->DriveToPoint))
                say(g, "drive", "DriveToPoint without a trigger volume");
        }
    }
    if (followers && !stopStrips)
        problems.push_back(std::string(row.scene) + ": C12 followers but no StopFollowingCollider");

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

    // C9, C12: the pet starts over solid ground tagged "Floor".
    GameObject* pet = nullptr;
    for (GameObject* g : all)
        if (g->Name() == "CharController") pet = g;
    if (pet) {
        const glm::vec3 start = pet->GetTransform().Position();
        bool ground = false;
        for (GameObject* g : all) {
            if (!g->CompareTag("Floor")) continue;
            for (auto* b : g->GetComponents<BoxCollider>()) {
                if (b->IsTrigger()) continue;
                glm::vec3 q = g->GetTransform().InverseTransformPoint(start - glm::vec3(0, 0.3f, 0)) - b->Center();
                glm::vec3 h = b->Size() * 0.5f;
                ground = ground || (std::abs(q.x) <= h.x && std::abs(q.z) <= h.z && std::abs(q.y) <= h.y + 0.35f);
            }
        }
        if (!ground) say(*pet, "C12", "the start is not over a solid floor tagged Floor");
    }

    // C6: the pet put 1.2 m in front of each object acted on for handlers 0-18 stands in
    // that object's volume, clear of every solid (heads and followers: at their origin).
    if (row.reach) {
        auto inside = [](const Collider& c, glm::vec3 p, float grow) {
            const GameObject& g = c.GetGameObject();
            if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
                glm::vec3 s = g.GetTransform().LossyScale();
                glm::vec3 q = g.GetTransform().InverseTransformPoint(p) - b->Center();
                glm::vec3 h = b->Size() * 0.5f + glm::vec3(grow / std::abs(s.x), 0.0f, grow / std::abs(s.z));
                return std::abs(q.x) < h.x && std::abs(q.y) < h.y && std::abs(q.z) < h.z;
            }
            if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) {
                glm::vec3 s = g.GetTransform().LossyScale();
                float r = sp->Radius() * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)}) + grow;
                return glm::length(p - c.WorldCenter()) < r;
            }
            return false;
        };
        // Every solid, also those switched on later (they would close over the pet).
        std::vector<Collider*> solids;
        for (GameObject* g : all)
            if (!g->CompareTag("Player") && !g->GetComponentInParent<PetBodyController>())
                for (Collider* c : g->GetComponents<Collider>())
                    if (!c->IsTrigger()) solids.push_back(c);
        // On foot: a 0.5 m grid over the floors, a cell open when the pet (0.4 m round) fits
        // between the solids that stand in its way (not floors, not what it can push), filled
        // from the start.
        struct Box2 {
            glm::vec3 lo, hi;
        };
        auto worldBox = [](const Collider& c, Box2& out) {
            const Transform& t = c.GetGameObject().GetTransform();
            if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
                out = {glm::vec3(1e9f), glm::vec3(-1e9f)};
                for (int k = 0; k < 8; ++k) {
                    glm::vec3 h = b->Size() * 0.5f;
                    glm::vec3 corner = b->Center() +
                                       glm::vec3(k & 1 ? h.x : -h.x, k & 2 ? h.y : -h.y, k & 4 ? h.z : -h.z);
                    glm::vec3 w = t.TransformPoint(corner);
                    out.lo = glm::min(out.lo, w);
                    out.hi = glm::max(out.hi, w);
                }
                return true;
            }
            if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) {
                glm::vec3 sc = t.LossyScale();
                float r = sp->Radius() * std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
                out = {c.WorldCenter() - glm::vec3(r), c.WorldCenter() + glm::vec3(r)};
                return true;
            }
            return false;
        };
        std::vector<Box2> floorBoxes, walls;
        for (GameObject* g : all) {
            if (!activeInFile(*g) || g->GetComponentInParent<PetBodyController>()) continue;
            for (Collider* c : g->GetComponents<Collider>()) {
                Box2 b;
                if (c->IsTrigger() || !worldBox(*c, b)) continue;
                if (g->CompareTag("Floor")) {
                    floorBoxes.push_back(b);
                    continue;
                }
                Rigidbody* body = c->AttachedRigidbody();
                if (body && !body->IsKinematic()) continue;  // pushed out of the way
                if (b.hi.y > 0.15f && b.lo.y < 1.2f) walls.push_back(b);
            }
        }
        const float cell = 0.5f, petRadius = 0.4f;
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const Box2& f : floorBoxes) {
            lo = glm::min(lo, glm::vec2(f.lo.x, f.lo.z));
            hi = glm::max(hi, glm::vec2(f.hi.x, f.hi.z));
        }
        const int nx = floorBoxes.empty() ? 0 : int((hi.x - lo.x) / cell) + 1;
        const int nz = floorBoxes.empty() ? 0 : int((hi.y - lo.y) / cell) + 1;
        auto centre = [&](int i, int k) { return glm::vec2(lo.x + (i + 0.5f) * cell, lo.y + (k + 0.5f) * cell); };
        auto overFloor = [&](glm::vec2 c) {
            for (const Box2& f : floorBoxes)
                if (c.x >= f.lo.x && c.x <= f.hi.x && c.y >= f.lo.z && c.y <= f.hi.z) return true;
            return false;
        };
        auto blocked = [&](glm::vec2 c) {
            for (const Box2& w : walls)
                if (c.x > w.lo.x - petRadius && c.x < w.hi.x + petRadius && c.y > w.lo.z - petRadius &&
                    c.y < w.hi.z + petRadius)
                    return true;
            return false;
        };
        auto open = [&](int i, int k) {
            glm::vec2 c = centre(i, k);
            return overFloor(c) && !blocked(c);
        };
        // From an open cell towards a neighbour off the ground: the pet walks off when its
        // centre gets past the edge before a wall stops it (a wall just beyond the edge,
        // closer than the pet's radius, keeps it on the ground).
        auto walksOff = [&](glm::ivec2 c, glm::ivec2 d) {
            const glm::vec2 from = centre(c.x, c.y);
            for (float t = 0.05f; t <= cell + 1e-4f; t += 0.05f) {
                glm::vec2 q = from + glm::vec2(d) * t;
                if (blocked(q)) return false;
                if (!overFloor(q)) return true;
            }
            return false;
        };
        std::vector<char> reached(size_t(nx) * size_t(nz), 0);
        auto cellOf = [&](glm::vec3 p) { return glm::ivec2(int((p.x - lo.x) / cell), int((p.z - lo.y) / cell)); };
        auto onFloor = [&](glm::ivec2 c) {
            if (c.x < 0 || c.y < 0 || c.x >= nx || c.y >= nz) return false;
            glm::vec2 m = centre(c.x, c.y);
            for (const Box2& f : floorBoxes)
                if (m.x >= f.lo.x && m.x <= f.hi.x && m.y >= f.lo.z && m.y <= f.hi.z) return true;
            return false;
        };
        bool edgeTold = false;
        if (pet && nx > 0 && nz > 0) {
            std::vector<glm::ivec2> todo{cellOf(pet->GetTransform().Position())};
            while (!todo.empty()) {
                glm::ivec2 c = todo.back();
                todo.pop_back();
                if (c.x < 0 || c.y < 0 || c.x >= nx || c.y >= nz) continue;
                char& r = reached[size_t(c.y) * size_t(nx) + size_t(c.x)];
                if (r || !open(c.x, c.y)) continue;
                r = 1;
                for (glm::ivec2 d : {glm::ivec2(1, 0), glm::ivec2(-1, 0), glm::ivec2(0, 1), glm::ivec2(0, -1)}) {
                    // C12: an open cell beside the edge of the ground lets the pet walk off it.
                    if (!edgeTold && !onFloor(c + d) && walksOff(c, d)) {
                        glm::vec2 m = centre(c.x, c.y);
                        say(*pet, "C12",
                            "the pet can walk off the ground near (" + std::to_string(int(std::round(m.x))) + ", " +
                                std::to_string(int(std::round(m.y))) + "): no fence or wall there");
                        edgeTold = true;
                    }
                    todo.push_back(c + d);
                }
            }
        }
        auto onFoot = [&](glm::vec3 p) {
            glm::ivec2 c = cellOf(p);
            for (int di = -1; di <= 1; ++di)
                for (int dk = -1; dk <= 1; ++dk) {
                    int i = c.x + di, k = c.y + dk;
                    if (i >= 0 && k >= 0 && i < nx && k < nz && reached[size_t(k) * size_t(nx) + size_t(i)])
                        return true;
                }
            return false;
        };
        auto reach = [&](GameObject& acted, bool atOrigin, GameObject& handlerObject) {
            Collider* v = volumeOf(acted);
            if (!v) return;  // set off by a bump (ItemCollision), not by walking in
            glm::vec3 p = acted.GetTransform().Position() + (atOrigin ? glm::vec3(0) : glm::vec3(0, 0, -1.2f));
            if (!onFoot(p)) say(handlerObject, "C6", "the pet cannot walk from the start to " + path(acted));
            if (!inside(*v, p + glm::vec3(0, 0.3f, 0), 0.0f) || !inside(*v, p + glm::vec3(0, 0.5f, 0), 0.0f))
                say(handlerObject, "C6", "the pet 1.2 m in front of " + path(acted) + " is outside its volume");
            for (Collider* s : solids)
                for (float y : {0.3f, 0.7f, 1.1f})
                    if (inside(*s, p + glm::vec3(0, y, 0), 0.35f)) {
                        say(handlerObject, "C6",
                            "the pet 1.2 m in front of " + path(acted) + " stands in the solid " +
                                path(s->GetGameObject()));
                        break;
                    }
            // ... and in no other object's action volume, which would take the button or fire.
            for (GameObject* o : all) {
                if (o == &acted ||
                    !(HandleObjectAction::IsActionTag(o->Tag()) || o->GetComponent<ColliderInteractionTrigger>()))
                    continue;
                for (Collider* c : o->GetComponents<Collider>())
                    if (c->IsTrigger() && inside(*c, p + glm::vec3(0, 0.3f, 0), 0.0f))
                        say(handlerObject, "C6",
                            "the pet 1.2 m in front of " + path(acted) + " is also in the volume of " + path(*o));
            }
        };
        for (size_t i = 0; i < handlers.size() && i < 19; ++i) {
            GameObject& g = handlers[i]->GetGameObject();
            const bool origin = g.GetComponent<AnimalFriendUnlockInteraction>() ||
                                g.GetComponent<FollowYouInteraction>();
            if (g.GetComponent<EmotionHandler>()) {
                for (GameObject* t : all)
                    if (auto* et = t->GetComponent<EmotionTrigger>())
                        for (const Ref<GameObject>& c : et->CharactersToEmote)
                            if (c.Get() == &g) reach(*t, false, g);
                continue;
            }
            bool driven = false;
            for (GameObject* t : all)
                for (auto* k : t->GetComponents<DriveToObjectInteraction>())
                    if (k->DriveToPoint.Get() == &g) {
                        reach(*t, false, g);
                        driven = true;
                    }
            if (!driven) reach(g, origin, g);
        }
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
    for (const PlaceRow& row : kFinished) {
        const char* place = row.scene;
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
        // The camera filters the coffee and the cold aisle switch on, and the way back out.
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
    // The House's row of the table: its handlers, room by room, in index order.
    ASSERT_STREQ(kFinished[0].scene, "Game");
    const std::vector<std::string>& expected = kFinished[0].handlers;
    std::vector<AchievementHandler*> handlers;
    for (auto& r : roots)
        for (auto* h : r->GetComponentsInChildren<AchievementHandler>(true)) handlers.push_back(h);
    ASSERT_EQ(handlers.size(), expected.size());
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
    for (const PlaceRow& row : kFinished) {
        SCOPED_TRACE(row.scene);
        auto roots = Load(row.scene);
        for (const std::string& problem : InteractionContentProblems(roots)) ADD_FAILURE() << problem;
    }
}

TEST_F(PlaceContent, FinishedPlacesKeepThePlaceRules) {
    for (const PlaceRow& row : kFinished) {
        SCOPED_TRACE(row.scene);
        auto roots = Load(row.scene);
        for (const std::string& problem : PlaceRuleProblems(row, roots)) ADD_FAILURE() << problem;
    }
}

TEST_F(PlaceContent, FinishedPlacesBuildWithoutAnErrorLine) {
    for (const PlaceRow& row : kFinished) {
        SCOPED_TRACE(row.scene);
        LogCapture log;
        auto roots = Load(row.scene);
        for (const LogEntry& e : log.Entries())
            if (e.level == LogLevel::Error) ADD_FAILURE() << row.scene << ": " << e.text;
    }
}

// A small place built in code that breaks one rule per object: each line names the scene,
// the object, its handler index and the rule.
TEST_F(PlaceContent, ThePlaceRulesNameSceneObjectIndexAndRule) {
    Roots roots;
    roots.push_back(GameObject::NewDetached("Interactives"));
    GameObject* room = roots.back().get();
    auto handlerObject = [&](const std::string& name, const std::string& achievement, const std::string& group) {
        GameObject* g = room->AdoptChild(GameObject::NewDetached(name));
        auto* h = g->AddComponent<AchievementHandler>();
        h->AchivementName = achievement;
        h->AchievementGroup = group;
        return g;
    };
    GameObject* duck = handlerObject("Duck", "achievementScareDuck", "Duck");
    duck->SetTag("MoveAwayObject");
    duck->AddComponent<BoxCollider>()->SetTrigger(true);
    auto* item = duck->AddComponent<ItemInteract>();
    item->ItemName = "Duck";
    item->ItemName_CN = "鸭子";
    item->InteractionGroup = "Pond";
    duck->AddComponent<MoveToPointInteraction>();  // DestroyOnArrival stays true
    GameObject* post = handlerObject("Post", "achievementUseScratchPost", "Post");
    post->SetTag("ScratchObject");
    GameObject* hidden = handlerObject("Hidden", "achievementSwingSet", "Swing");
    hidden->SetActive(false);
    GameObject* copy = handlerObject("Copy", "achievementScareDuck", "Ducks");
    GameObject* mail = room->AdoptChild(GameObject::NewDetached("Mailbox"));
    mail->SetTag("GiveItemObject");
    mail->AddComponent<GiveItemInteraction>()->MessageText = "You've got mail!";
    GameObject* stand = room->AdoptChild(GameObject::NewDetached("MusicStand"));
    stand->AddComponent<EmotionTrigger>()->CharactersToEmote.push_back(Ref<GameObject>(post));
    GameObject* exit = room->AdoptChild(GameObject::NewDetached("Exit"));
    exit->AddComponent<LevelJump>();
    GameObject* bell = handlerObject("Bell", "achievementBoing", "Bell");
    bell->SetTag("JumpAtObject");
    bell->AddComponent<BoxCollider>()->SetTrigger(true);
    bell->AddComponent<SimpleInteraction>();
    handlerObject("Unknown", "achievementNoSuchThing", "Unknown");
    GameObject* chicks = room->AdoptChild(GameObject::NewDetached("Chicks"));
    chicks->AddComponent<MoveToPointInteraction>()->DeactivateOnArrival = true;  // DestroyOnArrival stays true
    GameObject* kart = room->AdoptChild(GameObject::NewDetached("Kart"));
    kart->AddComponent<BoxCollider>()->SetSize(glm::vec3(2, 1, 3));
    kart->AddComponent<DriveObjectInteraction>();
    GameObject* strip = room->AdoptChild(GameObject::NewDetached("Strip"));
    strip->AddComponent<BoxCollider>()->SetTrigger(true);
    strip->AddComponent<DisembarkCollider>();
    GameObject* desk = room->AdoptChild(GameObject::NewDetached("Desk"));
    desk->SetTag("Floor");
    GameObject* lion = room->AdoptChild(GameObject::NewDetached("Lion"));
    lion->AddComponent<AnimalFriendUnlockInteraction>();
    GameObject* fox = room->AdoptChild(GameObject::NewDetached("Fox"));
    fox->AddComponent<AnimalFriendUnlockInteraction>();
    GameObject* coffee = room->AdoptChild(GameObject::NewDetached("Coffee"));
    coffee->AddComponent<CoffeeInteraction>()->CameraFilter = coffee->AddComponent<DistortionEffect>();
    GameObject* door = room->AdoptChild(GameObject::NewDetached("Door"));
    door->AddComponent<ChangeScene>();
    GameObject* squirrel = room->AdoptChild(GameObject::NewDetached("Squirrel"));
    squirrel->AddComponent<FollowYouInteraction>()->PenColliderName = "Tree";
    squirrel->AddComponent<Rigidbody>();  // dynamic: a follower's body is kinematic
    (void)copy;
    PlaceRow row{"Yard",
                 {"achievementScareDuck", "achievementBoing", "achievementSwingSet", "achievementScareDuck",
                  "achievementScareDuck", "achievementNoSuchThing"}};
    std::string all;
    for (auto& p : PlaceRuleProblems(row, roots)) all += p + "\n";
    for (const char* want : {
             "Yard: Interactives/Duck (handler 0): C3 ItemInteract group Pond differs from the handler's Duck",
             "Yard: Interactives/Duck (handler 0): C8 MoveToPointInteraction on a handler object must keep it",
             "Yard: Interactives/Post (handler 1): C2 carries achievementUseScratchPost, expected achievementBoing",
             "Yard: Interactives/Post (handler 1): C2 a mission slot's handler on a ScratchObject",
             "Yard: Interactives/Hidden (handler 2): C1 handler object is inactive in the file",
             "Yard: Interactives/Copy (handler 3): C3 copy of achievementScareDuck in group Ducks, not Duck",
             "Yard: Interactives/Copy (handler 3): C2 a second achievementScareDuck among indices 0-18",
             "Yard: Interactives/Mailbox: C3 GiveItemInteraction bubble needs English and Chinese text",
             "Yard: Interactives/Mailbox: C5 action object (GiveItemObject) without its trigger volume",
             "Yard: Interactives/MusicStand: C10 EmotionTrigger entry without an EmotionHandler",
             "Yard: Interactives/Exit: C11 a level jump in the place",
             "Yard: Interactives/Bell (handler 4): C2 carries achievementBoing, expected achievementScareDuck",
             "Yard: Interactives/Bell (handler 4): C5 action object (JumpAtObject) without its ItemInteract",
             "Yard: Interactives/Unknown (handler 5): C2 achievementNoSuchThing is no catalogue name",
             "Yard: Interactives/Chicks: C8 MoveToPointInteraction destroys the object on arrival",
             "Yard: Interactives/Kart: drive at rest it lies in the disembark strip Interactives/Strip",
             "Yard: Interactives/Kart: drive ActionStopButton is not the place kit's StopButton",
             "Yard: Interactives/Desk: C9 tagged Floor off the Ground layer",
             "Yard: Interactives/Lion: head not named as a collectible animal",
             "Yard: Interactives/Fox: head expected the handler achievementCollectedAnimal7",
             "Yard: Interactives/Coffee: filter CameraFilter is not on the kit's main camera",
             "Yard: Interactives/Door: C11 ChangeScene outside SceneCanvas/BackButton",
             "Yard: Interactives/Squirrel: C7 follower without a kinematic body",
             "Yard: C12 followers but no StopFollowingCollider",
         })
        EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
    EXPECT_EQ(all.find("Interactives/Bell (handler 4): C5 action object (JumpAtObject) without its trigger"),
              std::string::npos)
        << "the bell has its volume\n"
        << all;
    EXPECT_EQ(all.find("Interactives/Duck (handler 0): C2"), std::string::npos) << "the duck carries its name\n" << all;
    EXPECT_EQ(all.find("Interactives/Duck (handler 0): C5"), std::string::npos) << "the duck has its interaction\n"
                                                                                << all;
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

// The reach rule on a floor built in code: a kennel walled in all round cannot be walked
// to, the ball's reach point lies in a crate, the bone's volume is too small to hold the
// pet 1.2 m in front of it (though the pet walks there); the mat is reached; with no
// fence round the yard the pet can walk off its edge.
TEST_F(PlaceContent, TheReachRuleFindsWhatThePetCannotGetTo) {
    Roots roots;
    roots.push_back(GameObject::NewDetached("Yard"));
    GameObject* yard = roots.back().get();
    auto at = [&](const std::string& name, glm::vec3 p) {
        GameObject* g = yard->AdoptChild(GameObject::NewDetached(name));
        g->GetTransform().SetPosition(p);
        return g;
    };
    auto solid = [&](const std::string& name, glm::vec3 p, glm::vec3 size) {
        GameObject* g = at(name, p);
        g->AddComponent<BoxCollider>()->SetSize(size);
        return g;
    };
    GameObject* floor = solid("Ground", glm::vec3(0, -0.1f, 0), glm::vec3(20, 0.2f, 20));
    floor->SetTag("Floor");
    at("CharController", glm::vec3(0, 0.05f, -8));
    std::vector<std::string> names;
    const char* const catalogueNames[] = {"achievementSwingSet", "achievementBoing", "achievementZipIt",
                                          "achievementDonuts"};
    auto mission = [&](const std::string& name, glm::vec3 p, glm::vec3 volume) {
        GameObject* g = at(name, p);
        g->SetTag("SwitchOnObject");
        auto* v = g->AddComponent<BoxCollider>();
        v->SetTrigger(true);
        v->SetSize(volume);
        v->SetCenter(glm::vec3(0, volume.y / 2, 0));
        auto* item = g->AddComponent<ItemInteract>();
        item->ItemName = name;
        item->ItemName_CN = name;
        item->InteractionGroup = name;
        g->AddComponent<SimpleInteraction>();
        auto* h = g->AddComponent<AchievementHandler>();
        h->AchivementName = catalogueNames[names.size() % 4];
        h->AchievementGroup = name;
        names.push_back(h->AchivementName);
    };
    mission("Kennel", glm::vec3(5, 0, 5), glm::vec3(3, 2, 3));
    for (auto [x, z, sx, sz] :
         {std::array<float, 4>{5, 2.5f, 5, 0.2f}, {5, 7.5f, 5, 0.2f}, {2.5f, 5, 0.2f, 5}, {7.5f, 5, 0.2f, 5}})
        solid("Fence", glm::vec3(x, 0.6f, z), glm::vec3(sx, 1.2f, sz));
    mission("Ball", glm::vec3(-5, 0, 5), glm::vec3(3, 2, 3));
    solid("Crate", glm::vec3(-5, 0.5f, 3.8f), glm::vec3(1, 1, 1));
    mission("Bone", glm::vec3(0, 0, 5), glm::vec3(1, 2, 1));
    mission("Mat", glm::vec3(-5, 0, -3), glm::vec3(3, 2, 3));
    mission("Bowl", glm::vec3(5, 0, -3), glm::vec3(3, 2, 3));
    GameObject* hose = at("Hose", glm::vec3(5, 0, -5));  // its volume takes the bowl's reach point
    hose->SetTag("SwitchOnObject");
    auto* hoseVolume = hose->AddComponent<BoxCollider>();
    hoseVolume->SetTrigger(true);
    hoseVolume->SetSize(glm::vec3(2, 2, 2));
    hoseVolume->SetCenter(glm::vec3(0, 1, 0));
    PlaceRow row{"Yard", names, false, true};
    std::string all;
    for (auto& p : PlaceRuleProblems(row, roots)) all += p + "\n";
    for (const char* want :
         {"Yard: Yard/Kennel (handler 0): C6 the pet cannot walk from the start to Yard/Kennel",
          "Yard: Yard/Ball (handler 1): C6 the pet 1.2 m in front of Yard/Ball stands in the solid Yard/Crate",
          "Yard: Yard/Bone (handler 2): C6 the pet 1.2 m in front of Yard/Bone is outside its volume",
          "Yard: Yard/Bowl (handler 4): C6 the pet 1.2 m in front of Yard/Bowl is also in the volume of Yard/Hose"})
        EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
    EXPECT_NE(all.find("Yard: Yard/CharController: C12 the pet can walk off the ground near"), std::string::npos)
        << "the yard has no fence\n"
        << all;
    EXPECT_EQ(all.find("Yard/Mat"), std::string::npos) << all;
    EXPECT_EQ(all.find("Yard/Bone (handler 2): C6 the pet cannot walk"), std::string::npos) << all;
}

// The ground-edge rule on a 20 x 20 yard, fenced in different ways: the pet walks off
// where its centre can pass the edge of the ground before a fence stops it.
TEST_F(PlaceContent, TheGroundEdgeRuleFindsWhereThePetWalksOff) {
    struct Case {
        const char* name;
        bool fence;
        float beyond;  // the fence's middle this far past the edge (0.3 thick)
        float gate;    // a gap this wide in the south fence
        bool walksOff;
    };
    const Case cases[] = {
        {"no fence", false, 0, 0, true},
        {"fence on the edge", true, 0, 0, false},
        {"fence just past the edge, closer than the pet's radius", true, 0.3f, 0, false},
        {"fence far past the edge", true, 0.9f, 0, true},
        {"a gate in the fence", true, 0, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Roots roots;
        roots.push_back(GameObject::NewDetached("Yard"));
        GameObject* yard = roots.back().get();
        auto solid = [&](const std::string& name, glm::vec3 p, glm::vec3 size) {
            GameObject* g = yard->AdoptChild(GameObject::NewDetached(name));
            g->GetTransform().SetPosition(p);
            g->AddComponent<BoxCollider>()->SetSize(size);
            return g;
        };
        solid("Ground", glm::vec3(0, -0.1f, 0), glm::vec3(20, 0.2f, 20))->SetTag("Floor");
        yard->AdoptChild(GameObject::NewDetached("CharController"))
            ->GetTransform()
            .SetPosition(glm::vec3(0, 0.05f, -6));
        if (c.fence) {
            const float at = 10 + c.beyond, len = 2 * at + 0.3f;
            solid("North", glm::vec3(0, 0.6f, at), glm::vec3(len, 1.2f, 0.3f));
            solid("West", glm::vec3(-at, 0.6f, 0), glm::vec3(0.3f, 1.2f, len));
            solid("East", glm::vec3(at, 0.6f, 0), glm::vec3(0.3f, 1.2f, len));
            const float side = (len - c.gate) / 2;
            solid("SouthLeft", glm::vec3(-(c.gate + side) / 2, 0.6f, -at), glm::vec3(side, 1.2f, 0.3f));
            solid("SouthRight", glm::vec3((c.gate + side) / 2, 0.6f, -at), glm::vec3(side, 1.2f, 0.3f));
        }
        std::string all;
        for (auto& p : PlaceRuleProblems(PlaceRow{"Yard", {}, false, true}, roots)) all += p + "\n";
        EXPECT_EQ(all.find("Yard: Yard/CharController: C12 the pet can walk off the ground near") != std::string::npos,
                  c.walksOff)
            << all;
    }
}

TEST_F(PlaceContent, EveryAccessoryButNoneHasItsTemplate) {
    for (const char* a : kAccessories)
        EXPECT_NE(Resources::LoadTemplate(std::string("Accessories/") + a), nullptr) << a;
}

TEST_F(PlaceContent, EveryPlaceHasThePetRigWithEveryPet) {
    for (const PlaceRow& row : kFinished) {
        const char* place = row.scene;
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
