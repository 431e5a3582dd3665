/*
 * Gives the object's body one push in its own local direction and lets timed calls do the rest.
 * HandleInteraction schedules the helper objects, the optional freeze and the final clean-up by
 * operation name, so those names have to match the registered ones.
 */
#include "game/interactions/push_interaction.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace tw::game {

TW_REGISTER(PushInteraction) {
    t.Field("EnableObjectAfterPush", &PushInteraction::EnableObjectAfterPush);
    t.Field("EnableDelay", &PushInteraction::EnableDelay);
    t.Field("FreezeAfterSeconds", &PushInteraction::FreezeAfterSeconds);
    t.Field("PushDirection", &PushInteraction::PushDirection);
    t.Field("DestoryOnFinish", &PushInteraction::DestoryOnFinish);
    t.Op("EnableObjects", &PushInteraction::EnableObjects);
    t.Op("FreezePositionRotation", &PushInteraction::FreezePositionRotation);
    t.Op("FinishPush", &PushInteraction::FinishPush);
}

void PushInteraction::HandleInteraction() {
    Log::Info("PushInteraction HandleInteraction");
    if (Rigidbody* rb = GetComponent<Rigidbody>()) {
        // A kinematic body ignores forces, so it is made dynamic and woken before the push.
        rb->SetKinematic(false);
        rb->WakeUp();
        rb->AddRelativeForce(PushDirection, ForceMode::Force);
    }
    Invoke("EnableObjects", EnableDelay);
    // Zero or less means the body is never frozen. A delay above kRemoveAfter has no effect
    // either: at 25 seconds the component is already gone after 20.
    if (FreezeAfterSeconds > 0.0f) Invoke("FreezePositionRotation", FreezeAfterSeconds);
    StartAudio();
    HandleFollowOnInteraction();
    Invoke("FinishPush", kRemoveAfter);
}

void PushInteraction::EnableObjects() {
    for (auto& r : EnableObjectAfterPush)
        if (GameObject* g = r.Get()) g->SetActive(true);
}

void PushInteraction::FreezePositionRotation() {
    Log::Info("FreezePositionRotation");
    Rigidbody* rb = GetComponent<Rigidbody>();
    if (!rb) return;
    for (int axis = 0; axis < 3; ++axis) {
        rb->FreezePosition(axis, true);
        rb->FreezeRotation(axis, true);
    }
}

void PushInteraction::FinishPush() {
    EndAudio();
    Retire(false, true);
}

}  // namespace tw::game
