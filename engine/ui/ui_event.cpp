/*
 * Reads the calls bound in scene data and runs them. FromJson() turns an object reference into an
 * id when the call is read, and Remap() rewrites that id through a given mapping. Invoke() finds
 * the target, component and operation in that order, then passes the argument; each failed lookup
 * logs an error and returns false.
 */
#include "engine/ui/ui_event.h"

#include "engine/core/world.h"

namespace tw {

TW_REGISTER_RECORD(BoundCall) {
    t.Field("target", &BoundCall::target);
    t.Field("type", &BoundCall::type);
    t.Field("operation", &BoundCall::operation);
    t.Field("argument", &BoundCall::argument);
}

bool FieldTraits<BoundArgument>::FromJson(const Json& j, BoundArgument& v, ResolveContext* ctx, std::string& e) {
    if (j.is_object() && (j.contains("ref") || j.contains("$id"))) {
        Object* o = ResolveReference(j, ctx, e);
        if (!o && !e.empty()) return false;
        // A reference that resolves to nothing without an error becomes null, which counts as no
        // argument, so the call then receives the event's value.
        v.value = o ? ObjectToJson(o) : Json(nullptr);
        return true;
    }
    // Any other value is kept unchecked; whether it suits the operation shows only in Invoke().
    v.value = j;
    return true;
}

void FieldTraits<BoundArgument>::Remap(BoundArgument& v, const RemapFn& fn) {
    // Plain constants and null pass through untouched.
    if (v.value.is_object() && v.value.contains("$id") && v.value["$id"].is_number_unsigned()) {
        ObjectId id = fn(ObjectId::FromPacked(v.value["$id"].get<uint64_t>()));
        v.value = Json{{"$id", id.Packed()}};
    }
}

namespace {
std::string Describe(const BoundCall& c) {
    return (c.type.empty() ? std::string("?") : c.type) + "." + (c.operation.empty() ? "?" : c.operation);
}
}  // namespace

bool BoundCall::Invoke(const Json& eventValue, const std::string& owner) const {
    GameObject* g = target.Get();
    if (!g || g->IsPendingDestroy()) {
        Log::Error(owner + ": bound call " + Describe(*this) + " has no target (missing or destroyed); nothing called");
        return false;
    }
    Component* comp = nullptr;
    const OpInfo* op = nullptr;
    // A named type looks only at the component GetComponent() returns, with no fallback to others.
    if (!type.empty()) {
        const TypeInfo* info = TypeRegistry::Find(type);
        if (!info) {
            Log::Error(owner + ": bound call " + Describe(*this) + ": no type is registered as " + type);
            return false;
        }
        comp = g->GetComponent(*info);
        if (!comp) {
            Log::Error(owner + ": bound call " + Describe(*this) + ": " + g->Name() + " has no " + type);
            return false;
        }
        op = comp->Type().FindOp(operation);
    } else {
        for (auto& c : g->Components()) {
            if (c->IsPendingDestroy()) continue;
            // The assignment is intended: op stays null if no component has the operation, and
            // comp is set only on a match.
            if ((op = c->Type().FindOp(operation))) {
                comp = c.get();
                break;
            }
        }
    }
    if (!op) {
        Log::Error(owner + ": bound call " + Describe(*this) + ": " +
                   (comp ? comp->Type().name : "no component of " + g->Name()) + " has no operation " + operation);
        return false;
    }
    // Only null counts as absent: a constant of 0 or false still replaces the event's value.
    const Json& arg = argument.Has() ? argument.value : eventValue;
    bool ok = true;
    std::string err;
    // A static operation gets no instance, though comp is still the component named to Guard.
    World::Guard(comp, operation.c_str(), [&] { ok = op->call(op->isStatic ? nullptr : comp, arg, nullptr, err); });
    if (!ok) Log::Error(owner + ": bound call " + Describe(*this) + ": bad argument: " + err);
    return ok;
}

}  // namespace tw
