// Materials: assets by path, properties, and shared versus per-renderer copies.
#include "engine/render/material.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh_renderer.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

using MaterialTest = RenderTest;

MeshRenderer* MakeCube(const char* name, MaterialPtr m, Transform* parent = nullptr) {
    GameObject* g = GameObject::Create(name, parent);
    g->AddComponent<MeshFilter>()->SetSharedMesh(Meshes::Primitive(PrimitiveType::Cube));
    auto* r = g->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(std::move(m));
    return r;
}

TEST_F(MaterialTest, GetMaterialCopiesForThatRendererOnly) {
    auto fur = std::make_shared<Material>();
    fur->SetColor(Color::White);
    MeshRenderer* a = MakeCube("A", fur);
    MeshRenderer* b = MakeCube("B", fur);

    MaterialPtr own = a->GetMaterial();
    EXPECT_NE(own, fur);
    EXPECT_EQ(a->GetMaterial(), own);  // the same copy on later calls
    own->SetColor(Color::Red);
    EXPECT_EQ(a->SharedMaterial()->GetColor(), Color::Red);
    EXPECT_EQ(b->SharedMaterial()->GetColor(), Color::White);
    EXPECT_EQ(fur->GetColor(), Color::White);
    EXPECT_EQ(own->InstanceOwner(), a->Id());
}

TEST_F(MaterialTest, WritingTheSharedMaterialChangesEveryUser) {
    auto fur = std::make_shared<Material>();
    MeshRenderer* a = MakeCube("A", fur);
    MeshRenderer* b = MakeCube("B", fur);
    MeshRenderer* c = MakeCube("C", fur);
    c->GetMaterial();  // c has opted out
    a->SharedMaterial()->SetColor(Color::Blue);
    EXPECT_EQ(b->SharedMaterial()->GetColor(), Color::Blue);
    EXPECT_NE(c->SharedMaterial()->GetColor(), Color::Blue);
}

TEST_F(MaterialTest, CopiesOfARendererMakeTheirOwnPrivateMaterial) {
    auto fur = std::make_shared<Material>();
    MeshRenderer* a = MakeCube("A", fur);
    MaterialPtr aOwn = a->GetMaterial();
    GameObject* copy = World::Get().Instantiate(a->GetGameObject());
    auto* b = copy->GetComponent<MeshRenderer>();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->SharedMaterial(), aOwn);  // copied as it was
    MaterialPtr bOwn = b->GetMaterial();
    EXPECT_NE(bOwn, aOwn);
    bOwn->SetColor(Color::Green);
    EXPECT_NE(aOwn->GetColor(), Color::Green);
}

TEST_F(MaterialTest, GetMaterialWithoutAnyGivesAPrivateDefault) {
    MeshRenderer* a = MakeCube("A", nullptr);
    a->SetSharedMaterials({});
    EXPECT_EQ(a->MaterialForSubMesh(0), Materials::Default());
    MaterialPtr m = a->GetMaterial();
    ASSERT_TRUE(m);
    EXPECT_NE(m, Materials::Default());
    m->SetColor(Color::Red);
    EXPECT_EQ(Materials::Default()->GetColor(), Color::White);
}

TEST_F(MaterialTest, SubMeshesUseTheirEntryOrTheLast) {
    auto m0 = std::make_shared<Material>(), m1 = std::make_shared<Material>();
    MeshRenderer* r = MakeCube("A", nullptr);
    r->SetSharedMaterials({m0, m1});
    EXPECT_EQ(r->MaterialForSubMesh(0), m0);
    EXPECT_EQ(r->MaterialForSubMesh(1), m1);
    EXPECT_EQ(r->MaterialForSubMesh(4), m1);
    auto all = r->GetMaterials();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(all[0], m0);
    EXPECT_NE(all[1], m1);
}

TEST_F(MaterialTest, PropertiesAndVersions) {
    Material m(ShaderKind::Unlit);
    const uint64_t v = m.Version();
    m.SetFloat("_Glossiness", 0.25f);
    m.SetColor("_EmissionColor", Color::Red);
    m.SetColor("_Color", Color::Blue);
    EXPECT_GT(m.Version(), v);
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.25f);
    EXPECT_FLOAT_EQ(m.GetFloat("_Missing", 7.0f), 7.0f);
    EXPECT_EQ(m.GetColor(), Color::Blue);
    EXPECT_EQ(m.GetColor("_EmissionColor"), Color::Red);
    EXPECT_TRUE(m.HasProperty("_Glossiness"));
    EXPECT_FALSE(m.HasProperty("_Missing"));
    EXPECT_EQ(m.RenderQueue(), kOpaqueQueue);
    m.SetShader(ShaderKind::TransparentUnlit);
    EXPECT_EQ(m.RenderQueue(), kTransparentQueue);
    EXPECT_TRUE(m.IsTransparent());
    m.SetShader(ShaderKind::Lit);
    m.SetRenderQueue(3100);
    EXPECT_TRUE(m.IsTransparent());
    auto c = m.Clone();
    EXPECT_NE(c->Id(), m.Id());
    EXPECT_EQ(c->GetColor("_EmissionColor"), Color::Red);
}

TEST_F(MaterialTest, AssetsLoadByAnyFormOfTheirPath) {
    Write("materials/Pets/Fur.json", R"({
        // a comment is fine
        "shader": "TransparentLit", "color": "#FF0000", "mainTexture": "textures/fur.png",
        "mainTextureScale": [2, 3], "mainTextureOffset": [0.5, 0], "renderQueue": 3050,
        "floats": {"_Glossiness": 0.5}, "colors": {"_Tint": [0, 1, 0]}})");
    MaterialPtr m = Materials::Load("Pets/Fur");
    ASSERT_TRUE(m);
    EXPECT_EQ(Materials::Load("materials/Pets/Fur"), m);
    EXPECT_EQ(Materials::Load("materials/Pets/Fur.json"), m);
    EXPECT_EQ(m->Source(), "materials/Pets/Fur");
    EXPECT_EQ(m->Shader(), ShaderKind::TransparentLit);
    EXPECT_EQ(m->GetColor(), Color::Red);
    EXPECT_EQ(m->MainTexturePath(), "textures/fur.png");
    EXPECT_EQ(m->MainTextureScale(), glm::vec2(2, 3));
    EXPECT_EQ(m->RenderQueue(), 3050);
    EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(m->GetColor("_Tint"), Color::Green);
}

TEST_F(MaterialTest, DamagedAssetsGiveNothingAndNameFileAndKey) {
    struct Case {
        const char* file;
        const char* text;
        const char* expect;
    };
    const Case cases[] = {
        {"BadSyntax", R"({"shader": "Lit",)", "line"}, {"BadShader", R"({"shader": "Glass"})", "/shader"},
        {"BadColor", R"({"color": "red"})", "/color"}, {"UnknownKey", R"({"shine": 1})", "/shine"},
        {"NotObject", R"([1, 2])", "JSON object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Write(std::string("materials/") + c.file + ".json", c.text);
        LogCapture log;
        EXPECT_EQ(Materials::Load(c.file), nullptr);
        EXPECT_EQ(Materials::Load(c.file), nullptr);  // the failure is remembered, not logged again
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains(std::string(c.file) + ".json"));
        EXPECT_TRUE(log.Contains(c.expect)) << log.Entries()[0].text;
    }
    LogCapture log;
    EXPECT_EQ(Materials::Load("Nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("materials/Nowhere.json"));
}

TEST_F(MaterialTest, PartModelMaterialReskinsEveryPartAndItsSwitchHidesThem) {
    GameObject* pet = GameObject::Create("Pet");
    auto* model = pet->AddComponent<PartModelRenderer>();
    auto own = std::make_shared<Material>();
    MeshRenderer* body = MakeCube("Body", own, &pet->GetTransform());
    MeshRenderer* head = MakeCube("Head", own, &body->GetTransform());
    GameObject* camObj = GameObject::Create("Camera");
    camObj->GetTransform().SetPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();

    ASSERT_EQ(model->Parts().size(), 2u);
    auto items = DrawList::Gather(*cam);
    ASSERT_EQ(items.size(), 2u);
    for (auto& i : items) EXPECT_EQ(i.material, own.get());  // no model material: parts keep theirs

    auto spotted = std::make_shared<Material>();
    model->SetSharedMaterial(spotted);
    items = DrawList::Gather(*cam);
    ASSERT_EQ(items.size(), 2u);
    for (auto& i : items) EXPECT_EQ(i.material, spotted.get());

    // Copy-on-write on the model too: its private copy re-skins only this model.
    MaterialPtr mine = model->GetMaterial();
    items = DrawList::Gather(*cam);
    for (auto& i : items) EXPECT_EQ(i.material, mine.get());
    EXPECT_NE(mine, spotted);

    model->SetEnabled(false);
    EXPECT_FALSE(body->IsDrawn());
    EXPECT_FALSE(head->IsDrawn());
    EXPECT_TRUE(DrawList::Gather(*cam).empty());
}

}  // namespace
}  // namespace tw::test
