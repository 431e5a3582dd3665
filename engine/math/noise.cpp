/*
 * Computes two-dimensional gradient noise: PerlinSigned finds the lattice cell holding the point,
 * hashes the cell's four corners through the permutation table, and blends the corner gradients by
 * eased fractions. Perlin shifts that result to 0..1. The only shared data is the constant table,
 * so calls do not affect each other.
 */
#include "engine/math/noise.h"

#include <cmath>

namespace tw::Noise {

namespace {

// Ken Perlin's reference permutation (Improved Noise, 2002).
constexpr unsigned char kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps the index, so sums such as P(X + 1) + Y + 1, up to 511, need no doubled table.
int P(int i) { return kPermutation[i & 255]; }

// Slope and curvature are zero at t = 0 and t = 1, so neighbouring cells join without a visible
// crease.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
// The weight comes first here, unlike Mathf::Lerp, and is not clamped.
float Lerp(float t, float a, float b) { return a + t * (b - a); }

// Perlin's gradient function with z = 0: the dot product of (x, y, 0) with one
// of the 12 cube-edge directions picked by the low four bits of hash.
float Grad(int hash, float x, float y) {
    const int h = hash & 15;
    // Hash 0 gives x + y, while hash 8 gives y alone.
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// Lattice cell index mod 256, for any finite coordinate.
int Cell(float whole) { return static_cast<int>(std::fmod(whole, 256.0f)) & 255; }

}  // namespace

float PerlinSigned(float x, float y) {
    // Must come first: an infinite input would turn into NaN in Cell, whose cast to int is
    // undefined.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
    // Floor rather than truncation keeps the fractions non-negative: x = -0.25 gives cell 255 and
    // fraction 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int X = Cell(fx), Y = Cell(fy);
    x -= fx;
    y -= fy;
    const float u = Fade(x), v = Fade(y);
    // Perlin's hashing with Z = 0: AA = p[p[X] + Y] + 0 and so on.
    const int A = P(X) + Y, B = P(X + 1) + Y;
    const int AA = P(A), AB = P(A + 1), BA = P(B), BB = P(B + 1);
    // Each gradient takes the offset from its own corner, hence the - 1.0f terms. At a lattice
    // point u, v and the near corner's offset are all 0, so the result is 0.
    return Lerp(v, Lerp(u, Grad(P(AA), x, y), Grad(P(BA), x - 1.0f, y)),
                Lerp(u, Grad(P(AB), x, y - 1.0f), Grad(P(BB), x - 1.0f, y - 1.0f)));
}

float Perlin(float x, float y) {
    const float n = (PerlinSigned(x, y) + 1.0f) * 0.5f;
    return n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
}

}  // namespace tw::Noise
