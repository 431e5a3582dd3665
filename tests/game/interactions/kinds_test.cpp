// The item, speech and knock-over kinds, pushing, the puppy and the bounce, each on a
// small scene built in code; plus their settings read from scene JSON bytes.
#include <memory>
#include <stdexcept>

#include "engine/anim/animator.h"
#include "engine/assets/scene_file.h"
#include "engine/audio/audio_source.h"
#include "engine/prefs/prefs.h"
#include "engine/render/text_mesh.h"
#include "game/achievements/leaderboard_services.h"
#include "game/interactions/item_kinds.h"
#include "game/interactions/puppy_friend.h"
#include "game/interactions/push_interaction.h"
#include "game/scene/motion_effects.h"
#include "game/state/saved_state.h"
#include "interaction_stage.h"

namespace tw::game::test {

// A reacting component for tests: counts how often it was set off; can fail.
class EmoteProbe : public Behaviour, public EmoteReceiver {
    TW_TYPE(EmoteProbe, Behaviour)
public:
    int emotes = 0;
    bool fail = false;
    // Counts before it throws, so a failing call still shows up in emotes.
    void Emote() override {
        ++emotes;
        if (fail) throw std::runtime_error("no face to pull");
    }
};

TW_REGISTER(EmoteProbe) {}

namespace {

using InteractionKinds = InteractionStage;

// An item as a holder keeps it: switched off, parented, kinematic and without gravity. That is the
// opposite of what Falling asks for on all four points, so a release that forgets one of them is
// noticed. A null holder makes it a root object.
GameObject* HeldItem(const std::string& name, Transform* holder) {
    GameObject* g = GameObject::Create(name, holder);
    g->SetActive(false);
    g->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.2f));
    auto* rb = g->AddComponent<Rigidbody>();
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    return g;
}

// True once an item is fully released: active, without a parent, and moved by physics with gravity
// on. The object must have a Rigidbody.
bool Falling(GameObject* g) {
    Rigidbody* rb = g->GetComponent<Rigidbody>();
    return g->ActiveSelf() && g->GetTransform().Parent() == nullptr && !rb->IsKinematic() && rb->UseGravity();
}

// Each trigger releases one item, the front of the list first; a trigger on the empty list changes
// nothing.
TEST_F(InteractionKinds, DropItemWorksAsADispenserInListOrderThenDropsNothing) {
    GameObject* fridge = GameObject::Create("Fridge");
    auto* drop = fridge->AddComponent<DropItemInteraction>();
    std::vector<GameObject*> items;
    for (const char* n : {"Sausage", "Cheese", "Milk"}) {
        items.push_back(HeldItem(n, &fridge->GetTransform()));
        drop->Items.push_back(items.back());
    }
    Step();
    for (int i = 0; i < 3; ++i) {
        drop->HandleInteraction();
        // Checks the whole row after each trigger: after the second one (i = 1) Sausage and Cheese
        // fall while Milk is still held.
        for (int j = 0; j < 3; ++j) EXPECT_EQ(Falling(items[j]), j <= i) << "trigger " << i << ", item " << j;
    }
    drop->HandleInteraction();  // nothing left: only the sound would play
    EXPECT_FALSE(drop->Item);
    EXPECT_TRUE(drop->Items.empty());
    // No frame ran between the triggers and there is no floor, so the first item has a full second
    // of free fall, far more than the half metre asked for.
    Seconds(1.0f);
    EXPECT_LT(items[0]->GetTransform().Position().y, -0.5f) << "released items fall";
}

// With DropAll a single trigger releases the whole list, and DeleteOnComplete then removes the
// component and clears the tag after a delay. The shelf object itself stays.
TEST_F(InteractionKinds, DropAllReleasesEveryItemAndRetiresTwoSecondsLater) {
    GameObject* shelf = GameObject::Create("Shelf");
    shelf->SetTag("HitWithPawObject");
    auto* drop = shelf->AddComponent<DropItemInteraction>();
    drop->DropAll = true;
    drop->DeleteOnComplete = true;
    GameObject* a = HeldItem("A", &shelf->GetTransform());
    GameObject* b = HeldItem("B", &shelf->GetTransform());
    // The empty entry must be passed over without stopping the release, and it still counts in the
    // size of 3 checked below.
    drop->Items = {a, b, nullptr};
    drop->HandleInteraction();
    EXPECT_TRUE(Falling(a));
    EXPECT_TRUE(Falling(b));
    EXPECT_EQ(drop->Items.size(), 3u) << "the list is not emptied";
    // 1.9 s and then 0.2 s more put the checks at 1.9 and 2.1 s, either side of the two-second
    // delay. The other timer tests bracket their delays in the same way.
    Seconds(1.9f);
    EXPECT_EQ(shelf->Tag(), "HitWithPawObject");
    Seconds(0.2f);
    EXPECT_EQ(shelf->Tag(), "Untagged");
    EXPECT_EQ(shelf->GetComponent<DropItemInteraction>(), nullptr);
}

TEST_F(InteractionKinds, GiveItemShowsTheItemAndBubbleThenRetires) {
    Text* talk = TalkText();
    GameObject* girl = GameObject::Create("Girl");
    girl->SetTag("GiveItemObject");
    GameObject* flower = GameObject::Create("Flower");
    auto* give = girl->AddComponent<GiveItemInteraction>();
    give->Item = flower;
    give->MessageText = "For you!";
    give->MessageTextch = "给你!";
    give->RemoveAfterShow = true;
    // The flower is created active; this frame lets the component start and hide it.
    Step();
    EXPECT_FALSE(flower->ActiveSelf()) << "hidden at start";
    // Switched after the component has started, so the Chinese text below shows that the language
    // is looked up when the interaction runs, not at start.
    LanguageManager::mLanguage = Language::Chinese;
    give->HandleInteraction();
    EXPECT_TRUE(flower->ActiveSelf());
    EXPECT_TRUE(Shown(talk));
    EXPECT_EQ(talk->GetText(), "给你!");
    // The bubble lasts 5 s: still there at 4.9, gone at 5.1 together with the tag.
    Seconds(4.9f);
    EXPECT_TRUE(Shown(talk));
    Seconds(0.2f);
    EXPECT_FALSE(Shown(talk));
    EXPECT_EQ(girl->Tag(), "Untagged");
    // The tag is already cleared before this frame; the component is checked one frame later.
    Step();
    EXPECT_EQ(girl->GetComponent<GiveItemInteraction>(), nullptr);
}

// The English text decides whether there is a bubble at all, so a Chinese text alone shows nothing
// even when the language is Chinese.
TEST_F(InteractionKinds, NoBubbleWithoutAnEnglishTextInEitherLanguage) {
    for (Language lang : {Language::English, Language::Chinese}) {
        // Each language gets a fresh world, so the lookup of the label by name cannot find the one
        // from the previous pass.
        World::Reset();
        LanguageManager::mLanguage = lang;
        Text* talk = TalkText();
        GameObject* g = GameObject::Create("Giver");
        auto* give = g->AddComponent<GiveItemInteraction>();
        give->MessageTextch = "只有中文";
        auto* speech = g->AddComponent<SpeechInteraction>();
        speech->MessageTextCh = "只有中文";
        Step();
        give->HandleInteraction();
        speech->HandleInteraction();
        EXPECT_FALSE(Shown(talk));
    }
    // And no label at all: the timers still run without a fault.
    World::Reset();
    GameObject* g = GameObject::Create("Lonely");
    auto* speech = g->AddComponent<SpeechInteraction>();
    speech->MessageText = "Hello";
    speech->HandleInteraction();
    // Runs past the five-second speech time, so the step that would hide the missing label is
    // reached too.
    Seconds(6.0f);
    EXPECT_FALSE(log.ContainsAt(LogLevel::Error, "SpeechInteraction"));
}

// The follow-on waits for the end of the speech instead of running with the trigger, and the
// component goes in the same stretch of frames.
TEST_F(InteractionKinds, SpeechWithDestroyAfterStartsTheFollowOnAtFiveSecondsThenGoes) {
    Text* talk = TalkText();
    GameObject* phone = GameObject::Create("Telephone");
    GameObject::Create("InteractionStarTwinkle", &phone->GetTransform());
    auto* speech = phone->AddComponent<SpeechInteraction>();
    speech->MessageText = "Blah blah";
    speech->DestroyAfter = true;
    GameObject* next = GameObject::Create("Next");
    auto* probe = next->AddComponent<ProbeInteraction>();
    speech->FollowOnInteraction = probe;
    speech->HandleInteraction();
    EXPECT_TRUE(Shown(talk));
    EXPECT_EQ(talk->GetText(), "Blah blah");
    // At 4.9 s the follow-on has not run; at 5.1 s it has run exactly once.
    Seconds(4.9f);
    EXPECT_EQ(probe->runs, 0);
    Seconds(0.2f);
    EXPECT_EQ(probe->runs, 1);
    EXPECT_FALSE(Shown(talk));
    EXPECT_EQ(phone->GetComponent<SpeechInteraction>(), nullptr);
    EXPECT_NE(phone->FindChildByName("InteractionStarTwinkle"), nullptr) << "this kind keeps the sparkle";
}

// The bubble here uses a label given in SpeedBubbleLabel, not the shared GameTalkText, so no such
// object is created.
TEST_F(InteractionKinds, RecieveItemBubbleAnimationAndLaterDrop) {
    GameObject* label = GameObject::Create("Bubble");
    Text* text = label->AddComponent<Text>();
    label->SetActive(false);
    GameObject* mom = GameObject::Create("Mom");
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->parameters.push_back({"trigger_take", AnimatorParameterType::Trigger, 0});
    ctrl->states.push_back(AnimatorState{});
    ctrl->states.back().name = "Idle";
    auto* anim = mom->AddComponent<Animator>();
    anim->SetController(ControllerPtr(ctrl));
    GameObject* cup = HeldItem("Cup", &mom->GetTransform());
    // HeldItem switches its object off; the cup has to be visible in the giver's hands before it
    // drops.
    cup->SetActive(true);
    auto* take = mom->AddComponent<RecieveItemInteraction>();
    take->Item = cup;
    take->MessageText = "Thanks";
    take->SpeedBubbleLabel = text;
    take->DropItem = true;
    take->DropItemDelay = 1.0f;
    take->GiverStartAnimTrigger = "trigger_take";
    take->HandleInteraction();
    EXPECT_TRUE(Shown(text));
    // A trigger reads as true while it is set. The controller has no transition that would use it
    // up, so it can still be seen here.
    EXPECT_TRUE(anim->GetBool("trigger_take"));
    // The drop delay is 1 s: at 0.9 s the cup is still a child of Mom, at 1.1 s it is free and no
    // longer kinematic.
    Seconds(0.9f);
    EXPECT_EQ(cup->GetTransform().Parent(), &mom->GetTransform());
    Seconds(0.2f);
    EXPECT_EQ(cup->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(cup->GetComponent<Rigidbody>()->IsKinematic());
    // Brings the total to 5.1 s, past the bubble's time, which runs independently of the drop
    // delay.
    Seconds(4.0f);
    EXPECT_FALSE(Shown(text));
}

// Shows that the throw follows the object's own up axis: one roll stands upright, the other lies
// on its side.
TEST_F(InteractionKinds, PopupThrowsEveryObjectUpItsOwnAxisAndUntags) {
    GameObject* stack = GameObject::Create("ToiletRollStack");
    stack->SetTag("HitWithPawObject");
    auto* popup = stack->AddComponent<PopupItemInteraction>();
    GameObject* upright = HeldItem("Roll1", nullptr);
    GameObject* tilted = HeldItem("Roll2", nullptr);
    upright->SetActive(true);
    tilted->SetActive(true);
    // Placed 10 m apart so that the two rolls cannot touch and disturb each other's speed.
    upright->GetTransform().SetPosition({-5, 0, 0});
    tilted->GetTransform().SetPosition({5, 0, 0});
    tilted->GetTransform().SetEulerAngles({0, 0, 90});  // its up is world -x
    // Gravity stays off so that the measured speed is the impulse alone. At 9.81 m/s² one frame of
    // 0.02 s would take about 0.2 from it, more than the tolerance of 0.05.
    for (GameObject* g : {upright, tilted}) g->GetComponent<Rigidbody>()->SetUseGravity(false);
    // The gap in the middle shows that an empty entry does not keep the later roll from being
    // thrown.
    popup->ObjectsToPopup = {upright, nullptr, tilted};
    popup->Force = 4.0f;
    Step();
    popup->HandleInteraction();
    Step();
    EXPECT_EQ(stack->Tag(), "Untagged");
    glm::vec3 v1 = upright->GetComponent<Rigidbody>()->Velocity();
    glm::vec3 v2 = tilted->GetComponent<Rigidbody>()->Velocity();
    EXPECT_NEAR(v1.y, 4.0f, 0.05f) << "an impulse of Force on 1 kg";
    // A turn of 90 degrees about z takes up (0, 1, 0) to (-1, 0, 0), so the same 4 m/s appears on
    // x with a minus sign.
    EXPECT_NEAR(v2.x, -4.0f, 0.05f);
    EXPECT_NEAR(v2.y, 0.0f, 0.05f);
}

TEST_F(InteractionKinds, ChangeTextSetsWhicheverLabelsAreSetAndRunsTheFollowOn) {
    GameObject* laptop = GameObject::Create("Laptop");
    auto* change = laptop->AddComponent<ChangeTextInteraction>();
    GameObject* screen = GameObject::Create("Screen");
    auto* mesh = screen->AddComponent<TextMesh>();
    // Just this one of the labels is set; the unset ones must be skipped.
    change->TextMeshText = mesh;
    change->NewText = "What's new?";
    GameObject* next = GameObject::Create("Next");
    auto* probe = next->AddComponent<ProbeInteraction>();
    change->FollowOnInteraction = probe;
    change->HandleInteraction();
    EXPECT_EQ(mesh->GetText(), "What's new?");
    // No frame has run since the trigger, so the follow-on was called within it.
    EXPECT_EQ(probe->runs, 1);
}

// A knock-over object resting on a floor, in the pet's way along +z; `kinematic`
// holds it in place until the first knock.
GameObject* Knockable(const std::string& name, bool kinematic = true) {
    GameObject* floor = GameObject::Create("Floor");
    floor->SetTag("Floor");
    // Centre at -0.5 with a height of 1 puts the top face at y = 0.
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    GameObject* vase = GameObject::Create(name);
    vase->GetTransform().SetPosition({0, 0.5f, 3});
    vase->AddComponent<BoxCollider>();
    auto* rb = vase->AddComponent<Rigidbody>();
    rb->SetKinematic(kinematic);
    auto* knock = vase->AddComponent<ItemCollision>();
    knock->ItemName = "Vase";
    knock->ItemName_CN = "花瓶";
    knock->CollisionScore = 10;
    return vase;
}

// The knock comes through real physics contact here; the filter tests further down call the
// handler directly.
TEST_F(InteractionKinds, WalkingIntoAnItemCollisionScoresOnceAndThrowsItUp) {
    MakePet();
    GameObject* vase = Knockable("Vase", false);
    MovePetTo({0, 1.0f, 0});
    Step();
    // Moves 0.1 m a frame until a score arrives. Forty steps cover 4 m, enough to pass the vase at
    // z = 3, so a missed contact ends the loop and fails the check below instead of hanging.
    for (int i = 0; i < 40 && scores.empty(); ++i) {
        pet->GetComponent<Rigidbody>()->MovePosition(pet->GetTransform().Position() + glm::vec3(0, 0, 0.1f));
        Step();
    }
    // ASSERT because the next lines read scores[0].
    ASSERT_EQ(scores.size(), 1u) << "the pet reached the vase";
    EXPECT_EQ(scores[0].name, "Vase");
    EXPECT_EQ(scores[0].points, 10);
    EXPECT_EQ(thuds, 1);
    auto* knock = vase->GetComponent<ItemCollision>();
    EXPECT_TRUE(knock->Collided);
    Rigidbody* rb = vase->GetComponent<Rigidbody>();
    Step();
    EXPECT_GT(rb->Velocity().y, 1.0f) << "thrown up by UpForce";
    // Two more seconds give the thrown vase time for further contacts; none of them may score.
    Seconds(2.0f);
    EXPECT_EQ(scores.size(), 1u);
}

// One row of the knock filter: who touches the vase, and the total scores and thuds expected after
// three identical touches. The name becomes part of the test's name, so it must be unique and made
// of letters, digits or underscores.
struct KnockCase {
    const char* name;
    const char* otherName;
    const char* otherTag;
    bool glass;
    int scores;
    int thuds;
};

// The stage is already a test fixture, so only the parameter interface is added to it.
class InteractionKnockFilter : public InteractionStage, public ::testing::WithParamInterface<KnockCase> {};

TEST_P(InteractionKnockFilter, WhoCountsAsAKnock) {
    const KnockCase& c = GetParam();
    GameObject* vase = Knockable("Vase");
    auto* knock = vase->GetComponent<ItemCollision>();
    knock->IsGlassCeramic = c.glass;
    Step();
    GameObject* other = GameObject::Create(c.otherName);
    other->SetTag(c.otherTag);
    // A hand-made contact with just the other object filled in, so the result depends on name, tag
    // and the glass setting, not on physics.
    Collision hit;
    hit.gameObject = other;
    // Three touches with an expected count of at most one: repeats must add neither score nor
    // thud.
    for (int i = 0; i < 3; ++i) knock->OnCollisionEnter(hit);
    EXPECT_EQ(int(scores.size()), c.scores);
    EXPECT_EQ(thuds, c.thuds);
    // Collided follows the score, not the thud: the glass row makes no sound and is still marked.
    EXPECT_EQ(knock->Collided, c.scores > 0);
}

// The Player tag is not enough, as the row for Dog2 shows, while vehicles and collide objects
// count by tag whatever they are called. The floor must not count, since the vase rests on it from
// the start. Glass scores as usual but plays no thud.
INSTANTIATE_TEST_SUITE_P(InteractionKnocks, InteractionKnockFilter,
                         ::testing::Values(KnockCase{"Pet", "CharController", "Player", false, 1, 1},
                                           KnockCase{"PlayerTaggedStranger", "Dog2", "Player", false, 0, 0},
                                           KnockCase{"Car", "Car", "DriveObject", false, 1, 1},
                                           KnockCase{"Truck", "Truck", "DriveToObject", false, 1, 1},
                                           KnockCase{"Ball", "Ball", "CollideObject", false, 1, 1},
                                           KnockCase{"Floor", "Floor", "Floor", false, 0, 0},
                                           KnockCase{"GlassHasNoThud", "CharController", "Player", true, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pet knocking `vase` `times` times.
void Knock(GameObject* vase, int times) {
    // Reuses the pet if the test has one. Otherwise a bare object is made without setting a tag,
    // and the knock still counts: the name CharController alone marks the pet.
    GameObject* pet = GameObject::Find("CharController");
    if (!pet) pet = GameObject::Create("CharController");
    Collision hit;
    hit.gameObject = pet;
    for (int i = 0; i < times; ++i) vase->GetComponent<ItemCollision>()->OnCollisionEnter(hit);
}

// Two reactions with different rules hang on the same knock: the emote goes with the first knock
// and to one receiver, the achievement handler fires on every knock, including those that no
// longer score.
TEST_F(InteractionKinds, AKnockSetsOffTheFirstEmoteReceiverOnceAndTheAchievementHandlerEveryTime) {
    // Achievements are stored in the prefs, so they are cleared before the test and again at its
    // end to keep runs independent.
    Prefs::DeleteAll();
    auto* catalogue = GameObject::Create("Catalogue")->AddComponent<LeaderboardServices>();
    GameObject* vase = Knockable("Vase");
    auto* gone = vase->AddComponent<EmoteProbe>();
    auto* first = vase->AddComponent<EmoteProbe>();
    auto* second = vase->AddComponent<EmoteProbe>();
    auto* handler = vase->AddComponent<AchievementHandler>();
    handler->AchivementName = "achievementKnockOver10Vases";
    Step();
    // No frame runs between this and the checks, and gone is still read after the knocks. Keep the
    // Step below them, as the pointer must not be used once the removal is carried out.
    Destroy(gone);
    Knock(vase, 3);
    EXPECT_EQ(gone->emotes, 0) << "a removed receiver is passed over";
    EXPECT_EQ(first->emotes, 1) << "the first knock only";
    EXPECT_EQ(second->emotes, 0) << "the first live receiver only";
    // Three knocks, three counts, although score and emote came once.
    EXPECT_EQ(catalogue->AchivementCount["achievementKnockOver10Vases"], 3) << "every knock fires the handler";
    Step();

    // A score record fires the handler with its first score only.
    GameObject* tv = Volume("Tv", "HitObject", {0, 0, 0});
    ItemInteract* item = Item(tv, "TV", 5);
    tv->AddComponent<AchievementHandler>()->AchivementName = "achievementBreakTheTv";
    // Scored twice, but only the first record reaches the handler; that is the one extra call in
    // the total below.
    item->HandleInteractionScore();
    item->HandleInteractionScore();
    // The stored key is the achievement name with zelmo_ in front.
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementBreakTheTv"));
    // Three from the vase's knocks and one from the TV's first score.
    EXPECT_EQ(log.Count("HandleAchivement"), 4);
    Prefs::DeleteAll();
}

// An exception from a receiver must not cut the knock short: score, thud, the Collided mark and
// the achievement handler are all still due.
TEST_F(InteractionKinds, AFailingEmoteReceiverIsLoggedAndTheKnockGoesOn) {
    GameObject* vase = Knockable("Vase");
    vase->AddComponent<EmoteProbe>()->fail = true;
    vase->AddComponent<AchievementHandler>();
    Step();
    Knock(vase, 1);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "no face to pull"));
    EXPECT_TRUE(vase->GetComponent<ItemCollision>()->Collided);
    EXPECT_EQ(scores.size(), 1u);
    EXPECT_EQ(thuds, 1);
    EXPECT_EQ(log.Count("HandleAchivement"), 1) << "the handler still fires";
}

// Follows one push along its timeline: force and follow-on at once, then the enabled objects, the
// freeze and finally the removal of the component.
TEST_F(InteractionKinds, PushAddsTheLocalForceEnablesFreezesAndRetires) {
    GameObject* tv = GameObject::Create("TV");
    tv->SetTag("HitObject");
    tv->GetTransform().SetEulerAngles({0, 90, 0});  // local +z is world +x
    tv->AddComponent<BoxCollider>();
    auto* rb = tv->AddComponent<Rigidbody>();
    // The push itself must release the body, otherwise the force would have no effect; this is
    // checked after the first step.
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    rb->SetMass(2.0f);
    GameObject* sparks = GameObject::Create("Sparks");
    sparks->SetActive(false);
    auto* push = tv->AddComponent<PushInteraction>();
    push->PushDirection = {0, 0, 100};
    push->EnableObjectAfterPush = {sparks};
    push->EnableDelay = 1.0f;
    push->FreezeAfterSeconds = 2.0f;
    GameObject* next = GameObject::Create("Next");
    auto* probe = next->AddComponent<ProbeInteraction>();
    push->FollowOnInteraction = probe;
    Step();
    push->HandleInteraction();
    EXPECT_EQ(probe->runs, 1) << "the follow-on runs at once";
    Step();
    EXPECT_FALSE(rb->IsKinematic());
    glm::vec3 v = rb->Velocity();
    // 100 × 0.02 / 2 = 1 m/s along world x. Had the force been taken in world space, that speed
    // would be on z, which the next line rules out.
    EXPECT_NEAR(v.x, 100.0f * 0.02f / 2.0f, 0.02f) << "a force for one step: F dt / m";
    EXPECT_NEAR(v.z, 0.0f, 0.02f);
    // Counting the single step above, the checks fall at 0.92 s and 1.12 s, either side of
    // EnableDelay.
    Seconds(0.9f);
    EXPECT_FALSE(sparks->ActiveSelf());
    Seconds(0.2f);
    EXPECT_TRUE(sparks->ActiveSelf());
    // Now at 2.12 s, just past FreezeAfterSeconds.
    Seconds(1.0f);
    EXPECT_TRUE(log.Contains("FreezePositionRotation"));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_TRUE(rb->PositionFrozen(axis));
        EXPECT_TRUE(rb->RotationFrozen(axis));
    }
    // Now at 19.12 s and then 20.12 s. The component outlives both of its delays and goes at a
    // fixed 20 s.
    Seconds(17.0f);
    EXPECT_NE(tv->GetComponent<PushInteraction>(), nullptr);
    Seconds(1.0f);
    EXPECT_EQ(tv->GetComponent<PushInteraction>(), nullptr) << "removed 20 s after the push";
}

// The puppy reacts to the pet entering, staying in and leaving its trigger volume; each move of
// the pet is followed by one step so that physics can report it.
TEST_F(InteractionKinds, PuppyWakesWatchesBarksAndSleepsAgain) {
    MakePet();
    GameObject* puppy = Volume("Puppy", "Untagged", {0, 0, 0});
    // Wider than the usual 2 m volume: it reaches 3 m to each side, so the pet can stand at (2, 0,
    // 0) and (0, 0, 2) inside it, with a clear direction to face.
    puppy->GetComponent<BoxCollider>()->SetSize({6, 2, 6});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->parameters.push_back({"IsSleeping", AnimatorParameterType::Bool, 0});
    ctrl->parameters.push_back({"trigger_sleep", AnimatorParameterType::Trigger, 0});
    ctrl->states.push_back(AnimatorState{});
    ctrl->states.back().name = "Sleep";
    auto* anim = puppy->AddComponent<Animator>();
    anim->SetController(ControllerPtr(ctrl));
    auto* bark = puppy->AddComponent<AudioSource>();
    puppy->AddComponent<PuppyFriend>();
    Step();
    EXPECT_TRUE(anim->GetBool("IsSleeping"));
    MovePetTo({2, 0, 0});
    Step();
    EXPECT_FALSE(anim->GetBool("IsSleeping"));
    // The bark is switched through PlayOnAwake, so that flag is what tells a woken puppy from a
    // sleeping one.
    EXPECT_TRUE(bark->PlayOnAwake());
    glm::vec3 f = puppy->GetTransform().Forward();
    EXPECT_NEAR(f.x, 1.0f, 1e-3f) << "faces the pet at its own height";
    // Without a catalogue the achievement is skipped with a log line, and the puppy still wakes
    // and turns.
    EXPECT_TRUE(log.Contains("PuppyFriend: no achievement catalogue for achievementAnnoyTheDog"));
    MovePetTo({0, 0, 2});
    Step();
    f = puppy->GetTransform().Forward();
    EXPECT_NEAR(f.z, 1.0f, 1e-3f) << "keeps watching while the pet stays";
    MovePetTo(kAway);
    Step();
    EXPECT_TRUE(anim->GetBool("IsSleeping"));
    EXPECT_TRUE(anim->GetBool("trigger_sleep"));
    EXPECT_FALSE(bark->PlayOnAwake());

    // With a catalogue in the place the puppy's achievement is stored.
    Prefs::DeleteAll();
    // Added after the first visit had found none. The second visit stores the achievement, so the
    // earlier miss is not final.
    GameObject::Create("Catalogue")->AddComponent<LeaderboardServices>();
    Step();
    MovePetTo({2, 0, 0});
    Step();
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementAnnoyTheDog"));
    Prefs::DeleteAll();
}

TEST_F(InteractionKinds, SettingsReadFromSceneJsonAndBadValuesRefusedWithTheirPath) {
    const char* good = R"({"objects": [
      {"name": "Pet", "components": [{"type": "HandleObjectAction", "NumSecSleep": 2.5, "NumSecBuildTimeDefault": 9}]},
      {"name": "Tv", "tag": "HitObject", "components": [
        {"type": "ItemInteract", "ItemName": "TV", "ItemName_CN": "电视", "CollisionScore": 20, "InteractionGroup": "tv"},
        {"type": "PushInteraction", "PushDirection": [0, 0, 50], "FreezeAfterSeconds": 3,
         "InteractionAudio": "Sounds/Thump", "AudioVolume": 0.8, "FollowOnInteraction": {"ref": "Bell", "type": "SimpleInteraction"}}]},
      {"name": "Bell", "components": [{"type": "SimpleInteraction"}, {"type": "ColliderInteractionTrigger", "GiveScore": false}]},
      {"name": "Vase", "components": [{"type": "ItemCollision", "ItemName": "Vase", "IsGlassCeramic": true, "UpForce": 3}]},
      {"name": "Star", "components": [{"type": "Bounce", "Scale": 1.2, "Time": 0.3, "BounceOnStart": false}]}
    ]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(good, "scenes/InterTest.json", roots, errors))
        << (errors.empty() ? "" : errors[0]);
    // The reader leaves the objects with the caller; GameObject::Find needs them in the active
    // scene, which takes them over here.
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    auto* hoa = GameObject::Find("Pet")->GetComponent<HandleObjectAction>();
    EXPECT_FLOAT_EQ(hoa->NumSecSleep, 2.5f);
    EXPECT_FLOAT_EQ(hoa->NumSecHit, 4.0f) << "defaults stay";
    auto* item = GameObject::Find("Tv")->GetComponent<ItemInteract>();
    EXPECT_EQ(item->ItemName_CN, "电视");
    EXPECT_EQ(item->InteractionGroup, "tv");
    auto* push = GameObject::Find("Tv")->GetComponent<PushInteraction>();
    EXPECT_FLOAT_EQ(push->PushDirection.z, 50.0f);
    EXPECT_FLOAT_EQ(push->AudioVolume, 0.8f);
    // Bell stands after Tv in the text, so a reference may point forward to an object that is read
    // later.
    EXPECT_EQ(push->FollowOnInteraction.Get(), GameObject::Find("Bell")->GetComponent<SimpleInteraction>());
    EXPECT_FALSE(GameObject::Find("Bell")->GetComponent<ColliderInteractionTrigger>()->GiveScore);
    EXPECT_FLOAT_EQ(GameObject::Find("Vase")->GetComponent<ItemCollision>()->UpForce, 3.0f);
    EXPECT_FALSE(GameObject::Find("Star")->GetComponent<Bounce>()->BounceOnStart);
    // The base type is registered but marked abstract: it serves for IsA checks, and the third
    // object below shows that a scene cannot use it as a component.
    EXPECT_EQ(TypeRegistry::Find("Interaction")->isAbstract, true);
    EXPECT_TRUE(TypeRegistry::Find("PushInteraction")->IsA("Interaction"));

    // Three objects with one fault each. All three must be reported from a single read, so the
    // reader may not stop at the first.
    const char* bad = R"({"objects": [
      {"name": "Tv", "components": [{"type": "ItemInteract", "CollisionScore": "lots"}]},
      {"name": "Pet", "components": [{"type": "HandleObjectAction", "NumSecSleep": [1, 2]}]},
      {"name": "Abstract", "components": [{"type": "Interaction"}]}
    ]})";
    // Both lists are reused. After the move above roots still holds three or more empty pointers,
    // which would spoil the check that a failed read returns nothing.
    roots.clear();
    errors.clear();
    EXPECT_FALSE(SceneFile::ReadScene(bad, "scenes/Bad.json", roots, errors));
    EXPECT_TRUE(roots.empty());
    // True if at least one message contains the given text, whichever message that is.
    auto mentions = [&](const std::string& part) {
        for (auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(mentions("/objects/0/components/0/CollisionScore"));
    EXPECT_TRUE(mentions("/objects/1/components/0/NumSecSleep"));
    EXPECT_TRUE(mentions("/objects/2/components/0")) << "an abstract type cannot be added";
}

}  // namespace
}  // namespace tw::game::test
