// Textures the renderer samples: RGBA8 pixels kept on the CPU, readable and writable
// there, shared by handle (std::shared_ptr<Texture2D>). Pixel edits reach the GPU after
// Apply(), which bumps Version(); the backend re-uploads when it sees a new version.
//
// Pixel coordinates: x to the right, y UP from the bottom row (y = 0 is the bottom, as
// texture coordinate v = 0). Data() holds rows in that order, bottom row first, which is
// what the GPU upload wants; ToTextureData() gives the top-down image that encoders use.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/texture.h"
#include "engine/math/color.h"
#include "engine/reflect/registry.h"

namespace tw {

enum class TextureWrapMode { Repeat, Clamp, Mirror };
enum class TextureFilterMode { Point, Bilinear, Trilinear };

class Texture2D {
public:
    // A width x height texture of transparent black; sizes below 1 become 1 (log line).
    Texture2D(int width, int height);
    // From a decoded (top-down) image; an empty image gives a 1 x 1 texture.
    static std::shared_ptr<Texture2D> FromTextureData(const TextureData& image, const std::string& name = "");
    // A PNG/JPEG asset: "textures/fur.png" (a path with an extension, below the search
    // folders) or "Icons/paw" (no extension: load-by-path below resources/). Cached by
    // path; nullptr with one log line when missing or not an image.
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    // Makes Load(path) give `texture` (a picture made at run time, such as a download);
    // nullptr forgets it. Gone with ClearCache like any loaded texture.
    static void SetCached(const std::string& path, std::shared_ptr<Texture2D> texture);
    // Forgets the cached textures (World::Reset does it too).
    static void ClearCache();
    // Drops the cached textures that nothing else holds; how many went.
    static int UnloadUnused();
    // Shared white 1 x 1 texture: what an untextured material samples.
    static std::shared_ptr<Texture2D> White();

    uint64_t Id() const { return id_; }            // unique, never reused: the backend's cache key
    uint64_t Version() const { return version_; }  // bumped by Apply and Resize
    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // The asset path it was loaded from ("" when made at run time).
    const std::string& Source() const { return source_; }

    // Single pixels; reads outside the texture clamp to the edge, writes outside are ignored.
    Color GetPixel(int x, int y) const;
    Color32 GetPixel32(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    void SetPixel32(int x, int y, Color32 c);
    // Sampling at texture coordinates u, v in 0..1 with the wrap mode (bilinear).
    Color GetPixelBilinear(float u, float v) const;
    // Whole texture, row by row from the bottom.
    std::vector<Color> GetPixels() const;
    std::vector<Color32> GetPixels32() const;
    // Block of w x h pixels at (x, y); an empty list when the block is not inside the texture.
    std::vector<Color> GetPixels(int x, int y, int w, int h) const;
    // Whole texture; refused (log line, false) unless pixels.size() == Width() * Height().
    bool SetPixels(const std::vector<Color>& pixels);
    bool SetPixels32(const std::vector<Color32>& pixels);
    // Block copy; refused (log line, false) when the block leaves the texture or the
    // list is not w * h long.
    bool SetPixels(int x, int y, int w, int h, const std::vector<Color>& pixels);
    // Every pixel to one colour.
    void Fill(Color c);
    // Makes pending pixel edits visible to the renderer.
    void Apply() { ++version_; }
    // New size, pixels cleared to transparent black; bumps the version.
    bool Resize(int width, int height);

    // Raw RGBA8 bytes, bottom row first (4 * Width() * Height()).
    const std::vector<uint8_t>& Data() const { return pixels_; }
    // Top-down copy for PNG/JPEG encoding and captures.
    TextureData ToTextureData() const;

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    TextureFilterMode filterMode = TextureFilterMode::Bilinear;

private:
    size_t Offset(int x, int y) const { return (size_t(y) * size_t(width_) + size_t(x)) * 4; }
    uint64_t id_;
    uint64_t version_ = 1;
    int width_ = 1;
    int height_ = 1;
    std::string name_;
    std::string source_;
    std::vector<uint8_t> pixels_;
};

using TexturePtr = std::shared_ptr<Texture2D>;

// Scene and material settings that name a texture by asset path (see Texture2D::Load);
// a path that does not load is an error.
template <>
struct FieldTraits<TexturePtr> {
    static constexpr const char* kName = "texture";
    static bool FromJson(const Json& j, TexturePtr& v, ResolveContext*, std::string& e);
    static Json ToJson(const TexturePtr& v);
    static void Remap(TexturePtr&, const RemapFn&) {}
};

}  // namespace tw
