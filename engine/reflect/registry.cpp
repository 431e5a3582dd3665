/*
 * Keeps the table of registered types, records and enums, and turns JSON into field values and
 * back. Registrars fill a per-C++-type slot first and then publish it by name, so later name
 * lookups and base-chain walks read the same TypeInfo objects. Record reading and writing go
 * through the functions stored in each field, which lead back to the converters here or to those
 * of nested types. Converters report failure as false with a message in err, and each enclosing
 * level puts its own path in front.
 */
#include "engine/reflect/registry.h"

#include <unordered_map>

#include "engine/base/log.h"

namespace tw {
namespace {
// The type-keyed maps own the infos through unique_ptr, so an info keeps its address when a map
// rehashes. The name maps, order and TypeInfo::base hold plain pointers and depend on that.
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enumsByType;
    std::unordered_map<std::string, EnumInfo*> enumsByName;
    std::vector<TypeInfo*> order;
};
// Registrars are static objects in many .cpp files, whose initialization order is not fixed.
// Building the registry on first call makes it ready for whichever runs first.
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

std::optional<int> EnumInfo::Parse(const std::string& s) const {
    for (auto& [n, v] : values)
        if (n == s) return v;
    // A number in text form is accepted too (scripts compare enums by name or number).
    if (!s.empty()) {
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        // The whole text must be consumed: "12" gives 12, while "12ab" stops at 'a' and is
        // refused.
        if (end && *end == '\0') return int(v);
    }
    return std::nullopt;
}

// If several names share a value, the first listed wins. The numeric fallback can be read back by
// Parse.
std::string EnumInfo::NameOf(int v) const {
    for (auto& [n, x] : values)
        if (x == v) return n;
    return std::to_string(v);
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    // Comparing addresses is enough because Slot keeps one TypeInfo per C++ type. A type counts as
    // its own kind.
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}
bool TypeInfo::IsA(std::string_view otherName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t->name == otherName) return true;
    return false;
}
namespace {
// The first entry named `n` of one of TypeInfo's lists, the type's own before its bases'.
template <class Item>
const Item* FindAlongBases(const TypeInfo* t, std::vector<Item> TypeInfo::*list, std::string_view n) {
    // A name repeated in a derived type hides the base's entry. The result points into the vector
    // itself, so it is valid only until that list grows.
    for (; t; t = t->base)
        for (const Item& item : t->*list)
            if (item.name == n) return &item;
    return nullptr;
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view n) const { return FindAlongBases(this, &TypeInfo::fields, n); }
const OpInfo* TypeInfo::FindOp(std::string_view n) const { return FindAlongBases(this, &TypeInfo::ops, n); }
const RoutineInfo* TypeInfo::FindRoutine(std::string_view n) const {
    return FindAlongBases(this, &TypeInfo::routines, n);
}
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    // Inserting at the front turns the derived-to-base walk into base-to-derived order.
    for (const TypeInfo* t = this; t; t = t->base) chain.insert(chain.begin(), t);
    std::vector<const FieldInfo*> out;
    for (auto* t : chain)
        for (auto& f : t->fields) out.push_back(&f);
    return out;
}

namespace TypeRegistry {
// Creates an empty info on first request, so a type can be used as a base before its own registrar
// has run. The registrar later fills that same object.
TypeInfo& Slot(std::type_index t) {
    auto& r = R();
    auto& p = r.byType[t];
    if (!p) p = std::make_unique<TypeInfo>();
    return *p;
}
EnumInfo& EnumSlot(std::type_index t) {
    auto& p = R().enumsByType[t];
    if (!p) p = std::make_unique<EnumInfo>();
    return *p;
}
// Looks up without creating a slot. On null, the enum traits write the plain number and accept
// only numbers.
const EnumInfo* EnumFor(std::type_index t) {
    auto& r = R();
    auto it = r.enumsByType.find(t);
    return it == r.enumsByType.end() ? nullptr : it->second.get();
}
const TypeInfo* RecordFor(std::type_index t) {
    auto& r = R();
    auto it = r.byType.find(t);
    return it == r.byType.end() ? nullptr : it->second.get();
}
// Call this after the name is set, as it is the key. The first type to take a name keeps it; a
// different type with that name is logged and stays out of both byName and order. Publishing the
// same type again changes nothing.
void Publish(TypeInfo& t) {
    auto& r = R();
    auto [it, inserted] = r.byName.emplace(t.name, &t);
    if (!inserted && it->second != &t) {
        Log::Error("TypeRegistry Publish: two types are registered as " + t.name);
        return;
    }
    if (inserted) r.order.push_back(&t);
}
// Unlike Publish, a later enum with the same name replaces the earlier one in name lookup.
void PublishEnum(EnumInfo& e) { R().enumsByName[e.name] = &e; }
const TypeInfo* Find(std::string_view name) {
    auto& r = R();
    auto it = r.byName.find(std::string(name));
    return it == r.byName.end() ? nullptr : it->second;
}
const EnumInfo* FindEnum(std::string_view name) {
    auto& r = R();
    auto it = r.enumsByName.find(std::string(name));
    return it == r.enumsByName.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> All() { return {R().order.begin(), R().order.end()}; }
// Cuts after the last "::", so "tw::ui::Button" becomes "Button". Types that differ only by
// namespace therefore compete for one name in Publish.
std::string StripNamespace(const char* q) {
    std::string s(q);
    auto p = s.rfind("::");
    return p == std::string::npos ? s : s.substr(p + 2);
}
}  // namespace TypeRegistry

Object* ResolveReference(const Json& j, ResolveContext* ctx, std::string& err) {
    // Clearing err lets callers tell the two null results apart: null with empty err is an empty
    // reference, null with text is a failure. Ref's FromJson relies on this.
    err.clear();
    if (j.is_null()) return nullptr;
    if (j.is_object() && j.contains("$id")) {
        const Json& id = j["$id"];
        if (!id.is_number_unsigned() && !id.is_number_integer()) {
            err = "\"$id\" must be a number";
            return nullptr;
        }
        Object* o = ObjectTable::Lookup(ObjectId::FromPacked(id.get<uint64_t>()));
        return o;  // a destroyed target reads as an empty reference, not an error
    }
    if (j.is_object() && j.contains("ref")) {
        if (!ctx) {
            err = "references by path need a scene";
            return nullptr;
        }
        return ctx->Resolve(j, err);
    }
    err = "expected a reference ({\"ref\": \"Path\"}) or null";
    return nullptr;
}

// CoerceObject is defined with GameObject (engine/core/game_object.cpp), which it needs.

Json ObjectToJson(const Object* o) {
    // The nullptr becomes JSON null, which ResolveReference reads back as an empty reference.
    if (!o) return nullptr;
    return Json{{"$id", o->Id().Packed()}};
}

namespace detail {
bool JsonToBool(const Json& j, bool& out, std::string& err) {
    if (!j.is_boolean()) {
        err = "expected true or false";
        return false;
    }
    out = j.get<bool>();
    return true;
}
bool JsonToInt(const Json& j, long long& out, std::string& err) {
    if (j.is_number_integer()) {
        out = j.get<long long>();
        return true;
    }
    // Whole-valued floats pass: 3.0 gives 3, but 2.5 casts to 2 and no longer compares equal. The
    // limits lie just inside the 64-bit range of about 9.22e18, and NaN fails the comparisons.
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Range first: casting an out-of-range double to an integer is undefined.
        if (d >= -9.2e18 && d <= 9.2e18 && d == double((long long)d)) {
            out = (long long)d;
            return true;
        }
    }
    err = "expected a whole number";
    return false;
}
bool JsonToDouble(const Json& j, double& out, std::string& err) {
    if (!j.is_number()) {
        err = "expected a number";
        return false;
    }
    out = j.get<double>();
    return true;
}
bool JsonToString(const Json& j, std::string& out, std::string& err) {
    if (!j.is_string()) {
        err = "expected a string";
        return false;
    }
    out = j.get<std::string>();
    return true;
}
// n may be at most 4, the number of member names. Elements are written as they are read, so a
// failure can leave out half filled; callers pass a scratch array and copy it on success.
bool JsonToFloats(const Json& j, float* out, int n, std::string& err) {
    static const char* kNames[4] = {"x", "y", "z", "w"};
    if (j.is_array()) {
        if (int(j.size()) != n) {
            err = "expected " + std::to_string(n) + " numbers, got " + std::to_string(j.size());
            return false;
        }
        for (int i = 0; i < n; ++i) {
            if (!j[size_t(i)].is_number()) {
                err = "expected a number at [" + std::to_string(i) + "]";
                return false;
            }
            out[i] = j[size_t(i)].get<float>();
        }
        return true;
    }
    // Members left out keep what the caller put in out: {"y": 2} over {5, 6} gives {5, 2}. Only
    // the first n names count, so "z" is unknown when n is 2.
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            int k = -1;
            for (int i = 0; i < n; ++i)
                if (it.key() == kNames[i]) k = i;
            if (k < 0) {
                err = "unknown member '" + it.key() + "'";
                return false;
            }
            if (!it.value().is_number()) {
                err = "expected a number for '" + it.key() + "'";
                return false;
            }
            out[k] = it.value().get<float>();
        }
        return true;
    }
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
}
bool JsonToColor(const Json& j, Color& out, std::string& err) {
    if (j.is_string()) {
        if (auto c = Color::FromHex(j.get<std::string>())) {
            out = *c;
            return true;
        }
        err = "'" + j.get<std::string>() + "' is not a colour (#RRGGBB or #RRGGBBAA)";
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so a three-element array gives an opaque colour.
        float f[4] = {0, 0, 0, 1};
        if (!JsonToFloats(j, f, int(j.size()), err)) return false;
        out = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
    if (j.is_object()) {
        // Channel names are translated to x, y, z, w so that JsonToFloats can do the reading.
        // Missing channels take these defaults, not the old colour: {"r": 0.5} gives (0.5, 0, 0,
        // 1).
        float f[4] = {0, 0, 0, 1};
        Json m = Json::object();
        for (auto it = j.begin(); it != j.end(); ++it) {
            static const std::map<std::string, std::string> kKeys{{"r", "x"}, {"g", "y"}, {"b", "z"}, {"a", "w"}};
            auto k = kKeys.find(it.key());
            if (k == kKeys.end()) {
                err = "unknown member '" + it.key() + "'";
                return false;
            }
            m[k->second] = it.value();
        }
        if (!JsonToFloats(m, f, 4, err)) return false;
        out = Color{f[0], f[1], f[2], f[3]};
        return true;
    }
    err = "expected [r, g, b(, a)] or \"#RRGGBB\"";
    return false;
}
// Fields absent from the JSON keep their values. Reading stops at the first error with earlier
// fields already written, which is why the record traits pass a temporary copy.
bool RecordFromJson(const TypeInfo& t, void* obj, const Json& j, ResolveContext* ctx, std::string& err) {
    if (!j.is_object()) {
        err = "expected an object for " + t.name;
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = t.FindField(it.key());
        if (!f || f->isStatic) {
            err = "." + it.key() + ": " + t.name + " has no setting " + it.key();
            return false;
        }
        if (!f->fromJson(obj, it.value(), ctx, err)) {
            // Prefixes build up from the inside out, giving messages such as ".items: [2]: .speed:
            // expected a number".
            err = "." + it.key() + ": " + err;
            return false;
        }
    }
    return true;
}
Json RecordToJson(const TypeInfo& t, const void* obj) {
    Json o = Json::object();
    // Static fields belong to no single object and are left out, matching RecordFromJson, which
    // refuses them. With base fields first, a derived field of the same name overwrites the base's
    // value, the same one FindField would pick.
    for (auto* f : t.AllFields())
        if (!f->isStatic) o[f->name] = f->toJson(obj);
    return o;
}
void RecordRemap(const TypeInfo& t, void* obj, const RemapFn& fn) {
    // Fields added with TypeBuilder::Static have no remap function, and calling an empty
    // std::function would throw.
    for (auto* f : t.AllFields())
        if (f->remap) f->remap(obj, fn);
}
}  // namespace detail

}  // namespace tw
