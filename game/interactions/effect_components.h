// Plain scene components that belong with the object effects but are no interactions:
// props that drop in, objects swapped while something is near, corn that lies flat,
// walls that push the pet back, splash sounds, an animation the pet stops, objects that
// shatter on the floor.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/physics/controllers.h"
#include "game/interactions/kind_support.h"

namespace tw::game {

// Props that drop in once, one after another: hidden at start (all but those tagged
// "NoHideTag"); ActivateProps (bound in scene data, a TriggerEvents volume say) shows
// each in turn, 1 to 3 s apart, with gravity on for its first body, and hides it again
// 4 s later. With "DoEnable" false nothing happens. A second call does nothing.
// Scene settings: "Props", "DoEnable" (true). State: "activated". Routine: "DropProps".
class EnableProps : public Behaviour {
    TW_TYPE(EnableProps, Behaviour)
public:
    static constexpr const char* kNoHideTag = "NoHideTag";
    static constexpr float kShownSeconds = 4.0f;
    std::vector<Ref<GameObject>> Props;
    bool DoEnable = true;
    bool activated = false;

    void Start() override;
    void ActivateProps();
    Routine DropProps();

private:
    Routine HideLater(Ref<GameObject> prop);
};

// Swaps two objects while a collider tagged "TriggerTag" is inside the volume: at start
// "TriggerOut" shown and "TriggerIn" hidden; such a collider entering swaps them, one
// leaving swaps them back (an automatic door).
class TriggerEnable : public Behaviour {
    TW_TYPE(TriggerEnable, Behaviour)
public:
    std::string TriggerTag;
    Ref<GameObject> TriggerOut;
    Ref<GameObject> TriggerIn;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

private:
    void Swap(bool inside);
};

// Corn that lies flat the first time anything bumps into it: local Euler angles
// (0, y, -90) with y a random whole number from -90 to 89, and its box collider removed.
class CornCollider : public Behaviour {
    TW_TYPE(CornCollider, Behaviour)
public:
    void OnCollisionEnter(Collision& c) override;

private:
    bool flat_ = false;
};

// An electric fence: every collision logs "WallRepel"; the pet ("Player") also logs
// "WallRepel Player" and gets an impulse of "RepelForce" (400, newton-seconds) against
// its own forward. Scenes tune the force to the 1-kg pet.
class WallColliderRepel : public Behaviour {
    TW_TYPE(WallColliderRepel, Behaviour)
public:
    float RepelForce = 400.0f;

    void OnCollisionEnter(Collision& c) override;
};

// Water: the pet ("Player") colliding switches on the audio source of the scene object
// "SplashSound" (the place's own), any collision ending switches it off.
class WaterSoundEffects : public Behaviour {
    TW_TYPE(WaterSoundEffects, Behaviour)
public:
    static constexpr const char* kSplashSound = "SplashSound";

    void OnCollisionEnter(Collision& c) override;
    void OnCollisionExit(Collision& c) override;

private:
    void SetSplash(bool on);
    MissingParts missing_;
};

// The pet ("CharController") bumping into the object stops its legacy clip player (a
// windmill's sails).
class StopAnimation : public Behaviour {
    TW_TYPE(StopAnimation, Behaviour)
public:
    void OnCollisionEnter(Collision& c) override;
};

// Breakable objects: from "timeUntilStarted" (2) seconds after start, the first collision
// with an object tagged "CollisionTag" ("Floor", letter case ignored) shatters the object
// through the scene's ShatterService, sets off its emotion trigger and has the level
// controller play the clip of the object's audio source once. State: "Exploder",
// "Collided", "Started", "timeUntilStarted". Operation: "BecomeBreakable".
class ExplodeCollide : public Behaviour {
    TW_TYPE(ExplodeCollide, Behaviour)
public:
    Ref<ShatterService> Exploder;
    std::string CollisionTag = "Floor";
    bool Collided = false;
    bool Started = false;
    float timeUntilStarted = 2.0f;

    void Start() override;
    void OnCollisionEnter(Collision& c) override;
    void BecomeBreakable();

private:
    MissingParts missing_;
};

// Letter case ignored (ExplodeCollide's tag test).
bool SameTextIgnoringCase(const std::string& a, const std::string& b);

}  // namespace tw::game
