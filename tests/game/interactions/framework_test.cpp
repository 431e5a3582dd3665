// The framework as the pet meets it: the action button inside and outside volumes,
// a press scoring once and running the interaction, the control lock of every action
// tag, retiring, follow-on chains, direct trigger volumes and the shared sound.
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "game/control/pet_animation_driver.h"
#include "game/level/game.h"
#include "interaction_stage.h"

namespace tw::game::test {

TW_REGISTER(ProbeInteraction) {}

namespace {

using InteractionFramework = InteractionStage;

// The button is read only after a step, since entering or leaving a volume is noticed there and
// not at the move itself. CurrentObject keeps pointing at the Tv after the pet leaves, so the
// button, not that pointer, tells whether something is in reach.
TEST_F(InteractionFramework, ActionButtonFollowsThePetInAndOutOfActionVolumes) {
    MakePet();
    Volume("Tv", "HitObject", {0, 0, 0});
    Volume("Wall", "Untagged", {10, 0, 0});
    // Stepping before the first move needs the pet's starting place to lie outside the Tv volume,
    // which already stands at the origin.
    Step();
    EXPECT_FALSE(button);
    MovePetTo({10, 0, 0});
    Step(2);
    EXPECT_FALSE(button) << "a volume without an action tag shows nothing";
    MovePetTo({0, 0, 0});
    Step();
    EXPECT_TRUE(button);
    EXPECT_EQ(action->CurrentObject()->Name(), "Tv");
    MovePetTo(kAway);
    Step(2);
    EXPECT_FALSE(button);
    EXPECT_EQ(action->CurrentObject()->Name(), "Tv") << "the last object is kept after leaving";
}

// All effects of a press are checked straight after HandleAction with no step between, so hiding
// the button, scoring and running the interaction must happen inside that one call.
TEST_F(InteractionFramework, PressAtHitObjectScoresOnceRunsTheInteractionAndNeverLocks) {
    MakePet();
    GameObject* tv = Volume("Tv", "HitObject", {0, 0, 0});
    // The object is called "Tv" and the item "TV", so the score checks below show that the scored
    // name comes from the item and not from the object.
    Item(tv, "TV", 25, "tv");
    auto* probe = tv->AddComponent<ProbeInteraction>();
    MovePetTo({0, 0, 0});
    Step();
    ASSERT_TRUE(button);
    action->HandleAction();
    EXPECT_FALSE(button) << "the press hides the button";
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].name, "TV");
    EXPECT_EQ(scores[0].points, 25);
    EXPECT_EQ(counted, std::vector<std::string>{"TV"});
    EXPECT_EQ(probe->runs, 1);
    Step();
    EXPECT_TRUE(button) << "shown again at the next physics step while inside";
    // The second press splits the two effects: the interaction runs again, while the item has
    // already been scored and adds nothing to scores or counted.
    action->HandleAction();
    EXPECT_EQ(probe->runs, 2);
    EXPECT_EQ(scores.size(), 1u) << "scored once";
    EXPECT_EQ(counted.size(), 1u);
    // A lock starts 0.1 s after a press, so a full second is long enough for a wrongly scheduled
    // one to show.
    Seconds(1.0f);
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(action->ControlsLocked());
}

TEST_F(InteractionFramework, ScoreUsesTheChineseNameInChinese) {
    MakePet();
    GameObject* vase = Volume("Vase", "HitObject", {0, 0, 0});
    Item(vase, "Vase", 10);
    // The language changes after the item is set up, so the name must be picked later than that; a
    // name fixed at setup would still score as "Vase".
    LanguageManager::mLanguage = Language::Chinese;
    MovePetTo({0, 0, 0});
    Step();
    action->HandleAction();
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].name, "Vase_CN");
}

// The time runs from the press, not from the start of the lock: with 4 the controls are gone from
// about 0.1 s to 4 s, some 3.9 s.
struct LockCase {
    const char* tag;
    float seconds;  // controls return this long after the press
};

// Joining the stage with the parameter interface lets one TEST_P body use the stage's helpers and
// run once for each LockCase.
class InteractionControlLock : public InteractionStage, public ::testing::WithParamInterface<LockCase> {};

// Time is counted in steps of 0.02 s from the press, and every check sits a few steps to one side
// of a switching point, so rounding by a step does not flip the result.
TEST_P(InteractionControlLock, LocksAfterATenthAndReturnsAfterTheActionTime) {
    const LockCase& c = GetParam();
    MakePet();
    Volume("Thing", c.tag, {0, 0, 0});
    MovePetTo({0, 0, 0});
    Step();
    ASSERT_TRUE(button);
    action->HandleAction();
    Step(3);  // 0.06 s
    EXPECT_FALSE(Locked()) << "the lock waits 0.1 s";
    Step(3);  // 0.12 s
    EXPECT_TRUE(Locked());
    EXPECT_TRUE(action->ControlsLocked());
    EXPECT_FALSE(jump->ActiveSelf());
    EXPECT_FALSE(punch->ActiveSelf());
    EXPECT_TRUE(joystick->GetGameObject().ActiveSelf()) << "the joystick stays visible";
    EXPECT_FALSE(button) << "no button while locked, though the pet is inside";
    // 0.12 s have passed already, and the other 0.06 s keep the check three steps short of the
    // end. For 4 s this waits 3.82 s and lands at 3.94 s; the six steps after it reach 4.06 s.
    Seconds(c.seconds - 0.12f - 0.06f);
    EXPECT_TRUE(Locked()) << "still locked just before " << c.seconds << " s";
    Step(6);
    EXPECT_FALSE(Locked());
    EXPECT_FALSE(action->ControlsLocked());
    EXPECT_TRUE(jump->ActiveSelf());
    EXPECT_TRUE(punch->ActiveSelf());
    // Unlocking alone is not relied on to show the button; one more step with the pet still inside
    // brings it back.
    Step();
    EXPECT_TRUE(button) << "still inside: the button comes back";
}

// The last argument names each case after its tag. GoogleTest wants these names unique and made of
// letters, digits or underscores, so a tag listed twice would clash.
INSTANTIATE_TEST_SUITE_P(InteractionTags, InteractionControlLock,
                         ::testing::Values(LockCase{"ScratchObject", 4}, LockCase{"EatDrinkObject", 4},
                                           LockCase{"SleepObject", 4}, LockCase{"SwitchOnObject", 4},
                                           LockCase{"HitWithPawObject", 4}, LockCase{"JumpAtObject", 4},
                                           LockCase{"WaitTimeObject", 10}, LockCase{"BuildObject", 15},
                                           LockCase{"RideObject", 15}, LockCase{"ClimbObject", 10}),
                         [](const auto& info) { return std::string(info.param.tag); });

TEST_F(InteractionFramework, TagsWithoutLockAndALockTimeShorterThanTheDelay) {
    MakePet();
    for (const char* tag :
         {"HitObject", "DriveObject", "MoveAwayObject", "GiveItemObject", "DriveToObject", "PopupObject"}) {
        EXPECT_TRUE(HandleObjectAction::IsActionTag(tag)) << tag;
        GameObject* g = Volume(std::string("V") + tag, tag, {0, 0, 0});
        MovePetTo({0, 0, 0});
        Step();
        action->HandleAction();
        // Ten steps are 0.2 s, twice the lock delay, so a lock for this tag would have begun by
        // now.
        Step(10);
        EXPECT_FALSE(Locked()) << tag;
        // Each volume uses the same spot, so the old one is removed and the pet taken away before
        // the next round; every tag then begins with a fresh entry.
        Destroy(g);
        MovePetTo(kAway);
        Step();
    }
    EXPECT_FALSE(HandleObjectAction::IsActionTag("Untagged"));
    EXPECT_FALSE(HandleObjectAction::IsActionTag("Player"));

    // A zero sleep time returns the controls before the lock would start; no lock follows.
    action->NumSecSleep = 0.0f;
    Volume("Bed", "SleepObject", {0, 0, 0});
    MovePetTo({0, 0, 0});
    Step();
    action->HandleAction();
    Step(20);
    EXPECT_FALSE(Locked());
}

// Order matters in the press: the interaction runs first and changes the tag, and only then is the
// tag looked up for a lock. Read the other way round, "SleepObject" would still lock the controls
// 0.1 s later.
TEST_F(InteractionFramework, AnInteractionThatRetiresItsObjectGivesNoLockAndNoButton) {
    MakePet();
    GameObject* bed = Volume("Bed", "SleepObject", {0, 0, 0});
    bed->AddComponent<ProbeInteraction>()->retagTo = "Untagged";
    MovePetTo({0, 0, 0});
    Step();
    action->HandleAction();
    Step(10);
    EXPECT_FALSE(Locked()) << "the table reads the tag after the interaction";
    EXPECT_FALSE(button) << "a retired object never shows the button again";
}

TEST_F(InteractionFramework, TimeTrialObjectOpensThePanelAndGoes) {
    MakePet();
    Volume("Clock", "TimeTrialObject", {0, 0, 0});
    MovePetTo({0, 0, 0});
    Step();
    action->HandleAction();
    // The step comes before the lookup so that the removal of the clock has taken effect when Find
    // is called.
    Step();
    EXPECT_EQ(timeTrials, 1);
    EXPECT_EQ(GameObject::Find("Clock"), nullptr);
    EXPECT_FALSE(Locked());
}

TEST_F(InteractionFramework, NoLevelControllerNoButtonNoScoreButTheInteractionRuns) {
    // Clearing the link takes away the hooks that fill scores, so the press has nobody to report
    // to.
    LevelLink::Clear();
    MakePet();
    GameObject* tv = Volume("Tv", "HitObject", {0, 0, 0});
    ItemInteract* item = Item(tv, "TV", 5);
    auto* probe = tv->AddComponent<ProbeInteraction>();
    MovePetTo({0, 0, 0});
    Step();
    action->HandleAction();
    // The item is marked as interacted even though no score arrives anywhere; the mark does not
    // depend on a level controller.
    EXPECT_TRUE(item->Interacted);
    EXPECT_EQ(probe->runs, 1);
    EXPECT_TRUE(scores.empty());
    // Pressing with nothing ever in reach is harmless.
    World::Reset();
    // The reset world needs a new pet, and this one has never entered a volume, so the press meets
    // an empty current object and only logs. The pointers taken above must not be used from here
    // on.
    MakePet();
    action->HandleAction();
    EXPECT_TRUE(log.Contains("nothing in reach"));
}

TEST_F(InteractionFramework, FollowOnChainRunsInOneCallAndRemovesEachSparkle) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    for (GameObject* g : {a, b, c}) GameObject::Create("InteractionStarTwinkle", &g->GetTransform());
    auto* pa = a->AddComponent<ProbeInteraction>();
    auto* pb = b->AddComponent<ProbeInteraction>();
    auto* pc = c->AddComponent<ProbeInteraction>();
    // pc has the flag set but has been given no follow-on yet, so the first pass also covers a
    // chain that ends on an empty link.
    pa->chain = pb->chain = pc->chain = true;
    pa->FollowOnInteraction = pb;
    pb->FollowOnInteraction = pc;
    pa->HandleInteraction();
    EXPECT_EQ(pb->runs, 1);
    EXPECT_EQ(pc->runs, 1);
    // The runs are counted before this step and the sparkles after it: the chain finishes within
    // the call, but the removed children are looked for only once a step has passed.
    Step();
    for (GameObject* g : {a, b, c}) EXPECT_EQ(g->FindChildByName("InteractionStarTwinkle"), nullptr) << g->Name();

    // A chain that loops back is cut instead of recursing for ever.
    pc->FollowOnInteraction = pa;
    // The calls now go A, B, C and back to A, where the chain stops with an error in the log. Each
    // count rises from 1 to 2; a third run would mean the loop was entered again.
    pa->HandleInteraction();
    EXPECT_EQ(pa->runs, 2);
    EXPECT_EQ(pb->runs, 2);
    EXPECT_EQ(pc->runs, 2);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "comes back to A"));
}

// No press is made here: entering the volume is what runs the interaction. Only the pet or a
// collider with a fitting tag sets it off.
TEST_F(InteractionFramework, DirectTriggerVolumeRunsOnEveryEntryAndScoresOnce) {
    MakePet();
    GameObject* puppy = Volume("Puppy", "Untagged", {0, 0, 0});
    puppy->AddComponent<ColliderInteractionTrigger>();
    Item(puppy, "Puppy", 15, "dog");
    auto* probe = puppy->AddComponent<ProbeInteraction>();
    GameObject* ball = GameObject::Create("Ball");
    ball->GetTransform().SetPosition({-20, 0, 0});
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    // The pet has to leave between visits, because it is the entry that counts. Two rounds give
    // two runs but a single score.
    for (int i = 0; i < 2; ++i) {
        MovePetTo({0, 0, 0});
        Step(2);
        MovePetTo(kAway);
        Step(2);
    }
    EXPECT_EQ(probe->runs, 2);
    EXPECT_EQ(scores.size(), 1u);
    // The pet is still away after the loop, so a further run could only come from the ball.
    ball->GetTransform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_EQ(probe->runs, 2) << "an untagged collider does not count";
    ball->SetTag("CollideObject");
    // The ball was inside when its tag changed, so it is taken out and put back to make a new
    // entry under the new tag.
    ball->GetTransform().SetPosition({-20, 0, 0});
    Step(2);
    ball->GetTransform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_EQ(probe->runs, 3) << "a vehicle counts";

    // Without GiveScore, or with the score record switched off, nothing is scored.
    GameObject* sign = Volume("Sign", "Untagged", {5, 0, 0});
    sign->AddComponent<ColliderInteractionTrigger>()->GiveScore = false;
    ItemInteract* signItem = Item(sign, "Sign", 1);
    MovePetTo({5, 0, 0});
    Step(2);
    // Interacted stays false, so the item itself was left untouched, not merely its score lost on
    // the way.
    EXPECT_FALSE(signItem->Interacted);
}

// The press is followed through the real components instead of the recording hooks: Game shows and
// hides its button and adds the points, and the animation driver sets a trigger on the model's
// Animator.
TEST_F(InteractionFramework, WithoutHooksTheRealLevelControllerAndPetDriverAreReached) {
    LevelLink::Clear();
    MakePet();
    GameObject* model = GameObject::Create("Sammy", &pet->GetTransform());
    auto ctrl = std::make_shared<AnimatorController>();
    for (const char* p : {"trigger_sleep", "trigger_scratch"})
        ctrl->parameters.push_back({p, AnimatorParameterType::Trigger, 0});
    ctrl->states.push_back(AnimatorState{});
    ctrl->states.back().name = "Idle";
    auto* anim = model->AddComponent<Animator>();
    anim->SetController(ControllerPtr(ctrl));
    pet->AddComponent<PetAnimationDriver>();
    GameObject* buttonObject = GameObject::Create("ActionButton");
    auto* level = pet->AddComponent<Game>();
    level->ActionButton = buttonObject;
    GameObject* bed = Volume("DogBed", "SleepObject", {0, 0, 0});
    Item(bed, "Dog bed", 30, "bed");
    // The components get one step to start before Game::Instance is relied on; the pet is not at
    // the bed yet.
    Step();
    ASSERT_EQ(Game::Instance.Get(), level);
    // TotalScore is static and may already hold points from earlier tests, so the check compares
    // the difference of 30 and not a fixed total.
    int before = Game::TotalScore;
    MovePetTo({0, 0, 0});
    Step();
    EXPECT_TRUE(buttonObject->ActiveSelf()) << "the controller's action button is shown";
    action->HandleAction();
    EXPECT_FALSE(buttonObject->ActiveSelf());
    EXPECT_EQ(Game::TotalScore, before + 30);
    // Read right after the press with no step between, while the trigger is still set.
    EXPECT_TRUE(anim->GetBool("trigger_sleep")) << "the driver played the sleep action";
}

// Builds a WAV file in memory, so the sound test needs no asset: a 44-byte header, then 16-bit
// mono PCM at 22050 Hz. put writes a number lowest byte first, as RIFF requires; 22050 is 0x5622
// and becomes 22 56 00 00.
std::string Wav(int frames) {
    auto put = [](std::string& s, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s.push_back(char((v >> (8 * i)) & 0xff));
    };
    std::string data(size_t(frames) * 2, '\x10');
    std::string w = "RIFF";
    // The RIFF size leaves out its own 8 leading bytes, hence 36 of the 44 header bytes plus the
    // data. For 88200 frames the data is 176400 bytes and the field 176436.
    put(w, uint32_t(36 + data.size()), 4);
    w += "WAVEfmt ";
    put(w, 16, 4);
    put(w, 1, 2);
    put(w, 1, 2);
    put(w, 22050, 4);
    // Bytes per second must agree with the other fields: 22050 frames of 2 bytes each.
    put(w, 44100, 4);
    put(w, 2, 2);
    put(w, 16, 2);
    w += "data";
    put(w, uint32_t(data.size()), 4);
    return w + data;
}

TEST_F(InteractionFramework, SoundStartsOnceAndEndingRemovesTheSource) {
    // 88200 frames at 22050 Hz last 4 s, far longer than the steps below, so the looping sound
    // does not wrap and its time can be compared.
    AudioClip::Register(AudioClip::Decode(Wav(22050 * 4), "Test/Snore"));
    GameObject* bed = GameObject::Create("Bed");
    auto* simple = bed->AddComponent<SimpleInteraction>();
    simple->InteractionAudio = "Test/Snore";
    simple->LoopAudio = true;
    simple->AudioVolume = 0.5f;
    simple->HandleInteraction();
    AudioSource* source = bed->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr) << "added when missing";
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(source->Loop());
    EXPECT_FLOAT_EQ(source->Volume(), 0.5f);
    // Moves the play position off zero; a restart by the second call would then show as a smaller
    // time.
    Step(10);
    double t = source->Time();
    simple->HandleInteraction();
    EXPECT_GE(source->Time(), t) << "a second start does not restart the sound";
    EXPECT_EQ(bed->GetComponents<AudioSource>().size(), 1u);
    simple->EndAudio();
    Step();
    EXPECT_EQ(bed->GetComponent<AudioSource>(), nullptr);

    // Silent when no clip is named.
    GameObject* quiet = GameObject::Create("Quiet");
    quiet->AddComponent<SimpleInteraction>()->HandleInteraction();
    EXPECT_EQ(quiet->GetComponent<AudioSource>(), nullptr);
}

TEST_F(InteractionFramework, RemovingTheInteractionKillsItsDelayedSteps) {
    int runs = 0;
    GameObject* g = GameObject::Create("Phone");
    auto* probe = g->AddComponent<ProbeInteraction>();
    // The counter lives in the test because the destroyed probe can no longer be asked for its own
    // runs.
    probe->sharedRuns = &runs;
    probe->Invoke("HandleInteraction", 1.0f);
    GameObject* h = GameObject::Create("Kept");
    auto* kept = h->AddComponent<ProbeInteraction>();
    kept->sharedRuns = &runs;
    // The second probe is the control: without it a count of zero could also mean that delayed
    // calls never fire.
    kept->Invoke("HandleInteraction", 1.0f);
    Destroy(probe);
    Seconds(2.0f);
    EXPECT_EQ(runs, 1) << "only the live component's delayed call ran";
}

}  // namespace
}  // namespace tw::game::test
