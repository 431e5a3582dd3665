/*
 * Gives each Object a slot and generation at construction and retires that pair at destruction, so
 * an old id stops resolving even when its slot is reused. Freed slots are taken again before the
 * table grows.
 */
#include "engine/reflect/object.h"

#include <vector>

namespace tw {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct Table {
    std::vector<Slot> slots{1};  // slot 0 unused so that {0,0} stays null
    std::vector<uint32_t> free;
    size_t live = 0;
};
Table& T() {
    static Table t;
    return t;
}
}  // namespace

Object::Object() {
    auto& t = T();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        index = uint32_t(t.slots.size());
        // May reallocate slots, so no Slot pointer or reference can be kept across constructing an
        // Object.
        t.slots.push_back({});
    }
    t.slots[index].object = this;
    id_ = {index, t.slots[index].generation};
    ++t.live;
}

Object::~Object() {
    auto& t = T();
    Slot& s = t.slots[id_.index];
    s.object = nullptr;
    // An id {5, 1} misses from here on, since slot 5 now holds generation 2.
    if (++s.generation == 0) s.generation = 1;  // generation 0 means null
    t.free.push_back(id_.index);
    --t.live;
}

namespace ObjectTable {
Object* Lookup(ObjectId id) {
    if (id.generation == 0) return nullptr;
    auto& t = T();
    if (id.index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.index];
    return s.generation == id.generation ? s.object : nullptr;
}
size_t LiveCount() { return T().live; }
}  // namespace ObjectTable

}  // namespace tw
