// 4x4 matrices (tw::Matrix): object transforms (TRS), view matrices from camera
// transforms, and projections. World and view space share the game's
// left-handed frame (y up, z forward); Perspective and Ortho are the ONLY place
// where that frame is converted, into OpenGL clip space (x, y, z in -1..1 after
// the divide by w, near plane at z = -1, far plane at z = +1). Nothing else in
// the engine flips an axis.
#pragma once
#include <glm/mat4x4.hpp>

#include "engine/math/quat.h"

namespace tw {

using Mat4 = glm::mat4;  // column-major, M * v with column vectors (glm)

namespace Matrix {

inline Mat4 Identity() { return Mat4{1.0f}; }

// Translate * Rotate * Scale: scales first, then rotates, then moves to pos.
Mat4 TRS(const Vec3& pos, const Quat& rot, const Vec3& scale);
Mat4 Inverse(const Mat4& m);

// m applied to the point p with the divide by w (works for projections too).
Vec3 MultiplyPoint(const Mat4& m, const Vec3& p);
// m applied to the point p, ignoring the projective row (faster; affine m only).
Vec3 MultiplyPoint3x4(const Mat4& m, const Vec3& p);
// m applied to the direction v (no translation).
Vec3 MultiplyVector(const Mat4& m, const Vec3& v);

// View matrix of a camera at eye with rotation `rotation` (it looks along its
// forward, +z): the inverse of TRS(eye, rotation, One). Maps world to view space.
Mat4 LookAtView(const Vec3& eye, const Quat& rotation);

// Perspective projection: vertical field of view in degrees, aspect = width /
// height, near and far distances (> 0) along +z of view space. A view-space point
// at z = near maps to clip depth -1, z = far to +1; clip w = view z.
Mat4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
// Orthographic projection of the view-space box [left, right] x [bottom, top] x [zNear, zFar].
Mat4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
// Orthographic projection centred on the view axis: halfHeight metres above and
// below, halfHeight * aspect left and right (a camera's "orthographic size").
Mat4 OrthoSize(float halfHeight, float aspect, float zNear, float zFar);

}  // namespace Matrix
}  // namespace tw
