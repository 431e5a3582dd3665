/*
 * Mirrors CPU meshes and textures as GL objects on demand, and supplies vertex buffers refilled
 * per batch. Both caches follow one path: Get finds or creates the entry by id, uploads when the
 * version differs and stamps the frame; FreeUnused later compares that stamp with the current
 * frame and deletes stale entries. Meshes and StreamBuffer record their vertex layouts against the
 * attribute slots that Program binds at link time, so a slot change affects both sides. The GL
 * calls need the owning context current.
 */
#include "engine/render/gl/gpu_cache.h"

#include <algorithm>

#include "engine/render/gl/program.h"
#include "engine/render/mesh.h"
#include "engine/render/texture2d.h"

namespace tw::RenderGl {

namespace {
// Interleaved vertex: position 3, normal 3, uv 2, colour 4 floats.
constexpr int kMeshFloats = 12;

// Skips GL when the entry points are not loaded, as a destructor may run without them. The ids in
// g are not reset, so the caller has to drop the entry afterwards.
void FreeMesh(GpuMesh& g) {
    if (!gl::Loaded()) return;
    gl::DeleteVertexArrays(1, &g.vao);
    gl::DeleteBuffers(1, &g.vbo);
    gl::DeleteBuffers(1, &g.ibo);
}

// Packs the separate attribute arrays into one interleaved array and joins the index lists. The GL
// names are made once and reused by later versions of the mesh.
void Upload(GpuMesh& g, const Mesh& m) {
    if (!g.vao) {
        gl::GenVertexArrays(1, &g.vao);
        gl::GenBuffers(1, &g.vbo);
        gl::GenBuffers(1, &g.ibo);
    }
    const auto& pos = m.Vertices();
    const auto& nrm = m.Normals();
    const auto& uv = m.Uv();
    const auto& col = m.Colors();
    // An attribute array counts only with one entry per vertex: given 4 positions and 3 normals,
    // the normals are ignored as a whole. The fill values below keep the 12-float layout the same
    // for every mesh.
    g.hasNormals = nrm.size() == pos.size();
    g.hasColors = col.size() == pos.size();
    const bool hasUv = uv.size() == pos.size();
    std::vector<float> v(pos.size() * kMeshFloats);
    for (size_t i = 0; i < pos.size(); ++i) {
        float* o = &v[i * kMeshFloats];
        o[0] = pos[i].x, o[1] = pos[i].y, o[2] = pos[i].z;
        const glm::vec3 n = g.hasNormals ? nrm[i] : glm::vec3(0, 1, 0);
        o[3] = n.x, o[4] = n.y, o[5] = n.z;
        const glm::vec2 t = hasUv ? uv[i] : glm::vec2(0);
        o[6] = t.x, o[7] = t.y;
        const Color c = g.hasColors ? col[i] : Color::White;
        o[8] = c.r, o[9] = c.g, o[10] = c.b, o[11] = c.a;
    }
    std::vector<uint16_t> indices;
    g.subMeshes.clear();
    // Lists of 6 and 3 indices give the ranges (0, 6) and (6, 3). The values get no vertex offset,
    // because the sub-meshes share one vertex array.
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const auto& list = m.Indices(s);
        g.subMeshes.emplace_back(int(indices.size()), int(list.size()));
        indices.insert(indices.end(), list.begin(), list.end());
    }
    // The vertex array must be bound before the index buffer, because it stores the element buffer
    // binding. Attribute pointers instead capture the GL_ARRAY_BUFFER bound when they are set.
    gl::BindVertexArray(g.vao);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)), indices.data(),
                   GL_STATIC_DRAW);
    // The stride is 48 bytes, and the float offsets 0, 3, 6 and 8 below become byte offsets 0, 12,
    // 24 and 32.
    const GLsizei stride = kMeshFloats * sizeof(float);
    auto attrib = [&](GLuint slot, int size, int offset) {
        gl::EnableVertexAttribArray(slot);
        gl::VertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride,
                                reinterpret_cast<const void*>(uintptr_t(offset * sizeof(float))));
    };
    attrib(kAttribPosition, 3, 0);
    attrib(kAttribNormal, 3, 3);
    attrib(kAttribUv, 2, 6);
    attrib(kAttribColor, 4, 8);
    // Unbinding keeps later element buffer binds from changing this mesh's vertex array.
    gl::BindVertexArray(0);
    g.version = m.Version();
}
}  // namespace

MeshCache::~MeshCache() {
    for (auto& [id, g] : meshes_) FreeMesh(g);
}

// A mesh that becomes empty returns before its entry is stamped, so its old copy ages out. The
// returned pointer survives later insertions into the map, but not FreeUnused erasing the entry.
const GpuMesh* MeshCache::Get(const Mesh& m, int64_t frame) {
    if (m.VertexCount() == 0 || m.IndexCount() == 0) return nullptr;
    GpuMesh& g = meshes_[m.Id()];
    // A new entry has version 0, so the vao test forces the first upload even for a mesh whose
    // version is 0.
    if (g.version != m.Version() || !g.vao) Upload(g, m);
    g.lastUsed = frame;
    return &g;
}

void MeshCache::FreeUnused(int64_t frame) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        // A copy last used in frame 100 stays through frame 400 and goes at 401. erase returns the
        // next iterator, so only the other branch advances.
        if (frame - it->second.lastUsed > kUnusedFramesKept) {
            FreeMesh(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

// ------------------------------------------------------------------ textures

namespace {
GLint WrapOf(TextureWrapMode w) {
    switch (w) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Repeat: break;
    }
    return GL_REPEAT;
}
}  // namespace

// white_ lives outside the map and FreeUnused does not age it, so it is deleted separately.
TextureCache::~TextureCache() {
    if (!gl::Loaded()) return;
    for (auto& [id, e] : textures_) gl::DeleteTextures(1, &e.id);
    if (white_) gl::DeleteTextures(1, &white_);
}

// A hit returns without binding, while an upload leaves the texture bound on the active unit, so
// callers cannot rely on the binding.
GLuint TextureCache::Get(const Texture2D& t, int64_t frame) {
    Entry& e = textures_[t.Id()];
    e.lastUsed = frame;
    if (e.id && e.version == t.Version()) return e.id;
    if (!e.id) gl::GenTextures(1, &e.id);
    gl::BindTexture(GL_TEXTURE_2D, e.id);
    gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Data() runs bottom row first, which is the order GL stores rows in.
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.Width(), t.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.Data().data());
    const GLint wrap = WrapOf(t.wrapMode);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    const bool point = t.filterMode == TextureFilterMode::Point;
    const bool mips = t.filterMode == TextureFilterMode::Trilinear;
    // Mip levels are built from level 0, so this has to follow each TexImage2D. Magnification
    // cannot use them, which is why trilinear still magnifies with GL_LINEAR.
    if (mips) gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                      point  ? GL_NEAREST
                      : mips ? GL_LINEAR_MIPMAP_LINEAR
                             : GL_LINEAR);
    e.version = t.Version();
    return e.id;
}

GLuint TextureCache::White() {
    if (!white_) {
        const uint8_t px[4] = {255, 255, 255, 255};
        gl::GenTextures(1, &white_);
        gl::BindTexture(GL_TEXTURE_2D, white_);
        gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        // GL's default minifying filter expects mip levels; with level 0 alone the texture would
        // be incomplete.
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

void TextureCache::FreeUnused(int64_t frame) {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (frame - it->second.lastUsed > kUnusedFramesKept) {
            gl::DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// ------------------------------------------------------------------ streaming

StreamBuffer::StreamBuffer(int positionSize, int uvSize, int colorSize) {
    // Sizes 3, 2 and 4 give a stride of 36 bytes, with attributes at bytes 0, 12 and 20.
    stride_ = GLsizei((positionSize + uvSize + colorSize) * sizeof(float));
    gl::GenVertexArrays(1, &vao_);
    gl::GenBuffers(1, &vbo_);
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    int offset = 0;
    // offset counts floats and grows only for attributes that are present, so the calls below must
    // keep the order in which vertices are packed.
    auto attrib = [&](GLuint slot, int size) {
        if (size == 0) return;
        gl::EnableVertexAttribArray(slot);
        gl::VertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride_,
                                reinterpret_cast<const void*>(uintptr_t(offset * sizeof(float))));
        offset += size;
    };
    attrib(kAttribPosition, positionSize);
    attrib(kAttribUv, uvSize);
    attrib(kAttribColor, colorSize);
    gl::BindVertexArray(0);
}

StreamBuffer::~StreamBuffer() {
    if (!gl::Loaded()) return;
    gl::DeleteVertexArrays(1, &vao_);
    gl::DeleteBuffers(1, &vbo_);
}

void StreamBuffer::Upload(const void* data, size_t bytes) {
    gl::BindVertexArray(vao_);
    gl::BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Growth at least doubles: from 1000 bytes, a batch of 1200 gives 2000 and one of 5000 gives
    // 5000. Capacity does not shrink.
    if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
    // Fresh storage every batch, so the driver need not wait for draws still reading the old.
    gl::BufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
    gl::BufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

}  // namespace tw::RenderGl
