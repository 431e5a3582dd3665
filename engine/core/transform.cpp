/*
 * Answers world-space questions by walking the parent chain kept on GameObject. The shown code
 * caches no world value, so a world read costs one step per ancestor. World setters convert their
 * input into the parent's space and end in the local setters, which take a new change stamp.
 * Reparenting and sibling moves go to the GameObject through SetParentInternal.
 */
#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/math/quat.h"

namespace tw {

TW_REGISTER(Transform) {
    t.Field("localPosition", &Transform::localPosition_);
    t.Field("localRotation", &Transform::localRotation_);
    t.Field("localScale", &Transform::localScale_);
}

namespace detail {
// Shared by all transforms. Touch increments before it assigns, so the first stamp is 1 and 0
// means never written.
uint64_t gTransformStamp = 0;
}  // namespace detail

// Takes the largest stamp from here to the root. With 5 here and 9 on the parent the result is 9;
// the next write to either gives 10 or more, so a caller only has to compare with the value it saw
// last.
uint64_t Transform::ChangeStamp() const {
    uint64_t s = 0;
    for (const Transform* t = this; t; t = t->Parent()) s = std::max(s, t->stamp_);
    return s;
}

void Transform::SetLocalRotation(glm::quat q) {
    localRotation_ = glm::normalize(q);
    Touch();
}
glm::vec3 Transform::LocalEulerAngles() const { return Rot::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(glm::vec3 e) { SetLocalRotation(Rot::Euler(e)); }
void Transform::SetLocalScale(glm::vec3 s) {
    localScale_ = s;
    Touch();
}

glm::vec3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}
void Transform::SetPosition(glm::vec3 pos) {
    const Transform* p = Parent();
    // SetLocalPosition does the write and takes the stamp.
    SetLocalPosition(p ? p->InverseTransformPoint(pos) : pos);
}
glm::quat Transform::Rotation() const {
    const Transform* p = Parent();
    // Parent first, then local. Normalizing at each level keeps rounding from building up in deep
    // chains.
    return p ? glm::normalize(p->Rotation() * localRotation_) : localRotation_;
}
void Transform::SetRotation(glm::quat q) {
    const Transform* p = Parent();
    // Solves parent * local = q for the local rotation.
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * q : q);
}
glm::vec3 Transform::EulerAngles() const { return Rot::ToEuler(Rotation()); }
void Transform::SetEulerAngles(glm::vec3 e) { SetRotation(Rot::Euler(e)); }
// Multiplies scales per axis and ignores rotations between levels, so it is exact only while the
// axes stay aligned. Parent (2,1,1) and local (3,1,1) give (6,1,1).
glm::vec3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? p->LossyScale() * localScale_ : localScale_;
}
void Transform::SetPositionAndRotation(glm::vec3 p, glm::quat q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Transform::Up() const { return Rotation() * glm::vec3(0, 1, 0); }
void Transform::SetForward(glm::vec3 f) { SetRotation(Rot::LookRotation(f)); }

glm::mat4 Transform::LocalToWorldMatrix() const {
    // Scale applies first, then rotation, then translation, the same order as in TransformPoint.
    // The two must stay in step.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                      glm::scale(glm::mat4(1.0f), localScale_);
    const Transform* p = Parent();
    return p ? p->LocalToWorldMatrix() * local : local;
}
// Needs non-zero scales along the whole chain, since a zero makes the matrix singular.
// InverseTransformPoint maps such an axis to 0 instead.
glm::mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(glm::vec3 p) const {
    glm::vec3 v = localRotation_ * (localScale_ * p) + localPosition_;
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(v) : v;
}
// Undoes TransformPoint from the root downwards: the ancestors first, then this position, rotation
// and scale. With position (1,0,0), scale 2 and no rotation, the parent-space point (5,0,0)
// becomes (2,0,0).
glm::vec3 Transform::InverseTransformPoint(glm::vec3 p) const {
    const Transform* parent = Parent();
    glm::vec3 v = parent ? parent->InverseTransformPoint(p) : p;
    v = glm::inverse(localRotation_) * (v - localPosition_);
    auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
    return {safeDiv(v.x, localScale_.x), safeDiv(v.y, localScale_.y), safeDiv(v.z, localScale_.z)};
}
glm::vec3 Transform::TransformDirection(glm::vec3 d) const { return Rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(glm::vec3 d) const { return glm::inverse(Rotation()) * d; }
glm::vec3 Transform::TransformVector(glm::vec3 v) const {
    glm::vec3 r = localRotation_ * (localScale_ * v);
    const Transform* parent = Parent();
    return parent ? parent->TransformVector(r) : r;
}

void Transform::Translate(glm::vec3 delta, Space space) {
    // A Self delta is rotated but not scaled, so its length is in world units even under a scaled
    // parent.
    SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}
void Transform::Rotate(glm::vec3 eulerDegrees, Space space) {
    glm::quat q = Rot::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes; on the left, about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}
void Transform::Rotate(glm::vec3 axis, float degrees, Space space) {
    glm::quat q = Rot::AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * Rotation());
}
void Transform::RotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    glm::quat q = Rot::AngleAxis(degrees, axis);
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}
void Transform::LookAt(glm::vec3 worldPoint, glm::vec3 up) {
    glm::vec3 dir = worldPoint - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(Rot::LookRotation(dir, up));
}
void Transform::LookAt(const Transform& target, glm::vec3 up) { LookAt(target.Position(), up); }

Transform* Transform::Parent() const {
    GameObject* p = gameObject_ ? gameObject_->Parent() : nullptr;
    return p ? &p->GetTransform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (!gameObject_) return;
    GameObject* newParent = parent ? &parent->GetGameObject() : nullptr;
    if (newParent == gameObject_->Parent()) return;
    // The world pose must be read before the move, because afterwards the same calls go through
    // the new parent.
    glm::vec3 pos = Position();
    glm::quat rot = Rotation();
    glm::vec3 scale = LossyScale();
    gameObject_->SetParentInternal(newParent, -1);
    if (gameObject_->Parent() != newParent) return;  // refused (cycle)
    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        // World scale 6 under a parent of scale 2 gives local scale 3. On an axis where the
        // parent's scale is 0, the old world scale is stored as the local one.
        glm::vec3 ps = parent ? parent->LossyScale() : glm::vec3(1.0f);
        auto safeDiv = [](float a, float b) { return b == 0.0f ? a : a / b; };
        SetLocalScale({safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)});
    }
    // With keepWorld false no local value was written, yet the world pose may have changed, so the
    // stamp has to move here.
    Touch();
}

int Transform::ChildCount() const { return gameObject_ ? int(gameObject_->Children().size()) : 0; }
Transform* Transform::GetChild(int index) const {
    if (!gameObject_ || index < 0 || index >= ChildCount()) return nullptr;
    return &gameObject_->Children()[size_t(index)]->GetTransform();
}
// Consumes one path segment per round and takes the first child with that name. It does not go
// back: if the first "A" has no "B", then "A/B" is null even when a second "A" has one. An empty
// path gives this transform.
Transform* Transform::Find(std::string_view path) const {
    const GameObject* cur = gameObject_;
    while (cur && !path.empty()) {
        auto s = path.find('/');
        std::string_view seg = path.substr(0, s);
        const GameObject* next = nullptr;
        for (auto& c : cur->Children())
            if (!c->IsPendingDestroy() && c->Name() == seg) {
                next = c.get();
                break;
            }
        cur = next;
        path = s == std::string_view::npos ? std::string_view() : path.substr(s + 1);
    }
    return cur ? &cur->GetTransform() : nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!gameObject_) return 0;
    GameObject* p = gameObject_->Parent();
    const auto* list = p ? &p->Children() : nullptr;
    if (!list) {
        // A root has no parent list, so its place is looked up among the scene's roots.
        Scene* s = gameObject_->GetScene();
        if (!s) return 0;
        list = &s->Roots();
    }
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == gameObject_) return int(i);
    return 0;
}
void Transform::SetSiblingIndex(int index) {
    if (!gameObject_) return;
    if (index < 0) index = 0;
    gameObject_->SetParentInternal(gameObject_->Parent(), index);
}
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
Transform* Transform::Root() const {
    const Transform* t = this;
    while (Transform* p = t->Parent()) t = p;
    return const_cast<Transform*>(t);
}
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->Parent())
        if (t == &other) return true;
    return false;
}

}  // namespace tw
