// The swing mini-game's play field: the controller that creates platforms and slides in
// the game-over board, the platforms and their gems, the camera that follows the cat
// leftwards, and the texture effects (random textures, the scrolling background, the
// cat's sprite sheet). The cat itself is PlayerManager (swing_player.h); the board and
// the menu scene are in swing_screens.h.
//
// Geometry: the field is the x-z plane seen from above by an orthographic camera
// looking down (screen right = +x, screen up = +z); gravity pulls -y, away from the
// camera. Left is -x. Positions and rotations are world values unless called local.
//
// Shared values are class-wide statics registered under their class, so play scripts
// read them ("GameController.score"); the play scene's creation steps reset them, and
// so does the world reset.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/render/texture2d.h"

namespace tw {
class Renderer;
class TextMesh;
class Collider;
}  // namespace tw

namespace tw::game {

// The play scene's controller (tag "GameController"). Settings: "scoreText", "gemText"
// (objects with a TextMesh), "platform", "platformGem" (template paths, "CatSwing/
// Platform"), "gameoverPlane" (the board, hidden until game over), "availableBackgrounds"
// (3), "availablePlatforms" (2). State: "goFlag", "canCreatePlatform". Statics: "score",
// "bestScore", "collectedGem", "gameover", "platformCreated", "randomBackgroundIndex",
// "randomPlatfromIndex".
class GameController : public Behaviour {
    TW_TYPE(GameController, Behaviour)
public:
    Ref<GameObject> scoreText, gemText;
    static int score;         // points of this game
    static int bestScore;     // stored best at scene start
    static int collectedGem;  // gems collected in this game
    std::string platform, platformGem;
    Ref<GameObject> gameoverPlane;
    static bool gameover;
    bool goFlag = false;            // the game-over sequence was started
    bool canCreatePlatform = true;  // the 1.5 s creation lock is open
    static int platformCreated;
    int availableBackgrounds = 3;
    int availablePlatforms = 2;
    static int randomBackgroundIndex;
    static int randomPlatfromIndex;

    // Creation: 60 frames per second asked for, the game's values reset, the stored
    // best read, the textures of this game drawn.
    void Awake() override;
    // The score and gem texts; the score text is hidden once the game is over.
    void Update() override;
    // Starts the game-over sequence once.
    void LateUpdate() override;

    // One platform unless locked: plain three times in four, with a gem otherwise.
    Routine clonePlatform();
    // Shows the board and slides it in from z -7 to 7.
    Routine processGameover();
    // Starts clonePlatform on this controller (what the cat asks for).
    void RequestPlatform();

    static void ResetStatics();
};

// One platform (root "Platform", turned 180 degrees about y): a top part that is landed
// on and a side part that is crashed into. Settings: "childHead", "childBody",
// "itemInside" (the gem of a gem platform), "speed" (3: slide speed), "canGoToPosition"
// (slides in after creation), "targetPosition" (x = target x, y = target z),
// "startPosition" (15: x the slide starts from), "targetWidth" (0.5: x scale per width
// unit), "widthModifier" (1: width in units, 1 to 3).
class PlatformMover : public Behaviour {
    TW_TYPE(PlatformMover, Behaviour)
public:
    Ref<GameObject> childHead, childBody, itemInside;
    float speed = 3.0f;
    bool canGoToPosition = false;
    glm::vec2 targetPosition{0.0f};
    float startPosition = 15.0f;
    float targetWidth = 0.5f;
    int widthModifier = 1;

    // Set-up: target, width, the gem's scale, the tiling and the slide-in.
    void Start() override;
    // Slides left while the row shifts; destroys the platform once past x -7.5.
    void Update() override;
    // Where a new platform first stands: its creation spot moved out to startPosition,
    // so it is never drawn where it was made before its set-up runs.
    void PlaceAtStart();
    Routine goToPosition();
};

// The bob of a gem and its drop at a landing. Settings: "speed" (0.5), "offset" (0.015:
// bob distance along local z). State: "startingPos", "newTarget", "canCycle". Static:
// "canDrop" (every gem stops bobbing).
class ItemMover : public Behaviour {
    TW_TYPE(ItemMover, Behaviour)
public:
    float speed = 0.5f;
    float offset = 0.015f;
    glm::vec3 startingPos{0.0f};
    float newTarget = 0.0f;
    bool canCycle = true;
    static bool canDrop;

    void Awake() override;
    void Update() override;
    Routine move();
    Routine back();
    // Collision volume off and a physics body with drag 2, so the gem falls away.
    void drop();
};

// The pickup of a gem (tag "gem") by the cat's body (tag "PlayerBody"). Setting:
// "itemCollect" (clip path).
class TriggerDetector : public Behaviour {
    TW_TYPE(TriggerDetector, Behaviour)
public:
    std::string itemCollect;
    void OnTriggerEnter(Collider& other) override;
    void playSfx(const std::string& clip);
};

// The play scene's camera: follows the cat leftwards once it passes playerPosLimit, and
// never further left than x -8. Settings: "player" (found by the tag "Player" at
// start), "playerPosLimit" (-2.5).
class CatSwingCameraController : public Behaviour {
    TW_TYPE(CatSwingCameraController, Behaviour)
public:
    Ref<GameObject> player;
    float playerPosLimit = -2.5f;
    void Start() override;
    void LateUpdate() override;
    void followPlayer();
};

// A sprite sheet played on the material of the renderer on this object (or below it):
// tileX x tileY frames at framesPerSecond, frame 0 at the top left. Settings: "tileX",
// "tileY", "framesPerSecond" (16). State: "index", "size", "uIndex", "vIndex", "offset".
// tileX or tileY of 0 or less: one log line and the atlas switches itself off.
class AnimatedAtlas : public Behaviour {
    TW_TYPE(AnimatedAtlas, Behaviour)
public:
    int tileX = 0, tileY = 0;
    float framesPerSecond = 16.0f;
    int index = 0;
    glm::vec2 size{1.0f};
    int uIndex = 0, vIndex = 0;
    glm::vec2 offset{0.0f};

    void Update() override;
    // Computes index, size, uIndex, vIndex and offset for a time since launch.
    void FrameAt(double seconds);
};

// Gives the material of the renderer on this object the texture of this game's draw.
// Settings: "type" (background or platform), "availableTextures" (texture paths).
class TextureRandomizer : public Behaviour {
    TW_TYPE(TextureRandomizer, Behaviour)
public:
    enum class types { background = 0, platform = 1 };
    types type = types::background;
    std::vector<TexturePtr> availableTextures;
    void Start() override;
};

// Scrolls the background texture while the platforms slide. Settings: "damper" (0.1),
// "coef" (2). State: "offset".
class TextureScroller : public Behaviour {
    TW_TYPE(TextureScroller, Behaviour)
public:
    float offset = 0.0f;
    float damper = 0.1f;
    float coef = 2.0f;
    void Update() override;
};

// Whether a platform draw (uniform in 0..1) makes a gem platform: above 0.75, so a
// plain one three times in four and at exactly 0.75.
inline bool DrawsGemPlatform(float draw) { return draw > 0.75f; }

// The renderer of an object or of its first drawn descendant; nullptr when none.
Renderer* RendererOf(GameObject& g);

}  // namespace tw::game
