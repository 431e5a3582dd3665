// A pet controller built in code for the control tests: "CharController" with a body,
// a capsule (radius 0.5, height 2, bottom 1 below its origin), the body controller and
// the animation driver, a pet model "Dog" whose animator defines the pet parameters,
// and a floor box whose top is y = 0.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/control/pet_animation_driver.h"
#include "game/control/pet_body_controller.h"
#include "game/control/pet_rig.h"

namespace tw::game::test {

// A controller with every pet parameter and a single state, so triggers stay set until
// a test reads or resets them.
inline ControllerPtr PetController() {
    AnimatorController c;
    c.name = "TestPet";
    PetRig::DefineParameters(c);
    AnimatorState idle;
    idle.name = "Idle";
    idle.clip = std::make_shared<const AnimationClip>();
    c.states.push_back(idle);
    return std::make_shared<const AnimatorController>(std::move(c));
}

class PetRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        BuildFloor();
    }
    void TearDown() override { World::Reset(); }

    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }

    void BuildFloor() {
        floor = GameObject::Create("Floor");
        floor->GetTransform().SetPosition(glm::vec3(0.0f, -0.5f, 0.0f));
        floor->AddComponent<BoxCollider>()->SetSize(glm::vec3(40.0f, 1.0f, 40.0f));
    }

    // The rig with its origin `height` above the floor's top (1 = standing).
    void BuildPet(float height, bool withDriver = true, bool withModel = true) {
        pet = GameObject::Create("CharController");
        pet->SetTag("Player");
        pet->GetTransform().SetPosition(glm::vec3(0.0f, height, 0.0f));
        body = pet->AddComponent<Rigidbody>();
        capsule = pet->AddComponent<CapsuleCollider>();
        capsule->SetCenter(glm::vec3(0.0f, 0.0f, 0.2f));
        controller = pet->AddComponent<PetBodyController>();
        if (withDriver) driver = pet->AddComponent<PetAnimationDriver>();
        if (withModel) {
            model = GameObject::Create("Dog", &pet->GetTransform());
            animator = model->AddComponent<Animator>();
            animator->SetController(PetController());
        }
    }

    // Frames until the capsule rests on the floor (at most 3 s).
    void SettleOnFloor() {
        for (int i = 0; i < 150 && !(controller->grounded && body->Velocity().y > -0.05f); ++i) Frames();
        ASSERT_TRUE(controller->grounded) << "the pet never came to rest on the floor";
    }

    OnScreenJoystick* MakeJoystick(const std::string& name, bool movesPet = true) {
        GameObject* g = GameObject::Create(name);
        auto* stick = g->AddComponent<OnScreenJoystick>();
        if (movesPet) {
            stick->SetTurnTransform(&pet->GetTransform());
            stick->SetMoveTransform(&pet->GetTransform());
        }
        return stick;
    }

    float Feet() const { return pet->GetTransform().Position().y - 1.0f; }

public:  // the rig's parts, open to the table lambdas of the tests
    GameObject* floor = nullptr;
    GameObject* pet = nullptr;
    GameObject* model = nullptr;
    Rigidbody* body = nullptr;
    CapsuleCollider* capsule = nullptr;
    PetBodyController* controller = nullptr;
    PetAnimationDriver* driver = nullptr;
    Animator* animator = nullptr;
};

}  // namespace tw::game::test
