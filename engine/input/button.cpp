/*
 * Turns pointer presses, script calls and taps into a down, repeated presses while held, and an
 * up. Each moment goes first to the receiver as a named message, then to a static event list
 * shared by all buttons. Press and Release do every change of down_, and the pointer handlers,
 * Tap, Update and OnDisable go through them. Update drives the held phase and finishes a pending
 * tap.
 */
#include "engine/input/button.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/on_screen_controls.h"
#include "engine/input/pointer_event.h"

namespace tw {

TW_REGISTER(OnScreenButton) {
    t.Field("buttonName", &OnScreenButton::buttonName_);
    t.Field("receiver", &OnScreenButton::receiver_);
    t.Field("downMessage", &OnScreenButton::downMessage_);
    t.Field("pressMessage", &OnScreenButton::pressMessage_);
    t.Field("upMessage", &OnScreenButton::upMessage_);
    t.State("isDown", &OnScreenButton::down_);
    t.Op("Press", &OnScreenButton::Press);
    t.Op("Release", &OnScreenButton::Release);
    t.Op("Tap", &OnScreenButton::Tap);
}

namespace {
struct ResetRegistrar {
    ResetRegistrar() {
        // The lists are static, so subscriptions without an owner would otherwise last past a
        // world reset.
        World::AddResetHandler([] {
            OnScreenButton::OnDown().Clear();
            OnScreenButton::OnPress().Clear();
            OnScreenButton::OnUp().Clear();
        });
    }
} gResetRegistrar;
}  // namespace

EventList<ButtonEvent>& OnScreenButton::OnDown() {
    static EventList<ButtonEvent> list("OnScreenButton down");
    return list;
}
EventList<ButtonEvent>& OnScreenButton::OnPress() {
    static EventList<ButtonEvent> list("OnScreenButton press");
    return list;
}
EventList<ButtonEvent>& OnScreenButton::OnUp() {
    static EventList<ButtonEvent> list("OnScreenButton up");
    return list;
}

OnScreenButton* OnScreenButton::Find(const std::string& name) {
    // Buttons waiting to be destroyed are passed over, so a live one with the same name can still
    // be found.
    for (OnScreenButton* b : World::Get().FindAll<OnScreenButton>(true))
        if (!b->IsPendingDestroy() && b->ButtonName() == name) return b;
    return nullptr;
}

std::string OnScreenButton::ButtonName() const { return buttonName_.empty() ? Name() : buttonName_; }

void OnScreenButton::SetReceiver(GameObject* receiver) { receiver_ = receiver; }

void OnScreenButton::SetMessages(std::string down, std::string press, std::string up) {
    downMessage_ = std::move(down);
    pressMessage_ = std::move(press);
    upMessage_ = std::move(up);
}

void OnScreenButton::WarnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) Log::Warning(text);
}

void OnScreenButton::Send(const std::string& message) {
    if (message.empty()) return;
    GameObject* r = receiver_.Get();
    if (!r || r->IsPendingDestroy()) {
        // One key serves all messages, so a missing receiver is logged once per button, whichever
        // message came first.
        WarnOnce("\nreceiver", "OnScreenButton " + ButtonName() + ": no receiver for '" + message + "'");
        return;
    }
    if (!r->ActiveInHierarchy()) return;  // messages never reach inactive objects
    if (r->SendMessage(message) == 0)
        WarnOnce(message,
                 "OnScreenButton " + ButtonName() + ": nothing on " + r->Name() + " receives '" + message + "'");
}

void OnScreenButton::Press() {
    if (down_) return;
    if (!OnScreenControls::Enabled()) {
        Log::Info("OnScreenButton " + ButtonName() + " Press: on-screen controls are off; ignored");
        return;
    }
    // Set before anything is sent, so a handler that calls Press again returns at once and one
    // that calls Release really lets go.
    down_ = true;
    tapPending_ = false;
    byPointer_ = false;
    Send(downMessage_);
    OnDown().Emit(ButtonEvent{ButtonName()});
}

void OnScreenButton::Release() {
    if (!down_) return;
    // State is cleared before sending, so a nested Release does nothing.
    down_ = false;
    tapPending_ = false;
    byPointer_ = false;
    Send(upMessage_);
    OnUp().Emit(ButtonEvent{ButtonName()});
}

void OnScreenButton::Tap() {
    Press();
    // Press may have been refused, or a handler may have released already. On a button already
    // held, Press does nothing but the next Update still releases it.
    if (down_) tapPending_ = true;
}

void OnScreenButton::Update() {
    if (!down_) return;
    if (!OnScreenControls::Enabled()) {
        Release();
        return;
    }
    Send(pressMessage_);
    OnPress().Emit(ButtonEvent{ButtonName()});
    if (tapPending_) Release();
}

void OnScreenButton::OnDisable() { Release(); }

void OnScreenButton::OnPointerDown(PointerEvent& e) {
    if (down_ || !OnScreenControls::Enabled()) return;
    Press();
    if (!down_) return;  // the down message may already have let go
    // Must follow Press, which clears byPointer_.
    byPointer_ = true;
    pointerId_ = e.pointerId;
}

void OnScreenButton::OnPointerUp(PointerEvent& e) {
    // Only the pointer that pressed can let go: with pointer 0 holding, an up from pointer 101 is
    // ignored, as is any pointer up after a scripted Press.
    if (!down_ || !byPointer_ || e.pointerId != pointerId_) return;
    Release();
}

}  // namespace tw
