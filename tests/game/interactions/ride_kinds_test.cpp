// Rides and drives on scenes built in code: a ride through the action button, the shake
// that dies away, the path twin, drives with the joystick (speed limits, scripts, walls,
// knocks, the stop button, disembark strips), the drive to a goal, and the mended faults:
// re-triggering, disembarking without a drive, getting out inside the vehicle, missing
// parts and a seat removed under the pet.
#include "game/interactions/ride_kinds.h"
#include "engine/anim/animation.h"
#include "engine/anim/path_follower.h"
#include "engine/audio/audio_source.h"
#include "engine/math/quat.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/characters/spline_animator.h"
#include "game/interactions/item_kinds.h"
#include "interaction_stage.h"

namespace tw::game::test {
namespace {

// The shared stage for rides and drives. Its known starting state, the pet's parent and the
// joystick's transforms and speeds, is what the tests compare with after a ride or drive has
// ended.
class Rides : public InteractionStage {
protected:
    // The pet under a kit root, as places have it, on a floor, with a camera rig.
    void SetUp() override {
        InteractionStage::SetUp();
        MakePet();
        MakeLivePet();
        kit = GameObject::Create("PlaceKit");
        // A parent other than the root makes the return visible: a ride that merely detached the
        // pet would leave it without the kit.
        pet->GetTransform().SetParent(&kit->GetTransform(), true);
        Floor();
        CameraRig();
        joystick->SetTurnTransform(&pet->GetTransform());
        joystick->SetMoveTransform(&pet->GetTransform());
        // The first number is the turn speed and the second the move speed; the limits of a drive
        // act on them separately.
        joystick->SetSpeed({120.0f, 6.0f});
    }
    // An exercise bike at the origin: "RideObject" volume, a frame and a seat.
    RideObjectInteraction* Bike(float seconds) {
        bike = Volume("Bike", "RideObject", {0, 0, 0});
        // The volume reaches 1.2 to each side, so a pet at (0.6, 0, -0.8) stands inside it and
        // still clear of the frame, which is only 0.2 wide on each side.
        bike->GetComponent<BoxCollider>()->SetSize({2.4f, 4, 2.4f});
        GameObject* frame = GameObject::Create("Frame", &bike->GetTransform());
        frame->GetTransform().SetLocalPosition({0, 0.5f, 0});
        frame->AddComponent<BoxCollider>()->SetSize({0.4f, 1, 1.2f});
        seat = GameObject::Create("Seat", &bike->GetTransform());
        seat->GetTransform().SetLocalPosition({0, 1.0f, -0.3f});
        auto* ride = bike->AddComponent<RideObjectInteraction>();
        ride->RideOnPoint = seat;
        ride->InteractTime = seconds;
        return ride;
    }
    // A truck: a dynamic body (upright) with a hull and a seat, tagged "DriveObject".
    DriveObjectInteraction* Truck(glm::vec3 at) {
        truck = GameObject::Create("Truck");
        truck->SetTag("DriveObject");
        truck->GetTransform().SetPosition(at);
        // Two boxes on one body: the solid hull meets walls and items, while the wider trigger
        // volume lets the pet get in from beside the hull.
        auto* hull = truck->AddComponent<BoxCollider>();
        hull->SetSize({1.6f, 1.0f, 2.6f});
        hull->SetCenter({0, 0.5f, 0});
        auto* volume = truck->AddComponent<BoxCollider>();
        volume->SetSize({3, 2, 4});
        volume->SetCenter({0, 1, 0});
        volume->SetTrigger(true);
        auto* rb = truck->AddComponent<Rigidbody>();
        // Parked, the body is kinematic and cannot be pushed; a drive makes it dynamic so that
        // walls can stop it, and the end of the drive must restore this.
        rb->SetKinematic(true);
        rb->SetMass(20.0f);
        // Axes 0 and 2 are pitch and roll. With both frozen the truck can only turn about its
        // upright axis.
        rb->FreezeRotation(0, true);
        rb->FreezeRotation(2, true);
        seat = GameObject::Create("DriverSeat", &truck->GetTransform());
        seat->GetTransform().SetLocalPosition({0, 1.0f, 0});
        stop = GameObject::Create("StopButton");
        stopButton = stop->AddComponent<OnScreenButton>();
        stopButton->SetMessages("Disembark", "", "");
        // Hidden at first, so that a visible stop button proves a running drive.
        stop->SetActive(false);
        auto* drive = truck->AddComponent<DriveObjectInteraction>();
        drive->RideOnPoint = seat;
        drive->DriveController = &truck->GetTransform();
        drive->ActionStopButton = stopButton;
        drive->JumpButton = jump;
        drive->PunchButton = punch;
        return drive;
    }
    void Press() { action->HandleAction(); }
    float PetDistanceTo(glm::vec3 p) const { return Vec::Distance(At(pet), p); }

    GameObject* kit = nullptr;
    GameObject* bike = nullptr;
    // Bike and Truck both set this, so after building both a test sees the seat of the later one.
    GameObject* seat = nullptr;
    GameObject* truck = nullptr;
    GameObject* stop = nullptr;
    OnScreenButton* stopButton = nullptr;
};

TEST_F(Rides, ARideThroughTheActionButtonGivesPetAndControlsBackInOneStep) {
    RideObjectInteraction* ride = Bike(8.0f);
    const glm::vec3 start{0.6f, 0.0f, -0.8f};
    MovePetTo(start);
    Seconds(0.3f);
    ASSERT_TRUE(button);
    Press();
    EXPECT_TRUE(ride->Riding());
    // No step lies between the press and these checks: the seating happens within the press
    // itself.
    EXPECT_LT(PetDistanceTo(At(seat)), 1e-4f) << "on the seat";
    EXPECT_EQ(pet->GetTransform().Parent(), &bike->GetTransform()) << "under the seat's parent";
    EXPECT_TRUE(pet->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_FALSE(shadow->ActiveSelf());
    int back = -1, free = -1;
    // 500 steps are 10 s, two more than the ride, so a late return is found and reported rather
    // than missed.
    for (int i = 1; i <= 500 && (back < 0 || free < 0); ++i) {
        Step();
        if (back < 0 && PetDistanceTo(start) < 0.05f) back = i;
        // The lock sets in about 0.1 s after the press. The first 10 steps (0.2 s) are skipped, or
        // the time before the lock would be taken for the release.
        if (free < 0 && i > 10 && !Locked()) free = i;
    }
    EXPECT_EQ(back, free) << "the pet and the controls come back in the same step";
    // The ride's 8 s are 400 steps. This also catches a pet that never returns: both counters
    // would then be -1 and equal, but -0.02 is far from 8.
    EXPECT_NEAR(back * 0.02f, 8.0f, 0.05f);
    EXPECT_EQ(pet->GetTransform().Parent(), &kit->GetTransform()) << "back under the kit: PlaceKit/CharController";
    EXPECT_FALSE(pet->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_TRUE(shadow->ActiveSelf());
    EXPECT_FALSE(ride->Riding());
}

TEST_F(Rides, ARideOfNoTimeEndsOnTheNextFrameAndTheLockWithIt) {
    // A negative time must behave like zero and not leave the pet on the seat.
    for (float seconds : {0.0f, -2.0f}) {
        SCOPED_TRACE(seconds);
        World::Reset();
        SetUp();
        RideObjectInteraction* ride = Bike(seconds);
        MovePetTo({0.6f, 0.0f, -0.8f});
        Seconds(0.3f);
        Press();
        EXPECT_TRUE(ride->Riding());
        Step(2);
        EXPECT_FALSE(ride->Riding());
        EXPECT_FALSE(Locked());
        // Long enough for a lock still pending from the press to set in; nothing would be left to
        // release it after the ride.
        Seconds(0.3f);
        EXPECT_FALSE(Locked()) << "the lock after 0.1 s was cancelled with the ride";
    }
}

TEST_F(Rides, WithoutARideKindTheLockIsFifteenSecondsAndTheTwinWinsOverTheRide) {
    // The rock has the tag but no ride component yet, so the press falls back to the lock time
    // that belongs to the tag, bracketed here at 14.9 s and 15.1 s.
    GameObject* rock = Volume("Rock", "RideObject", {0, 0, 0});
    MovePetTo({0, 0, 0});
    Seconds(0.3f);
    Press();
    Seconds(14.9f);
    EXPECT_TRUE(Locked());
    Seconds(0.2f);
    EXPECT_FALSE(Locked());
    // Both kinds now sit on one object and each offers its own lock time for the same tag, so the
    // precedence has to decide: the twin's 5 s win over the ride's 3 s.
    auto* ride = rock->AddComponent<RideObjectInteraction>();
    auto* twin = rock->AddComponent<PathSplineInteraction>();
    ride->InteractTime = 3.0f;
    twin->InteractTime = 5.0f;
    EXPECT_EQ(ride->ActionButtonLockFor("RideObject")->seconds, 3.0f);
    ASSERT_TRUE(twin->ActionButtonLockFor("RideObject"));
    EXPECT_GT(twin->ActionButtonLockFor("RideObject")->precedence, ride->ActionButtonLockFor("RideObject")->precedence);
    // A ride answers only for its own tag; for another one it offers no lock at all.
    EXPECT_FALSE(ride->ActionButtonLockFor("ClimbObject"));
}

TEST_F(Rides, AShakingRideSwingsFromItsAmplitudeToRestInFiveSecondsAndLeavesNoTween) {
    // At 8 s the ride outlasts the shake of 5 s, so the rest at the end is the shake dying away
    // and not the ride putting the bike back.
    RideObjectInteraction* ride = Bike(8.0f);
    ride->RandomShake = true;
    Step();
    // Counted before the ride, so that a loop left running afterwards shows as a difference.
    const int tweensBefore = Tween::RunningCount();
    const float a = DyingShake::Amplitude(RideCore::kShakeFactor);
    // The bounds below are fractions of this amplitude and would mean little if it were close to
    // zero.
    ASSERT_GT(a, 0.5f);
    ride->HandleInteraction();
    float first = 0.0f, late = 0.0f;
    // The largest angle over 16 steps (0.32 s) is taken, because a single sample could fall on the
    // moment when the swing passes through rest.
    for (int i = 0; i < 16; ++i) {
        Step();
        first = std::max(first, Rot::Angle(bike->GetTransform().LocalRotation(), Rot::Identity()));
    }
    EXPECT_GT(first, 0.3f * a) << "swinging about its right axis";
    EXPECT_LT(first, 1.2f * a);
    // The second window runs from about 4.3 to 4.6 s, shortly before the end of the shake; the
    // next wait takes the time past 5 s.
    Seconds(4.0f);
    for (int i = 0; i < 16; ++i) {
        Step();
        late = std::max(late, Rot::Angle(bike->GetTransform().LocalRotation(), Rot::Identity()));
    }
    EXPECT_LT(late, 0.05f * first) << "almost still near the end";
    Seconds(1.0f);
    EXPECT_LT(Rot::Angle(bike->GetTransform().LocalRotation(), Rot::Identity()), 1e-3f) << "at rest";
    EXPECT_FALSE(ride->Shaking());
    EXPECT_EQ(Tween::RunningCount(), tweensBefore) << "the loop ended with the shake";
}

TEST_F(Rides, TheRideAnimatorRunsOnlyWhileRidingAndItsTimerFollowsTheSettings) {
    RideObjectInteraction* ride = Bike(2.0f);
    Animator* pedals = TriggerAnimator(bike, {"trigger_pedal"});
    // Switched off by hand, so that the enabled state seen later can only come from the ride.
    pedals->SetEnabled(false);
    ride->AnimationTrigger = "trigger_pedal";
    auto* timer = bike->AddComponent<SplineAnimator>();
    ride->AnimateSpline = true;
    // With this off, the timer is disabled in the first step and waits for a ride.
    ride->StartWithAnimtedSpline = false;
    GameObject::Create("InteractionStarTwinkle", &bike->GetTransform());
    Step();
    EXPECT_FALSE(timer->Enabled()) << "off until a ride starts it";
    ride->HandleInteraction();
    EXPECT_TRUE(pedals->Enabled());
    EXPECT_TRUE(pedals->GetBool("trigger_pedal"));
    EXPECT_TRUE(timer->Enabled());
    // The sparkle is gone only after a step, so its absence is checked here and not directly after
    // the call.
    Step();
    EXPECT_EQ(bike->FindChildByName("InteractionStarTwinkle"), nullptr) << "the ride removes the sparkle";
    Seconds(2.1f);
    EXPECT_FALSE(pedals->Enabled());
    EXPECT_FALSE(timer->Enabled()) << "StopSplineOnFinish";
    EXPECT_EQ(bike->GetComponent<AudioSource>(), nullptr) << "the ride has no sound";
}

TEST_F(Rides, ThePathTwinSeatsThePetOnTheSeatItselfAndTravelsWithSound) {
    GameObject* boat = Volume("Boat", "RideObject", {0, 0, 0});
    auto* path = boat->AddComponent<PathFollower>();
    // At speed 2 the path of 10 units takes 5 s, longer than the ride of 2 s, so the ride and not
    // the end of the path stops the boat.
    path->SetPoints({Vec3{0, 0, 0}, Vec3{10, 0, 0}});
    path->speed = 2.0f;
    GameObject* bench = GameObject::Create("Bench", &boat->GetTransform());
    bench->GetTransform().SetLocalPosition({0, 0.5f, 0});
    GameObject::Create("InteractionStarTwinkle", &boat->GetTransform());
    auto* twin = boat->AddComponent<PathSplineInteraction>();
    twin->RideOnPoint = bench;
    twin->AnimateSpline = true;
    twin->InteractTime = 2.0f;
    twin->InteractionAudio = "Sounds/Splash";
    Step();
    EXPECT_FALSE(path->Enabled()) << "no path motion before a ride";
    twin->HandleInteraction();
    // The twin makes the seat itself the parent, whereas the ride uses the seat's parent.
    EXPECT_EQ(pet->GetTransform().Parent(), &bench->GetTransform());
    EXPECT_TRUE(path->Enabled());
    EXPECT_NE(boat->GetComponent<AudioSource>(), nullptr);
    Seconds(1.0f);
    // About 2 units should be covered after a second; 1.5 leaves room for a slow start.
    EXPECT_GT(At(pet).x, 1.5f) << "travels with the boat";
    EXPECT_NE(boat->FindChildByName("InteractionStarTwinkle"), nullptr) << "the twin keeps the sparkle";
    Seconds(1.1f);
    EXPECT_FALSE(path->Enabled());
    EXPECT_EQ(pet->GetTransform().Parent(), &kit->GetTransform());
    // The sound source needs one more step to disappear after the ride has ended.
    Step();
    EXPECT_EQ(boat->GetComponent<AudioSource>(), nullptr) << "the sound ends with the ride";
}

TEST_F(Rides, DrivingLimitsTheMoveSpeedSwitchesScriptsAndGivesEverythingBack) {
    DriveObjectInteraction* drive = Truck({0, 0, 5});
    drive->LimitSpeed = 3.0f;
    GameObject* beacon = GameObject::Create("Beacon", &truck->GetTransform());
    // A component that starts enabled. The drive switches the scripts on the listed objects, so
    // the probe must be off while the truck is parked.
    auto* spinner = beacon->AddComponent<ProbeInteraction>();
    drive->EnabledObjects = {beacon};
    GameObject* dust = GameObject::Create("Dust", &truck->GetTransform());
    drive->DriveParticles = dust;
    drive->AutoCamPoint = Point("TruckCam", {0, 3, 0});
    const glm::vec3 start{1.8f, 0.0f, 5.0f};
    // The pet's centre is 1.8 to the side and the volume ends at 1.5, so it is the pet's own width
    // that reaches in and brings up the button.
    MovePetTo(start);
    Seconds(0.3f);
    EXPECT_FALSE(spinner->Enabled()) << "off while parked";
    EXPECT_FALSE(dust->ActiveSelf());
    ASSERT_TRUE(button);
    Press();
    EXPECT_TRUE(drive->Driving());
    EXPECT_TRUE(spinner->Enabled());
    EXPECT_TRUE(dust->ActiveSelf());
    EXPECT_FALSE(jump->ActiveSelf());
    EXPECT_FALSE(punch->ActiveSelf());
    EXPECT_TRUE(stop->ActiveSelf());
    // The stop button may serve several vehicles, so the drive has to name its own truck as the
    // receiver before a tap can reach it.
    EXPECT_EQ(stopButton->Receiver(), truck);
    EXPECT_FALSE(driver->Enabled());
    // LimitSpeed lowers only the move speed, from 6 to 3; with no turn limit set the 120 stays.
    EXPECT_EQ(joystick->Speed(), glm::vec2(120.0f, 3.0f)) << "turning unchanged";
    EXPECT_EQ(joystick->MoveTransform(), &truck->GetTransform());
    EXPECT_FALSE(truck->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_EQ(CameraTarget(), &drive->AutoCamPoint->GetTransform());
    joystick->SetScriptedAxis({0, 1});
    Seconds(1.0f);
    joystick->ReleaseScripted();
    // From z 5, one second at the limited speed of 3 gives z 8; at the unlimited speed the truck
    // would be near 11.
    EXPECT_NEAR(At(truck).z, 8.0f, 0.3f) << "driven at 3 m/s";
    EXPECT_LT(Vec::Distance(At(pet), At(seat)), 0.05f) << "the pet rides along";
    EXPECT_FALSE(Locked()) << "a drive keeps the joystick working";
    stopButton->Tap();
    Step(2);
    EXPECT_FALSE(drive->Driving());
    // The truck is now about 3 m further on, so this tells the remembered place apart from a spot
    // beside the vehicle.
    EXPECT_LT(PetDistanceTo(start), 0.05f) << "out where it got in";
    EXPECT_EQ(joystick->Speed(), glm::vec2(120.0f, 6.0f));
    EXPECT_EQ(joystick->MoveTransform(), &pet->GetTransform());
    EXPECT_EQ(joystick->TurnTransform(), &pet->GetTransform());
    EXPECT_FALSE(spinner->Enabled());
    EXPECT_FALSE(dust->ActiveSelf());
    EXPECT_FALSE(stop->ActiveSelf());
    EXPECT_TRUE(jump->ActiveSelf());
    EXPECT_TRUE(driver->Enabled());
    EXPECT_TRUE(truck->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_EQ(CameraTarget(), &pet->GetTransform());
    EXPECT_EQ(pet->GetTransform().Parent(), &kit->GetTransform());
}

TEST_F(Rides, ADrivenVehicleStopsAtWallsKnocksItemsAndIsNotShovedByItsDriver) {
    DriveObjectInteraction* drive = Truck({0, 0, 0});
    GameObject* wall = Point("Wall", {0, 1, 8});
    wall->AddComponent<BoxCollider>()->SetSize({10, 2, 0.4f});
    GameObject* box = Point("Box", {0, 0.25f, 3});
    box->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.5f));
    box->AddComponent<Rigidbody>();
    auto* knock = box->AddComponent<ItemCollision>();
    knock->ItemName = "Box";
    knock->CollisionScore = 5;
    Step();
    drive->HandleInteraction();
    // The stick is idle for this second, so any push between the seated pet's collider and the
    // hull would show as drift.
    Seconds(1.0f);
    EXPECT_LT(Vec::Distance(At(truck), {0, 0, 0}), 0.05f) << "the seated pet does not shove it";
    joystick->SetScriptedAxis({0, 1});
    // 3 s at 6 m/s would be 18 m, far beyond the wall, so the truck has been pressing against it
    // for some time at the end.
    Seconds(3.0f);
    EXPECT_EQ(scores.size(), 1u) << "the vehicle knocks the box on its way";
    float z = At(truck).z;
    Seconds(1.0f);
    joystick->ReleaseScripted();
    EXPECT_NEAR(At(truck).z, z, 0.1f) << "held at the wall while the stick pushes";
    // The wall's near face is at 7.8 and the hull reaches 1.3 ahead of the centre, which puts
    // first contact at z 6.5; 0.8 is allowed for sinking in.
    EXPECT_LT(At(truck).z, 7.8f - 1.3f + 0.8f)
        << "the wall stops it (the push sinks it in a little, as it does the pet)";
    // The lower bound shows that the truck got past the box at z 3 and did not stop there.
    EXPECT_GT(At(truck).z, 5.5f);
    EXPECT_LT(Vec::Distance(At(pet), At(seat)), 0.05f);
    drive->Disembark();
}

TEST_F(Rides, DisembarkStripsPutThePetBackWhereItGotInAndRetriggersAreIgnored) {
    DriveObjectInteraction* drive = Truck({0, 0, 0});
    GameObject* strip = Volume("DisembarkStrip", "Untagged", {0, 1, 5});
    strip->GetComponent<BoxCollider>()->SetSize({6, 2, 1});
    strip->AddComponent<DisembarkCollider>();
    const glm::vec3 start{-1.8f, 0.0f, 0.0f};
    MovePetTo(start);
    Seconds(0.3f);
    Press();
    ASSERT_TRUE(drive->Driving());
    // The pet sits inside the truck's volume: the button comes back, a press does nothing.
    Seconds(0.3f);
    EXPECT_TRUE(button);
    Press();
    EXPECT_TRUE(log.Contains("DriveObjectInteraction HandleInteraction: already driving; ignored"));
    EXPECT_EQ(joystick->Speed(), glm::vec2(120.0f, 6.0f)) << "speeds not taken twice";
    joystick->SetScriptedAxis({0, 1});
    // 2 s of steps at most; the strip's near face is at z 4.5, so at 6 m/s the truck gets there
    // well before the loop runs out.
    for (int i = 0; i < 100 && drive->Driving(); ++i) Step();
    joystick->ReleaseScripted();
    EXPECT_FALSE(drive->Driving()) << "the strip ended the drive";
    // Where it got in, not where the truck stopped (give or take the one frame the stick
    // still pushes it after the strip).
    EXPECT_LT(PetDistanceTo(start), 6.0f * 0.02f + 0.01f);
    // A parked vehicle in the strip, the stop button twice: nothing happens.
    const glm::vec3 standing = At(pet);
    drive->Disembark();
    // The end of the drive hid the button, so it is shown and pointed at the truck by hand to send
    // a second stop through the button as well as the direct call above.
    stopButton->GetGameObject().SetActive(true);
    stopButton->SetReceiver(truck);
    stopButton->Tap();
    Step(2);
    EXPECT_TRUE(log.Contains("DriveObjectInteraction Disembark: no drive is running; nothing to do"));
    EXPECT_LT(PetDistanceTo(standing), 0.05f) << "the pet is not moved";
    EXPECT_EQ(joystick->Speed(), glm::vec2(120.0f, 6.0f));
    EXPECT_EQ(joystick->MoveTransform(), &pet->GetTransform());
}

TEST_F(Rides, ARideRetriggeredMidRideIsIgnoredAndARemovedSeatPutsThePetBack) {
    RideObjectInteraction* ride = Bike(8.0f);
    const glm::vec3 start{0.6f, 0.0f, -0.8f};
    MovePetTo(start);
    Seconds(0.3f);
    Press();
    // Two steps are 0.04 s, still before the lock sets in at 0.1 s, so the second press really
    // reaches the ride.
    Step(2);
    EXPECT_TRUE(button) << "the seated pet is still in the bike's volume";
    Press();  // before the lock
    EXPECT_TRUE(log.Contains("RideObjectInteraction HandleInteraction: the ride is running; ignored"));
    Seconds(8.0f);
    // Had the second press stored the pet's position again, the way back would lead to the seat.
    EXPECT_LT(PetDistanceTo(start), 0.05f) << "not put back at the seat";
    EXPECT_FALSE(Locked());

    // The ride component removed mid-ride: the pet goes back and survives.
    ride->RandomShake = true;
    MovePetTo(start);
    Seconds(0.3f);
    Press();
    // One second into a shake of 5 s, the bike is still swinging when its component is removed.
    Seconds(1.0f);
    World::Get().Destroy(ride);
    // The destruction takes effect with this step, and the component has to hand the pet back
    // while it goes; otherwise the pet would stay under the bike.
    Step();
    EXPECT_LT(PetDistanceTo(start), 0.05f);
    EXPECT_EQ(pet->GetTransform().Parent(), &kit->GetTransform());
    Seconds(1.0f);
    EXPECT_LT(Rot::Angle(bike->GetTransform().LocalRotation(), Rot::Identity()), 1e-3f) << "the shake stopped too";

    // A drive component removed mid-drive gives the controls back.
    DriveObjectInteraction* drive = Truck({0, 0, 8});
    // A limit different from 6 makes the later check meaningful: without it the move speed would
    // read 6 even if nothing were restored.
    drive->LimitSpeed = 2.0f;
    Step();
    drive->HandleInteraction();
    World::Get().Destroy(drive);
    Step();
    EXPECT_EQ(pet->GetTransform().Parent(), &kit->GetTransform());
    EXPECT_EQ(joystick->Speed().y, 6.0f);
    EXPECT_EQ(joystick->MoveTransform(), &pet->GetTransform());
}

TEST_F(Rides, MissingPartsAreLoggedOnceAndSkipped) {
    GameObject* chair = Volume("Chair", "RideObject", {0, 0, 0});
    auto* ride = chair->AddComponent<RideObjectInteraction>();
    // The cart has no parts set at all, so each missing one has to be reported by itself and the
    // drive must not begin.
    auto* drive = GameObject::Create("Cart")->AddComponent<DriveObjectInteraction>();
    auto* driveTo = GameObject::Create("Tractor")->AddComponent<DriveToObjectInteraction>();
    // The clip is named but the object has no Animation to play it, which is its own case of a
    // missing part.
    driveTo->WheelAnimation = "Wheels";
    Step();
    // Two rounds of starting and stopping: each message must still be counted once, and stopping a
    // drive that never began must change nothing.
    for (int i = 0; i < 2; ++i) {
        ride->HandleInteraction();
        drive->HandleInteraction();
        drive->Disembark();
        driveTo->HandleInteraction();
        driveTo->Disembark();
    }
    EXPECT_EQ(log.Count("Chair has no RideOnPoint"), 1);
    EXPECT_EQ(log.Count("Cart has no DriveController"), 1);
    EXPECT_EQ(log.Count("Cart has no RideOnPoint"), 1);
    EXPECT_EQ(log.Count("Tractor has no DriveController"), 1);
    EXPECT_EQ(log.Count("Tractor has no Animation with the WheelAnimation clip"), 1);
    // A start that fails halfway must not leave the pet moved to another parent or the joystick
    // bound to a vehicle.
    EXPECT_EQ(pet->GetTransform().Parent(), &kit->GetTransform());
    EXPECT_EQ(joystick->MoveTransform(), &pet->GetTransform());
}

class DriveTo : public Rides {
protected:
    // A vehicle with its goal 8 m ahead. The goal's volume is 2 deep, so its near face is 7 m from
    // the tractor's start.
    DriveToObjectInteraction* Tractor(glm::vec3 at) {
        tractor = GameObject::Create("Tractor");
        tractor->SetTag("DriveToObject");
        tractor->GetTransform().SetPosition(at);
        auto* hull = tractor->AddComponent<BoxCollider>();
        hull->SetSize({1.6f, 1.2f, 2.4f});
        hull->SetCenter({0, 0.6f, 0});
        auto* volume = tractor->AddComponent<BoxCollider>();
        volume->SetSize({3, 2, 4});
        volume->SetCenter({0, 1, 0});
        volume->SetTrigger(true);
        auto* rb = tractor->AddComponent<Rigidbody>();
        rb->SetKinematic(true);
        rb->SetMass(20.0f);
        rb->FreezeRotation(0, true);
        rb->FreezeRotation(2, true);
        wheels = tractor->AddComponent<Animation>();
        // The clip has a length but no motion; the tests read only the speed of its state.
        auto clip = std::make_shared<AnimationClip>();
        clip->length = 1.0f;
        wheels->AddClip(clip, "Wheels");
        GameObject* cab = GameObject::Create("Cab", &tractor->GetTransform());
        cab->GetTransform().SetLocalPosition({0, 0.8f, -0.2f});
        goal = Volume("ParkSpot", "Untagged", at + glm::vec3(0, 1, 8));
        goal->GetComponent<BoxCollider>()->SetSize({4, 2, 2});
        Item(goal, "Park spot", 15, "park");
        arrow = GameObject::Create("Arrow", &tractor->GetTransform());
        auto* d = tractor->AddComponent<DriveToObjectInteraction>();
        d->RideOnPoint = cab;
        d->DriveController = &tractor->GetTransform();
        d->DriveToPoint = goal;
        d->DirectionalArrow = arrow;
        d->JumpButton = jump;
        d->WheelAnimation = "Wheels";
        // Here the turn speed is limited and the move speed is not, so a drive reads (60, 6) on
        // the joystick.
        d->LimitTurnSpeed = 60.0f;
        d->MessageText = "Park it!";
        return d;
    }
    GameObject* tractor = nullptr;
    GameObject* goal = nullptr;
    GameObject* arrow = nullptr;
    Animation* wheels = nullptr;
};

TEST_F(DriveTo, ReachingTheGoalScoresItOnceRetiresTheVehicleAndLeavesThePetBesideIt) {
    Text* label = TalkText();
    DriveToObjectInteraction* d = Tractor({0, 0, 0});
    MovePetTo({1.8f, 0, 0});
    Seconds(0.3f);
    EXPECT_FALSE(arrow->ActiveSelf());
    EXPECT_FLOAT_EQ(wheels->State("Wheels").speed, 0.0f);
    ASSERT_TRUE(button);
    Press();
    EXPECT_TRUE(d->Driving());
    EXPECT_TRUE(arrow->ActiveSelf());
    EXPECT_TRUE(Shown(label));
    EXPECT_EQ(label->GetText(), "Park it!");
    EXPECT_EQ(joystick->Speed(), glm::vec2(60.0f, 6.0f));
    // Half a push first: a full one could not tell a wheel speed taken from the stick from a fixed
    // speed of 1.
    joystick->SetScriptedAxis({0, 0.5f});
    Step(3);
    EXPECT_NEAR(wheels->State("Wheels").speed, 0.5f, 1e-4f) << "the wheel clip follows the stick";
    joystick->SetScriptedAxis({0, 1});
    // The goal is at most 7 m away, a little over a second at 6 m/s, so 150 steps (3 s) leave a
    // wide margin.
    for (int i = 0; i < 150 && d->Driving(); ++i) Step();
    joystick->ReleaseScripted();
    EXPECT_FALSE(d->Driving()) << "the goal's volume ends the drive";
    EXPECT_FALSE(goal->ActiveSelf());
    EXPECT_EQ(tractor->Tag(), "Untagged");
    EXPECT_EQ(scores.size(), 1u);
    EXPECT_EQ(counted, std::vector<std::string>{"Park spot"});
    EXPECT_FLOAT_EQ(wheels->State("Wheels").speed, 0.0f);
    EXPECT_EQ(joystick->Speed(), glm::vec2(120.0f, 6.0f));
    EXPECT_EQ(pet->GetTransform().Parent(), &kit->GetTransform());
    // Outside the tractor's hull, on the ground next to it, and not flung.
    glm::vec3 p = At(pet);
    glm::vec3 t = At(tractor);
    // Half the hull's width is 0.8 and a further 0.35 makes room for the pet itself, so it must
    // stand at least 1.15 from the centre line.
    EXPECT_GT(std::abs(p.x - t.x), 0.8f + 0.35f) << "beside the hull";
    EXPECT_LT(Vec::Distance(glm::vec3(p.x, 0, p.z), glm::vec3(t.x, 0, t.z)), 3.0f);
    // A pet set down overlapping the hull would be pushed out by the physics in this second, which
    // the speed, the height and the distance moved would reveal.
    Seconds(1.0f);
    EXPECT_LT(pet->GetComponent<Rigidbody>()->Velocity().y, 0.5f);
    EXPECT_NEAR(At(pet).y, 0.0f, 0.1f) << "standing on the floor";
    glm::vec3 q = At(pet);
    EXPECT_LT(Vec::Distance(p, q), 0.3f) << "not flung";
    // Retired: no button any more, and a second goal entry does nothing.
    Seconds(5.0f);
    // The same 1.8 to the side that brought up the button at the start; now the tag is gone and no
    // button may appear.
    MovePetTo(At(tractor) + glm::vec3(1.8f, 0, 0));
    Seconds(0.3f);
    EXPECT_FALSE(button);
}

TEST_F(DriveTo, ReturningTheVehicleLeavesThePetAtItsStartAndTheStopButtonEndsWithoutTheGoal) {
    DriveToObjectInteraction* d = Tractor({0, 0, 0});
    d->ReturnDriveObjectToPosition = true;
    // Taken before the drive starts, as the number of listeners that must be left when it is over.
    const size_t listeners = OnScreenJoystick::OnMove().Count();
    d->ActionStopButton = GameObject::Create("StopButton")->AddComponent<OnScreenButton>();
    d->ActionStopButton->GetGameObject().SetActive(false);
    Step();
    d->HandleInteraction();
    EXPECT_TRUE(d->ActionStopButton->GetGameObject().ActiveSelf());
    joystick->SetScriptedAxis({0, 1});
    // Half a second at 6 m/s is about 3 m, well short of the goal, so the drive is ended by the
    // call below and not by the goal's volume.
    Seconds(0.5f);
    joystick->ReleaseScripted();
    d->Disembark();
    // Checked without a step in between: the vehicle is put back within Disembark itself.
    EXPECT_LT(Vec::Distance(At(tractor), {0, 0, 0}), 1e-3f) << "the vehicle back at its start";
    EXPECT_FALSE(d->ActionStopButton->GetGameObject().ActiveSelf());
    EXPECT_EQ(scores.size(), 1u) << "the goal's item is scored on any disembark";
    EXPECT_EQ(tractor->Tag(), "Untagged");
    Seconds(1.0f);
    glm::vec3 p = At(pet);
    // The hull is back at the origin and 0.8 is half its width, so a pet closer than this could be
    // standing inside it. The second's wait before lets it settle on the floor.
    EXPECT_GT(Vec::Distance(glm::vec3(p.x, 0, p.z), glm::vec3(0.0f)), 0.8f) << "beside the vehicle's start, outside it";
    EXPECT_NEAR(p.y, 0.0f, 0.1f);
    EXPECT_EQ(OnScreenJoystick::OnMove().Count(), listeners) << "unsubscribed";
}

}  // namespace
}  // namespace tw::game::test
