/*
 * Runs the world of the swing game around the cat: platforms are made, slide in, drift left and
 * vanish, gems bob and are collected, and camera and textures keep pace. GameController holds the
 * statics of a round; its Awake clears them and draws the texture indices that TextureRandomizer
 * picks up in Start. RequestPlatform leads through clonePlatform to a PlatformMover, which sizes
 * itself and eases into place. PlayerManager::platformGlobalShift turns on the scrolling of
 * platforms and TextureScroller alike, ItemMover::canDrop halts the bobbing of all items, and
 * gameover swaps the live score for the board.
 */
#include "game/minigames/swing_game.h"

#include <cmath>

#include "engine/assets/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/text_mesh.h"
#include "engine/services/application.h"
#include "game/minigames/minigame_common.h"
#include "game/minigames/swing_player.h"
#include "game/state/saved_state.h"

namespace tw::game {

int GameController::score = 0;
int GameController::bestScore = 0;
int GameController::collectedGem = 0;
bool GameController::gameover = false;
int GameController::platformCreated = 0;
int GameController::randomBackgroundIndex = 0;
int GameController::randomPlatfromIndex = 0;
bool ItemMover::canDrop = false;

namespace {
// The constant exists for its initializer, which registers the handler during static
// initialization, so no other code has to call it.
const bool kReset = [] {
    World::AddResetHandler([] {
        GameController::ResetStatics();
        PlayerManager::ResetStatics();
    });
    return true;
}();

// Where every new platform is made, and its turn.
constexpr glm::vec3 kPlatformSpawn{1.5f, 0.5f, -5.0f};
constexpr float kPlatformTurn = 180.0f;
constexpr float kDestroyX = -7.5f;

void SetX(Transform& t, float x) {
    glm::vec3 p = t.Position();
    p.x = x;
    t.SetPosition(p);
}

// Null comes back for a missing object, a missing renderer or a missing material alike, so callers
// need a single test.
MaterialPtr MaterialOf(GameObject* g) {
    if (!g) return nullptr;
    Renderer* r = RendererOf(*g);
    return r ? r->GetMaterial() : nullptr;
}
}  // namespace

Renderer* RendererOf(GameObject& g) { return g.GetComponentInChildren<Renderer>(true); }

// ---------------------------------------------------------------- GameController
TW_REGISTER(GameController) {
    t.Field("scoreText", &GameController::scoreText);
    t.Field("gemText", &GameController::gemText);
    t.Static("score", &GameController::score);
    t.Static("bestScore", &GameController::bestScore);
    t.Static("collectedGem", &GameController::collectedGem);
    t.Field("platform", &GameController::platform);
    t.Field("platformGem", &GameController::platformGem);
    t.Field("gameoverPlane", &GameController::gameoverPlane);
    t.Static("gameover", &GameController::gameover);
    t.State("goFlag", &GameController::goFlag);
    t.State("canCreatePlatform", &GameController::canCreatePlatform);
    t.Static("platformCreated", &GameController::platformCreated);
    t.Field("availableBackgrounds", &GameController::availableBackgrounds);
    t.Field("availablePlatforms", &GameController::availablePlatforms);
    t.Static("randomBackgroundIndex", &GameController::randomBackgroundIndex);
    t.Static("randomPlatfromIndex", &GameController::randomPlatfromIndex);
    t.RoutineOp("clonePlatform", &GameController::clonePlatform);
    t.RoutineOp("processGameover", &GameController::processGameover);
}

void GameController::ResetStatics() {
    score = bestScore = collectedGem = platformCreated = 0;
    randomBackgroundIndex = randomPlatfromIndex = 0;
    gameover = false;
    ItemMover::canDrop = false;
}

// Statics outlive the scene, so the values of the last round must be set back here. The two
// indices are drawn in Awake because TextureRandomizer reads them in its Start.
void GameController::Awake() {
    Application::SetTargetFrameRate(60);
    gameover = false;
    if (GameObject* board = gameoverPlane.Get()) board->SetActive(false);
    goFlag = false;
    canCreatePlatform = true;
    platformCreated = 0;
    collectedGem = 0;
    score = 0;
    bestScore = ReadStoredInt(Keys::BestScore, "GameController");
    randomBackgroundIndex = Random::Range(0, availableBackgrounds);
    randomPlatfromIndex = Random::Range(0, availablePlatforms);
}

// Once the game is over the early return also stops the gem text, which stays visible with the
// last count written to it.
void GameController::Update() {
    auto* scoreMesh = scoreText ? scoreText->GetComponent<TextMesh>() : nullptr;
    if (gameover) {
        // The score moves to the board: the text and whatever is drawn with it go.
        if (scoreMesh) scoreMesh->SetEnabled(false);
        if (scoreText)
            for (Renderer* r : scoreText->GetComponentsInChildren<Renderer>()) r->SetEnabled(false);
        return;
    }
    if (scoreMesh) scoreMesh->SetText(std::to_string(score));
    if (auto* gemMesh = gemText ? gemText->GetComponent<TextMesh>() : nullptr)
        gemMesh->SetText(std::to_string(collectedGem));
}

// gameover stays true frame after frame; goFlag lets only the first of them start the board, since
// a second routine would slide it in again from the beginning.
void GameController::LateUpdate() {
    if (gameover && !goFlag) {
        goFlag = true;
        StartRoutine(processGameover(), "processGameover");
    }
}

void GameController::RequestPlatform() { StartRoutine(clonePlatform(), "clonePlatform"); }

// canCreatePlatform works as a latch: it closes before the wait and opens 1.5 seconds later. A
// request that arrives in between ends at once and is not queued. A missing template still takes
// the full wait, which also keeps its warning from repeating faster than that.
Routine GameController::clonePlatform() {
    if (!canCreatePlatform) co_return;
    // Counted before the platform is made, so that its Start already sees itself in the total: the
    // first platform reads 1.
    platformCreated += 1;
    canCreatePlatform = false;
    const std::string& path = DrawsGemPlatform(Random::Value()) ? platformGem : platform;
    const GameObject* tmpl = path.empty() ? nullptr : Assets::LoadTemplate(path);
    if (!tmpl) {
        Log::Warning("GameController clonePlatform: no platform template" + (path.empty() ? "" : " \"" + path + "\"") +
                     "; no platform made");
    } else {
        GameObject* p = World::Get().Instantiate(*tmpl, kPlatformSpawn, Rot::Euler(Vec3{0.0f, kPlatformTurn, 0.0f}));
        p->SetName("Platform");
        // The flag has to be set before the mover's Start, which otherwise returns without
        // widening or easing the platform. Moving it to startPosition now keeps it from showing at
        // the spawn x first.
        if (auto* mover = p->GetComponent<PlatformMover>()) {
            mover->canGoToPosition = true;
            mover->PlaceAtStart();
        }
    }
    co_await WaitForSeconds(1.5);
    canCreatePlatform = true;
}

// Waits half a second, then eases the board's z from -7 to 7. With t growing by 1.4 per second the
// slide takes about 0.7 seconds. The loop tests t after the step, so the last position is written
// with t at 1 or more.
Routine GameController::processGameover() {
    GameObject* board = gameoverPlane.Get();
    if (!board) {
        Log::Warning("GameController processGameover: no gameoverPlane; no board to show");
        co_return;
    }
    board->SetActive(true);
    co_await WaitForSeconds(0.5);
    float t = 0.0f;
    do {
        t += Time::DeltaTime() * 1.4f;
        // Fetched anew in each frame, because the board can be gone by the time the routine
        // resumes.
        if (GameObject* b = gameoverPlane.Get()) {
            glm::vec3 p = b->GetTransform().Position();
            p.z = Mathf::SmoothStep(-7.0f, 7.0f, t);
            b->GetTransform().SetPosition(p);
        }
        co_await NextFrame();
    } while (t < 1.0f);
}

// ---------------------------------------------------------------- PlatformMover
TW_REGISTER(PlatformMover) {
    t.Field("childHead", &PlatformMover::childHead);
    t.Field("childBody", &PlatformMover::childBody);
    t.Field("itemInside", &PlatformMover::itemInside);
    t.Field("speed", &PlatformMover::speed);
    t.Field("canGoToPosition", &PlatformMover::canGoToPosition);
    t.Field("targetPosition", &PlatformMover::targetPosition);
    t.Field("startPosition", &PlatformMover::startPosition);
    t.Field("targetWidth", &PlatformMover::targetWidth);
    t.Field("widthModifier", &PlatformMover::widthModifier);
    t.RoutineOp("goToPosition", &PlatformMover::goToPosition);
}

void PlatformMover::PlaceAtStart() { SetX(GetTransform(), startPosition); }

// Picks the resting place and width, then starts the slide. targetPosition is a pair of x and z,
// so its y member is a depth. The x range moves right by 0.05 per platform made: the tenth adds
// 0.5 and lands between 0.75 and 3.0.
void PlatformMover::Start() {
    targetPosition = {Random::Range(0.25f, 2.5f) + float(GameController::platformCreated) * 0.05f,
                      Random::Range(-5.0f, -4.5f)};
    widthModifier = Random::Range(1, 4);
    // The platform's x scale grows by widthModifier and would stretch a child with it. Dividing
    // the gem's own x scale by the same number cancels that: at 2, half the scale under twice the
    // width. At 1 there is nothing to cancel.
    if (GetGameObject().CompareTag("platform-gem") && itemInside && widthModifier >= 2) {
        Transform& gem = itemInside->GetTransform();
        glm::vec3 s = gem.LocalScale();
        s.x /= float(widthModifier);
        gem.SetLocalScale(s);
    }
    if (!canGoToPosition) return;
    // The textures repeat as many times as the platform is widened, so a platform of modifier 3
    // shows three repeats across instead of one stretched picture.
    if (MaterialPtr head = MaterialOf(childHead.Get())) head->SetMainTextureScale({float(widthModifier), 1.0f});
    if (MaterialPtr body = MaterialOf(childBody.Get())) body->SetMainTextureScale({float(widthModifier), 12.0f});
    // Multiplies the setting in place, so this must run only once per platform; a second pass
    // would widen it again.
    targetWidth *= float(widthModifier);
    glm::vec3 s = GetTransform().LocalScale();
    s.x = targetWidth;
    GetTransform().SetLocalScale(s);
    StartRoutine(goToPosition(), "goToPosition");
}

void PlatformMover::Update() {
    if (PlayerManager::platformGlobalShift) {
        Transform& t = GetTransform();
        SetX(t, t.Position().x - Time::DeltaTime() * speed);
    }
    if (GetTransform().LocalPosition().x < kDestroyX) tw::Destroy(&GetGameObject());
}

// Takes about a third of a second, as t grows by 3 per second. Only x is eased: z takes its final
// value in the first step, and y is read back each frame so that other changes to the height
// survive.
Routine PlatformMover::goToPosition() {
    float t = 0.0f;
    do {
        t += Time::DeltaTime() * 3.0f;
        glm::vec3 p = GetTransform().Position();
        GetTransform().SetPosition({Mathf::SmoothStep(startPosition, targetPosition.x, t), p.y, targetPosition.y});
        co_await NextFrame();
    } while (t < 1.0f);
}

// ---------------------------------------------------------------- ItemMover
TW_REGISTER(ItemMover) {
    t.Field("speed", &ItemMover::speed);
    t.Field("offset", &ItemMover::offset);
    t.State("startingPos", &ItemMover::startingPos);
    t.State("newTarget", &ItemMover::newTarget);
    t.State("canCycle", &ItemMover::canCycle);
    t.Static("canDrop", &ItemMover::canDrop);
    t.Op("drop", &ItemMover::drop);
    t.RoutineOp("move", &ItemMover::move);
    t.RoutineOp("back", &ItemMover::back);
}

// Both ends of the bobbing are fixed here in local space, so the item keeps its path while its
// platform moves. canDrop is one flag for all items, and each new item clears it for the others
// too.
void ItemMover::Awake() {
    canCycle = true;
    canDrop = false;
    startingPos = GetTransform().LocalPosition();
    newTarget = startingPos.z + offset;
}

// canCycle is handed along: cleared when move starts and given back by back, so one item never
// runs two cycles at once.
void ItemMover::Update() {
    if (canCycle && !canDrop) {
        StartRoutine(move(), "move");
        canCycle = false;
    }
    // The limit also binds the bobbing: an item whose start or target lies above local z 1 would
    // remove itself.
    if (GetTransform().LocalPosition().z > 1.0f) tw::Destroy(&GetGameObject());
}

namespace {
void SetLocalZ(Transform& t, float z) {
    glm::vec3 p = t.LocalPosition();
    p.z = z;
    t.SetLocalPosition(p);
}
}  // namespace

Routine ItemMover::move() {
    float t = 0.0f;
    while (t < 1.0f && !canDrop) {
        t += Time::DeltaTime() * speed;
        SetLocalZ(GetTransform(), Mathf::SmoothStep(startingPos.z, newTarget, t));
        co_await NextFrame();
    }
    if (GetTransform().LocalPosition().z <= newTarget) StartRoutine(back(), "back");
}

// The way back, after which Update may begin the next cycle. For a negative offset an interrupted
// return passes the last test too, but Update still holds off while canDrop is set.
Routine ItemMover::back() {
    float t = 0.0f;
    while (t < 1.0f && !canDrop) {
        t += Time::DeltaTime() * speed;
        SetLocalZ(GetTransform(), Mathf::SmoothStep(newTarget, startingPos.z, t));
        co_await NextFrame();
    }
    if (GetTransform().LocalPosition().z <= startingPos.z) canCycle = true;
}

// The collider goes off first, so a TriggerDetector on the same object ignores later contacts and
// a dropped gem can no longer be collected.
void ItemMover::drop() {
    if (auto* c = GetComponent<Collider>()) c->SetEnabled(false);
    // A gem dropped once already falls; a second body would only double it.
    if (GetComponent<Rigidbody>()) return;
    auto* body = GetGameObject().AddComponent<Rigidbody>();
    body->SetDrag(2.0f);
}

// ---------------------------------------------------------------- TriggerDetector
TW_REGISTER(TriggerDetector) {
    t.Field("itemCollect", &TriggerDetector::itemCollect);
    t.Op("playSfx", &TriggerDetector::playSfx);
}

void TriggerDetector::playSfx(const std::string& clip) { PlaySfx(GetComponent<AudioSource>(), clip); }

// The disabled collider doubles as the mark of a collected gem, so two contacts in one step count
// once. The gem is hidden at once but destroyed a second later, because the sound plays from a
// source on this same object and would be cut off with it.
void TriggerDetector::OnTriggerEnter(Collider& other) {
    if (!other.GetGameObject().CompareTag("PlayerBody") || !GetGameObject().CompareTag("gem")) return;
    auto* own = GetComponent<Collider>();
    if (own && !own->Enabled()) return;  // collected already in this step
    playSfx(itemCollect);
    GameController::collectedGem += 1;
    if (Renderer* r = RendererOf(GetGameObject())) r->SetEnabled(false);
    if (own) own->SetEnabled(false);
    tw::Destroy(&GetGameObject(), 1.0f);
}

// ---------------------------------------------------------------- CatSwingCameraController
TW_REGISTER(CatSwingCameraController) {
    t.Field("player", &CatSwingCameraController::player);
    t.Field("playerPosLimit", &CatSwingCameraController::playerPosLimit);
    t.Op("followPlayer", &CatSwingCameraController::followPlayer);
}

// The lookup replaces whatever the setting held, even with nullptr when nothing carries the tag;
// followPlayer then leaves the camera alone.
void CatSwingCameraController::Start() { player = FindTagged("Player", "CatSwingCameraController"); }

void CatSwingCameraController::LateUpdate() { followPlayer(); }

// Follows leftwards from playerPosLimit on and stops at -8. With a limit of -2, a cat at -5 puts
// the camera at -3, and a cat at -12 would give -10 and is held to -8. Right of the limit the
// camera keeps its last x.
void CatSwingCameraController::followPlayer() {
    GameObject* cat = player.Get();
    if (!cat) return;
    float catX = cat->GetTransform().Position().x;
    Transform& t = GetTransform();
    if (catX <= playerPosLimit) SetX(t, catX - playerPosLimit);
    if (t.Position().x < -8.0f) SetX(t, -8.0f);
}

// ---------------------------------------------------------------- AnimatedAtlas
TW_REGISTER(AnimatedAtlas) {
    t.Field("tileX", &AnimatedAtlas::tileX);
    t.Field("tileY", &AnimatedAtlas::tileY);
    t.Field("framesPerSecond", &AnimatedAtlas::framesPerSecond);
    t.State("index", &AnimatedAtlas::index);
    t.State("size", &AnimatedAtlas::size);
    t.State("uIndex", &AnimatedAtlas::uIndex);
    t.State("vIndex", &AnimatedAtlas::vIndex);
    t.State("offset", &AnimatedAtlas::offset);
}

// Needs tileX and tileY above 0, which Update checks first. For 4 x 2 tiles at 10 frames per
// second, 1.35 seconds gives 13.5, wrapped at 8 to 5.5, so index 5: column 1, row 1, size (0.25,
// 0.5), offset (0.25, 0). Rows count from the top while the texture's v starts at the bottom,
// hence the subtraction from 1.
void AnimatedAtlas::FrameAt(double seconds) {
    const int frames = tileX * tileY;
    index = int(std::fmod(seconds * double(framesPerSecond), double(frames)));
    size = {1.0f / float(tileX), 1.0f / float(tileY)};
    uIndex = index % tileX;
    vIndex = index / tileX;
    offset = {size.x * float(uIndex), 1.0f - size.y - size.y * float(vIndex)};
}

void AnimatedAtlas::Update() {
    if (tileX <= 0 || tileY <= 0) {
        Log::Warning("AnimatedAtlas on " + GetGameObject().Name() + ": tileX and tileY must be above 0 (" +
                     std::to_string(tileX) + " x " + std::to_string(tileY) + "); switched off");
        // Switching off keeps the warning from being logged again every frame.
        SetEnabled(false);
        return;
    }
    FrameAt(Time::TimeSinceStart());
    if (MaterialPtr m = MaterialOf(&GetGameObject())) {
        m->SetMainTextureOffset(offset);
        m->SetMainTextureScale(size);
    }
}

// ---------------------------------------------------------------- TextureRandomizer
TW_REGISTER_ENUM(TextureRandomizer::types, {{"background", 0}, {"platform", 1}});

TW_REGISTER(TextureRandomizer) {
    t.Field("type", &TextureRandomizer::type);
    t.Field("availableTextures", &TextureRandomizer::availableTextures);
}

// Objects of one type share the controller's index, so they all change together. The list is
// measured against the full range of the draw, not just this index: with index 1, three textures
// and four choices it is refused, so a short list shows up in every run and not only on an unlucky
// draw.
void TextureRandomizer::Start() {
    if (availableTextures.empty()) return;
    const bool background = type == types::background;
    const int index = background ? GameController::randomBackgroundIndex : GameController::randomPlatfromIndex;
    // The draw covers every choice the controller offers; a shorter list cannot serve it.
    int needed = index + 1;
    if (GameObject* gc = GameObject::FindWithTag("GameController"))
        if (auto* c = gc->GetComponent<GameController>())
            needed = std::max(needed, background ? c->availableBackgrounds : c->availablePlatforms);
    if (index < 0 || int(availableTextures.size()) < needed) {
        Log::Warning("TextureRandomizer on " + GetGameObject().Name() + ": " +
                     std::to_string(availableTextures.size()) + " textures for " + std::to_string(needed) +
                     " choices; the material keeps its texture");
        return;
    }
    if (MaterialPtr m = MaterialOf(&GetGameObject())) m->SetMainTexture(availableTextures[size_t(index)]);
}

// ---------------------------------------------------------------- TextureScroller
TW_REGISTER(TextureScroller) {
    t.State("offset", &TextureScroller::offset);
    t.Field("damper", &TextureScroller::damper);
    t.Field("coef", &TextureScroller::coef);
}

void TextureScroller::Update() {
    if (!PlayerManager::platformGlobalShift) return;
    MaterialPtr m = MaterialOf(&GetGameObject());
    if (!m) return;
    // The step grows with the horizontal tiling, so a texture repeated more often still crosses
    // its surface at the same pace: tiling 1.5 moves damper * coef per second, tiling 3 twice
    // that. The sum is kept in offset, so scrolling resumes where it paused.
    offset += damper * Time::DeltaTime() * coef * (m->MainTextureScale().x / 1.5f);
    m->SetMainTextureOffset({offset, 0.0f});
}

}  // namespace tw::game
