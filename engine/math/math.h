// The engine's maths module, all of it: vectors and scalar helpers, rotations,
// matrices, colours, the game's random generator and Perlin noise (on glm).
// Frame: y up, z forward, x right, left-handed; angles in degrees; floats.
#pragma once
#include "engine/math/color.h"   // Color, Color32
#include "engine/math/mathf.h"   // tw::Mathf: scalar helpers, float-to-int rounding
#include "engine/math/matrix.h"  // Mat4, tw::Matrix: TRS, view and projection matrices
#include "engine/math/noise.h"   // tw::Noise::Perlin
#include "engine/math/quat.h"    // Quat, tw::Rot: Euler (z, x, y order), LookRotation, Slerp
#include "engine/math/random.h"  // tw::Random: the one seedable generator
#include "engine/math/vec.h"     // Vec2/Vec3/Vec4/IVec2, tw::Vec helpers
