// Transform: position, rotation and scale of a GameObject relative to its parent.
// The hierarchy itself (parent, ordered children) lives on GameObject; Transform
// offers it too for convenience. Frame: y up, z forward, left-handed, degrees;
// Euler angles compose z, then x, then y and read back in [0, 360).
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/component.h"

namespace tw {

namespace detail {
extern uint64_t gTransformStamp;  // the last change stamp handed out
}  // namespace detail

enum class Space { World, Self };

class Transform : public Component {
    TW_TYPE(Transform, Component)

public:
    // Local values (relative to the parent).
    glm::vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        Touch();
    }
    glm::quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 e);
    glm::vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s);

    // World values.
    glm::vec3 Position() const;
    void SetPosition(glm::vec3 p);
    glm::quat Rotation() const;
    void SetRotation(glm::quat q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(glm::vec3 e);
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(glm::vec3 p, glm::quat q);

    // World axes of this transform.
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    void SetForward(glm::vec3 f);

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(glm::vec3 p) const;
    glm::vec3 InverseTransformPoint(glm::vec3 p) const;
    glm::vec3 TransformDirection(glm::vec3 d) const;  // rotation only
    glm::vec3 InverseTransformDirection(glm::vec3 d) const;
    glm::vec3 TransformVector(glm::vec3 v) const;  // rotation and scale

    void Translate(glm::vec3 delta, Space space = Space::Self);
    void Rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    void RotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    // Full 3D look-at (pitch included) with the given world up.
    void LookAt(glm::vec3 worldPoint, glm::vec3 up = {0, 1, 0});
    void LookAt(const Transform& target, glm::vec3 up = {0, 1, 0});

    // Hierarchy (delegates to GameObject).
    Transform* Parent() const;
    // keepWorld = true keeps the world pose; false keeps the local values.
    void SetParent(Transform* parent, bool keepWorld = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    // Direct path below this transform: "Child/Grandchild" (inactive ones included).
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    Transform* Root() const;
    bool IsChildOf(const Transform& other) const;  // true for itself too

    // Bumped on every write to this transform or any ancestor's; physics uses it
    // to notice transforms moved by code.
    uint64_t ChangeStamp() const;

protected:
    friend class GameObject;
    void Touch() { stamp_ = ++detail::gTransformStamp; }
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    uint64_t stamp_ = 0;
};

}  // namespace tw
