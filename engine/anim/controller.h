// Animator controllers: the state machine an Animator runs, read from a JSON asset.
// States play a clip; transitions between them wait on parameter conditions and/or an
// exit time and cross-fade over a duration.
//
// ------------------------------------------------------------------ file format
// assets/animations/<path>.controller.json (Controllers::Load("Pets/Dog")):
//   {
//     "parameters": [{"name": "speed", "type": "Float", "default": 0},
//                    {"name": "jump", "type": "Trigger"}],        Float | Int | Bool | Trigger
//     "defaultState": "Idle",                                      default: the first state
//     "states": [
//       {"name": "Idle",
//        "clip": "Pets/DogIdle",         clip path (Clips::Load); omitted: a state without motion
//        "speed": 1,                     playback speed multiplier
//        "speedParameter": "walkRate",   optional Float parameter multiplying the speed
//        "loop": true,                   optional; false holds the last frame; default: the clip's own mode
//        "transitions": [<transition>, ...]}
//     ],
//     "anyState": [<transition>, ...]    checked before the current state's own transitions
//   }
// <transition>:
//   "to": "Walk"                         destination state (required)
//   "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 0.1}, ...]
//        all must hold; modes: Greater, Less, Equals, NotEqual (Float, Int),
//        If, IfNot (Bool; If also tests a Trigger), Trigger (Trigger)
//   "hasExitTime": false, "exitTime": 0.9  normalised time of the source state it waits for
//   "duration": 0.25                     cross-fade seconds (0: cut)
//   "offset": 0                          normalised time the destination starts at
//   "canTransitionToSelf": false         anyState only: may restart the current state
// A transition needs conditions, an exit time, or both. The Trigger parameters a
// transition tests are consumed (reset) when it fires, so one SetTrigger fires at most
// one transition. Bad files give an empty controller and one log line per problem,
// "<file>: <json pointer>: <message>".
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"

namespace tw {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class ConditionMode { Greater, Less, Equals, NotEqual, If, IfNot, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;  // Float; Int and Bool defaults are stored rounded / as 0 or 1
};

struct AnimatorCondition {
    int parameter = 0;  // index into AnimatorController::parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    int to = 0;  // state index
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    float offset = 0.0f;
    bool canTransitionToSelf = false;
};

struct AnimatorState {
    std::string name;
    std::string clipPath;
    ClipPtr clip;  // never null once loaded (an empty clip when the state has none)
    float speed = 1.0f;
    int speedParameter = -1;            // Float parameter index, -1 = none
    WrapMode wrap = WrapMode::Default;  // from "loop"; Default follows the clip
    std::vector<AnimatorTransition> transitions;
};

struct AnimatorController {
    std::string name;
    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int defaultState = 0;

    int FindState(std::string_view name) const;      // -1 when none
    int FindParameter(std::string_view name) const;  // -1 when none
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

namespace Controllers {
// The controller at animations/<path>.controller.json, cached; never null (empty when
// the file is missing or damaged, logged once). State clips are loaded with it.
ControllerPtr Load(const std::string& path);
// Reads controller JSON; false with "<fileName>: <json pointer>: <message>" lines in `errors`.
// Clips are not loaded here (Load does it; code-built controllers call LoadClips).
bool Parse(std::string_view text, const std::string& fileName, AnimatorController& out,
           std::vector<std::string>& errors);
// Loads every state's clip by its clipPath (states that already have a clip keep it).
void LoadClips(AnimatorController& controller);
// Puts a controller built in code into the cache under `path`.
ControllerPtr Add(const std::string& path, AnimatorController controller);
void ClearCache();  // World::Reset does this too
// "Pets/Dog" -> "animations/Pets/Dog.controller.json".
std::string FileFor(const std::string& path);
}  // namespace Controllers

}  // namespace tw
