// The swing game's field and screens: platform creation and set-up, the camera, the
// texture effects, the game-over board's numbers and stored values, taps on the 3D
// buttons with their pulse, and the sound rule.
#include <cmath>
#include <set>

#include "engine/audio/audio_clip.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/text_mesh.h"
#include "game/minigames/minigame_common.h"
#include "game/minigames/swing_screens.h"
#include "game/state/saved_state.h"
#include "swing_stage.h"

namespace tw::game::test {
namespace {

// Counts by component rather than by name or tag, so plain and gem platforms are counted alike.
size_t Platforms() { return World::Get().FindAll<PlatformMover>().size(); }

// The refused requests must not extend the lock. Counted from the creation, one comes at once, one
// after 84 frames (1.4 s) and the last after 96 frames (1.6 s). Had the refusal at 1.4 s started
// the 1.5 s again, the lock would hold until 2.9 s and the last request would create nothing.
TEST_F(SwingField, ASecondRequestWithinOneAndAHalfSecondsCreatesNothing) {
    Build(true);
    Frames(1);  // the cat's start asks for the first platform
    EXPECT_EQ(Platforms(), 1u);
    EXPECT_EQ(GameController::platformCreated, 1);
    controller->RequestPlatform();
    Seconds(1.4);
    controller->RequestPlatform();
    EXPECT_EQ(Platforms(), 1u);
    EXPECT_EQ(GameController::platformCreated, 1);
    Seconds(0.2);
    controller->RequestPlatform();
    EXPECT_EQ(Platforms(), 2u);
    EXPECT_EQ(GameController::platformCreated, 2);
}

// The boundary is strict. nextafter gives the smallest float above 0.75, so a comparison with >=
// fails on the line before it and a slightly higher threshold fails on this one.
TEST_F(SwingField, APlatformDrawAboveThreeQuartersMakesAGemPlatform) {
    EXPECT_FALSE(DrawsGemPlatform(0.0f));
    EXPECT_FALSE(DrawsGemPlatform(0.75f)) << "exactly 0.75 is a plain platform";
    EXPECT_TRUE(DrawsGemPlatform(std::nextafter(0.75f, 1.0f)));
    EXPECT_TRUE(DrawsGemPlatform(1.0f));
    // The routine makes what its draw says, seed by seed.
    Build(true);
    Frames(1);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        // Outlasts the 1.5 s creation lock, which the first platform or the previous round's
        // request has closed.
        Seconds(1.6);
        Random::Seed(seed);
        // Peeks at the coming draw: take a value, then put the generator back so that the request
        // draws the same one. This holds as long as the gem draw is the request's first use of the
        // generator, and no frame may run between the restore and the request, since anything
        // drawing in it would shift the sequence.
        const RandomState before = Random::State();
        const bool gem = DrawsGemPlatform(Random::Value());
        Random::SetState(before);
        const size_t n = Platforms();
        controller->RequestPlatform();
        ASSERT_EQ(Platforms(), n + 1);
        // Relies on FindAll listing the newest mover last. The platform is there as soon as the
        // request returns, without a frame in between.
        GameObject& made = World::Get().FindAll<PlatformMover>().back()->GetGameObject();
        EXPECT_EQ(made.Name(), "Platform");
        EXPECT_EQ(made.CompareTag("platform-gem"), gem);
        EXPECT_FLOAT_EQ(made.GetTransform().Position().x, 15.0f) << "made out of sight at its start x";
        EXPECT_TRUE(made.GetComponent<PlatformMover>()->canGoToPosition);
    }
}

// A platform's width stretches its children too, so the gem's own x scale is divided by the width.
// For width 2 the platform's x scale is 0.5 * 2 = 1 and the gem's is gemScale / 2, which gives
// gemScale * 0.5 in the world, the same as for width 1.
TEST_F(SwingField, ANewPlatformSlidesInAtItsWidthAndItsGemKeepsItsSize) {
    Build(false);
    Frames(1);
    std::set<int> widths;
    // The width is random, so seeds are tried until all three have been seen. The cap of 40 keeps
    // the loop finite, and the check after it fails if a width never came up.
    for (uint32_t seed = 1; seed <= 40 && widths.size() < 3; ++seed) {
        Random::Seed(seed);
        const GameObject* t = Assets::LoadTemplate("CatSwing/PlatformGem");
        ASSERT_NE(t, nullptr);
        GameObject* p = World::Get().Instantiate(*t, {1.5f, 0.5f, -5.0f}, Rot::Euler(0.0f, 180.0f, 0.0f));
        auto* mover = p->GetComponent<PlatformMover>();
        // This platform is instantiated directly, so the test gives it the permission to move that
        // a requested platform already carries.
        mover->canGoToPosition = true;
        GameObject* gem = mover->itemInside.Get();
        ASSERT_NE(gem, nullptr);
        // Read before the first frame, because that frame's set-up divides the scale by the width.
        const float gemScale = gem->GetTransform().LocalScale().x;
        Frames(1);
        const int w = mover->widthModifier;
        SCOPED_TRACE(w);
        widths.insert(w);
        ASSERT_GE(w, 1);
        ASSERT_LE(w, 3);
        EXPECT_FLOAT_EQ(gem->GetTransform().LocalScale().x, w == 1 ? gemScale : gemScale / float(w));
        EXPECT_FLOAT_EQ(p->GetTransform().LocalScale().x, 0.5f * float(w));
        EXPECT_NEAR(gem->GetTransform().LossyScale().x, gemScale * 0.5f, 1e-4f) << "the same size on every width";
        Renderer* head = RendererOf(*mover->childHead);
        // The texture repeats once per unit of width, so its pattern is not stretched on wide
        // platforms; the 12 repeats down the body do not depend on the width.
        EXPECT_EQ(head->GetMaterial()->MainTextureScale(), glm::vec2(float(w), 1.0f));
        EXPECT_EQ(RendererOf(*mover->childBody)->GetMaterial()->MainTextureScale(), glm::vec2(float(w), 12.0f));
        EXPECT_GE(mover->targetPosition.x, 0.25f);
        // targetPosition has two components: x is the world x and y holds the world z, as the
        // position checks below show.
        EXPECT_LE(mover->targetPosition.y, -4.5f);
        EXPECT_GE(mover->targetPosition.y, -5.0f);
        Seconds(0.4);
        EXPECT_NEAR(p->GetTransform().Position().x, mover->targetPosition.x, 1e-4f) << "slid in from x 15";
        EXPECT_NEAR(p->GetTransform().Position().z, mover->targetPosition.y, 1e-4f);
        tw::Destroy(p);
        Frames(1);
    }
    EXPECT_EQ(widths.size(), 3u) << "widths 1, 2 and 3 all came up";
}

TEST_F(SwingField, APlatformIsDestroyedOncePastMinusSevenAndAHalf) {
    Build(false);
    Frames(1);
    GameObject* p = Platform("CatSwing/Platform", {-7.4f, 0.5f, -4.6f}, 1);
    // A Ref can still be asked whether its object lives after the destruction, when the raw
    // pointer must no longer be used.
    Ref<GameObject> ref(p);
    PlayerManager::platformGlobalShift = true;  // the row slides at 3 units per second
    Frames(1);
    EXPECT_TRUE(ref.IsAlive());
    Seconds(0.1);
    EXPECT_FALSE(ref.IsAlive());
}

TEST_F(SwingField, TheCameraFollowsTheCatLeftwardsButNotPastMinusEight) {
    Build(false);
    auto cam = GameObject::NewDetached("Main Camera");
    cam->GetTransform().SetPosition({0.0f, 20.0f, 1.0f});
    auto* follow = cam->AddComponent<CatSwingCameraController>();
    Add(std::move(cam));
    Frames(1);
    // The test never assigns the player; the camera has to find the cat itself by the end of its
    // first frame.
    ASSERT_EQ(follow->player.Get(), catObj);
    // The rows depend on their order, since the camera starts each one where the previous row left
    // it. That is why the cat at -2 gives 0 in the first row and -8 in the last.
    struct Case {
        float cat, camera;
    } cases[] = {{-2.0f, 0.0f}, {-3.0f, -0.5f}, {-12.0f, -8.0f}, {-2.0f, -8.0f} /* it does not come back */};
    for (const Case& c : cases) {
        catObj->GetTransform().SetPosition({c.cat, 0.5f, -3.55f});
        // Called directly, with no frame run in the loop, so the cat cannot walk between being
        // placed and being checked.
        follow->followPlayer();
        EXPECT_FLOAT_EQ(follow->GetTransform().Position().x, c.camera) << "cat at " << c.cat;
        EXPECT_FLOAT_EQ(follow->GetTransform().Position().z, 1.0f);
    }
}

// With 4 by 2 tiles at 16 frames per second, the index is the whole part of t * 16, modulo 8. The
// column is index % 4 and the row index / 4. Texture offsets count from the bottom, so the top row
// has y offset 0.5: index 4 is column 0 of the second row, offset (0, 0), and index 8 wraps round
// to 0.
TEST_F(MiniGameTest, TheSpriteSheetStepsThroughItsFramesFromTheTopLeft) {
    auto g = GameObject::NewDetached("Body");
    g->AddComponent<MeshFilter>()->SetMeshByName("Plane");
    g->AddComponent<MeshRenderer>();
    auto* atlas = g->AddComponent<AnimatedAtlas>();
    atlas->tileX = 4;
    atlas->tileY = 2;
    Add(std::move(g));
    struct Case {
        // The extra 0.01 of a frame in the later rows keeps the time off the exact frame boundary,
        // where rounding could give the index before.
        double t;
        int index, u, v;
        glm::vec2 offset;
    } cases[] = {
        {0.0, 0, 0, 0, {0.0f, 0.5f}},       {1.01 / 16, 1, 1, 0, {0.25f, 0.5f}}, {3.01 / 16, 3, 3, 0, {0.75f, 0.5f}},
        {4.01 / 16, 4, 0, 1, {0.0f, 0.0f}}, {7.01 / 16, 7, 3, 1, {0.75f, 0.0f}}, {8.01 / 16, 0, 0, 0, {0.0f, 0.5f}},
    };
    for (const Case& c : cases) {
        atlas->FrameAt(c.t);
        EXPECT_EQ(atlas->index, c.index) << c.t;
        EXPECT_EQ(atlas->uIndex, c.u);
        EXPECT_EQ(atlas->vIndex, c.v);
        EXPECT_EQ(atlas->size, glm::vec2(0.25f, 0.5f));
        EXPECT_EQ(atlas->offset, c.offset);
    }
    Frames(1);
    MaterialPtr m = atlas->GetComponent<MeshRenderer>()->GetMaterial();
    // Compared with the atlas's own offset rather than a fixed value, because the frame just run
    // may pick another tile from the clock.
    EXPECT_EQ(m->MainTextureOffset(), atlas->offset);
    EXPECT_EQ(m->MainTextureScale(), glm::vec2(0.25f, 0.5f));
}

// A count of 0 or less gives no usable tile size. Three frames with one log line show that the
// problem is reported once and not repeated per frame.
TEST_F(MiniGameTest, ASheetWithoutTilesSwitchesItsAtlasOff) {
    for (glm::ivec2 tiles : {glm::ivec2(0, 2), glm::ivec2(4, -1)}) {
        // A fresh capture for each pair of counts. The first object stays in the world, so a
        // further line from it would spoil the second count.
        LogCapture log;
        auto g = GameObject::NewDetached("Body");
        auto* atlas = g->AddComponent<AnimatedAtlas>();
        atlas->tileX = tiles.x;
        atlas->tileY = tiles.y;
        Add(std::move(g));
        Frames(3);
        EXPECT_FALSE(atlas->Enabled());
        EXPECT_EQ(log.Count("AnimatedAtlas on Body"), 1);
    }
}

// The sliding flag is static, so the test can set it without a cat in the scene. The 30 sliding
// frames last 0.5 s and give an offset of 0.2. When the flag drops, the offset is kept rather than
// reset, so the picture does not jump.
TEST_F(MiniGameTest, TheBackgroundScrollsOnlyWhileThePlatformsSlide) {
    auto g = GameObject::NewDetached("Background");
    g->AddComponent<MeshFilter>()->SetMeshByName("Plane");
    g->AddComponent<MeshRenderer>()->GetMaterial()->SetMainTextureScale({3.0f, 1.0f});
    auto* scroller = g->AddComponent<TextureScroller>();
    Add(std::move(g));
    Seconds(0.5);
    EXPECT_FLOAT_EQ(scroller->offset, 0.0f);
    PlayerManager::platformGlobalShift = true;
    Frames(30);
    // damper 0.1 x coef 2 x (scale 3 / 1.5) per second, for half a second.
    EXPECT_NEAR(scroller->offset, 0.1f * 2.0f * 2.0f * 0.5f, 1e-4f);
    EXPECT_EQ(scroller->GetComponent<MeshRenderer>()->GetMaterial()->MainTextureOffset(),
              glm::vec2(scroller->offset, 0.0f));
    PlayerManager::platformGlobalShift = false;
    const float held = scroller->offset;
    Seconds(0.5);
    EXPECT_FLOAT_EQ(scroller->offset, held);
}

TEST_F(MiniGameTest, TheRandomTextureComesFromAListLongEnoughForTheDraw) {
    // The third row is the telling one. Its draw of 0 would fit a list of two, yet the texture
    // must stay, because the length is checked against the number of possible backgrounds and not
    // against the index drawn this time.
    struct Case {
        TextureRandomizer::types type;
        int drawn;      // the controller's draw for that type
        size_t listed;  // textures in the list
        bool changed;
    } cases[] = {
        {TextureRandomizer::types::background, 2, 3, true},
        {TextureRandomizer::types::platform, 1, 2, true},
        {TextureRandomizer::types::background, 0, 2, false},  // shorter than the 3 backgrounds
        {TextureRandomizer::types::platform, 0, 0, false},    // no list: nothing to do, no line
    };
    for (const Case& c : cases) {
        World::Reset();
        LogCapture log;
        auto gc = GameObject::NewDetached("GameController");
        gc->SetTag("GameController");
        gc->AddComponent<GameController>();
        Add(std::move(gc));
        // Set once the controller is in the scene and before the first frame, so that the part
        // reads the row's index and not a random one. Setting both draws lets a row work for
        // either type.
        GameController::randomBackgroundIndex = GameController::randomPlatfromIndex = c.drawn;
        std::vector<TexturePtr> textures;
        for (size_t i = 0; i < c.listed; ++i) textures.push_back(std::make_shared<Texture2D>(1, 1));
        auto g = GameObject::NewDetached("Part");
        g->AddComponent<MeshFilter>()->SetMeshByName("Cube");
        auto* renderer = g->AddComponent<MeshRenderer>();
        // Textures are compared by pointer, so what matters is that this is a separate object from
        // those in the list.
        TexturePtr original = std::make_shared<Texture2D>(2, 2);
        renderer->GetMaterial()->SetMainTexture(original);
        auto* r = g->AddComponent<TextureRandomizer>();
        r->type = c.type;
        r->availableTextures = textures;
        Add(std::move(g));
        Frames(1);
        TexturePtr now = renderer->GetMaterial()->MainTexture();
        if (c.changed) {
            EXPECT_EQ(now, textures[size_t(c.drawn)]);
        } else {
            EXPECT_EQ(now, original);
        }
        // The log line belongs to a list that is present but too short, the third row here. An
        // empty list is passed over silently.
        EXPECT_EQ(log.Contains("the material keeps its texture"), !c.changed && c.listed > 0);
    }
}

TEST_F(SwingField, APlatformTemplateThatDoesNotLoadMakesNothingAndTheLockStillRuns) {
    Build(false);
    // Both paths name the same missing template, so the outcome does not depend on the gem draw.
    // They are set before the first frame, in which the cat's start asks for a platform.
    controller->platform = controller->platformGem = "CatSwing/NoSuchPlatform";
    Frames(1);
    EXPECT_EQ(Platforms(), 0u);
    EXPECT_TRUE(log.Contains("no platform template \"CatSwing/NoSuchPlatform\""));
    // A failed creation closes the lock like a successful one, and it must open again by itself or
    // no later request could succeed.
    EXPECT_FALSE(controller->canCreatePlatform);
    Seconds(1.6);
    EXPECT_TRUE(controller->canCreatePlatform);
}

// ---------------------------------------------------------------- the board and the menu

class SwingScreens : public MiniGameTest {
protected:
    // A camera looking down at two boxes, and a board manager taking their taps.
    void Build(const std::string& packageName = "org.test.app") {
        auto cam = GameObject::NewDetached("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetPosition({0.0f, 20.0f, 0.0f});
        cam->GetTransform().SetRotation(Rot::Euler(90.0f, 0.0f, 0.0f));
        auto* c = cam->AddComponent<Camera>();
        c->SetOrthographic(true);
        c->SetOrthographicSize(7.0f);
        Add(std::move(cam));
        // The boxes have colliders but no mesh, which is enough for a tap to hit them. Their order
        // fixes the indices in buttons: 0 is "highscoreButton", 1 is "likeButton".
        for (auto [name, x] : {std::pair{"highscoreButton", -3.0f}, std::pair{"likeButton", 3.0f}}) {
            auto b = GameObject::NewDetached(name);
            b->GetTransform().SetPosition({x, 1.0f, 0.0f});
            b->AddComponent<BoxCollider>()->SetSize({2.0f, 0.2f, 1.2f});
            buttons.push_back(Add(std::move(b)));
        }
        auto board = GameObject::NewDetached("GameoverBoard");
        board->AddComponent<AudioSource>()->SetPlayOnAwake(false);
        manager = board->AddComponent<GameoverManager>();
        manager->PackageName = packageName;
        for (const char* name : {"BoardScoreText", "BoardBestScoreText"}) {
            auto t = GameObject::NewDetached(name);
            // The raw pointer stays valid after the child is handed to the board, because moving
            // the unique_ptr changes the owner and not the object's address.
            TextMesh* mesh = t->AddComponent<TextMesh>();
            (std::string(name) == "BoardScoreText" ? manager->scoreText : manager->bestScoreText) = mesh;
            board->AdoptChild(std::move(t));
        }
        Add(std::move(board));
        Frames(2);  // the physics world sees the boxes
    }
    // A tap (press, then release) at the screen point over world (x, z).
    static void TapAt(float x, float z) {
        // An orthographic size of 7 is half the view's height, so 14 world units fill 720 pixels,
        // about 51.4 pixels per unit. World (-3, 0) lands at about (485.7, 360), the middle of the
        // left box. Changing the camera's position, angle or size in Build means changing this
        // mapping too.
        const float pixelsPerUnit = 720.0f / 14.0f;
        Input::MouseMove({640.0f + x * pixelsPerUnit, 360.0f + z * pixelsPerUnit});
        Input::MouseButtonEvent(0, true);
        // Press and release need a frame each; sent together, they would reach the board in the
        // same frame.
        Frames(1);
        Input::MouseButtonEvent(0, false);
        Frames(1);
    }
    GameoverManager* manager = nullptr;
    std::vector<GameObject*> buttons;
};

// The best shown is the larger of the stored field and the running score: 5 against 7 shows "7"
// within one frame. The preferences must stay empty, because storing a new best is left to
// saveScore.
TEST_F(SwingScreens, TheBoardShowsTheScoreAndABeatenBestAtOnce) {
    Build();
    struct Case {
        int best, score;
        const char* shownBest;
    } cases[] = {{5, 3, "5"}, {5, 5, "5"}, {5, 7, "7"}};
    for (const Case& c : cases) {
        GameController::bestScore = c.best;
        GameController::score = c.score;
        Frames(1);
        EXPECT_EQ(manager->scoreText->GetText(), std::to_string(c.score));
        EXPECT_EQ(manager->bestScoreText->GetText(), c.shownBest);
    }
    EXPECT_TRUE(Prefs::Keys().empty()) << "showing writes nothing";
}

TEST_F(SwingScreens, SavingStoresTheLastScoreABeatenBestAndCollectedGems) {
    Build();
    // A storedGems of -1 leaves the key out. Gems are added to what is stored, 3 + 2 = 5, and a
    // missing key counts as 0, so 0 + 1 = 1. The best changes only when the score is higher.
    struct Case {
        const char* name;
        int storedBest, score, gems, storedGems;
        int best;       // "bestScore" afterwards
        int gemsAfter;  // "availableGem" afterwards, -1: absent
    } cases[] = {
        {"stored best lower", 4, 6, 0, -1, 6, -1},
        {"stored best equal", 6, 6, 2, 3, 6, 5},
        {"stored best higher", 9, 6, 1, -1, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::DeleteAll();
        Prefs::SetInt(Keys::BestScore, c.storedBest);
        if (c.storedGems >= 0) Prefs::SetInt(Keys::AvailableGem, c.storedGems);
        GameController::score = c.score;
        GameController::collectedGem = c.gems;
        manager->saveScore();
        // The default of -1 makes a missing key fail the check instead of passing for a stored 0.
        EXPECT_EQ(Prefs::GetInt(Keys::LastScore, -1), c.score);
        EXPECT_EQ(Prefs::GetInt(Keys::BestScore, -1), c.best);
        if (c.gemsAfter < 0) {
            EXPECT_FALSE(Prefs::HasKey(Keys::AvailableGem)) << "no gems: the key stays unwritten";
        } else {
            EXPECT_EQ(Prefs::GetInt(Keys::AvailableGem, -1), c.gemsAfter);
        }
    }
}

// The text reads as 0, and a best must be strictly beaten to be written. A score of 0 therefore
// leaves the string in place, while 4 replaces it with a whole number.
TEST_F(SwingScreens, AStoredBestOfTheWrongTypeReadsZeroAndIsOnlyReplacedByABetterGame) {
    Prefs::SetString(Keys::BestScore, "lots");
    LogCapture log;
    Build();
    GameController::score = 0;
    manager->saveScore();
    EXPECT_TRUE(log.Contains("the stored bestScore is not a whole number; reading 0"));
    EXPECT_EQ(Prefs::KeyType(Keys::BestScore), PrefType::String) << "a score of 0 beats nothing";
    GameController::score = 4;
    manager->saveScore();
    EXPECT_EQ(Prefs::GetInt(Keys::BestScore, -1), 4);
}

// The tap made during the pulse is dropped, not queued: after the pulse and a third tap there is
// exactly one opened address, not two.
TEST_F(SwingScreens, APulseBlocksTapsUntilItEnds) {
    Build();
    TapAt(-3.0f, 0.0f);  // "highscoreButton": a pulse, nothing more
    EXPECT_FALSE(manager->canTap);
    EXPECT_GT(buttons[0]->GetTransform().LocalScale().x, 1.0f);
    TapAt(3.0f, 0.0f);  // "likeButton" during the pulse
    EXPECT_TRUE(Application::OpenedURLs().empty());
    Seconds(0.3);  // up and down at 9 per second each
    EXPECT_TRUE(manager->canTap);
    EXPECT_FLOAT_EQ(buttons[0]->GetTransform().LocalScale().x, 1.0f);
    TapAt(3.0f, 0.0f);
    ASSERT_EQ(Application::OpenedURLs().size(), 1u);
    EXPECT_EQ(Application::OpenedURLs()[0], "market://details?id=org.test.app");
}

TEST_F(SwingScreens, RatingWithoutAPackageNameOpensNothing) {
    // Set up before Build, so that lines written while the board starts are captured too.
    LogCapture log;
    Build("");
    TapAt(3.0f, 0.0f);
    EXPECT_TRUE(Application::OpenedURLs().empty());
    EXPECT_TRUE(log.Contains("GameoverManager DoRating: no PackageName"));
    // Shows that the tap did reach its button, so the empty list of addresses comes from the
    // missing package name and not from a missed box.
    EXPECT_TRUE(log.Contains("GameoverManager tap: likeButton")) << "the button hit is named";
}

// A request made while the source plays is dropped, neither restarting the clip nor queuing
// another. The timing proves both: 0.3 s and 0.6 s add up to 0.9 s, past the clip's 0.7 s, so the
// source is quiet. A restart at 0.3 s would have kept it playing until 1.0 s.
TEST_F(MiniGameTest, ASoundIsStartedOnlyWhenItsSourceIsQuiet) {
    auto g = GameObject::NewDetached("Cat");
    auto* source = g->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    Add(std::move(g));
    PlaySfx(source, "Sounds/CatSwing/Fall");  // 0.7 s
    ASSERT_TRUE(source->IsPlaying());
    Seconds(0.3);
    const double into = source->Time();
    // Makes sure that playback has really advanced; at a time of 0 the comparisons below would
    // pass even after a restart.
    EXPECT_GT(into, 0.2);
    PlaySfx(source, "Sounds/CatSwing/Fall");
    EXPECT_GE(source->Time(), into) << "not restarted";
    PlaySfx(source, "Sounds/CatSwing/Walk");
    EXPECT_GE(source->Time(), into) << "another clip waits too";
    Seconds(0.6);
    EXPECT_FALSE(source->IsPlaying());
    PlaySfx(source, "Sounds/CatSwing/Walk");
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_LT(source->Time(), 0.05);
    EXPECT_EQ(source->ClipPath(), "Sounds/CatSwing/Walk");
}

}  // namespace
}  // namespace tw::game::test
