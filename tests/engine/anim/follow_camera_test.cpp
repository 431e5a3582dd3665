// The follow camera keeps its target in sight: a wall behind the target pulls it in at
// once, a cleared view lets it ease back out, a ceiling caps its height, and only solid
// colliders on the layers of its mask count.
#include <cmath>

#include "anim_fixture.h"
#include "engine/anim/follow_camera.h"
#include "engine/math/quat.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace tw::test {
namespace {

class FollowCameraWalls : public AnimTest {
protected:
    // A pet at the origin facing +z, its camera 4 m behind and 2 m up, looking at 0.5 m.
    void SetUp() override {
        AnimTest::SetUp();
        pet_ = GameObject::Create("Pet");
        cam_ = GameObject::Create("Camera");
        follow_ = cam_->AddComponent<FollowCamera>();
        follow_->distance = 4.0f;
        follow_->height = 2.0f;
        follow_->lookAtHeight = 0.5f;
        follow_->positionDamping = 0.0f;  // no lag: the free position is exact
        follow_->SetTarget(&pet_->GetTransform());
    }
    // A 10 m wide, 3 m high, 0.2 m thick wall across the z axis at `z`.
    GameObject* Wall(float z, bool trigger = false, int layer = 0) {
        GameObject* w = GameObject::Create("Wall");
        w->GetTransform().SetPosition({0, 1.5f, z});
        w->SetLayer(layer);
        auto* box = w->AddComponent<BoxCollider>();
        box->SetSize({10, 3, 0.2f});
        box->SetTrigger(trigger);
        return w;
    }
    Vec3 CamPos() const { return cam_->GetTransform().Position(); }
    // Whether a solid collider lies on the line from the pivot to the camera.
    bool Blocked() const {
        RaycastHit hit;
        return Physics::Linecast(follow_->Pivot(), CamPos(), hit);
    }

    GameObject* pet_ = nullptr;
    GameObject* cam_ = nullptr;
    FollowCamera* follow_ = nullptr;
};

TEST_F(FollowCameraWalls, WhatPullsTheCameraIn) {
    // Free spot: (0, 2, -4); the wall's near face at z = -1.9.
    struct Case {
        const char* what;
        bool trigger;
        int wallLayer;
        int32_t mask;
        bool pulledIn;
    };
    const Case cases[] = {
        {"a solid wall between", false, 0, -1, true},
        {"a trigger volume does not block", true, 0, -1, false},
        {"a wall on a layer outside the mask", false, 3, ~(1 << 3), false},
        {"a wall on a layer inside the mask", false, 3, 1 << 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* wall = Wall(-2.0f, c.trigger, c.wallLayer);
        follow_->collisionMask = c.mask;
        follow_->Snap();
        if (c.pulledIn) {
            EXPECT_GT(CamPos().z, -1.9f + follow_->collisionRadius)
                << "on the pet's side, its sphere clear of the wall";
            EXPECT_LT(CamPos().z, -1.0f) << "as far back as the wall lets it";
            EXPECT_FALSE(Blocked());
        } else {
            EXPECT_NEAR(CamPos().z, -4.0f, 1e-3f);
        }
        Destroy(wall);
        Frames(1);
    }
}

TEST_F(FollowCameraWalls, InAtOnceOutSmoothly) {
    Frames(1);
    ASSERT_NEAR(CamPos().z, -4.0f, 1e-3f);
    // The pet backs up towards a wall: in every frame the view stays clear.
    GameObject* wall = Wall(-5.0f);
    for (int f = 0; f < 100; ++f) {
        pet_->GetTransform().Translate({0, 0, -0.03f}, Space::World);
        Frames(1);
        ASSERT_FALSE(Blocked()) << "frame " << f;
        ASSERT_GT(CamPos().z, -4.9f) << "frame " << f;
    }
    EXPECT_LT(follow_->ShownDistance(), 2.0f) << "pulled in close";
    // The wall goes: the camera eases back out instead of jumping.
    Destroy(wall);
    const float before = follow_->ShownDistance();
    Frames(2);
    EXPECT_GT(follow_->ShownDistance(), before);
    EXPECT_LT(follow_->ShownDistance(), before + 1.0f) << "no jump";
    Frames(150);
    const float full = Vec::Distance(follow_->Pivot(), follow_->DesiredPosition());
    EXPECT_NEAR(follow_->ShownDistance(), full, 1e-2f) << "back at the free distance";
}

TEST_F(FollowCameraWalls, PulledInCloseItRisesUnderTheCeiling) {
    // The pet's back 0.4 m from a wall: along the line the camera has 0.15 m or so.
    Wall(-0.5f);
    struct Case {
        const char* what;
        float ceiling;  // 0: none
        float minY, maxY;
    };
    const Case cases[] = {
        {"no ceiling: up by the shortfall", 0.0f, 0.5f + 0.7f, 0.5f + 1.0f},
        {"under a low ceiling: only as far as it lets", 1.6f, 1.6f - 0.36f, 1.6f - 0.34f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        follow_->limitHeight = false;
        if (c.ceiling > 0.0f) follow_->SetCeiling(c.ceiling);
        follow_->Snap();
        EXPECT_LT(follow_->ShownDistance(), 0.3f);
        EXPECT_GE(CamPos().y, c.minY);
        EXPECT_LE(CamPos().y, c.maxY);
        EXPECT_GT(CamPos().z, -0.4f + follow_->collisionRadius) << "still on the pet's side of the wall";
        EXPECT_FALSE(Blocked());
    }
}

TEST_F(FollowCameraWalls, CeilingCapsCameraAndPivot) {
    follow_->SetCeiling(2.5f);
    EXPECT_TRUE(follow_->limitHeight);
    const float top = 2.5f - follow_->collisionRadius - follow_->collisionMargin;
    EXPECT_NEAR(follow_->maxHeight, top, 1e-5f);
    struct Case {
        const char* what;
        float petY;
        float camY;
    };
    const Case cases[] = {
        {"on the floor: under the ceiling anyway", 0.0f, 2.0f},
        {"jumping: held under the ceiling", 1.2f, top},
        {"high above: camera and pivot both held", 4.0f, top},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pet_->GetTransform().SetPosition({0, c.petY, 0});
        Frames(1);
        EXPECT_NEAR(CamPos().y, c.camY, 1e-3f);
        EXPECT_LE(follow_->Pivot().y, top + 1e-5f);
    }
}

}  // namespace
}  // namespace tw::test
