/*
 * Registers the collider settings and describes each kind's shape, unscaled, for the 2D world to
 * build from. The Box2D fixture lives in a record kept by that world rather than in the component,
 * so the destructor has the record forgotten by id.
 */
#include "engine/physics/2d/collider2d.h"

#include "engine/core/game_object.h"
#include "engine/physics/2d/world2d_internal.h"

namespace tw {

TW_REGISTER(Collider2D) {
    t.Field("offset", &Collider2D::offset_);
    t.Field("isTrigger", &Collider2D::isTrigger_);
    t.Field("friction", &Collider2D::friction_);
    t.Field("bounciness", &Collider2D::bounciness_);
}

TW_REGISTER(BoxCollider2D) { t.Field("size", &BoxCollider2D::size_); }

TW_REGISTER(CircleCollider2D) { t.Field("radius", &CircleCollider2D::radius_); }

Collider2D::~Collider2D() { phys2d::ForgetCollider(Id()); }

Rigidbody2D* Collider2D::AttachedRigidbody() const { return GetGameObject().GetComponentInParent<Rigidbody2D>(); }

bool Collider2D::OverlapPoint(glm::vec2 point) const {
    if (!phys2d::Finite(point)) return false;
    // Brings the world up to date first, so the test sees settings changed since the last step.
    // The record is fetched afterwards and may still lack a fixture.
    phys2d::Sync();
    phys2d::ColliderRecord* r = phys2d::RecordOf(*this);
    return r && r->fixture && r->fixture->GetBody()->IsEnabled() && r->fixture->TestPoint(phys2d::ToB2(point));
}

Collider2D::Shape BoxCollider2D::LocalShape() const {
    Shape s;
    s.kind = Shape::Box;
    s.size = size_;
    return s;
}

Collider2D::Shape CircleCollider2D::LocalShape() const {
    Shape s;
    s.kind = Shape::Circle;
    s.radius = radius_;
    return s;
}

}  // namespace tw
