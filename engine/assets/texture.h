// CPU-side images: PNG and JPEG files decoded into RGBA8 pixels that the renderer
// uploads later, and the encoders that write photos and icons.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace tw {

// Decoded pixels: width * height RGBA8 texels, rows from the top of the image down.
struct TextureData {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0; }
    Color32 PixelAt(int x, int y) const;  // transparent black outside the image
};

namespace Textures {
// Decodes PNG or JPEG bytes; an empty texture with one log line naming `name` when
// the bytes are no image of either kind or are damaged.
TextureData Decode(std::string_view bytes, const std::string& name);
// Decodes an image file found along the asset search path ("resources/Icons/paw.png").
TextureData LoadAsset(const std::string& relPath);
// PNG / JPEG (quality 1..100) bytes of a texture; "" with a log line on failure.
std::string EncodePng(const TextureData& texture);
std::string EncodeJpg(const TextureData& texture, int quality = 90);
}  // namespace Textures

}  // namespace tw
