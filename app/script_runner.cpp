/*
 * Plays a parsed script against a game session, line by line, until a line fails or the game asks
 * to quit. Run passes each line to Exec, which finds the command's row and calls the member at the
 * same index; `expect` and `until` reach the checks through Evaluate in the same way. Input
 * commands build FedInput values and send them through Feed, which applies them and tells a
 * recorder, and RunFrames then advances the game. Log matches and camera extremes are collected as
 * the game runs and read later by checks, until a `mark` clears them. Failures come back as text
 * in `fail`.
 */
#include "app/script_runner.h"

#include "app/serve_server.h"
#include "engine/services/config_endpoint.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/recorder.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/button.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/math/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/gl/render_gl.h"
#include "engine/render/renderer.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/widgets.h"

namespace tw::app {

namespace {

// Seconds an `until` waits when its line names no time-out; RunUntil turns them into frames.
constexpr double kUntilTimeout = 10.0;

std::string Quote(const std::string& s) { return "\"" + ShownValue(s) + "\""; }

// True only when the whole string is a number. `out` is written even on failure: `12x` gives false
// with 12, `abc` gives false with 0. Callers that ignore the result count on the script reader
// having checked the word.
bool ToDouble(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == '\0';
}

// Strings are quoted and shortened by Quote; other values are dumped as JSON in full.
std::string ShowJson(const Json& j) { return j.is_string() ? Quote(j.get<std::string>()) : j.dump(); }

// Every object in scene order, active scene first, inactive ones included.
std::vector<GameObject*> AllObjects() {
    std::vector<GameObject*> out;
    World::Get().ForEachObject(true, [&](GameObject& g) {
        // Objects already marked for destruction are left out, so a path cannot resolve to
        // something about to go away.
        if (!g.IsPendingDestroy()) out.push_back(&g);
        return true;
    });
    return out;
}

// Follows "A/B/C" from the objects named A; prefers a chain of active objects.
GameObject* FollowPath(const std::string& path) {
    std::vector<std::string> segs;
    std::stringstream ss(path);
    // `A/B` gives A and B, and a trailing slash adds nothing. A leading slash gives an empty first
    // name, which then has to match an object's name like any other.
    for (std::string s; std::getline(ss, s, '/');) segs.push_back(s);
    if (segs.empty()) return nullptr;
    GameObject* inactiveMatch = nullptr;
    for (GameObject* g : AllObjects()) {
        if (g->Name() != segs[0]) continue;
        if (segs.size() > 1 && g->Parent()) continue;  // a path starts at a root
        // Depth-first over matching children, active chains first.
        std::function<GameObject*(GameObject*, size_t, bool)> walk = [&](GameObject* cur, size_t i,
                                                                         bool activeOnly) -> GameObject* {
            // `i` is the index of the next name to match, so reaching the end means `cur` matched
            // the last one. The walk backs out of a branch that fails and tries the next child of
            // the same name, so duplicate names are no obstacle.
            if (i == segs.size()) return cur;
            for (auto& c : cur->Children()) {
                if (c->IsPendingDestroy() || c->Name() != segs[i]) continue;
                if (activeOnly && !c->ActiveInHierarchy()) continue;
                if (GameObject* f = walk(c.get(), i + 1, activeOnly)) return f;
            }
            return nullptr;
        };
        // A fully active chain wins at once, even when an earlier root already gave an inactive
        // match.
        if (g->ActiveInHierarchy())
            if (GameObject* f = walk(g, 1, true)) return f;
        // Only the first inactive match is kept, and it is returned only after all roots have been
        // tried for an active one.
        if (!inactiveMatch) inactiveMatch = walk(g, 1, false);
    }
    return inactiveMatch;
}

}  // namespace

// The sink holds `this`, so the destructor has to remove it. Log lines are not stored: each entry
// is compared with the texts WatchLogParts registered, and a match sets that text's flag until
// ForgetLogLines clears it.
ScriptRunner::ScriptRunner(GameSession& session) : session_(session) {
    sink_ = Log::AddSink([this](const LogEntry& e) {
        for (auto& [part, seen] : logSeen_)
            if (!seen && e.text.find(part) != std::string::npos) seen = true;
    });
}

ScriptRunner::~ScriptRunner() { Log::RemoveSink(sink_); }

// Splits at the last dot, so a type name may contain dots itself: `A.B.speed` gives type `A.B` and
// member `speed`. A missing, leading or trailing dot fails, and so does an unknown type, in which
// case `type` is null.
bool ScriptRunner::SplitMember(const std::string& s, const TypeInfo*& type, std::string& member) const {
    auto dot = s.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == s.size()) return false;
    type = TypeRegistry::Find(s.substr(0, dot));
    member = s.substr(dot + 1);
    return type != nullptr;
}

// Finds the object a script word means; null with the reason in `why`. A word with a slash is
// followed as a path. A word without one is read as TYPE.FIELD if the part before its last dot is
// a registered type, and as an object name otherwise. Once the type is known the result is final:
// a bad field or an empty reference does not fall back to a search by name.
GameObject* ScriptRunner::ResolvePath(const std::string& path, std::string& why) {
    const TypeInfo* type = nullptr;
    std::string member;
    if (path.find('/') == std::string::npos && SplitMember(path, type, member)) {
        // TYPE.FIELD: the object or widget a reference field of the first active TYPE points at.
        const FieldInfo* f = type->FindField(member);
        if (!f) {
            why = type->name + " has no field " + member;
            return nullptr;
        }
        Component* c = World::Get().FindFirst(*type);
        if (!c) {
            why = "no active " + type->name;
            return nullptr;
        }
        Json j = f->toJson(f->isStatic ? nullptr : c);
        // A reference field serializes to an object with an `$id`; other values are refused with
        // the value shown.
        if (!j.is_object() || !j.contains("$id")) {
            why = type->name + "." + member + " is not a reference (" + ShowJson(j) + ")";
            return nullptr;
        }
        // The id is looked up afresh each time, so a reference that no longer leads to an object
        // reports as empty.
        Object* o = ObjectTable::Lookup(ObjectId::FromPacked(j["$id"].get<uint64_t>()));
        if (!o) {
            why = type->name + "." + member + " is empty";
            return nullptr;
        }
        if (auto* g = dynamic_cast<GameObject*>(o)) return g;
        // A reference to a component stands for the object that carries it.
        if (auto* comp = dynamic_cast<Component*>(o)) return &comp->GetGameObject();
        why = "unexpected reference";
        return nullptr;
    }
    GameObject* g = nullptr;
    if (path.find('/') != std::string::npos) {
        g = FollowPath(path);
    } else {
        // GameObject::Find has the first say. The walk over AllObjects afterwards also covers
        // inactive objects, so checks such as `active NAME false` can name them.
        g = GameObject::Find(path);
        if (!g)
            for (GameObject* o : AllObjects())
                if (o->Name() == path) {
                    g = o;
                    break;
                }
    }
    if (!g) why = "no object " + Quote(path);
    return g;
}

// Without a path, the first active component of the type; with one, the component on that object,
// which may be inactive. Null with the reason in `why`.
Component* ScriptRunner::FindComponent(const std::string* path, const TypeInfo& type, std::string& why) {
    if (!path) {
        Component* c = World::Get().FindFirst(type);
        if (!c) why = "no active " + type.name;
        return c;
    }
    GameObject* g = ResolvePath(*path, why);
    if (!g) return nullptr;
    Component* c = g->GetComponent(type);
    if (!c) why = Quote(*path) + " has no " + type.name;
    return c;
}

// The session's clock does the conversion, so a `frametime` line changes how many frames the same
// number of seconds takes.
long long ScriptRunner::FramesFor(double seconds) const { return session_.Clock().FramesFor(seconds); }

// Starts the game on first need, which lets lines such as `seed`, `lang` or `set` come before the
// start. The first frame is run here directly, so it is neither counted in framesRun_ nor sampled
// for the camera checks.
void ScriptRunner::EnsureStarted() {
    if (!session_.Started()) {
        session_.Start();
        session_.Frame();
    }
}

// An empty result means carry on. Text comes back only when the option to stop is on and the
// session has recorded a failed load; RunFrames, RunUntil and Run all test it.
std::string ScriptRunner::StoppingLoadFailure() const {
    if (!session_.Opts().stopOnLoadFailure || session_.LoadFailure().empty()) return "";
    return "the scene " + ShownValue(session_.LoadFailure()) + " (the game shows its error screen)";
}

// Runs up to `n` frames and stops early on a quit request or a stopping load failure, so callers
// cannot assume that all of them ran. With 0 it still starts the game.
void ScriptRunner::RunFrames(long long n) {
    EnsureStarted();
    for (long long i = 0; i < n && !Application::QuitRequested() && StoppingLoadFailure().empty(); ++i) {
        session_.Frame();
        // Counted before the sample, so the frame numbers in camera messages begin at 1.
        ++framesRun_;
        SampleCamera();
    }
}

namespace {
std::string ShowPoint(glm::vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return buf;
}

// Gives the path in the form FollowPath reads: a Cube under Walls under Level gives
// `Level/Walls/Cube`.
std::string ObjectPath(const GameObject& g) {
    std::string path = g.Name();
    for (const GameObject* p = g.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}
}  // namespace

// Adds one sample to the camera window that CheckCamera reads: the lowest and highest position on
// each axis, and the first thing found between target and camera. A frame without a camera or a
// target adds no sample.
void ScriptRunner::SampleCamera() {
    FollowCamera* cam = followCamera_.Get();
    // The camera is looked up again only when the remembered one is gone or switched off, for
    // instance after a scene load, which saves a search in each frame.
    if (!cam || !cam->IsActiveAndEnabled()) {
        cam = World::Get().FindFirst<FollowCamera>();
        followCamera_ = Ref<FollowCamera>(cam);
    }
    const Transform* target = cam ? cam->Target().Get() : nullptr;
    if (!target) return;
    // The target's own point, not the camera's (height-limited) pivot: what a player looks at.
    const glm::vec3 at = target->Position() + glm::vec3(0.0f, cam->lookAtHeight, 0.0f);
    const glm::vec3 pos = cam->GetTransform().Position();
    const std::string when = "frame " + std::to_string(framesRun_) + ": camera at " + ShowPoint(pos) + ", target at " +
                             ShowPoint(at);
    RaycastHit hit;
    // Only the first obstacle is kept. Once one is known the cast is skipped until a `mark`
    // empties the window.
    if (camera_.blocker.empty() && Physics::Linecast(at, pos, hit) && hit.collider)
        camera_.blocker = ObjectPath(hit.collider->GetGameObject()) + " in between at " + when;
    for (int a = 0; a < 3; ++a) {
        // The first sample sets both ends of the range. Positions of 1, 3 and 2 on one axis leave
        // lo at 1 and hi at 3, each with the frame it was reached in. The frame counter must go up
        // after the loop, or the first sample would not initialise the axes.
        if (camera_.frames == 0 || pos[a] < camera_.lo[a]) camera_.lo[a] = pos[a], camera_.loAt[a] = when;
        if (camera_.frames == 0 || pos[a] > camera_.hi[a]) camera_.hi[a] = pos[a], camera_.hiAt[a] = when;
    }
    ++camera_.frames;
}

void ScriptRunner::RunSeconds(double seconds) { RunFrames(FramesFor(seconds)); }

// Press and release get a frame each, because the game polls input once per frame and would
// otherwise see both at the same time. Feed has no failing path for mouse input, so its message is
// dropped.
void ScriptRunner::PointerDownUp(glm::vec2 at) {
    std::string unused;
    Feed(FedInput::OfPoint(FedInput::Kind::MouseMove, at), unused);
    Feed(FedInput::OfMouseButton(0, true), unused);
    RunFrames(1);
    Feed(FedInput::OfMouseButton(0, false), unused);
    RunFrames(1);
}

// The single gate for script input: applies it to the engine and then passes it to the recorder,
// if there is one. False with `fail` only when a joystick or on-screen button is not there. It
// runs no frame; the caller decides when the game gets to see the input.
bool ScriptRunner::Feed(const FedInput& f, std::string& fail) {
    using K = FedInput::Kind;
    const std::string& name = f.text;
    switch (f.kind) {
        case K::Key: Input::KeyEvent(f.key, f.down); break;
        case K::MouseMove: Input::MouseMove(f.at); break;
        case K::MouseButton: Input::MouseButtonEvent(f.button, f.down); break;
        case K::Scroll: Input::Scroll(f.at); break;
        case K::Touch: Input::TouchEvent(f.finger, f.phase, f.at); break;
        case K::LetGo: Input::ReleaseAll(); break;
        case K::Text: InputField::InsertText(f.text); break;
        case K::Backspace: InputField::DeleteBackward(); break;
        case K::Submit: InputField::Submit(); break;
        case K::Joystick:
        case K::JoystickRelease: {
            OnScreenJoystick* j = OnScreenJoystick::Find(session_.Opts().joystickObject);
            if (!j && f.kind == K::JoystickRelease) break;  // gone with its scene: nothing holds it
            if (!j)
                return fail = "expected the joystick " + Quote(session_.Opts().joystickObject) + ", saw none", false;
            if (f.kind == K::Joystick)
                j->SetScriptedAxis(f.at);
            else
                j->ReleaseScripted();
            break;
        }
        case K::Button:
        case K::ButtonTap: {
            OnScreenButton* b = OnScreenButton::Find(name);
            if (!b && f.kind == K::Button && !f.down) break;  // gone with its scene: nothing holds it
            if (!b) return fail = "expected an on-screen button " + Quote(name) + ", saw none", false;
            if (f.kind == K::ButtonTap)
                b->Tap();
            else if (f.down)
                b->Press();
            else
                b->Release();
            break;
        }
        case K::ScreenSize:
            Input::SetScreenSize(f.size.x, f.size.y);
            session_.Opts().width = f.size.x;  // a restart keeps it
            session_.Opts().height = f.size.y;
            break;
    }
    // Reached only by input that was accepted. A failing case returns earlier, so the recording
    // does not hold input that would fail again on replay.
    if (SessionRecorder* r = session_.Recorder()) r->Feed(f);
    return true;
}

// Compares a field's value with the script's word; the type of the actual value decides how the
// word is read. `shown` is filled in every case, for the caller's message. The tolerance is
// absolute and applies to plain numbers and to numbers inside arrays.
bool ValueMatches(const Json& actual, const FieldInfo* field, const std::string& expected, double tolerance,
                  std::string& shown) {
    shown = ShowJson(actual);
    if (actual.is_boolean())
        return (expected == "true") == actual.get<bool>() && (expected == "true" || expected == "false");
    if (actual.is_number()) {
        double want = 0;
        if (!ToDouble(expected, want)) return false;
        return std::fabs(actual.get<double>() - want) <= tolerance;
    }
    if (actual.is_string()) {
        if (actual.get<std::string>() == expected) return true;
        if (field && field->enumInfo) {
            // Enums compare by name or number.
            auto v = field->enumInfo->Parse(actual.get<std::string>());
            double want = 0;
            if (v && ToDouble(expected, want)) return *v == int(want);
        }
        return false;
    }
    if (actual.is_null()) return expected == "null" || expected == "none";
    // Vectors and records: compare the JSON text, or numbers element-wise for "[..]".
    Json want = Json::parse(expected, nullptr, false);
    if (want.is_discarded()) return false;
    // With a tolerance of 1e-4, [1, 2.00005, 3] matches `[1,2,3]`. Elements that are not numbers
    // must be equal, and arrays of different length drop to the exact comparison below, which
    // fails.
    if (actual.is_array() && want.is_array() && actual.size() == want.size()) {
        for (size_t i = 0; i < want.size(); ++i) {
            if (actual[i].is_number() && want[i].is_number()) {
                if (std::fabs(actual[i].get<double>() - want[i].get<double>()) > tolerance) return false;
            } else if (actual[i] != want[i]) {
                return false;
            }
        }
        return true;
    }
    // Records are compared exactly, without the tolerance.
    return actual == want;
}

// ---------------------------------------------------------------------------------------
// Checks: one member per row of TW_SCRIPT_CHECKS; w[0] is the check name.

bool ScriptRunner::Evaluate(CheckWords w, std::string& fail) {
    using CheckFn = bool (ScriptRunner::*)(CheckWords, std::string&);
#define TW_CHECK_MEMBER(name, forms, help, member) &ScriptRunner::member,
    // Expanded from the same macro as the check table, so the members stand in row order and the
    // index from FindScriptCheck fits both. A new row needs a member of this signature.
    static constexpr CheckFn kChecks[] = {TW_SCRIPT_CHECKS(TW_CHECK_MEMBER)};
#undef TW_CHECK_MEMBER
    const int i = FindScriptCheck(w[0]);
    // `return fail = ..., false` is used throughout: the comma operator stores the message, then
    // false is returned.
    if (i < 0) return fail = "unknown check " + ShownValue(w[0]), false;
    return (this->*kChecks[i])(w, fail);
}

bool ScriptRunner::CheckScene(CheckWords w, std::string& fail) {
    std::string now = SceneManager::ActiveSceneName();
    if (now == w[1]) return true;
    fail = "expected scene " + Quote(w[1]) + ", saw " + Quote(now);
    return false;
}

// Shared by `active` and `exists`. For `active` a missing object counts as not active, so `active
// X false` passes when X is not there at all.
bool ScriptRunner::CheckPresence(CheckWords w, bool wantExists, std::string& fail) {
    std::string why;
    bool want = w[2] == "true";
    GameObject* g = ResolvePath(w[1], why);
    bool saw = wantExists ? g != nullptr : (g && g->ActiveInHierarchy());
    if (saw == want) return true;
    // Here an active object was wanted and none was found, so the reason from ResolvePath says
    // more than a plain `false`.
    if (!wantExists && !g)
        fail = "expected " + Quote(w[1]) + " active " + w[2] + ", saw " + why;
    else
        fail = "expected " + Quote(w[1]) + " " + w[0] + " " + w[2] + ", saw " + (saw ? "true" : "false");
    return false;
}

bool ScriptRunner::CheckActive(CheckWords w, std::string& fail) { return CheckPresence(w, false, fail); }

bool ScriptRunner::CheckExists(CheckWords w, std::string& fail) { return CheckPresence(w, true, fail); }

bool ScriptRunner::CheckText(CheckWords w, std::string& fail) {
    std::string why;
    GameObject* g = ResolvePath(w[1], why);
    if (!g) return fail = "expected text at " + Quote(w[1]) + ", saw " + why, false;
    std::string text;
    bool found = false;
    // The first component with a string field called `text` decides, whatever its type. Later ones
    // on the same object are not looked at.
    for (auto& c : g->Components()) {
        if (c->IsPendingDestroy()) continue;
        const FieldInfo* f = c->Type().FindField("text");
        if (!f || f->typeName != std::string("string")) continue;
        text = f->toJson(c.get()).get<std::string>();
        found = true;
        break;
    }
    if (!found) return fail = "expected a text on " + Quote(w[1]) + ", saw none", false;
    // Four words mean that the last is a part to look for; three mean that the whole text must be
    // equal.
    bool partial = w.size() == 4;
    const std::string& want = partial ? w[3] : w[2];
    if (partial ? text.find(want) != std::string::npos : text == want) return true;
    fail = std::string("expected text ") + (partial ? "containing " : "") + Quote(want) + ", saw " + Quote(text);
    return false;
}

bool ScriptRunner::CheckPref(CheckWords w, std::string& fail) {
    const std::string& type = w[1];
    PrefsStore& st = session_.Store();
    // Absence ignores the type: a key of any type makes this fail.
    if (type == "absent") {
        if (!st.HasKey(w[2])) return true;
        fail = "expected pref " + Quote(w[2]) + " absent, saw it set";
        return false;
    }
    const std::string& key = w[2];
    const std::string shownKey = ShownValue(key);
    if (!st.HasKey(key)) return fail = "expected pref " + Quote(key) + ", saw it absent", false;
    if (type == "int") {
        double want = 0;
        int v = st.GetInt(key, 0);
        // The stored type has to match as well, so a float 3 does not pass as int 3. Comparing as
        // double means that `3.5` matches no int.
        if (st.KeyType(key) == PrefType::Int && ToDouble(w[3], want) && v == want) return true;
        fail = "expected pref int " + shownKey + " = " + ShownValue(w[3]) + ", saw " +
               (st.KeyType(key) == PrefType::Int ? std::to_string(v) : "a value of another type");
        return false;
    }
    if (type == "float") {
        double want = 0;
        float v = st.GetFloat(key, 0);
        // The tolerance absorbs float rounding: 0.1 stored as a float differs from the double 0.1
        // by about 1.5e-9.
        if (st.KeyType(key) == PrefType::Float && ToDouble(w[3], want) && std::fabs(v - want) <= 1e-4) return true;
        std::ostringstream os;
        os << v;
        fail = "expected pref float " + shownKey + " = " + ShownValue(w[3]) + ", saw " +
               (st.KeyType(key) == PrefType::Float ? os.str() : "a value of another type");
        return false;
    }
    std::string v = st.GetString(key, "");
    bool isString = st.KeyType(key) == PrefType::String;
    // Five words ask for a part of the string, four for equality.
    bool partial = w.size() == 5;
    const std::string& want = partial ? w[4] : w[3];
    if (isString && (partial ? v.find(want) != std::string::npos : v == want)) return true;
    fail = "expected pref string " + shownKey + (partial ? " containing " : " = ") + Quote(want) + ", saw " +
           (isString ? Quote(v) : "a value of another type");
    return false;
}

// Reads the flag the log sink set for this text. It covers lines logged since the last `mark` or
// restart, not only those after the check, and a text that was not registered counts as unseen.
bool ScriptRunner::CheckLogWindow(CheckWords w, bool wantSeen, std::string& fail) {
    auto it = logSeen_.find(w[1]);
    const bool seen = it != logSeen_.end() && it->second;
    if (seen == wantSeen) return true;
    fail = wantSeen ? "expected a log line containing " + Quote(w[1]) + ", saw none since the last mark"
                    : "expected no log line containing " + Quote(w[1]) + ", saw one";
    return false;
}

bool ScriptRunner::CheckLog(CheckWords w, std::string& fail) { return CheckLogWindow(w, true, fail); }

bool ScriptRunner::CheckNolog(CheckWords w, std::string& fail) { return CheckLogWindow(w, false, fail); }

bool ScriptRunner::CheckField(CheckWords w, std::string& fail) {
    std::string why;
    // Four words put an object path before TYPE.FIELD; three use the first active component of the
    // type.
    bool withPath = w.size() == 4;
    const std::string& member = withPath ? w[2] : w[1];
    const std::string& value = withPath ? w[3] : w[2];
    const TypeInfo* type = nullptr;
    std::string name;
    if (!SplitMember(member, type, name)) return fail = "expected TYPE.FIELD, saw " + Quote(member), false;
    const FieldInfo* f = type->FindField(name);
    if (!f) return fail = "expected a field " + ShownValue(member) + ", saw " + type->name + " has none", false;
    Component* c = nullptr;
    // A static field needs no component unless the line names an object, which must then carry the
    // type even though the value is read without it.
    if (!f->isStatic || withPath) {
        c = FindComponent(withPath ? &w[1] : nullptr, *type, why);
        if (!c) return fail = "expected " + ShownValue(member) + " = " + ShownValue(value) + ", saw " + why, false;
    }
    std::string shown;
    if (ValueMatches(f->toJson(f->isStatic ? nullptr : c), f, value, 1e-4, shown)) return true;
    fail = "expected " + ShownValue(member) + " = " + ShownValue(value) + ", saw " + ShownValue(shown);
    return false;
}

bool ScriptRunner::CheckFill(CheckWords w, std::string& fail) {
    std::string why;
    GameObject* g = ResolvePath(w[1], why);
    if (!g) return fail = "expected a fill at " + Quote(w[1]) + ", saw " + why, false;
    // The first component with a `fillAmount` field decides. The tolerance is 0.01, wider than in
    // other checks, so 0.495 passes for 0.5.
    for (auto& c : g->Components()) {
        const FieldInfo* f = c->Type().FindField("fillAmount");
        if (!f) continue;
        std::string shown;
        if (ValueMatches(f->toJson(c.get()), f, w[2], 0.01, shown)) return true;
        fail = "expected fill " + ShownValue(w[2]) + ", saw " + shown;
        return false;
    }
    fail = "expected an image with a fill on " + Quote(w[1]) + ", saw none";
    return false;
}

bool ScriptRunner::CheckTimescale(CheckWords w, std::string& fail) {
    double want = 0;
    ToDouble(w[1], want);
    if (std::fabs(Time::TimeScale() - want) <= 1e-4) return true;
    std::ostringstream os;
    os << Time::TimeScale();
    fail = "expected time scale " + ShownValue(w[1]) + ", saw " + os.str();
    return false;
}

bool ScriptRunner::CheckHostSent(CheckWords w, std::string& fail) {
    ScriptedChannelHost* h = session_.Host();
    bool withArg = w.size() == 3;
    // Without an argument in the line the method name alone has to match. With another host in
    // place of the scripted one the check fails and reports nothing sent.
    if (h && h->WasSent(w[1], withArg ? std::optional<std::string>(w[2]) : std::nullopt)) return true;
    std::string sent;
    if (h)
        for (auto& c : h->Sent()) sent += (sent.empty() ? "" : ", ") + ShownValue(c.method) + "(" + Quote(c.arg) + ")";
    fail = "expected the host to be sent " + ShownValue(w[1]) + (withArg ? "(" + Quote(w[2]) + ")" : "") + ", saw " +
           (sent.empty() ? "nothing" : sent);
    return false;
}

bool ScriptRunner::CheckFile(CheckWords w, std::string& fail) {
    std::filesystem::path p = Application::DataFolder() / w[1];
    // A folder of that name satisfies the check too.
    if (std::filesystem::exists(p)) return true;
    fail = "expected file " + Quote(w[1]) + " in the data folder, saw none";
    return false;
}

bool ScriptRunner::CheckCount(CheckWords w, std::string& fail) {
    const TypeInfo* type = TypeRegistry::Find(w[1]);
    if (!type) return fail = "expected a type " + Quote(w[1]) + ", saw no such type", false;
    double want = 0;
    ToDouble(w[2], want);
    size_t n = World::Get().FindAll(*type).size();
    // Compared as double, so a fractional count matches no number of components.
    if (double(n) == want) return true;
    fail = "expected " + w[2] + " active " + ShownValue(w[1]) + ", saw " + std::to_string(n);
    return false;
}

bool ScriptRunner::CheckOpened(CheckWords w, std::string& fail) {
    for (auto& u : Application::OpenedURLs())
        if (u == w[1]) return true;
    std::string seen;
    for (auto& u : Application::OpenedURLs()) seen += (seen.empty() ? "" : ", ") + Quote(u);
    fail = "expected the link " + Quote(w[1]) + " opened, saw " + (seen.empty() ? "none" : seen);
    return false;
}

// An empty window is a failure, not a pass: without a sampled camera there is nothing to judge.
// `inside` tests the extremes against a box; the other form asks that nothing stood in the way.
bool ScriptRunner::CheckCamera(CheckWords w, std::string& fail) {
    if (camera_.frames == 0)
        return fail = "expected a follow camera with a target since the last mark, saw none", false;
    if (w[1] == "inside") return CheckCameraInside(w, fail);
    if (camera_.blocker.empty()) return true;
    fail = "expected nothing between the follow camera's target and the camera since the last mark, saw " +
           camera_.blocker;
    return false;
}

// The six numbers are two opposite corners in any order, since each axis takes its own minimum and
// maximum: `5 0 5 -5 3 -5` allows x from -5 to 5, y from 0 to 3 and z from -5 to 5. The extremes
// are enough to judge all samples, as the box is aligned to the axes. The first axis out of range
// is reported, its low side before its high side.
bool ScriptRunner::CheckCameraInside(CheckWords w, std::string& fail) const {
    double v[6];
    for (int i = 0; i < 6; ++i) ToDouble(w[size_t(i) + 2], v[i]);
    const char* axis = "xyz";
    for (int a = 0; a < 3; ++a) {
        const double lo = std::min(v[a], v[a + 3]), hi = std::max(v[a], v[a + 3]);
        const bool under = camera_.lo[a]<lo, over = camera_.hi[a]> hi;
        if (!under && !over) continue;
        std::ostringstream os;
        os << "expected the camera's " << axis[a] << " within " << lo << " .. " << hi << " since the last mark, saw "
           << (under ? camera_.lo[a] : camera_.hi[a]) << " at " << (under ? camera_.loAt[a] : camera_.hiAt[a]);
        fail = os.str();
        return false;
    }
    return true;
}

bool ScriptRunner::CheckDigest(CheckWords w, std::string& fail) {
    const std::string now = session_.DigestHex();
    // An exact text comparison, so the case of the hex digits matters.
    if (now == w[1]) return true;
    fail = "expected digest " + w[1] + ", saw " + now;
    return false;
}

// Prints one line per object, children below it and two spaces deeper, for example `Door
// (inactive) tag=Exit [Transform, Label "Open"]`. Null prints the active scene and then the
// persistent one, if that has any objects.
std::string ScriptRunner::Dump(GameObject* root) {
    std::ostringstream os;
    // A std::function rather than `auto`, because the lambda has to call itself for the children.
    std::function<void(GameObject&, int)> one = [&](GameObject& g, int depth) {
        os << std::string(size_t(depth) * 2, ' ') << g.Name() << (g.ActiveSelf() ? "" : " (inactive)");
        if (g.Tag() != "Untagged") os << " tag=" << g.Tag();
        os << " [";
        bool first = true;
        for (auto& c : g.Components()) {
            os << (first ? "" : ", ") << c->Type().name;
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->Enabled()) os << " (disabled)";
            if (const FieldInfo* f = c->Type().FindField("text"); f && f->typeName == std::string("string"))
                os << " " << ShowJson(f->toJson(c.get()));
            first = false;
        }
        os << "]\n";
        for (auto& c : g.Children()) one(*c, depth + 1);
    };
    if (root) {
        one(*root, 0);
    } else {
        os << "scene " << Quote(SceneManager::ActiveSceneName()) << "\n";
        for (auto& r : World::Get().ActiveScene().Roots()) one(*r, 1);
        if (!World::Get().PersistentScene().Roots().empty()) {
            os << "persistent\n";
            for (auto& r : World::Get().PersistentScene().Roots()) one(*r, 1);
        }
    }
    return os.str();
}

// ---------------------------------------------------------------------------------------
// Commands: one member per row of TW_SCRIPT_COMMANDS. The reader has checked each line
// against its row, so the words are there and numbers are in their bounds.

namespace {
// What a recording writes of a command. Input goes as the `feed` lines it is fed as,
// frames as `frametime` and `frames`, starts and restarts as `scene` and `restart`, and
// `app pause` / `app resume` (the session writes those, a window's focus changes alike);
// checks and output leave nothing. These change the state
// otherwise and are written as they stand, before they run:
const char* const kWrittenAsTheyStand[] = {
    "call", "teleport", "host", "host-answer", "set", "delete", "seed", "lang", "clock",
};
// (these start the game first, so the start is written before them)
const char* const kStartingTheGame[] = {"call", "teleport", "host", "app"};
// ... and this one runs its own frame, written with it:
const char* const kWrittenWithTheirFrame[] = {"type"};

bool Among(const std::string& name, std::span<const char* const> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}
}  // namespace

bool ScriptRunner::Exec(const ScriptLine& l, std::string& fail) {
    using RunFn = bool (ScriptRunner::*)(const ScriptLine&, std::string&);
#define TW_COMMAND_MEMBER(name, forms, help, member) &ScriptRunner::member,
    // Same arrangement as in Evaluate: the command table's macro fills this array, so a row and
    // its member share an index.
    static constexpr RunFn kCommands[] = {TW_SCRIPT_COMMANDS(TW_COMMAND_MEMBER)};
#undef TW_COMMAND_MEMBER
    const int i = FindScriptCommand(l.args[0]);
    if (i < 0) return fail = "unknown command", false;
    if (SessionRecorder* r = session_.Recorder()) {
        const std::string& name = l.args[0];
        // If `type` started the game only inside its own member, the start would come between the
        // recorder's waiting line and the frame that line belongs to.
        if (Among(name, kStartingTheGame) || Among(name, kWrittenWithTheirFrame)) EnsureStarted();
        // Written before the outcome is known, so a command that then fails is in the recording
        // too.
        if (Among(name, kWrittenAsTheyStand)) r->Line(l.text);
        if (Among(name, kWrittenWithTheirFrame)) r->LineWithFrame(l.text);
    }
    return (this->*kCommands[i])(l, fail);
}

// Goes to a scene in one of three ways, depending on whether a restart is waiting, the game has
// not started, or it is running. In each case one frame follows, and only then is the active scene
// compared with the name.
bool ScriptRunner::RunScene(const ScriptLine& l, std::string& fail) {
    const std::string& name = l.args[1];
    if (!SceneManager::SceneExists(name))
        return fail = "expected a scene " + Quote(name) + ", saw none by that name", false;
    // First in the script, or first after a restart: the game starts there.
    if (restartPending_) {
        FinishRestart(name);
    } else if (!session_.Started()) {
        session_.Start(name);
    } else {
        // Written here because `scene` is in none of the lists Exec consults. The frame run below
        // is the one this line waits for.
        if (SessionRecorder* r = session_.Recorder()) r->LineWithFrame("scene " + SessionRecorder::Word(name));
        SceneManager::LoadScene(name);
    }
    RunFrames(1);
    if (SceneManager::ActiveSceneName() != name)
        return fail = "expected scene " + Quote(name) + " loaded, saw " + Quote(SceneManager::ActiveSceneName()), false;
    return true;
}

bool ScriptRunner::RunFrameTime(const ScriptLine& l, std::string&) {
    double seconds = 0;
    // A word that is no number also selects the default step.
    if (l.args[1] == "default" || !ToDouble(l.args[1], seconds))
        session_.Clock().UseDefaultStep();
    else
        session_.Clock().SetFrameSeconds(seconds);
    return true;
}

bool ScriptRunner::RunClock(const ScriptLine& l, std::string& fail) {
    const std::string& word = l.args[1];
    if (word == "real") {
        session_.UseRealWallClock();
        return true;
    }
    // The plus is cut off and the minus kept, so `+90` moves the clock forward by 90 seconds and
    // `-90` back by 90. Fractions are dropped: `+1.9` moves it by 1.
    if (word[0] == '+' || word[0] == '-') {
        double seconds = 0;
        if (!ToDouble(word[0] == '+' ? word.substr(1) : word, seconds))
            return fail = "expected +N or -N seconds, saw " + Quote(word), false;
        session_.MoveWallClock(int64_t(seconds));
        return true;
    }
    std::optional<DateTime> at = DateTime::Parse(word);
    if (!at) return fail = "expected a time as yyyy/MM/dd HH:mm:ss, saw " + Quote(word), false;
    session_.SetWallClock(*at);
    return true;
}

bool ScriptRunner::RunApp(const ScriptLine& l, std::string&) {
    EnsureStarted();
    const bool pause = l.args[1] == "pause";
    session_.Pause(pause);
    return true;
}

// The reading side of SessionRecorder::FeedLine: builds one FedInput from the words and applies
// it. Unlike `key`, `tap` or `button`, it runs no frame, so several `feed` lines can belong to the
// frame that a later `frames` line runs.
bool ScriptRunner::RunFeed(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    auto num = [&](size_t i) {
        double v = 0;
        ToDouble(a[i], v);
        return float(v);
    };
    using K = FedInput::Kind;
    const std::string& what = a[1];
    // A recording's header sets the screen size before the game starts, so that one form must not
    // start it.
    if (what != "screen") EnsureStarted();
    FedInput f;
    if (what == "key") {
        Key k = KeyFromName(a[2]);
        if (k == Key::None) return fail = "expected a key name, saw " + Quote(a[2]), false;
        f = FedInput::OfKey(k, a[3] == "down");
    } else if (what == "move" || what == "scroll") {
        f = FedInput::OfPoint(what == "move" ? K::MouseMove : K::Scroll, {num(2), num(3)});
    } else if (what == "mouse") {
        f = FedInput::OfMouseButton(int(num(2)), a[3] == "down");
    } else if (what == "touch") {
        // Words other than the three named here mean `canceled`.
        const TouchPhase phase = a[3] == "began"   ? TouchPhase::Began
                                 : a[3] == "moved" ? TouchPhase::Moved
                                 : a[3] == "ended" ? TouchPhase::Ended
                                                   : TouchPhase::Canceled;
        f = FedInput::OfTouch(int(num(2)), phase, {num(4), num(5)});
    } else if (what == "letgo") {
        f = FedInput::Of(K::LetGo);
    } else if (what == "text") {
        f = FedInput::OfText(K::Text, a[2]);
    } else if (what == "edit") {
        f = FedInput::Of(a[2] == "backspace" ? K::Backspace : K::Submit);
    } else if (what == "joystick") {
        f = a[2] == "release" ? FedInput::OfText(K::JoystickRelease, session_.Opts().joystickObject)
                              : FedInput::OfPoint(K::Joystick, {num(2), num(3)}, session_.Opts().joystickObject);
    } else if (what == "button") {
        // `press` is a tap; for it the down flag is false and Feed does not look at it.
        f = FedInput::OfText(a[3] == "press" ? K::ButtonTap : K::Button, a[2], a[3] == "down");
    } else {
        f = FedInput::OfScreenSize({int(num(2)), int(num(3))});
    }
    return Feed(f, fail);
}

bool ScriptRunner::RunFrames(const ScriptLine& l, std::string&) {
    double n = 0;
    ToDouble(l.args[1], n);
    RunFrames((long long)n);
    return true;
}

bool ScriptRunner::RunWait(const ScriptLine& l, std::string&) {
    double seconds = 0;
    ToDouble(l.args[1], seconds);
    RunSeconds(seconds);
    return true;
}

// Tests the check, runs a frame and tests again until it passes or the time is up. The first test
// comes before any frame, so a condition that already holds costs no time.
bool ScriptRunner::RunUntil(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    // Drops the word `until`, so that w[0] is the check's name as Evaluate expects. A time-out at
    // the end is cut off below for the same reason: checks tell their forms apart by the number of
    // words.
    CheckWords check = CheckWords(a).subspan(1);
    double timeout = kUntilTimeout;
    if (UntilHasTimeout(a)) {
        ToDouble(a.back(), timeout);
        check = check.first(check.size() - 1);
    }
    EnsureStarted();
    long long limit = FramesFor(timeout);
    // With a limit of 3 the check is tested after 0, 1, 2 and 3 frames. `i` goes up even when
    // RunFrames declines to run after a quit request, so the loop still ends.
    for (long long i = 0;; ++i) {
        std::string f;
        if (Evaluate(check, f)) return true;
        if (!StoppingLoadFailure().empty()) return false;  // Run says why
        if (i >= limit) {
            std::ostringstream os;
            os << timeout;
            // The last test's message is kept, so the report shows the value as it stood when time
            // ran out.
            fail = f + " (still after " + os.str() + " s)";
            return false;
        }
        RunFrames(1);
    }
}

bool ScriptRunner::RunExpect(const ScriptLine& l, std::string& fail) {
    EnsureStarted();
    return Evaluate(CheckWords(l.args).subspan(1), fail);
}

bool ScriptRunner::RunClick(const ScriptLine& l, std::string& fail) {
    EnsureStarted();
    return Click(l.args[1], fail);
}

// Presses at the given screen point whatever lies there; only `click` tests what would be hit.
bool ScriptRunner::RunTap(const ScriptLine& l, std::string&) {
    double x = 0, y = 0;
    ToDouble(l.args[1], x);
    ToDouble(l.args[2], y);
    EnsureStarted();
    PointerDownUp({float(x), float(y)});
    return true;
}

// The five numbers are start x and y, end x and y, and seconds. Takes a frame for the press, one
// per step and one for the release.
bool ScriptRunner::RunDrag(const ScriptLine& l, std::string&) {
    double v[5];
    for (int i = 0; i < 5; ++i) ToDouble(l.args[size_t(i) + 1], v[i]);
    EnsureStarted();
    glm::vec2 from{float(v[0]), float(v[1])}, to{float(v[2]), float(v[3])};
    long long n = FramesFor(v[4]);
    std::string unused;
    Feed(FedInput::OfPoint(FedInput::Kind::MouseMove, from), unused);
    Feed(FedInput::OfMouseButton(0, true), unused);
    RunFrames(1);
    for (long long i = 1; i <= n; ++i) {
        // From (0, 0) to (100, 0) in 4 frames the pointer goes to 25, 50, 75 and 100, so it
        // reaches the end before the button is released. With no frames the loop is skipped and
        // the division is not reached.
        Feed(FedInput::OfPoint(FedInput::Kind::MouseMove, from + (to - from) * (float(i) / float(n))), unused);
        RunFrames(1);
    }
    Feed(FedInput::OfMouseButton(0, false), unused);
    RunFrames(1);
    return true;
}

bool ScriptRunner::RunCall(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    std::string why;
    EnsureStarted();
    // call TYPE.OP | call TYPE.OP ARG | call PATH TYPE.OP | call PATH TYPE.OP ARG
    const TypeInfo* type = nullptr;
    std::string op;
    const std::string* path = nullptr;
    const std::string* argText = nullptr;
    // The first word is TYPE.OP only if that type has such an operation. Otherwise it is taken as
    // an object path, since TYPE.FIELD is a valid path too.
    if (SplitMember(a[1], type, op) && type->FindOp(op)) {
        if (a.size() == 4) return fail = "expected call [PATH] TYPE.OPERATION [ARG], saw too many arguments", false;
        if (a.size() == 3) argText = &a[2];
    } else {
        path = &a[1];
        if (a.size() < 3 || !SplitMember(a[2], type, op))
            return fail = "expected TYPE.OPERATION after " + Quote(a[1]) + ", saw " +
                          (a.size() < 3 ? "nothing" : Quote(a[2])),
                   false;
        if (a.size() == 4) argText = &a[3];
    }
    const OpInfo* info = type->FindOp(op);
    if (!info) return fail = "expected an operation " + type->name + "." + ShownValue(op) + ", saw none", false;
    Json arg = nullptr;
    if (argText) {
        // The argument is read as JSON first: `5` is a number, `true` a bool and `[1,2]` an array,
        // while `hello` does not parse and is passed as a string. Without an argument the
        // operation gets null.
        arg = Json::parse(*argText, nullptr, false);
        if (arg.is_discarded()) arg = *argText;  // plain words are strings
    }
    Component* target = nullptr;
    // A static operation needs no component, but a path in the line is still checked to lead to
    // one.
    if (!info->isStatic || path) {
        target = FindComponent(path, *type, why);
        if (!target) return fail = "expected a " + type->name + " to call, saw " + why, false;
    }
    std::string err;
    // Starts as true, so only an operation that itself returns false is reported as refusing its
    // argument.
    bool ok = true;
    World::Guard(target, op.c_str(), [&] { ok = info->call(info->isStatic ? nullptr : target, arg, nullptr, err); });
    if (!ok)
        return fail = "expected " + type->name + "." + op + " to take " + (argText ? Quote(*argText) : "no argument") +
                      ", saw " + err,
               false;
    return true;
}

// With a duration the stick is held that long, let go, and one more frame lets the game see it
// centred. Without one it stays where it is and no frame runs, so a following `wait` moves the
// player until `release`.
bool ScriptRunner::RunJoystick(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    EnsureStarted();
    double x = 0, y = 0;
    ToDouble(a[1], x);
    ToDouble(a[2], y);
    const std::string& name = session_.Opts().joystickObject;
    if (!Feed(FedInput::OfPoint(FedInput::Kind::Joystick, {float(x), float(y)}, name), fail)) return false;
    joystickHeld_ = true;
    if (a.size() == 4) {
        double seconds = 0;
        ToDouble(a[3], seconds);
        RunSeconds(seconds);
        Feed(FedInput::OfText(FedInput::Kind::JoystickRelease, name), fail);
        joystickHeld_ = false;
        RunFrames(1);
    }
    return true;
}

bool ScriptRunner::RunRelease(const ScriptLine&, std::string& fail) {
    EnsureStarted();
    // Feed accepts a release when the joystick is gone, so this command succeeds in a scene
    // without one.
    Feed(FedInput::OfText(FedInput::Kind::JoystickRelease, session_.Opts().joystickObject), fail);
    joystickHeld_ = false;
    RunFrames(1);
    return true;
}

// Runs one frame after the change. `down` leaves the button held for later lines until an `up`.
bool ScriptRunner::RunButton(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    EnsureStarted();
    const auto kind = a[2] == "press" ? FedInput::Kind::ButtonTap : FedInput::Kind::Button;
    if (!Feed(FedInput::OfText(kind, a[1], a[2] == "down"), fail)) return false;
    RunFrames(1);
    return true;
}

bool ScriptRunner::RunKey(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    EnsureStarted();
    Key k = KeyFromName(a[1]);
    if (k == Key::None) return fail = "expected a key name, saw " + Quote(a[1]), false;
    // `press` counts as down here and is followed by the release below, a frame later; `down`
    // leaves the key held.
    Feed(FedInput::OfKey(k, a[2] != "up"), fail);
    RunFrames(1);
    if (a[2] == "press") {
        Feed(FedInput::OfKey(k, false), fail);
        RunFrames(1);
    }
    return true;
}

bool ScriptRunner::RunType(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    std::string why;
    EnsureStarted();
    GameObject* g = ResolvePath(a[1], why);
    if (!g) return fail = "expected an input field at " + Quote(a[1]) + ", saw " + why, false;
    for (auto& comp : g->Components())
        if (const OpInfo* op = comp->Type().FindOp("SetTextFromScript")) {
            std::string err;
            if (!op->call(comp.get(), a[2], nullptr, err)) return fail = err, false;
            // In a recording, this is the frame that the `type` line written by Exec waits for.
            RunFrames(1);
            return true;
        }
    return fail = "expected an input field on " + Quote(a[1]) + ", saw none", false;
}

bool ScriptRunner::RunTeleport(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    std::string why;
    EnsureStarted();
    GameObject* player = GameObject::Find(session_.Opts().playerObject);
    if (!player)
        return fail = "expected the player object " + Quote(session_.Opts().playerObject) + ", saw none", false;
    GameObject* target = ResolvePath(a[1], why);
    if (!target) return fail = "expected a teleport target, saw " + why, false;
    glm::vec3 off{0.0f};
    // Five words carry an offset from the target: `teleport Door 0 1 0` puts the player one unit
    // above it on y. No frame runs here, so the game reacts when a later line runs one.
    if (a.size() == 5)
        for (int i = 0; i < 3; ++i) {
            double d = 0;
            ToDouble(a[size_t(i) + 2], d);
            off[i] = float(d);
        }
    // A transform written by code moves the body at the next fixed step; ask for a warp
    // too so a physics body does not sweep through what lies between.
    player->GetTransform().SetPosition(target->GetTransform().Position() + off);
    player->SendMessage("OnTeleported");
    return true;
}

bool ScriptRunner::RunHost(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    EnsureStarted();
    if (!session_.Host()) return fail = "expected the scripted host, saw another host", false;
    // A missing argument is sent as an empty string.
    session_.Host()->Inject(a[1], a.size() > 2 ? a[2] : "");
    return true;
}

bool ScriptRunner::RunHostAnswer(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    // Handled before the test below, because this form sets up the desktop host and does not need
    // the scripted one.
    if (a[1] == "desktop") {
        std::string why;
        if (!session_.UseDesktopHost(a[2], why))
            return fail = "expected desktop host settings, saw " + Quote(a[2]) + " (" + why + ")", false;
        return true;
    }
    if (!session_.Host()) return fail = "expected the scripted host, saw another host", false;
    if (a[1] == "video") session_.Host()->SetVideoAnswer(a[2] == "yes");
    if (a[1] == "channel") session_.Host()->SetChannelAnswer(a[2]);
    return true;
}

bool ScriptRunner::RunServe(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    const std::string& path = a[1];
    // A request's query and fragment are not part of its path, and a space would end the path in
    // the request line, so none of these characters may appear.
    if (path.empty() || path[0] != '/' || path.find_first_of(" ?#") != std::string::npos)
        return fail = "expected a PATH starting with /, saw " + Quote(path), false;
    // The server starts with the first `serve` line, and later lines add paths to it. The
    // configuration endpoint is pointed at it once, at that moment.
    if (!server_) {
        server_ = std::make_unique<ServeServer>();
        if (!server_->Running()) {
            server_.reset();
            return fail = "expected the loopback web server to listen, saw no free port on 127.0.0.1", false;
        }
        if (!ConfigEndpoint::SetAddress(server_->RootUrl()))
            return fail = "expected the configuration endpoint to take " + Quote(server_->RootUrl()), false;
    }
    if (a[2] == "off") {
        server_->Stop(path);
        return true;
    }
    std::string body;
    const std::string& raw = a[3];
    for (size_t i = 0; i < raw.size(); ++i) {
        // A backslash followed by n becomes a line break, so `a\nb` is served as two lines; a
        // backslash before anything else is kept. Script lines cannot hold a real line break
        // themselves.
        if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == 'n') {
            body += '\n';
            ++i;
        } else {
            body += raw[i];
        }
    }
    double status = 0;
    ToDouble(a[2], status);
    server_->Serve(path, int(status), std::move(body));
    return true;
}

// Leaves the game unstarted, so a script can fill the store and set the network state that the
// start will find.
bool ScriptRunner::RunSet(const ScriptLine& l, std::string& fail) {
    const auto& a = l.args;
    if (a[1] == "network") {
        Application::SetNetworkReachable(a[2] == "on");
        return true;
    }
    PrefsStore& st = session_.Store();
    const std::string& type = a[2];
    if (type == "string") {
        st.SetString(a[3], a[4]);
        return true;
    }
    double num = 0;
    if (!ToDouble(a[4], num))
        return fail = "expected a number for pref " + ShownValue(a[3]) + ", saw " + Quote(a[4]), false;
    // The conversion drops a fraction: `2.7` is stored as 2.
    if (type == "int") st.SetInt(a[3], int(num));
    if (type == "float") st.SetFloat(a[3], float(num));
    return true;
}

bool ScriptRunner::RunDelete(const ScriptLine& l, std::string&) {
    session_.Store().DeleteKey(l.args[2]);
    return true;
}

bool ScriptRunner::RunRestart(const ScriptLine&, std::string&) {
    // Done before the next line runs: a `scene` there starts the game in that scene.
    restartPending_ = true;
    return true;
}

// An empty name leaves the choice of scene to the session. Log flags are cleared after the
// restart, so lines logged while the old game shuts down do not satisfy a later check.
void ScriptRunner::FinishRestart(const std::string& scene) {
    restartPending_ = false;
    session_.Restart(scene);
    ForgetLogLines();
}

bool ScriptRunner::RunSeed(const ScriptLine& l, std::string&) {
    double num = 0;
    ToDouble(l.args[1], num);
    // Kept in the options as well as applied, so the value is there for a later start while a
    // running game draws from the new sequence at once.
    session_.Opts().seed = uint32_t(num);
    Random::Seed(uint32_t(num));
    return true;
}

bool ScriptRunner::RunLang(const ScriptLine& l, std::string&) {
    session_.Opts().lang = l.args[1];
    // Anything but `zh` selects English.
    Application::SetSystemLanguage(l.args[1] == "zh" ? "zh-CN" : "en-US");
    return true;
}

// Opens a new window for the log and camera checks: what was seen before this line no longer
// counts.
bool ScriptRunner::RunMark(const ScriptLine&, std::string&) {
    ForgetLogLines();
    camera_ = CameraWindow{};
    return true;
}

bool ScriptRunner::RunScreenshot(const ScriptLine& l, std::string& fail) {
    const std::string& file = l.args[1];
    EnsureStarted();
    // The reader keeps the name relative and inside the data folder; a link in the folder
    // must not lead out of it either.
    const std::filesystem::path data = Application::DataFolder();
    const std::filesystem::path p = data / file;
    std::error_code ec1, ec2;
    // The weak form resolves links in the part of the path that exists and accepts a file that is
    // not there yet.
    const std::filesystem::path realData = std::filesystem::weakly_canonical(data, ec1);
    const std::filesystem::path real = std::filesystem::weakly_canonical(p, ec2);
    // Compares whole path components, and the data folder must be used up completely. With /data
    // as the folder, /data/shots/a.png passes, while /data2/a.png differs at its first name, which
    // a comparison of plain strings would miss.
    if (ec1 || ec2 || std::mismatch(realData.begin(), realData.end(), real.begin(), real.end()).first != realData.end())
        return fail = "expected a screenshot path inside the data folder, saw " + Quote(file) + " lead out of it",
               false;
    // A run without a window has no renderer. One is made for the first screenshot and stays in
    // place for later frames and screenshots.
    if (!Render::Renderer()) {
        std::string why;
        std::unique_ptr<IRenderer> r = RenderGl::CreateOffscreen(&why);
        if (!r) return fail = "expected a screenshot, saw no GL context (" + why + ")", false;
        Render::SetRenderer(std::move(r));
    }
    TextureData shot;
    // The capture is only requested here; the picture arrives while the next frame is drawn.
    Render::RequestCapture([&shot](const TextureData& t) { shot = t; });
    RunFrames(1);
    if (shot.Empty()) return fail = "expected a screenshot, saw an empty frame", false;
    const std::string png = Textures::EncodePng(shot);
    std::error_code ec;
    // An error is not looked at here, as a missing folder makes opening the file fail and is
    // reported below.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    if (png.empty() || !out)
        return fail = "expected a screenshot written to " + Quote(file) + ", saw a write failure", false;
    return true;
}

bool ScriptRunner::RunDump(const ScriptLine& l, std::string& fail) {
    std::string why;
    EnsureStarted();
    GameObject* root = nullptr;
    if (l.args.size() == 2) {
        root = ResolvePath(l.args[1], why);
        if (!root) return fail = "expected an object to dump, saw " + why, false;
    }
    // Goes to standard output, while failures go to standard error, so the two can be separated.
    std::fputs(Dump(root).c_str(), stdout);
    return true;
}

// Clicks a widget as a player would: it must be active, have a rect and be what the pointer hits
// at its centre. Only then is real pointer input sent there, so a covered widget fails instead of
// being triggered behind what covers it.
bool ScriptRunner::Click(const std::string& path, std::string& fail) {
    std::string why;
    GameObject* g = ResolvePath(path, why);
    if (!g) return fail = "expected a widget at " + Quote(path) + ", saw " + why, false;
    if (!g->ActiveInHierarchy()) return fail = "expected " + Quote(path) + " clickable, saw it inactive", false;
    auto* rect = dynamic_cast<RectTransform*>(&g->GetTransform());
    if (!rect) return fail = "expected a UI widget at " + Quote(path) + ", saw an object without a rect", false;
    Ui::RefreshLayout();  // layout groups place their children before the hit test, as in a frame
    glm::vec2 at = rect->ScreenCenter();
    GameObject* hit = EventSystem::HitTest(at);
    bool inside = false;
    // The hit is often a child, such as the label on a button, so the widget itself or any
    // ancestor of the hit counts.
    for (GameObject* h = hit; h; h = h->Parent())
        if (h == g) inside = true;
    if (!inside) {
        char pos[64];
        std::snprintf(pos, sizeof pos, "(%.0f, %.0f)", at.x, at.y);
        return fail = "expected " + Quote(path) + " hit at its centre " + pos + ", saw " +
                      (hit ? Quote(hit->Name()) + " on top" : std::string("nothing there")),
               false;
    }
    PointerDownUp(at);
    return true;
}

// Carries out a `restart` that no `scene` line followed, and runs the first frame of the new game.
void ScriptRunner::FinishPendingRestart() {
    if (!restartPending_) return;
    FinishRestart("");
    RunFrames(1);
}

// Registers the texts before the first line runs, so that a log line which appears ahead of its
// check is noticed. The sink looks only for registered texts. a[2] here is the word CheckLogWindow
// sees as w[1].
void ScriptRunner::WatchLogParts(const Script& script) {
    for (const ScriptLine& l : script.lines) {
        const auto& a = l.args;
        if ((a[0] == "expect" || a[0] == "until") && a.size() >= 3 && (a[1] == "log" || a[1] == "nolog"))
            logSeen_.try_emplace(a[2], false);
    }
}

void ScriptRunner::ForgetLogLines() {
    for (auto& [part, seen] : logSeen_) seen = false;
}

// Returns 0 when the script passed and 1 on the first failure, which is kept in failure_ and
// printed as `FILE:LINE: text: reason`.
int ScriptRunner::Run(const Script& script) {
    WatchLogParts(script);
    for (const ScriptLine& l : script.lines) {
        // A `scene` line right after a `restart` completes it itself with its own scene; before
        // other lines the restart happens here.
        if (l.args[0] != "scene") FinishPendingRestart();
        std::string fail;
        bool ok = Exec(l, fail);
        // A scene that could not be loaded ends the run at the command it happened in.
        if (std::string stop = StoppingLoadFailure(); !stop.empty()) ok = false, fail = stop;
        if (!ok) {
            failure_ = ShownValue(script.file) + ":" + std::to_string(l.line) + ": " + ShownValue(l.text) + ": " + fail;
            std::fprintf(stderr, "%s\n", failure_.c_str());
            return 1;
        }
        // A quit ends the run as a success; the remaining lines are not run.
        if (Application::QuitRequested()) break;
    }
    // A restart on the last line still takes place, and a script that only changes settings, or is
    // empty, still starts the game.
    FinishPendingRestart();
    EnsureStarted();
    // The loop has tested its own lines, so this catches a load that failed in the start or
    // restart just above.
    if (std::string stop = StoppingLoadFailure(); !stop.empty()) {
        failure_ = ShownValue(script.file) + ": at the start: " + stop;
        std::fprintf(stderr, "%s\n", failure_.c_str());
        return 1;
    }
    return 0;
}

}  // namespace tw::app
