// 2D colliders: the shapes of the 2D world. A collider joins the nearest Rigidbody2D on
// its object or an ancestor; without one it is static where its object is. Its size
// follows the object's world scale (x, y; a circle takes the larger of the two).
// Settings may change at run time: the shape is rebuilt at the next step (or query),
// and contacts that still touch afterwards carry on without a new enter.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace tw {

class Rigidbody2D;

class Collider2D : public Component {
    TW_TYPE(Collider2D, Component)

public:
    ~Collider2D() override;

    // Centre of the shape in the object's local x-y plane, before scale.
    glm::vec2 Offset() const { return offset_; }
    void SetOffset(glm::vec2 o) { offset_ = o; }
    // A trigger reports overlaps (OnTriggerEnter2D/Stay2D/Exit2D) and never pushes.
    bool IsTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool on) { isTrigger_ = on; }
    // Coulomb friction, 0 and up; a contact uses the square root of the two products.
    float Friction() const { return friction_; }
    void SetFriction(float f) { friction_ = f; }
    // Restitution 0 (no bounce) to 1 (full bounce); a contact uses the larger of the two.
    float Bounciness() const { return bounciness_; }
    void SetBounciness(float b) { bounciness_ = b; }

    // The Rigidbody2D this collider moves with (nearest on this object or an ancestor),
    // nullptr when it is static.
    Rigidbody2D* AttachedRigidbody() const;
    // Whether the world point (x, y) lies inside the shape as the world has it now.
    bool OverlapPoint(glm::vec2 point) const;

    // The shape in the object's local plane, unscaled; colliders read it when they build.
    struct Shape {
        enum Kind { Box, Circle } kind = Box;
        glm::vec2 size{1.0f};  // box: full width and height
        float radius = 0.5f;   // circle
    };
    virtual Shape LocalShape() const = 0;

protected:
    Collider2D() = default;
    glm::vec2 offset_{0.0f};
    bool isTrigger_ = false;
    float friction_ = 0.4f;
    float bounciness_ = 0.0f;
};

// An axis-aligned box in the object's plane (turning with the object).
class BoxCollider2D : public Collider2D {
    TW_TYPE(BoxCollider2D, Collider2D)

public:
    // Full width and height in local units; non-positive sizes log and use a tiny box.
    glm::vec2 Size() const { return size_; }
    void SetSize(glm::vec2 s) { size_ = s; }
    Shape LocalShape() const override;

private:
    glm::vec2 size_{1.0f};
};

class CircleCollider2D : public Collider2D {
    TW_TYPE(CircleCollider2D, Collider2D)

public:
    // Radius in local units; a non-positive radius logs and uses a tiny circle.
    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    Shape LocalShape() const override;

private:
    float radius_ = 0.5f;
};

}  // namespace tw
