// Widget events (a button's onClick, a slider's onValueChanged): calls bound in scene
// data, each naming a registered operation on a component of a target object, plus
// listeners added from code at run time.
//
// A bound call in a scene file:
//   {"target": {"ref": "Menu/Panel"}, "type": "PanelSwitcher", "operation": "Show", "argument": 2}
// `type` names the component on the target (empty: the first component that registers
// the operation); `argument` is an optional constant (number, text, bool, colour array,
// or an object reference). An event that carries a value (a toggle's bool, a slider's
// float, an input field's text) passes it to calls that have no constant argument.
#pragma once
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/reflect/registry.h"

namespace tw {

// The constant argument of a bound call: any JSON value; null means none. Object
// references are resolved when the call is read, so the call keeps a live handle.
struct BoundArgument {
    Json value;
    bool Has() const { return !value.is_null(); }
};

template <>
struct FieldTraits<BoundArgument> {
    static constexpr const char* kName = "argument";
    static bool FromJson(const Json& j, BoundArgument& v, ResolveContext* ctx, std::string& e);
    static Json ToJson(const BoundArgument& v) { return v.value; }
    static void Remap(BoundArgument& v, const RemapFn& fn);
};

struct BoundCall {
    TW_RECORD_TYPE(BoundCall)
    Ref<GameObject> target;
    std::string type;       // component type name on the target
    std::string operation;  // registered operation name
    BoundArgument argument;

    // Calls the operation with the constant argument, or with eventValue when there is
    // none. A missing target, type or operation, or an argument that does not convert,
    // logs one line naming `owner` and does nothing. Returns true when the call ran.
    bool Invoke(const Json& eventValue, const std::string& owner) const;
};

// Listeners with the event's arguments (none, or one value).
template <class... Args>
class UiEvent {
    static_assert(sizeof...(Args) <= 1, "a UI event carries at most one value");

public:
    using Listener = std::function<void(Args...)>;

    UiEvent() = default;
    // Copies keep the bound calls only: run-time listeners belong to the original's code.
    UiEvent(const UiEvent& o) : calls_(o.calls_) {}
    UiEvent& operator=(const UiEvent& o) {
        calls_ = o.calls_;
        return *this;
    }

    // Adds a run-time listener; returns an id for RemoveListener.
    int AddListener(Listener fn) {
        listeners_.push_back({nextId_, std::move(fn)});
        return nextId_++;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    // Drops the run-time listeners; the bound calls from scene data stay.
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size(); }

    std::vector<BoundCall>& Calls() { return calls_; }
    const std::vector<BoundCall>& Calls() const { return calls_; }
    void AddCall(BoundCall c) { calls_.push_back(std::move(c)); }

    // Bound calls first (in their order), then listeners (in the order added). A
    // listener that throws is logged and the others still run; listeners added or
    // removed during the call take effect from the next one.
    void Invoke(const std::string& owner, Args... args) {
        Json value = ValueJson(args...);
        auto calls = calls_;
        for (auto& c : calls) c.Invoke(value, owner);
        auto listeners = listeners_;
        for (auto& l : listeners) {
            try {
                l.fn(args...);
            } catch (const std::exception& e) {
                Log::Error(owner + " listener: " + e.what());
            } catch (...) {
                Log::Error(owner + " listener: unknown exception");
            }
        }
    }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    static Json ValueJson() { return nullptr; }
    template <class A>
    static Json ValueJson(const A& a) {
        return Json(a);
    }
    std::vector<BoundCall> calls_;
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

// Scene files give a UI event as the list of its bound calls.
template <class... Args>
struct FieldTraits<UiEvent<Args...>> {
    static constexpr const char* kName = "event";
    static bool FromJson(const Json& j, UiEvent<Args...>& v, ResolveContext* ctx, std::string& e) {
        return FieldTraits<std::vector<BoundCall>>::FromJson(j, v.Calls(), ctx, e);
    }
    static Json ToJson(const UiEvent<Args...>& v) { return FieldTraits<std::vector<BoundCall>>::ToJson(v.Calls()); }
    static void Remap(UiEvent<Args...>& v, const RemapFn& fn) {
        FieldTraits<std::vector<BoundCall>>::Remap(v.Calls(), fn);
    }
};

}  // namespace tw
