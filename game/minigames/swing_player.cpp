/*
 * Runs the cat through its rounds: a short start delay, walking, the swing, then a landing or the
 * end of the game. A press makes Update start initSwing, which turns the hook with the cat
 * attached as its child; OnCollisionEnter judges the first contact and, for a platform top, starts
 * createNewPlatform, which readies the field for the next press. The stages hand over through
 * shared statics: isSwinging closes input from the press until createNewPlatform clears it,
 * platformGlobalShift makes the platforms slide, and GameController::gameover ends play. Awake has
 * to find the tagged objects first, because Start launches nothing without them.
 */
#include "game/minigames/swing_player.h"

#include <cmath>

#include "engine/assets/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "game/control/follow_player.h"
#include "game/minigames/minigame_common.h"
#include "game/minigames/swing_game.h"

namespace tw::game {

bool PlayerManager::isSwinging = false;
bool PlayerManager::swingBack = false;
bool PlayerManager::platformGlobalShift = false;
bool PlayerManager::canStartTheGame = false;

namespace {
// From the default home x of -2, at the default 1.5 units per second, the cat walks the 5.8 units
// to this edge in about 3.9 s.
constexpr float kWalkOffX = -7.8f;
constexpr glm::vec3 kRopeOffset{0.0f, 0.0f, -0.35f};
constexpr glm::vec3 kParticleLift{0.0f, 1.2f, 0.0f};
// A rate is one over a duration: 0.9 gives each half of the swing about 1.1 s, 2.1 gives the pull
// about 0.48 s and 3 gives the re-centring about 0.33 s.
constexpr float kSwingRate = 0.9f;   // swing progress per second
constexpr float kPullRate = 2.1f;    // landed platform pulled into place, per second
constexpr float kCentreRate = 3.0f;  // cat re-centred, per second
}  // namespace

TW_REGISTER(PlayerManager) {
    t.Field("collisionParticle", &PlayerManager::collisionParticle);
    t.Field("playerMoveSpeed", &PlayerManager::playerMoveSpeed);
    t.Field("startPosition", &PlayerManager::startPosition);
    t.State("nearestHook", &PlayerManager::nearestHook);
    t.Field("playerBody", &PlayerManager::playerBody);
    t.State("gameController", &PlayerManager::gameController);
    t.Static("isSwinging", &PlayerManager::isSwinging);
    t.Static("swingBack", &PlayerManager::swingBack);
    t.Static("platformGlobalShift", &PlayerManager::platformGlobalShift);
    t.Static("canStartTheGame", &PlayerManager::canStartTheGame);
    t.Field("fallSfx", &PlayerManager::fallSfx);
    t.Field("walkSfx", &PlayerManager::walkSfx);
    t.Field("hitSfx", &PlayerManager::hitSfx);
    t.Field("landSfx", &PlayerManager::landSfx);
    t.Field("jumpSfx", &PlayerManager::jumpSfx);
    t.Field("startWidth", &PlayerManager::startWidth);
    t.Field("endWidth", &PlayerManager::endWidth);
    t.State("line", &PlayerManager::line);
    t.State("target", &PlayerManager::target);
    t.State("dummyTarget", &PlayerManager::dummyTarget);
    t.Op("setMovement", &PlayerManager::setMovement);
    t.Op("setLine", &PlayerManager::setLine);
    t.Op("playSfx", &PlayerManager::playSfx);
    t.RoutineOp("initSwing", &PlayerManager::initSwing);
    t.RoutineOp("createNewPlatform", &PlayerManager::createNewPlatform);
}

void PlayerManager::ResetStatics() { isSwinging = swingBack = platformGlobalShift = canStartTheGame = false; }

GameController* PlayerManager::Controller() const {
    return gameController ? gameController->GetComponent<GameController>() : nullptr;
}
Collider* PlayerManager::Volume() const { return GetComponent<Collider>(); }
Rigidbody* PlayerManager::Body() const { return GetComponent<Rigidbody>(); }

void PlayerManager::SetAtlas(bool on) {
    if (!playerBody) return;
    if (auto* atlas = playerBody->GetComponent<AnimatedAtlas>()) atlas->SetEnabled(on);
}

void PlayerManager::SetBodyYaw(float degrees) {
    if (playerBody) playerBody->GetTransform().SetRotation(Rot::Euler(0.0f, degrees, 0.0f));
}

void PlayerManager::SetOwnYaw(float degrees) { GetTransform().SetRotation(Rot::Euler(0.0f, degrees, 0.0f)); }

// While the cat is a child of the hook, this yaw is what carries it along the arc; after the cat
// is detached it turns the hook alone.
void PlayerManager::SetHookYaw(float degrees) {
    if (nearestHook) nearestHook->GetTransform().SetRotation(Rot::Euler(0.0f, degrees, 0.0f));
}

void PlayerManager::SetFollowing(bool on) {
    if (!dummyTarget) return;
    if (auto* marker = dummyTarget->GetComponent<FollowPlayer>()) marker->canFollowPlayer = on;
}

void PlayerManager::playSfx(const std::string& clip) { PlaySfx(GetComponent<AudioSource>(), clip); }

void PlayerManager::Awake() {
    nearestHook = FindTagged("hook", "PlayerManager");
    dummyTarget = FindTagged("dummyTarget", "PlayerManager");
    gameController = FindTagged("GameController", "PlayerManager");
    // One missing object keeps the whole game from starting: Start checks this flag, so
    // canStartTheGame stays false and Update ignores input.
    ready_ = nearestHook && dummyTarget && gameController && Controller();
    if (gameController && !Controller())
        Log::Warning("PlayerManager: the object tagged \"GameController\" has no GameController");
    // Statics outlive the scene. After a crash isSwinging is still true, so without this reset a
    // reloaded scene would ignore each press.
    isSwinging = swingBack = platformGlobalShift = canStartTheGame = false;
    target = playerBody;
    // The scene's placement sets the height band. createNewPlatform restores it after each
    // landing, so the small sinks do not add up over a long game.
    startHeight_ = GetTransform().Position().y;
    if (Rigidbody* rb = Body()) rb->SetDrag(100.0f);
    SetAtlas(false);
    SetBodyYaw(180.0f);
    line = GetComponent<LineRenderer>();
    if (LineRenderer* rope = line.Get()) {
        rope->SetEnabled(false);
        rope->SetStartWidth(startWidth);
        rope->SetEndWidth(endWidth);
        // The two points must exist before setLine writes indices 0 and 1, and target is already
        // set above so that the first one sits on the body.
        rope->SetPositionCount(2);
        setLine(1);
    }
    if (!ready_) Log::Warning("PlayerManager: the cat does not start without its hook, marker and controller");
}

void PlayerManager::Start() {
    if (ready_) StartRoutine(StartGame(), "StartGame");
}

// The first platform is requested before the wait, so it has 0.35 s to come in before the cat
// walks and the rope shows.
Routine PlayerManager::StartGame() {
    if (GameController* gc = Controller()) gc->RequestPlatform();
    co_await WaitForSeconds(0.35);
    canStartTheGame = true;
    if (LineRenderer* rope = line.Get()) rope->SetEnabled(true);
}

// Walking needs no input at all, so holding a key or a finger down stops the cat, while only the
// frame in which Space or the main button goes down starts a swing.
void PlayerManager::Update() {
    if (isSwinging || GameController::gameover || !canStartTheGame) return;
    if (!Input::AnyKey() && Input::TouchCount() == 0) {
        if (GetTransform().Position().x > kWalkOffX) {
            setMovement();
            setLine(1);
        } else {
            WalkOff();
            return;
        }
    }
    if (Input::GetKeyDown(Key::Space) || Input::GetMouseButtonDown(0)) {
        // Set before the routine starts, so a second press cannot begin another swing on top of
        // this one.
        isSwinging = true;
        StartRoutine(initSwing(), "initSwing");
    }
}

void PlayerManager::LateUpdate() {
    if (Input::GetKeyDown(Key::R)) SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void PlayerManager::setMovement() {
    Transform& t = GetTransform();
    glm::vec3 p = t.Position();
    p.x -= Time::DeltaTime() * playerMoveSpeed;
    t.SetPosition(p);
    SetAtlas(true);
    SetBodyYaw(150.0f);
    playSfx(walkSfx);
}

// Drawing does not switch the rope on: Awake places its points while it is hidden, and StartGame
// shows it later. Without a target the cat's own position serves as the rope's end.
void PlayerManager::setLine(int state) {
    LineRenderer* rope = line.Get();
    if (!rope) return;
    if (state == 0) {
        rope->SetEnabled(false);
        return;
    }
    GameObject* end = target.Get();
    rope->SetPosition(0, (end ? end->GetTransform().Position() : GetTransform().Position()) + kRopeOffset);
    if (nearestHook) rope->SetPosition(1, nearestHook->GetTransform().Position());
}

// Runs once, since the gameover flag set here makes Update return early from the next frame on.
// The body leaves kinematic mode before the push because forces do not move a kinematic body.
void PlayerManager::WalkOff() {
    GetTransform().SetParent(nullptr, true);
    if (Collider* c = Volume()) c->SetEnabled(false);
    if (Rigidbody* rb = Body()) {
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
    }
    setLine(0);
    if (Rigidbody* rb = Body()) {
        rb->SetDrag(0.0f);
        rb->AddForce({-80.0f, 0.0f, 0.0f}, ForceMode::Force);
    }
    GameController::gameover = true;
    playSfx(fallSfx);
}

// Hangs the cat under the hook with its world pose kept, then turns the hook out to -205 degrees
// and back to -30. Halfway out, at t = 0.5, the smoothed yaw is -102.5. The routine does not judge
// a landing itself; OnCollisionEnter does, and records it in contact_.
Routine PlayerManager::initSwing() {
    playSfx(jumpSfx);
    contact_ = false;
    Rigidbody* rb = Body();
    if (rb) rb->SetDrag(0.0f);
    if (nearestHook) GetTransform().SetParent(&nearestHook->GetTransform(), true);
    // Off for the whole outward half, so the platform the cat is leaving cannot count as a landing
    // or a crash.
    if (Collider* c = Volume()) c->SetEnabled(false);
    if (rb) {
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
    }
    SetAtlas(false);
    SetBodyYaw(180.0f);
    float t = 0.0f;
    do {
        t += Time::DeltaTime() * kSwingRate;
        setLine(1);
        SetHookYaw(Mathf::SmoothStep(0.0f, -205.0f, t));
        // As a child the cat would turn with the hook, so its world yaw is set again after each
        // hook step to keep it upright on the screen.
        SetOwnYaw(180.0f);
        co_await NextFrame();
    } while (t < 1.0f);

    float v = 0.0f;
    swingBack = true;
    if (Collider* c = Volume()) c->SetEnabled(true);
    // The body becomes dynamic for the way back so that it reports contacts with the platforms;
    // gravity stays off, leaving the hook in charge of the path.
    if (Rigidbody* body = Body()) body->SetKinematic(false);
    // The loop can outlast a landing: Release has detached the cat by then, so only the hook and
    // the rope go on moving until v reaches 1 or createNewPlatform clears swingBack.
    while (v < 1.0f && swingBack) {
        v += Time::DeltaTime() * kSwingRate;
        setLine(1);
        SetHookYaw(Mathf::SmoothStep(-205.0f, -30.0f, v));
        SetOwnYaw(180.0f);
        co_await NextFrame();
    }
    // Tells a completed back-swing from one that createNewPlatform cut short. In the second case
    // the rope belongs to the next round already and must not be hidden.
    if (v >= 1.0f) {
        setLine(0);
        // Nothing was touched: the cat would hang on a hidden rope for ever. A missed
        // swing is a fall.
        if (!contact_ && !GameController::gameover) FallAfterMissedSwing();
    }
}

void PlayerManager::FallAfterMissedSwing() {
    GetTransform().SetParent(nullptr, true);
    if (Rigidbody* rb = Body()) {
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        rb->SetDrag(0.0f);
    }
    playSfx(fallSfx);
    Log::Info("Game Over");
    GameController::gameover = true;
}

// Shared by landings and side crashes, which differ in the drag: 100 lets the cat sink only slowly
// after a landing, 0 lets it drop after a crash. The rope's end moves to the marker, which is told
// to stop following, so the rope no longer tracks the falling body. Both velocities are cleared so
// that no swing motion carries on.
void PlayerManager::Release(float drag) {
    target = dummyTarget;
    SetFollowing(false);
    GetTransform().SetParent(nullptr, true);
    if (Rigidbody* rb = Body()) {
        rb->SetKinematic(false);
        rb->SetUseGravity(true);
        rb->SetDrag(drag);
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
}

void PlayerManager::SpawnParticle(glm::vec3 at) {
    if (collisionParticle.empty()) return;
    const GameObject* tmpl = Assets::LoadTemplate(collisionParticle);
    if (!tmpl) return;  // logged by the template cache
    // The lift is along +y, towards the camera that looks down on the field.
    GameObject* p = World::Get().Instantiate(*tmpl, at + kParticleLift, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    p->SetName("Particle");
}

// Sorts the contact by the tag of the touched part. Each branch closes the volume first, so one
// swing gives at most one point or one crash. Only a top leads on to createNewPlatform; the other
// two set gameover and leave isSwinging true.
void PlayerManager::OnCollisionEnter(Collision& c) {
    Collider* volume = Volume();
    // The volume goes off at the first contact; others of the same step come too late.
    if (!volume || !volume->Enabled() || GameController::gameover || !c.collider) return;
    GameObject& other = c.collider->GetGameObject();
    glm::vec3 point = c.contacts.empty() ? GetTransform().Position() : c.contacts.front().point;
    if (other.CompareTag("platformHead")) {
        contact_ = true;
        volume->SetEnabled(false);
        SpawnParticle(point);
        playSfx(landSfx);
        GameController::score += 1;
        Release(100.0f);
        // The tag sits on a part of the platform, while the pull and the slide must move the
        // whole, so the parent is passed on; a part without a parent stands for itself.
        Transform* parent = other.GetTransform().Parent();
        StartRoutine(createNewPlatform(parent ? &parent->GetGameObject() : &other), "createNewPlatform");
    }
    if (other.CompareTag("platformBody")) {
        contact_ = true;
        volume->SetEnabled(false);
        SpawnParticle(point);
        playSfx(hitSfx);
        Release(0.0f);
        Log::Info("Game Over");
        GameController::gameover = true;
    }
    if (other.CompareTag("ground")) {
        contact_ = true;
        volume->SetEnabled(false);
        SetFollowing(false);
        target = dummyTarget;
        GetTransform().SetParent(nullptr, true);
        if (Rigidbody* rb = Body()) {
            rb->SetKinematic(false);
            rb->SetUseGravity(true);
            // Such a high drag holds the cat nearly still where it touched the ground, although
            // gravity is on.
            rb->SetDrag(1000.0f);
        }
        Log::Info("Game Over");
        GameController::gameover = true;
    }
}

// Takes the landing through to the next press. The platform is tested again after each wait
// because it may be destroyed while the routine sleeps; the later steps then still run, so input
// comes back.
Routine PlayerManager::createNewPlatform(Ref<GameObject> platform) {
    // 1. Every gem stops bobbing and whichever gem exists drops, collected or not.
    if (GameObject* gem = GameObject::FindWithTag("gem")) {
        ItemMover::canDrop = true;
        if (auto* mover = gem->GetComponent<ItemMover>()) mover->drop();
    }
    co_await WaitForSeconds(0.35);

    // 2. The cat rides the landed platform, back in its height band (the release let it
    // sink a little under gravity).
    Rigidbody* rb = Body();
    if (GameObject* p = platform.Get()) GetTransform().SetParent(&p->GetTransform(), true);
    glm::vec3 cat = GetTransform().Position();
    GetTransform().SetPosition({cat.x, startHeight_, cat.z});
    if (rb) rb->SetDrag(0.0f);
    if (Collider* c = Volume()) c->SetEnabled(false);
    // Kinematic and without gravity, the cat moves only with its new parent, so the pull and the
    // slide carry it along.
    if (rb) {
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
    }
    auto* mover = platform ? platform->GetComponent<PlatformMover>() : nullptr;
    const float width = float(mover ? mover->widthModifier : 1);
    float t = 0.0f;
    // The resting x depends on the width: width 2 gives dest = 0.5 - 1.55 = -1.05 and, further
    // down, c = -0.5 - 1.5 = -2. Wider platforms are pulled less far but then slide further.
    const float dest = width * 0.25f - 1.5f - 0.05f;
    if (GameObject* p = platform.Get()) {
        const glm::vec3 start = p->GetTransform().Position();
        // 3. The landed platform is pulled to dest.
        while (t < 1.0f && platform && platform->GetTransform().Position().x > dest) {
            t += Time::DeltaTime() * kPullRate;
            platform->GetTransform().SetPosition({Mathf::Lerp(start.x, dest, t), 0.5f, Mathf::Lerp(start.z, -4.0f, t)});
            co_await NextFrame();
        }
    }
    // 4. A platform that stood at or left of dest already (the one the cat swung from)
    // is not slid and brings no new platform; the cat is handed back all the same.
    if (t >= 1.0f && platform) {
        // 5-7. Every platform slides left until the landed one stands at c; a new one
        // comes in from the right.
        const float c = width * -0.25f - 1.5f;
        platformGlobalShift = true;
        if (GameController* gc = Controller()) gc->RequestPlatform();
        while (platform && platform->GetTransform().Position().x > c) {
            co_await NextFrame();
            platformGlobalShift = true;
            // Asking again in each frame is harmless to the count, as the controller's creation
            // lock turns requests down while it is closed.
            if (GameController* gc = Controller()) gc->RequestPlatform();
        }
        platformGlobalShift = false;
        if (GameObject* p = platform.Get()) {
            glm::vec3 pos = p->GetTransform().Position();
            // The last slide step may overshoot c by part of a frame's travel, so the platform is
            // set exactly on it once the shift is off.
            p->GetTransform().SetPosition({c, pos.y, pos.z});
        }
    }

    // 8. The cat walks back to its start spot.
    if (std::fabs(GetTransform().Position().x - startPosition) > 0.2f) {
        Log::Info("Position adjustment needed.");
        SetAtlas(true);
        const float x0 = GetTransform().Position().x;
        float t2 = 0.0f;
        do {
            t2 += Time::DeltaTime() * kCentreRate;
            glm::vec3 p = GetTransform().Position();
            GetTransform().SetPosition({Mathf::SmoothStep(x0, startPosition, t2), p.y, p.z});
            co_await NextFrame();
        } while (t2 < 1.0f);
    }
    // 9-11. Control goes back to the player.
    SetAtlas(false);
    co_await WaitForSeconds(0.35);
    isSwinging = false;
    // Cleared before the hook returns to 0, so a back-swing loop still running ends instead of
    // turning the hook again.
    swingBack = false;
    // The cat must leave the platform here, or later slides would drag it along.
    GetTransform().SetParent(nullptr, true);
    target = playerBody;
    if (Rigidbody* body = Body()) body->SetDrag(100.0f);
    SetHookYaw(0.0f);
    SetFollowing(true);
    co_await WaitForSeconds(0.15);
    // A back-swing that ran to its end after the landing has hidden the rope, so it is shown again
    // for the next round.
    if (LineRenderer* rope = line.Get()) rope->SetEnabled(true);
    SetAtlas(true);
}

}  // namespace tw::game
