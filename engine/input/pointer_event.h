// Pointer events: what the UI event system (and the collider pointer ray) hands to a
// behaviour's pointer callbacks. Positions are screen pixels, origin bottom-left.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/object.h"

namespace tw {

class GameObject;

struct PointerEvent {
    int pointerId = 0;              // 0..2 mouse buttons (0 = primary; touches act as 0), 100+ further touches
    glm::vec2 position{0.0f};       // where the pointer is now
    glm::vec2 delta{0.0f};          // movement since the last frame
    glm::vec2 pressPosition{0.0f};  // where it went down
    Ref<GameObject> pressTarget;    // the object that received the pointer-down
    Ref<GameObject> target;         // the object this event is delivered to
    bool dragging = false;
    bool used = false;  // a receiver may mark the event consumed
};

}  // namespace tw
