// The swing game's cat: waiting, walking, the press that starts a swing, walking off
// the field, the three kinds of contact, the landing routine and the two ends that
// would otherwise leave the game stuck (a landing on a platform already in place, a
// back-swing that touches nothing).
#include "swing_stage.h"

namespace tw::game::test {
namespace {

TEST_F(SwingField, HoldingStopsTheWalkAndOnlyAPressGoingDownStartsASwing) {
    Build(false);
    Frames(1);
    // Held from the waiting time on: once the game takes input the button is held, not
    // going down, so there is neither a walk nor a swing.
    Input::MouseButtonEvent(0, true);
    Seconds(1.0);
    ASSERT_TRUE(PlayerManager::canStartTheGame);
    EXPECT_FLOAT_EQ(CatX(), kCatStart.x);
    EXPECT_FALSE(PlayerManager::isSwinging);
    // Any other key held stops the walk too and swings nothing.
    Input::MouseButtonEvent(0, false);
    Input::KeyEvent(Key::A, true);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(CatX(), kCatStart.x);
    EXPECT_FALSE(PlayerManager::isSwinging);
    Input::KeyEvent(Key::A, false);
    Seconds(0.5);
    EXPECT_NEAR(CatX(), kCatStart.x - 0.75f, 0.05f) << "walks left at 1.5 units per second";
    EXPECT_TRUE(atlas->Enabled());
    EXPECT_NEAR(player->playerBody->GetTransform().EulerAngles().y, 150.0f, 0.01f) << "leans forward";
    // Space going down starts a swing: the cat hangs from the hook.
    Input::KeyEvent(Key::Space, true);
    Frames(1);
    EXPECT_TRUE(PlayerManager::isSwinging);
    EXPECT_EQ(catObj->GetTransform().Parent(), &hook->GetTransform());
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(volume->Enabled()) << "no contact during the out-swing";
}

TEST_F(SwingField, WalkingPastTheEdgeFallsWithAPushLeftAndEndsTheGameWithoutAContact) {
    Build(false);
    StartPlay();
    catObj->GetTransform().SetPosition({-7.79f, 0.5f, -3.55f});
    Frames(2);  // one more step of the walk takes it past -7.8, the next frame lets it go
    ASSERT_TRUE(GameController::gameover);
    EXPECT_FALSE(volume->Enabled());
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->UseGravity());
    EXPECT_FLOAT_EQ(body->Drag(), 0.0f);
    EXPECT_FALSE(rope->Enabled());
    Frames(3);  // a fixed step takes the push: 80 N for 0.02 s on 1 kg
    EXPECT_LT(body->Velocity().x, -1.59f) << "at least the push's 1.6 m/s to the left";
    EXPECT_LT(body->Velocity().y, 0.0f) << "falls away from the camera";
    EXPECT_EQ(GameController::score, 0);
    EXPECT_FALSE(log.Contains("Game Over")) << "no crash was reported";
}

TEST_F(SwingField, ContactsGiveTheirFlagsDragsAndLines) {
    struct Case {
        const char* tag;
        bool over;
        int score;
        float drag;
    };
    const Case cases[] = {
        {"platformHead", false, 1, 100.0f},
        {"platformBody", true, 0, 0.0f},
        {"ground", true, 0, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        World::Reset();
        log.Clear();
        Build(false);
        StartPlay();
        auto part = GameObject::NewDetached("Part");
        part->SetTag(c.tag);
        part->AddComponent<BoxCollider>();
        GameObject* p = Add(std::move(part));
        marker->canFollowPlayer = true;
        Touch(*p, {0.0f, 0.5f, -4.0f});
        EXPECT_EQ(GameController::gameover, c.over);
        EXPECT_EQ(GameController::score, c.score);
        EXPECT_FLOAT_EQ(body->Drag(), c.drag);
        EXPECT_FALSE(volume->Enabled());
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_TRUE(body->UseGravity());
        EXPECT_EQ(catObj->GetTransform().Parent(), nullptr);
        EXPECT_EQ(player->target.Get(), &marker->GetGameObject()) << "the rope ends where the contact was";
        EXPECT_FALSE(marker->canFollowPlayer);
        EXPECT_EQ(log.Contains("Game Over"), c.over);
        EXPECT_EQ(World::Get().FindAll<ParticleSystem>().size(), std::string(c.tag) == "ground" ? 0u : 1u)
            << "a landing and a side crash puff";
        // A second contact in the same step finds the volume off and counts for nothing.
        Touch(*p, {0.0f, 0.5f, -4.0f}, false);
        EXPECT_EQ(GameController::score, c.score);
        EXPECT_EQ(log.Count("Game Over"), c.over ? 1 : 0);
    }
}

TEST_F(SwingField, ALandingDropsTheGemPullsThePlatformInSlidesTheRowAndHandsTheCatBack) {
    Build(false);
    StartPlay();
    Seconds(1.5);  // the first platform's creation lock has opened again
    // Some gem, on another platform, uncollected: whichever gem exists drops.
    GameObject* other = Platform("CatSwing/PlatformGem", {6.0f, 0.5f, -4.6f}, 1);
    GameObject* gem = other->FindChildByName("Gem");
    ASSERT_NE(gem, nullptr);
    GameObject* landed = Platform("CatSwing/Platform", {1.4f, 0.5f, -4.6f}, 2);
    const int created = GameController::platformCreated;
    // The cat comes down right of the platform's middle.
    catObj->GetTransform().SetParent(&hook->GetTransform(), true);
    catObj->GetTransform().SetPosition({1.9f, 0.5f, -4.15f});
    PlayerManager::isSwinging = true;
    PlayerManager::swingBack = true;
    Touch(*landed->FindChildByName("Head"), {1.9f, 0.5f, -4.45f});
    EXPECT_TRUE(ItemMover::canDrop);
    EXPECT_NE(gem->GetComponent<Rigidbody>(), nullptr) << "the gem falls";
    EXPECT_FALSE(gem->GetComponent<Collider>()->Enabled());

    // After 0.35 s the platform is pulled to dest = 2 * 0.25 - 1.55 on z -4, with the cat.
    Seconds(0.36);
    EXPECT_EQ(catObj->GetTransform().Parent(), &landed->GetTransform());
    EXPECT_TRUE(body->IsKinematic());
    Seconds(0.5);
    EXPECT_NEAR(landed->GetTransform().Position().z, -4.0f, 1e-4f);
    // Then the whole row slides left until the landed one stands at c = 2 * -0.25 - 1.5.
    Seconds(0.6);
    EXPECT_FLOAT_EQ(landed->GetTransform().Position().x, -2.0f);
    EXPECT_FALSE(PlayerManager::platformGlobalShift);
    EXPECT_EQ(GameController::platformCreated, created + 1) << "one new platform per landing";
    EXPECT_LT(other->GetTransform().Position().x, 6.0f) << "every platform slid";
    // The cat, 0.5 right of its home, is walked back to -2, then handed back.
    EXPECT_TRUE(log.Contains("Position adjustment needed."));
    UntilHandedBack(1.0);
    EXPECT_FALSE(PlayerManager::isSwinging);
    EXPECT_FALSE(PlayerManager::swingBack);
    EXPECT_NEAR(CatX(), -2.0f, 1e-3f);
    EXPECT_NEAR(catObj->GetTransform().Position().y, kCatStart.y, 1e-4f) << "back in the platforms' height band";
    EXPECT_EQ(catObj->GetTransform().Parent(), nullptr);
    EXPECT_EQ(player->target.Get(), player->playerBody.Get());
    EXPECT_FLOAT_EQ(body->Drag(), 100.0f);
    EXPECT_NEAR(HookYaw(), 0.0f, 1e-3f);
    EXPECT_TRUE(marker->canFollowPlayer);
    EXPECT_TRUE(rope->Enabled());
    EXPECT_EQ(GameController::score, 1);
}

TEST_F(SwingField, ALandingOnAPlatformAlreadyInPlaceStillHandsTheCatBack) {
    Build(false);
    StartPlay();
    // The start platform at -2 is left of dest (2 * 0.25 - 1.55): nothing to pull or slide.
    GameObject* start = Platform("CatSwing/Platform", {-2.0f, 0.5f, -4.0f}, 2);
    const int created = GameController::platformCreated;
    catObj->GetTransform().SetPosition({-2.6f, 0.5f, -3.55f});
    PlayerManager::isSwinging = true;
    Touch(*start->FindChildByName("Head"), {-2.6f, 0.5f, -3.85f});
    UntilHandedBack(2.0);
    EXPECT_FALSE(PlayerManager::isSwinging) << "play goes on";
    EXPECT_NEAR(CatX(), -2.0f, 1e-3f);
    EXPECT_TRUE(log.Contains("Position adjustment needed."));
    EXPECT_FLOAT_EQ(start->GetTransform().Position().x, -2.0f);
    EXPECT_EQ(GameController::platformCreated, created) << "no new platform";
    EXPECT_EQ(GameController::score, 1) << "the point of the contact stays";
    EXPECT_FALSE(GameController::gameover);
}

TEST_F(SwingField, ABackSwingThatTouchesNothingIsAFall) {
    Build(false);
    StartPlay();
    Input::KeyEvent(Key::Space, true);
    Frames(1);
    Input::KeyEvent(Key::Space, false);
    ASSERT_TRUE(PlayerManager::isSwinging);
    Seconds(1.2);
    EXPECT_TRUE(PlayerManager::swingBack);
    EXPECT_TRUE(volume->Enabled()) << "the back-swing can touch things";
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());
    Seconds(1.2);
    EXPECT_TRUE(GameController::gameover);
    EXPECT_TRUE(log.Contains("Game Over"));
    EXPECT_EQ(catObj->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->UseGravity());
    EXPECT_FLOAT_EQ(body->Drag(), 0.0f);
    EXPECT_FALSE(rope->Enabled());
    EXPECT_LT(catObj->GetTransform().Position().y, kCatStart.y) << "it falls";
}

TEST_F(SwingField, WithoutItsHookTheCatNeverStarts) {
    Build(true, false);
    Seconds(1.0);
    EXPECT_TRUE(log.Contains("PlayerManager: no object tagged \"hook\""));
    EXPECT_FALSE(PlayerManager::canStartTheGame);
    EXPECT_FLOAT_EQ(CatX(), kCatStart.x);
    EXPECT_EQ(World::Get().FindAll<PlatformMover>().size(), 0u) << "no first platform either";
}

TEST_F(SwingField, TheMarkerFollowsTheCatUntilToldToStop) {
    Build(false);
    StartPlay();
    Seconds(0.2);
    // The marker copies the cat's position each frame; the cat walks on after it.
    EXPECT_NEAR(marker->GetTransform().Position().x, CatX(), 0.03f);
    EXPECT_EQ(marker->GetTransform().Position().z, catObj->GetTransform().Position().z);
    marker->canFollowPlayer = false;
    const glm::vec3 left = marker->GetTransform().Position();
    Seconds(0.2);
    EXPECT_EQ(marker->GetTransform().Position(), left);
    EXPECT_NE(catObj->GetTransform().Position(), left);
}

}  // namespace
}  // namespace tw::game::test
