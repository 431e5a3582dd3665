/*
 * Passes a component's settings, velocities and forces on to its Box2D body and reads the body's
 * state back. The fields hold the values while there is no body; once a BodyRecord exists, the
 * getters for velocity and pose read the body instead. Setters store the field and then call
 * ApplySettings, which does nothing without a record, whereas velocity, force and wake calls go
 * through BodyOf, which may run a sync to make the body. After a call that can change velocity,
 * Mirror copies the body's values into both the fields and the record, which must stay equal.
 */
#include "engine/physics/2d/rigidbody2d.h"

#include "engine/core/game_object.h"
#include "engine/physics/2d/world2d_internal.h"

namespace tw {

// The numbers follow the enumerators' order in the header, so a change to one needs the same
// change in the other.
TW_REGISTER_ENUM(RigidbodyType2D, {{"Dynamic", 0}, {"Kinematic", 1}, {"Static", 2}});
TW_REGISTER_ENUM(ForceMode2D, {{"Force", 0}, {"Impulse", 1}});

// The fields are bound as plain members, not through the setters, so a value stored this way skips
// ApplySettings; PushSettings notices the difference at the next sync.
TW_REGISTER(Rigidbody2D) {
    t.Field("bodyType", &Rigidbody2D::bodyType_);
    t.Field("mass", &Rigidbody2D::mass_);
    t.Field("gravityScale", &Rigidbody2D::gravityScale_);
    t.Field("linearDrag", &Rigidbody2D::linearDrag_);
    t.Field("angularDrag", &Rigidbody2D::angularDrag_);
    t.Field("velocity", &Rigidbody2D::velocity_);
    t.Field("angularVelocity", &Rigidbody2D::angularVelocity_);
    t.Field("freezeRotation", &Rigidbody2D::freezeRotation_);
    t.Field("simulated", &Rigidbody2D::simulated_);
    t.Op("SetVelocity", &Rigidbody2D::SetVelocity);
    t.Op("SetAngularVelocity", &Rigidbody2D::SetAngularVelocity);
    t.Op("WakeUp", &Rigidbody2D::WakeUp);
}

namespace {
constexpr float kDegPerRad = 180.0f / 3.14159265358979f;

// Mirrors the body's velocity into the fields after a call changed it.
void Mirror(Rigidbody2D& rb, b2Body* b) {
    phys2d::BodyRecord* r = phys2d::RecordOf(rb);
    if (!r) return;
    // Field and record get the same value in one statement. If only the field changed,
    // PushSettings would take it for a new velocity written by a script and push it into the body.
    r->velocity = Body2DAccess::VelocityField(rb) = phys2d::ToGlm(b->GetLinearVelocity());
    r->angularVelocity = Body2DAccess::AngularVelocityField(rb) = b->GetAngularVelocity() * kDegPerRad;
}

// Returns true when the caller must stop. The warning key joins id and operation, so each body
// warns once per operation.
bool Refuse(const Rigidbody2D& rb, const char* op, bool finite) {
    if (finite) return false;
    phys2d::WarnOnce(std::to_string(rb.Id().Packed()) + op,
                     "Rigidbody2D." + std::string(op) + " on '" + rb.Name() + "': value is not finite; ignored");
    return true;
}
}  // namespace

Rigidbody2D::~Rigidbody2D() { phys2d::ForgetBody(Id()); }

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
    bodyType_ = type;
    phys2d::ApplySettings(*this);
}
// The field keeps what was passed: after SetMass(-5) Mass() reads -5, while SaneMass gives the
// body 1.
void Rigidbody2D::SetMass(float kg) {
    mass_ = kg;
    phys2d::ApplySettings(*this);
}
void Rigidbody2D::SetGravityScale(float s) {
    gravityScale_ = s;
    phys2d::ApplySettings(*this);
}
void Rigidbody2D::SetLinearDrag(float d) {
    linearDrag_ = d;
    phys2d::ApplySettings(*this);
}
void Rigidbody2D::SetAngularDrag(float d) {
    angularDrag_ = d;
    phys2d::ApplySettings(*this);
}
void Rigidbody2D::SetFreezeRotation(bool on) {
    freezeRotation_ = on;
    phys2d::ApplySettings(*this);
}
void Rigidbody2D::SetSimulated(bool on) {
    simulated_ = on;
    phys2d::ApplySettings(*this);
}

glm::vec2 Rigidbody2D::Velocity() const {
    phys2d::BodyRecord* r = phys2d::RecordOf(*this);
    return r ? phys2d::ToGlm(r->body->GetLinearVelocity()) : velocity_;
}

// The field is set before BodyOf, so a body made by that call already starts with this velocity,
// and without a body the value waits in the field. Box2D ignores velocity on static bodies; Mirror
// then puts the body's real value back into the field.
void Rigidbody2D::SetVelocity(glm::vec2 v) {
    if (Refuse(*this, "SetVelocity", phys2d::Finite(v))) return;
    velocity_ = v;
    if (b2Body* b = phys2d::BodyOf(*this)) {
        b->SetLinearVelocity(phys2d::ToB2(v));
        b->SetAwake(true);
        Mirror(*this, b);
    }
}

float Rigidbody2D::AngularVelocity() const {
    phys2d::BodyRecord* r = phys2d::RecordOf(*this);
    return r ? r->body->GetAngularVelocity() * kDegPerRad : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
    if (Refuse(*this, "SetAngularVelocity", phys2d::Finite(degreesPerSecond))) return;
    angularVelocity_ = degreesPerSecond;
    if (b2Body* b = phys2d::BodyOf(*this)) {
        b->SetAngularVelocity(degreesPerSecond / kDegPerRad);
        b->SetAwake(true);
        Mirror(*this, b);
    }
}

void Rigidbody2D::AddForce(glm::vec2 force, ForceMode2D mode) {
    if (Refuse(*this, "AddForce", phys2d::Finite(force))) return;
    b2Body* b = phys2d::BodyOf(*this);
    if (!b) return;
    if (mode == ForceMode2D::Impulse)
        b->ApplyLinearImpulseToCenter(phys2d::ToB2(force), true);
    else
        b->ApplyForceToCenter(phys2d::ToB2(force), true);
    Mirror(*this, b);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    if (Refuse(*this, "AddTorque", phys2d::Finite(torque))) return;
    b2Body* b = phys2d::BodyOf(*this);
    if (!b) return;
    if (mode == ForceMode2D::Impulse)
        b->ApplyAngularImpulse(torque, true);
    else
        b->ApplyTorque(torque, true);
    Mirror(*this, b);
}

glm::vec2 Rigidbody2D::Position() const {
    if (phys2d::BodyRecord* r = phys2d::RecordOf(*this)) return phys2d::ToGlm(r->body->GetPosition());
    return glm::vec2(GetTransform().Position());
}

float Rigidbody2D::Rotation() const {
    // The body's angle is not wrapped: after one and a half turns this reads 540, while the
    // transform's Euler angle is the fallback only when there is no record.
    if (phys2d::BodyRecord* r = phys2d::RecordOf(*this)) return r->body->GetAngle() * kDegPerRad;
    return GetTransform().EulerAngles().z;
}

bool Rigidbody2D::IsAwake() const {
    phys2d::BodyRecord* r = phys2d::RecordOf(*this);
    return r && r->body->IsEnabled() && r->body->IsAwake();
}

void Rigidbody2D::WakeUp() {
    if (b2Body* b = phys2d::BodyOf(*this)) b->SetAwake(true);
}

}  // namespace tw
