// GameObject: a named node of a scene with a tag, a layer, an own active flag, a
// Transform (first component) and more components, and ordered children. The
// child order is the scene order used by every enumeration.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/transform.h"

namespace tw {

class Scene;

class GameObject : public Object {
public:
    static const TypeInfo& StaticType();
    const TypeInfo& Type() const override { return StaticType(); }

    // A new active object at the origin in the active scene (or under parent).
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // A new object in no scene and with no lifecycle (scene builders, templates);
    // it comes alive when added with World::AddToActiveScene or parented under a live object.
    static std::unique_ptr<GameObject> NewDetached(const std::string& name = "GameObject");
    // Appends a detached tree as the last child (no lifecycle unless this object is live).
    GameObject* AdoptChild(std::unique_ptr<GameObject> child);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    bool IsStatic() const { return static_; }
    void SetStatic(bool s) { static_ = s; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_ && !pendingDestroy_; }
    // Activation runs Awake (first time) and OnEnable of the newly active subtree
    // inside this call; deactivation runs OnDisable and stops routines.
    void SetActive(bool on);

    Transform& GetTransform() const { return *transform_; }
    Scene* GetScene() const;

    // Components -------------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    // Adds a registered component type by name (scene loading, scripts); nullptr if unknown/abstract.
    Component* AddComponent(const TypeInfo& type);
    Component* Attach(std::unique_ptr<Component> c);

    // First component of type T (base classes match), skipping removed ones.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->IsPendingDestroy())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    Component* GetComponent(const TypeInfo& type) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->IsPendingDestroy())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    std::vector<Component*> GetComponents(const TypeInfo& type) const;
    // Depth first, this object first; active objects only unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        VisitDepthFirst(includeInactive, [&](const GameObject& g) {
            found = g.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        VisitDepthFirst(includeInactive, [&](const GameObject& g) {
            for (T* t : g.GetComponents<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // This object, then its parent, and so on.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Hierarchy ----------------------------------------------------------------
    GameObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    // Depth first: this object first, then each child in order; inactive ones included.
    GameObject* FindChildByName(std::string_view name);
    // Visit this object and its descendants depth first; stop when fn returns false.
    // Inactive subtrees are skipped unless includeInactive.
    template <class F>
    bool VisitDepthFirst(bool includeInactive, F&& fn) const {
        if (!includeInactive && (!activeSelf_ || pendingDestroy_)) return true;
        if (!fn(*this)) return false;
        for (auto& c : children_)
            if (!c->VisitDepthFirst(includeInactive, fn)) return false;
        return true;
    }

    // Messages: calls the named operation on every behaviour of this object (enabled
    // or not) that registers it; nothing happens on an inactive object or without a
    // receiver. Returns the number of receivers.
    int SendMessage(const std::string& operation, const Json& arg = nullptr);

    // Static lookups across the loaded scenes -------------------------------------
    static GameObject* Find(std::string_view nameOrPath);  // active only
    static GameObject* FindWithTag(std::string_view tag);  // active only
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    friend struct WorldAccess;
    explicit GameObject(std::string name);
    void SetParentInternal(GameObject* newParent, int index);
    std::unique_ptr<GameObject> DetachFromOwner();

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool static_ = false;
    bool activeInHierarchy_ = true;
    void RefreshActive(bool parentActive);
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only; children ask their root
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    // The first component, held here too so that reaching it costs one load, not two (the
    // frame loop reaches every behaviour's transform).
    Transform* transform_ = nullptr;
};

}  // namespace tw
