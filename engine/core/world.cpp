// The world's bookkeeping and its frame loop; world.h gives the frame order.
//
// Sections, in file order:
//   state          the world's records, Get and Reset, hooks, queries over live objects
//   lifecycle      Awake / OnEnable / Start as objects activate, OnDisable, deferred
//                  destruction with OnDestroy
//   cloning        copies of object trees: CloneDetached, Instantiate, AddToActiveScene
//   routines       coroutines: start, resume when their wait is over, stop
//   delayed calls  Invoke by operation name, Destroy after a delay
//   loop           RunFrame and its per-phase dispatch lists; event delivery to
//                  behaviours; application pause and quit
//   scenes         swapping the active scene, load requests, DontDestroyOnLoad, SceneManager
//   time           the Time functions over the loop's clock

#include "engine/core/world.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace tw {

// ------------------------------------------------------------------ state
namespace {
constexpr double kFixedStep = 0.02;
// After a 2 s stall the game moves on by 1/3 s only, before scaling; the real-time clock still
// takes the full 2 s.
constexpr double kMaxDelta = 1.0 / 3.0;
constexpr int kMaxFixedStepsPerFrame = 17;  // 1/3 s of game time at 0.02 s

// Hooks of all phases share one list sorted by order; RunHooks picks out those of its phase.
struct Hook {
    int id;
    Phase phase;
    int order;
    std::function<void()> fn;
};

// Bookkeeping for one started coroutine. The record owns the coroutine frame, so whoever erases a
// record must destroy its handle first.
struct RoutineRec {
    ObjectId owner;
    std::string name;
    Routine::Handle handle;
    WaitRequest::Kind waitKind = WaitRequest::None;
    double waitUntil = 0;  // scaled or real time, by kind
    // The frame in which the routine suspended. Timed, next-frame and predicate waits need a later
    // frame, so they cannot resume twice in one frame.
    int64_t waitFrame = 0;
    std::function<bool()> predicate;
    // Id of the awaited routine, or 0 for none; real ids start at 1.
    uint64_t child = 0;
    // True while the body executes. A coroutine frame must not be destroyed then, so stopping a
    // running routine only sets dead and AfterResume frees it.
    bool running = false;
    bool dead = false;
};

// One scheduled call of a named operation. A repeating call keeps its record and moves due
// forward.
struct InvokeRec {
    uint64_t seq;
    ObjectId owner;
    std::string op;
    double due;
    double interval;  // < 0: once
    // The frame of scheduling; RunDueInvokes asks for a later one, so a call with zero delay still
    // waits for another frame.
    int64_t frame;
    // Cancelling only sets this mark. Records are erased at the end of RunDueInvokes, so an
    // operation may cancel calls while that pass is still using the map.
    bool dead = false;
};

// Holds an id instead of a pointer because the target may be gone by the due time. The time is
// scaled, so the countdown stands still at time scale 0.
struct DelayedDestroy {
    ObjectId target;
    double due;
};

// Three clocks that advance together in RunFrame: time is capped and scaled, unscaledTime is
// capped, realtime is neither. A 1 s frame at scale 0.5 adds about 0.167, 0.333 and 1.
struct TimeState {
    double time = 0, unscaledTime = 0, realtime = 0;
    float delta = 0, unscaledDelta = 0, scale = 1;
    // Scaled time not yet used up by fixed steps, carried from frame to frame.
    double fixedAccumulator = 0;
    bool inFixed = false;
    int64_t frames = 0;
};
TimeState gTime;
}  // namespace

struct World::Impl {
    std::map<std::pair<std::type_index, bool>, World::QueryCache> queryCache;
    std::vector<Hook> hooks;
    int nextHookId = 1;
    std::vector<Behaviour*> behaviours;  // every behaviour of the live scenes, scene order
    // Per-phase dispatch lists (scene order); a behaviour whose type turns out not to
    // override the callback is dropped from that list after its first call.
    std::vector<Behaviour*> fixedList, updateList, lateList, guiList;
    // Refs, since a behaviour can be destroyed between its OnEnable and its Start.
    std::vector<Ref<Behaviour>> startQueue;
    // Ordered by id, so routines are resumed in the order they were started. Map nodes do not
    // move, which keeps a reference to one record valid while a routine body adds others.
    std::map<uint64_t, RoutineRec> routines;
    uint64_t nextRoutine = 1;
    // The behaviour whose routine is being resumed right now, null outside a resume. Awaiting a
    // nested routine uses it to give the child the same owner.
    Behaviour* currentOwner = nullptr;
    std::map<uint64_t, InvokeRec> invokes;
    uint64_t nextInvoke = 1;
    std::vector<DelayedDestroy> delayedDestroys;
    // Only the root of a destroyed tree is queued; its descendants are marked and go with it.
    std::vector<ObjectId> pendingObjects;
    std::vector<ObjectId> pendingComponents;
    // A single slot: a second request in the same frame replaces the first.
    std::string pendingLoad;
    bool hasPendingLoad = false;
    // Held by pointer so the AsyncOperation addresses given to callers stay valid when the vector
    // grows. Entries stay after they finish, until Reset.
    std::vector<std::unique_ptr<AsyncOperation>> asyncOps;
    // scene manager
    std::vector<std::string> buildList;
    SceneBuilder builder;
    std::function<bool(const std::string&)> extraSceneCheck;
    int asyncFrames = 10;
    std::map<int, std::function<void(const Scene&)>> loadedHooks;
    int nextLoadedHook = 1;
    std::map<int, std::function<void(const std::string&, const std::string&)>> failedHooks;
    int nextFailedHook = 1;
};

namespace {
// A scene could not be built: its error line, then whoever shows the fault to the player.
void ReportLoadFailure(World::Impl& im, const std::string& scene, const std::string& how, const std::string& err) {
    Log::Error("SceneManager " + how + ": " + err);
    // Works on a copy so a hook may remove itself or add another.
    auto hooks = im.failedHooks;
    for (auto& [id, fn] : hooks) fn(scene, err);
}
}  // namespace

World::World()
    : impl_(std::make_unique<Impl>()), active_(std::make_unique<Scene>()), persistent_(std::make_unique<Scene>()) {
    persistent_->name_ = "DontDestroyOnLoad";
    persistent_->persistent_ = true;
}
World::~World() = default;

World& World::Get() {
    static World* w = new World();  // never destroyed: objects may outlive static teardown
    return *w;
}

// Builds a line such as "Exception in Door.Start on Gate: message". Both a null component and one
// without an object are accepted; the type then reads "?" or the object part is left out.
void World::LogFault(const Component* c, const char* what, const char* message) {
    std::string type = c ? c->Type().name : "?";
    std::string obj = c && c->gameObject_ ? " on " + c->gameObject_->Name() : "";
    Log::Error("Exception in " + type + "." + what + obj + ": " + message);
}

namespace {
std::vector<std::function<void()>>& ResetHandlers() {
    // A static inside the function exists from its first use, so handlers can be registered during
    // static initialization of other source files, in whatever order that runs.
    static std::vector<std::function<void()>> handlers;
    return handlers;
}
}  // namespace

// Empties the run's state without going through RetireTree, so it makes no OnDisable or OnDestroy
// calls of its own. Hooks, the build list, the scene builder and the async frame count are kept.
// AsyncOperation pointers handed out earlier end here.
void World::Reset() {
    World& w = Get();
    auto& im = *w.impl_;
    // Coroutine frames go before the objects, because locals in a frame may refer to objects and
    // run their destructors now.
    for (auto& [id, r] : im.routines)
        if (r.handle) r.handle.destroy();
    im.routines.clear();
    im.invokes.clear();
    im.delayedDestroys.clear();
    im.startQueue.clear();
    im.pendingObjects.clear();
    im.pendingComponents.clear();
    im.hasPendingLoad = false;
    im.asyncOps.clear();
    im.currentOwner = nullptr;
    w.active_->roots_.clear();
    w.persistent_->roots_.clear();
    w.active_ = std::make_unique<Scene>();
    w.MarkChanged();
    w.frame_ = 0;
    im.behaviours.clear();
    im.fixedList.clear();
    im.updateList.clear();
    im.lateList.clear();
    im.guiList.clear();
    gTime = TimeState{};
    Time::detail::gDeltaTime = 0;
    // Runs last, so handlers see the emptied world and a clock at zero.
    for (auto& fn : ResetHandlers()) fn();
}

void World::AddResetHandler(std::function<void()> fn) { ResetHandlers().push_back(std::move(fn)); }

int World::AddHook(Phase phase, std::function<void()> fn, int order) {
    auto& im = *impl_;
    Hook h{im.nextHookId++, phase, order, std::move(fn)};
    // upper_bound places a new hook behind those of equal order, so ties run in the order they
    // were added. Adding order 0 to 0, 0, 5 gives position 2.
    auto it = std::upper_bound(im.hooks.begin(), im.hooks.end(), h,
                               [](const Hook& a, const Hook& b) { return a.order < b.order; });
    im.hooks.insert(it, std::move(h));
    return im.nextHookId - 1;
}

void World::RemoveHook(int id) {
    auto& hs = impl_->hooks;
    hs.erase(std::remove_if(hs.begin(), hs.end(), [id](const Hook& h) { return h.id == id; }), hs.end());
}

// Objects outside both scenes, such as detached copies, are not live. Callers use this to hold
// back lifecycle calls for them.
bool World::IsLive(const GameObject& g) const {
    Scene* s = g.GetScene();
    return s == active_.get() || s == persistent_.get();
}

World::QueryCache& World::CacheFor(const std::type_info& t, bool includeInactive) {
    // Creates an empty cache on first request. Active-only and all-object queries for one type
    // have separate entries.
    return impl_->queryCache[{std::type_index(t), includeInactive}];
}

// Visits the active scene before the persistent one; when fn returns false the walk ends for both.
// The root count is read again at each step, so roots appended by fn are visited too.
void World::ForEachObject(bool includeInactive, const std::function<bool(GameObject&)>& fn) {
    for (Scene* s : {active_.get(), persistent_.get()})
        for (size_t i = 0; i < s->roots_.size(); ++i)
            if (!s->roots_[i]->VisitDepthFirst(includeInactive,
                                               [&](const GameObject& g) { return fn(const_cast<GameObject&>(g)); }))
                return;
}

std::vector<Component*> World::FindAll(const TypeInfo& type, bool includeInactive) {
    std::vector<Component*> out;
    ForEachObject(includeInactive, [&](GameObject& g) {
        for (Component* c : g.GetComponents(type)) out.push_back(c);
        return true;
    });
    return out;
}

Component* World::FindFirst(const TypeInfo& type) {
    Component* found = nullptr;
    ForEachObject(false, [&](GameObject& g) {
        found = g.GetComponent(type);
        // Returning false ends the walk, so this is the first match in scene order among active
        // objects.
        return found == nullptr;
    });
    return found;
}

// ------------------------------------------------------------------ lifecycle
namespace {
template <class F>
void ForEachBehaviourIn(GameObject& root, bool onlyActive, F&& fn) {
    // Snapshot first: callbacks may change the hierarchy.
    std::vector<Ref<GameObject>> objs;
    root.VisitDepthFirst(true, [&](const GameObject& g) {
        objs.emplace_back(const_cast<GameObject*>(&g));
        return true;
    });
    for (auto& r : objs) {
        GameObject* g = r.Get();
        // Activity is tested when the object's turn comes, not when the list was made, so an
        // object switched off by an earlier callback is left out.
        if (!g || (onlyActive && !g->ActiveInHierarchy())) continue;
        // A second snapshot, because a callback may add or remove components on this very object.
        std::vector<Ref<Behaviour>> bs;
        for (auto& c : g->Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) bs.emplace_back(b);
        for (auto& br : bs)
            if (Behaviour* b = br.Get()) fn(*b);
    }
}
}  // namespace

void World::RunAwakeEnable(Behaviour& b) {
    if (b.IsPendingDestroy()) return;
    Ref<Behaviour> ref(&b);
    if (!b.state_.awoken) {
        // Set before the call, so an Awake that toggles its own object does not run a second time.
        b.state_.awoken = true;
        Guard(&b, "Awake", [&] { b.Awake(); });
        // Awake may have freed the behaviour; from here on b may be touched only if the Ref still
        // resolves.
        if (!ref) return;
    }
    // Evaluated after Awake, which may have disabled the behaviour or its object. OnEnable then
    // waits until it is enabled again.
    if (b.enabled_ && b.gameObject_->ActiveInHierarchy() && !b.state_.enabledCalled) EnableBehaviour(b);
}

// Makes sure Awake comes before OnEnable. The detour through RunAwakeEnable returns here with
// awoken set, so the recursion is one level deep.
void World::EnableBehaviour(Behaviour& b) {
    if (!b.state_.awoken) {
        RunAwakeEnable(b);
        return;
    }
    if (b.state_.enabledCalled) return;
    b.state_.enabledCalled = true;
    Guard(&b, "OnEnable", [&] { b.OnEnable(); });
    // Start happens once per behaviour; enabling it again later runs OnEnable only.
    if (!b.state_.started) QueueStart(b);
}

void World::DisableBehaviour(Behaviour& b) {
    // Pairs the callbacks: OnDisable runs only when an OnEnable has run since the last one.
    if (!b.state_.enabledCalled) return;
    b.state_.enabledCalled = false;
    Guard(&b, "OnDisable", [&] { b.OnDisable(); });
}

void World::QueueStart(Behaviour& b) {
    // Two flags are needed: started is final, while startQueued only prevents a double entry and
    // is cleared when the queue is processed.
    if (b.state_.started || b.state_.startQueued) return;
    b.state_.startQueued = true;
    impl_->startQueue.emplace_back(&b);
}

void World::ActivateSubtree(GameObject& root) {
    MarkChanged();
    ForEachBehaviourIn(root, true, [&](Behaviour& b) {
        // Checked again per behaviour, since an earlier one on the same object may have switched
        // the object off.
        if (b.gameObject_->ActiveInHierarchy()) RunAwakeEnable(b);
    });
}

// Expects the active flags of the tree to be refreshed already, because it skips objects that
// still read as active. Routines end here, while delayed calls stay scheduled and are cancelled
// only when the behaviour goes away.
void World::DeactivateSubtree(GameObject& root) {
    MarkChanged();
    ForEachBehaviourIn(root, false, [&](Behaviour& b) {
        if (b.gameObject_->ActiveInHierarchy()) return;  // still active elsewhere (cannot happen, cheap guard)
        if (b.state_.enabledCalled) DisableBehaviour(b);
        StopRoutines(b, nullptr);
    });
}

namespace {
void RunPendingStarts(World::Impl& im) {
    // A Start that spawns objects fills the queue again, and the next round handles those in the
    // same call. After 64 rounds the rest stays queued for the next call, so an endless chain of
    // spawning cannot hang the frame.
    for (int round = 0; round < 64 && !im.startQueue.empty(); ++round) {
        std::vector<Ref<Behaviour>> queue;
        queue.swap(im.startQueue);
        for (auto& r : queue) {
            Behaviour* b = r.Get();
            if (!b) continue;
            // Cleared before the checks: a behaviour skipped because it is disabled can then be
            // queued again by its next OnEnable.
            b->LoopState().startQueued = false;
            if (b->LoopState().started || !b->IsActiveAndEnabled()) continue;
            b->LoopState().started = true;
            World::Guard(b, "Start", [&] { b->Start(); });
        }
    }
}
}  // namespace

// Marks now and frees later: the target reads as pending from this call on, but its memory stays
// until ProcessPendingDestroys near the end of the frame. A positive delay only records the id,
// and the marking waits until the time is up.
void World::Destroy(Object* target, float delaySeconds) {
    if (!target || target->IsPendingDestroy()) return;
    if (delaySeconds > 0) {
        impl_->delayedDestroys.push_back({target->Id(), gTime.time + delaySeconds});
        return;
    }
    if (auto* g = dynamic_cast<GameObject*>(target)) {
        g->VisitDepthFirst(true, [](const GameObject& o) {
            auto& m = const_cast<GameObject&>(o);
            m.pendingDestroy_ = true;
            for (auto& c : m.components_) c->pendingDestroy_ = true;
            return true;
        });
        impl_->pendingObjects.push_back(g->Id());
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        // Tested before anything is marked, so a refused Transform keeps working as before.
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("World Destroy: a Transform cannot be removed; destroy its object instead");
            return;
        }
        c->pendingDestroy_ = true;
        impl_->pendingComponents.push_back(c->Id());
    }
    MarkChanged();
}

// Reaches the private parts of objects for the frame loop.
struct WorldAccess {
    static std::unique_ptr<GameObject> Detach(GameObject& g) { return g.DetachFromOwner(); }
    static std::vector<std::unique_ptr<Component>>& Components(GameObject& g) { return g.components_; }
    static std::vector<std::unique_ptr<GameObject>>& Roots(Scene& s) { return s.roots_; }
    static void SetScene(GameObject& g, Scene* s) { g.scene_ = s; }
    static bool ActiveFlagInHierarchy(const GameObject& g) { return g.activeInHierarchy_; }
    static void Fail(AsyncOperation& op) { op.failed_ = true; }
};

namespace {
// Disable and destroy callbacks for one behaviour going away; kills its routines and calls.
void RetireBehaviour(World& w, Behaviour& b, bool wasActive) {
    // The flag is cleared before the callback, so disabling again from inside OnDisable does not
    // call it twice.
    if (wasActive && b.LoopState().enabledCalled) {
        b.LoopState().enabledCalled = false;
        World::Guard(&b, "OnDisable", [&] { b.OnDisable(); });
    }
    // Done after OnDisable, so routines and calls started by that callback end as well.
    w.StopRoutines(b, nullptr);
    w.CancelInvokes(b, nullptr);
    // A behaviour that never woke, for instance on an object that was never active, gets no
    // OnDestroy.
    if (b.LoopState().awoken) World::Guard(&b, "OnDestroy", [&] { b.OnDestroy(); });
}
}  // namespace

namespace {
// Disable and destroy callbacks for a whole tree going away, in scene order.
void RetireTree(World& w, GameObject& root) {
    bool live = w.IsLive(root);
    // Activity is recorded for the whole tree before the first callback. What one OnDisable
    // changes therefore does not decide whether the next behaviour gets its own.
    std::vector<std::pair<Ref<Behaviour>, bool>> list;
    root.VisitDepthFirst(true, [&](const GameObject& g) {
        bool active = live && WorldAccess::ActiveFlagInHierarchy(g);
        for (auto& c : g.Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) list.emplace_back(b, active);
        return true;
    });
    for (auto& [r, active] : list)
        if (Behaviour* b = r.Get()) RetireBehaviour(w, *b, active);
}

void FreeObject(ObjectId id) {
    auto* g = static_cast<GameObject*>(ObjectTable::Lookup(id));
    // Null when the object has already gone with its parent, as when a parent and its child were
    // both destroyed in this frame.
    if (!g) return;
    std::unique_ptr<GameObject> owned = WorldAccess::Detach(*g);
    // `owned` frees the tree here; a tree with no owner (a template root) is left to its owner.
}

void ProcessPendingDestroys(World& w, World::Impl& im) {
    if (im.pendingObjects.empty() && im.pendingComponents.empty()) return;
    // OnDisable and OnDestroy may destroy more things. They land in the emptied queues and are
    // handled in the next round; what is left after 16 rounds waits for the next frame.
    for (int round = 0; round < 16 && (!im.pendingObjects.empty() || !im.pendingComponents.empty()); ++round) {
        std::vector<ObjectId> comps;
        comps.swap(im.pendingComponents);
        // Single components go before whole objects. A lookup that finds nothing means the
        // component was already freed.
        for (ObjectId id : comps) {
            auto* c = static_cast<Component*>(ObjectTable::Lookup(id));
            if (!c) continue;
            GameObject& g = c->GetGameObject();
            if (auto* b = dynamic_cast<Behaviour*>(c))
                RetireBehaviour(w, *b, w.IsLive(g) && WorldAccess::ActiveFlagInHierarchy(g));
            auto& list = WorldAccess::Components(g);
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
        std::vector<ObjectId> objs;
        objs.swap(im.pendingObjects);
        // Callbacks for all queued trees run before the first tree is freed, so an OnDestroy can
        // still reach other objects of the same batch.
        for (ObjectId id : objs)
            if (auto* g = static_cast<GameObject*>(ObjectTable::Lookup(id))) RetireTree(w, *g);
        for (ObjectId id : objs) FreeObject(id);
    }
    w.OnHierarchyChanged();
}
}  // namespace

// ------------------------------------------------------------------ cloning
namespace {
// Maps each original's packed id to its copy's id, for objects and components alike. CopyTree
// fills it and RemapTree reads it.
struct CopyMaps {
    std::unordered_map<uint64_t, ObjectId> ids;
};

// Copies one object, then its children recursively, without running lifecycle callbacks.
// Components and children waiting for destruction are left out.
std::unique_ptr<GameObject> CopyTree(const GameObject& src, CopyMaps& maps) {
    auto dst = GameObject::NewDetached(src.Name());
    dst->SetTag(src.Tag());
    dst->SetLayer(src.Layer());
    dst->SetStatic(src.IsStatic());
    maps.ids[src.Id().Packed()] = dst->Id();
    bool first = true;
    for (auto& c : src.Components()) {
        if (c->IsPendingDestroy()) continue;
        const TypeInfo& type = c->Type();
        Component* copy = nullptr;
        // A new detached object already has a Transform. The source's leading Transform is
        // therefore copied into that one, and other components are created through their type's
        // factory.
        if (first) {
            first = false;
            if (&type != &Transform::StaticType()) {
                if (!type.factory) continue;
                copy = dst->Attach(type.factory());
            } else {
                copy = &dst->GetTransform();
            }
        } else {
            if (!type.factory) {
                Log::Error("World CloneDetached: " + type.name + " on " + src.Name() + " cannot be copied");
                continue;
            }
            copy = dst->Attach(type.factory());
        }
        // Static fields belong to the type and must not be copied per object; fields without a
        // copy function are skipped.
        for (const FieldInfo* f : type.AllFields())
            if (!f->isStatic && f->copy) f->copy(copy, c.get());
        maps.ids[c->Id().Packed()] = copy->Id();
    }
    for (auto& child : src.Children()) {
        if (child->IsPendingDestroy()) continue;
        dst->AdoptChild(CopyTree(*child, maps));
    }
    // The own flag goes last so children are adopted under an active parent state.
    if (!src.ActiveSelf()) dst->SetActive(false);
    return dst;
}

// A separate pass after CopyTree, since a field may refer to an object later in the tree whose
// copy did not exist yet. Ids found in the map turn to the copy; others stay, so a reference to
// something outside the tree still points to the same object.
void RemapTree(GameObject& g, const CopyMaps& maps) {
    RemapFn fn = [&](ObjectId id) {
        auto it = maps.ids.find(id.Packed());
        return it == maps.ids.end() ? id : it->second;
    };
    for (auto& c : g.Components())
        for (const FieldInfo* f : c->Type().AllFields())
            if (!f->isStatic && f->remap) f->remap(c.get(), fn);
    for (auto& child : g.Children()) RemapTree(*child, maps);
}
}  // namespace

std::unique_ptr<GameObject> World::CloneDetached(const GameObject& original) {
    CopyMaps maps;
    auto copy = CopyTree(original, maps);
    RemapTree(*copy, maps);
    return copy;
}

// With a parent, worldPositionStays gives the copy the original's world pose; otherwise the copied
// local values count from the new parent. Without a parent the flag is not read.
GameObject* World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    auto copy = CloneDetached(original);
    glm::vec3 wp = original.GetTransform().Position();
    glm::quat wr = original.GetTransform().Rotation();
    GameObject* raw = copy.get();
    if (parent) {
        // Attach without lifecycle first so the pose is right before Awake runs.
        bool parentActive = parent->GetGameObject().activeInHierarchy_;
        copy->parent_ = &parent->GetGameObject();
        parent->GetGameObject().children_.push_back(std::move(copy));
        // The active flags must be right before the activation test below, which reads them.
        raw->RefreshActive(parentActive);
        if (worldPositionStays) raw->GetTransform().SetPositionAndRotation(wp, wr);
        MarkChanged();
        // A parent outside both scenes makes the copy not live, so Awake does not run now.
        if (IsLive(*raw) && raw->ActiveInHierarchy()) ActivateSubtree(*raw);
        return raw;
    }
    return AddToActiveScene(std::move(copy));
}

GameObject* World::Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation, Transform* parent) {
    auto copy = CloneDetached(original);
    GameObject* raw = copy.get();
    Scene* target = active_.get();
    if (parent) {
        copy->parent_ = &parent->GetGameObject();
        parent->GetGameObject().children_.push_back(std::move(copy));
        raw->RefreshActive(parent->GetGameObject().activeInHierarchy_);
    } else {
        copy->scene_ = target;
        target->roots_.push_back(std::move(copy));
        raw->RefreshActive(true);
    }
    // The order matters. SetPosition converts through the parent, so the copy must be attached
    // first, and Awake must already see the final pose, so activation comes last.
    raw->GetTransform().SetPositionAndRotation(position, rotation);
    MarkChanged();
    if (IsLive(*raw) && raw->ActiveInHierarchy()) ActivateSubtree(*raw);
    return raw;
}

GameObject* World::AddToActiveScene(std::unique_ptr<GameObject> root) {
    // Kept because root is empty once it has moved into the scene's list.
    GameObject* raw = root.get();
    root->parent_ = nullptr;
    root->scene_ = active_.get();
    active_->roots_.push_back(std::move(root));
    raw->RefreshActive(true);
    MarkChanged();
    if (raw->ActiveInHierarchy()) ActivateSubtree(*raw);
    return raw;
}

// ------------------------------------------------------------------ routines
Behaviour* World::CurrentRoutineOwner() const { return impl_->currentOwner; }

namespace {
// After a resume: finish, or record what it now waits for.
void AfterResume(World::Impl& im, uint64_t id) {
    // Looked up again by id, as the resumed body may have changed the table, for example through
    // Reset.
    auto it = im.routines.find(id);
    if (it == im.routines.end()) return;
    RoutineRec& r = it->second;
    r.running = false;
    auto& p = r.handle.promise();
    // An exception that escaped the body is logged under the routine's name and ends this routine;
    // the others go on.
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            World::LogFault(static_cast<Component*>(ObjectTable::Lookup(r.owner)), ("routine " + r.name).c_str(),
                            e.what());
        } catch (...) {
            World::LogFault(static_cast<Component*>(ObjectTable::Lookup(r.owner)), ("routine " + r.name).c_str(),
                            "unknown exception");
        }
        p.error = nullptr;
        r.dead = true;
    }
    // Dead covers a routine stopped from inside its own body, which could not be freed while it
    // was running.
    if (r.dead || r.handle.done()) {
        r.handle.destroy();
        im.routines.erase(it);
        return;
    }
    WaitRequest& w = p.wait;
    r.waitKind = w.kind;
    r.waitFrame = gTime.frames;
    r.predicate = std::move(w.predicate);
    r.child = w.child.id;
    // Seconds are turned into an absolute time: at time 10, a wait of 0.5 ends at 10.5. The scaled
    // clock stands still at time scale 0, the real one goes on.
    if (w.kind == WaitRequest::Seconds) r.waitUntil = gTime.time + w.seconds;
    if (w.kind == WaitRequest::RealSeconds) r.waitUntil = gTime.realtime + w.seconds;
    // Cleared so the next suspension does not inherit this request.
    w = WaitRequest{};
}

void Resume(World::Impl& im, uint64_t id) {
    auto it = im.routines.find(id);
    if (it == im.routines.end() || it->second.dead) return;
    RoutineRec& r = it->second;
    auto* owner = static_cast<Behaviour*>(ObjectTable::Lookup(r.owner));
    // The owner is gone, so the routine is dropped without running any further.
    if (!owner) {
        r.handle.destroy();
        im.routines.erase(it);
        return;
    }
    // Resumes can nest: a body may start another routine, which runs at once inside this call. The
    // outer owner has to come back afterwards.
    Behaviour* saved = im.currentOwner;
    im.currentOwner = owner;
    r.running = true;
    r.waitKind = WaitRequest::None;
    Routine::Handle h = r.handle;
    h.resume();
    im.currentOwner = saved;
    AfterResume(im, id);
}

// Tells whether a routine may go on in the given phase. End-of-frame and fixed-step waits answer
// only to their own phase; the other kinds are checked in the pass after Update.
bool Ready(const World::Impl& im, const RoutineRec& r, WaitRequest::Kind phase) {
    if (r.dead || r.running) return false;
    switch (r.waitKind) {
        case WaitRequest::Seconds:
            return phase == WaitRequest::NextFrame && gTime.frames > r.waitFrame && gTime.time >= r.waitUntil;
        case WaitRequest::RealSeconds:
            return phase == WaitRequest::NextFrame && gTime.frames > r.waitFrame && gTime.realtime >= r.waitUntil;
        case WaitRequest::NextFrame:
        case WaitRequest::None: return phase == WaitRequest::NextFrame && gTime.frames > r.waitFrame;
        case WaitRequest::Until:
            return phase == WaitRequest::NextFrame && gTime.frames > r.waitFrame && (!r.predicate || r.predicate());
        case WaitRequest::Child:
            // The wait ends when the child's record is gone. A child has a higher id than its
            // parent and is visited later, so a parent whose child ends during this pass goes on
            // in the next frame.
            return phase == WaitRequest::NextFrame && im.routines.find(r.child) == im.routines.end();
        case WaitRequest::EndOfFrame: return phase == WaitRequest::EndOfFrame;
        case WaitRequest::FixedStep: return phase == WaitRequest::FixedStep;
    }
    return false;
}

void ResumeReady(World::Impl& im, WaitRequest::Kind phase) {
    // Ids are collected first. Routines started during the pass are not in the list, and those
    // that ended meanwhile are skipped by the lookup.
    std::vector<uint64_t> ids;
    ids.reserve(im.routines.size());
    for (auto& [id, r] : im.routines) ids.push_back(id);
    for (uint64_t id : ids) {
        auto it = im.routines.find(id);
        if (it == im.routines.end()) continue;
        bool ready = false;
        // The predicate is user code and runs under Guard; ready stays false unless Ready returns
        // true.
        World::Guard(nullptr, "WaitUntil", [&] { ready = Ready(im, it->second, phase); });
        if (ready) Resume(im, id);
    }
}
}  // namespace

// Runs the body at once up to its first wait, so a short routine may be finished when this returns
// and its handle then reads as not running. A refused start returns an empty handle.
RoutineHandle World::StartRoutine(Behaviour& owner, Routine r, const std::string& name) {
    if (!r.Valid()) return {};
    if (!owner.gameObject_ || !owner.gameObject_->ActiveInHierarchy() || owner.IsPendingDestroy()) {
        Log::Error(owner.Type().name + " StartRoutine: " + (owner.gameObject_ ? owner.gameObject_->Name() : "?") +
                   " is inactive; routine " + (name.empty() ? "(unnamed)" : name) + " not started");
        return {};
    }
    auto& im = *impl_;
    uint64_t id = im.nextRoutine++;
    RoutineRec rec;
    rec.owner = owner.Id();
    rec.name = name;
    // The record takes over the coroutine frame from r, which no longer owns it.
    rec.handle = r.Release();
    im.routines.emplace(id, std::move(rec));
    Resume(im, id);
    return {id};
}

// Starts the awaited routine as a child with the same owner. Returning false lets the parent
// continue without suspending: when there is no owner, or when the child was refused or finished
// without waiting.
bool Routine::await_suspend(Handle parent) {
    World& w = World::Get();
    Behaviour* owner = w.CurrentRoutineOwner();
    if (!owner) return false;
    RoutineHandle child = w.StartRoutine(*owner, std::move(*this), "");
    if (!w.IsRoutineRunning(child)) return false;
    // AfterResume reads this request once the parent has suspended and copies the child's id into
    // the parent's record.
    parent.promise().wait = WaitRequest{WaitRequest::Child, 0, {}, child};
    return true;
}

bool World::IsRoutineRunning(RoutineHandle h) const {
    auto it = impl_->routines.find(h.id);
    return it != impl_->routines.end() && !it->second.dead;
}

void World::StopRoutine(RoutineHandle h) {
    auto& im = *impl_;
    auto it = im.routines.find(h.id);
    if (it == im.routines.end()) return;
    if (it->second.running) {
        it->second.dead = true;  // freed when it next suspends
        return;
    }
    it->second.handle.destroy();
    im.routines.erase(it);
}

// Ends the owner's routines, all of them for a null name. The one that is running, perhaps the
// caller itself, is only marked and is freed when it suspends.
void World::StopRoutines(const Behaviour& owner, const std::string* name) {
    auto& im = *impl_;
    for (auto it = im.routines.begin(); it != im.routines.end();) {
        RoutineRec& r = it->second;
        if (r.owner == owner.Id() && (!name || r.name == *name)) {
            if (r.running) {
                r.dead = true;
                ++it;
            } else {
                r.handle.destroy();
                it = im.routines.erase(it);
            }
        } else {
            ++it;
        }
    }
}

// ------------------------------------------------------------------ delayed calls
void World::AddInvoke(Behaviour& owner, const std::string& op, double delay, double interval) {
    // The name is checked when scheduling, so a wrong one is logged here and not when the call
    // would be due.
    if (!owner.Type().FindOp(op)) {
        Log::Error(owner.Type().name + " Invoke: no operation named " + op);
        return;
    }
    auto& im = *impl_;
    // A negative interval means a single call and is left alone; 0 becomes 0.0001 s so that due
    // always moves forward.
    if (interval >= 0 && interval < 1e-4) interval = 1e-4;
    uint64_t seq = im.nextInvoke++;
    im.invokes.emplace(seq, InvokeRec{seq, owner.Id(), op, gTime.time + std::max(0.0, delay), interval, gTime.frames});
}

void World::CancelInvokes(const Behaviour& owner, const std::string* op) {
    for (auto& [seq, i] : impl_->invokes)
        if (i.owner == owner.Id() && (!op || i.op == *op)) i.dead = true;
}

bool World::IsInvoking(const Behaviour& owner, const std::string& op) const {
    for (auto& [seq, i] : impl_->invokes)
        if (!i.dead && i.owner == owner.Id() && i.op == op) return true;
    return false;
}

namespace {
void RunDueInvokes(World::Impl& im) {
    // Due calls in the order they became due (ties: scheduling order). Calls
    // scheduled during this pass wait for a later frame.
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& [seq, i] : im.invokes)
        if (!i.dead && i.frame < gTime.frames && gTime.time >= i.due) due.emplace_back(i.due, seq);
    // Pairs sort by due time, then by sequence number: (1.5, 7), (1.2, 9), (1.5, 3) run as 9, 3,
    // 7.
    std::sort(due.begin(), due.end());
    for (auto& [when, seq] : due) {
        auto it = im.invokes.find(seq);
        // Checked again, because a call earlier in this pass may have cancelled this one.
        if (it == im.invokes.end() || it->second.dead) continue;
        InvokeRec& rec = it->second;
        auto* owner = static_cast<Behaviour*>(ObjectTable::Lookup(rec.owner));
        if (!owner || owner->IsPendingDestroy()) {
            rec.dead = true;
            continue;
        }
        std::string op = rec.op;
        // The record is brought up to date before the call, so an operation that asks IsInvoking
        // or cancels itself sees the new state. The next time counts from the old due time, not
        // from now: due 1.0 with interval 0.5, called at 1.1, is next due at 1.5. A record is
        // called at most once per frame.
        if (rec.interval < 0)
            rec.dead = true;
        else
            rec.due += rec.interval;
        const OpInfo* info = owner->Type().FindOp(op);
        if (!info) continue;
        World::Guard(owner, op.c_str(), [&] {
            std::string err;
            info->call(owner, nullptr, nullptr, err);
        });
    }
    for (auto it = im.invokes.begin(); it != im.invokes.end();)
        it = it->second.dead ? im.invokes.erase(it) : std::next(it);
}

void RunDelayedDestroys(World& w, World::Impl& im) {
    if (im.delayedDestroys.empty()) return;
    std::vector<DelayedDestroy> due;
    // Entries not yet due move to the front and stay; the due ones gather at the back in request
    // order and are taken out before Destroy is called.
    auto it = std::stable_partition(im.delayedDestroys.begin(), im.delayedDestroys.end(),
                                    [](auto& d) { return gTime.time < d.due; });
    due.assign(it, im.delayedDestroys.end());
    im.delayedDestroys.erase(it, im.delayedDestroys.end());
    for (auto& d : due)
        if (Object* o = ObjectTable::Lookup(d.target)) w.Destroy(o);
}
}  // namespace

// ------------------------------------------------------------------ loop
namespace {
// Collects the behaviours on active objects in scene order and derives the four phase lists from
// them. The lists hold raw pointers, so listDirty_ must be set whenever behaviours come or go.
void RebuildDispatch(World& w, World::Impl& im) {
    im.behaviours.clear();
    w.ForEachObject(false, [&](GameObject& g) {
        for (auto& c : g.Components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) im.behaviours.push_back(b);
        return true;
    });
    // Leaves out behaviours already known not to override the callback, so a rebuild does not undo
    // the compaction done by Dispatch.
    auto keep = [&](std::vector<Behaviour*>& list, bool BehaviourState::*skip) {
        list.clear();
        for (Behaviour* b : im.behaviours)
            if (!(b->LoopState().*skip)) list.push_back(b);
    };
    keep(im.fixedList, &BehaviourState::noFixedUpdate);
    keep(im.updateList, &BehaviourState::noUpdate);
    keep(im.lateList, &BehaviourState::noLateUpdate);
    keep(im.guiList, &BehaviourState::noGui);
}

void RunHooks(World::Impl& im, Phase phase) {
    // Copy: a hook may add or remove hooks.
    std::vector<std::function<void()>> fns;
    for (auto& h : im.hooks)
        if (h.phase == phase) fns.push_back(h.fn);
    // An exception derived from std::exception is logged and the remaining hooks still run. A hook
    // removed by an earlier one in this pass is called once more from the copy.
    for (auto& f : fns) {
        try {
            f();
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in engine hook: ") + e.what());
        }
    }
}

// Calls one phase on a dispatch list. The list is walked by index over a size fixed at
// the start, so behaviours added meanwhile wait for the next rebuild; entries whose
// type has no override of this callback are compacted away afterwards.
template <class Skip, class Call>
void Dispatch(World& w, std::vector<Behaviour*>& list, const char* what, Skip skip, Call call) {
    (void)w;
    const size_t n = list.size();
    bool compact = false;
    // Bounds checked each step: a callback may rebuild the lists (application pause).
    for (size_t i = 0; i < n && i < list.size(); ++i) {
        Behaviour* b = list[i];
        BehaviourState& s = b->LoopState();
        // (An entry already known to lack the callback is not skipped here: it is gone after
        // this walk's compaction, and calling the empty base once more only sets its flag again.)
        if (!s.started || !b->Enabled() || b->IsPendingDestroy() || !b->GetGameObject().ActiveInHierarchy()) continue;
        World::Guard(b, what, [&] { call(*b); });
        if (skip(s)) compact = true;
    }
    // An unchanged size is the sign that the list was not rebuilt to a different length during the
    // walk; otherwise the clean-up is left to a later frame.
    if (compact && list.size() == n)
        list.erase(std::remove_if(list.begin(), list.end(), [&](Behaviour* b) { return skip(b->LoopState()); }),
                   list.end());
}
}  // namespace

void World::RunFrame(double realSeconds) {
    auto& im = *impl_;
    // The clock: the real step capped at kMaxDelta, then scaled.
    double real = std::max(0.0, realSeconds);
    // A negative input counts as 0 and a long one is cut to 1/3 s; only realtime below takes the
    // uncut value.
    double step = std::min(real, kMaxDelta);
    ++frame_;
    gTime.frames = frame_;
    gTime.realtime += real;
    gTime.unscaledDelta = float(step);
    gTime.unscaledTime += step;
    gTime.delta = float(step * gTime.scale);
    Time::detail::gDeltaTime = gTime.delta;
    gTime.time += gTime.delta;

    // Asynchronous loads advance even at time scale 0; a finished one swaps scenes.
    for (auto& op : im.asyncOps) {
        if (op->done_ || op->failed_) continue;
        // With the default of 10 frames, progress reaches 0.9 on the tenth step and the swap comes
        // on the following frame. While activation is not allowed, the operation stays at 0.9.
        if (op->frames_ >= im.asyncFrames && op->allowActivation_) {
            std::string err;
            if (SwapScene(op->scene_, err)) {
                op->progress_ = 1.0f;
                op->done_ = true;
            } else {
                op->failed_ = true;
                ReportLoadFailure(im, op->scene_, "LoadSceneAsync", err);
            }
            break;  // one activation per frame; the others wait
        }
        ++op->frames_;
        // The third of ten steps gives 0.27. The cap holds once the counter runs past the target.
        op->progress_ = std::min(0.9f, 0.9f * float(op->frames_) / float(std::max(1, im.asyncFrames)));
    }

    // Platform events and scripted input.
    RunHooks(im, Phase::Input);

    // Fixed steps consume the scaled time in kFixedStep slices (none at time scale 0).
    if (gTime.scale > 0) {
        // In double: the float frame delta rounds 0.02 below 0.02, and that error adds up over frames.
        gTime.fixedAccumulator += step * gTime.scale;
        int steps = 0;
        // The small tolerance keeps rounding from losing a step when the remainder is a hair below
        // 0.02. A 0.05 s frame runs two steps and carries 0.01 over.
        while (gTime.fixedAccumulator + 1e-9 >= kFixedStep && steps < kMaxFixedStepsPerFrame) {
            gTime.fixedAccumulator -= kFixedStep;
            ++steps;
            gTime.inFixed = true;
            // DeltaTime() answers the fixed step while FixedUpdate, its hooks and its routines
            // run; the frame's own value is put back below.
            Time::detail::gDeltaTime = float(kFixedStep);
            // Objects created in an earlier step get their Start now, because Dispatch skips
            // behaviours that have not started.
            RunPendingStarts(im);
            if (listDirty_) RebuildDispatch(*this, im), listDirty_ = false;
            Dispatch(
                *this, im.fixedList, "FixedUpdate", [](BehaviourState& s) { return s.noFixedUpdate; },
                [](Behaviour& b) { b.FixedUpdate(); });
            RunHooks(im, Phase::FixedStep);
            ResumeReady(im, WaitRequest::FixedStep);
            gTime.inFixed = false;
            Time::detail::gDeltaTime = gTime.delta;
        }
        // After hitting the step limit the backlog is cut to one step, so slow frames do not pile
        // up work. At scale 3 a capped frame adds 1.0 s; 17 steps use 0.34, and the remaining 0.66
        // becomes 0.02.
        if (steps == kMaxFixedStepsPerFrame) gTime.fixedAccumulator = std::min(gTime.fixedAccumulator, kFixedStep);
    }

    // Start, Update, due delayed calls, resumed routines, then tweens and UI events.
    RunPendingStarts(im);
    if (listDirty_) RebuildDispatch(*this, im), listDirty_ = false;
    Dispatch(
        *this, im.updateList, "Update", [](BehaviourState& s) { return s.noUpdate; }, [](Behaviour& b) { b.Update(); });
    RunDueInvokes(im);
    RunDelayedDestroys(*this, im);
    ResumeReady(im, WaitRequest::NextFrame);
    RunHooks(im, Phase::PostUpdate);
    RunHooks(im, Phase::UiEvents);

    // LateUpdate, then the immediate-mode GUI.
    if (listDirty_) RebuildDispatch(*this, im), listDirty_ = false;
    Dispatch(
        *this, im.lateList, "LateUpdate", [](BehaviourState& s) { return s.noLateUpdate; },
        [](Behaviour& b) { b.LateUpdate(); });
    if (listDirty_) RebuildDispatch(*this, im), listDirty_ = false;
    Dispatch(
        *this, im.guiList, "OnGUI", [](BehaviourState& s) { return s.noGui; }, [](Behaviour& b) { b.OnGUI(); });

    // Render, then what waits for the end of the frame.
    RunHooks(im, Phase::Render);
    ResumeReady(im, WaitRequest::EndOfFrame);
    RunHooks(im, Phase::EndOfFrame);

    // Deferred work: destroyed objects go away, then a requested scene load happens.
    ProcessPendingDestroys(*this, im);
    if (im.hasPendingLoad) {
        // Cleared before the swap, so a LoadScene called from an Awake of the new scene is kept
        // for the end of the next frame.
        im.hasPendingLoad = false;
        std::string err;
        if (!SwapScene(im.pendingLoad, err)) ReportLoadFailure(im, im.pendingLoad, "LoadScene", err);
    }
    RunHooks(im, Phase::FrameEnd);
}

void World::DeliverToBehaviours(GameObject& g, const char* what, const std::function<void(Behaviour&)>& fn) {
    if (!g.ActiveInHierarchy()) return;
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : g.Components())
        if (!c->IsPendingDestroy())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(b);
    for (auto& r : targets) {
        Behaviour* b = r.Get();
        // Tested again for each target, since the handler before may have destroyed it or switched
        // the object off.
        if (!b || b->IsPendingDestroy() || !g.ActiveInHierarchy()) continue;
        Guard(b, what, [&] { fn(*b); });
    }
}

void World::SendApplicationPause(bool paused) {
    if (listDirty_) RebuildDispatch(*this, *impl_), listDirty_ = false;
    // Iterates over a copy because a callback may cause a rebuild of the original list. Enabled is
    // not tested: disabled behaviours on active objects are told as well, even before their Start.
    auto snapshot = impl_->behaviours;
    for (Behaviour* b : snapshot)
        if (ObjectTable::Lookup(b->Id()) && b->GetGameObject().ActiveInHierarchy())
            Guard(b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

void World::SendApplicationQuit() {
    if (listDirty_) RebuildDispatch(*this, *impl_), listDirty_ = false;
    // Copied for the same reason as in SendApplicationPause, and with the same choice of
    // behaviours.
    auto snapshot = impl_->behaviours;
    for (Behaviour* b : snapshot)
        if (ObjectTable::Lookup(b->Id()) && b->GetGameObject().ActiveInHierarchy())
            Guard(b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
}

// ------------------------------------------------------------------ scenes
bool World::SwapScene(const std::string& name, std::string& err) {
    auto& im = *impl_;
    if (!im.builder) {
        err = "no scene builder installed; cannot load '" + name + "'";
        return false;
    }
    // The new objects are built in a local list first. When the builder fails, the running scene
    // has not been touched yet.
    std::vector<std::unique_ptr<GameObject>> roots;
    if (!im.builder(name, roots, err)) return false;
    // Tear down the old scene: disable and destroy callbacks, then free.
    std::vector<ObjectId> old;
    // Ids are noted because callbacks may remove or move roots while the list is being worked
    // through.
    for (auto& r : active_->roots_) old.push_back(r->Id());
    for (ObjectId id : old)
        if (auto* g = static_cast<GameObject*>(ObjectTable::Lookup(id))) RetireTree(*this, *g);
    // Runs after the old scene's OnDestroy calls but before its objects are freed, so hooks can
    // still let go of them.
    RunHooks(im, Phase::SceneUnload);
    for (auto& r : active_->roots_)
        r->VisitDepthFirst(true, [](const GameObject& g) {
            const_cast<GameObject&>(g).pendingDestroy_ = true;
            return true;
        });
    // The new, empty scene is put in place before the old one is freed, so code reached from
    // destructors finds a valid active scene.
    auto oldScene = std::move(active_);
    active_ = std::make_unique<Scene>();
    active_->name_ = name;
    // -1 for a scene that is known only through the extra check.
    active_->buildIndex_ = SceneManager::BuildIndexOf(name);
    oldScene.reset();
    // Bring the new scene in: every active object's Awake/OnEnable in scene order.
    std::vector<GameObject*> raw;
    // All roots are attached and their flags set before the first Awake, so an Awake can already
    // find each object of the new scene.
    for (auto& r : roots) {
        r->scene_ = active_.get();
        r->parent_ = nullptr;
        r->RefreshActive(true);
        raw.push_back(r.get());
        active_->roots_.push_back(std::move(r));
    }
    MarkChanged();
    for (GameObject* g : raw)
        if (ObjectTable::Lookup(g->Id()) && g->ActiveInHierarchy()) ActivateSubtree(*g);
    auto hooks = im.loadedHooks;
    // Start has not run yet. After an async load it follows later in the same frame; after
    // LoadScene, which swaps at the frame's end, in the next one.
    for (auto& [id, fn] : hooks) fn(*active_);
    return true;
}

void World::RequestSceneLoad(const std::string& name) {
    impl_->pendingLoad = name;
    impl_->hasPendingLoad = true;
}

// Only queues the operation. The scene is built in one go when RunFrame activates it; until then
// progress merely counts frames.
AsyncOperation* World::RequestSceneLoadAsync(const std::string& name) {
    auto op = std::make_unique<AsyncOperation>();
    op->scene_ = name;
    AsyncOperation* raw = op.get();
    impl_->asyncOps.push_back(std::move(op));
    return raw;
}

void World::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    GameObject* root = obj;
    while (root->parent_) root = root->parent_;
    if (root != obj) Log::Warning("World DontDestroyOnLoad: " + obj->Name() + " is not a root; keeping its root");
    if (root->scene_ == persistent_.get()) return;
    // Empty when nothing owns the root, as with a template, and then nothing moves. Otherwise only
    // ownership and scene change; no lifecycle callback is made here.
    auto self = root->DetachFromOwner();
    if (!self) return;
    self->scene_ = persistent_.get();
    persistent_->roots_.push_back(std::move(self));
    MarkChanged();
}

namespace SceneManager {
namespace {
World::Impl& Im() { return World::Get().Internal(); }
}  // namespace
void SetBuildList(std::vector<std::string> names) { Im().buildList = std::move(names); }
const std::vector<std::string>& BuildList() { return Im().buildList; }
// Gives the first position when a name is listed twice.
int BuildIndexOf(const std::string& name) {
    auto& l = Im().buildList;
    auto it = std::find(l.begin(), l.end(), name);
    return it == l.end() ? -1 : int(it - l.begin());
}
std::string SceneNameAt(int index) {
    auto& l = Im().buildList;
    return index >= 0 && index < int(l.size()) ? l[size_t(index)] : std::string();
}
void SetBuilder(SceneBuilder builder) { Im().builder = std::move(builder); }
void SetExtraSceneCheck(std::function<bool(const std::string&)> exists) { Im().extraSceneCheck = std::move(exists); }
bool SceneExists(const std::string& name) {
    if (name.empty()) return false;
    if (BuildIndexOf(name) >= 0) return true;
    return Im().extraSceneCheck && Im().extraSceneCheck(name);
}
void LoadScene(const std::string& name) {
    if (!SceneExists(name)) {
        Log::Error("SceneManager LoadScene: scene '" + name + "' does not exist; staying in '" + ActiveSceneName() +
                   "'");
        return;
    }
    // Only a request: the rest of this frame still runs in the current scene.
    World::Get().RequestSceneLoad(name);
}
void LoadScene(int buildIndex) {
    std::string name = SceneNameAt(buildIndex);
    if (name.empty()) {
        Log::Error("SceneManager LoadScene: no scene at build index " + std::to_string(buildIndex));
        return;
    }
    LoadScene(name);
}
AsyncOperation* LoadSceneAsync(const std::string& name) {
    AsyncOperation* op = World::Get().RequestSceneLoadAsync(name);
    // An unknown scene still yields an operation, marked as failed, so callers get a usable
    // pointer. RunFrame passes over failed operations, and done stays false.
    if (!SceneExists(name)) {
        Log::Error("SceneManager LoadSceneAsync: scene '" + name + "' does not exist; staying in '" +
                   ActiveSceneName() + "'");
        WorldAccess::Fail(*World::Get().Internal().asyncOps.back());
    }
    return op;
}
AsyncOperation* LoadSceneAsync(int buildIndex) {
    std::string name = SceneNameAt(buildIndex);
    if (name.empty()) Log::Error("SceneManager LoadSceneAsync: no scene at build index " + std::to_string(buildIndex));
    // An index outside the list, say 7, goes on under the name "#7", so the failure is reported
    // through the same path as an unknown name.
    return LoadSceneAsync(name.empty() ? std::string("#") + std::to_string(buildIndex) : name);
}
// At least 1, so an operation is counted for one frame before it can be activated.
void SetAsyncLoadFrames(int frames) { Im().asyncFrames = std::max(1, frames); }
const Scene& ActiveScene() { return World::Get().ActiveScene(); }
std::string ActiveSceneName() { return World::Get().ActiveScene().Name(); }
int AddSceneLoadedHook(std::function<void(const Scene&)> fn) {
    // Ids only grow and the map is sorted by them, so hooks run in the order they were added.
    int id = Im().nextLoadedHook++;
    Im().loadedHooks[id] = std::move(fn);
    return id;
}
void RemoveSceneLoadedHook(int id) { Im().loadedHooks.erase(id); }
int AddLoadFailedHook(std::function<void(const std::string&, const std::string&)> fn) {
    int id = Im().nextFailedHook++;
    Im().failedHooks[id] = std::move(fn);
    return id;
}
void RemoveLoadFailedHook(int id) { Im().failedHooks.erase(id); }
}  // namespace SceneManager

// ------------------------------------------------------------------ time
namespace Time {
namespace detail {
float gDeltaTime = 0;
}  // namespace detail
float UnscaledDeltaTime() { return gTime.unscaledDelta; }
float FixedDeltaTime() { return float(kFixedStep); }
double TimeSinceStart() { return gTime.time; }
double UnscaledTime() { return gTime.unscaledTime; }
double RealtimeSinceStartup() { return gTime.realtime; }
float TimeScale() { return gTime.scale; }
// Written as s > 0 so that NaN also ends up as 0.
void SetTimeScale(float s) { gTime.scale = s > 0 ? s : 0.0f; }
// Counts RunFrame calls since the last Reset; it reads 1 during the first frame.
int64_t FrameCount() { return gTime.frames; }
bool InFixedStep() { return gTime.inFixed; }
float MaximumDeltaTime() { return float(kMaxDelta); }
}  // namespace Time

}  // namespace tw
