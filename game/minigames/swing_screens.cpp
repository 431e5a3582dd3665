/*
 * Turns taps into actions on the game-over board and in the menu. Each frame in which canTap is
 * open, a manager asks TapPointThisFrame for a released touch or click, casts a ray through it
 * with ObjectUnderScreenPoint and picks the action by the name of the object hit. A recognised
 * button starts Pulse, which closes canTap until the button is back to size, while scene changes
 * run beside it in LoadAfter. The board also stores the result of the game, and this has to happen
 * before the next scene load resets the shared values.
 */
#include "game/minigames/swing_screens.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/services/application.h"
#include "game/minigames/minigame_common.h"
#include "game/minigames/swing_game.h"
#include "game/state/saved_state.h"

namespace tw::game {

// A tap counts on release, not on press. Only the first touch is looked at; if it has not ended,
// the mouse button is still tried. On false, point is left as it was.
bool TapPointThisFrame(glm::vec2& point) {
    if (Input::TouchCount() > 0) {
        Touch first = Input::GetTouch(0);
        if (first.phase == TouchPhase::Ended) {
            point = first.position;
            return true;
        }
    }
    if (Input::GetMouseButtonUp(0)) {
        point = Input::MousePosition();
        return true;
    }
    return false;
}

// Needs a main camera and a collider on the button; without either the result is nullptr, which
// the callers treat as a tap on nothing. The ray and the hit are handed back through the caller's
// variables.
GameObject* ObjectUnderScreenPoint(glm::vec2 point, TapRay& ray, RaycastHit& hit) {
    Camera* cam = Camera::Main();
    if (!cam) return nullptr;
    cam->ScreenPointToRay(point, ray.origin, ray.direction);
    if (!Physics::Raycast(ray.origin, ray.direction, hit) || !hit.collider) return nullptr;
    return &hit.collider->GetGameObject();
}

namespace {
// The button pulse both screens share: up to 1.1 times the size and back, over x and z
// (the screen's axes), with taps closed meanwhile.
Routine Pulse(Ref<GameObject> btn, float speed, bool* canTap) {
    *canTap = false;
    // An empty reference skips the animation, and canTap opens again at once.
    if (btn) {
        const glm::vec3 s0 = btn->GetTransform().LocalScale();
        const glm::vec3 s1 = s0 * 1.1f;
        // The reference is tested at each step because the button may be gone after a wait. Local
        // y is read back and kept, since only x and z show on the screen.
        auto scaleTo = [&btn](glm::vec3 from, glm::vec3 to, float t) {
            if (!btn) return;
            glm::vec3 s = btn->GetTransform().LocalScale();
            btn->GetTransform().SetLocalScale({Mathf::SmoothStep(from.x, to.x, t), s.y,
                                               Mathf::SmoothStep(from.z, to.z, t)});
        };
        float t = 0.0f;
        // Growing and shrinking each take about 1 / speed seconds, so a speed of 10 gives roughly
        // 0.2 s in all. The loop lets t pass 1, so its last step works at the end of the curve.
        while (t <= 1.0f) {
            t += Time::DeltaTime() * speed;
            scaleTo(s0, s1, t);
            co_await NextFrame();
        }
        float r = 0.0f;
        while (r <= 1.0f) {
            r += Time::DeltaTime() * speed;
            scaleTo(s1, s0, r);
            co_await NextFrame();
        }
    }
    *canTap = true;
}
}  // namespace

// ---------------------------------------------------------------- GameoverManager
TW_REGISTER(GameoverManager) {
    t.Field("scoreText", &GameoverManager::scoreText);
    t.Field("bestScoreText", &GameoverManager::bestScoreText);
    t.Field("menuTap", &GameoverManager::menuTap);
    t.State("canTap", &GameoverManager::canTap);
    t.Field("buttonAnimationSpeed", &GameoverManager::buttonAnimationSpeed);
    t.Field("PackageName", &GameoverManager::PackageName);
    t.Op("tapManager", &GameoverManager::tapManager);
    t.Op("saveScore", &GameoverManager::saveScore);
    t.Op("DoRating", &GameoverManager::DoRating);
    t.Op("playSfx", &GameoverManager::playSfx);
    t.RoutineOp("animateButton", &GameoverManager::animateButton);
}

void GameoverManager::Awake() { canTap = true; }

void GameoverManager::playSfx(const std::string& clip) { PlaySfx(GetComponent<AudioSource>(), clip); }

// The best shown is the larger of the two: with 12 stored and 15 just scored, the board reads 15
// before anything is saved.
void GameoverManager::LateUpdate() {
    if (TextMesh* s = scoreText.Get()) s->SetText(std::to_string(GameController::score));
    if (TextMesh* b = bestScoreText.Get())
        b->SetText(std::to_string(std::max(GameController::bestScore, GameController::score)));
    if (canTap) tapManager();
}

// Pulse writes through this pointer into the manager, so the manager has to outlive the routine.
Routine GameoverManager::animateButton(Ref<GameObject> btn) { return Pulse(btn, buttonAnimationSpeed, &canTap); }

// The scene name is taken by value because the caller's string may be gone when the routine
// resumes after the wait.
Routine GameoverManager::LoadAfter(std::string scene, float seconds) {
    co_await WaitForSeconds(seconds);
    SceneManager::LoadScene(scene);
}

// The names must match the objects in the scene, as nothing else identifies a button. Retry and
// menu save before leaving; the like and high score buttons stay on the board and save nothing.
void GameoverManager::tapManager() {
    glm::vec2 point;
    if (!TapPointThisFrame(point)) return;
    GameObject* hit = ObjectUnderScreenPoint(point, ray, hitInfo);
    if (!hit) return;
    const std::string name = hit->Name();
    Log::Info("GameoverManager tap: " + name);
    Ref<GameObject> btn(hit);
    if (name == "retryButton") {
        playSfx(menuTap);
        saveScore();
        StartRoutine(animateButton(btn), "animateButton");
        // The 0.4 s delay leaves time for the pulse and the click sound before the scene is
        // replaced.
        StartRoutine(LoadAfter(SceneManager::ActiveSceneName(), 0.4f), "LoadAfter");
    } else if (name == "menuButton") {
        playSfx(menuTap);
        saveScore();
        StartRoutine(animateButton(btn), "animateButton");
        StartRoutine(LoadAfter("CatSwingMenu", 0.5f), "LoadAfter");
    } else if (name == "likeButton") {
        playSfx(menuTap);
        StartRoutine(animateButton(btn), "animateButton");
        DoRating();
    } else if (name == "highscoreButton") {
        playSfx(menuTap);
        StartRoutine(animateButton(btn), "animateButton");
    }
}

// The last score is written each time, the best only when beaten, and gems are added to the stored
// amount: 20 stored and 3 collected give 23.
void GameoverManager::saveScore() {
    const int score = GameController::score;
    Prefs::SetInt(Keys::LastScore, score);
    if (ReadStoredInt(Keys::BestScore, "GameoverManager") < score) Prefs::SetInt(Keys::BestScore, score);
    if (GameController::collectedGem > 0)
        Prefs::SetInt(Keys::AvailableGem,
                      ReadStoredInt(Keys::AvailableGem, "GameoverManager") + GameController::collectedGem);
    Prefs::Save();
}

void GameoverManager::DoRating() {
    if (PackageName.empty()) {
        Log::Warning("GameoverManager DoRating: no PackageName; no store page to open");
        return;
    }
    // The market scheme is handled by the store app on Android, which opens the page of the given
    // package.
    Application::OpenURL("market://details?id=" + PackageName);
}

// ---------------------------------------------------------------- MenuManager
TW_REGISTER(MenuManager) {
    t.Field("buttonAnimationSpeed", &MenuManager::buttonAnimationSpeed);
    t.Field("canTap", &MenuManager::canTap);
    t.Field("tapSfx", &MenuManager::tapSfx);
    t.Field("bestScore", &MenuManager::bestScore);
    t.Op("tapManager", &MenuManager::tapManager);
    t.Op("playSfx", &MenuManager::playSfx);
    t.RoutineOp("animateButton", &MenuManager::animateButton);
}

void MenuManager::Awake() {
    if (TextMesh* best = bestScore.Get()) best->SetText(std::to_string(ReadStoredInt(Keys::BestScore, "MenuManager")));
}

void MenuManager::Start() { ReportLevelEvent(SceneManager::ActiveSceneName()); }

void MenuManager::playSfx(const std::string& clip) { PlaySfx(GetComponent<AudioSource>(), clip); }

void MenuManager::Update() {
    if (canTap) tapManager();
}

Routine MenuManager::animateButton(Ref<GameObject> btn) { return Pulse(btn, buttonAnimationSpeed, &canTap); }

Routine MenuManager::LoadAfter(std::string scene, float seconds) {
    co_await WaitForSeconds(seconds);
    SceneManager::LoadScene(scene);
}

// Objects other than the two buttons are logged and then ignored, so they neither pulse nor close
// canTap. Either button loads its scene after 1 s.
void MenuManager::tapManager() {
    glm::vec2 point;
    if (!TapPointThisFrame(point)) return;
    GameObject* hit = ObjectUnderScreenPoint(point, ray, hitInfo);
    if (!hit) return;
    const std::string name = hit->Name();
    Log::Info("MenuManager tap: " + name);
    if (name != "btnPlay" && name != "btnExit") return;
    playSfx(tapSfx);
    StartRoutine(animateButton(Ref<GameObject>(hit)), "animateButton");
    StartRoutine(LoadAfter(name == "btnPlay" ? "CatSwingGame" : "Loading", 1.0f), "LoadAfter");
}

}  // namespace tw::game
