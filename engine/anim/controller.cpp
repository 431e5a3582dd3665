/*
 * Turns controller JSON into a checked state machine description in which names have become
 * indices, and keeps one shared copy per path. Controllers::Parse works in a fixed order:
 * parameters first, because states and conditions look them up, then states, then the transitions
 * set aside in a pending list, and last the default state. Errors pile up along the way, and a
 * file with one gives an empty controller. Controllers::Load then names the result, has LoadClips
 * attach the clips and caches it; Controllers::Add takes the same last steps for a controller
 * built in code.
 */
#include "engine/anim/controller.h"

#include <cmath>

#include "engine/anim/anim_json.h"
#include "engine/anim/asset_cache.h"

namespace tw {

// ReadParameter looks up a file's "type" among these names and casts the number back, so the
// numbers must match the enumerators. The same holds for the condition modes below and
// ReadTransition.
TW_REGISTER_ENUM(AnimatorParameterType, {{"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3}});
TW_REGISTER_ENUM(ConditionMode, {{"Greater", 0},
                                 {"Less", 1},
                                 {"Equals", 2},
                                 {"NotEqual", 3},
                                 {"If", 4},
                                 {"IfNot", 5},
                                 {"Trigger", 6}});

// The first match wins and -1 means none. The parser refuses a second state of the same name, but
// Controllers::Add does not check, so there a later duplicate cannot be reached by name.
int AnimatorController::FindState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return int(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return int(i);
    return -1;
}

namespace {

using animjson::Reader;

const char* TypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "Float";
        case AnimatorParameterType::Int: return "Int";
        case AnimatorParameterType::Bool: return "Bool";
        default: return "Trigger";
    }
}

// Float and Int take the four comparisons, Bool takes If and IfNot. A trigger can be tested for
// being set, with If or Trigger, but not for being unset.
bool ModeFits(ConditionMode m, AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
        case AnimatorParameterType::Int:
            return m == ConditionMode::Greater || m == ConditionMode::Less || m == ConditionMode::Equals ||
                   m == ConditionMode::NotEqual;
        case AnimatorParameterType::Bool: return m == ConditionMode::If || m == ConditionMode::IfNot;
        default: return m == ConditionMode::If || m == ConditionMode::Trigger;
    }
}

void ReadParameter(Reader& r, const Json& j, const std::string& ptr, AnimatorController& c) {
    if (!r.Object(j, ptr, {"name", "type", "default"})) return;
    AnimatorParameter p;
    std::string type;
    // The new parameter is not in the list yet, so a match means that an earlier one has the same
    // name.
    if (r.RequiredString(j, "name", ptr, p.name) && c.FindParameter(p.name) >= 0)
        r.Error(Reader::At(ptr, "name"), "a second parameter named '" + p.name + "'");
    if (r.RequiredString(j, "type", ptr, type)) {
        auto v = TypeRegistry::EnumFor(typeid(AnimatorParameterType))->Parse(type);
        if (!v)
            r.Error(Reader::At(ptr, "type"), "'" + type + "' is not Float, Int, Bool or Trigger");
        else
            p.type = AnimatorParameterType(*v);
    }
    // Read after the type, which decides what a default may be. A Bool is stored as 1 or 0 in the
    // same float that numbers use; for an Int, 2.0 passes and 2.5 is an error.
    if (auto it = j.find("default"); it != j.end()) {
        const std::string at = Reader::At(ptr, "default");
        if (p.type == AnimatorParameterType::Trigger)
            r.Error(at, "a trigger has no default");
        else if (p.type == AnimatorParameterType::Bool) {
            bool b = false;
            if (r.Bool(j, "default", ptr, b)) p.defaultFloat = b ? 1.0f : 0.0f;
        } else if (r.Number(j, "default", ptr, p.defaultFloat) && p.type == AnimatorParameterType::Int &&
                   std::trunc(p.defaultFloat) != p.defaultFloat)
            r.Error(at, "expected a whole number");
    }
    c.parameters.push_back(std::move(p));
}

// Transitions name their destination; it is resolved once every state is known.
struct PendingTransition {
    // Points into the document parsed by Controllers::Parse, so it is valid only while that
    // document lives unchanged.
    const Json* json;
    std::string pointer;
    int state;  // source state index; -1 for the any-state list
};

void ReadTransition(Reader& r, const PendingTransition& pt, AnimatorController& c) {
    const Json& j = *pt.json;
    const std::string& ptr = pt.pointer;
    // canTransitionToSelf is among the accepted keys only for the any-state list, not for a
    // state's own transitions.
    const bool anyState = pt.state < 0;
    if (anyState) {
        if (!r.Object(j, ptr,
                      {"to", "conditions", "hasExitTime", "exitTime", "duration", "offset", "canTransitionToSelf"}))
            return;
    } else if (!r.Object(j, ptr, {"to", "conditions", "hasExitTime", "exitTime", "duration", "offset"})) {
        return;
    }
    AnimatorTransition t;
    std::string to;
    if (r.RequiredString(j, "to", ptr, to)) {
        // All states are known by now, so a transition may lead to one that stands later in the
        // file. An index of -1 never leaves Parse, since the recorded error fails the whole file.
        t.to = c.FindState(to);
        if (t.to < 0) r.Error(Reader::At(ptr, "to"), "no state named '" + to + "'");
    }
    r.Bool(j, "hasExitTime", ptr, t.hasExitTime);
    if (r.Number(j, "exitTime", ptr, t.exitTime) && t.exitTime < 0.0f)
        r.Error(Reader::At(ptr, "exitTime"), "exit time must not be negative");
    if (r.Number(j, "duration", ptr, t.duration) && t.duration < 0.0f)
        r.Error(Reader::At(ptr, "duration"), "duration must not be negative");
    if (r.Number(j, "offset", ptr, t.offset) && t.offset < 0.0f)
        r.Error(Reader::At(ptr, "offset"), "offset must not be negative");
    r.Bool(j, "canTransitionToSelf", ptr, t.canTransitionToSelf);
    const Json* conds = nullptr;
    if (r.Array(j, "conditions", ptr, conds) && conds) {
        for (size_t i = 0; i < conds->size(); ++i) {
            const Json& cj = (*conds)[i];
            const std::string cp = Reader::At(Reader::At(ptr, "conditions"), i);
            // A malformed condition is skipped so that the rest still get checked in the same
            // pass. This cannot leave a transition with too few conditions, because the file as a
            // whole is refused.
            if (!r.Object(cj, cp, {"parameter", "mode", "threshold"})) continue;
            AnimatorCondition cond;
            std::string param, mode;
            const bool hasParam = r.RequiredString(cj, "parameter", cp, param);
            if (hasParam) {
                cond.parameter = c.FindParameter(param);
                if (cond.parameter < 0) r.Error(Reader::At(cp, "parameter"), "no parameter named '" + param + "'");
            }
            if (r.RequiredString(cj, "mode", cp, mode)) {
                auto v = TypeRegistry::EnumFor(typeid(ConditionMode))->Parse(mode);
                if (!v) {
                    r.Error(Reader::At(cp, "mode"),
                            "'" + mode + "' is not Greater, Less, Equals, NotEqual, If, IfNot or Trigger");
                } else {
                    cond.mode = ConditionMode(*v);
                    // Whether a mode fits can be judged only for a known parameter; an unknown one
                    // has index -1, which must not reach the lookup.
                    if (cond.parameter >= 0 && hasParam) {
                        const AnimatorParameterType pt2 = c.parameters[size_t(cond.parameter)].type;
                        if (!ModeFits(cond.mode, pt2))
                            r.Error(Reader::At(cp, "mode"), mode + " does not apply to the " +
                                                                std::string(TypeName(pt2)) + " parameter '" + param +
                                                                "'");
                    }
                }
            }
            r.Number(cj, "threshold", cp, cond.threshold);
            t.conditions.push_back(cond);
        }
    }
    // An exit time alone is enough, and so are conditions alone. With neither, nothing would say
    // when the transition should fire.
    if (t.conditions.empty() && !t.hasExitTime) r.Error(ptr, "a transition needs conditions or an exit time");
    (anyState ? c.anyState : c.states[size_t(pt.state)].transitions).push_back(std::move(t));
}

void ReadState(Reader& r, const Json& j, const std::string& ptr, AnimatorController& c,
               std::vector<PendingTransition>& pending) {
    if (!r.Object(j, ptr, {"name", "clip", "speed", "speedParameter", "loop", "transitions"})) {
        c.states.emplace_back();  // keeps later state indices in step with the file
        return;
    }
    AnimatorState s;
    if (r.RequiredString(j, "name", ptr, s.name) && c.FindState(s.name) >= 0)
        r.Error(Reader::At(ptr, "name"), "a second state named '" + s.name + "'");
    r.String(j, "clip", ptr, s.clipPath);
    r.Number(j, "speed", ptr, s.speed);
    std::string speedParam;
    // An empty name counts as no speed parameter. The lookup works only because Parse reads the
    // parameters before the states.
    if (r.String(j, "speedParameter", ptr, speedParam) && !speedParam.empty()) {
        s.speedParameter = c.FindParameter(speedParam);
        if (s.speedParameter < 0)
            r.Error(Reader::At(ptr, "speedParameter"), "no parameter named '" + speedParam + "'");
        else if (c.parameters[size_t(s.speedParameter)].type != AnimatorParameterType::Float)
            r.Error(Reader::At(ptr, "speedParameter"), "'" + speedParam + "' is not a Float parameter");
    }
    bool loop = false;
    // Without "loop" the state keeps its initial wrap setting. An explicit false gives
    // ClampForever, not Once.
    if (j.contains("loop") && r.Bool(j, "loop", ptr, loop)) s.wrap = loop ? WrapMode::Loop : WrapMode::ClampForever;
    // The state goes in before its transitions are queued, so size() - 1 below is its own index, 2
    // for the third state. The transitions wait because they may name states that have not been
    // read yet.
    c.states.push_back(std::move(s));
    const Json* ts = nullptr;
    if (r.Array(j, "transitions", ptr, ts) && ts)
        for (size_t i = 0; i < ts->size(); ++i)
            pending.push_back({&(*ts)[i], Reader::At(Reader::At(ptr, "transitions"), i), int(c.states.size() - 1)});
}

// Made at start-up, so its reset is registered before any World::Reset.
animjson::AssetCache<AnimatorController>& Cache() {
    // "Pets/Cat" reads animations/Pets/Cat.controller.json, and only that full ending is taken off
    // a path. Clips have a cache of their own, so a clip and a controller can share a path. Never
    // deleted, since World's reset handler holds its address.
    static auto* c = new animjson::AssetCache<AnimatorController>(".controller.json",
                                                                  {"Animator controller", "; the animator stays still",
                                                                   "", ", the animator stays still"});
    return *c;
}
const bool kCacheMade = (Cache(), true);

// Takes off the folders and nothing else: callers pass a cache key, which has already lost its
// file ending, so a dot left in the name belongs to it.
std::string StemOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool Controllers::Parse(std::string_view text, const std::string& fileName, AnimatorController& out,
                        std::vector<std::string>& errors) {
    Reader r(fileName, errors);
    AnimatorController c;
    c.file = fileName;
    // Replaces whatever the caller passed in, so after a failure `out` carries the file name and
    // no states.
    auto fail = [&] {
        out = AnimatorController{};
        out.file = fileName;
        return false;
    };
    Json j;
    if (!r.Document(text, j, {"parameters", "defaultState", "states", "anyState"})) return fail();
    const Json* params = nullptr;
    if (r.Array(j, "parameters", "", params) && params)
        for (size_t i = 0; i < params->size(); ++i) ReadParameter(r, (*params)[i], Reader::At("/parameters", i), c);

    std::vector<PendingTransition> pending;
    const Json* states = nullptr;
    if (!j.contains("states"))
        r.Error("", "missing \"states\"");
    else if (r.Array(j, "states", "", states) && states) {
        if (states->empty()) r.Error("/states", "a controller needs at least one state");
        for (size_t i = 0; i < states->size(); ++i) ReadState(r, (*states)[i], Reader::At("/states", i), c, pending);
    }
    const Json* any = nullptr;
    if (r.Array(j, "anyState", "", any) && any)
        for (size_t i = 0; i < any->size(); ++i) pending.push_back({&(*any)[i], Reader::At("/anyState", i), -1});
    // The list of states must be complete here, since ReadTransition looks up destinations in it
    // and adds to its entries. Each list keeps its file order, which is the order in which the
    // animator tries the transitions.
    for (const PendingTransition& p : pending) ReadTransition(r, p, c);

    std::string def;
    if (r.String(j, "defaultState", "", def) && j.contains("defaultState")) {
        // Without the key the controller keeps its initial default state. An unknown name leaves
        // -1 here, but the check for errors just below keeps that from getting out.
        c.defaultState = c.FindState(def);
        if (c.defaultState < 0) r.Error("/defaultState", "no state named '" + def + "'");
    }
    // Tested once at the end, so a single run reports the problems of all sections together.
    if (r.Failed()) return fail();
    out = std::move(c);
    return true;
}

void Controllers::LoadClips(AnimatorController& c) {
    // Only null clips are filled, so a clip set in code is kept. A state without a path gets an
    // empty clip of its own, and Clips::Load returns an empty clip for a bad file, so afterwards
    // every state has a clip that can be used without a null test.
    for (AnimatorState& s : c.states)
        if (!s.clip) s.clip = s.clipPath.empty() ? std::make_shared<AnimationClip>() : Clips::Load(s.clipPath);
}

std::string Controllers::FileFor(const std::string& path) { return Cache().FileFor(path); }

ControllerPtr Controllers::Load(const std::string& path) {
    if (ControllerPtr cached = Cache().Find(path)) return cached;
    const std::string key = Cache().Key(path);
    auto c = std::make_shared<AnimatorController>();
    Cache().Read(path, *c, Controllers::Parse);
    // Must follow the read, because Parse replaces the whole object, name included.
    c->name = StemOf(key);
    LoadClips(*c);
    // A controller whose file failed is stored too, without states, so the failure is logged once
    // and the file is not tried again until the cache is cleared or Add replaces the entry.
    return Cache().Put(key, c);
}

ControllerPtr Controllers::Add(const std::string& path, AnimatorController controller) {
    if (controller.name.empty()) controller.name = StemOf(Cache().Key(path));
    // Clips are attached while the controller can still be changed; once stored it is shared as
    // const. The state and parameter indices inside it are taken as given, with none of the
    // parser's checks.
    LoadClips(controller);
    return Cache().Put(path, std::make_shared<AnimatorController>(std::move(controller)));
}

// Controllers in use stay alive through their shared pointers and hold on to their clips in turn,
// so clearing either cache does not disturb them.
void Controllers::ClearCache() { Cache().Clear(); }

}  // namespace tw
