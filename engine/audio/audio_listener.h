// AudioListener: the ears of the scene. Sounds are heard only while an enabled
// listener sits on an active object; without one every sound goes on at volume 0.
// 3D sources are heard from the first such listener in scene order.
//
// Scene settings: "enabled" (Behaviour).
#pragma once
#include "engine/core/component.h"

namespace tw {

class AudioListener : public Behaviour {
    TW_TYPE(AudioListener, Behaviour)

public:
    bool IsScript() const override { return false; }
    // The first enabled listener on an active object, in scene order; nullptr when none.
    static AudioListener* Current();
};

}  // namespace tw
