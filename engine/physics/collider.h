// Colliders: the shapes of the 3D physics world. A collider on an object with a Rigidbody,
// or below one (the nearest ancestor body wins), is part of that body; without a body it
// is static, and follows its transform when code moves it (checked each step by the
// transform's change stamp). Every setting may change at run time and takes effect at the
// next step; shapes follow the object's lossy (world) scale.
//
// Settings common to all colliders: "enabled" (bool, default true), "isTrigger" (bool:
// overlaps are reported, nothing is pushed), "center" (vec3, local offset of the shape).
// Removing, disabling or deactivating a collider ends its pairs without an exit callback.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace tw {

class Rigidbody;

namespace physics_detail {
struct ShapeDesc;
struct ColliderNative;
struct Access;
}  // namespace physics_detail

// Base of every collider; reported to OnTrigger* callbacks and in Collision records.
class Collider : public Component {
    TW_TYPE(Collider, Component)

public:
    Collider();
    ~Collider() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool on) { isTrigger_ = on; }
    glm::vec3 Center() const { return center_; }
    void SetCenter(glm::vec3 c) { center_ = c; }
    // The body this collider belongs to: the nearest Rigidbody on its object or an ancestor.
    Rigidbody* AttachedRigidbody() const;
    // World-space centre of the shape (transform position plus the rotated, scaled center).
    glm::vec3 WorldCenter() const;

    // Internal: the shape as the world should build it (lossy scale applied by the world).
    virtual void Describe(physics_detail::ShapeDesc& out) const = 0;

protected:
    bool enabled_ = true;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};

private:
    friend struct physics_detail::Access;
    physics_detail::ColliderNative* native_ = nullptr;
};

// Box of `size` metres (setting "size", default 1 x 1 x 1) around center.
class BoxCollider : public Collider {
    TW_TYPE(BoxCollider, Collider)

public:
    glm::vec3 Size() const { return size_; }
    void SetSize(glm::vec3 s) { size_ = s; }
    void Describe(physics_detail::ShapeDesc& out) const override;

private:
    glm::vec3 size_{1.0f};
};

// Sphere of "radius" metres (default 0.5); scaled by the largest scale component.
class SphereCollider : public Collider {
    TW_TYPE(SphereCollider, Collider)

public:
    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    void Describe(physics_detail::ShapeDesc& out) const override;

private:
    float radius_ = 0.5f;
};

// Capsule along a local axis: "radius" (default 0.5), "height" end to end (default 2; a
// height below 2 * radius gives a sphere), "direction" 0 = x, 1 = y (default), 2 = z.
class CapsuleCollider : public Collider {
    TW_TYPE(CapsuleCollider, Collider)

public:
    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float Height() const { return height_; }
    void SetHeight(float h) { height_ = h; }
    int Direction() const { return direction_; }
    void SetDirection(int axis) { direction_ = axis; }
    void Describe(physics_detail::ShapeDesc& out) const override;

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Triangle mesh in local coordinates (before center and scale). "convex" (default false)
// wraps the vertices in their convex hull; a non-convex mesh on a dynamic body is used as
// its hull too (logged once). "mesh" names a mesh asset read through the mesh source hook.
class MeshCollider : public Collider {
    TW_TYPE(MeshCollider, Collider)

public:
    // Reads the triangles of a mesh asset path; false when it cannot (the collider then
    // stays empty and logs). Installed by the render module.
    using MeshSource =
        std::function<bool(const std::string& path, std::vector<glm::vec3>& vertices, std::vector<uint32_t>& indices)>;
    static void SetMeshSource(MeshSource source);

    // Triangles given in code: three indices per triangle into vertices.
    void SetTriangles(std::vector<glm::vec3> vertices, std::vector<uint32_t> indices);
    const std::vector<glm::vec3>& Vertices() const { return vertices_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    bool Convex() const { return convex_; }
    void SetConvex(bool on) { convex_ = on; }
    const std::string& Mesh() const { return mesh_; }
    void SetMesh(std::string path) { mesh_ = std::move(path); }
    void Describe(physics_detail::ShapeDesc& out) const override;

private:
    void LoadFromSource() const;
    bool convex_ = false;
    std::string mesh_;
    mutable std::string loadedMesh_;
    mutable std::vector<glm::vec3> vertices_;
    mutable std::vector<uint32_t> indices_;
    mutable uint64_t version_ = 0;
};

// One contact of a Collision, in world space.
struct ContactPoint {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};   // unit, pointing from the other collider towards this one
    float separation = 0.0f;  // negative when the shapes overlap
};

// What OnCollisionEnter/Stay/Exit receive. The pointers are valid during the callback only.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    Collider* thisCollider = nullptr;    // this side's collider
    GameObject* gameObject = nullptr;    // the other side's body object, else its collider's object
    Rigidbody* rigidbody = nullptr;      // the other side's body (nullptr when static)
    std::vector<ContactPoint> contacts;  // empty in OnCollisionExit
    // This side's velocity minus the other side's, at the start of the step (m/s).
    glm::vec3 relativeVelocity{0.0f};
};

}  // namespace tw
