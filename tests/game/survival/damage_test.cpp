// The melee pieces: damage and death with their messages, an enemy's strikes, the pet's
// punch, the lethal contact, and what an enemy does not inherit from a damageable object.
#include "game/survival/damage.h"
#include "engine/input/joystick.h"
#include "engine/input/on_screen_controls.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/control/pet_animation_driver.h"
#include "game/survival/survival_stage.h"

namespace tw::game::test {

// Counts the messages of a hit on its object.
class DamageListener : public Behaviour {
    TW_TYPE(DamageListener, Behaviour)
public:
    // Each message has its own counter, while lastDamage is shared by OnApplyDamage and Hit. A
    // test reading lastDamage must therefore know which of the two arrived last.
    int applied = 0, died = 0, hits = 0;
    float lastDamage = 0.0f;
    void OnApplyDamage(float d) {
        ++applied;
        lastDamage = d;
    }
    // The argument is ignored, so after a fatal blow lastDamage still holds what OnApplyDamage
    // recorded.
    void OnAfterDead(float) { ++died; }
    void Hit(DamagePack p) {
        ++hits;
        lastDamage = p.Damage;
    }
};
// Messages are sent by name, as SendMessage("Hit", ...) does below, so these strings tie a name to
// the member that counts it. A misspelt name would leave its counter at 0.
TW_REGISTER(DamageListener) {
    t.Op("OnApplyDamage", &DamageListener::OnApplyDamage);
    t.Op("OnAfterDead", &DamageListener::OnAfterDead);
    t.Op("Hit", &DamageListener::Hit);
}

namespace {
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        // Every test begins at normal speed, whatever scale an earlier test left behind.
        Time::SetTimeScale(1);
    }
    void TearDown() override { World::Reset(); }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame: 1.1 s is 55 frames of 0.02 s. Without it,
        // a quotient a hair below a whole number would be cut to one frame less. Anything under
        // 0.01 s runs no frame at all.
        for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) World::Get().RunFrame(0.02);
    }
    // Makes a root object that can be found by name, recognised by tag and touched through its
    // sphere. The tag matters as much as the place, because strikes and punches below are expected
    // to pass over objects of another kind.
    static GameObject* Thing(const char* name, const char* tag, Vec3 at, float radius = 0.3f) {
        GameObject* g = GameObject::Create(name);
        g->SetTag(tag);
        g->GetTransform().SetPosition(at);
        g->AddComponent<SphereCollider>()->SetRadius(radius);
        return g;
    }
};
}  // namespace

TEST_F(DamageTest, AHitFromOneToBelowZeroSendsEachMessageOnceAndASecondHitNothing) {
    GameObject* crate = Thing("Crate", "Untagged", {0, 0, 0});
    auto* d = crate->AddComponent<DamageManager>();
    // One hit of 2 takes 1 to -1. The final health check relies on both halves of this: health is
    // not clamped at zero, and the second hit does not lower it to -3.
    d->Hp = 1;
    auto* ear = crate->AddComponent<DamageListener>();
    Run(0.04);
    LogCapture log;
    d->ApplyDamage(2, {0, 0, 1});
    // This comes in the same frame as the first hit, while the dead crate still exists. It is
    // logged like the first, hence two "ApplyDamage" lines, but it changes no health and sends no
    // message.
    d->ApplyDamage(2, {0, 0, 1});
    EXPECT_EQ(ear->applied, 1);
    EXPECT_EQ(ear->died, 1);
    EXPECT_FLOAT_EQ(ear->lastDamage, 2.0f);
    EXPECT_FLOAT_EQ(d->Hp, -1.0f);
    EXPECT_EQ(log.Count("ApplyDamage"), 2);
    EXPECT_EQ(log.Count("dead"), 1);
    // The crate is gone after this frame, so everything read through d and ear has to be checked
    // before it.
    World::Get().RunFrame(0.02);
    EXPECT_EQ(GameObject::Find("Crate"), nullptr);
}

TEST_F(DamageTest, ADamageableObjectRegainsHealthAndItsHitBoxPassesHitsOn) {
    GameObject* crate = Thing("Crate", "Untagged", {0, 0, 0});
    auto* d = crate->AddComponent<DamageManager>();
    d->Hp = 4;
    d->Hpmax = 4;
    d->Hpregen = 1;
    GameObject* box = Thing("HitBox", "monster", {0, 0, 0});
    // The box hangs below the crate before any frame runs. Afterwards its hit box holds the
    // crate's manager and audio source, though the test assigned neither.
    box->GetTransform().SetParent(&crate->GetTransform());
    auto* hb = box->AddComponent<HitBox>();
    // Half of the 4 sent below reaches the crate, so its health goes from 4 to 2.
    hb->damageMult = 0.5f;
    hb->Hitsound = {"Sounds/Hit"};
    Run(0.04);
    EXPECT_NE(d->audioSource.Get(), nullptr) << "a damageable object adds its own audio source";
    EXPECT_EQ(hb->damageManager.Get(), d);
    EXPECT_EQ(hb->audioSource.Get(), d->audioSource.Get());
    // A message argument travels as JSON, so the record is converted first. The bad message at the
    // end of this test takes the same road with a plain string.
    box->SendMessage("Hit", FieldTraits<DamagePack>::ToJson(DamagePack{4, {0, 0, 1}, {0, 0, 1}}));
    EXPECT_FLOAT_EQ(d->Hp, 2.0f);
    // At 1 health a second, 1.1 s leaves room for a single step, from 2 to 3.
    Run(1.1);
    EXPECT_FLOAT_EQ(d->Hp, 3.0f);
    // Three more steps would give 6, so a result of 4 shows the cap at work and not just a slow
    // recovery.
    Run(3.0);
    EXPECT_FLOAT_EQ(d->Hp, 4.0f) << "never above Hpmax";
    // Not a damage record: the reader names what is wrong and the hit is ignored.
    LogCapture log;
    box->SendMessage("Hit", Json("a lot"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "HitBox Hit: bad message argument"));
    EXPECT_FLOAT_EQ(d->Hp, 4.0f);
}

TEST_F(DamageTest, AnEnemyWithTheDefaultDistancesStrikesOnceASecondAtEveryPlayerAhead) {
    // The robot stands at the origin and looks along +z. Near and Far, at 5 and 19, are struck and
    // Beyond, at 25, is not, so the default reach lies between 19 and 25. Aside is closer than Far
    // but off to the side, and Stranger is ahead and close but carries another tag.
    struct Target {
        const char* name;
        const char* tag;
        Vec3 at;
        bool hit;
    } targets[] = {
        {"Near", "Player", {0, 0, 5}, true},     {"Far", "Player", {0, 0, 19}, true},
        {"Aside", "Player", {15, 0, 0}, false},  {"Beyond", "Player", {0, 0, 25}, false},
        {"Stranger", "Other", {0, 0, 6}, false},
    };
    // Filled in the order of targets, so index i means the same object in both.
    std::vector<DamageListener*> ears;
    for (const Target& t : targets) ears.push_back(Thing(t.name, t.tag, t.at)->AddComponent<DamageListener>());
    GameObject* robot = GameObject::Create("Robot");
    auto* e = robot->AddComponent<Enemy>();
    // The target only decides whether the enemy engages. The strike itself also lands on Far,
    // which is nobody's target.
    e->Target = GameObject::Find("Near");
    LogCapture log;
    Run(0.5);
    EXPECT_EQ(e->AItypes, AItype::Attacker) << "within 10 of its target";
    EXPECT_EQ(log.Count("has no AnimationModel"), 1);
    // With the first half second this makes 2.6 s, time for two strikes at one a second but not
    // for a third.
    Run(2.1);
    for (size_t i = 0; i < std::size(targets); ++i) {
        SCOPED_TRACE(targets[i].name);
        EXPECT_EQ(ears[i]->hits, targets[i].hit ? 2 : 0);
    }
    EXPECT_EQ(log.Count("has no AnimationModel"), 1) << "logged once";
    EXPECT_FLOAT_EQ(ears[0]->lastDamage, 2.0f);
}

TEST_F(DamageTest, AnEnemyFartherThanItsEngageDistanceOrWithoutATargetOnlyRoams) {
    Thing("Pet", "Player", {0, 0, 12})->AddComponent<DamageListener>();
    GameObject* robot = GameObject::Create("Robot");
    auto* e = robot->AddComponent<Enemy>();
    e->Target = GameObject::Find("Pet");
    // The pet at 12 is inside this reach of 15 but beyond the 10 within which an enemy engages. A
    // long reach alone must not start an attack.
    e->AttackDistance = 15;
    Run(2.0);
    EXPECT_EQ(e->AItypes, AItype::Recon);
    EXPECT_EQ(GameObject::Find("Pet")->GetComponent<DamageListener>()->hits, 0);

    // The second half needs a world without the pet. The robot and e are gone from here on.
    World::Reset();
    GameObject* lone = GameObject::Create("Lone");
    auto* l = lone->AddComponent<Enemy>();
    // No object carries this tag, so the enemy cannot find a target by itself and has to roam.
    l->TargetTag = "Nobody";
    Run(0.1);
    const Vec3 first = l->PositionTarget;
    // Seven seconds are 350 frames, so even the longest wait ends in time for a new point.
    Run(7.0);  // at most 300 frames to its next decision
    EXPECT_EQ(l->AItypes, AItype::Recon);
    EXPECT_NE(l->PositionTarget, first) << "it wanders by random points";
}

TEST_F(DamageTest, OnePunchDamagesOneOfTwoMonstersSideBySide) {
    GameObject* pet = GameObject::Create("CharController");
    auto* punch = pet->AddComponent<PlayerAttack>();
    punch->AttackDistance = 2;
    std::vector<DamageManager*> monsters;
    // Both monsters are about 1.26 away, within the reach of 2, and equally far. Which one is hit
    // is left open, so the checks add up their health: 12 at first, 10 after one punch, 8 after
    // the next that counts.
    for (float x : {-0.4f, 0.4f}) {
        GameObject* m = Thing(x < 0 ? "Left" : "Right", "monster", {x, 0, 1.2f});
        auto* d = m->AddComponent<DamageManager>();
        d->Hp = d->Hpmax = 6;
        m->AddComponent<HitBox>();
        monsters.push_back(d);
    }
    // It stands as far behind the pet as the monsters stand ahead, and it carries the right tag,
    // so only its direction can spare it.
    Thing("Behind", "monster", {0, 0, -1.2f})->AddComponent<DamageListener>();
    Run(1.1);  // the cooldown counts from the start
    punch->Punch();
    EXPECT_FLOAT_EQ(monsters[0]->Hp + monsters[1]->Hp, 10.0f) << "one of them, by 2";
    punch->Punch();
    EXPECT_FLOAT_EQ(monsters[0]->Hp + monsters[1]->Hp, 10.0f) << "within AttackTime nothing";
    EXPECT_EQ(GameObject::Find("Behind")->GetComponent<DamageListener>()->hits, 0);
    // Another 1.1 s outlasts the cooldown again, and the third punch counts.
    Run(1.1);
    punch->Punch();
    EXPECT_FLOAT_EQ(monsters[0]->Hp + monsters[1]->Hp, 8.0f);
}

TEST_F(DamageTest, AnEnemyAddsNoAudioSourceNorRegainsHealthAndFallingOutTakesItsBar) {
    GameObject* ui = GameObject::Create("GameUI");
    GameObject* barTemplate = GameObject::Create("Bar");
    barTemplate->SetActive(false);
    GameObject* robot = GameObject::Create("Robot");
    robot->AddComponent<SphereCollider>();
    auto* e = robot->AddComponent<Enemy>();
    e->Hp = 3;
    e->Hpmax = 6;
    // With this rate a plain damageable object would have gone from 3 to 4 within the 1.5 s below;
    // the enemy must stay at 3.
    e->Hpregen = 1;
    e->HealthBarPrefab = barTemplate;
    e->TargetTag = "Nobody";
    Run(1.5);
    EXPECT_EQ(robot->GetComponent<AudioSource>(), nullptr);
    EXPECT_FLOAT_EQ(e->Hp, 3.0f);
    ASSERT_NE(e->HealthBar.Get(), nullptr);
    EXPECT_EQ(e->HealthBar->Parent(), ui) << "the bar goes below GameUI";
    // The bar needs its own reference, because e goes with the robot and cannot be asked for it
    // afterwards. The reference reads as null once the bar is destroyed.
    Ref<GameObject> bar = e->HealthBar;
    // This is below the height at which an enemy is removed. The fall deals no damage here, yet
    // the bar must still go with its owner.
    robot->GetTransform().SetPosition({0, -301, 0});
    Run(0.04);
    EXPECT_EQ(GameObject::Find("Robot"), nullptr);
    EXPECT_EQ(bar.Get(), nullptr);
}

TEST_F(DamageTest, CopyTransformsRecurseFollowsChildrenOfTheSameName) {
    GameObject* self = GameObject::Create("Enemy");
    // The manager sits on a third object, as the copy works on the two objects passed to it and
    // not on its own.
    auto* d = self->AddComponent<DamageManager>();
    GameObject* src = GameObject::Create("Src");
    src->GetTransform().SetPosition({1, 2, 3});
    GameObject* srcArm = GameObject::Create("Arm", &src->GetTransform());
    // One above a parent at (1, 2, 3) gives the world position (1, 3, 3) expected of the copied
    // arm.
    srcArm->GetTransform().SetLocalPosition({0, 1, 0});
    srcArm->GetTransform().SetLocalScale({2, 2, 2});
    GameObject* dst = GameObject::Create("Dst");
    dst->AddComponent<Rigidbody>();
    GameObject* dstArm = GameObject::Create("Arm", &dst->GetTransform());
    GameObject* dstTail = GameObject::Create("Tail", &dst->GetTransform());
    // Without a source the tail keeps this local offset, so it still moves in the world along with
    // its parent.
    dstTail->GetTransform().SetLocalPosition({0, 0, -1});
    d->CopyTransformsRecurse(src->GetTransform(), *dst);
    EXPECT_EQ(dst->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(dstArm->GetTransform().Position(), Vec3(1, 3, 3));
    EXPECT_EQ(dstArm->GetTransform().LocalScale(), Vec3(2, 2, 2));
    EXPECT_EQ(dstTail->GetTransform().LocalPosition(), Vec3(0, 0, -1)) << "no source of that name";
    // Nothing in this test sets a velocity, so the copy itself gives the destination's body this
    // push.
    EXPECT_EQ(dst->GetComponent<Rigidbody>()->Velocity(), Vec3(0, 0, -5));
}

// ---------------------------------------------------------------- lethal contact

using DeadColliderTest = SurvivalStage;

TEST_F(DeadColliderTest, OtherTagsLeaveItArmedThePetLosesItsInputAndTheNextPlaceGetsItBack) {
    // These objects join the scene as further roots. In free roam the round's root goes together
    // with the joystick below it, so the test brings a joystick of its own.
    more = [](Roots& roots) {
        auto trap = GameObject::NewDetached("MouseTrap");
        trap->AddComponent<BoxCollider>();
        trap->AddComponent<DeadCollider>();
        roots.push_back(std::move(trap));
        auto stick = GameObject::NewDetached("Move_Turn_Joystick");
        stick->AddComponent<OnScreenJoystick>();
        roots.push_back(std::move(stick));
    };
    EnterRound(false);
    game->GetGameObject().AddComponent<PetAnimationDriver>();
    auto* trap = GameObject::Find("MouseTrap")->GetComponent<DeadCollider>();
    GameObject* ball = GameObject::Create("Ball");
    ball->SetTag("Ball");
    LogCapture log;
    // The contact is made by hand and passed straight to the handler, so no physics step is needed
    // and the outcome is there at once.
    Collision byBall;
    byBall.gameObject = ball;
    trap->OnCollisionEnter(byBall);
    EXPECT_TRUE(log.Contains("DeadCollider OnCollisionEnter : Ball, MouseTrap"));
    EXPECT_FALSE(trap->IsPendingDestroy());
    EXPECT_TRUE(OnScreenControls::Enabled());
    Collision byPet;
    byPet.gameObject = &game->GetGameObject();
    trap->OnCollisionEnter(byPet);
    EXPECT_TRUE(log.Contains("DeadCollider OnCollisionEnter : Player, MouseTrap"));
    EXPECT_FALSE(OnScreenControls::Enabled());
    EXPECT_FALSE(OnScreenJoystick::Find("Move_Turn_Joystick")->IsOn());
    EXPECT_TRUE(log.Contains("AnimateDead"));
    // Only the component is checked, and no frame has run since the contact, so it can still be
    // read.
    EXPECT_TRUE(trap->IsPendingDestroy()) << "it fires once";
    // Clearing the log makes sure that the switch-on line found below comes from the next load.
    log.Clear();
    LoadPlace("Game");
    EXPECT_TRUE(OnScreenControls::Enabled());
    EXPECT_TRUE(log.Contains("the on-screen controls were off; switched on"));
}

}  // namespace tw::game::test
