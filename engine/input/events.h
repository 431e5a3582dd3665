// Subscriber lists for the C++ events of the on-screen controls (joystick move,
// button down/press/up). A subscription belongs to an owner object and goes away
// with it: a dead owner is skipped and dropped, so nothing calls into a destroyed
// behaviour.
#pragma once
#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace tw {

template <class Payload>
class EventList {
public:
    using Fn = std::function<void(const Payload&)>;

    // `name` appears in the log line of a subscriber that throws.
    explicit EventList(std::string name) : name_(std::move(name)) {}

    // Calls fn on every Emit while owner lives (skipped while it is pending destruction).
    // An empty owner subscribes for good (until Unsubscribe or Clear). Returns an id.
    int Subscribe(Ref<Object> owner, Fn fn) {
        subs_.push_back(Sub{nextId_, owner.Id(), !owner.Id().IsNull(), std::move(fn), false});
        return nextId_++;
    }
    // Drops every subscription of owner.
    void Unsubscribe(Ref<Object> owner) {
        for (auto& s : subs_)
            if (s.owned && s.owner == owner.Id()) s.dead = true;
        Compact();
    }
    void Unsubscribe(int id) {
        for (auto& s : subs_)
            if (s.id == id) s.dead = true;
        Compact();
    }
    void Clear() {
        for (auto& s : subs_) s.dead = true;
        Compact();
    }
    // Live subscriptions (owners alive or unowned).
    size_t Count() const {
        size_t n = 0;
        for (auto& s : subs_)
            if (!s.dead && (!s.owned || ObjectTable::Lookup(s.owner))) ++n;
        return n;
    }

    // Calls the subscribers in subscription order; ones added during the call wait for
    // the next Emit. A throwing subscriber is logged and the others still run.
    void Emit(const Payload& p) {
        ++depth_;
        size_t n = subs_.size();
        for (size_t i = 0; i < n; ++i) {
            if (subs_[i].dead) continue;
            if (subs_[i].owned) {
                Object* o = ObjectTable::Lookup(subs_[i].owner);
                if (!o) {
                    subs_[i].dead = true;
                    continue;
                }
                if (o->IsPendingDestroy()) continue;
            }
            Fn fn = subs_[i].fn;  // a copy: the subscriber may subscribe and grow the list
            try {
                fn(p);
            } catch (const std::exception& e) {
                Log::Error("Exception in " + name_ + " subscriber: " + e.what());
            } catch (...) {
                Log::Error("Exception in " + name_ + " subscriber: unknown exception");
            }
        }
        --depth_;
        Compact();
    }

private:
    struct Sub {
        int id;
        ObjectId owner;
        bool owned;
        Fn fn;
        bool dead;
    };
    void Compact() {
        if (depth_ > 0) return;
        std::erase_if(subs_, [](const Sub& s) { return s.dead; });
    }
    std::string name_;
    std::vector<Sub> subs_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace tw
