// Type registry: every component type, plain record and enum registers its name,
// bases, fields (scene settings and inspectable state, statics included), named
// operations and routines here, once, next to the type. Scene loading, template
// copying, delayed calls by name, messages, bound button calls and the play-script
// runner all go through it.
//
// Index:
//   TypeInfo, FieldInfo, OpInfo, RoutineInfo, EnumInfo   the registered metadata
//   TypeRegistry                                          lookup by name / C++ type
//   FieldTraits<T>                                        JSON <-> value, copy, ref remap
//   TypeBuilder<T>                                        what a registration writes
//   TW_TYPE / TW_REGISTER                                 the macros of a component type,
//   TW_RECORD_TYPE / TW_REGISTER_RECORD                   of a plain record,
//   TW_REGISTER_ENUM                                      of an enum's names
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/reflect/object.h"

namespace tw {

class Component;
class Behaviour;
struct PointerEvent;
class GameObject;
class Routine;
using Json = nlohmann::json;

// Resolves references while values are read from JSON (scene files, bound calls,
// play scripts). Reference forms: {"ref": "Path/To/Object"} or {"ref": "...", "type": "Comp"}
// resolved by the context, {"$id": <packed ObjectId>} resolved globally, null.
class ResolveContext {
public:
    virtual ~ResolveContext() = default;
    // Object (GameObject or component) for a {"ref": ...} reference; nullptr with err set when missing.
    virtual Object* Resolve(const Json& reference, std::string& err) = 0;
};

// Remaps references inside a copied object tree: old id -> new id (or unchanged).
using RemapFn = std::function<ObjectId(ObjectId)>;

// Reads an object reference; shared by Ref<T> and raw-pointer argument traits.
Object* ResolveReference(const Json& j, ResolveContext* ctx, std::string& err);
// Target of a reference as a GameObject / component of the wanted type (nullptr if it does not fit).
Object* CoerceObject(Object* o, const TypeInfo& wanted);
Json ObjectToJson(const Object* o);

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    std::optional<int> Parse(const std::string& s) const;
    std::string NameOf(int v) const;  // the number as text when it has no name
};

struct FieldInfo {
    enum Kind { Setting, State };
    std::string name;
    std::string typeName;
    Kind kind = Setting;
    bool isStatic = false;
    const EnumInfo* enumInfo = nullptr;  // enum fields compare by name or number
    // Object fields take `self`; static fields ignore it.
    std::function<bool(void* self, const Json&, ResolveContext*, std::string& err)> fromJson;
    std::function<Json(const void* self)> toJson;
    std::function<void(void* dst, const void* src)> copy;
    std::function<void(void* self, const RemapFn&)> remap;
};

struct OpInfo {
    std::string name;
    bool isStatic = false;
    int arity = 0;            // 0 or 1
    std::string argTypeName;  // for messages
    // Calls the operation; an argument that does not convert is an error (false, err set).
    // A 0-arity operation ignores any argument given.
    std::function<bool(void* self, const Json& arg, ResolveContext*, std::string& err)> call;
};

struct RoutineInfo {
    std::string name;
    int arity = 0;
    std::function<bool(Component* self, const Json& arg, ResolveContext*, std::string& err, Routine& out)> make;
};

struct TypeInfo {
    std::string name;
    const TypeInfo* base = nullptr;  // single inheritance chain
    bool isRecord = false;           // plain value record (nested settings, JSON records)
    bool isAbstract = false;
    bool registered = false;
    std::function<std::unique_ptr<Component>()> factory;  // components only, null if abstract
    std::function<std::unique_ptr<void, void (*)(void*)>()> makeRecord;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    std::vector<RoutineInfo> routines;
    // Pointer callbacks of Behaviour this type overrides (PointerCallback bits), found at
    // registration; the UI event system delivers and bubbles pointer events by it.
    uint32_t pointerCallbacks = 0;

    bool IsA(const TypeInfo& other) const;
    bool IsA(std::string_view otherName) const;
    // Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view n) const;
    const OpInfo* FindOp(std::string_view n) const;
    const RoutineInfo* FindRoutine(std::string_view n) const;
    // Every field of the type and its bases, base fields first.
    std::vector<const FieldInfo*> AllFields() const;
};

// Bits of TypeInfo::pointerCallbacks, one per Behaviour pointer callback.
enum PointerCallback : uint32_t {
    kOnPointerDown = 1u << 0,
    kOnPointerUp = 1u << 1,
    kOnPointerClick = 1u << 2,
    kOnPointerEnter = 1u << 3,
    kOnPointerExit = 1u << 4,
    kOnBeginDrag = 1u << 5,
    kOnDrag = 1u << 6,
    kOnEndDrag = 1u << 7,
};

namespace TypeRegistry {
const TypeInfo* Find(std::string_view name);
const EnumInfo* FindEnum(std::string_view name);
std::vector<const TypeInfo*> All();
// Internal: per-C++-type slots.
TypeInfo& Slot(std::type_index t);
EnumInfo& EnumSlot(std::type_index t);
const EnumInfo* EnumFor(std::type_index t);
const TypeInfo* RecordFor(std::type_index t);
void Publish(TypeInfo& t);
void PublishEnum(EnumInfo& e);
std::string StripNamespace(const char* qualified);
}  // namespace TypeRegistry

// ---------------------------------------------------------------- field traits
template <class T, class Enable = void>
struct FieldTraits;

template <class T>
inline constexpr bool kIsRef = false;
template <class T>
inline constexpr bool kIsRef<Ref<T>> = true;

namespace detail {
bool JsonToBool(const Json& j, bool& out, std::string& err);
bool JsonToInt(const Json& j, long long& out, std::string& err);
bool JsonToDouble(const Json& j, double& out, std::string& err);
bool JsonToString(const Json& j, std::string& out, std::string& err);
bool RecordFromJson(const TypeInfo& t, void* obj, const Json& j, ResolveContext* ctx, std::string& err);
Json RecordToJson(const TypeInfo& t, const void* obj);
void RecordRemap(const TypeInfo& t, void* obj, const RemapFn& fn);
const TypeInfo& ObjectTypeOf();  // GameObject
}  // namespace detail

template <>
struct FieldTraits<bool> {
    static constexpr const char* kName = "bool";
    static bool FromJson(const Json& j, bool& v, ResolveContext*, std::string& e) {
        return detail::JsonToBool(j, v, e);
    }
    static Json ToJson(const bool& v) { return v; }
    static void Remap(bool&, const RemapFn&) {}
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* kName = "int";
    static bool FromJson(const Json& j, T& v, ResolveContext*, std::string& e) {
        long long x;
        if (!detail::JsonToInt(j, x, e)) return false;
        v = static_cast<T>(x);
        return true;
    }
    static Json ToJson(const T& v) { return v; }
    static void Remap(T&, const RemapFn&) {}
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* kName = "float";
    static bool FromJson(const Json& j, T& v, ResolveContext*, std::string& e) {
        double x;
        if (!detail::JsonToDouble(j, x, e)) return false;
        v = static_cast<T>(x);
        return true;
    }
    static Json ToJson(const T& v) { return v; }
    static void Remap(T&, const RemapFn&) {}
};

template <>
struct FieldTraits<std::string> {
    static constexpr const char* kName = "string";
    static bool FromJson(const Json& j, std::string& v, ResolveContext*, std::string& e) {
        return detail::JsonToString(j, v, e);
    }
    static Json ToJson(const std::string& v) { return v; }
    static void Remap(std::string&, const RemapFn&) {}
};

namespace detail {
// Vectors read from [x, y, ...] or {"x": .., "y": ..}; missing object members stay 0.
bool JsonToFloats(const Json& j, float* out, int n, std::string& err);
// Colours read from [r, g, b(, a)] (0..1 floats, or 0..255 for Color32) or "#RRGGBB(AA)".
bool JsonToColor(const Json& j, Color& out, std::string& err);
}  // namespace detail

template <int N>
struct FieldTraits<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static constexpr const char* kName = N == 2 ? "vec2" : N == 3 ? "vec3" : "vec4";
    static bool FromJson(const Json& j, V& v, ResolveContext*, std::string& e) {
        float f[4] = {0, 0, 0, 0};
        for (int i = 0; i < N; ++i) f[i] = v[i];  // the object form sets only the members it names
        if (!detail::JsonToFloats(j, f, N, e)) return false;
        for (int i = 0; i < N; ++i) v[i] = f[i];
        return true;
    }
    static Json ToJson(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
    static void Remap(V&, const RemapFn&) {}
};

// Rotations are written as Euler angles in degrees [x, y, z]; [x, y, z, w] reads as a quaternion.
template <>
struct FieldTraits<glm::quat> {
    static constexpr const char* kName = "rotation";
    static bool FromJson(const Json& j, glm::quat& v, ResolveContext*, std::string& e) {
        if (j.is_array() && j.size() == 4) {
            float f[4];
            if (!detail::JsonToFloats(j, f, 4, e)) return false;
            v = glm::normalize(glm::quat(f[3], f[0], f[1], f[2]));
            return true;
        }
        float f[3] = {0, 0, 0};
        if (!detail::JsonToFloats(j, f, 3, e)) return false;
        v = Rot::Euler(Vec3{f[0], f[1], f[2]});
        return true;
    }
    static Json ToJson(const glm::quat& v) {
        Vec3 eu = Rot::ToEuler(v);
        return Json::array({eu.x, eu.y, eu.z});
    }
    static void Remap(glm::quat&, const RemapFn&) {}
};

template <>
struct FieldTraits<Color> {
    static constexpr const char* kName = "color";
    static bool FromJson(const Json& j, Color& v, ResolveContext*, std::string& e) {
        return detail::JsonToColor(j, v, e);
    }
    static Json ToJson(const Color& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void Remap(Color&, const RemapFn&) {}
};

template <>
struct FieldTraits<Color32> {
    static constexpr const char* kName = "color32";
    static bool FromJson(const Json& j, Color32& v, ResolveContext*, std::string& e) {
        if (j.is_array()) {
            float f[4] = {0, 0, 0, 255};
            if (!detail::JsonToFloats(j, f, int(j.size() < 4 ? j.size() : 4), e)) return false;
            if (j.size() < 3) {
                e = "expected [r, g, b] or [r, g, b, a]";
                return false;
            }
            auto c = [](float x) { return uint8_t(x < 0 ? 0 : x > 255 ? 255 : x); };
            v = Color32{c(f[0]), c(f[1]), c(f[2]), c(f[3])};
            return true;
        }
        Color c;
        if (!detail::JsonToColor(j, c, e)) return false;
        v = c.ToColor32();
        return true;
    }
    static Json ToJson(const Color32& v) { return Json::array({v.r, v.g, v.b, v.a}); }
    static void Remap(Color32&, const RemapFn&) {}
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
    static constexpr const char* kName = "enum";
    static bool FromJson(const Json& j, T& v, ResolveContext*, std::string& e) {
        const EnumInfo* info = TypeRegistry::EnumFor(typeid(T));
        if (j.is_number_integer()) {
            v = static_cast<T>(j.get<int>());
            return true;
        }
        if (j.is_string() && info) {
            if (auto x = info->Parse(j.get<std::string>())) {
                v = static_cast<T>(*x);
                return true;
            }
            e = "'" + j.get<std::string>() + "' is not a value of " + info->name;
            return false;
        }
        e = "expected an enum name or number";
        return false;
    }
    static Json ToJson(const T& v) {
        const EnumInfo* info = TypeRegistry::EnumFor(typeid(T));
        return info ? Json(info->NameOf(static_cast<int>(v))) : Json(static_cast<int>(v));
    }
    static void Remap(T&, const RemapFn&) {}
};

template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr const char* kName = "ref";
    static bool FromJson(const Json& j, Ref<T>& v, ResolveContext* ctx, std::string& e) {
        if (j.is_null()) {
            v.Reset();
            return true;
        }
        Object* o = ResolveReference(j, ctx, e);
        if (!o) return e.empty() ? (v.Reset(), true) : false;
        Object* c = CoerceObject(o, T::StaticType());
        if (!c) {
            e = "reference does not lead to a " + T::StaticType().name;
            return false;
        }
        v = Ref<T>(static_cast<T*>(c));
        return true;
    }
    static Json ToJson(const Ref<T>& v) { return ObjectToJson(v.Get()); }
    static void Remap(Ref<T>& v, const RemapFn& fn) { v = Ref<T>::FromId(fn(v.Id())); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static constexpr const char* kName = "list";
    static bool FromJson(const Json& j, std::vector<T>& v, ResolveContext* ctx, std::string& e) {
        if (!j.is_array()) {
            e = "expected an array";
            return false;
        }
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldTraits<T>::FromJson(j[i], out[i], ctx, e)) {
                e = "[" + std::to_string(i) + "]: " + e;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static Json ToJson(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& x : v) a.push_back(FieldTraits<T>::ToJson(x));
        return a;
    }
    static void Remap(std::vector<T>& v, const RemapFn& fn) {
        for (auto& x : v) FieldTraits<T>::Remap(x, fn);
    }
};

template <class T>
struct FieldTraits<std::map<std::string, T>> {
    static constexpr const char* kName = "map";
    static bool FromJson(const Json& j, std::map<std::string, T>& v, ResolveContext* ctx, std::string& e) {
        if (!j.is_object()) {
            e = "expected an object";
            return false;
        }
        std::map<std::string, T> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!FieldTraits<T>::FromJson(it.value(), out[it.key()], ctx, e)) {
                e = "." + it.key() + ": " + e;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static Json ToJson(const std::map<std::string, T>& v) {
        Json o = Json::object();
        for (auto& [k, x] : v) o[k] = FieldTraits<T>::ToJson(x);
        return o;
    }
    static void Remap(std::map<std::string, T>& v, const RemapFn& fn) {
        for (auto& [k, x] : v) FieldTraits<T>::Remap(x, fn);
    }
};

// Plain records: any other class type declared with TW_RECORD_TYPE (and registered
// with TW_REGISTER_RECORD).
template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_class_v<T> && std::is_default_constructible_v<T> &&
                                       std::is_same_v<typename T::TwRecordTag, T>>> {
    static constexpr const char* kName = "record";
    static const TypeInfo& Info() { return TypeRegistry::Slot(typeid(T)); }
    static bool FromJson(const Json& j, T& v, ResolveContext* ctx, std::string& e) {
        T tmp = v;
        if (!detail::RecordFromJson(Info(), &tmp, j, ctx, e)) return false;
        v = std::move(tmp);
        return true;
    }
    static Json ToJson(const T& v) { return detail::RecordToJson(Info(), &v); }
    static void Remap(T& v, const RemapFn& fn) { detail::RecordRemap(Info(), &v, fn); }
};

// ---------------------------------------------------------------- builder
template <class A>
using ArgType = std::remove_cv_t<std::remove_reference_t<A>>;

template <class C>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& t) : t_(t) {}

    // A scene setting: read from scene files, copied by instantiation, readable by scripts.
    template <class V>
    TypeBuilder& Field(const char* name, V C::*member) {
        return AddField(name, member, FieldInfo::Setting);
    }
    // Inspectable state: readable and writable by scripts and copied, but not a scene setting.
    template <class V>
    TypeBuilder& State(const char* name, V C::*member) {
        return AddField(name, member, FieldInfo::State);
    }
    // A static (game-wide) value.
    template <class V>
    TypeBuilder& Static(const char* name, V* var) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldTraits<V>::kName;
        f.kind = FieldInfo::State;
        f.isStatic = true;
        if constexpr (std::is_enum_v<V>) f.enumInfo = TypeRegistry::EnumFor(typeid(V));
        f.fromJson = [var](void*, const Json& j, ResolveContext* ctx, std::string& e) {
            return FieldTraits<V>::FromJson(j, *var, ctx, e);
        };
        f.toJson = [var](const void*) { return FieldTraits<V>::ToJson(*var); };
        t_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R>
    TypeBuilder& Op(const char* name, R (C::*fn)()) {
        OpInfo o = MakeOp0(name);
        o.call = [fn](void* self, const Json&, ResolveContext*, std::string&) {
            (static_cast<C*>(self)->*fn)();
            return true;
        };
        t_.ops.push_back(std::move(o));
        return *this;
    }
    template <class R, class A>
    TypeBuilder& Op(const char* name, R (C::*fn)(A)) {
        OpInfo o = MakeOp0(name);
        o.arity = 1;
        o.argTypeName = FieldTraits<ArgType<A>>::kName;
        o.call = [fn](void* self, const Json& j, ResolveContext* ctx, std::string& e) {
            ArgType<A> a{};
            if (!FieldTraits<ArgType<A>>::FromJson(j, a, ctx, e)) return false;
            (static_cast<C*>(self)->*fn)(a);
            return true;
        };
        t_.ops.push_back(std::move(o));
        return *this;
    }
    template <class R>
    TypeBuilder& StaticOp(const char* name, R (*fn)()) {
        OpInfo o = MakeOp0(name);
        o.isStatic = true;
        o.call = [fn](void*, const Json&, ResolveContext*, std::string&) {
            fn();
            return true;
        };
        t_.ops.push_back(std::move(o));
        return *this;
    }
    template <class R, class A>
    TypeBuilder& StaticOp(const char* name, R (*fn)(A)) {
        OpInfo o = MakeOp0(name);
        o.isStatic = true;
        o.arity = 1;
        o.argTypeName = FieldTraits<ArgType<A>>::kName;
        o.call = [fn](void*, const Json& j, ResolveContext* ctx, std::string& e) {
            ArgType<A> a{};
            if (!FieldTraits<ArgType<A>>::FromJson(j, a, ctx, e)) return false;
            fn(a);
            return true;
        };
        t_.ops.push_back(std::move(o));
        return *this;
    }
    // A routine that can be started and stopped by name.
    TypeBuilder& RoutineOp(const char* name, Routine (C::*fn)());
    template <class A>
    TypeBuilder& RoutineOp(const char* name, Routine (C::*fn)(A));

    TypeInfo& Info() { return t_; }

private:
    template <class V>
    TypeBuilder& AddField(const char* name, V C::*member, FieldInfo::Kind kind) {
        FieldInfo f;
        f.name = name;
        f.typeName = FieldTraits<V>::kName;
        f.kind = kind;
        if constexpr (std::is_enum_v<V>) f.enumInfo = TypeRegistry::EnumFor(typeid(V));
        f.fromJson = [member](void* self, const Json& j, ResolveContext* ctx, std::string& e) {
            return FieldTraits<V>::FromJson(j, static_cast<C*>(self)->*member, ctx, e);
        };
        f.toJson = [member](const void* self) { return FieldTraits<V>::ToJson(static_cast<const C*>(self)->*member); };
        f.copy = [member](void* dst, const void* src) {
            static_cast<C*>(dst)->*member = static_cast<const C*>(src)->*member;
        };
        f.remap = [member](void* self, const RemapFn& fn) {
            FieldTraits<V>::Remap(static_cast<C*>(self)->*member, fn);
        };
        t_.fields.push_back(std::move(f));
        return *this;
    }
    OpInfo MakeOp0(const char* name) {
        OpInfo o;
        o.name = name;
        return o;
    }
    TypeInfo& t_;
};

// Registration entry points used by the macros.
namespace detail {
template <class C>
TypeInfo& DeclareType(const char* qualifiedName) {
    TypeInfo& t = TypeRegistry::Slot(typeid(C));
    if (t.name.empty()) t.name = TypeRegistry::StripNamespace(qualifiedName);
    return t;
}
template <class C>
struct TypeRegistrar {
    // A member named like a pointer callback that is not Behaviour's own is an override.
    // TW_TYPE befriends the registrar, so overrides declared private are seen too.
    static uint32_t PointerCallbacksOf() {
        using Inherited = void (::tw::Behaviour::*)(::tw::PointerEvent&);
        uint32_t m = 0;
#define TW_POINTER_CALLBACK_BIT(fn, bit) \
    if constexpr (requires { &C::fn; })  \
        if constexpr (!std::is_same_v<decltype(&C::fn), Inherited>) m |= bit;
        TW_POINTER_CALLBACK_BIT(OnPointerDown, kOnPointerDown)
        TW_POINTER_CALLBACK_BIT(OnPointerUp, kOnPointerUp)
        TW_POINTER_CALLBACK_BIT(OnPointerClick, kOnPointerClick)
        TW_POINTER_CALLBACK_BIT(OnPointerEnter, kOnPointerEnter)
        TW_POINTER_CALLBACK_BIT(OnPointerExit, kOnPointerExit)
        TW_POINTER_CALLBACK_BIT(OnBeginDrag, kOnBeginDrag)
        TW_POINTER_CALLBACK_BIT(OnDrag, kOnDrag)
        TW_POINTER_CALLBACK_BIT(OnEndDrag, kOnEndDrag)
#undef TW_POINTER_CALLBACK_BIT
        return m;
    }
    explicit TypeRegistrar(const char* qualifiedName) {
        TypeInfo& t = DeclareType<C>(qualifiedName);
        if constexpr (!std::is_same_v<typename C::TwBaseType, void>) t.base = &C::TwBaseType::StaticType();
        t.isAbstract = std::is_abstract_v<C>;
        if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
            t.factory = [] { return std::unique_ptr<Component>(new C()); };
        t.pointerCallbacks = PointerCallbacksOf();
        TypeBuilder<C> b(t);
        C::TwReflect(b);
        t.registered = true;
        TypeRegistry::Publish(t);
    }
};
template <class C>
struct RecordRegistrar {
    explicit RecordRegistrar(const char* qualifiedName, void (*reflect)(TypeBuilder<C>&)) {
        TypeInfo& t = DeclareType<C>(qualifiedName);
        t.isRecord = true;
        t.makeRecord = [] {
            return std::unique_ptr<void, void (*)(void*)>(new C(), [](void* p) { delete static_cast<C*>(p); });
        };
        TypeBuilder<C> b(t);
        reflect(b);
        t.registered = true;
        TypeRegistry::Publish(t);
    }
};
template <class E>
struct EnumRegistrar {
    EnumRegistrar(const char* qualifiedName, std::vector<std::pair<std::string, int>> values) {
        EnumInfo& e = TypeRegistry::EnumSlot(typeid(E));
        e.name = TypeRegistry::StripNamespace(qualifiedName);
        e.values = std::move(values);
        TypeRegistry::PublishEnum(e);
    }
};
}  // namespace detail

}  // namespace tw

// Inside a component class: declares its registered type. Base is the registered base
// class (Component, Behaviour, or another registered type).
#define TW_TYPE(Class, Base)                                             \
public:                                                                  \
    using TwBaseType = Base;                                             \
    static const ::tw::TypeInfo& StaticType();                           \
    const ::tw::TypeInfo& Type() const override { return StaticType(); } \
    static void TwReflect(::tw::TypeBuilder<Class>& t);                  \
    template <class>                                                     \
    friend struct ::tw::detail::TypeRegistrar;                           \
                                                                         \
private:

// In the component's .cpp: registers it; the block that follows fills the TypeBuilder `t`.
#define TW_REGISTER(Class)                                                                         \
    const ::tw::TypeInfo& Class::StaticType() { return ::tw::detail::DeclareType<Class>(#Class); } \
    static ::tw::detail::TypeRegistrar<Class> TW_CONCAT(twRegistrar_, __COUNTER__)(#Class);        \
    void Class::TwReflect([[maybe_unused]] ::tw::TypeBuilder<Class>& t)

// Inside a plain record struct (copyable, default-constructible).
#define TW_RECORD_TYPE(Class)  \
    using TwRecordTag = Class; \
    static void TwReflect(::tw::TypeBuilder<Class>& t);

// In a .cpp: registers the record; the block fills `t`.
#define TW_REGISTER_RECORD(Class)                                                                                      \
    static ::tw::detail::RecordRegistrar<Class> TW_CONCAT(twRecordRegistrar_, __COUNTER__)(#Class, &Class::TwReflect); \
    void Class::TwReflect([[maybe_unused]] ::tw::TypeBuilder<Class>& t)

// In a .cpp: registers an enum's names: TW_REGISTER_ENUM(Language, {{"English", 0}, {"Chinese", 1}});
#define TW_REGISTER_ENUM(Enum, ...) \
    static ::tw::detail::EnumRegistrar<Enum> TW_CONCAT(twEnumRegistrar_, __COUNTER__)(#Enum, __VA_ARGS__)

#define TW_CONCAT_INNER(a, b) a##b
#define TW_CONCAT(a, b) TW_CONCAT_INNER(a, b)
