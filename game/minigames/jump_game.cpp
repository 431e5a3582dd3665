/*
 * Runs a one-tap game in which a dog jumps past pillars that move left, and keeps its best score
 * and mute setting. GameManager drives a round: ShowIntro brings the screen in, StartGame releases
 * the dog and starts the chain of SpawnPillar routines, taps go to DogGamePlayer::OnJump, and the
 * dog's first trigger contact ends the round in StopGame. Pillars report a pass through AddScore
 * and stop moving once isGameOver is set. Scroll turns the dog's travelled distance into a
 * background offset. GlobalVarManager survives scene loads, so its values outlast the reload that
 * ReloadGame asks for.
 */
#include "game/minigames/jump_game.h"

#include <algorithm>
#include <cstdint>

#include "engine/assets/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics/2d/physics2d.h"
#include "engine/prefs/prefs.h"
#include "engine/render/camera.h"
#include "engine/services/application.h"
#include "engine/services/game_service.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/achievements/leaderboard_services.h"
#include "game/minigames/minigame_common.h"
#include "game/state/language_choice.h"
#include "game/state/saved_state.h"

namespace tw::game {

Ref<GlobalVarManager> GlobalVarManager::s_instance;
std::string GlobalVarManager::muteKey = Keys::Mute;
std::string GlobalVarManager::scoreKey = Keys::Score;
std::string GlobalVarManager::leaderBoard = "quorvel.rank";

namespace {
// The constant exists for its initialiser: calling the lambda registers the reset handler during
// static initialisation, before any world needs it.
const bool kReset = [] {
    World::AddResetHandler([] { GlobalVarManager::ResetStatics(); });
    return true;
}();

constexpr float kJumpCeiling = 8.0f;           // above this a tap only stops the dog
constexpr glm::vec2 kJumpForce{0.0f, 500.0f};  // one fixed step of force: +10 m/s at 1 kg
constexpr float kTravelStep = 0.01f;           // travel speed change per frame
// A pillar starts at x = 5 and moves left: below kScoreX it earns a point, below kGoneX it is
// removed. kGoneX must stay the lower of the two, or pillars would go before they scored.
constexpr float kScoreX = -3.0f;
constexpr float kGoneX = -5.0f;
// Distance after which the background repeats. OffsetFor casts it to int, so it must be a whole
// number other than zero.
constexpr float kWrap = 32.0f;

// The first text widget on an element or below it (inactive ones included).
Text* TextIn(GameObject* g) { return g ? g->GetComponentInChildren<Text>(true) : nullptr; }

void SetText(const Ref<Text>& t, int value) {
    if (Text* w = t.Get()) w->SetText(std::to_string(value));
}
}  // namespace

// ---------------------------------------------------------------- GameManager
TW_REGISTER(GameManager) {
    t.Field("player", &GameManager::player);
    t.Field("pillarPrefab", &GameManager::pillarPrefab);
    t.Field("spawnTime", &GameManager::spawnTime);
    t.State("isGameStart", &GameManager::isGameStart);
    t.State("isGameOver", &GameManager::isGameOver);
    t.State("startButton", &GameManager::startButton);
    t.State("overButton", &GameManager::overButton);
    t.State("readyLabel", &GameManager::readyLabel);
    t.State("overLabel", &GameManager::overLabel);
    t.State("tabLabel", &GameManager::tabLabel);
    t.State("titleLabel", &GameManager::titleLabel);
    t.State("rankBoard", &GameManager::rankBoard);
    t.State("posStartButton", &GameManager::posStartButton);
    t.State("posOverButton", &GameManager::posOverButton);
    t.State("posReadyLabel", &GameManager::posReadyLabel);
    t.State("posOverLabel", &GameManager::posOverLabel);
    t.State("posTabLabel", &GameManager::posTabLabel);
    t.State("posTitleLabel", &GameManager::posTitleLabel);
    t.State("posRankBoard", &GameManager::posRankBoard);
    t.State("oldScore", &GameManager::oldScore);
    t.State("score", &GameManager::score);
    t.State("scoreLabel", &GameManager::scoreLabel);
    t.State("resultScore", &GameManager::resultScore);
    t.State("resultBestScore", &GameManager::resultBestScore);
    t.State("oldScoreLabel", &GameManager::oldScoreLabel);
    t.State("cam", &GameManager::cam);
    t.State("camPosition", &GameManager::camPosition);
    t.State("playerPosition", &GameManager::playerPosition);
    // Operations are found by these strings at run time, so a caller that uses an old name after a
    // rename is not caught by the compiler.
    t.Op("StartGame", &GameManager::StartGame);
    t.Op("ReloadGame", &GameManager::ReloadGame);
    t.Op("GoHome", &GameManager::GoHome);
    t.Op("LoadOldScore", &GameManager::LoadOldScore);
    t.Op("ShowIntro", &GameManager::ShowIntro);
    t.Op("StopGame", &GameManager::StopGame);
    t.Op("ShowGameOver", &GameManager::ShowGameOver);
    t.Op("SaveNewScore", &GameManager::SaveNewScore);
    t.Op("AddScore", &GameManager::AddScore);
    t.Op("ShakeCam", &GameManager::ShakeCam);
    t.Op("DisplayScore", &GameManager::DisplayScore);
    t.RoutineOp("SpawnPillar", &GameManager::SpawnPillar);
}

void GameManager::Start() {
    Application::SetTargetFrameRate(60);
    GlobalVarManager* vars = GlobalVarManager::instance();
    if (!vars) return;
    oldScore = vars->scoreValue;
    cam = Camera::Main();
    if (Camera* c = cam.Get()) camPosition = c->GetTransform().Position();
    // This must run before the first TweenMove, because it records where the scene placed each
    // element. Taken later, the home positions would be the parked ones.
    if (!FindElements()) {
        Log::Warning("GameManager: the screen is incomplete; the game does not start");
        return;
    }
    // Equal start and end positions place an element without animating it. ShowIntro then brings
    // in the title, the ready label, the tap label and the start button; the other three wait for
    // ShowGameOver.
    TweenMove(rankBoard.Get(), R, R);
    TweenMove(titleLabel.Get(), U, U);
    TweenMove(readyLabel.Get(), L, L);
    TweenMove(startButton.Get(), D, D);
    TweenMove(overButton.Get(), D, D);
    TweenMove(overLabel.Get(), U, U);
    TweenMove(tabLabel.Get(), R, R);
    // Recorded before ShowIntro, which moves the dog to playerPosition.
    if (DogGamePlayer* dog = player.Get()) playerPosition = dog->GetTransform().Position();
    ShowIntro();
    ReportLevelEvent(SceneManager::ActiveSceneName());
}

// The search goes on after a miss, so a single run logs each missing element. The result is false
// if even one is absent, and Start then leaves the game unstarted.
bool GameManager::FindElements() {
    bool complete = true;
    auto find = [&complete](const char* name) -> GameObject* {
        GameObject* g = GameObject::Find(name);
        if (!g) {
            Log::Warning(std::string("GameManager: no screen element \"") + name + "\"");
            complete = false;
        }
        return g;
    };
    auto text = [&complete, &find](const char* name) -> Text* {
        GameObject* g = find(name);
        Text* t = TextIn(g);
        // Tested with g so that a missing object, already logged by find, does not get a second
        // warning.
        if (g && !t) {
            Log::Warning(std::string("GameManager: the screen element \"") + name + "\" holds no text");
            complete = false;
        }
        return t;
    };
    resultScore = text("ResultScore");
    resultBestScore = text("ResultBestScore");
    scoreLabel = text("GameScore");
    oldScoreLabel = text("BestScore");
    rankBoard = find("RankBoard");
    titleLabel = find("GameTitle");
    readyLabel = find("AreYouReady");
    overLabel = find("GameOver");
    tabLabel = find("TapToJump");
    overButton = find("OverButton");
    startButton = find("StartButton");
    posRankBoard = Home(rankBoard);
    posTitleLabel = Home(titleLabel);
    posReadyLabel = Home(readyLabel);
    posOverLabel = Home(overLabel);
    posTabLabel = Home(tabLabel);
    posOverButton = Home(overButton);
    posStartButton = Home(startButton);
    return complete;
}

namespace {
// For a UI element the x and y are the anchored position and z is the local one; other objects use
// their plain local position. SetLocalPlacement writes in the same terms, so a placement read here
// can be passed back to it.
glm::vec3 LocalPlacement(GameObject& g) {
    if (RectTransform* rt = RectOf(g)) return {rt->AnchoredPosition(), rt->LocalPosition().z};
    return g.GetTransform().LocalPosition();
}

void SetLocalPlacement(GameObject& g, glm::vec3 p) {
    if (RectTransform* rt = RectOf(g)) {
        // Only x and y are written; a UI element keeps its own z.
        rt->SetAnchoredPosition({p.x, p.y});
        return;
    }
    g.GetTransform().SetLocalPosition(p);
}
}  // namespace

// A missing element gives zero, which Start never uses because FindElements has then reported the
// screen incomplete.
glm::vec3 GameManager::Home(const Ref<GameObject>& element) const {
    GameObject* g = element.Get();
    return g ? LocalPlacement(*g) : glm::vec3(0.0f);
}

void GameManager::TweenMove(GameObject* tr, glm::vec3 pos1, glm::vec3 pos2) {
    if (!tr) return;
    Transform& t = tr->GetTransform();
    // A running tween on the same element is dropped first, or two would write its position in
    // turn, as when StartGame sends the title out while ShowIntro's tween is still bringing it in.
    // The key must be the same transform that is given to Tween::Value below.
    Tween::CancelAll(Ref<Object>(&t));
    SetLocalPlacement(*tr, pos1);
    if (pos1 == pos2) return;
    // The callback holds a Ref and looks the object up at each step, so a tween that outlasts its
    // element does nothing instead of using a dead pointer.
    Ref<GameObject> element(tr);
    Tween::Value(Ref<Object>(&t), Vec3(pos1), Vec3(pos2), kTweenSeconds, [element](Vec3 p) {
        if (GameObject* g = element.Get()) SetLocalPlacement(*g, p);
    }).SetEase(Ease::OutQuad);
}

void GameManager::Update() {
    if (Input::GetKeyDown(Key::Escape)) GoHome();
    // Taps count only between StartGame and StopGame. The first jump of a round comes from
    // StartPlayer.
    if (isGameStart && !isGameOver && Input::GetMouseButtonDown(0))
        if (DogGamePlayer* dog = player.Get()) dog->OnJump();
}

void GameManager::ShowIntro() {
    isGameStart = false;
    isGameOver = false;
    DogGamePlayer* dog = player.Get();
    if (!dog) return;
    dog->GetTransform().SetPosition(playerPosition);
    dog->gameManager = this;
    // This only sets the direction. DogGamePlayer::Update then raises the speed frame by frame, so
    // the background already moves during the intro.
    dog->OnRight();
    TweenMove(titleLabel.Get(), U, posTitleLabel);
    TweenMove(readyLabel.Get(), D, posReadyLabel);
    // The tap label slides in from wherever it is now, not from a fixed edge.
    if (GameObject* tab = tabLabel.Get()) TweenMove(tab, LocalPlacement(*tab), posTabLabel);
    StartRoutine(DelayActoin(0.2f,
                             [this] {
                                 TweenMove(startButton.Get(), D, posStartButton);
                                 if (Text* t = scoreLabel.Get()) t->SetText("0");
                             }),
                 "DelayActoin");
    DisplayScore();
}

void GameManager::StartGame() {
    // A second press during a round does nothing. StopGame leaves isGameStart set, so a finished
    // round cannot be restarted from here either until ShowIntro has cleared the flag.
    if (isGameStart) return;
    // Stops a chain that may still be waiting, so that two chains never make pillars side by side.
    StopRoutine("SpawnPillar");
    score = 0;
    isGameStart = true;
    if (DogGamePlayer* dog = player.Get()) dog->StartPlayer();
    StartRoutine(SpawnPillar(), "SpawnPillar");
    TweenMove(titleLabel.Get(), posTitleLabel, U);
    TweenMove(startButton.Get(), posStartButton, D);
    StartRoutine(DelayActoin(0.2f, [this] { TweenMove(readyLabel.Get(), posReadyLabel, D); }), "DelayActoin");
    StartRoutine(DelayActoin(0.5f, [this] { TweenMove(tabLabel.Get(), posTabLabel, R); }), "DelayActoin");
}

// Each run waits, makes one pillar and starts the next run, so the first pillar comes spawnTime
// seconds after StartGame. spawnTime is read again each time, and a change takes effect from the
// next run.
Routine GameManager::SpawnPillar() {
    co_await WaitForSeconds(spawnTime);
    // The height is the negative of r, so pillars appear between y = -7 and y = -1: r = 3.5 puts
    // one at (5, -3.5).
    const float r = Random::Range(1.0f, 7.0f);
    const GameObject* tmpl = pillarPrefab.empty() ? nullptr : Assets::LoadTemplate(pillarPrefab);
    if (!tmpl) {
        Log::Warning("GameManager SpawnPillar: no pillar template" +
                     (pillarPrefab.empty() ? std::string() : " \"" + pillarPrefab + "\"") + "; no pillar made");
    } else {
        GameObject* p = World::Get().Instantiate(*tmpl, {5.0f, -r, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (auto* pillar = p->GetComponent<Pillar>()) {
            // The pillar needs this link to work at all: Pillar::Update returns at once when it
            // has no manager.
            pillar->gameManager = this;
            pillar->ok = false;
        }
    }
    // A missing template does not break the chain; it only leaves out this pillar and logs again
    // on the next run.
    if (isGameStart && !isGameOver) StartRoutine(SpawnPillar(), "SpawnPillar");
}

// The callback is taken by value so that it lives in the routine's own frame during the wait; the
// caller's temporary is gone by then.
Routine GameManager::DelayActoin(float dtime, std::function<void()> callback) {
    co_await WaitForSeconds(dtime);
    if (callback) callback();
}

void GameManager::StopGame() {
    // The dog can touch several triggers in one fall, for instance a pillar and then the ground.
    // The flag lets only the first contact save the score and show the result.
    if (!isGameOver) {
        StopRoutine("SpawnPillar");
        // Saving comes first because ShowGameOver prints oldScore as the best. With a best of 12,
        // a round of 15 shows 15 and 15, while a round of 9 shows 9 and 12.
        SaveNewScore();
        ShowGameOver();
    }
    isGameOver = true;
}

void GameManager::SaveNewScore() {
    GlobalVarManager* vars = GlobalVarManager::instance();
    if (!vars) return;
    const int best = vars->scoreValue;
    oldScore = best;
    // An equal score is not a new record, so nothing is written or reported for it.
    if (score > best) {
        vars->scoreValue = score;
        vars->SaveScoreRecord(score);
        oldScore = score;
    }
}

void GameManager::ShowGameOver() {
    SetText(resultScore, score);
    SetText(resultBestScore, oldScore);
    TweenMove(overLabel.Get(), U, posOverLabel);
    TweenMove(overButton.Get(), D, posOverButton);
    TweenMove(rankBoard.Get(), R, posRankBoard);
    // This board is given the score of every finished round, while SaveNewScore passes on only a
    // new best.
    if (LeaderboardServices* board = LeaderboardServices::Instance.Get()) board->SavePogrelScore(score);
}

void GameManager::AddScore() {
    score += 1;
    SetText(scoreLabel, score);
    if (DogGamePlayer* dog = player.Get()) dog->PlayGoodSound();
}

// The shift is added to the position saved in Start, not to the current one, so repeated hits do
// not push the camera further each time.
void GameManager::ShakeCam() {
    if (Camera* c = cam.Get()) c->GetTransform().SetPosition(camPosition + glm::vec3(0.2f, 0.0f, 0.0f));
}

void GameManager::DisplayScore() { SetText(oldScoreLabel, oldScore); }

void GameManager::ReloadGame() {
    // ReloadGame and GoHome share this flag, so only the first request to leave loads a scene; a
    // second press or Escape is ignored.
    if (leaving_) return;
    leaving_ = true;
    const Scene& active = SceneManager::ActiveScene();
    // A negative build index cannot be used for loading, so the scene is then loaded by name.
    if (active.BuildIndex() >= 0)
        SceneManager::LoadScene(active.BuildIndex());
    else
        SceneManager::LoadScene(active.Name());
}

void GameManager::GoHome() {
    if (leaving_) return;
    leaving_ = true;
    Log::Info("GameManager GoHome");
    SceneManager::LoadScene("Loading");
}

void GameManager::LoadOldScore() {
    if (GlobalVarManager* vars = GlobalVarManager::instance()) oldScore = vars->scoreValue;
}

// ---------------------------------------------------------------- DogGamePlayer
TW_REGISTER(DogGamePlayer) {
    t.Field("gameManager", &DogGamePlayer::gameManager);
    t.State("pos", &DogGamePlayer::pos);
    t.State("speed", &DogGamePlayer::speed);
    t.State("direction", &DogGamePlayer::direction);
    t.Field("hitClip", &DogGamePlayer::hitClip);
    t.Field("jumpClip", &DogGamePlayer::jumpClip);
    t.Field("deathClip", &DogGamePlayer::deathClip);
    t.Field("goodClip", &DogGamePlayer::goodClip);
    t.State("hitSound", &DogGamePlayer::hitSound);
    t.State("jumpSound", &DogGamePlayer::jumpSound);
    t.State("deathSound", &DogGamePlayer::deathSound);
    t.State("goodSound", &DogGamePlayer::goodSound);
    t.Op("StartPlayer", &DogGamePlayer::StartPlayer);
    t.Op("OnJump", &DogGamePlayer::OnJump);
    t.Op("PlayGoodSound", &DogGamePlayer::PlayGoodSound);
    t.Op("DamageEffect", &DogGamePlayer::DamageEffect);
    t.Op("OnRight", &DogGamePlayer::OnRight);
    t.Op("OnLeft", &DogGamePlayer::OnLeft);
    t.Op("OnStop", &DogGamePlayer::OnStop);
    t.Op("AddSpeed", &DogGamePlayer::AddSpeed);
    t.Op("SetSpeed", &DogGamePlayer::SetSpeed);
    t.Op("OnAttack", &DogGamePlayer::OnAttack);
}

// Attach takes ownership of the source and the caller keeps only a Ref. Play-on-awake is switched
// off before attaching so the clip does not sound by itself. An empty clip still gets a source,
// one with nothing set to play.
Ref<AudioSource> DogGamePlayer::AddSource(const std::string& clip) {
    auto source = std::make_unique<AudioSource>();
    source->SetPlayOnAwake(false);
    if (!clip.empty()) source->SetClip(clip);
    return Ref<AudioSource>(static_cast<AudioSource*>(GetGameObject().Attach(std::move(source))));
}

void DogGamePlayer::Awake() {
    // One source per sound lets them overlap: DamageEffect starts the hit and death clips
    // together.
    hitSound = AddSource(hitClip);
    jumpSound = AddSource(jumpClip);
    deathSound = AddSource(deathClip);
    goodSound = AddSource(goodClip);
    // A kinematic body ignores gravity, so the dog hangs in place during the intro until
    // StartPlayer makes it dynamic.
    if (auto* body = GetComponent<Rigidbody2D>()) body->SetBodyType(RigidbodyType2D::Kinematic);
}

void DogGamePlayer::StartPlayer() {
    // The body must be dynamic before OnJump, since forces do not move a kinematic one.
    if (auto* body = GetComponent<Rigidbody2D>()) body->SetBodyType(RigidbodyType2D::Dynamic);
    OnJump();
}

namespace {
void PlayOn(const Ref<AudioSource>& s) {
    if (AudioSource* a = s.Get()) a->Play();
}
}  // namespace

void DogGamePlayer::OnJump() {
    PlayOn(jumpSound);
    auto* body = GetComponent<Rigidbody2D>();
    if (!body) return;
    // Clearing the velocity first makes each jump equally strong. A dog falling at 6 m/s leaves at
    // +10 and not at +4. At y = 8 exactly the force is still applied.
    body->SetVelocity({0.0f, 0.0f});
    if (GetTransform().Position().y <= kJumpCeiling) body->AddForce(kJumpForce, ForceMode2D::Force);
}

void DogGamePlayer::PlayGoodSound() {
    Log::Info("DogGamePlayer PlayGoodSound");
    PlayOn(goodSound);
}

void DogGamePlayer::DamageEffect() {
    PlayOn(hitSound);
    PlayOn(deathSound);
    if (GameManager* gm = gameManager.Get()) gm->ShakeCam();
}

void DogGamePlayer::OnRight() { direction = 1; }
void DogGamePlayer::OnLeft() { direction = -1; }
// Both values have to be cleared: with a direction left, the next Update would start the speed
// climbing again.
void DogGamePlayer::OnStop() {
    speed = 0.0f;
    direction = 0;
}
// The clamp holds the speed within -1 to 1: 0.995 plus a step of 0.01 gives 1. SetSpeed stores its
// value as given, and the limit applies at the next AddSpeed.
void DogGamePlayer::AddSpeed(float delta) { speed = std::clamp(speed + delta, -1.0f, 1.0f); }
void DogGamePlayer::SetSpeed(float spd) { speed = spd; }
void DogGamePlayer::OnAttack() {}

void DogGamePlayer::Update() {
    // The step is per frame and not scaled by time. From rest it takes about 100 frames to reach
    // full speed, or some 1.7 seconds at the 60 frames per second that GameManager asks for.
    if (direction != 0) AddSpeed(float(direction) * kTravelStep);
    pos += speed * Time::DeltaTime();
    const float y = GetTransform().Position().y;
    // Below y = -2 the dog points 60 degrees down whatever its speed. Higher up it tilts 2 degrees
    // per m/s: rising at 10 gives +20, falling at 15 gives -30.
    float tilt = -60.0f;
    if (y >= -2.0f) {
        auto* body = GetComponent<Rigidbody2D>();
        tilt = 2.0f * (body ? body->Velocity().y : 0.0f);
    }
    GetTransform().SetRotation(Rot::Euler(0.0f, 0.0f, tilt));
    // Reads the static directly because instance() would search the world and log a warning every
    // frame while there is no manager.
    GlobalVarManager* vars = GlobalVarManager::s_instance.Get();
    const bool muted = vars && vars->GetMuteValue();
    // Applied every frame, so a mute toggle reaches all four sources without a notification.
    for (const Ref<AudioSource>* s : {&hitSound, &jumpSound, &deathSound, &goodSound})
        if (AudioSource* a = s->Get()) a->SetMute(muted);
}

void DogGamePlayer::OnTriggerEnter2D(Collider2D& other) {
    GameManager* gm = gameManager.Get();
    // Read before StopGame sets the flag, so the first contact plays the damage effect and later
    // ones in the same fall stay silent.
    const bool over = gm && gm->isGameOver;
    // A pillar ends the round but leaves the body dynamic, so the dog goes on falling and the
    // background keeps scrolling. Any other trigger also stops the travel and freezes the dog.
    if (other.GetGameObject().Name() == "pillar") {
        if (!over) DamageEffect();
        if (gm) gm->StopGame();
        return;
    }
    speed = 0.0f;
    direction = 0;
    if (!over) DamageEffect();
    if (gm) gm->StopGame();
    // Frozen where it is: a kinematic body would otherwise keep the velocity it had.
    if (auto* body = GetComponent<Rigidbody2D>()) {
        body->SetBodyType(RigidbodyType2D::Kinematic);
        body->SetVelocity({0.0f, 0.0f});
    }
}

// ---------------------------------------------------------------- Scroll
TW_REGISTER(Scroll) {
    t.Field("speed", &Scroll::speed);
    t.Field("player", &Scroll::player);
}

void Scroll::Start() {
    // A player set in the scene wins; the search by name is only a fallback.
    if (player) return;
    GameObject* dog = GameObject::Find("Player");
    if (dog) player = dog->GetComponent<DogGamePlayer>();
    if (!player) Log::Warning("Scroll: no DogGamePlayer on an object named \"Player\"; the background stands still");
}

// Drops whole multiples of 32 and keeps the fraction. At speed 1, pos 70 gives 70 - 64, so -6, and
// pos 33.5 gives -1.5. A negative pos has one period added first: -3 becomes 29 and gives -29.
// While v is not negative the result stays above -32 and at most 0.
float Scroll::OffsetFor(float pos, float speed) {
    float v = pos * speed;
    if (pos < 0.0f) v += kWrap;
    const int n = int(v);
    const int m = n / int(kWrap) * int(kWrap);
    return -(v - float(m));
}

void Scroll::Update() {
    DogGamePlayer* dog = player.Get();
    if (!dog) return;
    glm::vec3 p = GetTransform().Position();
    // The position is worked out from the total distance each time, not moved by steps, so
    // rounding errors do not build up.
    p.x = OffsetFor(dog->pos, speed);
    GetTransform().SetPosition(p);
}

// ---------------------------------------------------------------- Pillar
TW_REGISTER(Pillar) {
    t.Field("speed", &Pillar::speed);
    t.Field("gameManager", &Pillar::gameManager);
    t.State("ok", &Pillar::ok);
    t.Op("SetOk", &Pillar::SetOk);
}

void Pillar::SetOk() {
    // Set so that the point is given once: x stays below kScoreX for many frames before the pillar
    // is removed.
    ok = true;
    if (GameManager* gm = gameManager.Get()) gm->AddScore();
}

void Pillar::Update() {
    GameManager* gm = gameManager.Get();
    // Without a manager, or once the round is over, the pillar stands where it is and can no
    // longer score.
    if (!gm || gm->isGameOver) return;
    Transform& t = GetTransform();
    const float x = t.Position().x;
    if (!ok && x < kScoreX) SetOk();
    // The transform is still used on the next line, so this depends on Destroy not freeing the
    // object at once.
    if (x < kGoneX) tw::Destroy(&GetGameObject());
    t.SetPosition(t.Position() + glm::vec3(-1.0f, 0.0f, 0.0f) * speed * Time::DeltaTime());
}

// ---------------------------------------------------------------- GlobalVarManager
TW_REGISTER(GlobalVarManager) {
    t.Static("s_instance", &GlobalVarManager::s_instance);
    t.Static("muteKey", &GlobalVarManager::muteKey);
    t.State("muteValue", &GlobalVarManager::muteValue);
    t.Static("scoreKey", &GlobalVarManager::scoreKey);
    t.State("scoreValue", &GlobalVarManager::scoreValue);
    t.Static("leaderBoard", &GlobalVarManager::leaderBoard);
    t.Op("GetMuteValue", &GlobalVarManager::GetMuteValue);
    t.Op("SetMuteValue", &GlobalVarManager::SetMuteValue);
    t.Op("GetScoreValue", &GlobalVarManager::GetScoreValue);
    t.Op("ToggleMute", &GlobalVarManager::ToggleMute);
    t.Op("SetScoreValue", &GlobalVarManager::SetScoreValue);
    t.Op("SaveScoreRecord", &GlobalVarManager::SaveScoreRecord);
    t.Op("ShowAchievements", &GlobalVarManager::ShowAchievements);
    t.Op("ShowLeaderboard", &GlobalVarManager::ShowLeaderboard);
}

// These values repeat the definitions at the top of the file; change both together, or a reset
// world would use different keys from a fresh one.
void GlobalVarManager::ResetStatics() {
    s_instance.Reset();
    muteKey = Keys::Mute;
    scoreKey = Keys::Score;
    leaderBoard = "quorvel.rank";
}

// Finds the manager on first use, even before its Awake has run. The result is null, after a
// warning, when the world has none, so callers must test it.
GlobalVarManager* GlobalVarManager::instance() {
    if (!s_instance) s_instance = World::Get().FindFirst<GlobalVarManager>();
    if (!s_instance) Log::Warning("Fail to get Manager Instance");
    return s_instance.Get();
}

void GlobalVarManager::Awake() {
    GlobalVarManager* live = s_instance.Get();
    // instance() may have stored this very object before its Awake ran, hence the comparison with
    // this: only a different live manager makes this copy remove itself.
    if (live && live != this) {
        // A reload of the scene brings its copy again; the one that lives keeps its values
        // and its sign-in.
        Log::Info("GlobalVarManager: one lives already; this copy removes itself");
        tw::Destroy(&GetGameObject());
        return;
    }
    s_instance = this;
    World::Get().DontDestroyOnLoad(&GetGameObject());
    // With nothing stored, the sound is on and the best score is 0.
    muteValue = Prefs::HasKey(muteKey) ? ReadStoredInt(muteKey, "GlobalVarManager") : 0;
    scoreValue = Prefs::HasKey(scoreKey) ? ReadStoredInt(scoreKey, "GlobalVarManager") : 0;
    GameService::SignIn();
}

void GlobalVarManager::OnApplicationQuit() { s_instance.Reset(); }

// Only 1 means muted. A stored value such as 5 counts as sound on, and ToggleMute would turn it
// into 1.
bool GlobalVarManager::GetMuteValue() { return muteValue == 1; }

void GlobalVarManager::SetMuteValue(int val) {
    muteValue = val;
    Prefs::SetInt(muteKey, val);
}

void GlobalVarManager::ToggleMute() { SetMuteValue(GetMuteValue() ? 0 : 1); }

int GlobalVarManager::GetScoreValue() { return scoreValue; }

// Stores the value as given, even one below the current best; the comparison with the best is made
// in GameManager::SaveNewScore.
void GlobalVarManager::SetScoreValue(int val) {
    scoreValue = val;
    SaveScoreRecord(val);
}

// The local record is written and saved before the report, so the best score is kept even when the
// player is not signed in.
void GlobalVarManager::SaveScoreRecord(int score) {
    Prefs::SetInt(scoreKey, score);
    Prefs::Save();
    ReportScore(leaderBoard, score);
}

// Without a sign-in the score is dropped here, not queued for later.
void GlobalVarManager::ReportScore(const std::string& leaderboardId, long long score) {
    if (GameService::IsSignedIn()) GameService::ReportScore(leaderboardId, int64_t(score));
}

void GlobalVarManager::ReportProgress(const std::string& achievementId, double progress) {
    if (GameService::IsSignedIn()) GameService::ReportProgress(achievementId, progress);
}

void GlobalVarManager::ShowAchievements() {
    if (GameService::IsSignedIn()) GameService::ShowAchievements();
}

void GlobalVarManager::ShowLeaderboard() {
    if (GameService::IsSignedIn()) GameService::ShowLeaderboard(leaderBoard);
}

// ---------------------------------------------------------------- GlobalVarButton
TW_REGISTER(GlobalVarButton) {
    t.Field("showsMute", &GlobalVarButton::showsMute);
    t.Op("ToggleMute", &GlobalVarButton::ToggleMute);
    t.Op("ShowLeaderboard", &GlobalVarButton::ShowLeaderboard);
    t.Op("ShowAchievements", &GlobalVarButton::ShowAchievements);
}

void GlobalVarButton::Update() {
    if (!showsMute) return;
    Text* text = TextIn(&GetGameObject());
    if (!text) return;
    // With no manager the label reads as sound on. The text is set again every frame, so a change
    // of mute or language shows without an event.
    GlobalVarManager* vars = GlobalVarManager::s_instance.Get();
    const bool muted = vars && vars->GetMuteValue();
    static const std::string kOn = "Sound on", kOff = "Sound off", kOnCN = "声音：开", kOffCN = "声音：关";
    text->SetText(muted ? PickLanguage(kOffCN, kOff) : PickLanguage(kOnCN, kOn));
}

// The button looks the manager up at each press. A reference set in the scene could point at the
// copy that a reload brings and that removes itself in Awake.
void GlobalVarButton::ToggleMute() {
    if (GlobalVarManager* vars = GlobalVarManager::instance()) vars->ToggleMute();
}
void GlobalVarButton::ShowLeaderboard() {
    if (GlobalVarManager* vars = GlobalVarManager::instance()) vars->ShowLeaderboard();
}
void GlobalVarButton::ShowAchievements() {
    if (GlobalVarManager* vars = GlobalVarManager::instance()) vars->ShowAchievements();
}

}  // namespace tw::game
