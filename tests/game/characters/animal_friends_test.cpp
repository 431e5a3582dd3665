// Animal friends on small scenes built in code: a chasing animal switched by its area
// (running, stopping close by with its looping sound, keeping the sound while it runs
// after the pet, stopping it when the pet leaves, an audio source of its own), the
// missing pieces, and collecting an animal head.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/mesh_renderer.h"
#include "engine/services/analytics.h"
#include "game/achievements/leaderboard_services.h"
#include "game/characters/animal_friends.h"
#include "game/interactions/interaction.h"
#include "game/state/saved_state.h"
#include "people_stage.h"
#include "silent_clip.h"

namespace tw::game::test {
namespace {

// A pet is moved in and out of trigger volumes and the effect is read from the animals. For a
// chaser, AnimalChaseArea switches AIFollow::FollowEnabled, and AIFollow moves the wolf, writes
// the animator's "running" value and handles the sound. That value is -1 when not chasing, 1 while
// running and 0 when standing close to the pet. The second fixture covers heads: walking into one
// runs its interaction, which stores the animal, fires the numbered achievement and hides the
// head. Moves take effect only when frames are stepped, so each change of position is followed by
// Step or Seconds.
class AnimalFriends : public PeopleStage {
protected:
    void SetUp() override {
        PeopleStage::SetUp();
        RegisterClip("Sounds/Bark");
        Analytics::Clear();
    }
    // A wolf at the origin facing +z, its area a 30 m box around it (the wolf's own
    // collider, if any, would sit on a layer the area ignores).
    AIFollow* Wolf(bool ownSource = false) {
        GameObject* w = Person("Wolf");
        // Starts at volume 1 so that the later check for 0.3 proves AIFollow changed it.
        if (ownSource) w->AddComponent<AudioSource>()->SetVolume(1.0f);
        auto* f = w->AddComponent<AIFollow>();
        f->FoundAudio = "Sounds/Bark";
        // The box reaches 15 m from the origin along x and z: a pet at 12 or -12 is inside, one at
        // 60 is outside.
        area = Volume("WolfArea", {0, 0, 0}, {30, 4, 30});
        area->AddComponent<AnimalChaseArea>()->FollowingObject = Ref<AIFollow>(f);
        return f;
    }
    static int Running(AIFollow* f) { return AnimatorOf(&f->GetGameObject())->GetInteger("running"); }
    // Distance on the ground plane, so a difference in height does not count.
    static float Flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
    GameObject* area = nullptr;
};

TEST_F(AnimalFriends, ChaserRunsStopsCloseWithItsLoopingSoundAndStopsWhenThePetLeavesTheArea) {
    AIFollow* wolf = Wolf();
    GameObject* pet = Pet({60, 0, 60});
    Step(2);
    EXPECT_EQ(Running(wolf), -1) << "not chasing while the pet is away";
    EXPECT_FALSE(wolf->FollowEnabled);

    pet->GetTransform().SetPosition({12, 0, 0});
    Step(2);
    EXPECT_TRUE(wolf->FollowEnabled) << "the pet in the area switches chasing on";
    EXPECT_EQ(Running(wolf), 1);
    const glm::vec3 start = wolf->GetTransform().Position();
    Step(10);
    const glm::vec3 later = wolf->GetTransform().Position();
    // The wolf starts facing +z while the pet lies along +x, so part of the time goes into turning
    // and only a modest gain in x is asked for.
    EXPECT_GT(later.x, start.x + 1.0f) << "runs towards the pet at 20 m/s, turning on the way";
    EXPECT_NEAR(later.y, 0.0f, 1e-4) << "at its own height";

    // At 20 m/s the 12 m to the pet take about 0.6 s, so one second is enough to arrive, even with
    // the turn.
    Seconds(1.0);
    EXPECT_LE(Flat(wolf->GetTransform().Position(), pet->GetTransform().Position()), 5.5f);
    EXPECT_EQ(Running(wolf), 0) << "stands within DistanceClose";
    AudioSource* src = wolf->GetComponent<AudioSource>();
    ASSERT_NE(src, nullptr) << "a source is added for the sound";
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_TRUE(src->Loop());
    EXPECT_FLOAT_EQ(src->Volume(), 0.3f);
    EXPECT_EQ(src->ClipPath(), "Sounds/Bark");

    // The wolf stopped within 5.5 m of x = 12, so the pet is now at least 18 m away and the chase
    // has to start again.
    pet->GetTransform().SetPosition({-12, 0, 0});  // still inside the area, far off
    Step(2);
    EXPECT_EQ(Running(wolf), 1);
    EXPECT_TRUE(src->IsPlaying()) << "the sound goes on while it runs after the pet";

    pet->GetTransform().SetPosition({60, 0, 60});
    Step(3);
    EXPECT_FALSE(wolf->FollowEnabled);
    EXPECT_EQ(Running(wolf), -1);
    Step();
    // Asked of the wolf again instead of through src, which may point to a destroyed component by
    // now.
    EXPECT_EQ(wolf->GetComponent<AudioSource>(), nullptr) << "the sound ends and its source goes";
}

TEST_F(AnimalFriends, AChaserWithItsOwnAudioSourcePlaysThroughIt) {
    AIFollow* wolf = Wolf(true);
    AudioSource* own = wolf->GetComponent<AudioSource>();
    // About 2.8 m from the wolf, so it is close from the start and goes to 0 without having to
    // run.
    Pet({2, 0, 2});
    Step(3);
    EXPECT_EQ(Running(wolf), 0);
    // Exactly one source: the existing one is reused and none is added beside it.
    EXPECT_EQ(wolf->GetGameObject().GetComponents<AudioSource>().size(), 1u);
    EXPECT_EQ(wolf->audioSource.Get(), own);
    EXPECT_TRUE(own->IsPlaying());
    EXPECT_FLOAT_EQ(own->Volume(), 0.3f) << "AudioVolume is set on it";
}

TEST_F(AnimalFriends, MissingPetOrFollowerIsLoggedAndNothingRuns) {
    AIFollow* wolf = Wolf();
    // Switched on by hand, since without a pet nothing enters the area to do it.
    wolf->FollowEnabled = true;
    Step(3);
    EXPECT_EQ(Running(wolf), -1) << "no pet: it stands";
    EXPECT_EQ(wolf->GetTransform().Position(), glm::vec3(0.0f));
    // Once over three steps, so the message is not repeated each frame.
    EXPECT_EQ(log.Count("AIFollow: no object tagged Player for Wolf"), 1);

    // Far from WolfArea, which ends at x = 15, so a pet placed here enters this area alone.
    GameObject* lone = Volume("EmptyArea", {100, 0, 0}, {4, 4, 4});
    lone->AddComponent<AnimalChaseArea>();
    Pet({100, 0, 0});
    Step(3);
    EXPECT_EQ(log.Count("AnimalChaseArea: no FollowingObject on EmptyArea"), 1);
}

// ---------------------------------------------------------------- collecting a head

class HeadCollecting : public PeopleStage {
protected:
    void SetUp() override {
        PeopleStage::SetUp();
        Analytics::Clear();
        // The unlock goes through this component, so it has to exist before a head is collected.
        catalogue = GameObject::Create("LeaderboardServices")->AddComponent<LeaderboardServices>();
    }
    // A head named `name`: a part model (head and ears), a trigger box, the direct
    // trigger, the interaction and an inactive sparkle.
    AnimalFriendUnlockInteraction* Head(const std::string& name, bool sparkle = true) {
        GameObject* h = GameObject::Create(name);
        h->GetTransform().SetPosition({0, 0.4f, 0});
        h->AddComponent<PartModelRenderer>();
        for (const char* part : {"Skull", "EarL", "EarR"}) {
            GameObject* p = GameObject::Create(part, &h->GetTransform());
            p->AddComponent<MeshFilter>()->SetMeshByName("Sphere");
            p->AddComponent<MeshRenderer>();
        }
        auto* box = h->AddComponent<BoxCollider>();
        // Reaches 0.6 m to each side of the origin: the pet at x = 10 is clear of it, and at the
        // origin it is inside.
        box->SetSize(glm::vec3(1.2f));
        box->SetTrigger(true);
        h->AddComponent<ColliderInteractionTrigger>();
        auto* unlock = h->AddComponent<AnimalFriendUnlockInteraction>();
        // Without a sparkle UnlockParticles stays unset, and collecting has to work all the same.
        if (sparkle) {
            GameObject* s = GameObject::Create("UnlockSparkle", &h->GetTransform());
            s->SetActive(false);
            unlock->UnlockParticles = s;
        }
        return unlock;
    }
    // True as soon as one part is drawn, so a false result means that every part is hidden.
    static bool PartsDrawn(GameObject* h) {
        for (MeshRenderer* r : h->GetComponentsInChildren<MeshRenderer>())
            if (r->IsDrawn()) return true;
        return false;
    }
    LeaderboardServices* catalogue = nullptr;
};

TEST_F(HeadCollecting, WalkingIntoTheTigerStoresItFiresNumberFifteenAndHidesTheHead) {
    for (bool sparkle : {true, false}) {
        SCOPED_TRACE(sparkle ? "with sparkle" : "no sparkle");
        // Each pass needs a fresh stage, because the single analytics event and the single log
        // line expected below are counted per pass.
        SetUp();
        AnimalFriendUnlockInteraction* tiger = Head("Tiger", sparkle);
        GameObject* h = &tiger->GetGameObject();
        GameObject* pet = Pet({10, 0, 0});
        // The head is seen drawn with the pet away first, so that hiding it later is a real
        // change.
        Step(2);
        ASSERT_TRUE(PartsDrawn(h));
        pet->GetTransform().SetPosition({0, 0, 0});
        Step(2);
        EXPECT_TRUE(log.Contains("AnimalFriendUnlockInteraction HandleInteraction"));
        EXPECT_TRUE(log.Contains("animalname Tiger"));
        EXPECT_TRUE(log.Contains("animalAchievementNum 15"));
        EXPECT_TRUE(SavedState::GetBool("animal_unlocked_tiger"));
        EXPECT_TRUE(SavedState::GetBool("zelmo_achievementCollectedAnimal15"));
        // Fatal, because the next lines read element 0.
        ASSERT_EQ(Analytics::Events().size(), 1u);
        EXPECT_EQ(Analytics::Events()[0].name, "UnlockAnimalHeadAchievement");
        EXPECT_EQ(Analytics::Events()[0].fields.at("name"), "Tiger");
        EXPECT_FALSE(PartsDrawn(h)) << "the part model hides every part";
        EXPECT_EQ(h->GetComponent<BoxCollider>(), nullptr) << "it can no longer be touched";
        if (sparkle) {
            EXPECT_TRUE(h->FindChildByName("UnlockSparkle")->ActiveSelf());
        }
        // Walking in again: no volume is left, nothing more happens.
        pet->GetTransform().SetPosition({10, 0, 0});
        Step(2);
        pet->GetTransform().SetPosition({0, 0, 0});
        Step(2);
        EXPECT_EQ(log.Count("AnimalFriendUnlockInteraction HandleInteraction"), 1);
    }
}

TEST_F(HeadCollecting, CollectingTwiceFiresAgainAndStoresTheSameAndUnknownNamesStoreNothing) {
    AnimalFriendUnlockInteraction* cat = Head("Cat");
    Step();
    // Called directly and twice without a step between, so the result does not depend on the
    // trigger volume being gone.
    cat->HandleInteraction();
    cat->HandleInteraction();
    EXPECT_EQ(log.Count("animalAchievementNum 1"), 2) << "fired again; the catalogue ignores the repeat";
    EXPECT_TRUE(SavedState::GetBool("animal_unlocked_cat"));
    // The achievement fires twice but is listed once as completed.
    EXPECT_EQ(std::count(catalogue->CompletedAchivements.begin(), catalogue->CompletedAchivements.end(),
                         "zelmo_achievementCollectedAnimal1"),
              1);

    AnimalFriendUnlockInteraction* dragon = Head("Dragon");
    Step();
    dragon->HandleInteraction();
    EXPECT_TRUE(log.Contains("animalname Dragon"));
    EXPECT_FALSE(SavedState::GetBool("animal_unlocked_dragon"));
    // Hiding does not depend on the unlock having succeeded.
    EXPECT_FALSE(PartsDrawn(&dragon->GetGameObject())) << "a head with no collectible name is still hidden";
}

}  // namespace
}  // namespace tw::game::test
