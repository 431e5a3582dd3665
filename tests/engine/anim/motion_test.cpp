// Path follower and follow camera: positions along the path for each loop mode,
// facing, the enabled switch; a camera converging behind a moving and turning target.
#include <cmath>

#include "anim_fixture.h"
#include "engine/anim/follow_camera.h"
#include "engine/anim/path_follower.h"
#include "engine/math/quat.h"

namespace tw::test {
namespace {

// Runs the path follower and the follow camera in a live world and compares their transforms with
// positions worked out by hand. Each test builds its objects, sets the component's fields before
// the first frame, steps the world in frames of 0.02 s and then reads the transform. Expected
// places follow from frames times speed, or for the camera from the target's position and heading
// once the lag has died away. Settings made before the first frame matter, since the follower
// reads its points and the camera takes its first place there.
class MotionTest : public AnimTest {};

// Compares each axis on its own, so a failure shows which one is off. Failures are reported at
// these lines, not at the call, so `what` has to tell the calls apart.
void ExpectNear(const Vec3& got, const Vec3& want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

TEST_F(MotionTest, PathFollowerPositionForEachLoopMode) {
    // An L of two 10 m legs; closing it adds a diagonal of 14.142 m. 5 m/s at 0.02 s a frame: 0.1 m a frame.
    const float diagonal = std::sqrt(200.0f);
    struct Case {
        const char* what;
        PathLoopMode mode;
        bool closed;
        int frames;
        Vec3 want;
        Vec3 facing;
        bool finished;
    };
    // At 0.1 m a frame, 250 frames make 25 m. On the open 20 m path Loop wraps to 5 m, while
    // PingPong has come back 5 m from the end and faces -z. Closed, 300 frames go 10 m into the
    // diagonal, leaving 10 - 100 / 14.142 = 2.93 on x and z. Only Once ever finishes.
    const Case cases[] = {
        {"once, first leg", PathLoopMode::Once, false, 50, {5, 0, 0}, {1, 0, 0}, false},
        {"once, second leg", PathLoopMode::Once, false, 150, {10, 0, 5}, {0, 0, 1}, false},
        {"once, stops at the end", PathLoopMode::Once, false, 300, {10, 0, 10}, {0, 0, 1}, true},
        {"loop, open: starts over at the first point", PathLoopMode::Loop, false, 250, {5, 0, 0}, {1, 0, 0}, false},
        {"loop, closed: through the closing leg",
         PathLoopMode::Loop,
         true,
         300,
         {10 - 10 / diagonal * 10, 0, 10 - 10 / diagonal * 10},
         {-0.7071f, 0, -0.7071f},
         false},
        {"ping-pong: on the way back", PathLoopMode::PingPong, false, 250, {10, 0, 5}, {0, 0, -1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty world, so the walker of the case before no longer runs
        // along.
        World::Reset();
        GameObject* walker = GameObject::Create("Walker");
        auto* path = walker->AddComponent<PathFollower>();
        path->SetPoints({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
        path->speed = 5.0f;
        path->loopMode = c.mode;
        path->closed = c.closed;
        Frames(c.frames);
        ExpectNear(walker->GetTransform().Position(), c.want, 2e-3f, "position");
        ExpectNear(walker->GetTransform().Forward(), c.facing, 1e-3f, "facing");
        EXPECT_EQ(path->IsFinished(), c.finished);
    }
}

TEST_F(MotionTest, PathFollowerStopsWhileDisabledAndTakesPointsFromChildren) {
    GameObject* route = GameObject::Create("Route");
    for (float x : {0.0f, 4.0f, 8.0f}) {
        GameObject* p = GameObject::Create("Point", &route->GetTransform());
        p->GetTransform().SetPosition({x, 1.0f, 0.0f});
    }
    GameObject* walker = GameObject::Create("Walker");
    auto* path = walker->AddComponent<PathFollower>();
    // Stops here if the field is missing, because the lookup below is dereferenced without a
    // check.
    ASSERT_TRUE(PathFollower::StaticType().FindField("pathRoot"));
    path->speed = 2.0f;
    path->faceMotion = false;
    std::string err;
    // Sets pathRoot through the type's own field reader, from the JSON form of a reference to the
    // route. This must come before the first frame, when the points are taken from the children.
    ASSERT_TRUE(PathFollower::StaticType()
                    .FindField("pathRoot")
                    ->fromJson(path, ObjectToJson(&route->GetTransform()), nullptr, err))
        << err;
    Frames(1);  // Start reads the points and places the walker on the first one
    Frames(50);
    // The first frame already moves the walker, so 51 frames at 0.04 m give 2.04 m.
    ExpectNear(walker->GetTransform().Position(), {2.04f, 1.0f, 0.0f}, 1e-3f, "after 51 frames at 2 m/s");
    path->SetEnabled(false);
    Frames(50);
    ExpectNear(walker->GetTransform().Position(), {2.04f, 1.0f, 0.0f}, 1e-3f, "disabled: no motion");
    path->SetEnabled(true);
    Frames(50);
    // Only the 50 enabled frames count: 2.04 + 50 * 0.04 = 4.04. Time spent disabled is not caught
    // up.
    ExpectNear(walker->GetTransform().Position(), {4.04f, 1.0f, 0.0f}, 1e-3f, "resumes where it stopped");
    EXPECT_NEAR(path->Progress(), 4.04f / 8.0f, 1e-3f);
    EXPECT_EQ(walker->GetTransform().Rotation(), Rot::Identity()) << "faceMotion off";
}

TEST_F(MotionTest, FollowCameraConvergesBehindAMovingTurningTarget) {
    GameObject* pet = GameObject::Create("Pet");
    GameObject* cam = GameObject::Create("Camera");
    // Starts far away, so a first frame that applied damping would still be well short of its
    // place.
    cam->GetTransform().SetPosition({50, 50, 50});
    auto* follow = cam->AddComponent<FollowCamera>();
    follow->distance = 5.0f;
    follow->height = 2.0f;
    follow->positionDamping = 4.0f;
    follow->rotationDamping = 4.0f;
    follow->SetTarget(&pet->GetTransform());
    Frames(1);
    ExpectNear(cam->GetTransform().Position(), {0, 2, -5}, 1e-4f, "the first frame places it without lag");

    // Walk forward at 3 m/s for 2 s: the lag stays bounded (about speed / damping).
    float worst = 0.0f;
    // The pet moves before the frame runs, and the distance is taken after it, so `worst` is the
    // largest lag of the whole walk. Speed over damping is 3 / 4 = 0.75 m, between the two bounds
    // below; the lower one catches a camera that sticks rigidly to its place.
    for (int f = 0; f < 100; ++f) {
        pet->GetTransform().Translate({0, 0, 0.06f}, Space::World);
        World::Get().RunFrame(0.02);
        worst = std::max(worst, Vec::Distance(cam->GetTransform().Position(),
                                              pet->GetTransform().Position() + Vec3{0, 2, -5}));
    }
    EXPECT_GT(worst, 0.3f) << "it trails a moving target";
    EXPECT_LT(worst, 1.0f);
    // Stop and turn right: it settles behind the new heading, looking at the pet.
    pet->GetTransform().SetRotation(Rot::Euler(0, 90, 0));
    // 5 s at damping 4 leaves time for both position and rotation to settle within the tolerance.
    Frames(250);
    const Vec3 petPos = pet->GetTransform().Position();
    // Turned 90 degrees about y, the pet faces +x, so 5 m behind it is -5 on x.
    ExpectNear(cam->GetTransform().Position(), petPos + Vec3{-5, 2, 0}, 1e-3f, "behind the turned pet");
    ExpectNear(cam->GetTransform().Forward(), Vec::Normalized(petPos - cam->GetTransform().Position()), 1e-3f,
               "looking at it");

    // A new target at run time is approached smoothly; disabled, the camera stays put.
    GameObject* other = GameObject::Create("Other");
    other->GetTransform().SetPosition({20, 0, 0});
    follow->SetTarget(&other->GetTransform());
    Frames(1);
    // The camera starts about 27 m from its new place. Only the first placement skips the lag; a
    // later SetTarget keeps it, so one frame covers just a part of the way.
    EXPECT_GT(Vec::Distance(cam->GetTransform().Position(), Vec3{20, 2, -5}), 5.0f) << "no jump";
    follow->SetEnabled(false);
    // Compared exactly afterwards: a disabled camera must not write its transform, although its
    // target's place is still far off.
    const Vec3 parked = cam->GetTransform().Position();
    Frames(20);
    EXPECT_EQ(cam->GetTransform().Position(), parked);
    follow->SetEnabled(true);
    Frames(250);
    ExpectNear(cam->GetTransform().Position(), {20, 2, -5}, 1e-3f, "settles on the new target");
    Destroy(other);
    // Runs frames with the target gone, so the camera's update has to cope with the empty
    // reference before it is checked.
    Frames(2);
    EXPECT_FALSE(follow->Target()) << "a destroyed target reads empty; the camera just stops";
}

}  // namespace
}  // namespace tw::test
