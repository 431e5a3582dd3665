// The jump mini-game ("DogJumpGame"): a dog under 2D physics that each tap stops and
// kicks upwards, pillars that come in from the right at random heights and score when
// they pass, and a touch of anything that ends the game. The best score is kept under
// "Score" and reported to the game service's board "quorvel.rank".
//
// States: Intro (isGameStart false) -> the start button -> Playing (isGameStart) -> any
// contact of the dog -> Over (isGameOver) -> "Play again" reloads, the home button or
// the back key goes to "Loading".
#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace tw {
class AudioSource;
class Camera;
class Collider2D;
class Text;
}  // namespace tw

namespace tw::game {

class DogGamePlayer;

// The scene's manager. Settings: "player" (the dog), "pillarPrefab" (template path,
// "DogJump/Pillar"), "spawnTime" (4: seconds between pillars). State: "isGameStart",
// "isGameOver", the screen elements ("startButton", "overButton", "readyLabel",
// "overLabel", "tabLabel", "titleLabel", "rankBoard") and their homes ("posStartButton"
// ...), "oldScore", "score", the text widgets ("scoreLabel", "resultScore",
// "resultBestScore", "oldScoreLabel"), "cam", "camPosition", "playerPosition".
class GameManager : public Behaviour {
    TW_TYPE(GameManager, Behaviour)
public:
    Ref<DogGamePlayer> player;
    std::string pillarPrefab;
    float spawnTime = 4.0f;
    bool isGameStart = false, isGameOver = false;
    Ref<GameObject> startButton, overButton, readyLabel, overLabel, tabLabel, titleLabel, rankBoard;
    glm::vec3 posStartButton{0.0f}, posOverButton{0.0f}, posReadyLabel{0.0f}, posOverLabel{0.0f}, posTabLabel{0.0f},
        posTitleLabel{0.0f}, posRankBoard{0.0f};
    int oldScore = 0;
    int score = 0;
    Ref<Text> scoreLabel, resultScore, resultBestScore, oldScoreLabel;
    Ref<Camera> cam;
    glm::vec3 camPosition{0.0f};
    glm::vec3 playerPosition{0.0f};

    // Parking spots of the screen elements (local positions).
    static constexpr glm::vec3 U{0.0f, 2000.0f, 0.0f}, D{0.0f, -2000.0f, 0.0f}, L{-2000.0f, 0.0f, 0.0f},
        R{2000.0f, 0.0f, 0.0f};

    void Start() override;
    // The back key goes home; a press while playing makes the dog jump.
    void Update() override;

    void StartGame();
    void ReloadGame();
    void GoHome();
    void LoadOldScore();
    void ShowIntro();
    void StopGame();
    void ShowGameOver();
    void SaveNewScore();
    void AddScore();
    void ShakeCam();
    void DisplayScore();
    // One pillar after spawnTime, then again while the game runs (routine "SpawnPillar").
    Routine SpawnPillar();
    // Waits dtime seconds, then calls callback.
    Routine DelayActoin(float dtime, std::function<void()> callback);
    // Places the element at pos1 at once and eases it to pos2 over 0.4 s; a new move of
    // an element replaces the one still running on it. Screen elements move by their
    // anchored position, other objects by their local position.
    static void TweenMove(GameObject* tr, glm::vec3 pos1, glm::vec3 pos2);
    // Seconds a TweenMove takes.
    static constexpr float kTweenSeconds = 0.4f;

private:
    bool FindElements();
    glm::vec3 Home(const Ref<GameObject>& element) const;
    bool leaving_ = false;
};

// The dog (the object named "Player"): a Rigidbody2D with a trigger CircleCollider2D.
// Settings: "gameManager", the clips "hitClip", "jumpClip", "deathClip", "goodClip".
// State: "pos" (distance travelled, drives the background), "speed" (-1..1 per
// second), "direction" (1, 0 or -1), the sources "hitSound", "jumpSound",
// "deathSound", "goodSound" (made at creation, muted while the stored mute is on).
class DogGamePlayer : public Behaviour {
    TW_TYPE(DogGamePlayer, Behaviour)
public:
    Ref<GameManager> gameManager;
    float pos = 0.0f;
    float speed = 0.0f;
    int direction = 0;
    std::string hitClip, jumpClip, deathClip, goodClip;
    Ref<AudioSource> hitSound, jumpSound, deathSound, goodSound;

    // The four sources; the body floats (kinematic) until the game starts.
    void Awake() override;
    // Travel, then tilt; the sources follow the mute setting.
    void Update() override;
    void OnTriggerEnter2D(Collider2D& other) override;

    void StartPlayer();
    void OnJump();
    void PlayGoodSound();
    void DamageEffect();
    void OnRight();
    void OnLeft();
    void OnStop();
    void AddSpeed(float delta);
    void SetSpeed(float spd);
    void OnAttack();

private:
    Ref<AudioSource> AddSource(const std::string& clip);
};

// The scrolling background: x = -(pos * speed) wrapped every 32 units. Settings:
// "speed" (background units per unit of travel), "player" (found by the name "Player").
class Scroll : public Behaviour {
    TW_TYPE(Scroll, Behaviour)
public:
    float speed = 0.0f;
    Ref<DogGamePlayer> player;
    void Start() override;
    void Update() override;
    // The background's x for a distance travelled.
    static float OffsetFor(float pos, float speed);
};

// One pillar: travels left, scores once below x -3, is destroyed below x -5 and stands
// still once the game is over. Settings: "speed" (2), "gameManager". State: "ok".
class Pillar : public Behaviour {
    TW_TYPE(Pillar, Behaviour)
public:
    float speed = 2.0f;
    Ref<GameManager> gameManager;
    bool ok = false;
    void Update() override;
    void SetOk();
};

// The game-wide keeper of the jump game's settings and score, alive across scene loads.
// State: "muteValue", "scoreValue". Statics: "s_instance", "muteKey" ("Mute"),
// "scoreKey" ("Score"), "leaderBoard" ("quorvel.rank").
class GlobalVarManager : public Behaviour {
    TW_TYPE(GlobalVarManager, Behaviour)
public:
    static Ref<GlobalVarManager> s_instance;
    static std::string muteKey, scoreKey, leaderBoard;
    int muteValue = 0;
    int scoreValue = 0;

    // The cached instance, else the one found in the scene (then cached); nullptr with
    // "Fail to get Manager Instance" when there is none.
    static GlobalVarManager* instance();

    // Creation: the first one lives across scene loads, reads "Mute" and "Score" when
    // they are stored and signs in; a later copy removes itself.
    void Awake() override;
    void OnApplicationQuit() override;

    bool GetMuteValue();
    void SetMuteValue(int val);
    // Mute on when it is off, off when it is on; stored at once.
    void ToggleMute();
    int GetScoreValue();
    void SetScoreValue(int val);
    void SaveScoreRecord(int score);
    // Game-service calls, made only while signed in.
    void ReportScore(const std::string& leaderboardId, long long score);
    void ReportProgress(const std::string& achievementId, double progress);
    void ShowAchievements();
    void ShowLeaderboard();

    static void ResetStatics();
};

// The buttons that reach GlobalVarManager go through this forwarder on the button: the
// scene's own GlobalVarManager removes itself when one lives from an earlier load, so a
// call bound to it would be lost; these reach the instance that lives. Setting:
// "showsMute" (the button's text says whether the sound is on or off).
class GlobalVarButton : public Behaviour {
    TW_TYPE(GlobalVarButton, Behaviour)
public:
    bool showsMute = false;
    void Update() override;
    void ToggleMute();
    void ShowLeaderboard();
    void ShowAchievements();
};

}  // namespace tw::game
