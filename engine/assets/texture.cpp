/*
 * Turns PNG and JPEG bytes into tightly packed RGBA8 pixels and back again, going through SDL
 * surfaces. Loading finds and reads an asset file, then hands its bytes to the decoder; both
 * encoders share one template that wraps the pixels in a surface, and differ in the save call they
 * pass to it. Failures are logged here and come back as an empty texture or an empty string, so
 * callers have to test the result. No state is kept between calls.
 */
#include "engine/assets/texture.h"

#include <SDL_image.h>

#include <cstring>
#include <limits>

#include "engine/assets/assets.h"
#include "engine/core/log.h"

namespace tw {

Color32 TextureData::PixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color32{0, 0, 0, 0};
    // Widened before multiplying so the offset is not computed in int. In an image 4 wide, x = 2,
    // y = 1 gives (4 + 2) * 4 = byte 24.
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    // The size fields are public and can disagree with the pixel vector, so the index is checked
    // against its real length too.
    if (i + 3 >= pixels.size()) return Color32{0, 0, 0, 0};
    return Color32{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

namespace Textures {
namespace {

// Caps what a hostile header can make us allocate (16k x 16k).
constexpr int kMaxSide = 16384;

SDL_Surface* WrapPixels(const TextureData& t) {
    if (t.Empty() || t.width > kMaxSide || t.height > kMaxSide ||
        t.pixels.size() != size_t(t.width) * size_t(t.height) * 4)
        return nullptr;
    // The surface borrows the texture's pixels: the texture must outlive it, and SDL_FreeSurface
    // does not free them. The cast is there because SDL takes a mutable pointer.
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(t.pixels.data()), t.width, t.height, 32, t.width * 4,
                                              SDL_PIXELFORMAT_RGBA32);
}

// SDL has no growable memory stream; encoders write into a temporary buffer sized
// for the worst case of an uncompressed image plus headers.
// "Textures <what>: <why>" built by appending (g++ 12 warns falsely about operator+ here).
void EncodeError(const char* what, const char* why) {
    std::string line = "Textures ";
    line += what;
    line += ": ";
    line += why;
    Log::Error(line);
}

template <class Save>
std::string Encode(const TextureData& t, const char* what, Save save) {
    SDL_Surface* s = WrapPixels(t);
    if (!s) {
        EncodeError(what, "the texture is empty or its pixel count is wrong");
        return "";
    }
    // A 256 x 256 texture gets 524288 + 65536 = 589824 bytes. At 16384 x 16384 the sum passes the
    // int that SDL takes, so the length given to the stream is capped.
    std::string buffer(size_t(t.width) * size_t(t.height) * 4 * 2 + 65536, '\0');
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(std::min<size_t>(buffer.size(), std::numeric_limits<int>::max())));
    std::string out;
    bool ok = rw && save(s, rw) == 0;
    if (ok) {
        // The stream position is the encoded length, so it has to be read before the stream is
        // closed.
        Sint64 written = SDL_RWtell(rw);
        ok = written > 0;
        if (ok) out.assign(buffer.data(), size_t(written));
    }
    if (rw) SDL_RWclose(rw);
    SDL_FreeSurface(s);
    if (!ok) EncodeError(what, SDL_GetError());
    return out;
}

// The JPEG decoder pads a cut-short file with grey instead of failing. Scan data
// never holds FF D9 (FF is always stuffed there), so an end marker after the first
// start-of-scan tells a whole file from a truncated one.
bool JpegHasEnd(std::string_view b) {
    auto sos = b.find("\xFF\xDA");
    return sos != std::string_view::npos && b.find("\xFF\xD9", sos + 2) != std::string_view::npos;
}

}  // namespace

TextureData Decode(std::string_view bytes, const std::string& name) {
    TextureData out;
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max())) {
        Log::Error("Textures Decode: " + name + " is empty or too large");
        return out;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!rw) {
        Log::Error("Textures Decode: " + name + ": " + SDL_GetError());
        return out;
    }
    // Both probes put the stream back where it was, so they can run in turn ahead of the load.
    if (!IMG_isPNG(rw) && !IMG_isJPG(rw)) {
        SDL_RWclose(rw);
        Log::Error("Textures Decode: " + name + " is not a PNG or JPEG image");
        return out;
    }
    if (IMG_isJPG(rw) && !JpegHasEnd(bytes)) {
        SDL_RWclose(rw);
        Log::Error("Textures Decode: " + name + " is damaged: the JPEG data ends early");
        return out;
    }
    // The 1 hands the stream over to SDL_image, which closes it on failure as well; the earlier
    // exits close it themselves.
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (!loaded) {
        Log::Error("Textures Decode: " + name + " is damaged: " + IMG_GetError());
        return out;
    }
    // A side over the limit leaves this null and so shares the failure path of a failed
    // conversion; the loaded surface is freed either way.
    SDL_Surface* rgba = loaded->w > kMaxSide || loaded->h > kMaxSide
                            ? nullptr
                            : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        Log::Error("Textures Decode: " + name + " cannot be converted to RGBA (too large or unsupported)");
        return out;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    // Copied row by row because SDL may pad rows: pitch can exceed width * 4, while the output has
    // no gaps, as WrapPixels requires.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * size_t(out.width) * 4, src + size_t(y) * size_t(rgba->pitch),
                    size_t(out.width) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return out;
}

TextureData LoadAsset(const std::string& relPath) {
    auto file = Assets::FindFile(relPath);
    if (!file) {
        Log::Error("Textures LoadAsset: " + relPath + " is in no asset folder");
        return {};
    }
    auto bytes = Assets::ReadFile(*file);
    if (!bytes) {
        Log::Error("Textures LoadAsset: " + Assets::DisplayName(*file) + " cannot be read");
        return {};
    }
    return Decode(*bytes, Assets::DisplayName(*file));
}

std::string EncodePng(const TextureData& texture) {
    // The 0 keeps the stream open, since Encode still reads its position and closes it.
    return Encode(texture, "EncodePng", [](SDL_Surface* s, SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
}

std::string EncodeJpg(const TextureData& texture, int quality) {
    int q = quality < 1 ? 1 : quality > 100 ? 100 : quality;
    return Encode(texture, "EncodeJpg", [q](SDL_Surface* s, SDL_RWops* rw) { return IMG_SaveJPG_RW(s, rw, 0, q); });
}

}  // namespace Textures
}  // namespace tw
