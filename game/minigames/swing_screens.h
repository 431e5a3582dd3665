// The swing mini-game's tapped screens: the game-over board of the play scene and the
// menu scene. Their buttons are 3D boxes with colliders; a tap (a finger lifted, or the
// primary mouse button released) casts a ray from the main camera through the screen
// point, and the name of the object hit picks the button. A pressed button pulses, and
// no tap is taken until the pulse has ended.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"

namespace tw {
class TextMesh;
}

namespace tw::game {

// The last tap's ray and what it hit (the managers' working storage).
struct TapRay {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
};

// The screen point of a tap this frame: the first finger when it lifted, else the
// mouse when its primary button was released; false when there is none.
bool TapPointThisFrame(glm::vec2& point);
// The object under a screen point as the main camera sees it (colliders, triggers
// skipped); nullptr when nothing is hit or there is no main camera.
GameObject* ObjectUnderScreenPoint(glm::vec2 point, TapRay& ray, RaycastHit& hit);

// On the game-over board. Settings: "scoreText", "bestScoreText" (3D texts), "menuTap"
// (clip path), "buttonAnimationSpeed" (9), "PackageName" (the store identifier the
// rating link names). State: "canTap".
class GameoverManager : public Behaviour {
    TW_TYPE(GameoverManager, Behaviour)
public:
    Ref<TextMesh> scoreText, bestScoreText;
    std::string menuTap;
    bool canTap = true;
    float buttonAnimationSpeed = 9.0f;
    std::string PackageName;
    RaycastHit hitInfo;
    TapRay ray;

    void Awake() override;
    // The board's numbers, then one tap check while taps are open.
    void LateUpdate() override;
    void tapManager();
    Routine animateButton(Ref<GameObject> btn);
    // "lastScore", "bestScore" when beaten, "availableGem" when gems were collected.
    void saveScore();
    // Opens "market://details?id=" + PackageName; an empty PackageName opens nothing.
    void DoRating();
    void playSfx(const std::string& clip);

private:
    Routine LoadAfter(std::string scene, float seconds);
};

// In the menu scene. Settings: "buttonAnimationSpeed" (9), "canTap" (true), "tapSfx"
// (clip path), "bestScore" (3D text of the stored best).
class MenuManager : public Behaviour {
    TW_TYPE(MenuManager, Behaviour)
public:
    float buttonAnimationSpeed = 9.0f;
    bool canTap = true;
    std::string tapSfx;
    Ref<TextMesh> bestScore;
    RaycastHit hitInfo;
    TapRay ray;

    void Awake() override;
    void Start() override;
    void Update() override;
    void tapManager();
    Routine animateButton(Ref<GameObject> btn);
    void playSfx(const std::string& clip);

private:
    Routine LoadAfter(std::string scene, float seconds);
};

}  // namespace tw::game
