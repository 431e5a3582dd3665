/*
 * Runs the people of the house and their props: scene text is checked into template paths, each
 * enabled person draws an activity, sets its props to match and fires an animation trigger, and a
 * reaction puts the props away. The shared base does the counting, triggering, showing and
 * once-only warnings, so an empty setting costs one step and not the whole behaviour. The dad also
 * runs a timed routine that spawns a ball, pushes it and waits; the ball keeps a reference back to
 * him and calls him when it enters the cup. OnEnable has to come before a reaction, because the
 * reaction reads the activity drawn there.
 */
#include "game/characters/people.h"

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/characters/emotions.h"
#include "game/characters/spline_animator.h"
#include "game/state/place_controller.h"

namespace tw {

// Loads the template while the scene is being read, so a bad path fails there and not at the first
// spawn. Null and "" both mean no template and succeed with an empty path. On failure v keeps its
// old value, because the path is stored only after the load has worked, and the message carries
// just the first loader error.
bool FieldTraits<game::TemplateAsset>::FromJson(const Json& j, game::TemplateAsset& v, ResolveContext*,
                                                std::string& e) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v.path.clear();
        return true;
    }
    if (!j.is_string()) {
        e = "expected a template path such as \"House/GolfBall\"";
        return false;
    }
    std::vector<std::string> errors;
    const std::string path = j.get<std::string>();
    if (!Assets::LoadTemplate(path, errors)) {
        e = "template '" + path + "' does not load" + (errors.empty() ? "" : ": " + errors.front());
        return false;
    }
    v.path = path;
    return true;
}

}  // namespace tw

namespace tw::game {

// The numbers have to match the enum values, and they must run from 0 without gaps, since OnEnable
// casts the result of Pick straight to the enum.
TW_REGISTER_ENUM(DadActivity, {{"Putting", 0}});
TW_REGISTER_ENUM(MomActivity, {{"MobilePhone", 0}, {"iPad", 1}});
TW_REGISTER_ENUM(BoyActivity, {{"RemoteControlTank", 0}, {"ReadingBook", 1}});
TW_REGISTER_ENUM(GirlActivitiy, {{"Dance", 0}, {"Guitar", 1}});

const GameObject* TemplateAsset::Load() const {
    if (path.empty()) return nullptr;
    return Assets::LoadTemplate(path);
}

// ---------------------------------------------------------------- PeopleBehavior
TW_REGISTER(PeopleBehavior) { t.Op("HandleInteraction", &PeopleBehavior::HandleInteraction); }

void PeopleBehavior::CountBehaviourInteraction() {
    if (PlaceController* place = PlaceController::Current()) place->CountBehaviourInteraction(this);
}

void PeopleBehavior::BeginReaction() {
    CountBehaviourInteraction();
    Log::Info(Type().name + " HandleInteraction");
}

Animator* PeopleBehavior::OwnAnimator() const { return GetGameObject().GetComponentInChildren<Animator>(true); }

// The warning is keyed on "Animator", not on the trigger, so a person without one is reported for
// the first trigger only; the text therefore speaks of the other triggers too.
void PeopleBehavior::FireTrigger(const std::string& trigger) {
    if (Animator* a = OwnAnimator()) {
        a->SetTrigger(trigger);
        return;
    }
    Missing("Animator", "\"" + trigger + "\" and its other triggers are not played");
}

void PeopleBehavior::ShowProp(GameObject* prop, bool shown, const char* setting) {
    if (prop) {
        prop->SetActive(shown);
        return;
    }
    Missing(setting, shown ? "nothing is shown" : "nothing is hidden");
}

// Only the setting is remembered, so the first consequence is the one logged. If "Guitar" is
// missing when it should be shown, a later attempt to hide it stays silent. The set is never
// emptied here, so disabling and enabling the person does not repeat the line.
void PeopleBehavior::Missing(const char* setting, const std::string& consequence) {
    if (!told_.insert(setting).second) return;
    Log::Warning(Type().name + ": no " + setting + " on " + Name() + "; " + consequence);
}

// The upper bound is left out: Pick(2) gives 0 or 1, and the result can index a list of that size.
// The count must be at least 1, as there is no value to pick from 0.
int PeopleBehavior::Pick(int count) { return Random::Range(0, count); }

// ---------------------------------------------------------------- GolfBall
TW_REGISTER(GolfBall) {
    t.Field("DadBehavior", &GolfBall::dad);
    t.State("destoryInSeconds", &GolfBall::destoryInSeconds);
    t.Op("DestroyBall", &GolfBall::DestroyBall);
}

// The lifetime counts from the ball's start, not from the push, so a ball that is never pushed
// goes away as well.
void GolfBall::Start() { Invoke("DestroyBall", destoryInSeconds); }

void GolfBall::DestroyBall() { Destroy(&GetGameObject()); }

// The whole name has to match, so renaming the cup's collider object ends the cheering without an
// error. A ball with no dad set still logs the volume and does nothing more. Nothing remembers an
// earlier entry, so rolling into the cup twice calls the dad twice.
void GolfBall::OnTriggerEnter(Collider& other) {
    const std::string& volume = other.GetGameObject().Name();
    Log::Info("GolfBall entered " + volume);
    if (volume != kCupName) return;
    if (DadBehavior* d = dad.Get()) d->HandleGoodPutt();
}

// ---------------------------------------------------------------- DadBehavior
TW_REGISTER(DadBehavior) {
    t.Field("GolfBallPrefab", &DadBehavior::GolfBallPrefab);
    t.Field("RoomObject", &DadBehavior::RoomObject);
    t.Field("GolfClub", &DadBehavior::GolfClub);
    t.Field("BallStartPoint", &DadBehavior::BallStartPoint);
    t.State("currentActivity", &DadBehavior::currentActivity);
    t.State("currentGolfBall", &DadBehavior::currentGolfBall);
    t.State("timeToNextPut", &DadBehavior::timeToNextPut);
    t.State("puttStrength", &DadBehavior::puttStrength);
    t.State("StopPutting", &DadBehavior::StopPutting);
    t.State("startPos", &DadBehavior::startPos);
    t.Op("HandleGoodPutt", &DadBehavior::HandleGoodPutt);
    t.RoutineOp("GolfRoutine", &DadBehavior::GolfRoutine);
}

// The result is not normalised: u = 0.5 with r = 0.1 gives (-1, 0, 0.1), a slightly longer vector
// and so a slightly stronger push than the straight (-1, 0, 0). With u = 0.8 the value of r is
// ignored.
glm::vec3 DadBehavior::PuttDirection(float u, float r) {
    const glm::vec3 left(-1.0f, 0.0f, 0.0f);
    return u > 0.75f ? left : left + glm::vec3(0.0f, 0.0f, r);
}

void DadBehavior::OnEnable() {
    ShowProp(GolfClub.Get(), true, "GolfClub");
    // Pick(1) can only give 0, which is Putting. A second activity needs a larger count here as
    // well as a new enum value.
    currentActivity = static_cast<DadActivity>(Pick(1));
    // Remembered once: a dad placed at his parent's origin keeps that as his spot too.
    if (!startRemembered_) {
        // Taken on the first enable only. A later enable may find him moved by his clips or by the
        // scene, and that position must not become his new spot.
        startPos = GetTransform().LocalPosition();
        startRemembered_ = true;
    }
    if (currentActivity == DadActivity::Putting) StartRoutine(GolfRoutine(), "GolfRoutine");
}

// Stopping in mid-round leaves a waiting ball unpushed. The next enable starts the routine from
// the top with a new ball.
void DadBehavior::OnDisable() { StopRoutine("GolfRoutine"); }

// One round lasts 1 + 1 + timeToNextPut seconds, 12 with the default of 10. The first ball appears
// without a wait.
Routine DadBehavior::GolfRoutine() {
    for (;;) {
        // Each round starts from the remembered spot, so small shifts do not add up from putt to
        // putt.
        GetTransform().SetLocalPosition(startPos);
        SpawnBall();
        co_await WaitForSeconds(1.0);
        FireTrigger(kPutterTrigger);
        co_await WaitForSeconds(1.0);
        Putt();
        co_await WaitForSeconds(timeToNextPut);
        // The flag is looked at only here, so setting it from outside lets the current round
        // finish, push included. HandleInteraction does not wait for this check and stops the
        // routine itself.
        if (StopPutting) co_return;
    }
}

void DadBehavior::SpawnBall() {
    // Cleared before anything can fail. Otherwise Putt would push the previous ball again when no
    // new one is made.
    currentGolfBall.Reset();
    const GameObject* prefab = GolfBallPrefab.Load();
    if (!prefab) {
        Missing("GolfBallPrefab", "he swings without a ball");
        return;
    }
    GameObject* room = RoomObject.Get();
    GameObject* ball = Instantiate(*prefab, room ? &room->GetTransform() : nullptr);
    if (!ball) return;
    if (GameObject* start = BallStartPoint.Get()) {
        // Set as a world position after parenting, so the room's own transform does not shift the
        // start point.
        ball->GetTransform().SetPosition(start->GetTransform().Position());
    } else {
        Missing("BallStartPoint", "balls start at his feet");
        ball->GetTransform().SetPosition(GetTransform().Position());
    }
    // This link is what lets the ball report the cup to the dad who made it.
    if (GolfBall* g = ball->GetComponent<GolfBall>()) g->dad = Ref<DadBehavior>(this);
    // A ball that hits something makes this dad react first.
    if (EmotionTrigger* t = ball->GetComponent<EmotionTrigger>()) {
        // front() on an empty vector is undefined, so a slot is made first. Only the first entry
        // is replaced: a list of A, B becomes dad, B.
        if (t->CharactersToEmote.empty()) t->CharactersToEmote.emplace_back();
        t->CharactersToEmote.front() = Ref<GameObject>(&GetGameObject());
    }
    currentGolfBall = Ref<GameObject>(ball);
}

void DadBehavior::Putt() {
    GameObject* ball = currentGolfBall.Get();
    if (!ball || ball->IsPendingDestroy()) return;  // gone before the putt: not pushed
    const float u = Random::Value();
    // The second draw happens only when the putt goes astray, about three times in four, so a putt
    // uses one or two draws and a change here shifts later results of a seeded run. The 0.75 must
    // stay equal to the one in PuttDirection.
    const float r = u > 0.75f ? 0.0f : Random::Range(-0.1f, 0.1f);
    Rigidbody* body = ball->GetComponent<Rigidbody>();
    if (!body) {
        Missing("Rigidbody on the golf ball", "balls are not pushed");
        return;
    }
    // With the default strength, u = 0.5 and r = 0.1 give a force of (-2000, 0, 200).
    body->AddForce(PuttDirection(u, r) * puttStrength, ForceMode::Force);
}

void DadBehavior::HandleGoodPutt() {
    Log::Info("HandleGoodPutt");
    FireTrigger(kCheerTrigger);
}

void DadBehavior::HandleInteraction() {
    BeginReaction();
    if (currentActivity == DadActivity::Putting) {
        StopPutting = true;
        ShowProp(GolfClub.Get(), false, "GolfClub");
    }
    // Ends a round that is waiting, so no further ball or push follows. Balls already made stay
    // and remove themselves on their own timers.
    StopRoutine("GolfRoutine");
    // Removes this behaviour alone; the dad's object stays in the scene, unlike in DestroyBall,
    // which removes the whole object.
    Destroy(this);
}

// ---------------------------------------------------------------- MomBehavior
TW_REGISTER(MomBehavior) {
    t.Field("MobilePhone", &MomBehavior::MobilePhone);
    t.State("currentActivity", &MomBehavior::currentActivity);
}

// Each branch sets the phone explicitly, because the previous activity may have left it in the
// other state. The turn is not undone: a mom who typed and later draws the phone keeps facing y
// 180.
void MomBehavior::OnEnable() {
    currentActivity = static_cast<MomActivity>(Pick(2));
    if (currentActivity == MomActivity::MobilePhone) {
        // Shown again: an earlier tablet session or reaction may have put it away.
        ShowProp(MobilePhone.Get(), true, "MobilePhone");
        FireTrigger(kPhoneTrigger);
        return;
    }
    ShowProp(MobilePhone.Get(), false, "MobilePhone");
    const glm::vec3 e = GetTransform().EulerAngles();
    // Only y is replaced, so angles of (5, 30, 0) become (5, 180, 0). The value is absolute, so
    // enabling her again does not turn her further.
    GetTransform().SetEulerAngles(glm::vec3(e.x, 180.0f, e.z));
    FireTrigger(kTypingTrigger);
}

void MomBehavior::HandleInteraction() {
    BeginReaction();
    // While she types the phone is already hidden, so there is nothing to put away.
    if (currentActivity == MomActivity::MobilePhone) ShowProp(MobilePhone.Get(), false, "MobilePhone");
}

// ---------------------------------------------------------------- BoyBehavior
TW_REGISTER(BoyBehavior) {
    t.Field("RemoteControl", &BoyBehavior::RemoteControl);
    t.Field("Book", &BoyBehavior::Book);
    t.Field("Tank", &BoyBehavior::Tank);
    t.Field("Chair", &BoyBehavior::Chair);
    t.Field("ChairPosition", &BoyBehavior::ChairPosition);
    t.Field("ChainAngles", &BoyBehavior::ChainAngles);
    t.State("currentActivity", &BoyBehavior::currentActivity);
}

// Switches the component on the tank, not the tank object, so a stopped tank stays visible. A
// missing tank is usually reported by ShowProp first under the same "Tank" key, and then the
// message here stays silent.
void BoyBehavior::SetTankTimer(bool on) {
    GameObject* tank = Tank.Get();
    if (!tank) {
        Missing("Tank", "no tank drives");
        return;
    }
    if (SplineAnimator* s = tank->GetComponent<SplineAnimator>()) {
        s->SetEnabled(on);
        return;
    }
    Missing("SplineAnimator on the Tank", "the tank's timer is left as it is");
}

// Both branches set all three props, so a new draw overrides what the last activity or reaction
// left behind. The chair is the exception: it is moved for reading and not moved back for driving.
void BoyBehavior::OnEnable() {
    currentActivity = static_cast<BoyActivity>(Pick(2));
    Log::Info("BoyBehavior currentActivity " +
              std::string(currentActivity == BoyActivity::ReadingBook ? "ReadingBook" : "RemoteControlTank"));
    if (currentActivity == BoyActivity::ReadingBook) {
        ShowProp(Tank.Get(), false, "Tank");
        ShowProp(Book.Get(), true, "Book");
        ShowProp(RemoteControl.Get(), false, "RemoteControl");
        if (Transform* chair = Chair.Get()) {
            // Both values are local to the chair's parent, so they have to be set again if the
            // chair is moved under another object.
            chair->SetLocalPosition(ChairPosition);
            chair->SetLocalEulerAngles(ChainAngles);
        } else {
            Missing("Chair", "no chair is moved");
        }
        FireTrigger(kReadTrigger);
        return;
    }
    ShowProp(RemoteControl.Get(), true, "RemoteControl");
    ShowProp(Tank.Get(), true, "Tank");
    ShowProp(Book.Get(), false, "Book");
    FireTrigger(kRemoteTrigger);
    // Needed on every enable, because an earlier reaction may have switched the timer off.
    SetTankTimer(true);
}

// Depends on the activity drawn in OnEnable: a reader loses only the book and the chair stays put,
// while a driver loses the remote and the tank halts where it is.
void BoyBehavior::HandleInteraction() {
    BeginReaction();
    if (currentActivity == BoyActivity::ReadingBook) {
        ShowProp(Book.Get(), false, "Book");
        return;
    }
    ShowProp(RemoteControl.Get(), false, "RemoteControl");
    SetTankTimer(false);
}

// ---------------------------------------------------------------- GirlBehavior
TW_REGISTER(GirlBehavior) {
    t.Field("Guitar", &GirlBehavior::Guitar);
    t.State("currentActivity", &GirlBehavior::currentActivity);
}

// The guitar is set in both branches, so one hidden by an earlier reaction comes back when she
// draws Guitar again.
void GirlBehavior::OnEnable() {
    currentActivity = static_cast<GirlActivitiy>(Pick(2));
    if (currentActivity == GirlActivitiy::Guitar) {
        ShowProp(Guitar.Get(), true, "Guitar");
        FireTrigger(kGuitarTrigger);
        return;
    }
    ShowProp(Guitar.Get(), false, "Guitar");
    FireTrigger(kDanceTrigger);
}

void GirlBehavior::HandleInteraction() {
    BeginReaction();
    if (currentActivity == GirlActivitiy::Guitar) ShowProp(Guitar.Get(), false, "Guitar");
}

// ---------------------------------------------------------------- HeldProp
TW_REGISTER(HeldProp) { t.Field("Hand", &HeldProp::Hand); }

void HeldProp::Awake() {
    GameObject* hand = Hand.Get();
    if (!hand) {
        Log::Warning("HeldProp: no Hand on " + Name() + "; it stays where the scene put it");
        return;
    }
    // The false keeps the local values, so an offset of (0, 0.1, 0) from the old parent becomes
    // the same offset from the hand, and the prop moves in the world. A prop already under the
    // hand is left alone.
    if (GetTransform().Parent() != &hand->GetTransform()) GetTransform().SetParent(&hand->GetTransform(), false);
}

}  // namespace tw::game
