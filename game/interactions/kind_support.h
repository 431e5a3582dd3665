// Small pieces the interaction kinds share: the object path and the once-only line for a
// missing part, the animation state machine of an object and of the pet model, switching
// an object's scripts, the random travel time of moves and climbs, axes given as vectors,
// the path timer a ride or walk switches, and the shake that dies away.
#pragma once
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/tween/tween.h"

namespace tw {
class Animator;
class Collider;
class Rigidbody;
}  // namespace tw

namespace tw::game {

// "Root/Child/Object": where an object sits in its scene, for log lines.
std::string ObjectPath(const GameObject& g);

// Logs a missing part once per key: "<Class> <step>: <path> has no <setting>; skipped".
// Each component keeps one of these, so a part missing every frame logs one line.
class MissingParts {
public:
    // True the first time; the line names the component's class, object path and setting.
    bool Report(const Component& who, const std::string& step, const std::string& setting);

private:
    std::set<std::string> said_;
};

// The animation state machine of an object: the first Animator on it or below it,
// inactive ones included; nullptr when none.
Animator* AnimatorOf(GameObject* g);
// The pet model's animation state machine: the model in use (the level controller's
// pet player), else the first shown rig below "CharController", else any below it.
Animator* PetModelAnimator();
// The pet controller "CharController" (inactive included), or nullptr.
GameObject* FindPet();

// Switches every behaviour component that is a script (IsScript) of every listed object.
void SetScriptsEnabled(const std::vector<Ref<GameObject>>& objects, bool on);

// Base travel time `speed` seconds drawn once per move: speed + r x speed, r in [0, 0.5].
float DrawTravelTime(float speed);

// A rotation axis given as a vector ((0, 10, 0)): its direction; zero when the vector is
// zero (the caller turns nothing and reports it once).
glm::vec3 AxisOf(glm::vec3 v);

// A progress timer the ride and move kinds switch on and off (the characters'
// SplineAnimator implements it), found among an object's components.
class PathTimer {
public:
    virtual void SetTimerRunning(bool on) = 0;
    virtual bool TimerRunning() const = 0;

protected:
    ~PathTimer() = default;
};
PathTimer* PathTimerOf(GameObject& g);

// A shake about an object's local right axis that dies away: a looping rotate-by over
// kSwingSeconds with the shake easing (applied step by step, as Tween::RotateBy does),
// whose angle a fade tween brings from `amplitude` degrees to 0 over `fadeSeconds`
// (ease-out quadratic). The fade scales the swing rather than moving a shake tween's end:
// a shake-eased tween whose end moves every step walks away from its start. Once the fade
// is over the loop ends at rest, so no tween is left behind; starting again replaces a
// running shake (the object turned back to rest first). Owners call Stop when they go,
// since the swing lives on the object.
class DyingShake {
public:
    static constexpr float kSwingSeconds = 0.32f;
    // The amplitude of the ride and RandomShake shakes: (50 n)^2 x factor, with n the
    // engine's Perlin noise at (9.5, 0).
    static float Amplitude(float factor);

    void Start(Transform& t, Ref<Object> owner, float amplitude, float fadeSeconds = 5.0f);
    // Stops at once and turns the object back to rest.
    void Stop();
    bool Running() const { return swing_.IsRunning(); }

private:
    struct Swing {
        Ref<Transform> target;
        float amplitude = 0.0f;  // degrees, faded by the fade tween
        float applied = 0.0f;    // the angle the object is turned by now
    };
    Tween swing_, fade_;
    std::shared_ptr<Swing> state_;
};

// The solid colliders of a body (those it carries, on its object and below), and of the
// pet: the pairs a seated pet ignores while it sits (see SeatedPet in ride_kinds.h).
std::vector<Collider*> SolidCollidersOf(Rigidbody& body);

}  // namespace tw::game
