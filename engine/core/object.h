// Objects (ids, handles, types) live with the type registry in engine/reflect; this header
// keeps the include path the engine and the game use.
#pragma once
#include "engine/reflect/object.h"
