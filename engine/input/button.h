// On-screen button: a UI button held with the pointer (or by play scripts) that
// sends named messages to a receiver object on down, every frame while held, and
// on up, and announces the same three moments to C++ subscribers.
#pragma once
#include <set>
#include <string>

#include "engine/core/component.h"
#include "engine/input/events.h"

namespace tw {

struct ButtonEvent {
    std::string buttonName;
};

class OnScreenButton : public Behaviour {
    TW_TYPE(OnScreenButton, Behaviour)

public:
    // Subscribers of every button; the payload names the one concerned.
    static EventList<ButtonEvent>& OnDown();
    static EventList<ButtonEvent>& OnPress();  // every frame while held, from the frame after the down
    static EventList<ButtonEvent>& OnUp();
    // First button (inactive ones included) whose buttonName, or else object name, is `name`.
    static OnScreenButton* Find(const std::string& name);

    // buttonName, or the object name when that is empty.
    std::string ButtonName() const;
    bool IsDown() const { return down_; }

    // Play scripts and code: down now (refused with a log line while the on-screen
    // controls are off), up now, or a tap: down now, one press at the next Update,
    // then up right after it.
    void Press();
    void Release();
    void Tap();

    // The object that gets downMessage / pressMessage / upMessage; may change at any time.
    void SetReceiver(GameObject* receiver);
    GameObject* Receiver() const { return receiver_.Get(); }
    void SetMessages(std::string down, std::string press, std::string up);
    void SetButtonName(std::string n) { buttonName_ = std::move(n); }

    // While held: the press message and event; a pending tap then releases. With the
    // on-screen controls off a held button is released.
    void Update() override;
    // A disabled or deactivated button lets go (up message and event) if it was held.
    void OnDisable() override;
    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;

private:
    // Sends one message to the receiver; a missing receiver or a message nobody
    // registers is logged once per button and message.
    void Send(const std::string& message);
    void WarnOnce(const std::string& key, const std::string& text);

    // Settings (scene files).
    std::string buttonName_;
    Ref<GameObject> receiver_;
    std::string downMessage_;
    std::string pressMessage_;
    std::string upMessage_;

    // State.
    bool down_ = false;
    bool tapPending_ = false;
    bool byPointer_ = false;
    int pointerId_ = 0;
    std::set<std::string> warned_;
};

}  // namespace tw
