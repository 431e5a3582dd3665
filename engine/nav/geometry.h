// Navigation geometry: what a walkable-surface bake reads. Besides colliders (read
// through the type registry), any component can offer triangles by implementing
// NavGeometrySource; NavMeshBox is a ready-made box for scenes and tests.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace tw {

// Triangles a component adds to every NavMeshSurface bake that counts its object.
class NavGeometrySource {
public:
    virtual ~NavGeometrySource() = default;
    // Appends world-space vertices and triangles (three indices each, counted from the
    // start of verts). A face can be walked on when cross(b - a, c - a) points up and
    // it is no steeper than the surface's maxSlope.
    virtual void CollectTriangles(std::vector<glm::vec3>& verts, std::vector<int>& indices) const = 0;
    // False for obstacles: their triangles block the surface below and beside them but
    // are never walked on themselves.
    virtual bool IsNavWalkable() const { return true; }
};

// A box in its object's space (moved, turned and scaled with it) for the bake: a floor
// or platform when walkable, furniture or a wall to walk around when not.
//
// Settings: center (vec3, object space, default 0), size (vec3, default 1 1 1; negative
// extents count as positive), walkable (bool, default true: its top can be walked on).
class NavMeshBox : public Component, public NavGeometrySource {
    TW_TYPE(NavMeshBox, Component)

public:
    void CollectTriangles(std::vector<glm::vec3>& verts, std::vector<int>& indices) const override;
    bool IsNavWalkable() const override { return walkable_; }

    glm::vec3 Center() const { return center_; }
    void SetCenter(glm::vec3 c) { center_ = c; }
    glm::vec3 Size() const { return size_; }
    void SetSize(glm::vec3 s) { size_ = s; }
    void SetWalkable(bool on) { walkable_ = on; }

private:
    glm::vec3 center_{0.0f};
    glm::vec3 size_{1.0f};
    bool walkable_ = true;
};

namespace NavGeometry {
// Appends the 12 triangles of the box (center, size in the space of `toWorld`), every
// face wound outwards, so its top is walkable whatever mirroring toWorld holds.
void AppendBox(const glm::mat4& toWorld, glm::vec3 center, glm::vec3 size, std::vector<glm::vec3>& verts,
               std::vector<int>& indices);
}  // namespace NavGeometry

}  // namespace tw
