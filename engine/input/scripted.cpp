/*
 * Plays queued input actions over the coming frames. Each public call checks its arguments, wraps
 * its work in a closure and appends it to gTracks through Add; RunTracks then steps every live
 * track once per Input phase, in queue order, and sweeps out the finished ones. Keys and pointer
 * gestures go through Input events, while joysticks and buttons are called directly. Cancelling
 * only marks a track, so the list is never shortened while RunTracks walks it by a replaced
 * joystick hold.
 */
#include "engine/input/scripted.h"

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/button.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"

namespace tw::ScriptedInput {

namespace {

// One action: called once per frame with its step number (0 first) and the real
// seconds since its previous step; returns true when finished.
struct Track {
    std::function<bool(int step, float dt)> step;
    ObjectId joystick;  // set for joystick holds, so a release can end them
    // Counts the calls already made, which is also the number of the next step.
    int steps = 0;
    bool cancelled = false;
};

// Boxed so a track stays put while its own step queues further actions.
std::vector<std::unique_ptr<Track>> gTracks;
bool gInstalled = false;

void RunTracks() {
    size_t n = gTracks.size();  // actions added now start next frame
    for (size_t i = 0; i < n; ++i) {
        Track* t = gTracks[i].get();
        // A step that ran earlier in this pass may have cancelled this track.
        if (t->cancelled) continue;
        // The first step gets zero because the time of that frame passed before the action began.
        float dt = t->steps == 0 ? 0.0f : Time::UnscaledDeltaTime();
        bool done = t->step(t->steps, dt);
        ++t->steps;
        // Finished and cancelled tracks share one flag, so a single sweep after the loop removes
        // both and the indexes stay valid during it.
        if (done) t->cancelled = true;
    }
    std::erase_if(gTracks, [](const std::unique_ptr<Track>& t) { return t->cancelled; });
}

// Runs both from gInstaller and from every Add, so the flag keeps the hook and the reset handler
// from being registered twice.
void EnsureInstalled() {
    if (gInstalled) return;
    gInstalled = true;
    World::Get().AddHook(Phase::Input, RunTracks, kRunOrder);
    World::AddResetHandler(Clear);
}

struct Installer {
    Installer() { EnsureInstalled(); }
} gInstaller;

void Add(std::function<bool(int, float)> fn, ObjectId joystick = {}) {
    EnsureInstalled();
    gTracks.push_back(std::make_unique<Track>(Track{std::move(fn), joystick}));
}

// Names are checked when the action is queued, so the caller learns of a bad key at once and not a
// frame later.
bool CheckKey(std::string_view key, const char* what) {
    if (KeyFromName(key) != Key::None) return true;
    Log::Error(std::string("ScriptedInput ") + what + ": unknown key '" + std::string(key) + "'");
    return false;
}

void CancelJoystick(ObjectId id) {
    for (auto& t : gTracks)
        if (t->joystick == id) t->cancelled = true;
}

}  // namespace

bool KeyDown(std::string_view key) {
    if (!CheckKey(key, "KeyDown")) return false;
    // The key is copied into a string because the caller's view may be gone by the time the step
    // runs. The comma sends the event, then returns true to finish in one step.
    Add([k = std::string(key)](int, float) { return Input::KeyEvent(k, true), true; });
    return true;
}

bool KeyUp(std::string_view key) {
    if (!CheckKey(key, "KeyUp")) return false;
    Add([k = std::string(key)](int, float) { return Input::KeyEvent(k, false), true; });
    return true;
}

bool KeyPress(std::string_view key) {
    if (!CheckKey(key, "KeyPress")) return false;
    Add([k = std::string(key)](int step, float) {
        // Step 0 sends down and keeps the track alive; step 1 sends up and ends it.
        Input::KeyEvent(k, step == 0);
        return step > 0;
    });
    return true;
}

void PointerDown(glm::vec2 position) {
    Add([position](int, float) {
        Input::MouseMove(position);
        Input::MouseButtonEvent(0, true);
        return true;
    });
}

void PointerMove(glm::vec2 position) {
    Add([position](int, float) {
        Input::MouseMove(position);
        return true;
    });
}

void PointerUp(glm::vec2 position) {
    Add([position](int, float) {
        Input::MouseMove(position);
        Input::MouseButtonEvent(0, false);
        return true;
    });
}

// With 0.1 seconds and frames of 0.05, step 0 presses at `from`, step 1 moves to the midpoint, and
// step 2 moves to `to` and releases. With zero or negative seconds it still takes two frames:
// press, then jump and release.
void Drag(glm::vec2 from, glm::vec2 to, float seconds) {
    Add([from, to, seconds, elapsed = 0.0f](int step, float dt) mutable {
        if (step == 0) {
            Input::MouseMove(from);
            Input::MouseButtonEvent(0, true);
            return false;
        }
        elapsed += dt;
        // The epsilon keeps a sum of frame steps that lands on `seconds` from taking one more frame.
        bool last = seconds <= 0.0f || elapsed + 1e-5f >= seconds;
        float t = last ? 1.0f : elapsed / seconds;
        Input::MouseMove(from + (to - from) * t);
        if (last) Input::MouseButtonEvent(0, false);
        return last;
    });
}

bool JoystickAxis(const std::string& name, glm::vec2 axis, float seconds) {
    OnScreenJoystick* j = OnScreenJoystick::Find(name);
    if (!j) {
        Log::Error("ScriptedInput JoystickAxis: no on-screen joystick named '" + name + "'");
        return false;
    }
    Ref<OnScreenJoystick> ref(j);
    // An older hold on this stick must go first, or its timer would release the new axis early.
    CancelJoystick(j->Id());
    Add(
        [ref, axis, seconds, elapsed = 0.0f](int step, float dt) mutable {
            OnScreenJoystick* js = ref.Get();
            // The joystick is looked up again on each step, and the track ends quietly if it no
            // longer exists.
            if (!js) return true;
            if (step == 0) {
                // The axis is set only once. If the stick is switched off during the hold, its
                // Update drops the axis and this track merely waits out its time.
                js->SetScriptedAxis(axis);
                // An open-ended hold finishes here, so Busy() does not count it although the stick
                // stays pushed.
                return seconds <= 0.0f;
            }
            elapsed += dt;
            if (elapsed + 1e-5f < seconds) return false;
            js->ReleaseScripted();
            return true;
        },
        j->Id());
    return true;
}

bool JoystickRelease(const std::string& name) {
    OnScreenJoystick* j = OnScreenJoystick::Find(name);
    if (!j) {
        Log::Error("ScriptedInput JoystickRelease: no on-screen joystick named '" + name + "'");
        return false;
    }
    Ref<OnScreenJoystick> ref(j);
    CancelJoystick(j->Id());
    // Queued without a joystick id, so a JoystickAxis call made right after does not cancel it:
    // the release runs first, then the new axis is set.
    Add([ref](int, float) {
        if (OnScreenJoystick* js = ref.Get()) js->ReleaseScripted();
        return true;
    });
    return true;
}

bool Button(const std::string& name, ButtonAction action) {
    OnScreenButton* b = OnScreenButton::Find(name);
    if (!b) {
        Log::Error("ScriptedInput Button: no on-screen button named '" + name + "'");
        return false;
    }
    Ref<OnScreenButton> ref(b);
    Add([ref, action](int, float) {
        if (OnScreenButton* btn = ref.Get()) {
            switch (action) {
                case ButtonAction::Down: btn->Press(); break;
                case ButtonAction::Up: btn->Release(); break;
                case ButtonAction::Press: btn->Tap(); break;
            }
        }
        return true;
    });
    return true;
}

bool Button(const std::string& name, std::string_view action) {
    if (action == "down") return Button(name, ButtonAction::Down);
    if (action == "up") return Button(name, ButtonAction::Up);
    if (action == "press") return Button(name, ButtonAction::Press);
    Log::Error("ScriptedInput Button: unknown action '" + std::string(action) + "' for " + name +
               " (expected down, up or press)");
    return false;
}

bool Busy() {
    for (auto& t : gTracks)
        if (!t->cancelled) return true;
    return false;
}

void Clear() { gTracks.clear(); }

}  // namespace tw::ScriptedInput
