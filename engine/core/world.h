// The world: the loaded scenes and the frame loop that drives every object.
//
// One frame (RunFrame), in this fixed order:
//   1. time advances (real step capped at 1/3 s, times the time scale)
//   2. asynchronous scene loads advance (also at time scale 0); a finished one swaps scenes
//   3. Input hooks (platform events, scripted input)
//   4. fixed steps while the accumulator holds 0.02 s of scaled time (none at scale 0):
//      pending Starts, FixedUpdate, FixedStep hooks (physics: simulation, then trigger and
//      contact callbacks), then routines waiting for a fixed step
//   5. pending Starts, Update, due delayed calls, resumed routines, PostUpdate hooks
//      (tweens), UiEvents hooks (pointer events, on-screen controls)
//   6. LateUpdate, then OnGUI
//   7. Render hooks, then routines waiting for the end of the frame, EndOfFrame hooks
//   8. deferred work: destroyed objects and removed components go away, then an
//      immediate scene load happens
// Within a phase behaviours run in scene order (depth first, components in order);
// the persistent objects come after the active scene's.
//
// A fault (exception) thrown by one callback is caught and logged with the class and
// the operation; the frame goes on.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace tw {

enum class Phase { Input, FixedStep, PostUpdate, UiEvents, Render, EndOfFrame, FrameEnd, SceneUnload };

class World {
public:
    static World& Get();
    // Destroys every object (no callbacks), clears routines, delayed calls, scene state
    // and time; for tests and restarts. Registered types and hooks stay.
    static void Reset();
    // Registers a reset of static state (a module's or the game's); Reset calls every
    // handler in registration order after the objects are gone.
    static void AddResetHandler(std::function<void()> fn);

    // Runs one frame of `realSeconds` of real time.
    void RunFrame(double realSeconds);
    int64_t FrameCount() const { return frame_; }

    // Module hooks, called at their phase in registration order (order ties by `order`).
    // FixedStep hooks get the fixed step length.
    int AddHook(Phase phase, std::function<void()> fn, int order = 0);
    void RemoveHook(int id);

    // Objects ---------------------------------------------------------------
    // Copies an object tree (a template or a live object): components with their
    // registered fields; references into the copied tree are remapped to the copy.
    // The copy's Awake/OnEnable run inside this call when it is active; Start later.
    GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr, bool worldPositionStays = false);
    GameObject* Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                            Transform* parent = nullptr);
    // A detached copy of an object tree (no scene, no lifecycle): components with their
    // registered fields; references into the tree point into the copy. Templates and
    // Instantiate are built on it.
    static std::unique_ptr<GameObject> CloneDetached(const GameObject& original);
    // Deferred to the end of the frame (or after a scaled delay, independent of any component).
    void Destroy(Object* target, float delaySeconds = 0);
    // Keeps a root object (and its subtree) alive across scene loads.
    void DontDestroyOnLoad(GameObject* root);
    // Adds a detached tree (built in code or read from a file) to the active scene
    // and runs its lifecycle as activation would.
    GameObject* AddToActiveScene(std::unique_ptr<GameObject> root);

    // Enumerations in scene order, active scene first, then persistent objects.
    std::vector<Component*> FindAll(const TypeInfo& type, bool includeInactive = false);
    Component* FindFirst(const TypeInfo& type);
    // Cached until the hierarchy changes, so per-frame lookups of a type cost a copy.
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) {
        QueryCache& cache = CacheFor(typeid(T), includeInactive);
        if (cache.epoch != epoch_) {
            cache.items.clear();
            ForEachObject(includeInactive, [&](GameObject& g) {
                for (T* t : g.GetComponents<T>()) cache.items.push_back(t);
                return true;
            });
            cache.epoch = epoch_;
        }
        std::vector<T*> out;
        out.reserve(cache.items.size());
        for (Component* c : cache.items) out.push_back(static_cast<T*>(c));
        return out;
    }
    template <class T>
    T* FindFirst() {
        T* found = nullptr;
        ForEachObject(false, [&](GameObject& g) {
            found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    // Visits objects depth first in scene order; stops when fn returns false.
    void ForEachObject(bool includeInactive, const std::function<bool(GameObject&)>& fn);
    Scene& ActiveScene() { return *active_; }
    Scene& PersistentScene() { return *persistent_; }

    // Event delivery for physics and pointer-on-collider callbacks: calls fn on every
    // behaviour of g, enabled or not, when g is active (nothing on an inactive object);
    // each call is guarded like a lifecycle callback.
    static void DeliverToBehaviours(GameObject& g, const char* what, const std::function<void(Behaviour&)>& fn);

    // Application notifications to every active behaviour.
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Calls `fn` on `b`, catching and logging any fault as "<Type>.<what>".
    template <class F>
    static void Guard(const Component* c, const char* what, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogFault(c, what, e.what());
        } catch (...) {
            LogFault(c, what, "unknown exception");
        }
    }
    static void LogFault(const Component* c, const char* what, const char* message);

    // Internal (GameObject, Behaviour, SceneManager) ---------------------------
    void OnHierarchyChanged() { MarkChanged(); }
    // Bumped whenever objects, components or active flags change; cached queries compare it.
    uint64_t ChangeEpoch() const { return epoch_; }
    void ActivateSubtree(GameObject& root);    // root became active in hierarchy
    void DeactivateSubtree(GameObject& root);  // root became inactive in hierarchy
    void RunAwakeEnable(Behaviour& b);
    void EnableBehaviour(Behaviour& b);
    void DisableBehaviour(Behaviour& b);
    void QueueStart(Behaviour& b);
    bool IsLive(const GameObject& g) const;

    RoutineHandle StartRoutine(Behaviour& owner, Routine r, const std::string& name);
    void StopRoutine(RoutineHandle h);
    void StopRoutines(const Behaviour& owner, const std::string* name);
    bool IsRoutineRunning(RoutineHandle h) const;
    void AddInvoke(Behaviour& owner, const std::string& op, double delay, double interval);
    void CancelInvokes(const Behaviour& owner, const std::string* op);
    bool IsInvoking(const Behaviour& owner, const std::string& op) const;
    // The behaviour whose routine is running right now (children attach to it).
    Behaviour* CurrentRoutineOwner() const;

    void RequestSceneLoad(const std::string& name);
    AsyncOperation* RequestSceneLoadAsync(const std::string& name);

    struct Impl;
    Impl& Internal() { return *impl_; }

private:
    bool SwapScene(const std::string& name, std::string& err);
    World();
    ~World();
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int64_t frame_ = 0;
    bool listDirty_ = true;
    uint64_t epoch_ = 1;
    void MarkChanged() {
        listDirty_ = true;
        ++epoch_;
    }
    struct QueryCache {
        uint64_t epoch = 0;
        std::vector<Component*> items;
    };
    QueryCache& CacheFor(const std::type_info& t, bool includeInactive);
    friend struct WorldAccess;
};

// Short forms used by game code.
inline GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr) {
    return World::Get().Instantiate(original, parent);
}
inline void Destroy(Object* target, float delay = 0) { World::Get().Destroy(target, delay); }

}  // namespace tw
