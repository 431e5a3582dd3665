// GPU copies of meshes and textures, keyed by the render model's never-reused ids and
// refreshed when the model's version moves; copies nobody drew for a while are freed,
// which is how meshes and textures of unloaded scenes leave the GPU. Also the streaming
// vertex buffers that UI, particles, lines and world text are drawn from each frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/gl/gl_api.h"

namespace tw {
class Mesh;
class Texture2D;
}  // namespace tw

namespace tw::RenderGl {

// Frames a GPU copy survives without being drawn.
inline constexpr int64_t kUnusedFramesKept = 300;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    bool hasNormals = false;
    bool hasColors = false;
    // Per sub-mesh: first index (in indices, not bytes) and index count.
    std::vector<std::pair<int, int>> subMeshes;
    int64_t lastUsed = 0;
};

class MeshCache {
public:
    ~MeshCache();
    // The uploaded copy of `m`, re-uploaded when its version changed; nullptr for an empty mesh.
    const GpuMesh* Get(const Mesh& m, int64_t frame);
    // Frees the copies not drawn in the last kUnusedFramesKept frames.
    void FreeUnused(int64_t frame);
    size_t Size() const { return meshes_.size(); }  // copies held

private:
    std::unordered_map<uint64_t, GpuMesh> meshes_;
};

class TextureCache {
public:
    ~TextureCache();
    // The uploaded copy of `t` (re-uploaded on a new version), with its wrap and filter modes.
    GLuint Get(const Texture2D& t, int64_t frame);
    // A 1 x 1 white texture (untextured materials, plain UI rectangles).
    GLuint White();
    // Frees the copies not drawn in the last kUnusedFramesKept frames.
    void FreeUnused(int64_t frame);

private:
    struct Entry {
        GLuint id = 0;
        uint64_t version = 0;
        int64_t lastUsed = 0;
    };
    std::unordered_map<uint64_t, Entry> textures_;
    GLuint white_ = 0;
};

// A vertex buffer refilled for every batch. Layout: floats, attributes in Attrib order
// with the component counts given (0 = attribute absent).
class StreamBuffer {
public:
    StreamBuffer(int positionSize, int uvSize, int colorSize);
    ~StreamBuffer();
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    // Uploads `bytes` of vertices and leaves the vertex array bound.
    void Upload(const void* data, size_t bytes);
    GLsizei Stride() const { return stride_; }

private:
    GLuint vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;
    GLsizei stride_ = 0;
};

}  // namespace tw::RenderGl
