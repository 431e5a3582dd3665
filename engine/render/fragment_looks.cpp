// The looks of shatter fragments: the physics module's ShatterService spawns bare boxes;
// the render module gives each a cube of the box's size, drawn with the broken object's
// first material (the first renderer at or below it), so the pieces look like the object
// they came from. Installed once at start-up as the service's default decorator.
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/controllers.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace tw {
namespace {

MaterialPtr FirstMaterialOf(const GameObject& source) {
    MaterialPtr found;
    source.VisitDepthFirst(true, [&](const GameObject& g) {
        for (Renderer* r : g.GetComponents<Renderer>()) {
            if ((found = r->SharedMaterial())) return false;
        }
        return true;
    });
    return found;
}

void DecorateFragment(GameObject& fragment, const GameObject& source) {
    glm::vec3 size(1.0f);
    if (auto* box = fragment.GetComponent<BoxCollider>()) size = box->Size();
    // The cube sits on a child so its scale leaves the fragment's collider alone.
    GameObject* look = GameObject::Create("Look", &fragment.GetTransform());
    look->SetLayer(fragment.Layer());
    look->GetTransform().SetLocalScale(size);
    look->AddComponent<MeshFilter>()->SetSharedMesh(Meshes::Primitive(PrimitiveType::Cube));
    auto* renderer = look->AddComponent<MeshRenderer>();
    if (MaterialPtr m = FirstMaterialOf(source)) renderer->SetSharedMaterial(m);
}

const bool kInstalled = [] {
    ShatterService::SetDefaultFragmentDecorator(DecorateFragment);
    return true;
}();

}  // namespace
}  // namespace tw
