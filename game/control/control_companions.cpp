/*
 * Small helpers that mostly act once, at Start: they adjust a joystick's speed, set clip speeds or
 * queue clip sequences, and leave things alone when the component or clip they need is missing.
 * The message button works only on pointer events. The bouncing button is the one that keeps
 * running: each finished tween starts the opposite one until the object is disabled.
 */
#include "game/control/control_companions.h"

#include "engine/anim/animation.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/joystick.h"
#include "engine/input/pointer_event.h"
#include "engine/math/random.h"
#include "engine/ui/rect_transform.h"
#include "game/state/places.h"

namespace tw::game {

TW_REGISTER(JoystickSwitch) {}

TW_REGISTER(DogButton) {
    t.Field("target", &DogButton::target);
    t.Field("downMessage", &DogButton::downMessage);
    t.Field("upMessage", &DogButton::upMessage);
}

TW_REGISTER(TouchButtonBounce) {
    t.Field("BounceAmt", &TouchButtonBounce::BounceAmt);
    t.Field("BounceTime", &TouchButtonBounce::BounceTime);
    t.Field("TweenType", &TouchButtonBounce::TweenType);
    t.Field("InitialY", &TouchButtonBounce::InitialY);
    t.State("button", &TouchButtonBounce::button);
    t.Op("Bounce", &TouchButtonBounce::Bounce);
}

TW_REGISTER(AnimSpeed) {}

TW_REGISTER(AnimSpeedUp) {
    t.Field("AnimName", &AnimSpeedUp::AnimName);
    t.Field("SpeedUp", &AnimSpeedUp::SpeedUp);
}

TW_REGISTER(DogAnims) {}
TW_REGISTER(CatAnims) {}

// ---------------------------------------------------------------- JoystickSwitch

void JoystickSwitch::Start() {
    OnScreenJoystick* stick = GetGameObject().GetComponentInChildren<OnScreenJoystick>(true);
    if (!stick) return;
    // The joystick keeps its speed as a setting only, so read it the way scene data does.
    const FieldInfo* field = stick->Type().FindField("speed");
    if (!field) return;
    Json value = field->toJson(stick);
    // Anything but a pair of numbers leaves the joystick as it is.
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) return;
    float x = value[0].get<float>();
    float y = value[1].get<float>();
    // A speed of (3, -2) becomes (3, 2). A positive y is left alone, so running this again changes
    // nothing.
    if (y < 0.0f) stick->SetSpeed(glm::vec2(x, -y));
}

// ---------------------------------------------------------------- DogButton

void DogButton::Send(const std::string& message) {
    GameObject* to = target.Get();
    // Since an empty message is skipped here, press or release can be silenced on its own in the
    // scene data.
    if (!to || message.empty()) return;
    to->SendMessage(message);
}

void DogButton::OnPointerDown(PointerEvent&) { Send(downMessage); }
void DogButton::OnPointerUp(PointerEvent&) { Send(upMessage); }

// ---------------------------------------------------------------- TouchButtonBounce

float TouchButtonBounce::OffsetY() const {
    // Canvas objects are measured by their anchored position, others by their local one.
    // SetOffsetY makes the same choice, so the rest height and the heights written later share one
    // unit.
    if (auto* rect = dynamic_cast<RectTransform*>(&GetTransform())) return rect->AnchoredPosition().y;
    return GetTransform().LocalPosition().y;
}

void TouchButtonBounce::SetOffsetY(float y) {
    if (auto* rect = dynamic_cast<RectTransform*>(&GetTransform())) {
        rect->SetAnchoredPosition(glm::vec2(rect->AnchoredPosition().x, y));
        return;
    }
    glm::vec3 p = GetTransform().LocalPosition();
    GetTransform().SetLocalPosition(glm::vec3(p.x, y, p.z));
}

void TouchButtonBounce::Awake() {
    button = GetComponent<OnScreenButton>();
    // Bounce measures both ends from this height, so it has to be read while the button is at
    // rest, before the first tween moves it.
    InitialY = OffsetY();
}

void TouchButtonBounce::OnEnable() { Bounce(true); }

void TouchButtonBounce::OnDisable() { ltBounce.Cancel(); }

void TouchButtonBounce::Bounce(bool up) {
    // Only one half may run at a time; without this, enabling again during a bounce would leave
    // two tweens writing the same height.
    ltBounce.Cancel();
    // With InitialY 100 and BounceAmt 2, the upward half runs from 100 to 102, then the downward
    // half starts at 100 again and runs to 98.
    float to = up ? InitialY + BounceAmt : InitialY - BounceAmt;
    // A zero length would finish and restart the loop within one tween step for ever.
    float seconds = BounceTime > 0.0f ? BounceTime : 0.01f;
    ltBounce = Tween::Value(Ref<Object>(this), InitialY, to, seconds, [this](float y) { SetOffsetY(y); })
                   .SetEase(TweenType)
                   .OnComplete([this, up] { Bounce(!up); });
}

// ---------------------------------------------------------------- legacy clip players

namespace {
// Returns null after logging which player and object lack the Animation, so callers only have to
// stop.
Animation* LegacyAnimation(const Behaviour& b, const char* who) {
    Animation* anim = b.GetComponent<Animation>();
    if (!anim) Log::Warning(std::string(who) + " Start: " + b.Name() + " has no Animation");
    return anim;
}
}  // namespace

void AnimSpeed::Start() {
    Animation* anim = LegacyAnimation(*this, "AnimSpeed");
    if (!anim) return;
    const std::string clip = Places::IdleClip(SceneManager::ActiveSceneName(), "B_idle_loop");
    // The clip name depends on the scene, so a pet placed in another kind of scene may not have
    // it; it then keeps its speed and the log says why.
    if (!anim->HasClip(clip)) {
        Log::Warning("AnimSpeed Start: " + Name() + " has no clip " + clip);
        return;
    }
    anim->SetSpeed(clip, Random::Range(kMinSpeed, kMaxSpeed));
}

void AnimSpeedUp::Start() {
    Animation* anim = LegacyAnimation(*this, "AnimSpeedUp");
    if (!anim) return;
    if (!anim->HasClip(AnimName)) {
        Log::Warning("AnimSpeedUp Start: " + Name() + " has no clip " + AnimName);
        return;
    }
    anim->SetSpeed(AnimName, SpeedUp);
}

namespace {
void QueueAll(const Behaviour& b, const char* who, const std::vector<std::string>& clips) {
    Animation* anim = LegacyAnimation(b, who);
    if (!anim) return;
    // The clips are queued in one go, so the order of the list is the order of the performance.
    for (const std::string& clip : clips) anim->CrossFadeQueued(clip);
}
}  // namespace

std::vector<std::string> DogAnims::Sequence() {
    const std::vector<std::string> round = {
        "A_idle_no_loop", "A_cry", "A_cry", "A_cry", "A_cry",          "A_idle_no_loop",     "A_play",
        "A_idle_no_loop", "AtoB",  "B_paw", "B_paw", "B_idle_no_loop", "B_sit_high_no_loop", "B_idle_no_loop"};
    std::vector<std::string> all = round;
    // Copied from round and not from all itself, because inserting a vector's own range into it
    // can invalidate the iterators being read. Two rounds of 14 and the closing clip make 29
    // entries.
    all.insert(all.end(), round.begin(), round.end());
    all.push_back("B_idle");
    return all;
}

void DogAnims::Start() { QueueAll(*this, "DogAnims", Sequence()); }

std::vector<std::string> CatAnims::Sequence() {
    const std::vector<std::string> round = {"A_idle",  "A_cry",   "A_idle", "A_play", "A_idle", "AtoB",
                                            "B_picks", "B_picks", "B_idle", "B_wash", "B_idle"};
    std::vector<std::string> all = round;
    all.insert(all.end(), round.begin(), round.end());
    // The looping clip goes last so that the cat keeps idling after its two rounds of 11 clips.
    all.push_back("B_idle_loop");
    return all;
}

void CatAnims::Start() { QueueAll(*this, "CatAnims", Sequence()); }

}  // namespace tw::game
