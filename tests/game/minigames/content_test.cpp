// The shipped mini-game scenes and templates hold what the code finds by tag and name:
// the swing game's tagged objects and buttons, the platforms' tagged parts, the pillar's
// "pillar" colliders, and one text in each jump element whose number the code writes.
#include <algorithm>

#include "engine/assets/assets.h"
#include "engine/core/scene.h"
#include "engine/physics/2d/collider2d.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/text_mesh.h"
#include "engine/ui/graphic.h"
#include "game/minigames/jump_game.h"
#include "game/minigames/swing_game.h"
#include "game/minigames/swing_player.h"
#include "game/minigames/swing_screens.h"
#include "swing_stage.h"

namespace tw::game::test {
namespace {

// Checks the shipped data without playing it: scenes are built into a local list of roots and
// templates are borrowed from Assets as const objects, then their tags, names, components and
// references are compared with what the game code expects. The tests never add the roots to the
// world. Load owns nothing itself; the returned list does, so pointers from Find and Tagged are
// good only while the test's roots variable lives. Checks that later lines depend on use ASSERT,
// the rest use EXPECT so that one run reports several gaps.
class MiniGameContent : public MiniGameTest {
protected:
    using Roots = std::vector<std::unique_ptr<GameObject>>;
    // A failed build is reported with EXPECT because ASSERT can only be used in functions
    // returning void. The caller then gets whatever roots were built.
    Roots Load(const std::string& scene) {
        Roots roots;
        std::string err;
        EXPECT_TRUE(Assets::BuildScene(scene, roots, err)) << scene << ": " << err;
        return roots;
    }
    // The first match in root order wins, so a second object of the same name under a later root
    // goes unseen. Returns null when no root has it.
    static GameObject* Find(Roots& roots, const std::string& name) {
        for (auto& r : roots)
            if (GameObject* g = r->FindChildByName(name)) return g;
        return nullptr;
    }
    static std::vector<GameObject*> Tagged(Roots& roots, const std::string& tag) {
        std::vector<GameObject*> out;
        for (auto& r : roots)
            r->VisitDepthFirst(true, [&](const GameObject& g) {
                // The visitor hands out const objects, but these belong to the caller's non-const
                // roots, so casting the const away is allowed.
                if (g.Tag() == tag) out.push_back(const_cast<GameObject*>(&g));
                return true;
            });
        return out;
    }
};

TEST_F(MiniGameContent, TheBuildListHoldsAllThreeScenes) {
    // Only presence is checked. The order of the list and other scenes in it are free to change.
    const auto& list = SceneManager::BuildList();
    for (const char* scene : {"CatSwingMenu", "CatSwingGame", "DogJumpGame"})
        EXPECT_NE(std::find(list.begin(), list.end(), scene), list.end()) << scene;
}

TEST_F(MiniGameContent, TheSwingMenuHasItsButtonsAndItsManager) {
    Roots roots = Load("CatSwingMenu");
    for (const char* name : {"btnPlay", "btnExit"}) {
        GameObject* b = Find(roots, name);
        ASSERT_NE(b, nullptr) << name;
        EXPECT_NE(b->GetComponent<Collider>(), nullptr) << name << " is tapped through its collider";
    }
    GameObject* m = Find(roots, "MenuManager");
    ASSERT_NE(m, nullptr);
    auto* menu = m->GetComponent<MenuManager>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->bestScore.Get(), nullptr);
    // A set reference is not enough: it has to lead to the score text and not to some other text
    // in the scene.
    EXPECT_EQ(menu->bestScore->GetGameObject().Name(), "BestScoreText");
    EXPECT_NE(m->GetComponent<AudioSource>(), nullptr);
    Camera* cam = Find(roots, "Main Camera")->GetComponent<Camera>();
    EXPECT_TRUE(cam->Orthographic());
    EXPECT_FLOAT_EQ(cam->OrthographicSize(), 7.0f);
}

TEST_F(MiniGameContent, TheSwingPlaySceneHasEveryTaggedObjectTheCodeLooksFor) {
    Roots roots = Load("CatSwingGame");
    // Exactly one of each is required, since a lookup by tag has no clear answer when two objects
    // carry it. Adding a second platform to the scene would break this count.
    for (const char* tag :
         {"hook", "dummyTarget", "GameController", "Player", "PlayerBody", "ground", "platformHead", "platformBody"})
        EXPECT_EQ(Tagged(roots, tag).size(), 1u) << "tag " << tag;
    GameObject* cat = Tagged(roots, "Player").front();
    auto* player = cat->GetComponent<PlayerManager>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->playerBody.Get(), Tagged(roots, "PlayerBody").front());
    // The effect is held as a template path, not a reference. The template test below loads the
    // same path, so a rename must change both.
    EXPECT_EQ(player->collisionParticle, "CatSwing/LandingDust");
    // Clips are stored as names, so this catches a field left empty but does not prove that the
    // named sound loads.
    for (const std::string* clip :
         {&player->fallSfx, &player->walkSfx, &player->hitSfx, &player->landSfx, &player->jumpSfx})
        EXPECT_FALSE(clip->empty());
    EXPECT_NE(player->playerBody->GetComponent<AnimatedAtlas>(), nullptr);
    EXPECT_TRUE(Tagged(roots, "dummyTarget").front()->GetComponent<FollowPlayer>() != nullptr);
    auto* controller = Tagged(roots, "GameController").front()->GetComponent<GameController>();
    ASSERT_NE(controller, nullptr);
    // These two paths are the ones the template test opens, which ties the controller's settings
    // to templates whose parts have been checked.
    EXPECT_EQ(controller->platform, "CatSwing/Platform");
    EXPECT_EQ(controller->platformGem, "CatSwing/PlatformGem");
    ASSERT_NE(controller->gameoverPlane.Get(), nullptr);
    auto* board = controller->gameoverPlane->GetComponent<GameoverManager>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->PackageName, "org.tailwag.game");
    for (const char* name : {"retryButton", "menuButton", "likeButton", "highscoreButton", "BoardScoreText",
                             "BoardBestScoreText", "ScoreText", "GemText"})
        EXPECT_NE(Find(roots, name), nullptr) << name;
    // The four buttons were already looked up with the texts above. They get a second pass because
    // they also need a collider, which the texts do not.
    for (const char* name : {"retryButton", "menuButton", "likeButton", "highscoreButton"})
        EXPECT_NE(Find(roots, name)->GetComponent<Collider>(), nullptr) << name;
    EXPECT_NE(Find(roots, "Main Camera")->GetComponent<CatSwingCameraController>(), nullptr);
}

TEST_F(MiniGameContent, PlatformTemplatesHaveTheirTaggedPartsAndTheGemPlatformItsGem) {
    for (const char* path : {"CatSwing/Platform", "CatSwing/PlatformGem"}) {
        SCOPED_TRACE(path);
        const GameObject* t = Assets::LoadTemplate(path);
        ASSERT_NE(t, nullptr);
        auto* mover = t->GetComponent<PlatformMover>();
        ASSERT_NE(mover, nullptr);
        // The mover holds its parts as references, so both are asserted before their tags are
        // read. An unset one stops the test here instead of crashing it.
        ASSERT_NE(mover->childHead.Get(), nullptr);
        ASSERT_NE(mover->childBody.Get(), nullptr);
        EXPECT_EQ(mover->childHead->Tag(), "platformHead");
        EXPECT_EQ(mover->childBody->Tag(), "platformBody");
        // Head and body must meet the same demands: a collider and a randomizer of the platform
        // type with two textures to pick from.
        for (GameObject* part : {mover->childHead.Get(), mover->childBody.Get()}) {
            EXPECT_NE(part->GetComponent<Collider>(), nullptr);
            auto* r = part->GetComponent<TextureRandomizer>();
            ASSERT_NE(r, nullptr);
            EXPECT_TRUE(r->type == TextureRandomizer::types::platform);
            EXPECT_EQ(r->availableTextures.size(), 2u);
        }
        EXPECT_FLOAT_EQ(mover->startPosition, 15.0f);
        EXPECT_FLOAT_EQ(mover->targetWidth, 0.5f);
    }
    const GameObject* gemPlatform = Assets::LoadTemplate("CatSwing/PlatformGem");
    EXPECT_EQ(gemPlatform->Tag(), "platform-gem");
    // The gem is reached through the mover's own reference, not by name, so this also proves that
    // the link is set on the gem variant.
    GameObject* gem = gemPlatform->GetComponent<PlatformMover>()->itemInside.Get();
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->Tag(), "gem");
    EXPECT_NE(gem->GetComponent<ItemMover>(), nullptr);
    EXPECT_NE(gem->GetComponent<TriggerDetector>(), nullptr);
    ASSERT_NE(gem->GetComponent<Collider>(), nullptr);
    // A trigger reports the touch without blocking whatever runs into it, so the gem can be picked
    // up in passing.
    EXPECT_TRUE(gem->GetComponent<Collider>()->IsTrigger());
    ASSERT_NE(Assets::LoadTemplate("CatSwing/LandingDust"), nullptr);
}

TEST_F(MiniGameContent, TheJumpSceneHoldsItsElementsEachWithOneText) {
    Roots roots = Load("DogJumpGame");
    for (const char* name : {"GameTitle", "AreYouReady", "TapToJump", "StartButton", "GameOver", "OverButton",
                             "RankBoard", "HomeButton", "LeaderboardButton", "SoundButton", "Player", "GameManager",
                             "GlobalVars", "Ground", "Ceiling", "FrameLeft", "FrameRight", "Background"})
        EXPECT_NE(Find(roots, name), nullptr) << name;
    for (const char* name : {"ResultScore", "ResultBestScore", "GameScore", "BestScore"}) {
        GameObject* e = Find(roots, name);
        ASSERT_NE(e, nullptr) << name;
        // With a second text, the number would be written to one of them and the other would keep
        // its old words on screen.
        EXPECT_EQ(e->GetComponentsInChildren<Text>(true).size(), 1u) << name << " holds exactly one text";
        EXPECT_NE(e->FindChildByName("Text"), nullptr) << name;
    }
    auto* manager = Find(roots, "GameManager")->GetComponent<GameManager>();
    ASSERT_NE(manager, nullptr);
    // The manager must point at the dog component in this same scene, so the two pointers are
    // compared and not just tested for null.
    EXPECT_EQ(manager->player.Get(), Find(roots, "Player")->GetComponent<DogGamePlayer>());
    EXPECT_EQ(manager->pillarPrefab, "DogJump/Pillar");
    EXPECT_NE(Find(roots, "GlobalVars")->GetComponent<GlobalVarManager>(), nullptr);
    GameObject* dog = Find(roots, "Player");
    auto* circle = dog->GetComponent<CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsTrigger());
    EXPECT_NE(dog->FindChildByName("Model"), nullptr);

    const GameObject* pillar = Assets::LoadTemplate("DogJump/Pillar");
    ASSERT_NE(pillar, nullptr);
    EXPECT_NE(pillar->GetComponent<Pillar>(), nullptr);
    int posts = 0;
    // Only direct children count, and both the name and a 2D collider are needed. The name matters
    // in play: touching a "pillar" ends the game but lets the dog fall on, while touching anything
    // else freezes it.
    for (auto& child : pillar->Children())
        if (child->Name() == "pillar" && child->GetComponent<Collider2D>()) ++posts;
    EXPECT_EQ(posts, 2) << "both colliders are named \"pillar\"";
}

}  // namespace
}  // namespace tw::game::test
