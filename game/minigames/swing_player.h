// The swing mini-game's cat (tag "Player"): it walks left while nothing is pressed,
// takes the rope on a press and swings around the hook, and lands on the top of a
// platform (one point), or crashes into a platform's side or the ground (game over).
//
// States: Waiting (0.35 s after load) -> Idle/Walking -> press: Swinging out (t to 1)
// -> Swinging back (collision volume on) -> a top: Landed -> re-centred -> Idle; a side
// or the ground: Over. Walking past x -7.8 falls off the field (Over); a back-swing
// that ends without touching anything falls too.
#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace tw {
class LineRenderer;
class Collider;
class Rigidbody;
struct Collision;
}  // namespace tw

namespace tw::game {

class AnimatedAtlas;
class GameController;

// Settings: "collisionParticle" (template path, "CatSwing/LandingDust"),
// "playerMoveSpeed" (1.5), "startPosition" (-2: home x), "playerBody" (the body object,
// tag "PlayerBody", with an AnimatedAtlas), the clips "fallSfx", "walkSfx", "hitSfx",
// "landSfx", "jumpSfx", "startWidth" and "endWidth" (0.06: rope widths). State:
// "nearestHook", "gameController", "target", "dummyTarget", "line". Statics:
// "isSwinging", "swingBack", "platformGlobalShift", "canStartTheGame".
class PlayerManager : public Behaviour {
    TW_TYPE(PlayerManager, Behaviour)
public:
    std::string collisionParticle;
    float playerMoveSpeed = 1.5f;
    float startPosition = -2.0f;
    Ref<GameObject> nearestHook, playerBody, gameController;
    static bool isSwinging;           // a swing or landing is in progress
    static bool swingBack;            // the back-swing is in progress
    static bool platformGlobalShift;  // every platform slides left
    static bool canStartTheGame;      // the game takes input
    std::string fallSfx, walkSfx, hitSfx, landSfx, jumpSfx;
    float startWidth = 0.06f, endWidth = 0.06f;
    Ref<LineRenderer> line;  // the rope
    Ref<GameObject> target;  // where the rope's cat end is drawn
    Ref<GameObject> dummyTarget;

    // Set-up: the hook, marker and controller found by tag; drag 100; the rope hidden.
    void Awake() override;
    // The start routine: the first platform, then input after 0.35 s.
    void Start() override;
    // Walking, walking off the field, and the press that starts a swing.
    void Update() override;
    // R reloads the scene.
    void LateUpdate() override;
    // Landing, crash on a side, crash on the ground.
    void OnCollisionEnter(Collision& c) override;

    // One walking step to the left.
    void setMovement();
    // 0 hides the rope; any other value places its two points (visibility unchanged).
    void setLine(int state);
    void playSfx(const std::string& clip);
    Routine initSwing();
    // Everything after a landing on `platform` (the root of the touched platform).
    Routine createNewPlatform(Ref<GameObject> platform);

    static void ResetStatics();

private:
    Routine StartGame();
    void WalkOff();
    void Release(float drag);
    void FallAfterMissedSwing();
    void SpawnParticle(glm::vec3 at);
    void SetAtlas(bool on);
    void SetBodyYaw(float degrees);
    void SetOwnYaw(float degrees);
    void SetFollowing(bool on);
    void SetHookYaw(float degrees);
    GameController* Controller() const;
    Collider* Volume() const;
    Rigidbody* Body() const;

    bool ready_ = false;        // every tagged object was found
    bool contact_ = false;      // the current swing touched something
    float startHeight_ = 0.5f;  // the cat's height band, kept across landings
};

}  // namespace tw::game
