// Components and behaviours: what is attached to a GameObject. A Behaviour adds the
// enabled switch, the lifecycle callbacks the frame loop calls, routines, delayed
// calls by operation name and messages.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/reflect/registry.h"

namespace tw {

class GameObject;
class Transform;
class Collider;       // physics module
struct Collision;     // physics module
class Collider2D;     // physics module (2D)
struct Collision2D;   // physics module (2D)
struct PointerEvent;  // ui module
class Routine;
struct RoutineHandle;

class Component : public Object {
public:
    using TwBaseType = void;
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }
    static void TwReflect(TypeBuilder<Component>&) {}

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const { return *transform_; }
    const std::string& Name() const;

    // Same as GetGameObject().GetComponent<T>(): the first component of type T (base
    // classes match) on this object, skipping removed ones; nullptr when there is none.
    template <class T>
    T* GetComponent() const;

    // True for game code and UI widgets; engine parts (colliders, renderers, audio
    // sources) answer false. "Enable every script of an object" uses this.
    virtual bool IsScript() const { return false; }

protected:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // its object's (kept by GameObject; one load for the frame loop)
};

// Per-behaviour bookkeeping the frame loop reads; not part of the public API.
struct BehaviourState {
    bool awoken = false;
    bool started = false;
    bool startQueued = false;
    bool enabledCalled = false;  // OnEnable delivered and OnDisable not yet
    bool noUpdate = false;       // base Update ran: the type does not override it
    bool noLateUpdate = false;
    bool noFixedUpdate = false;
    bool noGui = false;
};

class Behaviour : public Component {
public:
    using TwBaseType = Component;
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }
    static void TwReflect(TypeBuilder<Behaviour>& t);

    bool Enabled() const { return enabled_; }
    // Turning a behaviour off calls OnDisable (when its object is active); on calls
    // OnEnable and, the first time, queues Start. Routines go on; see routine.h.
    void SetEnabled(bool on);
    bool IsActiveAndEnabled() const;
    bool IsScript() const override { return true; }

    // Lifecycle, called by the frame loop. See world.h for the order.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { state_.noUpdate = true; }
    virtual void FixedUpdate() { state_.noFixedUpdate = true; }
    virtual void LateUpdate() { state_.noLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics callbacks reach disabled behaviours too (not inactive objects).
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionStay(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}
    // 2D physics callbacks, delivered after the 2D step with the same reach.
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerStay2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}
    virtual void OnCollisionEnter2D(Collision2D&) {}
    virtual void OnCollisionStay2D(Collision2D&) {}
    virtual void OnCollisionExit2D(Collision2D&) {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}
    // Pointer callbacks from the UI event system (widgets) or from colliders under the pointer.
    virtual void OnPointerDown(PointerEvent&) {}
    virtual void OnPointerUp(PointerEvent&) {}
    virtual void OnPointerClick(PointerEvent&) {}
    virtual void OnPointerEnter(PointerEvent&) {}
    virtual void OnPointerExit(PointerEvent&) {}
    virtual void OnBeginDrag(PointerEvent&) {}
    virtual void OnDrag(PointerEvent&) {}
    virtual void OnEndDrag(PointerEvent&) {}
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}
    // Immediate-mode GUI pass (see ui/immediate.h), once per frame after LateUpdate.
    virtual void OnGUI() { state_.noGui = true; }

    // Routines: run at once up to their first wait; stop when the object is
    // deactivated or the behaviour destroyed (not when merely disabled).
    RoutineHandle StartRoutine(Routine routine, const std::string& name = "");
    RoutineHandle StartRoutine(const std::string& name, const Json& arg = nullptr);  // registered by name
    void StopRoutine(const RoutineHandle& h);
    void StopRoutine(const std::string& name);
    void StopAllRoutines();

    // Delayed and repeating calls of this behaviour's registered operation by name,
    // on scaled time; they survive disabling and deactivation and die with the behaviour.
    void Invoke(const std::string& operation, float delaySeconds);
    void InvokeRepeating(const std::string& operation, float delaySeconds, float intervalSeconds);
    void CancelInvoke(const std::string& operation);
    void CancelInvoke();
    bool IsInvoking(const std::string& operation) const;

    BehaviourState& LoopState() { return state_; }

protected:
    bool enabled_ = true;

private:
    friend class World;
    BehaviourState state_;
};

namespace detail {
// The components of an object in order (defined with GameObject).
const std::vector<std::unique_ptr<Component>>& ComponentsOf(const GameObject& g);
}  // namespace detail

template <class T>
T* Component::GetComponent() const {
    for (auto& c : detail::ComponentsOf(*gameObject_))
        if (!c->IsPendingDestroy())
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class C>
TypeBuilder<C>& TypeBuilder<C>::RoutineOp(const char* name, Routine (C::*fn)()) {
    RoutineInfo r;
    r.name = name;
    r.make = [fn](Component* self, const Json&, ResolveContext*, std::string&, Routine& out) {
        out = (static_cast<C*>(self)->*fn)();
        return true;
    };
    t_.routines.push_back(std::move(r));
    return *this;
}

template <class C>
template <class A>
TypeBuilder<C>& TypeBuilder<C>::RoutineOp(const char* name, Routine (C::*fn)(A)) {
    RoutineInfo r;
    r.name = name;
    r.arity = 1;
    r.make = [fn](Component* self, const Json& j, ResolveContext* ctx, std::string& e, Routine& out) {
        ArgType<A> a{};
        if (!FieldTraits<ArgType<A>>::FromJson(j, a, ctx, e)) return false;
        out = (static_cast<C*>(self)->*fn)(a);
        return true;
    };
    t_.routines.push_back(std::move(r));
    return *this;
}

}  // namespace tw
