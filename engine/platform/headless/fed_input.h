// One piece of input a platform fed to the engine for the coming frame, as a record
// an app can write down (tailwag --record) and a headless run can feed again in the
// same frame. The window front end reports each of these as it feeds it; the play
// script runner feeds them back through the same calls.
#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/input/input.h"

namespace tw {

struct FedInput {
    enum class Kind {
        Key,              // Input::KeyEvent(key, down)
        MouseMove,        // Input::MouseMove(at)
        MouseButton,      // Input::MouseButtonEvent(button, down)
        Scroll,           // Input::Scroll(at)
        Touch,            // Input::TouchEvent(finger, phase, at)
        LetGo,            // Input::ReleaseAll()
        Text,             // InputField::InsertText(text)
        Backspace,        // InputField::DeleteBackward()
        Submit,           // InputField::Submit()
        Joystick,         // OnScreenJoystick::Find(name)->SetScriptedAxis(at)
        JoystickRelease,  // ... ->ReleaseScripted()
        Button,           // OnScreenButton::Find(name)->Press() or Release()
        ButtonTap,        // ... ->Tap() (play scripts)
        ScreenSize,       // Input::SetScreenSize(size.x, size.y)
    };
    Kind kind = Kind::Key;
    Key key = Key::None;
    int button = 0;  // mouse button 0..2
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    bool down = false;
    glm::vec2 at{0.0f};  // position, scroll notches or stick axis
    glm::ivec2 size{0};
    std::string text;  // typed text, or the joystick's or button's name

    static FedInput Of(Kind kind) {
        FedInput f;
        f.kind = kind;
        return f;
    }
    static FedInput OfKey(Key key, bool down) {
        FedInput f = Of(Kind::Key);
        f.key = key;
        f.down = down;
        return f;
    }
    static FedInput OfMouseButton(int button, bool down) {
        FedInput f = Of(Kind::MouseButton);
        f.button = button;
        f.down = down;
        return f;
    }
    // MouseMove, Scroll, Joystick (with the joystick's name).
    static FedInput OfPoint(Kind kind, glm::vec2 at, std::string name = "") {
        FedInput f = Of(kind);
        f.at = at;
        f.text = std::move(name);
        return f;
    }
    static FedInput OfTouch(int finger, TouchPhase phase, glm::vec2 at) {
        FedInput f = OfPoint(Kind::Touch, at);
        f.finger = finger;
        f.phase = phase;
        return f;
    }
    // Text, JoystickRelease (the name), Button (the name, down or up).
    static FedInput OfText(Kind kind, std::string text, bool down = false) {
        FedInput f = Of(kind);
        f.text = std::move(text);
        f.down = down;
        return f;
    }
    static FedInput OfScreenSize(glm::ivec2 size) {
        FedInput f = Of(Kind::ScreenSize);
        f.size = size;
        return f;
    }
};

// Told of every FedInput right after it was fed; empty: nobody listens.
using FedInputObserver = std::function<void(const FedInput&)>;

}  // namespace tw
