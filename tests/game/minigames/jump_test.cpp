// The jump game built in code: the settings keeper, the screen elements GameManager
// finds by name (each with its one text), the dog with its 2D body and trigger, and the
// manager with the real pillar template.
#include <functional>
#include <map>

#include "engine/physics/2d/physics2d.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/minigames/jump_game.h"
#include "game/state/saved_state.h"
#include "swing_stage.h"

namespace tw::game::test {
namespace {

// Builds the jump screen by hand and plays it by calling the manager and the dog directly. A test
// sets the switches of JumpStage first, then calls Build, which adds camera, settings keeper,
// canvas and dog before the manager, so that all the manager looks up is there, and runs one
// frame. After that, tests let Frames or Seconds pass for moves and physics, read the screen
// through Placed and TextOf, and compare positions with homes, where Build noted each element's
// spot. Tests on plain MiniGameTest need no such screen.
constexpr const char* kElements[] = {"GameTitle", "AreYouReady", "TapToJump", "StartButton",
                                     "GameOver",  "OverButton",  "RankBoard"};
// These have no entry in homes. Asking the map for one with brackets would quietly insert a zero
// position.
constexpr const char* kTextElements[] = {"ResultScore", "ResultBestScore", "GameScore", "BestScore"};

class JumpStage : public MiniGameTest {
protected:
    // The switches down to missing are read by Build, so they must be set before it is called.
    bool withVars = true;
    bool withDog = true;
    std::string pillar = "DogJump/Pillar";
    std::string missing;  // an element left out

    void Build() {
        auto cam = GameObject::NewDetached("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
        cam->AddComponent<Camera>()->SetOrthographic(true);
        camObj = Add(std::move(cam));
        if (withVars) {
            auto v = GameObject::NewDetached("GlobalVars");
            vars = v->AddComponent<GlobalVarManager>();
            Add(std::move(v));
        }
        auto canvas = GameObject::NewDetached("JumpCanvas");
        canvas->AddComponent<Canvas>();
        // Each element sits 50 above the last, from GameTitle at 0 to RankBoard at 300, so one
        // that returns to another's home is noticed. Leaving one out moves those after it down by
        // 50.
        float y = 0.0f;
        for (const char* name : kElements) {
            if (missing == name) continue;
            auto e = GameObject::NewDetached(name);
            RectTransform* rt = e->AddComponent<RectTransform>();
            rt->SetAnchoredPosition({0.0f, y});
            homes[name] = {0.0f, y, 0.0f};
            y += 50.0f;
            canvas->AdoptChild(std::move(e));
        }
        for (const char* name : kTextElements) {
            auto e = GameObject::NewDetached(name);
            e->AddComponent<RectTransform>();
            auto t = GameObject::NewDetached("Text");
            t->AddComponent<RectTransform>();
            t->AddComponent<Text>();
            e->AdoptChild(std::move(t));
            canvas->AdoptChild(std::move(e));
        }
        Add(std::move(canvas));
        if (withDog) {
            auto d = GameObject::NewDetached("Player");
            d->GetTransform().SetPosition({-2.0f, 1.0f, 0.0f});
            body = d->AddComponent<Rigidbody2D>();
            body->SetGravityScale(3.0f);
            // The dog's tilt is set by its own Update from its fall, so physics must not turn the
            // body as well.
            body->SetFreezeRotation(true);
            auto* circle = d->AddComponent<CircleCollider2D>();
            circle->SetIsTrigger(true);
            circle->SetRadius(0.45f);
            dog = d->AddComponent<DogGamePlayer>();
            dog->hitClip = "Sounds/DogJump/Hit";
            dog->jumpClip = "Sounds/DogJump/Jump";
            dog->deathClip = "Sounds/DogJump/Death";
            dog->goodClip = "Sounds/DogJump/Good";
            Add(std::move(d));
        }
        auto m = GameObject::NewDetached("GameManager");
        manager = m->AddComponent<GameManager>();
        // Set while the manager is still detached, so the values are in place when it enters the
        // world. Without a dog this is null.
        manager->player = dog;
        manager->pillarPrefab = pillar;
        Add(std::move(m));
        Frames(1);
    }
    glm::vec2 Placed(const char* name) const { return RectOf(*GameObject::Find(name))->AnchoredPosition(); }
    std::string TextOf(const char* element) const {
        return GameObject::Find(element)->GetComponentInChildren<Text>()->GetText();
    }
    // A pillar from the template at x, its gap's lower edge at y.
    GameObject* PillarAt(float x, float y = -3.0f) {
        const GameObject* t = Assets::LoadTemplate("DogJump/Pillar");
        EXPECT_NE(t, nullptr);
        GameObject* p = World::Get().Instantiate(*t, {x, y, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        // The manager did not spawn this pillar, so the link it needs for scoring and for noticing
        // the end is set by hand.
        p->GetComponent<Pillar>()->gameManager = manager;
        return p;
    }
    // The collider of a pillar's post (named "pillar"), or of the ground.
    Collider2D* PostOf(GameObject* p) { return p->FindChildByName("pillar")->GetComponent<Collider2D>(); }
    Collider2D* Ground() {
        auto g = GameObject::NewDetached("Ground");
        auto* box = g->AddComponent<BoxCollider2D>();
        box->SetSize({40.0f, 2.0f});
        // Far below the dog, so it is not touched by chance. Tests pass this collider to the dog's
        // contact method themselves.
        g->GetTransform().SetPosition({0.0f, -30.0f, 0.0f});
        Add(std::move(g));
        return box;
    }

    std::map<std::string, glm::vec3> homes;
    GameObject* camObj = nullptr;
    GlobalVarManager* vars = nullptr;
    Rigidbody2D* body = nullptr;
    DogGamePlayer* dog = nullptr;
    GameManager* manager = nullptr;
    LogCapture log;
};

TEST_F(JumpStage, TheIntroParksTheScreenAndBringsTitleReadyTapAndStartHome) {
    // Stored before Build, because the settings keeper reads its values when it is created.
    Prefs::SetInt(Keys::Score, 12);
    Build();
    EXPECT_EQ(manager->oldScore, 12);
    // Parking spots are absolute: the board's home is at height 300, yet it waits at height 0.
    EXPECT_EQ(Placed("RankBoard"), glm::vec2(2000.0f, 0.0f)) << "parked right";
    EXPECT_EQ(Placed("GameOver"), glm::vec2(0.0f, 2000.0f)) << "parked up";
    EXPECT_EQ(Placed("OverButton"), glm::vec2(0.0f, -2000.0f)) << "parked down";
    EXPECT_EQ(TextOf("BestScore"), "12");
    EXPECT_TRUE(body->BodyType() == RigidbodyType2D::Kinematic) << "the dog floats until the start";
    Seconds(0.7);
    for (const char* name : {"GameTitle", "AreYouReady", "TapToJump", "StartButton"})
        EXPECT_EQ(Placed(name), glm::vec2(homes[name])) << name;
    EXPECT_EQ(TextOf("GameScore"), "0");
    EXPECT_FALSE(manager->isGameStart);
    EXPECT_EQ(Analytics::Events().back().name, "level");
}

TEST_F(JumpStage, ATapAboveEightOnlyStopsTheDog) {
    Build();
    manager->StartGame();
    struct Case {
        float y;
        bool kicked;
    } cases[] = {{8.5f, false}, {8.0f, true}, {2.0f, true}};
    // The limit itself still allows a jump: 8.0 is kicked and 8.5 is not.
    for (const Case& c : cases) {
        dog->GetTransform().SetPosition({-2.0f, c.y, 0.0f});
        body->SetVelocity({0.0f, 6.0f});
        Frames(2);  // the move reaches the body
        // The body has drifted from its upward speed during those two frames, so the height is set
        // again for OnJump to read the exact value.
        dog->GetTransform().SetPosition({-2.0f, c.y, 0.0f});
        dog->OnJump();
        EXPECT_EQ(body->Velocity(), glm::vec2(0.0f)) << "stopped at once, y " << c.y;
        Frames(2);  // one fixed step applies the kick: 500 N for 0.02 s on 1 kg
        if (c.kicked) {
            // The kick adds 500 * 0.02 / 1 = 10 upward. Triple gravity takes some of it back,
            // hence the lower bound of 8.5.
            EXPECT_GT(body->Velocity().y, 8.5f) << "y " << c.y;
        } else {
            EXPECT_LE(body->Velocity().y, 0.0f) << "y " << c.y;
        }
    }
}

TEST_F(JumpStage, APillarScoresOnceBelowMinusThreeGoesBelowMinusFiveAndStopsAtGameOver) {
    Build();       // the dog floats in the gap of the pillars below
    Seconds(0.3);  // the intro has written its "0"
    GameObject* p = PillarAt(-2.9f);
    // The pillar removes itself later, so its life is followed through a Ref; the plain pointer
    // would dangle.
    Ref<GameObject> ref(p);
    Frames(1);
    EXPECT_EQ(manager->score, 0) << "x read before moving: -2.9 does not score";
    Seconds(0.2);
    EXPECT_EQ(manager->score, 1);
    EXPECT_EQ(TextOf("GameScore"), "1");
    EXPECT_TRUE(dog->goodSound->IsPlaying());
    Seconds(0.5);
    EXPECT_EQ(manager->score, 1) << "once";
    Seconds(0.6);
    EXPECT_FALSE(ref.IsAlive()) << "gone past -5";
    GameObject* q = PillarAt(1.0f);
    // The flag is set directly instead of calling StopGame, so the pillar's stop is shown to
    // depend on it alone.
    manager->isGameOver = true;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(q->GetTransform().Position().x, 1.0f) << "stands still once the game is over";
}

TEST_F(JumpStage, ASecondStartChangesNothingAndAContactAfterTheEndIsSilent) {
    Build();
    manager->StartGame();
    manager->AddScore();
    Seconds(0.3);
    // A start that ran again would put the score back to 0.
    manager->StartGame();
    EXPECT_EQ(manager->score, 1);
    Collider2D* ground = Ground();
    dog->OnTriggerEnter2D(*ground);
    EXPECT_TRUE(manager->isGameOver);
    EXPECT_TRUE(dog->hitSound->IsPlaying());
    EXPECT_TRUE(dog->deathSound->IsPlaying());
    EXPECT_EQ(camObj->GetTransform().Position(), glm::vec3(0.2f, 0.0f, -10.0f)) << "the camera shakes aside";
    Seconds(1.0);
    EXPECT_EQ(Placed("RankBoard"), glm::vec2(homes["RankBoard"]));
    EXPECT_EQ(TextOf("ResultScore"), "1");
    // Later contacts: no sound, no score, the board stays where it is.
    dog->hitSound->Stop();
    // Both sounds are silenced here, so any playing found below must come from a new contact.
    dog->deathSound->Stop();
    GameObject* p = PillarAt(-2.0f);
    dog->OnTriggerEnter2D(*PostOf(p));
    manager->StopGame();
    Frames(1);
    EXPECT_FALSE(dog->hitSound->IsPlaying());
    EXPECT_FALSE(dog->deathSound->IsPlaying());
    EXPECT_EQ(manager->score, 1);
    EXPECT_EQ(Placed("RankBoard"), glm::vec2(homes["RankBoard"])) << "shown once";
}

TEST_F(JumpStage, TheBestIsStoredAndReportedOnlyWhenBeaten) {
    struct Case {
        const char* name;
        int stored, score;
        bool signedIn;
        int after;
        bool reported;
    } cases[] = {
        {"equal", 5, 5, true, 5, false},
        {"higher", 5, 7, true, 7, true},
        {"higher, signed out", 5, 7, false, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all rounds, so world, service, settings and log are emptied each
        // time. The stored best has to go in after the wipe and before Build.
        World::Reset();
        GameService::Reset();
        Prefs::DeleteAll();
        log.Clear();
        Prefs::SetInt(Keys::Score, c.stored);
        GameService::SetSignInSucceeds(c.signedIn);
        Build();
        manager->StartGame();
        for (int i = 0; i < c.score; ++i) manager->AddScore();
        manager->StopGame();
        EXPECT_EQ(Prefs::GetInt(Keys::Score, -1), c.after);
        EXPECT_EQ(manager->oldScore, c.after);
        EXPECT_EQ(log.Contains("GameService ReportScore quorvel.rank " + std::to_string(c.score)), c.reported);
        EXPECT_FALSE(log.Contains("skipped: not signed in")) << "nothing is asked of a signed-out service";
        // The stored value changes at once, but the result texts are written later in the closing
        // sequence.
        Seconds(0.5);
        EXPECT_EQ(TextOf("ResultBestScore"), std::to_string(c.after));
    }
}

TEST_F(JumpStage, TheDogTiltsWithItsFallAndItsTravelBuildsUpAndStops) {
    Build();
    // Travel: 0.01 per frame from the intro on, to 1 unit per second.
    Frames(49);
    // Build already ran one frame, so 50 frames at 0.01 make 0.5. Sixty more would reach 1.1 and
    // are held at 1.
    EXPECT_NEAR(dog->speed, 0.5f, 1e-4f);
    Frames(60);
    EXPECT_FLOAT_EQ(dog->speed, 1.0f);
    manager->StartGame();
    struct Case {
        float y, vy, z;
    } cases[] = {{-2.5f, 5.0f, 300.0f}, {0.0f, 5.0f, 10.0f}, {0.0f, -10.0f, 340.0f}};
    for (const Case& c : cases) {
        dog->GetTransform().SetPosition({-2.0f, c.y, 0.0f});
        Frames(2);
        body->SetVelocity({0.0f, c.vy});
        // Update is called by hand so it reads the speed just set, before physics can change it.
        dog->Update();
        EXPECT_NEAR(dog->GetTransform().EulerAngles().z, c.z, 0.2f) << "y " << c.y << ", vy " << c.vy;
    }
    // A pillar: the game ends and the travel goes on; anything else freezes the dog.
    dog->OnTriggerEnter2D(*PostOf(PillarAt(-2.0f)));
    EXPECT_TRUE(manager->isGameOver);
    const float pos = dog->pos;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(dog->speed, 1.0f);
    EXPECT_GT(dog->pos, pos);
    EXPECT_TRUE(body->BodyType() == RigidbodyType2D::Dynamic) << "keeps falling";
    // The game is already over from the pillar, yet this second contact must still freeze the dog.
    dog->OnTriggerEnter2D(*Ground());
    EXPECT_EQ(dog->speed, 0.0f);
    EXPECT_EQ(dog->direction, 0);
    EXPECT_TRUE(body->BodyType() == RigidbodyType2D::Kinematic);
    const glm::vec3 frozen = dog->GetTransform().Position();
    Seconds(0.5);
    EXPECT_EQ(dog->GetTransform().Position(), frozen) << "frozen where it is";
}

TEST_F(MiniGameTest, TheBackgroundWrapsEveryThirtyTwoUnits) {
    struct Case {
        float pos, x;
    } cases[] = {{0.0f, 0.0f}, {15.5f, -15.5f}, {32.0f, 0.0f}, {33.0f, -1.0f}, {-1.0f, -31.0f}};
    // The offset is minus the distance wrapped into 0 to 32: 33 leaves 1, so -1, and -1 wraps up
    // to 31, so -31. With factor 2, 20 becomes 40, leaves 8 and gives -8.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Scroll::OffsetFor(c.pos, 1.0f), c.x) << "pos " << c.pos;
    EXPECT_FLOAT_EQ(Scroll::OffsetFor(20.0f, 2.0f), -8.0f) << "two background units per unit travelled";
}

TEST_F(JumpStage, OneSettingsKeeperLivesAndKeepsItsValues) {
    Prefs::SetInt(Keys::Mute, 1);
    Build();
    ASSERT_EQ(GlobalVarManager::instance(), vars);
    EXPECT_TRUE(vars->GetMuteValue());
    EXPECT_TRUE(dog->jumpSound->Mute()) << "a stored mute silences the dog";
    vars->ToggleMute();
    EXPECT_EQ(Prefs::GetInt(Keys::Mute, -1), 0);
    // The toggle is stored at once, but the dog's sounds follow only after a frame.
    Frames(1);
    EXPECT_FALSE(dog->jumpSound->Mute());
    // A value that was never stored marks the first keeper, so a copy taking its place would show
    // up as a different score.
    vars->scoreValue = 40;
    // A second copy (the scene loaded again) removes itself; the first keeps its values.
    auto copy = GameObject::NewDetached("GlobalVars");
    copy->AddComponent<GlobalVarManager>();
    Add(std::move(copy));
    Frames(1);
    EXPECT_EQ(World::Get().FindAll<GlobalVarManager>().size(), 1u);
    EXPECT_EQ(GlobalVarManager::instance(), vars);
    EXPECT_EQ(vars->scoreValue, 40);
    int signIns = 0;
    for (const auto& call : GameService::Calls()) signIns += call.operation == "SignIn";
    // The copy that removes itself must not sign in a second time.
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(vars->GetGameObject().GetScene(), &World::Get().PersistentScene()) << "survives scene loads";
}

TEST_F(MiniGameTest, TheSettingsKeeperReadsOnlyStoredKeysAndAnOddMuteIsNotMuted) {
    struct Case {
        const char* name;
        std::function<void()> store;
        int mute, score;
        bool muted;
        bool line;
    } cases[] = {
        {"nothing stored", [] {}, 0, 0, false, false},
        {"both stored",
         [] {
             Prefs::SetInt(Keys::Mute, 1);
             Prefs::SetInt(Keys::Score, 9);
         },
         1, 9, true, false},
        {"mute 2", [] { Prefs::SetInt(Keys::Mute, 2); }, 2, 0, false, false},
        {"a text score", [] { Prefs::SetString(Keys::Score, "high"); }, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Prefs::DeleteAll();
        c.store();
        LogCapture log;
        auto g = GameObject::NewDetached("GlobalVars");
        auto* vars = g->AddComponent<GlobalVarManager>();
        Add(std::move(g));
        EXPECT_EQ(vars->muteValue, c.mute);
        EXPECT_EQ(vars->scoreValue, c.score);
        EXPECT_EQ(vars->GetMuteValue(), c.muted);
        EXPECT_EQ(log.Contains("the stored Score is not a whole number"), c.line);
        // Every case that stores a mute stores a nonzero one, so a key found in the other cases
        // would mean the keeper wrote it.
        EXPECT_EQ(Prefs::HasKey(Keys::Mute), c.mute != 0) << "nothing written at creation";
    }
}

TEST_F(JumpStage, WithoutASettingsKeeperTheStartStopsAtOnce) {
    withVars = false;
    Build();
    EXPECT_TRUE(log.Contains("Fail to get Manager Instance"));
    EXPECT_EQ(Placed("RankBoard"), glm::vec2(homes["RankBoard"])) << "nothing was parked";
    // The dog receives its manager during the intro, so an unset link shows that the start stopped
    // before that.
    EXPECT_FALSE(dog->gameManager.IsAlive()) << "no intro";
}

TEST_F(JumpStage, AMissingScreenElementIsNamedAndTheGameDoesNotStart) {
    missing = "GameOver";
    Build();
    EXPECT_EQ(log.Count("GameManager: no screen element \"GameOver\""), 1);
    EXPECT_FALSE(dog->gameManager.IsAlive()) << "no intro";
    // Long enough for a full intro, so one that began late would have moved something by now.
    Seconds(0.7);
    EXPECT_EQ(Placed("StartButton"), glm::vec2(homes["StartButton"])) << "nothing moved";
}

TEST_F(JumpStage, WithoutADogTheIntroShowsNothing) {
    withDog = false;
    Build();
    Seconds(0.7);
    EXPECT_EQ(Placed("GameTitle"), glm::vec2(0.0f, 2000.0f)) << "still parked";
    EXPECT_EQ(Placed("StartButton"), glm::vec2(0.0f, -2000.0f));
    EXPECT_FALSE(manager->isGameStart);
    EXPECT_FALSE(manager->isGameOver);
}

TEST_F(JumpStage, AnUnsetPillarTemplateMakesNoPillarsAndTheRhythmGoesOn) {
    pillar = "";
    Build();
    // Set before the start. Turns come at 0.5 and 1.0 within the 1.2 seconds, so the message
    // appears twice, once for each turn.
    manager->spawnTime = 0.5f;
    manager->StartGame();
    Seconds(1.2);
    EXPECT_EQ(log.Count("GameManager SpawnPillar: no pillar template"), 2);
    EXPECT_EQ(World::Get().FindAll<Pillar>().size(), 0u);
}

TEST_F(JumpStage, PillarsComeEverySpawnTimeAtTheRightWithTheirGapInTheMiddle) {
    Build();
    manager->StartGame();
    // A small head start puts each check just after a spawn, so the newest pillar has barely left
    // x 5.
    Seconds(0.05);
    for (int n = 1; n <= 3; ++n) {
        Seconds(4.0);  // the dog falls meanwhile, far below every pillar: no contact
        auto pillars = World::Get().FindAll<Pillar>();
        ASSERT_EQ(pillars.size(), size_t(n) - (n == 3 ? 1 : 0)) << "one more every 4 s; the first left at x -5";
        // Relies on FindAll listing the newest pillar last.
        const glm::vec3 p = pillars.back()->GetTransform().Position();
        EXPECT_NEAR(p.x, 5.0f, 0.15f);
        // The centre lies 4 above the pillar's own position, so the pillar itself may stand
        // anywhere from -7 to -1.
        EXPECT_GE(4.0f + p.y, -3.0f) << "gap centre";
        EXPECT_LE(4.0f + p.y, 3.0f);
    }
}

TEST_F(MiniGameTest, ANewMoveOfAnElementReplacesTheOneStillRunning) {
    auto e = GameObject::NewDetached("GameTitle");
    RectTransform* rt = e->AddComponent<RectTransform>();
    Add(std::move(e));
    GameManager::TweenMove(&rt->GetGameObject(), {0.0f, 0.0f, 0.0f}, {100.0f, 0.0f, 0.0f});
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(0.0f)) << "placed at its first position at once";
    Seconds(0.1);
    EXPECT_GT(rt->AnchoredPosition().x, 0.0f);
    // Started while the first move is still running. If both went on, the first would keep pulling
    // the element towards x 100.
    GameManager::TweenMove(&rt->GetGameObject(), {0.0f, -50.0f, 0.0f}, {0.0f, 200.0f, 0.0f});
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(0.0f, -50.0f));
    Seconds(0.5);
    EXPECT_EQ(rt->AnchoredPosition(), glm::vec2(0.0f, 200.0f)) << "ends at its own end";
    EXPECT_FALSE(Tween::IsTweening(Ref<Object>(rt)));
}

}  // namespace
}  // namespace tw::game::test
