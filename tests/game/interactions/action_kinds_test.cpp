// The action kinds table as the rest of the game sees it: every row's tag registered
// under its static's name with its value, every lock setting a scene setting that sets
// its kind's lock, every row's pet action played by a press at its tag and reaching the
// driver method of that name; and the lock an interaction of the object imposes on the
// kinds that ask for one.
#include "game/interactions/action_kinds.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "game/control/pet_animation_driver.h"
#include "interaction_stage.h"

namespace tw::game::test {

// An interaction kind for tests that imposes a control lock for objects of one tag.
class LockingProbe : public Interaction {
    TW_TYPE(LockingProbe, Interaction)
public:
    // The one tag this probe answers for; a test sets it, with the seconds and precedence, before
    // the press.
    std::string forTag;
    float seconds = 0.0f;
    int precedence = 0;
    void HandleInteraction() override {}
    std::optional<ActionButtonLock> ActionButtonLockFor(std::string_view tag) const override {
        // No value means no offer, which leaves the kind's own default lock in force. That differs
        // from an offer of 0 seconds.
        if (tag != forTag) return std::nullopt;
        return ActionButtonLock{seconds, precedence};
    }
};

TW_REGISTER(LockingProbe) {}

namespace {

// The lookup is dereferenced unchecked, so the type must be registered before a test calls this.
const TypeInfo& ActionType() { return *TypeRegistry::Find("HandleObjectAction"); }

TEST(ActionKinds, RowsAreWholeAndDistinct) {
    EXPECT_TRUE(action_kinds_detail::RowsAreWhole());
    EXPECT_TRUE(action_kinds_detail::Distinct());
}

TEST(ActionKindTable, EveryTagIsRegisteredUnderItsStaticsNameWithItsValue) {
    // Tags are statics that can change at run time. The reset puts the registered values back, so
    // the comparison with the table does not depend on which test ran before.
    World::Reset();
    size_t statics = 0;
    for (const FieldInfo& f : ActionType().fields) statics += f.isStatic ? 1 : 0;
    // Equal counts, together with the lookup of each row's name below, make the match work in both
    // directions: a static without a row fails here, a row without a static fails in the loop.
    EXPECT_EQ(statics, kActionKinds.size()) << "every registered tag static has its row";
    for (const ActionKind& k : kActionKinds) {
        const FieldInfo* f = ActionType().FindField(k.staticName);
        ASSERT_NE(f, nullptr) << k.staticName;
        EXPECT_TRUE(f->isStatic) << k.staticName;
        // A static belongs to no instance, so it is read without an object.
        EXPECT_EQ(f->toJson(nullptr), Json(k.value)) << k.staticName;
        // The row holds a pointer to the live static and, apart from it, the registered value;
        // they agree only while nobody has changed the tag.
        EXPECT_EQ(*k.tag, k.value);
        EXPECT_TRUE(HandleObjectAction::IsActionTag(k.value)) << k.value;
        // Compares addresses: the lookup must return the table's own row, not an equal one
        // elsewhere.
        EXPECT_EQ(FindActionKind(k.value), &k);
    }
    EXPECT_FALSE(HandleObjectAction::IsActionTag("Untagged"));
    EXPECT_FALSE(HandleObjectAction::IsActionTag(""));
}

TEST(ActionKindTable, ATagChangedAtRunTimeCountsUntilTheWorldResets) {
    World::Reset();
    // The tag check goes by the live static, not by the value in the table. So the new name counts
    // at once and the old one stops counting, until the reset restores it.
    HandleObjectAction::SleepTag = "NapObject";
    EXPECT_TRUE(HandleObjectAction::IsActionTag("NapObject"));
    EXPECT_FALSE(HandleObjectAction::IsActionTag("SleepObject"));
    World::Reset();
    EXPECT_EQ(HandleObjectAction::SleepTag, "SleepObject");
    EXPECT_FALSE(HandleObjectAction::IsActionTag("NapObject"));
}

TEST(ActionKindTable, EveryLockSettingIsASceneSettingOfItsOwn) {
    size_t settings = 0;
    for (const ActionKind& k : kActionKinds) {
        // Rows whose lock has another source name no scene setting to look up.
        if (k.lock.source != ActionLock::FromSetting) continue;
        ++settings;
        const FieldInfo* f = ActionType().FindField(k.lock.settingName);
        ASSERT_NE(f, nullptr) << k.lock.settingName;
        EXPECT_FALSE(f->isStatic) << k.lock.settingName;
        EXPECT_EQ(f->kind, FieldInfo::Setting) << k.lock.settingName;
    }
    // Matches the eight rows of the LockSettings list below. A new kind locked by a setting needs
    // both this number and a row there.
    EXPECT_EQ(settings, 8u);
}

struct DriverCase {
    const char* tag;
    const char* trigger;  // the animator trigger the driver sets; nullptr: a jump instead
};

class PetActionOnTheDriver : public InteractionStage, public ::testing::WithParamInterface<DriverCase> {};

TEST_P(PetActionOnTheDriver, APressReachesTheDriverMethodOfItsAction) {
    const DriverCase& c = GetParam();
    const char* triggers[] = {"trigger_scratch", "trigger_eat", "trigger_sleep", "trigger_punch"};
    PetNextTo("Thing", c.tag);
    GameObject* model = GameObject::Create("Sammy", &pet->GetTransform());
    auto ctrl = std::make_shared<AnimatorController>();
    // The controller declares all four triggers, so a wrong driver method shows up as the wrong
    // trigger set and not just as a missing one.
    for (const char* t : triggers) ctrl->parameters.push_back({t, AnimatorParameterType::Trigger, 0});
    ctrl->states.push_back(AnimatorState{});
    ctrl->states.back().name = "Idle";
    auto* anim = model->AddComponent<Animator>();
    anim->SetController(ControllerPtr(ctrl));
    pet->AddComponent<PetAnimationDriver>();
    // The driver is added after the model and its animator, and gets one frame to start before the
    // press.
    Step();
    action->HandleAction();
    // At most one trigger may be set. For a jump the null trigger cuts the comparison short, so
    // each of the four is expected to be off and no string is built from null.
    for (const char* t : triggers) EXPECT_EQ(anim->GetBool(t), c.trigger && std::string(c.trigger) == t) << t;
    EXPECT_EQ(log.Contains("PetAnimationDriver JumpAt"), c.trigger == nullptr) << "a jump, tried without a body";
}

// Four tags end in an animator trigger, while switching on and jumping at both end in the driver's
// jump.
INSTANTIATE_TEST_SUITE_P(PetActions, PetActionOnTheDriver,
                         ::testing::Values(DriverCase{"ScratchObject", "trigger_scratch"},
                                           DriverCase{"EatDrinkObject", "trigger_eat"},
                                           DriverCase{"SleepObject", "trigger_sleep"},
                                           DriverCase{"HitWithPawObject", "trigger_punch"},
                                           DriverCase{"SwitchOnObject", nullptr}, DriverCase{"JumpAtObject", nullptr}),
                         [](const auto& info) { return std::string(info.param.tag); });

// One press at an object of each row's tag.
class ActionKindPress : public InteractionStage, public ::testing::WithParamInterface<size_t> {};

TEST_P(ActionKindPress, PlaysTheRowsPetActionOrNone) {
    // The parameter is an index into the table, so a new row is tested without a change here.
    const ActionKind& k = kActionKinds[GetParam()];
    PetNextTo("Thing", k.value);
    ASSERT_TRUE(button) << "an action tag shows the button";

    // No driver and no hook: the press says which action found no driver.
    action->HandleAction();
    // For a row without a pet action the text searched for ends after "for ", so it matches a
    // complaint about any action, and none may appear.
    EXPECT_EQ(log.Contains(std::string("no pet animation driver for ") + (k.pet.name ? k.pet.name : "")),
              k.pet.name != nullptr);

    std::vector<std::string> played;
    // The hook stands in for the driver and records what it is asked to play. It is set only now,
    // because the press above had to find neither driver nor hook.
    PetLink::Act = [&](const PetAction& a, GameObject* target, float jumpSpeed) {
        played.push_back(a.name);
        EXPECT_EQ(target->Name(), "Thing");
        EXPECT_FLOAT_EQ(jumpSpeed, HandleObjectAction::kActionJumpSpeed);
    };
    action->HandleAction();
    // The whole list is compared, so one press must play the action exactly once.
    if (k.pet.name)
        EXPECT_EQ(played, std::vector<std::string>{k.pet.name});
    else
        EXPECT_TRUE(played.empty());
}

INSTANTIATE_TEST_SUITE_P(ActionKinds, ActionKindPress, ::testing::Range(size_t(0), kActionKinds.size()),
                         [](const auto& info) { return std::string(kActionKinds[info.param].staticName); });

// The stage with a timed press.
class LockStage : public InteractionStage {
protected:
    // Presses at the object in reach; seconds until the controls came back, 0 when they
    // never locked.
    float PressAndTimeTheLock() {
        action->HandleAction();
        bool locked = false;
        // 1500 frames of 0.02 s are a limit of 30 s, well above the longest time expected in the
        // offers below. An object that never locks uses up the whole limit.
        for (int frame = 1; frame <= 1500; ++frame) {
            Step();
            // The lock may begin a frame or more after the press, so an unlocked frame ends the
            // wait only once a locked one was seen. The result counts from the press: release on
            // frame 30 gives 0.6 s.
            if (Locked())
                locked = true;
            else if (locked)
                return float(frame) * 0.02f;
        }
        // A lock that never ends gives -1, which no expected time can match within the tolerance,
        // not even the 0 for no lock.
        return locked ? -1.0f : 0.0f;
    }
};

struct SettingCase {
    const char* tag;
    const char* setting;                // the scene setting that holds its lock time
    float HandleObjectAction::*member;  // and the member of that name
};

class SettingLock : public LockStage, public ::testing::WithParamInterface<SettingCase> {};

// Checks the link between setting and member both ways, then the lock itself: first written
// through the member and read as a setting, then written as a setting and read through the member.
TEST_P(SettingLock, TheSettingOfTheKindsNameSetsItsLock) {
    const SettingCase& c = GetParam();
    PetNextTo("Thing", c.tag);
    const FieldInfo* f = ActionType().FindField(c.setting);
    ASSERT_NE(f, nullptr);
    action->*c.member = 0.6f;
    // The expected value is built from a float as well. A double 0.6 would differ in its last
    // digits and fail this exact comparison.
    EXPECT_EQ(f->toJson(action), Json(0.6f)) << "the scene setting is the member of its name";
    // A lock ends on a frame boundary, so 0.03 s allows for one and a half frames of 0.02 s.
    EXPECT_NEAR(PressAndTimeTheLock(), 0.6f, 0.03f);

    std::string err;
    ASSERT_TRUE(f->fromJson(action, Json(1.2), nullptr, err)) << err;
    EXPECT_FLOAT_EQ(action->*c.member, 1.2f);
    // The second press is at the same object, so the first lock must have ended fully and the new
    // time must count without a restart.
    EXPECT_NEAR(PressAndTimeTheLock(), 1.2f, 0.03f);
}

using H = HandleObjectAction;
// Each row pairs the setting's registered name with the member it should reach; swapping two
// members would show as the wrong lock time or JSON value.
INSTANTIATE_TEST_SUITE_P(LockSettings, SettingLock,
                         ::testing::Values(SettingCase{"ScratchObject", "NumSecsDelayScratch", &H::NumSecsDelayScratch},
                                           SettingCase{"EatDrinkObject", "NumSecsDelayEat", &H::NumSecsDelayEat},
                                           SettingCase{"SleepObject", "NumSecSleep", &H::NumSecSleep},
                                           SettingCase{"SwitchOnObject", "NumSecSwitchOn", &H::NumSecSwitchOn},
                                           SettingCase{"HitWithPawObject", "NumSecHit", &H::NumSecHit},
                                           SettingCase{"JumpAtObject", "NumSecJump", &H::NumSecJump},
                                           SettingCase{"WaitTimeObject", "NumSecWaitTimeDetault",
                                                       &H::NumSecWaitTimeDetault},
                                           SettingCase{"BuildObject", "NumSecBuildTimeDefault",
                                                       &H::NumSecBuildTimeDefault}),
                         [](const auto& info) { return std::string(info.param.tag); });

struct Offer {
    const char* forTag;
    float seconds;
    int precedence;
};

struct InteractionLockCase {
    const char* name;
    const char* tag;
    std::vector<Offer> offers;  // locking interactions on the object, in component order
    float seconds;              // the controls return this long after the press; 0: no lock
};

class InteractionImposedLock : public LockStage, public ::testing::WithParamInterface<InteractionLockCase> {};

TEST_P(InteractionImposedLock, LocksForWhatTheWinningInteractionImposes) {
    const InteractionLockCase& c = GetParam();
    GameObject* thing = PetNextTo("Thing", c.tag);
    // The probes are added in the listed order, which is what decides a tie.
    for (const Offer& o : c.offers) {
        auto* probe = thing->AddComponent<LockingProbe>();
        probe->forTag = o.forTag;
        probe->seconds = o.seconds;
        probe->precedence = o.precedence;
    }
    ASSERT_TRUE(button);
    EXPECT_NEAR(PressAndTimeTheLock(), c.seconds, 0.03f);
}

// Precedence comes before order and length: 6 s at precedence 0 loses to 2 s at precedence 1,
// though it stands first. At equal precedence the first offer wins, so 2 s beats the 6 s after it.
// Sleeping takes its lock from a setting and stays at 4 s despite an offer of 2 s, and a kind
// without a lock gains none from an offer.
INSTANTIATE_TEST_SUITE_P(
    InteractionLocks, InteractionImposedLock,
    ::testing::Values(InteractionLockCase{"RideLastsAsTheRideSays", "RideObject", {{"RideObject", 3.0f, 0}}, 3.0f},
                      InteractionLockCase{"ClimbLastsAsTheClimbSays", "ClimbObject", {{"ClimbObject", 1.5f, 0}}, 1.5f},
                      InteractionLockCase{"HigherPrecedenceWinsWhereverItStands",
                                          "RideObject",
                                          {{"RideObject", 6.0f, 0}, {"RideObject", 2.0f, 1}},
                                          2.0f},
                      InteractionLockCase{
                          "FirstWinsATie", "RideObject", {{"RideObject", 2.0f, 0}, {"RideObject", 6.0f, 0}}, 2.0f},
                      InteractionLockCase{"AnOfferForAnotherTagLeavesTheRideDefault",
                                          "RideObject",
                                          {{"ClimbObject", 3.0f, 0}},
                                          HandleObjectAction::kRideTimeDefault},
                      InteractionLockCase{
                          "NoOfferLeavesTheClimbDefault", "ClimbObject", {}, HandleObjectAction::kClimbTimeDefault},
                      InteractionLockCase{
                          "SettingKindsKeepTheirSetting", "SleepObject", {{"SleepObject", 2.0f, 0}}, 4.0f},
                      InteractionLockCase{"KindsWithoutLockStayUnlocked", "HitObject", {{"HitObject", 2.0f, 0}}, 0.0f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tw::game::test
