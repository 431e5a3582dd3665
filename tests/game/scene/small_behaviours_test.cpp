// The small scene behaviours, one row each: what each does at start or every frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"
#include "engine/services/application.h"
#include "game/scene/small_behaviours.h"

namespace tw::game::test {
namespace {

// Each test builds its objects in an empty world and lets frames run the behaviours. The time
// scale and the quit request live outside the world, so World::Reset does not cover them and
// TearDown restores them separately.
class SmallBehaviours : public ::testing::Test {
protected:
    void SetUp() override { World::Reset(); }
    void TearDown() override {
        World::Reset();
        Time::SetTimeScale(1.0f);
        Application::Reset();
    }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }
};

TEST_F(SmallBehaviours, RandomMaterialNeedsTwoOrMore) {
    struct Case {
        int count;
        bool changes;
    };
    // Counts 0 and 1 leave the original in place; with 3, one of the listed materials replaces it.
    const Case cases[] = {{0, false}, {1, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        World::Reset();
        // A fixed seed makes the pick repeatable, though the checks accept any material of the
        // list.
        Random::Seed(7);
        GameObject* person = GameObject::Create("Person");
        // The renderer sits on a child, so RandomMaterial has to look below its own object to find
        // it.
        GameObject* model = GameObject::Create("Model", &person->GetTransform());
        auto* renderer = model->AddComponent<PartModelRenderer>();
        // The original is never put into the list, so a changed material can only have come from
        // there.
        auto original = std::make_shared<Material>();
        renderer->SetSharedMaterial(original);
        auto* random = person->AddComponent<RandomMaterial>();
        for (int i = 0; i < c.count; ++i) random->Materials.push_back(std::make_shared<Material>());
        Frames();
        if (c.changes) {
            EXPECT_NE(renderer->SharedMaterial(), original);
            EXPECT_NE(std::find(random->Materials.begin(), random->Materials.end(), renderer->SharedMaterial()),
                      random->Materials.end());
        } else {
            EXPECT_EQ(renderer->SharedMaterial(), original);
        }
    }
}

TEST_F(SmallBehaviours, TwoAmbientBrightenersMultiplyAndFogSetsItsColour) {
    RenderSettings::ambientLight = Color{0.2f, 0.2f, 0.2f, 1.0f};
    GameObject::Create("A")->AddComponent<SetAmbient>();
    GameObject::Create("B")->AddComponent<SetAmbient>();
    auto* fog = GameObject::Create("Fog")->AddComponent<Fog>();
    fog->fogColor = Color{0.1f, 0.3f, 0.5f, 1.0f};
    Frames();
    // Each brightener multiplies what it finds by 1.5: 0.2 * 1.5 * 1.5 = 0.45. Alpha goes the same
    // way from 1 to 2.25, so nothing is clamped to 1.
    EXPECT_NEAR(RenderSettings::ambientLight.r, 0.45f, 1e-5f);
    EXPECT_NEAR(RenderSettings::ambientLight.a, 2.25f, 1e-5f) << "all four channels";
    EXPECT_FLOAT_EQ(RenderSettings::fogColor.b, 0.5f);
}

TEST_F(SmallBehaviours, DelayedParticlesStartAtStartNotAtCreation) {
    struct Case {
        float delay;
        int framesToPlay;  // frames run after creation (Start in the first, a delayed call a frame later at the
                           // soonest)
    };
    // Without a delay the system plays in the second frame. A delay of 0.5 s adds 0.5 / 0.02 = 25
    // frames to those two, which makes 27.
    const Case cases[] = {{0.0f, 2}, {0.5f, 27}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        World::Reset();
        GameObject* g = GameObject::Create("Sparks");
        auto* ps = g->AddComponent<ParticleSystem>();
        auto* d = g->AddComponent<ParticleDelayStart>();
        d->Delay = c.delay;
        // No frame has run yet, so it is adding the delay component that must have stopped the
        // system; the particle system therefore has to be on the object first.
        EXPECT_FALSE(ps->IsPlaying()) << "stopped at creation";
        EXPECT_FALSE(ps->playOnAwake);
        int frames = 0;
        // The limit ends the loop for a system that never plays; the comparison below then fails
        // with 100 frames.
        while (!ps->IsPlaying() && frames < 100) {
            Frames();
            ++frames;
        }
        EXPECT_EQ(frames, c.framesToPlay);
    }
}

TEST_F(SmallBehaviours, TimedRemovals) {
    struct Case {
        const char* name;
        std::function<void(GameObject*)> add;
        float gone;  // seconds after start
    };
    const Case cases[] = {
        {"RemoveInSeconds 0", [](GameObject* g) { g->AddComponent<RemoveInSeconds>()->SecondsToRemove = 0.0f; }, 0.0f},
        {"RemoveInSeconds 1", [](GameObject* g) { g->AddComponent<RemoveInSeconds>()->SecondsToRemove = 1.0f; }, 1.0f},
        {"ParticleDestroy", [](GameObject* g) { g->AddComponent<ParticleDestroy>(); }, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        GameObject* g = GameObject::Create("Doomed");
        // A Ref reads as null once its object is destroyed, which makes it possible to ask
        // afterwards; the raw pointer g must not be used then.
        Ref<GameObject> ref(g);
        c.add(g);
        // This frame starts the component, and the removal time counts from here. With 0 seconds
        // the object is already gone when the frame ends.
        Frames();
        if (c.gone == 0.0f) {
            EXPECT_EQ(ref.Get(), nullptr);
            continue;
        }
        // For 1 s this is 50 - 5 = 45 frames, for 3 s it is 145. The ten frames after the check
        // pass the deadline by about five, so the test does not hang on the exact frame.
        for (int i = 0; i < int(c.gone / 0.02f) - 5; ++i) Frames();
        EXPECT_NE(ref.Get(), nullptr) << "still there shortly before";
        Frames(10);
        EXPECT_EQ(ref.Get(), nullptr);
    }
    GameObject* g = GameObject::Create("Now");
    Ref<GameObject> ref(g);
    // Called before the component has had its first frame, so Remove() does not depend on the
    // start.
    g->AddComponent<RemoveInSeconds>()->Remove();
    Frames();
    EXPECT_EQ(ref.Get(), nullptr) << "Remove() at once";
}

TEST_F(SmallBehaviours, LockXHoldsTheRollAndFaceCameraLooksAtTheMainCamera) {
    GameObject* g = GameObject::Create("Rolled");
    g->AddComponent<LockX>();
    g->GetTransform().SetLocalEulerAngles({20.0f, 30.0f, 40.0f});
    Frames();
    glm::vec3 e = g->GetTransform().LocalEulerAngles();
    EXPECT_NEAR(e.x, 20.0f, 1e-3f);
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
    // Only z is set to zero; x and y keep their 20 and 30 degrees.
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);

    GameObject* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<Camera>();
    cam->GetTransform().SetPosition({0.0f, 0.0f, -10.0f});
    GameObject* sign = GameObject::Create("Sign");
    sign->GetTransform().SetPosition({0.0f, 0.0f, 0.0f});
    sign->AddComponent<FaceCamera>();
    Frames();
    // From the sign at the origin to the camera at z = -10 the direction is (0, 0, -1), so that is
    // where Forward must point.
    glm::vec3 f = sign->GetTransform().Forward();
    EXPECT_NEAR(f.z, -1.0f, 1e-4f) << "faces the camera";
}

TEST_F(SmallBehaviours, EscapeQuitsAndResumeHidesItsPanel) {
    GameObject::Create("Quitter")->AddComponent<QuitOnEscapeOrBack>();
    // A frame without the key comes first, to show that the component alone does not ask to quit.
    Frames();
    EXPECT_FALSE(Application::QuitRequested());
    Input::KeyEvent(Key::Escape, true);
    Frames();
    EXPECT_TRUE(Application::QuitRequested());
    // The second half is independent of the first; the reset removes the quitter before the panel
    // is built.
    World::Reset();
    GameObject* panel = GameObject::Create("LevelUnlockedPanel");
    auto* resume = GameObject::Create("Resume")->AddComponent<ResumeButton>();
    resume->LevelUnlockedPanel = panel;
    Time::SetTimeScale(0.0f);
    // The click is called directly and no frame follows, so hiding the panel and setting the time
    // scale from 0 back to 1 must both happen inside OnClick.
    resume->OnClick();
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
}

}  // namespace
}  // namespace tw::game::test
