// A content check over the shipped scenes for the characters: every animal head in every
// place is named like a collectible animal and its handler carries that animal's number;
// every emotion trigger names characters that can react; every person's controller knows
// every trigger its behaviour and emotion handler fire; every trigger-bound call names an
// operation that exists; the House's putting line reaches its cup with the real ball; and
// the menu's collection screen has one head picture per animal, each with its "?".
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/assets/assets.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "game/achievements/animal_heads.h"
#include "game/achievements/leaderboard_services.h"
#include "game/characters/animal_friends.h"
#include "game/characters/emotions.h"
#include "game/characters/people.h"
#include "game/scene/trigger_events.h"
#include "game/state/places.h"

namespace tw::game {
namespace {

using Roots = std::vector<std::unique_ptr<GameObject>>;

// Scenes are built from the shipped data and their components are compared with what the code
// looks up by name, number or reference. Load returns a scene as detached root objects, Places
// does so for each entry of the place table, and All and Find search those roots, inactive objects
// included in All. The returned Roots own the objects, so pointers from All and Find last only as
// long as the Roots are held. Most tests only read this data, but the putt test also creates live
// objects and runs frames. Lower bounds on the counts keep a loop that found nothing from passing.
class CharacterContent : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        AssetsOptions o;
        o.builtInFolder = Assets::DefaultBuiltInFolder("");
        Assets::Init(o);
    }
    void TearDown() override { World::Reset(); }
    static Roots Load(const std::string& name) {
        Roots roots;
        std::string err;
        // Not fatal: a scene that fails to build is reported with its name and error, and the
        // caller goes on with whatever roots it got.
        EXPECT_TRUE(Assets::BuildScene(name, roots, err)) << name << ": " << err;
        return roots;
    }
    template <class T>
    static std::vector<T*> All(Roots& roots) {
        // Plain pointers into the roots, without ownership.
        std::vector<T*> out;
        for (auto& r : roots)
            for (T* t : r->GetComponentsInChildren<T>(true)) out.push_back(t);
        return out;
    }
    // Returns the first match in root order, or null if no root holds the name.
    static GameObject* Find(Roots& roots, const std::string& name) {
        for (auto& r : roots)
            if (GameObject* g = r->FindChildByName(name)) return g;
        return nullptr;
    }
    // Every place of the place table, with its scene loaded.
    static std::vector<std::pair<std::string, Roots>> Places() {
        std::vector<std::pair<std::string, Roots>> out;
        // The roots are moved into the pair, since unique_ptr cannot be copied.
        for (const PlaceInfo& p : game::Places::All()) out.emplace_back(p.scene, Load(p.scene));
        return out;
    }
    // False for a null controller, and also for a parameter of the right name but another type,
    // because only a trigger can be fired.
    static bool Defines(const AnimatorController* c, const std::string& trigger) {
        return c && std::any_of(c->parameters.begin(), c->parameters.end(), [&](const AnimatorParameter& p) {
                   return p.name == trigger && p.type == AnimatorParameterType::Trigger;
               });
    }
};

TEST_F(CharacterContent, EveryHeadIsACollectibleAnimalWithItsNumberedHandler) {
    LeaderboardServices catalogue;  // its tables only
    int heads = 0;
    // The temporary returned by Places() lives until the loop ends, so the references into its
    // scenes stay valid in the body.
    for (auto& [place, roots] : Places()) {
        for (auto* head : All<AnimalFriendUnlockInteraction>(roots)) {
            GameObject& g = head->GetGameObject();
            SCOPED_TRACE(place + ": " + g.Name());
            ++heads;
            // The number table is keyed in lower case, while scene objects are named like "Tiger".
            // The lambda takes unsigned char because tolower is undefined for negative values.
            std::string lower = g.Name();
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return char(std::tolower(c)); });
            auto n = catalogue.AnimalAchivementNumber.find(lower);
            // Fatal, because the end iterator must not be dereferenced below.
            ASSERT_NE(n, catalogue.AnimalAchivementNumber.end()) << "named like a collectible animal";
            auto* handler = g.GetComponent<AchievementHandler>();
            ASSERT_NE(handler, nullptr);
            // For example, a head named Tiger has number 15 and needs
            // "achievementCollectedAnimal15" on its handler.
            EXPECT_EQ(handler->AchivementName, "achievementCollectedAnimal" + std::to_string(n->second));
            EXPECT_NE(g.GetComponent<Renderer>(), nullptr) << "its own renderer, hidden when collected";
            auto* box = g.GetComponent<BoxCollider>();
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->IsTrigger());
            EXPECT_NE(g.GetComponent<ColliderInteractionTrigger>(), nullptr) << "collected by walking in";
            // The sparkle is optional, but one that is set must start inactive, or it would show
            // before the head is collected.
            if (GameObject* sparkle = head->UnlockParticles.Get()) {
                EXPECT_FALSE(sparkle->ActiveSelf()) << "the sparkle waits for the collection";
            }
        }
    }
    EXPECT_GE(heads, 2) << "the House's cat and mouse";
}

TEST_F(CharacterContent, EmotionTriggersNameCharactersThatReact) {
    for (auto& [place, roots] : Places()) {
        for (auto* t : All<EmotionTrigger>(roots)) {
            SCOPED_TRACE(place + ": " + t->Name());
            // A trigger with an empty list would pass the loop below without checking anything.
            EXPECT_FALSE(t->CharactersToEmote.empty());
            for (const auto& c : t->CharactersToEmote) {
                // Fatal, because the next line goes through the pointer.
                ASSERT_NE(c.Get(), nullptr) << "no empty entry";
                EXPECT_NE(c.Get()->GetComponent<EmotionHandler>(), nullptr) << c.Get()->Name() << " can react";
            }
        }
    }
}

TEST_F(CharacterContent, EveryPersonsControllerKnowsTheTriggersItIsSent) {
    int people = 0;
    for (auto& [place, roots] : Places()) {
        for (auto* person : All<PeopleBehavior>(roots)) {
            GameObject& g = person->GetGameObject();
            SCOPED_TRACE(place + ": " + g.Name());
            ++people;
            // The animator may sit on a child model, and that child may be inactive.
            Animator* animator = g.GetComponentInChildren<Animator>(true);
            ASSERT_NE(animator, nullptr);
            // The controller named by the scene (detached objects have not loaded it).
            const std::string path = animator->Type().FindField("controller")->toJson(animator).get<std::string>();
            ASSERT_FALSE(path.empty()) << "a controller is set";
            const ControllerPtr c = Controllers::Load(path);
            // A controller without states counts as not loaded. Catching it here gives one clear
            // message instead of a failure for each trigger.
            ASSERT_FALSE(c->states.empty()) << path << " loads";
            std::vector<std::string> triggers = person->AnimationTriggers();
            // The emotion handler is optional, and so are its two names: an empty one is left out,
            // since there is no trigger of that name to look for.
            if (auto* e = g.GetComponent<EmotionHandler>()) {
                if (!e->AfterEmotionTriggerName.empty()) triggers.push_back(e->AfterEmotionTriggerName);
                if (!e->AfterEmotionIdleTriggerName.empty()) triggers.push_back(e->AfterEmotionIdleTriggerName);
            }
            for (const std::string& t : triggers) EXPECT_TRUE(Defines(c.get(), t)) << path << ": " << t;
        }
    }
    EXPECT_GE(people, 4) << "the House's family";
}

TEST_F(CharacterContent, EveryTriggerBoundCallNamesAnExistingOperation) {
    int calls = 0;
    for (auto& [place, roots] : Places()) {
        for (auto* t : All<TriggerEvents>(roots)) {
            SCOPED_TRACE(place + ": " + t->Name());
            // Both events go through the same checks by pointer, so neither is copied.
            for (const auto* event : {&t->OnEnter, &t->OnExit})
                for (const BoundCall& call : event->Calls()) {
                    ++calls;
                    // Problem returns a description, empty when the call is in order. Comparing it
                    // with "" prints that description on failure.
                    EXPECT_EQ(TriggerEvents::Problem(call), "");
                }
        }
    }
    EXPECT_GE(calls, 4) << "a disturb volume per House person";
}

// World box of a collider, from its shape's corners (a capsule counts as its enclosing box).
struct Box {
    // Starts inside out, so the first corner sets both ends. A box that never got a corner
    // overlaps nothing.
    glm::vec3 lo{1e9f}, hi{-1e9f};
    bool Overlaps(const Box& o) const {
        // The comparisons are strict, so boxes that merely share a face do not overlap. An area
        // resting exactly on the ground's top surface therefore passes.
        return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y && lo.z < o.hi.z && o.lo.z < hi.z;
    }
};
// The result is aligned to the world axes and so grows when the collider is turned: a 1 m cube
// turned 45 degrees about y becomes about 1.41 m wide in x and z. The check can then report an
// overlap although the shapes themselves do not meet.
Box WorldBox(const Collider& c) {
    glm::vec3 half(0.0f);
    // Sizes are halved to reach from the centre to each side. A capsule is taken as standing along
    // its local y axis.
    if (auto* b = dynamic_cast<const BoxCollider*>(&c))
        half = b->Size() * 0.5f;
    else if (auto* s = dynamic_cast<const SphereCollider*>(&c))
        half = glm::vec3(s->Radius());
    else if (auto* k = dynamic_cast<const CapsuleCollider*>(&c))
        half = glm::vec3(k->Radius(), k->Height() * 0.5f, k->Radius());
    else
        half = glm::vec3(0.5f);  // other shapes: about a unit around their centre
    Box box;
    const Transform& t = c.GetTransform();
    // The three low bits of i pick the sign on each axis, so 0 to 7 covers all eight corners: i =
    // 5 is binary 101 and gives +x, -y, +z.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner = c.Center() + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                        i & 4 ? half.z : -half.z);
        // Transformed corner by corner, so position, rotation and scale of the object all count.
        const glm::vec3 p = t.TransformPoint(corner);
        box.lo = glm::min(box.lo, p);
        box.hi = glm::max(box.hi, p);
    }
    return box;
}

// The authoring rule of chase areas: their volume holds no ground or props (any collider in
// it switches chasing on), and the chasing animal's own collider sits on a layer the area
// ignores. Checked in every place and in the fixture park that shows a chasing animal.
TEST_F(CharacterContent, ChaseAreasHoldNothingButWhatTheyWaitFor) {
    // Has to come before the scene is loaded, since PeoplePark lies in the test data and not among
    // the places.
    Assets::AddSearchPath(std::string(TAILWAG_TEST_DATA) + "/scenarios/assets");
    auto scenes = Places();
    scenes.emplace_back("PeoplePark", Load("PeoplePark"));
    int areas = 0;
    for (auto& [scene, roots] : scenes) {
        for (auto* area : All<AnimalChaseArea>(roots)) {
            SCOPED_TRACE(scene + ": " + area->Name());
            ++areas;
            auto* volume = area->GetGameObject().GetComponent<BoxCollider>();
            ASSERT_NE(volume, nullptr);
            EXPECT_TRUE(volume->IsTrigger());
            AIFollow* chaser = area->FollowingObject.Get();
            // Fatal, because the chaser's transform is needed to tell its own colliders from the
            // others.
            ASSERT_NE(chaser, nullptr) << "an area switches a chaser";
            const Box inside = WorldBox(*volume);
            // Looks at every other collider of the scene, inactive ones included.
            for (auto* other : All<Collider>(roots)) {
                if (other == volume) continue;
                if (other->GetTransform().IsChildOf(chaser->GetTransform())) {
                    // The chaser may stand inside its own area, so overlap is no fault for it.
                    // What matters is that the two layers ignore each other, or the animal would
                    // set off its own chase.
                    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(other->GetGameObject().Layer(),
                                                                 area->GetGameObject().Layer()))
                        << "the chaser's own collider " << other->Name() << " is on a layer the area ignores";
                    continue;
                }
                EXPECT_FALSE(WorldBox(*other).Overlaps(inside)) << other->Name() << " lies in the area";
            }
        }
    }
    EXPECT_GE(areas, 1) << "the fixture park's wolf area at least";
}

TEST_F(CharacterContent, TheHousePuttReachesTheCupWithTheRealBall) {
    Roots house = Load("Game");
    auto dads = All<DadBehavior>(house);
    // Fatal, because dads[0] is used throughout.
    ASSERT_EQ(dads.size(), 1u);
    GameObject* start = dads[0]->BallStartPoint.Get();
    GameObject* cup = Find(house, GolfBall::kCupName);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(cup, nullptr);
    const glm::vec3 from = start->GetTransform().Position();
    const glm::vec3 to = cup->GetTransform().Position();
    EXPECT_NEAR(from.z, to.z, 0.05f) << "the cup lies on the straight putt along world left";
    // The putt runs towards -x, so the start has the larger x and the distance comes out positive.
    const float distance = from.x - to.x;
    EXPECT_GT(distance, 2.5f);
    EXPECT_LT(distance, 4.5f);

    // The real ball on a floor, pushed as the dad pushes it.
    GameObject* floor = GameObject::Create("Floor");
    // Centred at y = -0.1 and 0.2 thick, the floor has its top at y = 0. It is 30 m long, which
    // leaves room for a putt of up to 4.5 m from the middle.
    floor->GetTransform().SetPosition({0, -0.1f, 0});
    floor->GetTransform().SetLocalScale({30, 0.2f, 4});
    floor->AddComponent<BoxCollider>();
    const GameObject* prefab = dads[0]->GolfBallPrefab.Load();
    ASSERT_NE(prefab, nullptr);
    // The ball joins the live world while the loaded House stays detached, so the House's
    // furniture and walls do not take part in the roll.
    GameObject* ball = Instantiate(*prefab);
    // Starts at x = 0, so its x afterwards is the distance rolled with the sign turned, and at the
    // height of the real start point.
    ball->GetTransform().SetPosition({0, from.y, 0});
    // 0.2 s to settle on the floor before the push, so that falling or bouncing does not distort
    // the roll.
    for (int i = 0; i < 10; ++i) World::Get().RunFrame(0.02);
    // Uses the strength set in the scene, so a change to that data is tested here too.
    ball->GetComponent<Rigidbody>()->AddForce(DadBehavior::PuttDirection(1.0f, 0.0f) * dads[0]->puttStrength);
    // Negative means not there yet. The loop ends at the first frame that covers the distance, or
    // after 200 frames of 0.02 s, which is 4 s.
    double reached = -1;
    for (int i = 0; i < 200 && reached < 0; ++i) {
        World::Get().RunFrame(0.02);
        // Only the way along x is compared, not any drift to the side.
        if (-ball->GetTransform().Position().x >= distance) reached = i * 0.02;
    }
    EXPECT_GE(reached, 0.0) << "a straight putt rolls as far as the cup within 4 s";
}

TEST_F(CharacterContent, TheMenuShowsOneHeadPictureForEachAnimalWithItsQuestionMark) {
    Roots menu = Load("CatDogStart");
    GameObject* heads = Find(menu, "AnimalHeadsPanel");
    ASSERT_NE(heads, nullptr);
    EXPECT_FALSE(heads->ActiveSelf());
    LeaderboardServices catalogue;
    std::set<std::string> seen;
    std::vector<int> numbers;
    // Inactive objects must be included, because the panel itself is inactive.
    for (AnimalHeadImage* img : heads->GetComponentsInChildren<AnimalHeadImage>(true)) {
        GameObject& g = img->GetGameObject();
        SCOPED_TRACE(g.Name());
        std::string lower = g.Name();
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        auto n = catalogue.AnimalAchivementNumber.find(lower);
        ASSERT_NE(n, catalogue.AnimalAchivementNumber.end());
        // Collected in the order of the children, which is the order checked at the end.
        numbers.push_back(n->second);
        // insert reports false for a name already in the set, so a second picture of the same
        // animal fails here.
        EXPECT_TRUE(seen.insert(lower).second) << "one picture per animal";
        EXPECT_NE(g.GetComponent<Image>(), nullptr);
        auto* sprite = g.GetComponent<AnimalHeadSprite>();
        ASSERT_NE(sprite, nullptr);
        // The picture and the sprite kept beside it must agree in the scene file.
        EXPECT_EQ(g.GetComponent<Image>()->Sprite(), sprite->AnimalSprite);
        GameObject* mark = g.FindChildByName("QuestionMark");
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(mark->GetComponent<Text>(), nullptr);
        EXPECT_EQ(mark->GetComponent<Text>()->GetText(), "?");
    }
    EXPECT_EQ(seen.size(), 18u);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << "in number order";
    GameObject* services = Find(menu, "LeaderboardServices");
    ASSERT_NE(services, nullptr);
    auto* opener = services->GetComponent<AnimalHeadsMenu>();
    ASSERT_NE(opener, nullptr);
    // The menu must open this very panel, not just one with the same name.
    EXPECT_EQ(opener->AnimalHeadsPanel.Get(), heads);
}

}  // namespace
}  // namespace tw::game
