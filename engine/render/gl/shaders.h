// GLSL sources of the backend's programs (bodies only; Program::Build adds the
// version header). One source per program serves GL 3.3 core and GLES 3.
#pragma once

namespace tw::RenderGl::Shaders {

// Meshes: unlit or lit by one directional light plus ambient, hard shadows from a
// shadow map, fog by eye distance.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
// Depth only, into the shadow map.
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Screen-space textured triangles in pixels (UI, immediate GUI, glyphs).
extern const char* const kUiVertex;
extern const char* const kUiFragment;
// World-space textured triangles built each frame (particles, lines, world text), fogged.
extern const char* const kSpriteVertex;
extern const char* const kSpriteFragment;
// Full-screen pass reading the camera's image: copy, dream-like ripple or drunk-like sway.
extern const char* const kPostVertex;
extern const char* const kPostFragment;

}  // namespace tw::RenderGl::Shaders
