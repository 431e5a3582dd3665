// Particle systems: emission by rate and bursts, Stop / Pause / Clear / Emit, the end
// of a run and its stop action, shapes, spaces, gravity, lifetime colour, the particle
// cap, and every scene setting read from scene JSON.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/scene_file.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/render/particles.h"

namespace tw::test {
namespace {

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        Random::Reset();
    }
    void TearDown() override { World::Reset(); }

    // A system on a fresh object that does not play on its own and emits nothing until told.
    static ParticleSystem* Make(const std::string& name = "Sparkles") {
        GameObject* g = GameObject::Create(name);
        auto* ps = g->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->rateOverTime = 0.0f;
        ps->startLifetime = 100.0f;
        ps->duration = 100.0f;
        ps->loop = false;
        return ps;
    }
    static void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(dt);
    }
};

TEST_F(ParticlesTest, EmitsAtTheRateAndInBurstsEachCycle) {
    struct Case {
        const char* what;
        float rate;
        std::vector<ParticleBurst> bursts;
        float duration;
        bool loop;
        int frames;
        int want;
    };
    const Case cases[] = {
        {"50 a second for a second", 50.0f, {}, 100.0f, false, 50, 50},
        {"7.5 a second for two seconds", 7.5f, {}, 100.0f, false, 100, 15},
        {"the rate stops with a non-looping cycle", 50.0f, {}, 0.5f, false, 100, 25},
        {"a burst at the start", 0.0f, {{0.0f, 5}}, 1.0f, false, 1, 5},
        {"bursts at their times", 0.0f, {{0.0f, 5}, {0.5f, 7}}, 1.0f, false, 30, 12},
        {"bursts again on every loop", 0.0f, {{0.0f, 5}, {0.5f, 7}}, 1.0f, true, 105, 29},
        {"rate plus bursts", 10.0f, {{0.25f, 3}}, 100.0f, false, 50, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World::Reset();
        ParticleSystem* ps = Make();
        ps->rateOverTime = c.rate;
        ps->bursts = c.bursts;
        ps->duration = c.duration;
        ps->loop = c.loop;
        ps->Play();
        Frames(c.frames);
        EXPECT_NEAR(ps->ParticleCount(), c.want, 1);
    }
}

TEST_F(ParticlesTest, StopEndsEmissionAndTheRunFinishesWithItsLastParticle) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = 50.0f;
    ps->startLifetime = 0.5f;
    ps->loop = true;
    ps->Play();
    Frames(20);
    EXPECT_TRUE(ps->IsPlaying());
    const int live = ps->ParticleCount();
    EXPECT_NEAR(live, 20, 1);
    ps->Stop();
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsAlive()) << "its particles live on";
    Frames(5);
    EXPECT_LE(ps->ParticleCount(), live) << "no new particles after Stop";
    Frames(20);  // 0.4 s more: every particle is older than 0.5 s
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    // A non-looping run: still playing after its cycle while particles live, done after.
    ParticleSystem* once = Make("Once");
    once->rateOverTime = 50.0f;
    once->duration = 0.2f;
    once->startLifetime = 0.5f;
    once->Play();
    Frames(15);  // 0.3 s: the cycle is over
    EXPECT_FALSE(once->IsEmitting());
    EXPECT_TRUE(once->IsPlaying());
    EXPECT_TRUE(once->IsAlive());
    Frames(25);  // 0.8 s: the last particle (born at 0.2 s) died at 0.7 s
    EXPECT_FALSE(once->IsAlive());
    EXPECT_FALSE(once->IsPlaying());
}

TEST_F(ParticlesTest, StopActionsRunOnceTheRunIsOver) {
    struct Case {
        ParticleStopAction action;
        bool exists, active;
    };
    const Case cases[] = {{ParticleStopAction::None, true, true},
                          {ParticleStopAction::Disable, true, false},
                          {ParticleStopAction::Destroy, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.action));
        World::Reset();
        ParticleSystem* ps = Make("Puff");
        ps->stopAction = c.action;
        ps->bursts = {{0.0f, 10}};
        ps->duration = 0.1f;
        ps->startLifetime = 0.3f;
        Ref<GameObject> puff(&ps->GetGameObject());
        Frames(10);
        EXPECT_TRUE(puff && puff->ActiveSelf()) << "never played: no stop action";
        ps->Play();
        Frames(10);
        ASSERT_TRUE(puff) << "particles still alive";
        EXPECT_TRUE(puff->ActiveSelf());
        Frames(15);
        EXPECT_EQ(bool(puff), c.exists);
        if (puff) {
            EXPECT_EQ(puff->ActiveSelf(), c.active);
        }
    }
}

TEST_F(ParticlesTest, PlayOnAwakeStartsOnActivationAndReplaysAfterADisableStop) {
    GameObject* g = GameObject::Create("Splash");
    auto* ps = g->AddComponent<ParticleSystem>();  // plays on awake by default
    EXPECT_TRUE(ps->IsPlaying());
    ps->loop = false;
    ps->duration = 0.1f;
    ps->startLifetime = 0.1f;
    ps->stopAction = ParticleStopAction::Disable;
    Frames(20);
    EXPECT_FALSE(g->ActiveSelf());
    g->SetActive(true);
    EXPECT_TRUE(ps->IsPlaying()) << "a pooled effect plays again when reused";
}

TEST_F(ParticlesTest, PauseFreezesClearEmptiesEmitIsCapped) {
    ParticleSystem* ps = Make();
    ps->rateOverTime = 50.0f;
    ps->maxParticles = 30;
    ps->startSpeed = 1.0f;
    ps->Play();
    Frames(10);
    ps->Pause();
    EXPECT_TRUE(ps->IsPaused());
    EXPECT_FALSE(ps->IsPlaying());
    const int count = ps->ParticleCount();
    const Vec3 first = ps->Particles().front().position;
    const float time = ps->Time();
    Frames(10);
    EXPECT_EQ(ps->ParticleCount(), count);
    EXPECT_EQ(ps->Particles().front().position, first);
    EXPECT_EQ(ps->Time(), time);
    ps->Play();
    EXPECT_TRUE(ps->IsPlaying());
    Frames(40);
    EXPECT_EQ(ps->ParticleCount(), 30) << "capped at maxParticles";
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
    ps->Stop();
    ps->Emit(100);
    EXPECT_EQ(ps->ParticleCount(), 30) << "Emit works stopped, still capped";
    ps->Emit(-5);
    EXPECT_EQ(ps->ParticleCount(), 30);
}

TEST_F(ParticlesTest, ShapesAimParticlesWithinTheirBounds) {
    ParticleSystem* cone = Make("Cone");
    cone->shape = ParticleShape::Cone;
    cone->angle = 30.0f;
    cone->radius = 0.5f;
    cone->startSpeed = 2.0f;
    cone->Emit(300);
    for (const Particle& p : cone->Particles()) {
        EXPECT_LE(Vec::Angle(p.velocity, Vec::Forward()), 30.0f + 1e-3f);
        EXPECT_NEAR(Vec::Magnitude(p.velocity), 2.0f, 1e-4f);
        EXPECT_LE(std::hypot(p.position.x, p.position.y), 0.5f + 1e-5f);
        EXPECT_EQ(p.position.z, 0.0f) << "from the disc at the cone's base";
    }
    ParticleSystem* ball = Make("Ball");
    ball->shape = ParticleShape::Sphere;
    ball->radius = 2.0f;
    ball->startSpeed = 1.0f;
    ball->Emit(300);
    for (const Particle& p : ball->Particles()) {
        EXPECT_LE(Vec::Magnitude(p.position), 2.0f + 1e-4f);
        EXPECT_LT(Vec::Angle(p.velocity, p.position), 0.5f) << "straight outwards";
    }
}

TEST_F(ParticlesTest, LocalParticlesMoveWithTheObjectWorldOnesStay) {
    for (ParticleSpace space : {ParticleSpace::Local, ParticleSpace::World}) {
        SCOPED_TRACE(int(space));
        World::Reset();
        ParticleSystem* ps = Make();
        ps->simulationSpace = space;
        ps->startSpeed = 0.0f;
        ps->radius = 0.0f;
        ps->GetTransform().SetPosition({1, 2, 3});
        ps->Emit(1);
        ps->GetTransform().SetPosition({10, 0, 0});
        Frames(1);
        const Vec3 at = ps->WorldPosition(ps->Particles().front());
        const Vec3 want = space == ParticleSpace::Local ? Vec3{10, 0, 0} : Vec3{1, 2, 3};
        EXPECT_NEAR(Vec::Distance(at, want), 0.0f, 1e-4f);
    }
}

TEST_F(ParticlesTest, GravityAndColourOverLifetime) {
    ParticleSystem* ps = Make();
    ps->startSpeed = 0.0f;
    ps->gravityModifier = 0.5f;
    ps->startLifetime = 2.0f;
    ps->startColor = Color{1.0f, 0.5f, 1.0f, 1.0f};
    ps->colorOverLifetime = true;
    ps->colorOverLifetimeStart = Color::White;
    ps->colorOverLifetimeEnd = Color{0.0f, 0.0f, 1.0f, 0.0f};
    ps->simulationSpace = ParticleSpace::World;
    ps->GetTransform().SetRotation(Rot::Euler(90, 0, 0));  // gravity stays world-down whatever the object's turn
    ps->Emit(1);
    Frames(50);  // one second: half the life
    const Particle& p = ps->Particles().front();
    EXPECT_NEAR(p.velocity.y, -0.5f * ParticleSystem::kGravity, 1e-3f);
    EXPECT_NEAR(p.velocity.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.remainingLifetime, 1.0f, 1e-4f);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.g, 0.25f, 1e-3f);
    EXPECT_NEAR(p.color.b, 1.0f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
}

TEST_F(ParticlesTest, DegenerateSettingsNeitherHangNorKeepParticles) {
    ParticleSystem* ps = Make();
    ps->duration = 0.0f;  // a looping cycle of no length
    ps->loop = true;
    ps->bursts = {{0.0f, 1}};
    ps->startLifetime = -1.0f;
    ps->maxParticles = 5;
    ps->Play();
    Frames(3, 1.0);
    EXPECT_LE(ps->ParticleCount(), 5);
    ps->Stop();
    Frames(1);
    EXPECT_EQ(ps->ParticleCount(), 0) << "particles with no life die at the next step";
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, EverySettingReadsFromSceneJson) {
    const char* scene = R"({"objects": [{"name": "Hearts", "components": [{"type": "ParticleSystem",
        "playOnAwake": false, "loop": false, "duration": 2, "startLifetime": 1.5, "startSpeed": 3, "startSize": 0.2,
        "startColor": "#FF8080", "colorOverLifetime": true, "colorOverLifetimeStart": [1, 1, 1, 1],
        "colorOverLifetimeEnd": [1, 0, 0, 0], "gravityModifier": -0.1, "rateOverTime": 4,
        "bursts": [{"time": 0, "count": 6}, {"time": 1, "count": 2}], "maxParticles": 50, "shape": "Sphere",
        "angle": 10, "radius": 0.3, "simulationSpace": "World", "stopAction": "Destroy", "enabled": true}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/Test.json", roots, errors)) << errors.front();
    const auto& ps = *roots[0]->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps.playOnAwake);
    EXPECT_FALSE(ps.loop);
    EXPECT_FLOAT_EQ(ps.duration, 2.0f);
    EXPECT_FLOAT_EQ(ps.startLifetime, 1.5f);
    EXPECT_FLOAT_EQ(ps.startSpeed, 3.0f);
    EXPECT_FLOAT_EQ(ps.startSize, 0.2f);
    EXPECT_EQ(ps.startColor, (Color{1.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f}));
    EXPECT_TRUE(ps.colorOverLifetime);
    EXPECT_EQ(ps.colorOverLifetimeEnd, (Color{1, 0, 0, 0}));
    EXPECT_FLOAT_EQ(ps.gravityModifier, -0.1f);
    EXPECT_FLOAT_EQ(ps.rateOverTime, 4.0f);
    ASSERT_EQ(ps.bursts.size(), 2u);
    EXPECT_EQ(ps.bursts[1].count, 2);
    EXPECT_FLOAT_EQ(ps.bursts[1].time, 1.0f);
    EXPECT_EQ(ps.maxParticles, 50);
    EXPECT_EQ(ps.shape, ParticleShape::Sphere);
    EXPECT_FLOAT_EQ(ps.angle, 10.0f);
    EXPECT_FLOAT_EQ(ps.radius, 0.3f);
    EXPECT_EQ(ps.simulationSpace, ParticleSpace::World);
    EXPECT_EQ(ps.stopAction, ParticleStopAction::Destroy);

    errors.clear();
    roots.clear();
    EXPECT_FALSE(SceneFile::ReadScene(R"({"objects": [{"name": "A", "components": [{"type": "ParticleSystem",
        "shape": "Box"}]}]})",
                                      "scenes/Test.json", roots, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.front().find("'Box' is not a value of ParticleShape"), std::string::npos) << errors.front();
}

}  // namespace
}  // namespace tw::test
