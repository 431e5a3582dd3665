// Smooth noise (tw::Noise) for shakes, wobbles and procedural variation.
// Deterministic: the same input gives the same output on every run and machine.
#pragma once

namespace tw::Noise {

// Ken Perlin's improved noise (2002: quintic fade, the reference 256-entry
// permutation, his 12 edge gradients) on the plane z = 0, remapped from -1..1 to
// 0..1 as (n + 1) / 2 and clamped. Repeats every 256 units; every integer
// lattice point (x, y whole numbers) gives exactly 0.5, and so does a NaN or infinite input.
float Perlin(float x, float y);

// The same noise without the remap: roughly -1..1, 0 at lattice points.
float PerlinSigned(float x, float y);

}  // namespace tw::Noise
