// PushInteraction: pushes the object's own physics body, switches helper objects on
// after a delay, optionally freezes the body once it has settled, and retires itself
// 20 s after a push.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "game/interactions/interaction.h"

namespace tw::game {

// Scene settings: "EnableObjectAfterPush" (objects switched on after "EnableDelay" s),
// "FreezeAfterSeconds" (> 0: freeze the body's position and rotation after that long),
// "PushDirection" (a force in the object's local space, for one physics step),
// "DestoryOnFinish" (not read). Operations: "EnableObjects", "FreezePositionRotation",
// "FinishPush" (delayed steps).
class PushInteraction : public Interaction {
    TW_TYPE(PushInteraction, Interaction)
public:
    static constexpr float kRemoveAfter = 20.0f;
    std::vector<Ref<GameObject>> EnableObjectAfterPush;
    float EnableDelay = 0.0f;
    float FreezeAfterSeconds = 0.0f;
    glm::vec3 PushDirection{0.0f};
    bool DestoryOnFinish = false;

    void HandleInteraction() override;
    void EnableObjects();
    void FreezePositionRotation();
    // Ends the sound and removes this component.
    void FinishPush();
};

}  // namespace tw::game
