/*
 * Keeps the object tree and its components, and tells the world when either changes. An attached
 * object is owned by one list, its parent's children or its scene's roots; the parent and scene
 * pointers are plain links back. Moving an object follows one order: relink, recompute the cached
 * active flags, report the hierarchy change, then run activation or deactivation, so that
 * lifecycle code finds the tree finished.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw {

const TypeInfo& GameObject::StaticType() {
    static TypeInfo* t = [] {
        TypeInfo& info = detail::DeclareType<GameObject>("GameObject");
        info.registered = true;
        TypeRegistry::Publish(info);
        return &info;
    }();
    return *t;
}

namespace detail {
const std::vector<std::unique_ptr<Component>>& ComponentsOf(const GameObject& g) { return g.Components(); }
}  // namespace detail

// The Transform goes in first, and Attach relies on that: it replaces components_.front() when a
// specialised transform arrives.
GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->transform_ = t.get();
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    children_.clear();
    // Components go in reverse order so the Transform is the last to go.
    while (!components_.empty()) components_.pop_back();
}

std::unique_ptr<GameObject> GameObject::NewDetached(const std::string& name) {
    return std::unique_ptr<GameObject>(new GameObject(name));
}

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    auto obj = NewDetached(name);
    if (parent) return parent->GetGameObject().AdoptChild(std::move(obj));
    return World::Get().AddToActiveScene(std::move(obj));
}

GameObject* GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->parent_ = this;
    raw->scene_ = nullptr;
    children_.push_back(std::move(child));
    // The cached flag must be current before the activation test below reads it. A tree added
    // under an object that is not live gets its flags but no activation here.
    raw->RefreshActive(activeInHierarchy_);
    World& w = World::Get();
    w.OnHierarchyChanged();
    if (w.IsLive(*this) && raw->ActiveInHierarchy()) w.ActivateSubtree(*raw);
    return raw;
}

void GameObject::RefreshActive(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_;
    // The recursion overwrites just the cached flag. A child with activeSelf_ true turns inactive
    // with its parent and comes back with it, while one switched off itself stays off.
    for (auto& c : children_) c->RefreshActive(activeInHierarchy_);
}

Scene* GameObject::GetScene() const {
    const GameObject* g = this;
    while (g->parent_) g = g->parent_;
    return g->scene_;
}

void GameObject::SetActive(bool on) {
    if (on == activeSelf_) return;
    // Read before RefreshActive overwrites it, to tell a real change from a change of the own flag
    // alone: under an inactive parent, switching on leaves both values false and runs no
    // activation.
    bool was = activeInHierarchy_;
    activeSelf_ = on;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    World& w = World::Get();
    w.OnHierarchyChanged();
    if (!w.IsLive(*this) || pendingDestroy_) return;
    if (!was && activeInHierarchy_) w.ActivateSubtree(*this);
    if (was && !activeInHierarchy_) w.DeactivateSubtree(*this);
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    c->gameObject_ = this;
    c->transform_ = transform_;
    Component* raw = c.get();
    World& w = World::Get();
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        // A specialised transform (a UI rect) replaces the plain one, keeping its values.
        Transform& old = GetTransform();
        // The values must be copied before the assignment to front() destroys the old Transform.
        // Afterwards transform_ and the pointer cached in each component are redirected, since
        // they would otherwise point at freed memory.
        t->localPosition_ = old.localPosition_;
        t->localRotation_ = old.localRotation_;
        t->localScale_ = old.localScale_;
        components_.front() = std::move(c);
        transform_ = t;
        for (auto& each : components_) each->transform_ = t;
        w.OnHierarchyChanged();
        return raw;
    }
    components_.push_back(std::move(c));
    w.OnHierarchyChanged();
    // Runs last, so that Awake finds the component listed and its links set. On an object that is
    // not live or not active the step is skipped.
    if (auto* b = dynamic_cast<Behaviour*>(raw))
        if (w.IsLive(*this) && ActiveInHierarchy()) w.RunAwakeEnable(*b);
    return raw;
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.factory) {
        Log::Error("GameObject AddComponent: " + type.name + " cannot be created (abstract or not a component)");
        return nullptr;
    }
    return Attach(type.factory());
}

Component* GameObject::GetComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (!c->IsPendingDestroy() && c->Type().IsA(type)) return c.get();
    return nullptr;
}

std::vector<Component*> GameObject::GetComponents(const TypeInfo& type) const {
    std::vector<Component*> out;
    for (auto& c : components_)
        if (!c->IsPendingDestroy() && c->Type().IsA(type)) out.push_back(c.get());
    return out;
}

GameObject* GameObject::FindChildByName(std::string_view name) {
    if (pendingDestroy_) return nullptr;
    if (name_ == name) return this;
    for (auto& c : children_)
        if (GameObject* g = c->FindChildByName(name)) return g;
    return nullptr;
}

int GameObject::SendMessage(const std::string& operation, const Json& arg) {
    if (!ActiveInHierarchy()) return 0;
    // Collect first: a receiver may add or remove components.
    std::vector<Ref<Component>> targets;
    for (auto& c : components_)
        if (!c->IsPendingDestroy() && dynamic_cast<Behaviour*>(c.get())) targets.emplace_back(c.get());
    int n = 0;
    for (auto& r : targets) {
        Component* c = r.Get();
        if (!c || c->IsPendingDestroy()) continue;
        const OpInfo* op = c->Type().FindOp(operation);
        if (!op) continue;
        // Counted before the call, so a receiver that rejects the argument still counts: three
        // behaviours, two with the operation, one of these failing to convert the argument, give
        // 2.
        ++n;
        World::Guard(c, operation.c_str(), [&] {
            std::string err;
            if (!op->call(c, arg, nullptr, err))
                Log::Error(c->Type().name + " " + operation + ": bad message argument: " + err);
        });
    }
    return n;
}

// Hands ownership to the caller, who must store the result, because dropping it destroys the
// object. Returns null for an object without an owning list, such as the root of a detached tree.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    std::vector<std::unique_ptr<GameObject>>* list = nullptr;
    if (parent_)
        list = &parent_->children_;
    else if (scene_)
        list = &scene_->roots_;
    if (!list) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return nullptr;
    std::unique_ptr<GameObject> self = std::move(*it);
    list->erase(it);
    parent_ = nullptr;
    scene_ = nullptr;
    return self;
}

void GameObject::SetParentInternal(GameObject* newParent, int index) {
    if (newParent == parent_ && index < 0) return;
    // Starts at newParent itself, so an object is refused as its own parent too. A cycle would
    // make upward walks such as GetScene endless.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("Transform SetParent: " + name_ + " cannot become a child of its own descendant");
            return;
        }
    World& w = World::Get();
    // Taken before DetachFromOwner clears the parent and scene links; GetScene could not find the
    // old scene afterwards.
    bool wasLive = w.IsLive(*this);
    bool wasActive = activeInHierarchy_;
    Scene* scene = GetScene();
    std::unique_ptr<GameObject> self = DetachFromOwner();
    if (!self) return;
    if (newParent) {
        auto& list = newParent->children_;
        // The index counts positions after the object has left its old list. In A, B, C, moving A
        // to index 2 leaves B, C and inserts at the end, giving B, C, A. A negative or too large
        // index appends.
        if (index < 0 || index > int(list.size())) index = int(list.size());
        list.insert(list.begin() + index, std::move(self));
        parent_ = newParent;
    } else {
        // A detached object's root goes to the scene it was in, else to the active scene.
        Scene* target = scene ? scene : &w.ActiveScene();
        auto& list = target->roots_;
        if (index < 0 || index > int(list.size())) index = int(list.size());
        list.insert(list.begin() + index, std::move(self));
        scene_ = target;
    }
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
    w.OnHierarchyChanged();
    bool live = w.IsLive(*this);
    if (pendingDestroy_) return;
    // A move between two live, active places takes neither branch, so it causes no lifecycle step.
    if ((!wasLive || !wasActive) && live && activeInHierarchy_) w.ActivateSubtree(*this);
    if (wasLive && wasActive && !activeInHierarchy_) w.DeactivateSubtree(*this);
}

namespace {
GameObject* FindByPath(std::string_view path) {
    // "Root/Child/...": the first segment is an active root object of a loaded scene.
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    GameObject* found = nullptr;
    World::Get().ForEachObject(false, [&](GameObject& g) {
        if (g.Parent() || g.Name() != first) return true;
        GameObject* cur = &g;
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        while (cur && !rest.empty()) {
            auto s = rest.find('/');
            std::string_view seg = rest.substr(0, s);
            // The first active child of that name is followed, without trying its namesakes. For
            // Root/A/B, if that A has no B, cur becomes null and the enumeration goes on to look
            // for another root named Root.
            GameObject* next = nullptr;
            for (auto& c : cur->Children())
                if (c->ActiveInHierarchy() && c->Name() == seg) {
                    next = c.get();
                    break;
                }
            cur = next;
            rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
        }
        found = cur;
        return found == nullptr;
    });
    return found;
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    if (nameOrPath.find('/') != std::string_view::npos) return FindByPath(nameOrPath);
    GameObject* found = nullptr;
    World::Get().ForEachObject(false, [&](GameObject& g) {
        if (g.Name() == nameOrPath) found = &g;
        return found == nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    World::Get().ForEachObject(false, [&](GameObject& g) {
        if (g.Tag() == tag) found = &g;
        return found == nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    World::Get().ForEachObject(false, [&](GameObject& g) {
        if (g.Tag() == tag) out.push_back(&g);
        return true;
    });
    return out;
}

// Declared with the registry: a reference field wanting `wanted` accepts the object, its
// game object or a component of that game object.
Object* CoerceObject(Object* o, const TypeInfo& wanted) {
    if (!o) return nullptr;
    // Tested first so that a component of a fitting type is kept itself, rather than swapped for
    // the first such component of its object.
    if (o->Type().IsA(wanted)) return o;
    if (&wanted == &GameObject::StaticType()) {
        if (auto* c = dynamic_cast<Component*>(o)) return &c->GetGameObject();
        return nullptr;
    }
    GameObject* g = dynamic_cast<GameObject*>(o);
    if (!g) {
        if (auto* c = dynamic_cast<Component*>(o)) g = &c->GetGameObject();
    }
    // A component leads to a sibling through its object: a behaviour given where a Transform is
    // wanted yields that object's Transform.
    return g ? g->GetComponent(wanted) : nullptr;
}

}  // namespace tw
