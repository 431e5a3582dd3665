#include "engine/math/matrix.h"

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

namespace tw::Matrix {

Mat4 TRS(const Vec3& pos, const Quat& rot, const Vec3& scale) {
    Mat4 m = glm::mat4_cast(glm::normalize(rot));
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4{pos, 1.0f};
    return m;
}

Mat4 Inverse(const Mat4& m) { return glm::inverse(m); }

Vec3 MultiplyPoint(const Mat4& m, const Vec3& p) {
    const Vec4 r = m * Vec4{p, 1.0f};
    return r.w != 0.0f ? Vec3{r} / r.w : Vec3{r};
}

Vec3 MultiplyPoint3x4(const Mat4& m, const Vec3& p) { return Vec3{m * Vec4{p, 1.0f}}; }

Vec3 MultiplyVector(const Mat4& m, const Vec3& v) { return Vec3{m * Vec4{v, 0.0f}}; }

// inverse(T * R) = R^-1 * T^-1; exact for a rigid camera transform, unlike a general inverse.
Mat4 LookAtView(const Vec3& eye, const Quat& rotation) {
    Mat4 view = glm::mat4_cast(glm::conjugate(glm::normalize(rotation)));
    view[3] = Vec4{-(Vec3{view * Vec4{eye, 0.0f}}), 1.0f};
    return view;
}

// glm's *LH_NO variants take a left-handed view space (looking along +z) to
// OpenGL's clip space with depth -1..1: the frame conversion of the whole engine.
Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    return glm::perspectiveLH_NO(fovYDegrees * Mathf::Deg2Rad, aspect, zNear, zFar);
}

Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    return glm::orthoLH_NO(left, right, bottom, top, zNear, zFar);
}

Mat4 OrthoSize(float halfHeight, float aspect, float zNear, float zFar) {
    const float halfWidth = halfHeight * aspect;
    return Ortho(-halfWidth, halfWidth, -halfHeight, halfHeight, zNear, zFar);
}

}  // namespace tw::Matrix
