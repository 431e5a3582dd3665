/*
 * Registers the two base component types and implements what a Behaviour offers to game code.
 * Behaviour keeps only its enabled flag up to date here; routines and delayed calls are passed to
 * the World along with the behaviour they belong to, so the World must be reachable whenever these
 * are used.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw {

const TypeInfo& Component::StaticType() { return detail::DeclareType<Component>("Component"); }
const TypeInfo& Behaviour::StaticType() { return detail::DeclareType<Behaviour>("Behaviour"); }

namespace {
// Fills in both base types during static initialisation through the one baseTypesRegistrar object.
// StaticType returns a const reference, hence the casts: the shared TypeInfo is changed in place.
// Component comes first because Behaviour's base points to it, and each type is published only
// once it is complete.
struct BaseTypesRegistrar {
    BaseTypesRegistrar() {
        TypeInfo& c = const_cast<TypeInfo&>(Component::StaticType());
        c.isAbstract = true;
        c.registered = true;
        TypeRegistry::Publish(c);
        TypeInfo& b = const_cast<TypeInfo&>(Behaviour::StaticType());
        b.base = &c;
        b.isAbstract = true;
        TypeBuilder<Behaviour> tb(b);
        Behaviour::TwReflect(tb);
        b.registered = true;
        TypeRegistry::Publish(b);
    }
} baseTypesRegistrar;
}  // namespace

// The text is the key under which scene files set the flag.
void Behaviour::TwReflect(TypeBuilder<Behaviour>& t) { t.Field("enabled", &Behaviour::enabled_); }

// Needs an owning object; there is no null check here, unlike in SetEnabled.
const std::string& Component::Name() const { return gameObject_->Name(); }

void Behaviour::SetEnabled(bool on) {
    // Setting the same value again must not enable or disable a second time.
    if (on == enabled_) return;
    // Stored before the World is told, so code run by that call already sees the new value.
    enabled_ = on;
    // Without a live, active object only the flag changes.
    if (!gameObject_ || !World::Get().IsLive(*gameObject_) || !gameObject_->ActiveInHierarchy()) return;
    if (on)
        World::Get().EnableBehaviour(*this);
    else
        World::Get().DisableBehaviour(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->ActiveInHierarchy() && !IsPendingDestroy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine, const std::string& name) {
    return World::Get().StartRoutine(*this, std::move(routine), name);
}

// Looks the routine up by name in the behaviour's actual type and builds it from arg. An unknown
// name or a failed build logs an error and returns an empty handle, and nothing starts.
RoutineHandle Behaviour::StartRoutine(const std::string& name, const Json& arg) {
    const RoutineInfo* info = Type().FindRoutine(name);
    if (!info) {
        Log::Error(Type().name + " StartRoutine: no routine named " + name);
        return {};
    }
    Routine r;
    std::string err;
    if (!info->make(this, arg, nullptr, err, r)) {
        Log::Error(Type().name + " StartRoutine " + name + ": " + err);
        return {};
    }
    return World::Get().StartRoutine(*this, std::move(r), name);
}

void Behaviour::StopRoutine(const RoutineHandle& h) { World::Get().StopRoutine(h); }
// A pointer to a name limits the call to that name; nullptr covers all of this behaviour's
// routines. CancelInvoke works the same way.
void Behaviour::StopRoutine(const std::string& name) { World::Get().StopRoutines(*this, &name); }
void Behaviour::StopAllRoutines() { World::Get().StopRoutines(*this, nullptr); }

void Behaviour::Invoke(const std::string& operation, float delaySeconds) {
    // The -1 goes where InvokeRepeating passes its interval.
    World::Get().AddInvoke(*this, operation, delaySeconds, -1);
}
void Behaviour::InvokeRepeating(const std::string& operation, float delaySeconds, float intervalSeconds) {
    World::Get().AddInvoke(*this, operation, delaySeconds, intervalSeconds);
}
void Behaviour::CancelInvoke(const std::string& operation) { World::Get().CancelInvokes(*this, &operation); }
void Behaviour::CancelInvoke() { World::Get().CancelInvokes(*this, nullptr); }
bool Behaviour::IsInvoking(const std::string& operation) const { return World::Get().IsInvoking(*this, operation); }

}  // namespace tw
