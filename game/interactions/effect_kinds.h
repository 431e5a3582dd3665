// Object-effect kinds: they change the object or the scene around it when triggered:
// scale it, topple a row of dominoes, build a sand castle piece by piece, switch objects,
// effects, components, materials and animations, start a fire, spray an extinguisher,
// blur the screen for a while, launch a toy rocket. (Pushing is push_interaction.h; the
// plain scene components with the same purpose are effect_components.h.) Delayed steps
// are calls of the kind's own operations by name, so they die with the component.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/post_effects.h"
#include "engine/tween/tween.h"
#include "game/interactions/interaction.h"
#include "game/interactions/kind_support.h"

namespace tw::game {

// Scales the object to "ScaleTo" over "Time" seconds and switches on the scripts of
// "EnabledObjects" (off at start and whenever any collider leaves its volume). After
// "Time" its audio source and this component go. Operation: "FinishScale".
class ScaleInteraction : public Interaction {
    TW_TYPE(ScaleInteraction, Interaction)
public:
    glm::vec3 ScaleTo{1.0f};
    float Time = 0.0f;
    std::vector<Ref<GameObject>> EnabledObjects;

    void Start() override;
    void HandleInteraction() override;
    void OnTriggerExit(Collider& other) override;
    void FinishScale();
};

// Topples "DominoObjects" one after another: each turns by "Angle" (25) degrees about its
// local (-10, 0, 0) over "TimePerFall" (0.5) seconds, the next one starting as it lands.
// "JoyStick" and "JumpButton" are hidden meanwhile. Then the follow-on, and the component
// goes. No sound. Routine: "Topple".
class DominoObjectInteraction : public Interaction {
    TW_TYPE(DominoObjectInteraction, Interaction)
public:
    std::vector<Ref<GameObject>> DominoObjects;
    float TimePerFall = 0.5f;
    float Angle = 25.0f;
    Ref<GameObject> JoyStick;
    Ref<GameObject> JumpButton;

    void HandleInteraction() override;
    Routine Topple();
};

// The pet builds a sand castle: for each of "SandCastlePieces" three "trigger_punch" on
// the pet model with "SandParticles" shown, BuildPieceWaitTime / 3 apart, then the piece
// appears and a pause of half "BuildPieceWaitTime" (2). At the end "trigger_idle" on the
// pet and "trigger_excited" on "PartnerAnimator"; "RemoveAfterShow" (true) retires it.
// "AutoCamPoint": camera point while building. The pet comes from the level controller
// (its pet player). Routine: "Build".
class BuildSandCastleInteraction : public Interaction {
    TW_TYPE(BuildSandCastleInteraction, Interaction)
public:
    static constexpr const char* kPunch = "trigger_punch";
    static constexpr const char* kIdle = "trigger_idle";
    static constexpr const char* kExcited = "trigger_excited";
    std::vector<Ref<GameObject>> SandCastlePieces;
    Ref<GameObject> SandParticles;
    float BuildPieceWaitTime = 2.0f;
    Ref<Animator> PartnerAnimator;
    bool RemoveAfterShow = true;
    Ref<GameObject> AutoCamPoint;

    void HandleInteraction() override;
    Routine Build();

private:
    MissingParts missing_;
};

// Sets "Object" active to "Enable" (true) "Timer" seconds after a trigger; the sound, the
// follow-on and (with "RemoveOnComplete") retiring happen at that moment. At start the
// object is shown unless "DisableOnStart". Operation: "SwitchObject".
class EnableObjectInteraction : public Interaction {
    TW_TYPE(EnableObjectInteraction, Interaction)
public:
    Ref<GameObject> Object;
    bool Enable = true;
    bool DisableOnStart = false;
    float Timer = 0.0f;
    bool RemoveOnComplete = false;

    void Start() override;
    void HandleInteraction() override;
    void SwitchObject();

private:
    MissingParts missing_;
};

// Removes the component "Script" (a fan's spinner, say). No sound, no follow-on.
class DisableScriptInteraction : public Interaction {
    TW_TYPE(DisableScriptInteraction, Interaction)
public:
    Ref<Component> Script;

    void HandleInteraction() override;

private:
    MissingParts missing_;
};

// Fires "TriggerName" on the animation state machine of "AnimationTarget"; with
// "AutoCamPoint" and "TimeCam" > 0 the camera looks at the point for "TimeCam" seconds.
// Operation: "CameraBack".
class AnimationInteraction : public Interaction {
    TW_TYPE(AnimationInteraction, Interaction)
public:
    Ref<GameObject> AnimationTarget;
    std::string TriggerName;
    Ref<GameObject> AutoCamPoint;
    float TimeCam = 0.0f;

    void HandleInteraction() override;
    void CameraBack();

private:
    MissingParts missing_;
};

// Sets the particle object "Particles" active to "TurnOn" (true).
class ParticleInteraction : public Interaction {
    TW_TYPE(ParticleInteraction, Interaction)
public:
    Ref<GameObject> Particles;
    bool TurnOn = true;

    void HandleInteraction() override;

private:
    MissingParts missing_;
};

// Animates the float property "ShaderPropertyName" of "ShaderMaterial" from
// "PropertyFrom" (0) to "PropertyTo" (1) over "Time" (1) seconds; writes PropertyFrom at
// start. With the property "_Emission" a lamp shade lights up.
class ShaderPropertyInteraction : public Interaction {
    TW_TYPE(ShaderPropertyInteraction, Interaction)
public:
    MaterialPtr ShaderMaterial;
    std::string ShaderPropertyName;
    float PropertyFrom = 0.0f;
    float PropertyTo = 1.0f;
    float Time = 1.0f;

    void Start() override;
    void HandleInteraction() override;

private:
    void Write(float v);
    Tween tween_;
    MissingParts missing_;
};

// A chemistry glass falls and starts a fire: gravity on for the first body in
// "ChemicalGlass" (or below), its descendant "SmokeParticle" hidden; after 1 s this
// object's descendants "Fire1" and "Fire2" shown and the sound started; after 2 s its
// emotion trigger goes off. Operations: "ShowFire", "EmoteAtFire".
class StartFireInteraction : public Interaction {
    TW_TYPE(StartFireInteraction, Interaction)
public:
    static constexpr const char* kSmoke = "SmokeParticle";
    static constexpr const char* kFire1 = "Fire1";
    static constexpr const char* kFire2 = "Fire2";
    Ref<GameObject> ChemicalGlass;

    void HandleInteraction() override;
    void ShowFire();
    void EmoteAtFire();

private:
    MissingParts missing_;
};

// A fire extinguisher sprays and tumbles: its child "SmokeParticles" (hidden at start) is
// shown for 10 s, its body gets an impulse torque of "SideForce" (15) about its right
// axis and an impulse of "UpForce" (15) along its up axis. State: "smokeParticles".
// Operation: "HideSmoke".
class FireExtinguisherInteraction : public Interaction {
    TW_TYPE(FireExtinguisherInteraction, Interaction)
public:
    static constexpr const char* kSmoke = "SmokeParticles";
    static constexpr float kSmokeSeconds = 10.0f;
    float UpForce = 15.0f;
    float SideForce = 15.0f;
    Ref<GameObject> smokeParticles;

    void Start() override;
    void HandleInteraction() override;
    void HideSmoke();

private:
    MissingParts missing_;
};

// A screen effect for a while: "StartDelay" (1) seconds after a trigger the sound starts
// and "CameraFilter" is switched on, "EndDelay" (5) seconds later off again.
// Operations: "StartEffect", "EndEffect".
class CoffeeInteraction : public Interaction {
    TW_TYPE(CoffeeInteraction, Interaction)
public:
    Ref<DistortionEffect> CameraFilter;  // the dream-like distortion
    float StartDelay = 1.0f;
    float EndDelay = 5.0f;

    void HandleInteraction() override;
    void StartEffect();
    void EndEffect();

private:
    MissingParts missing_;
};

// As CoffeeInteraction with the drunk-like wobble.
class DrunkInteraction : public Interaction {
    TW_TYPE(DrunkInteraction, Interaction)
public:
    Ref<WobbleEffect> CameraFilter;
    float StartDelay = 1.0f;
    float EndDelay = 5.0f;

    void HandleInteraction() override;
    void StartEffect();
    void EndEffect();

private:
    MissingParts missing_;
};

// A toy rocket takes off: its body is stopped and made dynamic, then pushed by kThrust
// newtons along its forward on every physics step for kThrustSeconds; the camera watches
// from "AutoCamPoint"; after "WatchTime" (5) seconds the camera comes back, the follow-on
// runs and the whole rocket is destroyed. State: "apply_force_timer".
// Operation: "EndFlight".
class ToyRocketInteraction : public Interaction {
    TW_TYPE(ToyRocketInteraction, Interaction)
public:
    static constexpr float kThrust = 100.0f;
    static constexpr float kThrustSeconds = 3.0f;
    Ref<GameObject> AutoCamPoint;
    float WatchTime = 5.0f;
    float apply_force_timer = 0.0f;

    void HandleInteraction() override;
    void FixedUpdate() override;
    void EndFlight();

private:
    MissingParts missing_;
};

}  // namespace tw::game
