// Navigation: walkable surfaces baked from scene geometry (surface.h, geometry.h),
// agents that walk them as crowds (agent.h) and queries over them (nav_mesh.h).
#pragma once
#include "engine/nav/agent.h"
#include "engine/nav/geometry.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/surface.h"
