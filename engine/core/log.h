// The developer log lives in engine/base (the module below everything); this header keeps
// the include path the engine and the game use.
#pragma once
#include "engine/base/log.h"
