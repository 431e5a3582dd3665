#include "engine/nav/geometry.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace tw {

TW_REGISTER(NavMeshBox) {
    t.Field("center", &NavMeshBox::center_);
    t.Field("size", &NavMeshBox::size_);
    t.Field("walkable", &NavMeshBox::walkable_);
}

void NavMeshBox::CollectTriangles(std::vector<glm::vec3>& verts, std::vector<int>& indices) const {
    NavGeometry::AppendBox(GetTransform().LocalToWorldMatrix(), center_, size_, verts, indices);
}

namespace NavGeometry {

void AppendBox(const glm::mat4& toWorld, glm::vec3 center, glm::vec3 size, std::vector<glm::vec3>& verts,
               std::vector<int>& indices) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    const int base = int(verts.size());
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 local = center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        verts.push_back(glm::vec3(toWorld * glm::vec4(local, 1.0f)));
    }
    // Each face as a quad wound outwards for an unmirrored box; the winding is checked
    // against the face's outward axis in world space, which flips it under mirroring.
    struct Face {
        int corner[4];
        int axis;
        float sign;
    };
    static const Face kFaces[6] = {
        {{0, 4, 6, 2}, 0, -1.0f}, {{1, 3, 7, 5}, 0, 1.0f},  // -x, +x
        {{0, 1, 5, 4}, 1, -1.0f}, {{2, 6, 7, 3}, 1, 1.0f},  // -y, +y
        {{0, 2, 3, 1}, 2, -1.0f}, {{4, 5, 7, 6}, 2, 1.0f},  // -z, +z
    };
    for (const Face& f : kFaces) {
        int q[4] = {base + f.corner[0], base + f.corner[1], base + f.corner[2], base + f.corner[3]};
        const glm::vec3 outward = f.sign * glm::vec3(toWorld[f.axis]);
        const glm::vec3 a = verts[q[0]], b = verts[q[1]], c = verts[q[2]];
        if (glm::dot(glm::cross(b - a, c - a), outward) < 0.0f) std::swap(q[1], q[3]);
        indices.insert(indices.end(), {q[0], q[1], q[2], q[0], q[2], q[3]});
    }
}

}  // namespace NavGeometry
}  // namespace tw
