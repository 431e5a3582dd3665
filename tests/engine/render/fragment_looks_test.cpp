// Shatter fragments get looks from the render module: a cube of the fragment's size on a
// child, drawn with the broken object's first material, also after a world reset.
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/controllers.h"
#include "engine/render/mesh_renderer.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

using FragmentLooks = RenderTest;

// A breakable object whose material sits on a child part, as the House's computer has it.
GameObject* Breakable(const MaterialPtr& m) {
    // The collider sits on the root and the renderer on a child, so the search for the first
    // material has to look below the object being shattered.
    GameObject* g = GameObject::Create("Computer");
    g->AddComponent<BoxCollider>()->SetSize({0.8f, 0.6f, 0.4f});
    GameObject* part = GameObject::Create("Monitor", &g->GetTransform());
    part->AddComponent<MeshFilter>()->SetMeshByName("Cube");
    part->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    return g;
}

std::vector<GameObject*> Fragments() {
    std::vector<GameObject*> out;
    World::Get().ForEachObject(false, [&](GameObject& g) {
        // Fragments are named after their source, so this finds those of objects called "Computer"
        // and passes over those of "Other".
        if (g.Name() == "Computer Fragment") out.push_back(&g);
        return true;
    });
    return out;
}

TEST_F(FragmentLooks, EveryFragmentIsACubeOfItsSizeInTheSourcesFirstMaterial) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first run" : "after a reset");
        // Had pieces of the first run survived the reset, Fragments() would return 24 instead of
        // 12. The looks must also still be added without setting anything up again.
        if (run == 1) World::Reset();
        // A new material in each run, so the pointer comparison below cannot be met by the one
        // from the run before.
        auto paint = std::make_shared<Material>(ShaderKind::Lit);
        paint->SetColor(Color::Red);
        GameObject* computer = Breakable(paint);
        auto* service = GameObject::Create("PlaceServices")->AddComponent<ShatterService>();
        service->SetFragmentCount(12);
        service->SetFragmentSize(0.15f);
        ASSERT_EQ(service->Shatter(*computer), 12);
        std::vector<GameObject*> pieces = Fragments();
        ASSERT_EQ(pieces.size(), 12u);
        for (GameObject* f : pieces) {
            GameObject* look = f->FindChildByName("Look");
            ASSERT_NE(look, nullptr);
            auto* filter = look->GetComponent<MeshFilter>();
            auto* renderer = look->GetComponent<MeshRenderer>();
            ASSERT_TRUE(filter && filter->SharedMesh());
            EXPECT_EQ(filter->SharedMesh()->Source(), "Cube");
            ASSERT_NE(renderer, nullptr);
            EXPECT_EQ(renderer->SharedMaterial(), paint) << "the broken object's own material";
            // The scale belongs on the "Look" child. If the fragment itself were scaled, its 0.15
            // collider would shrink to 0.15 * 0.15 = 0.0225.
            EXPECT_TRUE(Near(look->GetTransform().LossyScale(), glm::vec3(0.15f)));
            EXPECT_TRUE(Near(f->GetComponent<BoxCollider>()->Size(), glm::vec3(0.15f))) << "collider unscaled";
        }
        // The source object stays in the world but is switched off, so the pieces take its place.
        EXPECT_FALSE(computer->ActiveSelf());
    }
}

TEST_F(FragmentLooks, ASourceWithoutRenderersGivesPlainCubesAndATestDecoratorWins) {
    // Named "Computer" so that Fragments() finds its pieces; it has a collider but no renderer to
    // take a material from.
    GameObject* bare = GameObject::Create("Computer");
    bare->AddComponent<BoxCollider>();
    auto* service = GameObject::Create("PlaceServices")->AddComponent<ShatterService>();
    service->SetFragmentCount(2);
    service->Shatter(*bare);
    for (GameObject* f : Fragments()) {
        GameObject* look = f->FindChildByName("Look");
        ASSERT_NE(look, nullptr);
        // The cube is still added, with a null material, so a missing source material does not
        // leave the fragment without a look.
        EXPECT_EQ(look->GetComponent<MeshRenderer>()->SharedMaterial(), nullptr) << "drawn with the fallback";
    }
    int decorated = 0;
    ShatterService::SetFragmentDecorator([&](GameObject&, const GameObject&) { ++decorated; });
    // A second object is needed because the first one has already been shattered.
    GameObject* other = GameObject::Create("Other");
    other->AddComponent<BoxCollider>();
    service->Shatter(*other);
    // The fragment count of 2 set above still holds, so the decorator runs once for each piece.
    EXPECT_EQ(decorated, 2);
}

}  // namespace
}  // namespace tw::test
