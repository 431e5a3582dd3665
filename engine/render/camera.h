// Cameras: where the world is seen from and how it lands on the screen. Cameras draw
// in order of depth (lower first), each into its viewport rectangle, showing only the
// layers in its culling mask. Screen points are pixels with the origin at the
// bottom-left of the screen; z of a screen point is the distance in metres along the
// camera's forward axis.
#pragma once
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace tw {

class PostEffect;

// What a camera does to its viewport before drawing. Skybox clears to the background
// colour too (there is no sky box); Depth keeps the colour of cameras drawn earlier.
enum class CameraClearFlags { Skybox, Color, Depth, Nothing };

// Settings: orthographic (bool, default false), fieldOfView (vertical degrees, 60),
// orthographicSize (half height in metres, 5), nearClipPlane (0.3), farClipPlane (1000),
// clearFlags (CameraClearFlags, Skybox), backgroundColor (colour, dark blue-grey),
// depth (float, draw order, 0), rect (vec4 normalised viewport [x, y, w, h] from the
// bottom-left, [0, 0, 1, 1]), cullingMask (int layer bit mask, -1 = every layer),
// enabled. Tag the object "MainCamera" to make it Camera::Main().
class Camera : public Behaviour {
    TW_TYPE(Camera, Behaviour)

public:
    bool IsScript() const override { return false; }

    // The first enabled camera on an active object tagged "MainCamera" (scene order);
    // nullptr when none.
    static Camera* Main();
    // Every enabled camera on an active object, by depth (ties in scene order).
    static std::vector<Camera*> AllByDepth();

    bool Orthographic() const { return orthographic_; }
    void SetOrthographic(bool on) { orthographic_ = on; }
    float FieldOfView() const { return fieldOfView_; }
    void SetFieldOfView(float degrees) { fieldOfView_ = degrees; }
    float OrthographicSize() const { return orthographicSize_; }
    void SetOrthographicSize(float halfHeight) { orthographicSize_ = halfHeight; }
    float NearClipPlane() const { return near_; }
    void SetNearClipPlane(float m) { near_ = m; }
    float FarClipPlane() const { return far_; }
    void SetFarClipPlane(float m) { far_ = m; }
    CameraClearFlags ClearFlags() const { return clearFlags_; }
    void SetClearFlags(CameraClearFlags f) { clearFlags_ = f; }
    Color BackgroundColor() const { return backgroundColor_; }
    void SetBackgroundColor(Color c) { backgroundColor_ = c; }
    float Depth() const { return depth_; }
    void SetDepth(float d) { depth_ = d; }
    // Normalised viewport [x, y, w, h]; values are clamped to the screen when used.
    glm::vec4 Rect() const { return rect_; }
    void SetRect(glm::vec4 r) { rect_ = r; }
    uint32_t CullingMask() const { return cullingMask_; }
    void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
    // Does the culling mask include layer (0..31)?
    bool SeesLayer(int layer) const;

    // The viewport in pixels [x, y, w, h] on a screen of the given size (or Render::ScreenSize()).
    glm::vec4 PixelRect(glm::vec2 screenSize) const;
    glm::vec4 PixelRect() const;
    // Sets the viewport from pixels [x, y, w, h] on a screen of the given size (or
    // Render::ScreenSize()); a screen without area leaves the rectangle as it is.
    void SetPixelRect(glm::vec4 pixels, glm::vec2 screenSize);
    void SetPixelRect(glm::vec4 pixels);
    float Aspect(glm::vec2 screenSize) const;  // viewport width / height
    float Aspect() const;

    glm::mat4 ViewMatrix() const;                            // world -> view
    glm::mat4 ProjectionMatrix(glm::vec2 screenSize) const;  // view -> clip (OpenGL)
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjection(glm::vec2 screenSize) const;

    // A ray through a screen point (pixels, bottom-left origin), starting on the near
    // plane; dir is a unit vector (the forward axis for an orthographic camera).
    void ScreenPointToRay(glm::vec2 screenPoint, glm::vec3& origin, glm::vec3& dir, glm::vec2 screenSize) const;
    void ScreenPointToRay(glm::vec2 screenPoint, glm::vec3& origin, glm::vec3& dir) const;
    // World point -> (pixel x, pixel y, metres in front of the camera).
    glm::vec3 WorldToScreenPoint(glm::vec3 world, glm::vec2 screenSize) const;
    glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
    // (pixel x, pixel y, metres in front) -> world point.
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen, glm::vec2 screenSize) const;
    glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;
    // World point -> viewport (0..1 over the camera's rectangle, metres in front).
    glm::vec3 WorldToViewportPoint(glm::vec3 world, glm::vec2 screenSize) const;
    glm::vec3 WorldToViewportPoint(glm::vec3 world) const;

    // The post effects on this camera's object that are enabled, in component order.
    std::vector<PostEffect*> ActiveEffects() const;

private:
    bool orthographic_ = false;
    float fieldOfView_ = 60.0f;
    float orthographicSize_ = 5.0f;
    float near_ = 0.3f;
    float far_ = 1000.0f;
    CameraClearFlags clearFlags_ = CameraClearFlags::Skybox;
    Color backgroundColor_{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    float depth_ = 0.0f;
    glm::vec4 rect_{0.0f, 0.0f, 1.0f, 1.0f};
    uint32_t cullingMask_ = 0xffffffffu;
};

}  // namespace tw
