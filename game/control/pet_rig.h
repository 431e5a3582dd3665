// What a place's pet controller must carry for movement and animation: the checks a
// scene test or tool runs over "CharController" and its pet models, and the animator
// parameters every pet model's controller defines.
#pragma once
#include <string>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/core/game_object.h"

namespace tw::game {

namespace PetRig {

// One animator parameter the driver sets, with its kind.
struct Parameter {
    const char* name;
    AnimatorParameterType type;
};

// "move_speed" (float), "jumping" and "dead" (bool), the five action triggers.
const std::vector<Parameter>& RequiredParameters();

// Adds every required parameter the controller lacks (defaults 0 / false); for
// controllers built in code.
void DefineParameters(AnimatorController& controller);

// The required parameters `controller` lacks or has with another kind, as
// "<name> missing" / "<name> is not a <kind>".
std::vector<std::string> ParameterProblems(const AnimatorController& controller);

// Everything wrong with a pet controller object for movement and animation: tag
// "Player", a Rigidbody, a CapsuleCollider, PetBodyController and PetAnimationDriver
// on the object itself, and at least one pet model below it whose Animator has a
// controller with every required parameter (each model is checked, shown or hidden).
// Each problem is one line naming the object; empty when the rig is sound.
std::vector<std::string> Problems(const GameObject& charController);

}  // namespace PetRig

}  // namespace tw::game
