// Melee between the pet and what the survival scene places: damageable objects
// (DamageManager) with health, regeneration and a death effect; enemies (Enemy) that
// roam, notice a target and strike it; hit boxes that pass a hit on to their object's
// health; the pet's punch (PlayerAttack); and a lethal contact (DeadCollider). Hits
// travel as the named messages "Hit", "OnApplyDamage" and "OnAfterDead".
#pragma once
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/vec.h"
#include "engine/physics/rigidbody.h"

namespace tw::game {

// The record a "Hit" carries: the damage and the sender's forward as both vectors.
struct DamagePack {
    TW_RECORD_TYPE(DamagePack)
    float Damage = 0.0f;
    Vec3 direction{0.0f};
    Vec3 normal{0.0f};
};

// Settings: "AnimationModel", "Hp" (100), "Hpmax" (100), "Hpregen" (0, per second),
// "LifeTime" (0: none), "DamageMult" (1), "HealthBarPrefab", "DeadParticle" (scene
// objects copied). State: "starttime", "timetemp", "audioSource", "HealthBar".
class DamageManager : public Behaviour {
    TW_TYPE(DamageManager, Behaviour)
public:
    Ref<Animator> AnimationModel;
    float Hp = 100.0f;
    float Hpmax = 100.0f;
    float Hpregen = 0.0f;
    float LifeTime = 0.0f;
    float starttime = 0.0f;
    Ref<AudioSource> audioSource;
    float timetemp = 0.0f;
    float DamageMult = 1.0f;
    Ref<GameObject> HealthBarPrefab;
    Ref<GameObject> DeadParticle;
    Ref<GameObject> HealthBar;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Init();  // the health bar, below the object "GameUI"
    void ApplyDamage(float damage, Vec3 direction);
    void Dead();
    // Copies position, rotation and scale from src to dst and down their children of
    // the same names; a body on dst is sent backwards at 5 m/s.
    void CopyTransformsRecurse(Transform& src, GameObject& dst);

protected:
    bool dead_ = false;
};

enum class AItype { Recon = 0, Attacker = 1 };

class EnemyCharacterMotor;

// Settings: "Target", "TargetTag" ("Player"), "Speed" (5), "reconLength" (300),
// "AttackEngageDistance" (10), "AttackDistance" (20), "AttackTime" (1), "AttackDamage"
// (2), and those of DamageManager. State: "PositionTarget", "AItypes", "aiTime"
// (frames), "attackTimeTemp", "lastPos", "distance", "IsMoving", "TargetDistance", "motor".
// Its own start and per-frame steps replace the base's: no added audio source, no
// regeneration, no lifetime.
class Enemy : public DamageManager {
    TW_TYPE(Enemy, DamageManager)
public:
    Ref<GameObject> Target;
    std::string TargetTag = "Player";
    Vec3 PositionTarget{0.0f};
    int Speed = 5;
    int reconLength = 300;
    AItype AItypes = AItype::Recon;
    int aiTime = 0;
    float attackTimeTemp = 0.0f;
    Vec3 lastPos{0.0f};
    float distance = 0.0f;
    bool IsMoving = false;
    float AttackEngageDistance = 10.0f;
    float AttackDistance = 20.0f;
    float TargetDistance = 0.0f;
    float AttackTime = 1.0f;
    int AttackDamage = 2;
    Ref<EnemyCharacterMotor> motor;

    static constexpr float kFellOutY = -300.0f;
    static constexpr float kPushForce = 500.0f;

    void Start() override;
    void Update() override;
    void RandomDir();
    void AIState();
    void MeleeDamage();

private:
    Vec3 RandomOffset() const;
    bool warnedNoModel_ = false;
};

// Settings: "inputMoveDirection" (the wanted velocity), "rig" (the body; its own when unset).
class EnemyCharacterMotor : public Behaviour {
    TW_TYPE(EnemyCharacterMotor, Behaviour)
public:
    Vec3 inputMoveDirection{0.0f};
    Ref<Rigidbody> rig;
    void Awake() override;
    void Update() override;
};

// Settings: "CleanUpTime" (2 s): the object goes that long after "OnAfterDead".
class EnemyCleanup : public Behaviour {
    TW_TYPE(EnemyCleanup, Behaviour)
public:
    float CleanUpTime = 2.0f;
    void OnAfterDead(float damage);
    Routine CleanUp();
};

// A part that can be hit. Settings: "HitEffect" (scene objects copied for 3 s),
// "Hitsound" (clip paths), "damageManager", "damageMult" (1), "audioSource".
class HitBox : public Behaviour {
    TW_TYPE(HitBox, Behaviour)
public:
    std::vector<Ref<GameObject>> HitEffect;
    std::vector<std::string> Hitsound;
    Ref<DamageManager> damageManager;
    float damageMult = 1.0f;
    Ref<AudioSource> audioSource;
    void Start() override;
    void Hit(DamagePack damage);
};

// The pet's punch. Settings: "TargetTag" ("monster"), "AttackDistance" (20),
// "AttackDamage" (2), "AttackTime" (1 s); state "attackTimeTemp".
class PlayerAttack : public Behaviour {
    TW_TYPE(PlayerAttack, Behaviour)
public:
    std::string TargetTag = "monster";
    float AttackDistance = 20.0f;
    int AttackDamage = 2;
    float AttackTime = 1.0f;
    float attackTimeTemp = 0.0f;
    void Start() override;
    void Punch();  // at most one monster a punch
};

// A lethal contact. Setting "PlayerTag" ("Player"): the pet's first touch takes its
// input and plays its death pose; anything else is logged and leaves it armed.
class DeadCollider : public Behaviour {
    TW_TYPE(DeadCollider, Behaviour)
public:
    std::string PlayerTag = "Player";
    void OnCollisionEnter(Collision& c) override;
};

}  // namespace tw::game
