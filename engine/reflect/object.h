// Identity of scene objects and components: generational ids in one process-wide
// table, and Ref<T>, the handle that reads empty once its target is destroyed.
// Nothing keeps a raw pointer to a scene object across frames; it keeps a Ref.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

namespace tw {

struct TypeInfo;

// Slot index plus generation; generation 0 is the null id.
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsNull() const { return generation == 0; }
    uint64_t Packed() const { return (uint64_t(generation) << 32) | index; }
    static ObjectId FromPacked(uint64_t v) { return {uint32_t(v & 0xffffffffu), uint32_t(v >> 32)}; }
    friend bool operator==(ObjectId a, ObjectId b) { return a.index == b.index && a.generation == b.generation; }
    friend bool operator!=(ObjectId a, ObjectId b) { return !(a == b); }
    friend bool operator<(ObjectId a, ObjectId b) { return a.Packed() < b.Packed(); }
};

// Base of GameObject and Component: owns a slot in the object table for its lifetime.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return id_; }
    // Registered type of this object (GameObject, Transform, or a component type).
    virtual const TypeInfo& Type() const = 0;
    // True once Destroy was called; the object still exists until the end of the frame.
    bool IsPendingDestroy() const { return pendingDestroy_; }

protected:
    friend class World;
    friend class GameObject;
    bool pendingDestroy_ = false;

private:
    ObjectId id_;
};

namespace ObjectTable {
// The live object for an id, or nullptr when it was destroyed (or never existed).
Object* Lookup(ObjectId id);
// Number of live objects (tests, stats).
size_t LiveCount();
}  // namespace ObjectTable

// Handle to an object or component. Copyable, comparable; reads empty (Get() ==
// nullptr) once the target is destroyed, even if its slot is reused.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? static_cast<const Object*>(p)->Id() : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.Id()) {}

    // Handle from a raw id; the caller guarantees the object (if alive) is a T.
    static Ref FromId(ObjectId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

    T* Get() const {
        Object* o = ObjectTable::Lookup(id_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
    friend bool operator!=(const Ref& a, const Ref& b) { return !(a.id_ == b.id_); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectId id_;
};

}  // namespace tw
