/*
 * Lights up collected animal heads when they are enabled and switches the panel that shows them.
 * OnEnable builds a key from the object's name, and a true saved flag under it starts Wobble,
 * which launches one half swing at a time into step_. Each swing writes through SetAngle, and
 * angle_ remembers the angle reached, so the next swing, or the next showing, continues from
 * there.
 */
#include "game/achievements/animal_heads.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "game/achievements/leaderboard_services.h"
#include "game/state/saved_state.h"

namespace tw::game {

// ---------------------------------------------------------------- AnimalHeadImage
TW_REGISTER(AnimalHeadImage) {
    t.Field("WiggleTime", &AnimalHeadImage::WiggleTime);
    t.Field("WiggleAngle", &AnimalHeadImage::WiggleAngle);
    t.RoutineOp("Wobble", &AnimalHeadImage::Wobble);
}

std::string AnimalHeadImage::UnlockKey(const std::string& objectName) {
    std::string lower = objectName;
    // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return LeaderboardServices::AnimalUnlockPrefPrefix + lower;
}

void AnimalHeadImage::OnEnable() {
    const std::string key = UnlockKey(Name());
    Log::Info(key);
    // A locked head leaves here with its scene look untouched.
    if (!SavedState::GetBool(key)) return;
    if (Graphic* g = GetComponent<Graphic>()) g->SetColor(Color::White);
    // The comparison with its own object keeps the head from hiding itself should the search
    // return it.
    if (GameObject* mark = GetGameObject().FindChildByName(kQuestionMark); mark && mark != &GetGameObject())
        mark->SetActive(false);
    StartRoutine(Wobble(), "Wobble");
}

void AnimalHeadImage::OnDisable() {
    // The routine stops first, so it cannot launch another swing after the current one is
    // cancelled.
    StopRoutine("Wobble");
    step_.Cancel();  // a hidden head stops where it is
}

void AnimalHeadImage::SetAngle(float degrees) {
    angle_ = degrees;
    // Only z is replaced; a tilt about x or y from the scene is kept.
    glm::vec3 e = GetTransform().LocalEulerAngles();
    e.z = degrees;
    GetTransform().SetLocalEulerAngles(e);
}

Routine AnimalHeadImage::Wobble() {
    // Read once at the start, so a later change takes effect the next time the routine starts.
    float time = WiggleTime;
    if (time < 0.0f) {
        Log::Warning("AnimalHeadImage: WiggleTime " + std::to_string(time) + " on " + Name() + " counts as 0");
        time = 0.0f;
    }
    const float half = time * 0.5f;
    Ref<AnimalHeadImage> self(this);
    // Has no end of its own; OnDisable stops it. The target alternates, +10, -10, +10, so the
    // first swing from rest covers 10 degrees and the later ones 20 in the same time.
    for (float to = WiggleAngle;; to = -to) {
        // The angle itself is tweened: Euler angles read back in [0, 360), so a rotation
        // tween from -10 would turn the long way round.
        step_ = Tween::Value(Ref<Object>(this), angle_, to, half, [self](float v) {
            if (AnimalHeadImage* h = self.Get()) h->SetAngle(v);
        });
        // Waits for the length of one swing: a WiggleTime of 0.25 gives 0.125 s.
        co_await WaitForSeconds(half);
    }
}

// ---------------------------------------------------------------- AnimalHeadSprite
TW_REGISTER(AnimalHeadSprite) {
    t.Field("AnimalSprite", &AnimalHeadSprite::AnimalSprite);
    t.Field("WiggleTime", &AnimalHeadSprite::WiggleTime);
    t.Field("WiggleAngle", &AnimalHeadSprite::WiggleAngle);
}

// ---------------------------------------------------------------- AnimalHeadsMenu
TW_REGISTER(AnimalHeadsMenu) {
    t.Field("AnimalHeadsPanel", &AnimalHeadsMenu::AnimalHeadsPanel);
    t.Op("ShowAnimalHeads", &AnimalHeadsMenu::ShowAnimalHeads);
    t.Op("HideAnimalHeads", &AnimalHeadsMenu::HideAnimalHeads);
}

void AnimalHeadsMenu::ShowAnimalHeads() {
    if (GameObject* p = AnimalHeadsPanel.Get())
        p->SetActive(true);
    else
        Log::Warning("AnimalHeadsMenu: no AnimalHeadsPanel on " + Name());
}

void AnimalHeadsMenu::HideAnimalHeads() {
    // Hiding without a panel is silent, unlike showing, which logs a warning.
    if (GameObject* p = AnimalHeadsPanel.Get()) p->SetActive(false);
}

}  // namespace tw::game
