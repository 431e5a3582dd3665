// The ready-made physics parts: wheel, character controller, shatter service.
#include "engine/physics/controllers.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/quat.h"
#include "engine/physics/bullet_world.h"
#include "engine/physics/rigidbody.h"

namespace tw {

using physics_detail::ShapeDesc;
using physics_detail::ShapeKind;

// Drives wheels, moves a character capsule and breaks objects into fragments, all on top of the
// physics queries and Rigidbody requests. A wheel's Step casts a ray, then queues suspension,
// grip, motor and brake pushes on the parent body and keeps the hit for GetGroundHit and
// GetWorldPose. Move sweeps a capsule, slides the rest of the motion along what it hits and writes
// the transform once at the end. Shatter picks a volume from the object's colliders, fills it with
// a grid of new bodies and then deactivates the source.
TW_REGISTER(PhysicsWheel) {
    t.Field("radius", &PhysicsWheel::radius_);
    t.Field("suspensionDistance", &PhysicsWheel::suspensionDistance_);
    t.Field("suspensionSpring", &PhysicsWheel::suspensionSpring_);
    t.Field("suspensionDamper", &PhysicsWheel::suspensionDamper_);
    t.Field("motorTorque", &PhysicsWheel::motorTorque_);
    t.Field("brakeTorque", &PhysicsWheel::brakeTorque_);
    t.Field("steerAngle", &PhysicsWheel::steerAngle_);
    t.Field("sidewaysGrip", &PhysicsWheel::sidewaysGrip_);
    t.State("rpm", &PhysicsWheel::rpm_);
    t.State("isGrounded", &PhysicsWheel::grounded_);
    t.Op("SetMotorTorque", &PhysicsWheel::SetMotorTorque);
    t.Op("SetBrakeTorque", &PhysicsWheel::SetBrakeTorque);
    t.Op("SetSteerAngle", &PhysicsWheel::SetSteerAngle);
}
TW_REGISTER(CharacterController) {
    t.Field("radius", &CharacterController::radius_);
    t.Field("height", &CharacterController::height_);
    t.Field("slopeLimit", &CharacterController::slopeLimit_);
    t.Field("skinWidth", &CharacterController::skinWidth_);
    t.State("isGrounded", &CharacterController::grounded_);
    t.Op("Move", &CharacterController::Move);
}
TW_REGISTER(ShatterService) {
    t.Field("fragmentCount", &ShatterService::fragmentCount_);
    t.Field("fragmentSize", &ShatterService::fragmentSize_);
    t.Field("fragmentMass", &ShatterService::fragmentMass_);
    t.Field("impulse", &ShatterService::impulse_);
    t.Field("lifetime", &ShatterService::lifetime_);
    t.Op("Shatter", &ShatterService::ShatterRef);
}

namespace {
// Radians per second to turns per minute, about 9.55: 10 rad/s is roughly 95.5 rpm.
constexpr float kRpmPerRadPerSecond = 60.0f / (2.0f * Mathf::PI);
float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

// ------------------------------------------------------------------ wheel
bool PhysicsWheel::GetGroundHit(RaycastHit& hit) const {
    // When airborne, the caller's hit is left as it was.
    if (!grounded_) return false;
    hit = groundHit_;
    return true;
}

void PhysicsWheel::SetSuspension(float distance, float spring, float damper) {
    suspensionDistance_ = distance;
    suspensionSpring_ = spring;
    suspensionDamper_ = damper;
}

void PhysicsWheel::GetWorldPose(glm::vec3& position, glm::quat& rotation) const {
    const Transform& t = GetTransform();
    // The hub-to-ground distance includes the wheel's radius: a hit at 0.4 m with radius 0.3 puts
    // the wheel 0.1 m below the hub. In the air it hangs at full travel.
    float drop = grounded_ ? std::max(0.0f, groundHit_.distance - radius_) : std::max(0.0f, suspensionDistance_);
    position = t.Position() - t.Up() * drop;
    // Quaternions apply from right to left: spin about the axle first, then steering, then the
    // hub's own rotation. Swapping them would make the axle wobble with the spin.
    rotation = t.Rotation() * Rot::AngleAxis(steerAngle_, Vec::Up()) * Rot::AngleAxis(spinDegrees_, Vec::Right());
}

void PhysicsWheel::Step(float dt) {
    const Transform& t = GetTransform();
    // A wheel with its own body is just measured: its spin comes from that body, no suspension or
    // drive force is added, and it reports not grounded.
    if (Rigidbody* own = GetComponent<Rigidbody>()) {
        grounded_ = false;
        rpm_ = glm::dot(own->AngularVelocity(), t.Right()) * kRpmPerRadPerSecond;
        // One rpm is 360 / 60 = 6 degrees per second, so 120 rpm over 0.02 s turns the wheel 14.4
        // degrees.
        spinDegrees_ = Mathf::Repeat(spinDegrees_ + rpm_ * 6.0f * dt, 360.0f);
        return;
    }
    Rigidbody* rb = GetGameObject().GetComponentInParent<Rigidbody>();
    grounded_ = false;
    if (rb && !rb->IsKinematic() && radius_ > 0) {
        glm::vec3 up = t.Up(), hub = t.Position();
        float reach = std::max(0.0f, suspensionDistance_) + radius_;
        // A first-hit ray could stop at the car's own colliders, so all hits are fetched. They
        // come sorted by distance, so the first one on another body is the nearest ground.
        for (const RaycastHit& h : Physics::RaycastAll(hub, -up, reach)) {
            if (h.rigidbody == rb) continue;  // the car's own body
            groundHit_ = h;
            grounded_ = true;
            break;
        }
        if (grounded_) {
            int wheels = std::max<int>(1, int(rb->GetGameObject().GetComponentsInChildren<PhysicsWheel>().size()));
            // The part of the body's mass this wheel answers for: 1200 kg on four wheels gives 300
            // kg. It scales the grip and brake impulses so the wheels together do not overcorrect.
            float share = rb->Mass() / float(wheels);
            glm::vec3 n = groundHit_.normal;
            glm::vec3 contact = groundHit_.point;
            glm::vec3 pv = rb->PointVelocity(hub);
            float compression = reach - groundHit_.distance;
            // With reach 0.5 and a hit at 0.4, compression is 0.1 and the default spring gives 200
            // N. A hub sinking at 0.5 m/s adds 100 N of damping.
            float spring = suspensionSpring_ * compression - suspensionDamper_ * glm::dot(pv, up);
            // On a fast rebound the damper can outweigh the spring; a negative sum is dropped
            // because the ground cannot pull the car down.
            if (spring > 0) rb->AddForceAtPosition(up * spring, hub);
            glm::vec3 fwd = Rot::AngleAxis(steerAngle_, up) * t.Forward();
            // Removes the part along the ground normal, so drive and brake act along the surface
            // on a slope instead of into it.
            fwd = Vec::Normalized(fwd - glm::dot(fwd, n) * n);
            glm::vec3 side = Vec::Normalized(glm::cross(n, fwd));
            float vSide = glm::dot(pv, side);
            // An impulse of mass share times slip speed cancels the slip for that share: 2 m/s on
            // 300 kg is 600 N s at full grip. The clamp keeps a large grip setting from reversing
            // the slip.
            rb->AddForceAtPosition(-side * vSide * share * Mathf::Clamp01(sidewaysGrip_), contact, ForceMode::Impulse);
            if (motorTorque_ != 0) rb->AddForceAtPosition(fwd * (motorTorque_ / radius_), contact);
            float vFwd = glm::dot(pv, fwd);
            if (brakeTorque_ > 0 && vFwd != 0) {
                // The brake impulse is capped at the momentum left, so braking ends at rest and
                // does not drive backwards. At 300 N m, radius 0.3 and 0.02 s it could be 20 N s,
                // but 300 kg at 0.05 m/s needs just 15.
                float stop = std::min(std::fabs(vFwd) * share, brakeTorque_ / radius_ * dt);
                rb->AddForceAtPosition(-fwd * stop * Mathf::Sign(vFwd), contact, ForceMode::Impulse);
            }
            rpm_ = vFwd / (2.0f * Mathf::PI * radius_) * 60.0f;
        }
    }
    // The fade is per step, not scaled by dt: after 50 steps about 36% of the value is left. It
    // also covers a missing or kinematic body.
    if (!grounded_) rpm_ *= 0.98f;
    spinDegrees_ = Mathf::Repeat(spinDegrees_ + rpm_ * 6.0f * dt, 360.0f);
}

// ------------------------------------------------------------------ character controller
void CharacterController::Describe(ShapeDesc& d) const {
    d.kind = ShapeKind::Character;
    d.center = center_;
    d.radius = radius_;
    d.height = height_;
    d.axis = 1;
}

// The early returns leave the flags, grounded state and velocity of the previous Move in place.
int CharacterController::Move(glm::vec3 delta) {
    if (!enabled_ || !GetGameObject().ActiveInHierarchy()) {
        if (!warnedDisabled_)
            Log::Warning("CharacterController Move on " + GetGameObject().Name() +
                         ": the controller is disabled or inactive; not moved");
        warnedDisabled_ = true;
        return kCollidedNone;
    }
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y) || !std::isfinite(delta.z)) {
        Log::Error("CharacterController Move on " + GetGameObject().Name() + ": not a finite vector; not moved");
        return kCollidedNone;
    }
    physics_detail::Sync(false);
    Transform& t = GetTransform();
    glm::vec3 scale = t.LossyScale();
    float r = std::max(1e-3f, radius_ * MaxAbs(scale.x, scale.z));
    // The height is end to end and at least two radii, because Bullet's capsule takes the length
    // between the cap centres, h - 2r. Radius 0.5 and height 2 give 1; shorter settings become a
    // sphere.
    float h = std::max(2.0f * r, std::fabs(height_ * scale.y));
    btCapsuleShape capsule(r, h - 2.0f * r);
    // Scaled but not rotated, since the capsule stays upright. The same offset is subtracted again
    // when the transform is written.
    const glm::vec3 offset = center_ * scale;
    glm::vec3 pos = t.Position() + offset;
    const glm::vec3 start = pos;
    const physics_detail::ColliderNative* self = physics_detail::NativeOf(*this);
    const int layer = GetGameObject().Layer();
    // A surface is walkable when its normal's y reaches this cosine: for 45 degrees, about 0.707.
    // Comparing cosines avoids an acos per hit.
    const float cosSlope = std::cos(Mathf::Clamp(slopeLimit_, 0.0f, 90.0f) * Mathf::Deg2Rad);
    const float skin = std::max(0.0f, skinWidth_);
    int flags = kCollidedNone;
    glm::vec3 remaining = delta;
    // Each pass handles one obstacle. Four passes cover floor and wall corners; motion still left
    // after that is dropped, which bounds the work in tight spots.
    for (int iter = 0; iter < 4; ++iter) {
        float len = glm::length(remaining);
        if (len < 1e-6f) break;
        RaycastHit hit;
        float f = 1.0f;
        if (!physics_detail::SweepShape(capsule, pos, pos + remaining, self, layer, hit, f)) {
            pos += remaining;
            break;
        }
        glm::vec3 n = hit.normal;
        // Turns the normal against the motion, so the classification and slide below work with
        // either orientation.
        if (glm::dot(n, remaining) > 0) n = -n;
        // Stops a skin short of the contact, and never steps backwards if already closer. A 1 m
        // move hitting at f = 0.5 with skin 0.02 travels 0.48 m, leaving 0.52 m to slide.
        float travel = std::max(0.0f, f * len - skin);
        pos += remaining / len * travel;
        if (n.y >= cosSlope)
            flags |= kCollidedBelow;
        else if (n.y <= -0.7f)
            flags |= kCollidedAbove;
        else
            flags |= kCollidedSides;
        remaining *= 1.0f - travel / len;
        // Too steep to climb: slide as along a vertical wall.
        if (n.y > 0 && n.y < cosSlope) n = Vec::Normalized(glm::vec3(n.x, 0.0f, n.z));
        // Takes out the part heading into the surface: (1, 0, -1) against normal (0, 0, 1) becomes
        // (1, 0, 0).
        if (glm::length(n) > 0) remaining -= glm::dot(remaining, n) * n;
    }
    // Upward moves skip the probe, so a jump does not count as grounded just because the floor is
    // still close.
    if (!(flags & kCollidedBelow) && delta.y <= 0) {
        // Standing still or walking on flat ground: a short probe finds the floor under us.
        RaycastHit hit;
        float f;
        // The sweeps leave a skin-wide gap, so the probe must reach beyond it: 0.041 m at the
        // default skin. It only sets the flag and does not lower the capsule.
        glm::vec3 probe(0.0f, -(2.0f * skin + 1e-3f), 0.0f);
        if (physics_detail::SweepShape(capsule, pos, pos + probe, self, layer, hit, f) &&
            std::fabs(hit.normal.y) >= cosSlope)
            flags |= kCollidedBelow;
    }
    t.SetPosition(pos - offset);
    float dt = Time::DeltaTime();
    // Uses the distance really covered, so a blocked move reports a lower speed than asked; a zero
    // time step gives zero instead of a division by zero.
    velocity_ = dt > 0 ? (pos - start) / dt : glm::vec3(0.0f);
    flags_ = flags;
    grounded_ = (flags & kCollidedBelow) != 0;
    return flags;
}

// ------------------------------------------------------------------ shatter
namespace {
ShatterService::FragmentDecorator& Decorator() {
    static ShatterService::FragmentDecorator d;
    return d;
}
ShatterService::FragmentDecorator& DefaultDecorator() {
    static ShatterService::FragmentDecorator d;
    return d;
}
// The constant exists for its initialiser, which registers the handler once at start-up. The
// handler empties the run decorator and leaves the default one.
const bool kResetInstalled = [] {
    World::AddResetHandler([] { Decorator() = nullptr; });
    return true;
}();
constexpr int kMaxFragments = 512;

// World bounds of the solid box colliders at and below g (active ones); false when none.
bool SolidBoxBounds(const GameObject& g, glm::vec3& lo, glm::vec3& hi) {
    bool any = false;
    for (BoxCollider* box : g.GetComponentsInChildren<BoxCollider>()) {
        if (box->IsTrigger() || !box->Enabled()) continue;
        const Transform& bt = box->GetTransform();
        glm::vec3 half = box->Size() * 0.5f;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner choose the signs: 5 is binary 101 and gives (+, -, +). All
            // eight are needed because under rotation any of them can be the extreme one.
            glm::vec3 sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
            glm::vec3 p = bt.TransformPoint(box->Center() + half * sign);
            // The first corner seeds both bounds, so callers may pass uninitialised vectors. When
            // no box qualifies, lo and hi are left untouched.
            lo = any ? glm::min(lo, p) : p;
            hi = any ? glm::max(hi, p) : p;
            any = true;
        }
    }
    return any;
}
}  // namespace

void ShatterService::SetFragmentDecorator(FragmentDecorator decorator) { Decorator() = std::move(decorator); }
void ShatterService::SetDefaultFragmentDecorator(FragmentDecorator decorator) {
    DefaultDecorator() = std::move(decorator);
}

void ShatterService::ShatterRef(Ref<GameObject> object) {
    if (GameObject* g = object.Get())
        Shatter(*g);
    else
        Log::Error("ShatterService Shatter: no object given");
}

int ShatterService::Shatter(GameObject& g) {
    if (!g.ActiveInHierarchy()) return 0;
    // A negative count becomes 0: nothing is spawned, yet the object is still deactivated below.
    int count = std::clamp(fragmentCount_, 0, kMaxFragments);
    if (fragmentCount_ > kMaxFragments)
        Log::Warning("ShatterService Shatter: fragmentCount " + std::to_string(fragmentCount_) + " capped at " +
                     std::to_string(kMaxFragments));
    const Transform& t = g.GetTransform();
    glm::quat rot = t.Rotation();
    glm::quat spread = rot;  // the frame the fragments are laid out in
    glm::vec3 centre = t.Position();
    glm::vec3 extent = glm::abs(t.LossyScale());
    glm::vec3 lo, hi;
    auto* own = g.GetComponent<BoxCollider>();
    if (own && !own->IsTrigger()) {
        centre = own->WorldCenter();
        extent = glm::abs(own->Size() * t.LossyScale());
    } else if (SolidBoxBounds(g, lo, hi)) {
        // An action volume (a trigger, often reaching into the floor) is not the object's
        // body: the pieces come from its solid parts.
        centre = (lo + hi) * 0.5f;
        extent = hi - lo;
        // These bounds are along the world axes, so the grid must not be turned by the object's
        // rotation. The fragments themselves still get it.
        spread = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    } else if (own) {
        // Reached when the object's own box is a trigger and no solid box was found; the trigger
        // is then the best volume left.
        centre = own->WorldCenter();
        extent = glm::abs(own->Size() * t.LossyScale());
    } else if (auto* c = g.GetComponent<Collider>()) {
        centre = c->WorldCenter();
    }
    glm::vec3 inherit(0.0f);
    if (auto* rb = g.GetComponent<Rigidbody>()) inherit = rb->Velocity();
    float size = std::max(0.01f, fragmentSize_);
    // Edge of the smallest cube grid that holds the count: 8 pieces need 2 per side, 9 need 3 and
    // leave cells empty.
    int k = std::max(1, int(std::ceil(std::cbrt(float(count)))));
    for (int i = 0; i < count; ++i) {
        glm::vec3 cell(float(i % k), float((i / k) % k), float(i / (k * k)));
        // Cell centres as fractions of the extent around the middle: with k = 2 they lie at -0.25
        // and +0.25.
        glm::vec3 local = ((cell + 0.5f) / float(k) - 0.5f) * extent;
        glm::vec3 at = centre + spread * local;
        GameObject* f = GameObject::Create(g.Name() + " Fragment");
        f->SetLayer(g.Layer());
        f->GetTransform().SetPositionAndRotation(at, rot);
        f->AddComponent<BoxCollider>()->SetSize(glm::vec3(size));
        auto* rb = f->AddComponent<Rigidbody>();
        rb->SetMass(std::max(1e-3f, fragmentMass_));
        const FragmentDecorator& d = Decorator() ? Decorator() : DefaultDecorator();
        if (d) World::Guard(this, "FragmentDecorator", [&] { d(*f, g); });
        glm::vec3 out = Vec::Normalized(at - centre);
        // With an odd k the middle piece can sit exactly at the centre (i = 13 for k = 3) and has
        // no outward direction, so it goes up.
        if (out == glm::vec3(0.0f)) out = Vec::Up();
        if (inherit != glm::vec3(0.0f)) rb->SetVelocity(inherit);
        rb->AddForce(out * impulse_, ForceMode::Impulse);
        World::Get().Destroy(f, std::max(0.0f, lifetime_));
    }
    // Done last, so the decorator sees the source still active. A second Shatter on the same
    // object then returns 0 at the check on entry.
    g.SetActive(false);
    return count;
}

}  // namespace tw
