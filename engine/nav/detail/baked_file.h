// Internal to the nav module: the bakedData file, a bake saved so a scene loads it
// instead of baking. Layout (integers little-endian):
//   8 bytes  "TWNAVBK1"
//   u64      hash of the geometry and settings the bake came from
//   u64      FNV-1a hash of the tile data
//   u32      tile data length
//   ...      Detour nav mesh tile data
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tw::navdetail {

// 64-bit FNV-1a, continued from `h`.
uint64_t Fnv1a(const void* data, size_t size, uint64_t h = 14695981039346656037ull);

std::string EncodeBakedFile(uint64_t inputHash, const std::string& tile);
// False with `err` set when the bytes are not a whole, undamaged bakedData file.
bool DecodeBakedFile(std::string_view bytes, uint64_t& inputHash, std::string& tile, std::string& err);

}  // namespace tw::navdetail
