/*
 * Registers the listener type and finds the current listener by searching the world on each call.
 */
#include "engine/audio/audio_listener.h"

#include "engine/core/world.h"

namespace tw {

TW_REGISTER(AudioListener) {}

AudioListener* AudioListener::Current() {
    for (AudioListener* l : World::Get().FindAll<AudioListener>())
        if (l->IsActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace tw
