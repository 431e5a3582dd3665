/*
 * Melee combat runs from a strike to a death. An enemy's or the player's strike gathers the
 * colliders in a sphere, keeps those with the right tag that lie ahead, and sends each accepted
 * one a "Hit" message with a DamagePack as Json. A HitBox scales the damage and passes it to its
 * DamageManager, which lowers the health, announces the hit and destroys the object when nothing
 * is left. Enemies choose a goal point each frame and steer through EnemyCharacterMotor, which
 * turns the wanted velocity into a force. Lethal contact skips health altogether: it turns the
 * controls off and plays the pet's death.
 */
#include "game/survival/damage.h"

#include <limits>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/joystick.h"
#include "engine/input/on_screen_controls.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "game/control/pet_animation_driver.h"

namespace tw::game {

namespace {
float Now() { return float(Time::TimeSinceStart()); }

Json PackJson(float damage, Vec3 forward) {
    DamagePack p;
    p.Damage = damage;
    p.direction = forward;
    p.normal = forward;
    return FieldTraits<DamagePack>::ToJson(p);
}

// Within 60 degrees of straight ahead: the normalised direction's dot with forward ≥ 0.5.
bool Ahead(const Transform& self, const Collider& c) {
    Vec3 to = c.GetTransform().Position() - self.Position();
    // Nearly coinciding positions have no usable direction to normalise, so they count as ahead.
    if (glm::length(to) < 1e-4f) return true;
    // Height counts as well. For a level forward, a target 1 ahead and 1 up gives 0.71 and passes,
    // while 1 ahead and 2 up gives 0.45 and fails.
    return glm::dot(glm::normalize(to), self.Forward()) >= 0.5f;
}
}  // namespace

TW_REGISTER_RECORD(DamagePack) {
    t.Field("Damage", &DamagePack::Damage);
    t.Field("direction", &DamagePack::direction);
    t.Field("normal", &DamagePack::normal);
}
TW_REGISTER_ENUM(AItype, {{"Recon", 0}, {"Attacker", 1}});

// ---------------------------------------------------------------- DamageManager

TW_REGISTER(DamageManager) {
    t.Field("AnimationModel", &DamageManager::AnimationModel);
    t.Field("Hp", &DamageManager::Hp);
    t.Field("Hpmax", &DamageManager::Hpmax);
    t.Field("Hpregen", &DamageManager::Hpregen);
    t.Field("LifeTime", &DamageManager::LifeTime);
    t.State("starttime", &DamageManager::starttime);
    t.State("audioSource", &DamageManager::audioSource);
    t.State("timetemp", &DamageManager::timetemp);
    t.Field("DamageMult", &DamageManager::DamageMult);
    t.Field("HealthBarPrefab", &DamageManager::HealthBarPrefab);
    t.Field("DeadParticle", &DamageManager::DeadParticle);
    t.State("HealthBar", &DamageManager::HealthBar);
    t.Op("Init", &DamageManager::Init);
    t.Op("Dead", &DamageManager::Dead);
}

void DamageManager::Start() {
    // The maximum is raised to the starting health, because Update cuts Hp down to it: Hp 80 with
    // Hpmax 0 would otherwise drop to 0 in the first frame.
    if (Hpmax <= 0.0f || Hpmax < Hp) Hpmax = Hp;
    if (!AnimationModel.Get()) AnimationModel = GetComponent<Animator>();
    timetemp = Now();
    audioSource = GetGameObject().AddComponent<AudioSource>();
    starttime = Now();
}

void DamageManager::Update() {
    const float now = Now();
    // A LifeTime of 0 or less means no expiry. Once it has run out this calls Dead in each further
    // Update, which the dead_ flag makes harmless.
    if (LifeTime > 0.0f && now > starttime + LifeTime) Dead();
    // Regeneration comes in whole steps of Hpregen, at most one per second, and the cap below
    // trims any excess in the same frame.
    if (now > timetemp + 1.0f) {
        Hp += Hpregen;
        timetemp = now;
    }
    if (Hp > Hpmax) Hp = Hpmax;
}

void DamageManager::OnDestroy() {
    // A bar left on the screen would outlive its object for good.
    if (GameObject* bar = HealthBar.Get()) Destroy(bar);
}

void DamageManager::Init() {
    GameObject* prefab = HealthBarPrefab.Get();
    if (!prefab) return;
    GameObject* ui = GameObject::Find("GameUI");
    if (!ui) Log::Warning("DamageManager Init on " + Name() + ": no GameUI; the health bar stays at the root");
    GameObject* bar = Instantiate(*prefab, ui ? &ui->GetTransform() : nullptr);
    bar->SetActive(true);
    HealthBar = bar;
}

void DamageManager::ApplyDamage(float damage, Vec3) {
    Log::Info("ApplyDamage");
    // dead_ is tested besides Hp because an object whose LifeTime ran out dies with health left.
    if (Hp <= 0.0f || dead_) return;
    // Receivers of OnApplyDamage run before the subtraction and still see the old Hp. OnAfterDead
    // goes out before Dead starts destroying. With Hp 30 and damage 40, Hp ends at -10 and both
    // messages are sent.
    GetGameObject().SendMessage("OnApplyDamage", damage);
    Hp -= damage;
    if (Hp <= 0.0f) {
        GetGameObject().SendMessage("OnAfterDead", damage);
        Dead();
    }
}

void DamageManager::Dead() {
    if (dead_) return;
    // Set before anything else, so a call made while the rest of this method runs returns at once.
    dead_ = true;
    Log::Info("dead");
    if (Animator* a = AnimationModel.Get()) a->SetTrigger("Dead");
    if (GameObject* bar = HealthBar.Get()) Destroy(bar);
    if (GameObject* effect = DeadParticle.Get()) {
        // The effect is parented here only to place it at this object's origin. It is then
        // detached, or it would be destroyed together with this object.
        GameObject* copy = Instantiate(*effect, &GetTransform());
        copy->GetTransform().SetLocalPosition(Vec3{0.0f});
        copy->GetTransform().SetParent(nullptr, true);
        copy->SetActive(true);
    }
    Destroy(this);
    Destroy(&GetGameObject());
}

void DamageManager::CopyTransformsRecurse(Transform& src, GameObject& dst) {
    Transform& d = dst.GetTransform();
    // The parent is placed before its children, since moving it afterwards would carry them away
    // from the poses just copied.
    d.SetPositionAndRotation(src.Position(), src.Rotation());
    d.SetLocalScale(src.LocalScale());
    // Each body in the copy is thrown backwards, at 5 units per second against this object's
    // forward direction.
    if (Rigidbody* body = dst.GetComponent<Rigidbody>()) body->SetVelocity(-GetTransform().Forward() * 5.0f);
    // Children are paired by name. One without a partner keeps its pose and its subtree is not
    // visited. The test against src stops a child from being paired with its own parent when the
    // lookup returns the object itself.
    for (auto& child : dst.Children())
        if (GameObject* from = src.GetGameObject().FindChildByName(child->Name()); from && from != &src.GetGameObject())
            CopyTransformsRecurse(from->GetTransform(), *child);
}

// ---------------------------------------------------------------- Enemy

TW_REGISTER(Enemy) {
    t.Field("Target", &Enemy::Target);
    t.Field("TargetTag", &Enemy::TargetTag);
    t.State("PositionTarget", &Enemy::PositionTarget);
    t.Field("Speed", &Enemy::Speed);
    t.Field("reconLength", &Enemy::reconLength);
    t.State("AItypes", &Enemy::AItypes);
    t.State("aiTime", &Enemy::aiTime);
    t.State("attackTimeTemp", &Enemy::attackTimeTemp);
    t.State("lastPos", &Enemy::lastPos);
    t.State("distance", &Enemy::distance);
    t.State("IsMoving", &Enemy::IsMoving);
    t.Field("AttackEngageDistance", &Enemy::AttackEngageDistance);
    t.Field("AttackDistance", &Enemy::AttackDistance);
    t.State("TargetDistance", &Enemy::TargetDistance);
    t.Field("AttackTime", &Enemy::AttackTime);
    t.Field("AttackDamage", &Enemy::AttackDamage);
    t.State("motor", &Enemy::motor);
    t.Op("RandomDir", &Enemy::RandomDir);
    t.Op("AIState", &Enemy::AIState);
    t.Op("MeleeDamage", &Enemy::MeleeDamage);
}

Vec3 Enemy::RandomOffset() const {
    const int x = Random::Range(-reconLength, reconLength);
    const int z = Random::Range(-reconLength, reconLength);
    return {float(x), 0.0f, float(z)};
}

void Enemy::Start() {
    // Starting the cooldown now makes the first strike wait a full AttackTime.
    attackTimeTemp = Now();
    PositionTarget = GetTransform().Position() + RandomOffset();
    // A tagged object replaces a Target set beforehand; if none is found, that Target stays. With
    // neither, the enemy heads for the random point.
    if (GameObject* tagged = GameObject::FindWithTag(TargetTag)) Target = tagged;
    if (GameObject* target = Target.Get()) PositionTarget = target->GetTransform().Position();
    motor = GetComponent<EnemyCharacterMotor>();
    lastPos = GetTransform().Position();
    Init();
}

void Enemy::RandomDir() { PositionTarget = GetTransform().Position() + RandomOffset(); }

void Enemy::AIState() {
    GameObject* target = Target.Get();
    // An attacker with a target follows it on every call and leaves the countdown alone. One that
    // lost its target drops to Recon and goes on to the wandering code below.
    if (AItypes == AItype::Attacker) {
        if (target) {
            PositionTarget = target->GetTransform().Position();
            return;
        }
        AItypes = AItype::Recon;
    }
    // aiTime counts calls, not seconds: at 60 frames per second, 50 to 300 lasts about 0.8 to 5
    // seconds.
    if (--aiTime > 0) return;
    // The upper bound is excluded, as the index picks in HitBox::Hit rely on, so 6 to 9 out of 0
    // to 9 pass: 4 times in 10 the enemy heads for the target.
    if (target && Random::Range(0, 10) >= 6)
        PositionTarget = target->GetTransform().Position();
    else
        RandomDir();
    aiTime = Random::Range(50, 300);
}

void Enemy::Update() {
    Transform& self = GetTransform();
    IsMoving = false;
    AIState();
    const Vec3 pos = self.Position();
    const float moved = glm::length(pos - lastPos);
    // Levelling the goal keeps the enemy from tilting when it turns, and makes distance purely
    // horizontal. TargetDistance below still includes height.
    PositionTarget.y = pos.y;
    const Vec3 look = PositionTarget - pos;
    // A goal at the enemy's own position gives no direction to look in, so the rotation is left as
    // it is.
    if (glm::length(look) > 1e-4f)
        self.SetRotation(Rot::Slerp(self.Rotation(), Rot::LookRotation(look), Time::DeltaTime() * 20.0f));
    distance = glm::length(PositionTarget - pos);
    GameObject* target = Target.Get();
    TargetDistance = target ? glm::length(target->GetTransform().Position() - pos)
                            : std::numeric_limits<float>::infinity();
    // A missing target is infinitely far away and so gives Recon. The new state steers the goal
    // from the next frame, because AIState has already run.
    AItypes = TargetDistance < AttackEngageDistance ? AItype::Attacker : AItype::Recon;
    EnemyCharacterMotor* m = motor.Get();
    if (distance > AttackDistance) {
        if (m) m->inputMoveDirection = self.Forward() * float(Speed);
        IsMoving = true;
    }
    // Two distances are in play: the one to the goal point sets the movement input, while the one
    // to the target switches the motor. It goes off within striking range and stays on when there
    // is no target.
    const bool drive = TargetDistance > AttackDistance;
    if (m) m->SetEnabled(drive);
    Animator* model = AnimationModel.Get();
    if (!model && !warnedNoModel_) {
        warnedNoModel_ = true;
        Log::Warning("Enemy on " + Name() + " has no AnimationModel; it moves and strikes unanimated");
    }
    if (model) model->SetFloat("Velocity", drive ? 1.0f : 0.0f);
    const float now = Now();
    // In the frame that turns the enemy into an attacker, the goal can still be an old wander
    // point, so having barely moved is accepted in place of being near the goal. Range to the
    // target and the cooldown must hold in either case.
    if ((moved < 0.1f || distance <= AttackDistance) && AItypes == AItype::Attacker && target &&
        TargetDistance <= AttackDistance && now >= attackTimeTemp + AttackTime) {
        if (model) model->SetTrigger("Attack");
        MeleeDamage();
        // The cooldown restarts even when MeleeDamage finds nobody to hit.
        attackTimeTemp = now;
    }
    lastPos = self.Position();
    // Falling out of the level destroys the object directly, without the Dead trigger or the death
    // effect.
    if (self.Position().y < kFellOutY) Destroy(&GetGameObject());
}

void Enemy::MeleeDamage() {
    // MeleeDamage is also a registered operation, so it checks the state itself instead of relying
    // on Update.
    if (AItypes != AItype::Attacker) return;
    Transform& self = GetTransform();
    const Vec3 forward = self.Forward();
    for (Collider* c : Physics::OverlapSphere(self.Position(), AttackDistance)) {
        GameObject& other = c->GetGameObject();
        if (other.Tag() != TargetTag || !Ahead(self, *c)) continue;
        Log::Info("MeleeDamage");
        other.SendMessage("Hit", PackJson(float(AttackDamage), forward));
        Rigidbody* body = other.GetComponent<Rigidbody>();
        // The collider may sit on a child of the object that carries the body.
        if (!body) body = other.GetComponentInParent<Rigidbody>();
        if (body) body->AddForce(forward * kPushForce, ForceMode::Force);
    }
}

// ---------------------------------------------------------------- motor, cleanup

TW_REGISTER(EnemyCharacterMotor) {
    t.Field("inputMoveDirection", &EnemyCharacterMotor::inputMoveDirection);
    t.Field("rig", &EnemyCharacterMotor::rig);
}

void EnemyCharacterMotor::Awake() {
    if (!rig.Get()) rig = GetComponent<Rigidbody>();
}

void EnemyCharacterMotor::Update() {
    Rigidbody* body = rig.Get();
    if (!body) return;
    // inputMoveDirection is the wanted velocity. Wanting 4 while moving at 1 adds 3, and a gap of
    // 15 is limited to 10 per update. The vertical part is 0, so falling is left to the physics.
    const Vec3 delta = inputMoveDirection - body->Velocity();
    body->AddForce({glm::clamp(delta.x, -10.0f, 10.0f), 0.0f, glm::clamp(delta.z, -10.0f, 10.0f)},
                   ForceMode::VelocityChange);
}

TW_REGISTER(EnemyCleanup) {
    t.Field("CleanUpTime", &EnemyCleanup::CleanUpTime);
    t.Op("OnAfterDead", &EnemyCleanup::OnAfterDead);
    t.RoutineOp("CleanUp", &EnemyCleanup::CleanUp);
}

// Runs on the message ApplyDamage sends; a death by LifeTime calls Dead directly and does not
// start it.
void EnemyCleanup::OnAfterDead(float) { StartRoutine(CleanUp(), "CleanUp"); }

Routine EnemyCleanup::CleanUp() {
    co_await WaitForSeconds(CleanUpTime);
    Destroy(&GetGameObject());
}

// ---------------------------------------------------------------- hit box, punch

TW_REGISTER(HitBox) {
    t.Field("HitEffect", &HitBox::HitEffect);
    t.Field("Hitsound", &HitBox::Hitsound);
    t.Field("damageManager", &HitBox::damageManager);
    t.Field("damageMult", &HitBox::damageMult);
    t.Field("audioSource", &HitBox::audioSource);
    t.Op("Hit", &HitBox::Hit);
}

void HitBox::Start() {
    // Several hit boxes on child objects can share the manager of a common parent; one assigned
    // beforehand is kept.
    if (!damageManager.Get()) damageManager = GetGameObject().GetComponentInParent<DamageManager>();
    if (!audioSource.Get()) audioSource = GetGameObject().GetComponentInParent<AudioSource>();
}

void HitBox::Hit(DamagePack pack) {
    // The multiplier belongs to the box, so a pack of 15 on a box with 2 costs 30 health.
    if (DamageManager* d = damageManager.Get()) d->ApplyDamage(damageMult * pack.Damage, pack.direction);
    if (AudioSource* a = audioSource.Get(); a && !Hitsound.empty()) {
        // The list must not be empty here; with three clips the index is 0, 1 or 2.
        const std::string& clip = Hitsound[size_t(Random::Range(0, int(Hitsound.size())))];
        if (!clip.empty()) a->PlayOneShot(clip);
    }
    if (!HitEffect.empty()) {
        if (GameObject* effect = HitEffect[size_t(Random::Range(0, int(HitEffect.size())))].Get()) {
            GameObject* copy = World::Get().Instantiate(*effect, GetTransform().Position(), GetTransform().Rotation());
            copy->SetActive(true);
            Destroy(copy, 3.0f);
        }
    }
}

TW_REGISTER(PlayerAttack) {
    t.Field("TargetTag", &PlayerAttack::TargetTag);
    t.Field("AttackDistance", &PlayerAttack::AttackDistance);
    t.Field("AttackDamage", &PlayerAttack::AttackDamage);
    t.Field("AttackTime", &PlayerAttack::AttackTime);
    t.State("attackTimeTemp", &PlayerAttack::attackTimeTemp);
    t.Op("Punch", &PlayerAttack::Punch);
}

void PlayerAttack::Start() { attackTimeTemp = Now(); }

void PlayerAttack::Punch() {
    Transform& self = GetTransform();
    const Vec3 forward = self.Forward();
    for (Collider* c : Physics::OverlapSphere(self.Position(), AttackDistance)) {
        GameObject& other = c->GetGameObject();
        if (other.Tag() != TargetTag || !Ahead(self, *c)) continue;
        const float now = Now();
        // The cooldown is tested per collider and restarts only on a hit. With a positive
        // AttackTime, the first match takes the punch and the others are refused, while a punch
        // into the air costs nothing.
        if (now < attackTimeTemp + AttackTime) continue;
        other.SendMessage("Hit", PackJson(float(AttackDamage), forward));
        attackTimeTemp = now;
    }
}

// ---------------------------------------------------------------- lethal contact

TW_REGISTER(DeadCollider) { t.Field("PlayerTag", &DeadCollider::PlayerTag); }

void DeadCollider::OnCollisionEnter(Collision& c) {
    GameObject* other = c.gameObject;
    const std::string tag = other ? other->Tag() : std::string("Untagged");
    Log::Info("DeadCollider OnCollisionEnter : " + tag + ", " + Name());
    if (!other || tag != PlayerTag) return;
    // Input is switched off before the death animation starts, so the player cannot steer a dying
    // pet.
    if (OnScreenJoystick* j = OnScreenJoystick::Find("Move_Turn_Joystick")) j->SetEnable(false);
    OnScreenControls::SetEnabled(false);
    if (auto* pet = other->GetComponent<PetAnimationDriver>())
        pet->AnimateDead();
    else
        Log::Warning("DeadCollider on " + Name() + ": the pet has no PetAnimationDriver");
    // Only this component goes, not its object, so the obstacle stays in place but does not
    // trigger the death again.
    Destroy(this);
}

}  // namespace tw::game
