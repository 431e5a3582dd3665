// One-shot look adjustments of a scene or an object when it starts (a random material,
// the fog colour, a brighter ambient light, delayed particles, timed removal) and a few
// small per-frame behaviours and controls: a billboard facing the camera, a roll lock,
// the quit key and a resume button.
#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/color.h"
#include "engine/render/material.h"

namespace tw {
class ParticleSystem;
}

namespace tw::game {

// Settings: "Materials". With two or more, the first part-model ("skinned") renderer on or
// below the object gets one of them, drawn uniformly; with one or none nothing changes.
class RandomMaterial : public Behaviour {
    TW_TYPE(RandomMaterial, Behaviour)
public:
    std::vector<MaterialPtr> Materials;
    void Start() override;
};

// Settings: "fogColor": the scene's fog colour from start on.
class Fog : public Behaviour {
    TW_TYPE(Fog, Behaviour)
public:
    Color fogColor = Color::White;
    void Start() override;
};

// Multiplies the scene's ambient light by 1.5 on all four channels at start (two of them
// give 2.25). Settings: "ambient" (not read).
class SetAmbient : public Behaviour {
    TW_TYPE(SetAmbient, Behaviour)
public:
    Color ambient = Color::White;
    void Start() override;
};

// Settings: "Delay" (seconds after start). State: "particles" (its own effect, told at
// creation not to play on its own and stopped). Operation: StartParticles.
class ParticleDelayStart : public Behaviour {
    TW_TYPE(ParticleDelayStart, Behaviour)
public:
    float Delay = 0.0f;
    Ref<ParticleSystem> particles;
    void Awake() override;
    void Start() override;
    void StartParticles();
};

// Destroys its object 3 s after start.
class ParticleDestroy : public Behaviour {
    TW_TYPE(ParticleDestroy, Behaviour)
public:
    void Start() override;
};

// Settings: "SecondsToRemove" (3): its object goes that long after start (0: at once).
// Operation: Remove (at once).
class RemoveInSeconds : public Behaviour {
    TW_TYPE(RemoveInSeconds, Behaviour)
public:
    float SecondsToRemove = 3.0f;
    void Start() override;
    void Remove();
};

// Turns its object to look at the main camera every frame. World text and quads read
// from -z, so a readable billboard puts them on a child turned 180 degrees.
class FaceCamera : public Behaviour {
    TW_TYPE(FaceCamera, Behaviour)
public:
    void Update() override;
};

// Holds the roll at 0 after every frame's movement: local Euler angles (x, y, 0).
class LockX : public Behaviour {
    TW_TYPE(LockX, Behaviour)
public:
    void LateUpdate() override;
};

// The escape key (the device's back key) quits as a player would: the store is saved
// on the way out. Never put one in a place, where Escape is the back key to the menu.
class Quit : public Behaviour {
    TW_TYPE(Quit, Behaviour)
public:
    void Update() override;
};

class QuitOnEscapeOrBack : public Behaviour {
    TW_TYPE(QuitOnEscapeOrBack, Behaviour)
public:
    void Update() override;
};

// Settings: "LevelUnlockedPanel". OnClick hides it and sets the time scale to 1.
class ResumeButton : public Behaviour {
    TW_TYPE(ResumeButton, Behaviour)
public:
    Ref<GameObject> LevelUnlockedPanel;
    void OnClick();
};

}  // namespace tw::game
