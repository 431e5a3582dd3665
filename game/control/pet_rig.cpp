/*
 * Compares a pet controller object and the animators below it with one fixed table of animator
 * parameters and a list of required components, and reports each mismatch as a line of text. The
 * table serves both directions: DefineParameters fills a controller from it, ParameterProblems
 * checks a controller against it. Problems looks at the object itself first, then runs
 * ParameterProblems on each Animator it finds. The checks only collect text and change nothing, so
 * an empty list is the passing result.
 */
#include "game/control/pet_rig.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/control/pet_animation_driver.h"
#include "game/control/pet_body_controller.h"

namespace tw::game::PetRig {

namespace {
const char* KindName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    // Reached only by a value outside the four enumerators, so the problem line still reads as a
    // sentence.
    return "parameter";
}
}  // namespace

const std::vector<Parameter>& RequiredParameters() {
    // Built on the first call and kept for the rest of the run, so a caller may hold on to the
    // reference.
    static const std::vector<Parameter> kAll = {
        {PetAnim::MoveSpeed, AnimatorParameterType::Float},
        {PetAnim::Jumping, AnimatorParameterType::Bool},
        {PetAnim::Dead, AnimatorParameterType::Bool},
        {PetAnim::TriggerIdle, AnimatorParameterType::Trigger},
        {PetAnim::TriggerScratch, AnimatorParameterType::Trigger},
        {PetAnim::TriggerEat, AnimatorParameterType::Trigger},
        {PetAnim::TriggerSleep, AnimatorParameterType::Trigger},
        {PetAnim::TriggerPunch, AnimatorParameterType::Trigger},
    };
    return kAll;
}

void DefineParameters(AnimatorController& controller) {
    for (const Parameter& p : RequiredParameters()) {
        // A parameter already present is left alone even if its kind differs. That makes a second
        // call add nothing; the differing kind is for ParameterProblems to report.
        if (controller.FindParameter(p.name) >= 0) continue;
        AnimatorParameter added;
        added.name = p.name;
        added.type = p.type;
        controller.parameters.push_back(added);
    }
}

std::vector<std::string> ParameterProblems(const AnimatorController& controller) {
    std::vector<std::string> out;
    for (const Parameter& p : RequiredParameters()) {
        int i = controller.FindParameter(p.name);
        // The negative index must be ruled out before the cast to size_t below, which would turn
        // it into a huge subscript.
        if (i < 0)
            out.push_back(std::string(p.name) + " missing");
        else if (controller.parameters[size_t(i)].type != p.type)
            out.push_back(std::string(p.name) + " is not a " + KindName(p.type));
    }
    return out;
}

std::vector<std::string> Problems(const GameObject& rig) {
    std::vector<std::string> out;
    const std::string who = rig.Name() + ": ";
    if (!rig.CompareTag("Player")) out.push_back(who + "tag is \"" + rig.Tag() + "\", not \"Player\"");
    if (!rig.GetComponent<Rigidbody>()) out.push_back(who + "no Rigidbody");
    if (!rig.GetComponent<CapsuleCollider>()) out.push_back(who + "no CapsuleCollider");
    if (!rig.GetComponent<PetBodyController>()) out.push_back(who + "no PetBodyController");
    if (!rig.GetComponent<PetAnimationDriver>()) out.push_back(who + "no PetAnimationDriver");
    std::vector<Animator*> models = rig.GetComponentsInChildren<Animator>(true);
    if (models.empty()) out.push_back(who + "no pet model with an Animator below it");
    for (Animator* a : models) {
        const std::string model = who + a->Name() + ": ";
        // A model read from a file but not yet live has not loaded its controller.
        ControllerPtr loaded;
        const AnimatorController* c = a->Controller();
        // The path is read through the type's field table. `loaded` is declared outside this block
        // because c, taken from it, is still used after the block ends.
        if (!c) {
            const FieldInfo* path = a->Type().FindField("controller");
            Json value = path ? path->toJson(a) : Json();
            if (value.is_string() && !value.get<std::string>().empty()) {
                loaded = Controllers::Load(value.get<std::string>());
                c = loaded.get();
            }
        }
        // A failed load and a controller without states end up in the same line. The `continue`
        // keeps a null c away from the parameter check and spares an empty controller a line for
        // each parameter.
        if (!c || c->states.empty()) {
            out.push_back(model + "Animator has no controller");
            continue;
        }
        for (const std::string& p : ParameterProblems(*c)) out.push_back(model + p);
    }
    return out;
}

}  // namespace tw::game::PetRig
