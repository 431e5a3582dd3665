/*
 * Keeps RGBA pixels in CPU memory, four bytes each with the bottom row first, and loads, samples,
 * edits and converts them. Load decodes a file or resource, has FromTextureData flip its rows, and
 * stores the result in a cache keyed by path, which SetCached, UnloadUnused and ClearCache also
 * work on. Colours are stored as 8-bit channels, so a Color read back may differ slightly from the
 * one written. Single-pixel reads clamp their coordinates and single-pixel writes outside are
 * ignored, whereas block calls refuse the whole block and log.
 */
#include "engine/render/texture2d.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/asset_setting.h"

namespace tw {

namespace {
// Each constructor call takes the next number, starting from 1.
uint64_t gNextTextureId = 1;

std::map<std::string, TexturePtr>& Cache() {
    static std::map<std::string, TexturePtr> c;  // failures cached as nullptr
    return c;
}
const bool kResetInstalled = [] {
    World::AddResetHandler([] { Texture2D::ClearCache(); });
    return true;
}();

Color ToColor(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

// Maps a texel index into 0..n-1; n must be at least 1, which the constructor and Resize ensure.
// With n = 4, index -1 becomes 0 under Clamp, 3 under Repeat and 0 under Mirror; index 5 becomes
// 3, 1 and 2.
int Wrap(int i, int n, TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp: return std::clamp(i, 0, n - 1);
        // In C++ the remainder takes the sign of the dividend, so n is added and a second
        // remainder taken to bring negative indices into range.
        case TextureWrapMode::Repeat: return ((i % n) + n) % n;
        case TextureWrapMode::Mirror: {
            const int period = 2 * n;
            int m = ((i % period) + period) % period;
            // The edge texel appears twice at a fold: with n = 4 the sequence runs 0 1 2 3 3 2 1
            // 0.
            return m < n ? m : period - 1 - m;
        }
    }
    return 0;
}
}  // namespace

Texture2D::Texture2D(int width, int height) : id_(gNextTextureId++) {
    if (width < 1 || height < 1) {
        Log::Error("Texture2D: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not positive; using 1 x 1");
        width = std::max(1, width);
        height = std::max(1, height);
    }
    width_ = width;
    height_ = height;
    // A new texture is transparent black. The sides are widened before multiplying so that a large
    // size does not overflow int.
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
}

std::shared_ptr<Texture2D> Texture2D::FromTextureData(const TextureData& image, const std::string& name) {
    // A buffer shorter than the stated size would make the row copies below read past its end.
    // Such an image gives a named 1 x 1 transparent texture, not null.
    if (image.Empty() || image.pixels.size() < size_t(image.width) * size_t(image.height) * 4) {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->name_ = name;
        return t;
    }
    auto t = std::make_shared<Texture2D>(image.width, image.height);
    t->name_ = name;
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)  // top-down rows into bottom-up ones
        std::copy_n(image.pixels.begin() + std::ptrdiff_t(size_t(image.height - 1 - y) * row), row,
                    t->pixels_.begin() + std::ptrdiff_t(size_t(y) * row));
    return t;
}

void Texture2D::SetCached(const std::string& path, std::shared_ptr<Texture2D> texture) {
    // Null removes the entry instead of being stored, because a stored null means a remembered
    // failure that Load would return without trying again.
    if (texture)
        Cache()[path] = std::move(texture);
    else
        Cache().erase(path);
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    auto& cache = Cache();
    // A null entry is a hit too, so a path that failed is not searched for or logged again until
    // its entry is replaced or removed.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    TextureData image;
    // The search for a dot starts at the last slash, so "v1.2/rock" has no extension and
    // "v1.2/rock.png" has one. Paths with an extension are looked up as files, the others through
    // Resources.
    const bool hasExtension = path.find('.', path.rfind('/') == std::string::npos ? 0 : path.rfind('/')) !=
                              std::string::npos;
    if (hasExtension) {
        if (auto file = Assets::FindFile(path)) {
            if (auto bytes = Assets::ReadFile(*file))
                image = Textures::Decode(*bytes, Assets::DisplayName(*file));
            else
                Log::Error("Texture2D.Load: cannot read " + Assets::DisplayName(*file));
        } else {
            Log::Error("Texture2D.Load: no texture file '" + path + "' along the asset search path");
        }
    } else {
        image = Resources::LoadTexture(path);  // logs on failure itself
    }
    TexturePtr t;
    // A failed lookup or read leaves the image empty and ends as null. Calling FromTextureData
    // with it would hide the failure behind a 1 x 1 texture.
    if (!image.Empty()) {
        t = FromTextureData(image, path);
        t->source_ = path;
    }
    cache[path] = t;
    return t;
}

// Only the cache's own references go. A texture still held elsewhere lives on, and the next Load
// of its path creates a second object.
void Texture2D::ClearCache() { Cache().clear(); }

int Texture2D::UnloadUnused() {
    int dropped = 0;
    for (auto it = Cache().begin(); it != Cache().end();) {
        // A use count of 1 means that only the cache holds the texture. Null entries are kept, so
        // failed paths stay remembered. The iterator moves inside the branches because erase
        // already returns the next one.
        if (it->second && it->second.use_count() == 1) {
            it = Cache().erase(it);
            ++dropped;
        } else {
            ++it;
        }
    }
    return dropped;
}

std::shared_ptr<Texture2D> Texture2D::White() {
    // Built on first use and held outside the cache, so clearing or unloading does not affect it.
    // Callers share this one object, and painting on it changes it for all of them.
    static TexturePtr white = [] {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->SetPixel32(0, 0, Color32{255, 255, 255, 255});
        t->name_ = "White";
        return t;
    }();
    return white;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[Offset(x, y)];
    return {p[0], p[1], p[2], p[3]};
}

Color Texture2D::GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }

void Texture2D::SetPixel32(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[Offset(x, y)];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Texture2D::SetPixel(int x, int y, Color c) { SetPixel32(x, y, c.ToColor32()); }

Color Texture2D::GetPixelBilinear(float u, float v) const {
    // Texel centres lie at half positions, hence the -0.5. On a texture 4 wide, u = 0.5 gives fx =
    // 1.5, so x0 = 1 and tx = 0.5, and texels 1 and 2 mix equally.
    const float fx = u * float(width_) - 0.5f, fy = v * float(height_) - 0.5f;
    // A plain cast would round towards zero: u = 0 gives fx = -0.5, and x0 = 0 with tx = -0.5
    // would extrapolate instead of blending texels -1 and 0.
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const float tx = fx - float(x0), ty = fy - float(y0);
    // Indices are wrapped before GetPixel sees them, so the wrap mode, not its clamping, decides
    // what lies beyond an edge.
    auto at = [&](int x, int y) { return GetPixel(Wrap(x, width_, wrapMode), Wrap(y, height_, wrapMode)); };
    const Color bottom = Color::LerpUnclamped(at(x0, y0), at(x0 + 1, y0), tx);
    const Color top = Color::LerpUnclamped(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::LerpUnclamped(bottom, top, ty);
}

std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, width_, height_); }

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out(size_t(width_) * size_t(height_));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {pixels_[i * 4], pixels_[i * 4 + 1], pixels_[i * 4 + 2], pixels_[i * 4 + 3]};
    return out;
}

std::vector<Color> Texture2D::GetPixels(int x, int y, int w, int h) const {
    // A block of zero width or height within the bounds passes and yields an empty list without a
    // log line.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_) {
        Log::Error("Texture2D.GetPixels: block " + std::to_string(w) + " x " + std::to_string(h) + " at " +
                   std::to_string(x) + ", " + std::to_string(y) + " leaves the " + std::to_string(width_) + " x " +
                   std::to_string(height_) + " texture '" + name_ + "'");
        return {};
    }
    std::vector<Color> out;
    out.reserve(size_t(w) * size_t(h));
    // Rows run upwards from the block's lower left corner, the order in which SetPixels takes them
    // back.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) out.push_back(GetPixel(x + i, y + j));
    return out;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) { return SetPixels(0, 0, width_, height_, pixels); }

bool Texture2D::SetPixels32(const std::vector<Color32>& pixels) {
    if (pixels.size() != size_t(width_) * size_t(height_)) {
        Log::Error("Texture2D.SetPixels32: " + std::to_string(pixels.size()) + " pixels for the " +
                   std::to_string(width_) + " x " + std::to_string(height_) + " texture '" + name_ + "' (ignored)");
        return false;
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels_[i * 4] = pixels[i].r;
        pixels_[i * 4 + 1] = pixels[i].g;
        pixels_[i * 4 + 2] = pixels[i].b;
        pixels_[i * 4 + 3] = pixels[i].a;
    }
    return true;
}

bool Texture2D::SetPixels(int x, int y, int w, int h, const std::vector<Color>& pixels) {
    // Bounds and pixel count are checked before the first write, so a refused call leaves the
    // texture unchanged.
    if (x < 0 || y < 0 || w < 0 || h < 0 || x + w > width_ || y + h > height_ ||
        pixels.size() != size_t(w) * size_t(h)) {
        Log::Error("Texture2D.SetPixels: block " + std::to_string(w) + " x " + std::to_string(h) + " at " +
                   std::to_string(x) + ", " + std::to_string(y) + " with " + std::to_string(pixels.size()) +
                   " pixels does not fit the " + std::to_string(width_) + " x " + std::to_string(height_) +
                   " texture '" + name_ + "' (ignored)");
        return false;
    }
    // Block pixel (i, j) is element j * w + i: in a block 3 wide, (1, 2) is element 7.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) SetPixel(x + i, y + j, pixels[size_t(j) * size_t(w) + size_t(i)]);
    return true;
}

void Texture2D::Fill(Color c) {
    const Color32 b = c.ToColor32();
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        pixels_[i] = b.r;
        pixels_[i + 1] = b.g;
        pixels_[i + 2] = b.b;
        pixels_[i + 3] = b.a;
    }
}

bool Texture2D::Resize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::Error("Texture2D.Resize: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not positive (ignored)");
        return false;
    }
    width_ = width;
    height_ = height;
    // The old contents are discarded, not scaled. Resize raises version_ itself, which the pixel
    // setters and Fill do not.
    pixels_.assign(size_t(width) * size_t(height) * 4, 0);
    ++version_;
    return true;
}

TextureData Texture2D::ToTextureData() const {
    TextureData out;
    out.width = width_;
    out.height = height_;
    out.pixels.resize(pixels_.size());
    const size_t row = size_t(width_) * 4;
    // The same row flip as in FromTextureData, so an image taken through both comes back with its
    // rows in their first order.
    for (int y = 0; y < height_; ++y)
        std::copy_n(pixels_.begin() + std::ptrdiff_t(size_t(y) * row), row,
                    out.pixels.begin() + std::ptrdiff_t(size_t(height_ - 1 - y) * row));
    return out;
}

bool FieldTraits<TexturePtr>::FromJson(const Json& j, TexturePtr& v, ResolveContext*, std::string& e) {
    return renderdetail::AssetSettingFromJson(j, v, e, "expected a texture asset path", "texture", "does not load",
                                              [](const std::string& path) { return Texture2D::Load(path); });
}

// A texture is saved as its Source() string, not its pixels, so edits made at run time are not
// written.
Json FieldTraits<TexturePtr>::ToJson(const TexturePtr& v) { return v ? Json(v->Source()) : Json(nullptr); }

}  // namespace tw
