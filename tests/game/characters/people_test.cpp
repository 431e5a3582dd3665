// The people on small scenes built in code: the dad's putting over time (balls made,
// pushed and gone on time, the putt's direction and speed, the cup, the reaction that
// ends it, a ball the pet walks into), the house family's activities and reactions as
// one table, a new pick on every enable, and what the reactions report to the place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/core/transform.h"
#include "game/achievements/leaderboard_services.h"
#include "game/characters/emotions.h"
#include "game/characters/people.h"
#include "game/characters/spline_animator.h"
#include "game/state/saved_state.h"
#include "people_stage.h"

namespace tw::game::test {

// Steps the people behaviours through simulated time and checks the traces they leave: active
// flags, animator triggers, ball velocities, log lines and reports to the place probe. Dad() and
// Build() assemble a person while the object is inactive, because enabling starts the putting or
// draws an activity, so references have to be in place by then. Putting tests then advance by Step
// or Seconds and look the balls up again, while family tests read the result straight after the
// enable. Seeded draws keep the runs repeatable.
TW_REGISTER(PlaceProbe) {}

namespace {

class People : public PeopleStage {
protected:
    // The dad with his club in hand, a ball start 0.5 m along -x and the fixture ball.
    DadBehavior* Dad(glm::vec3 at = {0, 0, 0}) {
        GameObject* d = Person("Dad", at);
        d->SetActive(false);  // set up before his first enable starts the putting
        club = Prop("GolfClub", d);
        GameObject* start = Prop("BallStartPoint", d);
        start->GetTransform().SetLocalPosition({-0.5f, 0.1f, 0});
        // A root object rather than a child of the dad: balls parented under it keep rolling and
        // ageing when he is moved, deactivated or loses his behaviour.
        room = Prop("Hallway");
        auto* dad = d->AddComponent<DadBehavior>();
        dad->GolfBallPrefab.path = "Fixture/GolfBall";
        dad->RoomObject = room;
        dad->GolfClub = club;
        dad->BallStartPoint = start;
        // The first ball is made inside this call, before a frame has run, so the prefab path,
        // room and start point must be set above it.
        d->SetActive(true);
        return dad;
    }
    static std::vector<GolfBall*> Balls() { return World::Get().FindAll<GolfBall>(); }

    GameObject* club = nullptr;
    GameObject* room = nullptr;
};

// Samples the world once per frame and notes the first time each event is seen, so the recorded
// times are exact to one 0.02 s frame.
TEST_F(People, DadPuttsOneBallEveryTwelveSecondsEachPushedAfterTwoAndGoneAfterTen) {
    DadBehavior* dad = Dad();
    struct Life {
        // -1 means not seen yet; 0 would not do, since the first ball is made at t = 0.
        double made = -1, pushed = -1, gone = -1;
    };
    // Keyed by object id, as a ball's address says nothing once it is destroyed. The loop at the
    // end also needs ids to ascend in the order the balls were made.
    std::map<uint64_t, Life> lives;
    std::map<uint64_t, Ref<GameObject>> refs;
    double t = 0;
    auto observe = [&] {
        for (GolfBall* b : Balls()) {
            const uint64_t id = b->GetGameObject().Id().Packed();
            if (!lives.count(id)) {
                lives[id].made = t;
                refs[id] = Ref<GameObject>(&b->GetGameObject());
                EXPECT_EQ(b->GetGameObject().Parent(), room) << "balls go under RoomObject";
                EXPECT_EQ(b->dad.Get(), dad);
                auto* et = b->GetComponent<EmotionTrigger>();
                ASSERT_EQ(et->CharactersToEmote.size(), 1u) << "the empty slot is filled, not added to";
                EXPECT_EQ(et->CharactersToEmote[0].Get(), &dad->GetGameObject());
                EXPECT_NEAR(b->GetTransform().Position().x, -0.5f, 1e-4) << "made at BallStartPoint";
            }
            // The push gives about 4 m/s, so 0.1 tells it from a ball at rest; only the first
            // crossing is kept.
            if (lives[id].pushed < 0 && glm::length(b->GetComponent<Rigidbody>()->Velocity()) > 0.1f)
                lives[id].pushed = t;
        }
        for (auto& [id, r] : refs)
            if (!r.Get() && lives[id].gone < 0) lives[id].gone = t;
    };
    observe();
    // Stops just short of 36 s, when a fourth ball would be due: balls come at 0, 12 and 24 s.
    while (t < 35.9) {
        Step();
        t += 0.02;
        observe();
    }
    ASSERT_EQ(lives.size(), 3u) << "three balls in 36 s";
    double expectMade = 0;
    for (auto& [id, life] : lives) {
        // Each wait ends on a frame boundary, so a putt's round is 12 s and up to a frame per wait.
        EXPECT_NEAR(life.made, expectMade, 0.15);
        EXPECT_NEAR(life.pushed - life.made, 2.0, 0.07) << "pushed 2 s after it was made";
        if (expectMade < 24) {
            EXPECT_NEAR(life.gone - life.made, 10.0, 0.05) << "gone 10 s after it was made";
        }
        expectMade += 12;
    }
    EXPECT_TRUE(club->ActiveSelf());
    // The test controller has no transitions, so nothing in it consumes a trigger; a true value
    // means it was fired at some time before.
    EXPECT_TRUE(Fired(&dad->GetGameObject(), "putter_trigger"));
}

TEST_F(People, PuttsGoAlongWorldLeftStraightOrWithASmallSidewaysPartAtTheBallsMassSpeed) {
    DadBehavior* dad = Dad();
    dad->timeToNextPut = 0.2f;  // many putts quickly; each ball lives its 10 s
    int straight = 0, sideways = 0;
    std::map<uint64_t, bool> seen;
    // 10000 frames are 200 s; at about 2.2 s a round, 60 putts take about 132 s, so the limit only
    // ends a run in which putts fail to come.
    for (int frame = 0; frame < 50 * 200 && straight + sideways < 60; ++frame) {
        Step();
        for (GolfBall* b : Balls()) {
            const uint64_t id = b->GetGameObject().Id().Packed();
            const glm::vec3 v = b->GetComponent<Rigidbody>()->Velocity();
            // A ball still waiting for its push is looked at again next frame; a measured one is
            // skipped, so each counts once and with the speed of its first moving frame.
            if (seen[id] || glm::length(v) < 0.1f) continue;
            seen[id] = true;
            SCOPED_TRACE(testing::Message() << "velocity " << v.x << ", " << v.z);
            EXPECT_LT(v.x, 0.0f) << "along world left";
            // With mass 10 this is 4 m/s. It is the same for straight and sideways putts because
            // the direction is not normalised: x stays -1 whatever z is.
            EXPECT_NEAR(v.x, -2000.0f * 0.02f / 10.0f, 1e-3) << "a force for one step: 2000 x 0.02 / mass";
            EXPECT_LE(std::abs(v.z), 0.1f * std::abs(v.x) + 1e-4f);
            EXPECT_NEAR(v.y, 0.0f, 1e-4);
            (std::abs(v.z) < 1e-6f ? straight : sideways)++;
        }
    }
    ASSERT_EQ(straight + sideways, 60);
    // A quarter of 60 is 15; the bounds leave wide room around it, and at least 33 sideways is the
    // same as at most 27 straight.
    EXPECT_GE(straight, 5) << "u > 0.75 about a quarter of the time";
    EXPECT_LE(straight, 27);
    EXPECT_GE(sideways, 33);
    // The direction for a draw, at its edges.
    EXPECT_EQ(DadBehavior::PuttDirection(0.76f, 0.1f), glm::vec3(-1, 0, 0));
    // The comparison is strict: 0.75 itself still takes the sideways part.
    EXPECT_EQ(DadBehavior::PuttDirection(0.75f, 0.1f), glm::vec3(-1, 0, 0.1f));
    EXPECT_EQ(DadBehavior::PuttDirection(0.0f, -0.1f), glm::vec3(-1, 0, -0.1f));
}

TEST_F(People, ABallInTheCupMakesHimCheerOtherVolumesAreOnlyNamed) {
    DadBehavior* dad = Dad();
    Volume("Rug", {-2, 0, 0}, {0.5f, 2, 4});
    Volume("golf_cup_collider", {-4, 0, 0}, {0.5f, 2, 4});
    // Pushed at about 2 s, the ball has rolled only some 0.4 m from x = -0.5 and is short of the
    // rug, whose near face is at -1.75.
    Seconds(2.1);
    EXPECT_FALSE(log.Contains("HandleGoodPutt"));
    // After 2.7 s it is near x = -3.3: past the rug, not yet at the cup's near face at -3.75.
    Seconds(0.6);  // 4 m/s: 2 m to the rug
    EXPECT_TRUE(log.Contains("GolfBall entered Rug"));
    EXPECT_FALSE(log.Contains("HandleGoodPutt")) << "another volume only logs its name";
    EXPECT_FALSE(Fired(&dad->GetGameObject(), "cheer_trigger"));
    Seconds(0.6);
    EXPECT_TRUE(log.Contains("GolfBall entered golf_cup_collider"));
    EXPECT_EQ(log.Count("HandleGoodPutt"), 1);
    EXPECT_TRUE(Fired(&dad->GetGameObject(), "cheer_trigger"));

    // A ball that reaches the cup after its dad's behaviour is gone changes nothing.
    Seconds(11.0);  // the next ball has just been pushed
    // At 14.3 s the first ball has been gone since 10 s and the second, made at 12 s, is rolling.
    ASSERT_EQ(Balls().size(), 1u);
    // Removes the component only; the dad's object and the rolling ball stay, so the ball still
    // logs the cup but finds no one to cheer.
    Destroy(dad);
    Seconds(1.2);
    EXPECT_EQ(log.Count("GolfBall entered golf_cup_collider"), 2);
    EXPECT_EQ(log.Count("HandleGoodPutt"), 1);
}

TEST_F(People, AReactionEndsThePuttsForGoodHidesTheClubAndRemovesTheBehaviour) {
    PlaceProbe* place = Place();
    DadBehavior* dad = Dad();
    GameObject* d = &dad->GetGameObject();
    Seconds(5.0);
    ASSERT_EQ(Balls().size(), 1u);
    Ref<GameObject> first(&Balls()[0]->GetGameObject());
    d->GetTransform().SetLocalPosition({3, 0, 3});
    dad->HandleInteraction();
    EXPECT_TRUE(log.Contains("DadBehavior HandleInteraction"));
    ASSERT_EQ(place->behaviours.size(), 1u);
    EXPECT_EQ(place->behaviours[0], dad) << "the reaction is reported to the place";
    EXPECT_FALSE(club->ActiveSelf());
    Step();
    EXPECT_EQ(d->GetComponent<DadBehavior>(), nullptr) << "removed at the end of the frame";
    Seconds(5.1);
    EXPECT_FALSE(first.Get()) << "the ball already out keeps its own 10 s";
    // Runs to about 40 s, past putts due at 12, 24 and 36 s; a ball made at 36 s would still be
    // out to be found.
    Seconds(30.0);
    EXPECT_TRUE(Balls().empty()) << "no ball after the reaction";
}

TEST_F(People, ABallThePetWalksIntoMakesHimReactOnce) {
    auto* catalogue = GameObject::Create("Catalogue")->AddComponent<LeaderboardServices>();
    (void)catalogue;
    DadBehavior* dad = Dad();
    GameObject* d = &dad->GetGameObject();
    // Added when the first ball already exists: the ball refers to the dad's object, so his
    // handler is found when the pet is hit.
    auto* emotion = d->AddComponent<EmotionHandler>();
    emotion->AfterEmotionTriggerName = "trigger_upset";
    emotion->AfterEmotionTriggerWaitTime = 2;
    d->AddComponent<AchievementHandler>()->AchivementName = "achievementAnnoyDad";
    dad->timeToNextPut = 1.0f;  // a ball every 3 s
    // 2.5 m from the ball start: at 4 m/s the first ball arrives about 0.6 s after its push at 2
    // s, well before the check at 3.4 s.
    GameObject* pet = Pet({-3, 0.1f, 0});
    // The pet stands in the ball's way twice: the first ball and a later one.
    Seconds(3.4);
    EXPECT_EQ(log.Count("EmotionTrigger : StartEmote"), 1);
    EXPECT_TRUE(emotion->Active);
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementAnnoyDad"));
    EXPECT_EQ(log.Count("HandleAchivement"), 1);
    // Now 6.4 s: the second ball, made at 3 s and pushed at 5 s, has reached the pet.
    Seconds(3.0);
    EXPECT_GE(log.Count("EmotionTrigger Emote"), 2) << "the second ball hits the pet too";
    EXPECT_EQ(log.Count("EmotionTrigger : StartEmote"), 1) << "he reacts once";
    EXPECT_EQ(log.Count("HandleAchivement"), 1);
    Seconds(2.0);
    EXPECT_TRUE(Fired(d, "trigger_upset"));
    (void)pet;
}

// ---------------------------------------------------------------- the family, as a table

// One person with every prop the table names; the pieces the checks look at by name.
struct Family {
    GameObject* person = nullptr;
    std::map<std::string, GameObject*> props;
    // Set for the boy only, like the chair; the checks use null to skip both for the others.
    SplineAnimator* tankTimer = nullptr;
    Transform* chair = nullptr;
};

struct FamilyCase {
    const char* person;    // "Mom", "Boy", "Girl"
    const char* activity;  // the value name drawn
    std::vector<const char*> shown, hidden;
    const char* trigger;
    std::vector<const char*> hiddenAfterReaction;
};

class FamilyTable : public People {
protected:
    // Start states are the opposite of what some activity needs, so showing a prop or putting the
    // phone away is visible.
    Family Build(const std::string& who) {
        Family f;
        f.person = Person(who, {1, 0, 2});
        f.person->SetActive(false);  // set up before the first enable draws an activity
        // 30 degrees is neither the default nor the 180 she turns to on the iPad, so both a turn
        // and no turn show.
        f.person->GetTransform().SetEulerAngles({0, 30, 0});
        auto prop = [&](const char* name, bool on) {
            GameObject* g = Prop(name, f.person);
            g->SetActive(on);
            f.props[name] = g;
            return g;
        };
        if (who == "Mom") {
            auto* mom = f.person->AddComponent<MomBehavior>();
            mom->MobilePhone = prop("MobilePhone", true);
        } else if (who == "Boy") {
            prop("RemoteControl", false);
            prop("Book", false);
            GameObject* tank = Prop("Tank");
            tank->SetActive(false);
            f.props["Tank"] = tank;
            f.tankTimer = tank->AddComponent<SplineAnimator>();
            f.tankTimer->SetEnabled(false);
            f.chair = &Prop("Chair")->GetTransform();
            auto* boy = f.person->AddComponent<BoyBehavior>();
            boy->RemoteControl = f.props["RemoteControl"];
            boy->Book = f.props["Book"];
            boy->Tank = tank;
            boy->Chair = Ref<Transform>(f.chair);
            boy->ChairPosition = {2, 0, 3};
            boy->ChainAngles = {0, 90, 0};
        } else {
            auto* girl = f.person->AddComponent<GirlBehavior>();
            girl->Guitar = prop("Guitar", false);
        }
        // The draw happens here, so the random seed has to be set before Build is called.
        f.person->SetActive(true);
        return f;
    }
    // Reads the field by reflection and returns the enum value's name, so one helper serves the
    // three classes, each of which must have a currentActivity field.
    static std::string Activity(GameObject* person) {
        const Component* c = person->GetComponent<PeopleBehavior>();
        const FieldInfo* field = c->Type().FindField("currentActivity");
        return field->toJson(c).get<std::string>();
    }
    // The family member built under the first seed that draws `activity`.
    Family WithActivity(const std::string& who, const std::string& activity) {
        // Each try starts from an empty world, which drops the rejected family; the returned
        // pointers hold until the next reset.
        for (uint32_t seed = 1; seed < 200; ++seed) {
            World::Reset();
            Random::Seed(seed);
            Family f = Build(who);
            if (Activity(f.person) == activity) return f;
        }
        ADD_FAILURE() << "no seed draws " << activity;
        return {};
    }
};

TEST_F(FamilyTable, EachActivityShowsItsPropsFiresItsTriggerAndReactsAsTheTableSays) {
    const FamilyCase cases[] = {
        {"Mom", "MobilePhone", {"MobilePhone"}, {}, "phone_trigger", {"MobilePhone"}},
        {"Mom", "iPad", {}, {"MobilePhone"}, "typing_trigger", {"MobilePhone"}},
        {"Boy", "ReadingBook", {"Book"}, {"Tank", "RemoteControl"}, "read_trigger", {"Book"}},
        {"Boy", "RemoteControlTank", {"RemoteControl", "Tank"}, {"Book"}, "rc_trigger", {"RemoteControl"}},
        {"Girl", "Guitar", {"Guitar"}, {}, "guitar_trigger", {"Guitar"}},
        {"Girl", "Dance", {}, {"Guitar"}, "dance_trigger", {"Guitar"}},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(std::string(c.person) + " " + c.activity);
        Family f = WithActivity(c.person, c.activity);
        ASSERT_NE(f.person, nullptr);
        // Made after WithActivity, whose world resets would destroy it; a new probe per case also
        // starts with an empty list.
        PlaceProbe* place = Place();
        for (const char* p : c.shown) EXPECT_TRUE(f.props[p]->ActiveSelf()) << p << " shown";
        for (const char* p : c.hidden) EXPECT_FALSE(f.props[p]->ActiveSelf()) << p << " hidden";
        EXPECT_TRUE(Fired(f.person, c.trigger));
        const glm::vec3 euler = f.person->GetTransform().EulerAngles();
        const std::string activity = c.activity;
        EXPECT_NEAR(euler.y, activity == "iPad" ? 180.0f : 30.0f, 1e-3) << "she faces the tablet on her iPad";
        if (f.chair) {
            const bool reading = activity == "ReadingBook";
            EXPECT_EQ(f.chair->LocalPosition(), reading ? glm::vec3(2, 0, 3) : glm::vec3(0));
            EXPECT_NEAR(f.chair->LocalEulerAngles().y, reading ? 90.0f : 0.0f, 1e-3);
            EXPECT_EQ(f.tankTimer->Enabled(), !reading) << "the tank's timer runs while he plays with it";
        }
        // Taken before the reaction to show, for instance, that the tank stays visible while only
        // the remote control is put away.
        std::map<std::string, bool> before;
        for (auto& [name, g] : f.props) before[name] = g->ActiveSelf();

        f.person->GetComponent<PeopleBehavior>()->HandleInteraction();
        EXPECT_TRUE(log.Contains(std::string(c.person) + "Behavior HandleInteraction"));
        EXPECT_EQ(place->behaviours.size(), 1u);
        for (const char* p : c.hiddenAfterReaction) EXPECT_FALSE(f.props[p]->ActiveSelf()) << p << " after reaction";
        for (auto& [name, g] : f.props) {
            const bool listed = std::any_of(c.hiddenAfterReaction.begin(), c.hiddenAfterReaction.end(),
                                            [&](const char* p) { return name == p; });
            if (!listed) {
                EXPECT_EQ(g->ActiveSelf(), before[name]) << name << " untouched by the reaction";
            }
        }
        if (activity == "iPad") {
            EXPECT_NEAR(f.person->GetTransform().EulerAngles().y, 180.0f, 1e-3);
        }
        if (f.tankTimer && activity == "RemoteControlTank") {
            EXPECT_FALSE(f.tankTimer->Enabled()) << "tank stopped";
        }
        EXPECT_NE(f.person->GetComponent<PeopleBehavior>(), nullptr) << "only the dad removes himself";
    }
}

TEST_F(FamilyTable, EveryEnablePicksAgainAndThePhoneComesBackForAPhoneCall) {
    for (const char* who : {"Mom", "Boy", "Girl"}) {
        SCOPED_TRACE(who);
        World::Reset();
        Random::Seed(3);
        Family f = Build(who);
        std::map<std::string, int> drawn;
        for (int i = 0; i < 40; ++i) {
            f.person->SetActive(false);
            f.person->SetActive(true);
            ++drawn[Activity(f.person)];
            // The phone starts shown but an iPad draw hides it, so a later phone draw has to show
            // it again.
            if (std::string(who) == "Mom" && Activity(f.person) == "MobilePhone") {
                EXPECT_TRUE(f.props["MobilePhone"]->ActiveSelf()) << "a phone call after the tablet shows the phone";
            }
        }
        EXPECT_EQ(drawn.size(), 2u) << "both activities come up";
        for (auto& [activity, n] : drawn) EXPECT_GE(n, 8) << activity;
    }
}

TEST_F(FamilyTable, DisablingTheDadStopsThePuttsAndEnablingStartsAFreshRound) {
    DadBehavior* dad = Dad();
    Seconds(1.0);
    ASSERT_EQ(Balls().size(), 1u);
    // Stopped at 1 s, before the push at 2 s; the 14 s that follow cover both the old ball's 10 s
    // and the next putt due at 12 s.
    dad->GetGameObject().SetActive(false);
    Seconds(14.0);
    EXPECT_TRUE(Balls().empty()) << "no putting while his room is off";
    dad->GetGameObject().SetActive(true);
    EXPECT_EQ(Balls().size(), 1u) << "a fresh routine puts a new ball down at once";
    Seconds(2.1);
    EXPECT_GT(glm::length(Balls()[0]->GetComponent<Rigidbody>()->Velocity()), 0.1f);
}

TEST_F(People, MissingSettingsSkipTheirStepWithOneLineAndTheRestGoesOn) {
    GameObject* d = Person("Dad");
    auto* dad = d->AddComponent<DadBehavior>();  // no ball, club, start or room
    // Covers the rounds starting at 0, 12 and 24 s, so a message per putt would count three.
    Seconds(24.5);
    EXPECT_EQ(log.Count("DadBehavior: no GolfBallPrefab on Dad"), 1) << "one line, not one per putt";
    EXPECT_EQ(log.Count("DadBehavior: no GolfClub on Dad"), 1);
    EXPECT_TRUE(Fired(d, "putter_trigger")) << "he keeps his timing without a ball";
    EXPECT_EQ(log.Count("DadBehavior: no BallStartPoint"), 0) << "no ball, nothing to place";
    dad->HandleInteraction();
    EXPECT_TRUE(log.Contains("DadBehavior HandleInteraction"));

    GameObject* b = Person("Boy");
    // Adding the component to an active object draws an activity at once; the loop stops with the
    // first tank-playing boy left in place.
    for (uint32_t seed = 1; seed < 50; ++seed) {
        Random::Seed(seed);
        auto* boy = b->AddComponent<BoyBehavior>();
        if (boy->currentActivity == BoyActivity::RemoteControlTank) break;
        Destroy(boy);
        // Removal waits for the end of the frame, so a step keeps two behaviours from sharing the
        // object.
        Step();
    }
    EXPECT_TRUE(log.Contains("BoyBehavior: no Tank on Boy"));
    EXPECT_TRUE(Fired(b, "rc_trigger"));

    GameObject* nobody = GameObject::Create("Statue");  // no animator at all
    nobody->AddComponent<GirlBehavior>();
    EXPECT_TRUE(log.Contains("GirlBehavior: no Animator on Statue"));
}

}  // namespace
}  // namespace tw::game::test
