/*
 * Packs baked tile data behind a 28-byte header and unpacks it again, refusing input whose size or
 * checksum does not match. Put and Get fix the byte order for both directions.
 */
#include "engine/nav/detail/baked_file.h"

namespace tw::navdetail {
namespace {

constexpr char kMagic[8] = {'T', 'W', 'N', 'A', 'V', 'B', 'K', '1'};
constexpr size_t kHeaderSize = 8 + 8 + 8 + 4;

void Put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// The uint8_t cast keeps a byte of 0x80 or more from sign-extending into the higher bits.
uint64_t Get(std::string_view in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
    return v;
}

}  // namespace

uint64_t Fnv1a(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string EncodeBakedFile(uint64_t inputHash, const std::string& tile) {
    std::string out(kMagic, sizeof(kMagic));
    Put(out, inputHash, 8);
    Put(out, Fnv1a(tile.data(), tile.size()), 8);
    Put(out, tile.size(), 4);
    out += tile;
    return out;
}

bool DecodeBakedFile(std::string_view bytes, uint64_t& inputHash, std::string& tile, std::string& err) {
    // The size test comes first: it keeps the subtraction below from wrapping and the fixed-offset
    // reads inside the input.
    if (bytes.size() < kHeaderSize || bytes.substr(0, sizeof(kMagic)) != std::string_view(kMagic, sizeof(kMagic))) {
        err = "not a baked surface file";
        return false;
    }
    const uint64_t length = Get(bytes, 24, 4);
    if (bytes.size() - kHeaderSize != length) {
        err = "truncated or padded: " + std::to_string(bytes.size() - kHeaderSize) + " bytes of surface data, " +
              std::to_string(length) + " expected";
        return false;
    }
    std::string_view body = bytes.substr(kHeaderSize);
    if (Fnv1a(body.data(), body.size()) != Get(bytes, 16, 8)) {
        err = "damaged (checksum mismatch)";
        return false;
    }
    // The outputs are written only after the checks have passed, so a refused file leaves the
    // caller's values unchanged.
    inputHash = Get(bytes, 8, 8);
    tile.assign(body);
    return true;
}

}  // namespace tw::navdetail
