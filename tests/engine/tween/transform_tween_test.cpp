// Transform tweens: moves in world and local space and by single axis, Euler
// rotations that count whole turns, incremental rotate-by beside another writer,
// and scale.
#include "tween_fixture.h"

#include <functional>

#include "engine/math/mathf.h"

namespace tw::test {
namespace {

class TransformTweens : public TweenTest {};

TEST_F(TransformTweens, MovesReachHalfWayAndTheEndInTheirOwnSpace) {
    // The child sits under a parent that is offset and turned, so world and local
    // values differ: local (0, 0, 1) is world (11, 0, 0).
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> make;
        bool world;  // compare world position (else local position, or scale)
        Vec3 half, end;
    };
    const Case cases[] = {
        {"Move",
         [](Transform& t) {
             return Tween::Move(t, {5, 2, 0}, 1.0f);
         },
         true,
         {8, 1, 0},
         {5, 2, 0}},
        {"MoveLocal",
         [](Transform& t) {
             return Tween::MoveLocal(t, {0, 0, 3}, 1.0f);
         },
         false,
         {0, 0, 2},
         {0, 0, 3}},
        {"MoveX", [](Transform& t) { return Tween::MoveX(t, 1.0f, 1.0f); }, true, {6, 0, 0}, {1, 0, 0}},
        {"MoveY", [](Transform& t) { return Tween::MoveY(t, 4.0f, 1.0f); }, true, {11, 2, 0}, {11, 4, 0}},
        {"MoveZ", [](Transform& t) { return Tween::MoveZ(t, -2.0f, 1.0f); }, true, {11, 0, -1}, {11, 0, -2}},
        {"MoveLocalX", [](Transform& t) { return Tween::MoveLocalX(t, 5.0f, 1.0f); }, false, {2.5f, 0, 1}, {5, 0, 1}},
        {"MoveLocalY", [](Transform& t) { return Tween::MoveLocalY(t, -2.0f, 1.0f); }, false, {0, -1, 1}, {0, -2, 1}},
        {"MoveLocalZ", [](Transform& t) { return Tween::MoveLocalZ(t, 3.0f, 1.0f); }, false, {0, 0, 2}, {0, 0, 3}},
        {"Scale",
         [](Transform& t) {
             return Tween::Scale(t, {3, 1, 2}, 1.0f);
         },
         false,
         {2, 1, 1.5f},
         {3, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        auto* parent = GameObject::Create("parent");
        parent->GetTransform().SetPosition({10, 0, 0});
        parent->GetTransform().SetEulerAngles({0, 90, 0});
        auto* child = GameObject::Create("child", &parent->GetTransform());
        Transform& t = child->GetTransform();
        t.SetLocalPosition({0, 0, 1});
        auto read = [&] {
            if (std::string(c.name) == "Scale") return t.LocalScale();
            return c.world ? t.Position() : t.LocalPosition();
        };
        Tween tw = c.make(t);
        Frames(2);
        EXPECT_TRUE(Near(read(), c.half)) << "half way";
        EXPECT_TRUE(tw.IsRunning());
        Frames(2);
        EXPECT_TRUE(Near(read(), c.end)) << "end";
        EXPECT_FALSE(tw.IsRunning());
        EXPECT_NEAR(parent->GetTransform().Position().x, 10.0f, 1e-5f) << "only the target moves";
    }
}

// Unwrapped yaw turned over a rotation tween, from readings at every step.
float TurnedYaw(Transform& t, int steps) {
    float last = t.EulerAngles().y, total = 0.0f;
    for (int i = 0; i < steps; ++i) {
        World::Get().RunFrame(0.125);
        float now = t.EulerAngles().y;
        total += Mathf::DeltaAngle(last, now);
        last = now;
    }
    return total;
}

TEST_F(TransformTweens, EulerRotationInterpolatesAngleValuesNotTheShortestPath) {
    struct Case {
        float toYaw, turned;
    };
    for (Case c : {Case{720, 720}, Case{360, 360}, Case{-360, -360}, Case{90, 90}, Case{270, 270}}) {
        SCOPED_TRACE(c.toYaw);
        auto* g = GameObject::Create("spinner");
        Tween::Rotate(g->GetTransform(), {0, c.toYaw, 0}, 1.0f);
        EXPECT_NEAR(TurnedYaw(g->GetTransform(), 8), c.turned, 0.01f);
    }
    // The sample points of two turns: a quarter reads 180, half reads a full turn (0 / 360).
    auto* g = GameObject::Create("two turns");
    Tween::RotateLocal(g->GetTransform(), {0, 720, 0}, 1.0f);
    Frames(1);
    EXPECT_NEAR(g->GetTransform().LocalEulerAngles().y, 180.0f, 0.01f);
    Frames(1);
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, g->GetTransform().LocalEulerAngles().y), 0.0f, 0.01f);
    Frames(1);
    EXPECT_NEAR(g->GetTransform().LocalEulerAngles().y, 180.0f, 0.01f);
    Frames(1);
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, g->GetTransform().LocalEulerAngles().y), 0.0f, 0.01f);
    // From 350 to 10 the values run backwards through 180.
    auto* back = GameObject::Create("back");
    back->GetTransform().SetEulerAngles({0, 350, 0});
    Tween::Rotate(back->GetTransform(), {0, 10, 0}, 1.0f);
    Frames(2);
    EXPECT_NEAR(back->GetTransform().EulerAngles().y, 180.0f, 0.01f);
}

TEST_F(TransformTweens, RotateByAppliesOnlyItsOwnDeltaBesideAnotherWriter) {
    for (Space space : {Space::Self, Space::World}) {
        SCOPED_TRACE(int(space));
        World::Reset();
        auto* g = GameObject::Create("turner");
        Tween::RotateBy(g->GetTransform(), {0, 1, 0}, 90.0f, 1.0f, space);
        for (int i = 0; i < 4; ++i) {
            g->GetTransform().Rotate({0, 1, 0}, 10.0f);  // someone else turns it too
            Frames(1);
        }
        EXPECT_NEAR(g->GetTransform().EulerAngles().y, 130.0f, 0.01f) << "90 from the tween plus 4 x 10";
        Frames(2);
        EXPECT_NEAR(g->GetTransform().EulerAngles().y, 130.0f, 0.01f) << "nothing more once done";
    }
    // Pitching about the own x axis while the other writer yaws about world y: the
    // two compose (left and right factors), so both totals read back as Euler angles.
    auto* g = GameObject::Create("pitch");
    Tween::RotateBy(g->GetTransform(), {1, 0, 0}, 40.0f, 1.0f, Space::Self);
    for (int i = 0; i < 4; ++i) {
        g->GetTransform().Rotate({0, 1, 0}, 20.0f, Space::World);
        Frames(1);
    }
    Vec3 e = g->GetTransform().EulerAngles();
    EXPECT_NEAR(e.x, 40.0f, 0.01f);
    EXPECT_NEAR(e.y, 80.0f, 0.01f);
}

TEST_F(TransformTweens, RotateByLoopingForeverKeepsTurning) {
    auto* g = GameObject::Create("wheel");
    Tween t = Tween::RotateBy(g->GetTransform(), {0, 0, 1}, 360.0f, 1.0f).SetLoops(-1);
    float last = 0.0f, total = 0.0f;
    for (int i = 0; i < 16; ++i) {
        Frames(1, 0.125);
        float now = g->GetTransform().EulerAngles().z;
        total += Mathf::DeltaAngle(last, now);
        last = now;
    }
    EXPECT_TRUE(t.IsRunning());
    EXPECT_NEAR(total, 720.0f, 0.01f) << "two turns in two seconds, every step forwards";
}

}  // namespace
}  // namespace tw::test
