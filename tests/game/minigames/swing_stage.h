// The swing game's field built in code: the hook at (-0.5, 0.5, -1), the marker, the
// controller and the cat at its start (-2, 0.5, -3.55) with its body, rope and source,
// as the play scene places them. The real platform templates come from the game's
// assets; a test that wants no platforms clears the controller's template paths.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/assets.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefs/prefs.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/services/analytics.h"
#include "engine/services/application.h"
#include "engine/services/game_service.h"
#include "game/control/follow_player.h"
#include "game/minigames/swing_game.h"
#include "game/minigames/swing_player.h"

namespace tw::game::test {

class MiniGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Prefs::DeleteAll();
        Random::Seed(1);
        Application::Reset();
        GameService::Reset();
        Analytics::Clear();
        Time::SetTimeScale(1);
        AssetsOptions o;
        o.builtInFolder = Assets::DefaultBuiltInFolder("");
        Assets::Init(o);
    }
    void TearDown() override {
        World::Reset();
        Prefs::DeleteAll();
        Application::Reset();
        GameService::Reset();
    }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(1.0 / 60.0);
    }
    static void Seconds(double s) { Frames(int(s * 60.0 + 0.5)); }
    static GameObject* Add(std::unique_ptr<GameObject> g) { return World::Get().AddToActiveScene(std::move(g)); }
};

class SwingField : public MiniGameTest {
protected:
    static constexpr glm::vec3 kCatStart{-2.0f, 0.5f, -3.55f};

    // Everything but the cat; then the cat, whose set-up finds the tagged objects.
    void Build(bool platforms = true, bool withHook = true) {
        if (withHook) {
            auto h = GameObject::NewDetached("Hook");
            h->SetTag("hook");
            h->GetTransform().SetPosition({-0.5f, 0.5f, -1.0f});
            hook = Add(std::move(h));
        }
        auto m = GameObject::NewDetached("CatMarker");
        m->SetTag("dummyTarget");
        marker = m->AddComponent<FollowPlayer>();
        Add(std::move(m));
        auto c = GameObject::NewDetached("GameController");
        c->SetTag("GameController");
        controller = c->AddComponent<GameController>();
        if (platforms) {
            controller->platform = "CatSwing/Platform";
            controller->platformGem = "CatSwing/PlatformGem";
        }
        Add(std::move(c));

        auto cat = GameObject::NewDetached("Cat");
        cat->SetTag("Player");
        cat->GetTransform().SetPosition(kCatStart);
        cat->GetTransform().SetRotation(Rot::Euler(0.0f, 180.0f, 0.0f));
        body = cat->AddComponent<Rigidbody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        body->SetNeverSleep(true);
        volume = cat->AddComponent<BoxCollider>();
        volume->SetSize({0.6f, 1.0f, 0.6f});
        rope = cat->AddComponent<LineRenderer>();
        cat->AddComponent<AudioSource>()->SetPlayOnAwake(false);
        auto b = GameObject::NewDetached("Body");
        b->SetTag("PlayerBody");
        auto* trigger = b->AddComponent<BoxCollider>();
        trigger->SetTrigger(true);
        trigger->SetSize({0.5f, 1.0f, 0.5f});
        atlas = b->AddComponent<AnimatedAtlas>();
        atlas->tileX = 4;
        atlas->tileY = 2;
        GameObject* bodyObj = cat->AdoptChild(std::move(b));
        player = cat->AddComponent<PlayerManager>();
        player->playerBody = bodyObj;
        player->collisionParticle = "CatSwing/LandingDust";
        player->fallSfx = "Sounds/CatSwing/Fall";
        player->landSfx = "Sounds/CatSwing/Land";
        player->hitSfx = "Sounds/CatSwing/Hit";
        player->jumpSfx = "Sounds/CatSwing/Jump";
        catObj = Add(std::move(cat));
    }
    // Creation and start, then the 0.35 s wait: the cat takes input.
    void StartPlay() {
        Frames(1);
        Seconds(0.4);
        ASSERT_TRUE(PlayerManager::canStartTheGame);
    }
    // A platform from a template, set up (its first frame run), then made `width` wide
    // and held where it stands.
    GameObject* Platform(const std::string& tmpl, glm::vec3 at, int width) {
        const GameObject* t = Assets::LoadTemplate(tmpl);
        EXPECT_NE(t, nullptr) << tmpl;
        GameObject* p = World::Get().Instantiate(*t, at, Rot::Euler(0.0f, 180.0f, 0.0f));
        p->SetName("Platform");
        Frames(1);
        auto* mover = p->GetComponent<PlatformMover>();
        mover->widthModifier = width;
        p->GetTransform().SetPosition(at);
        p->GetTransform().SetLocalScale({0.5f * float(width), 1.0f, 1.0f});
        return p;
    }
    // The contact of the cat's volume with a part of a platform (or any tagged object);
    // the volume is switched on first, as during a back-swing, unless asked otherwise.
    void Touch(GameObject& part, glm::vec3 point, bool volumeOn = true) {
        if (volumeOn) volume->SetEnabled(true);
        Collision c;
        c.collider = part.GetComponent<Collider>();
        c.thisCollider = volume;
        c.gameObject = &part;
        c.contacts.push_back({point, {0.0f, 0.0f, 1.0f}, 0.0f});
        player->OnCollisionEnter(c);
    }
    // Runs frames until the cat is handed back after a landing (at most `seconds`).
    void UntilHandedBack(double seconds) {
        for (int i = 0; i < int(seconds * 60.0) && PlayerManager::isSwinging; ++i) Frames(1);
    }
    float CatX() const { return catObj->GetTransform().Position().x; }
    float HookYaw() const { return hook->GetTransform().EulerAngles().y; }

    GameObject* hook = nullptr;
    FollowPlayer* marker = nullptr;
    GameController* controller = nullptr;
    GameObject* catObj = nullptr;
    Rigidbody* body = nullptr;
    BoxCollider* volume = nullptr;
    LineRenderer* rope = nullptr;
    AnimatedAtlas* atlas = nullptr;
    PlayerManager* player = nullptr;
    LogCapture log;
};

}  // namespace tw::game::test
