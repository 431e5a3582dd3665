// CombineMeshesAndTextures on objects built in code: cubes with textured materials, some
// static, below or beside a combining object.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture2d.h"
#include "game/scene/combine_meshes.h"

namespace tw::game::test {
namespace {

// Checks the combiner from outside, by atlas pixels, uvs and the merged mesh. Part builds an
// object and appends it to objectsToCombine, so the order of the Part calls shows in the cells and
// in the merged vertices. The work happens when a frame runs, so parts and settings must be in
// place before the first Frames call. Solid fills a texture with one colour, so a single pixel
// tells which texture landed in a cell.
TexturePtr Solid(Color c, int size = 4) {
    auto t = std::make_shared<Texture2D>(size, size);
    t->Fill(c);
    t->Apply();
    return t;
}

class CombineTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        combiner = GameObject::Create("Floors")->AddComponent<CombineMeshesAndTextures>();
    }
    void TearDown() override { World::Reset(); }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }
    GameObject* Part(const std::string& name, TexturePtr tex, bool isStatic, glm::vec3 at = glm::vec3(0.0f)) {
        GameObject* g = GameObject::Create(name);
        g->SetStatic(isStatic);
        g->GetTransform().SetPosition(at);
        // All parts start on the one shared Cube mesh, so a combiner that wrote uvs in place would
        // spoil it for the others.
        g->AddComponent<MeshFilter>()->SetSharedMesh(Meshes::Resolve("Cube"));
        g->AddComponent<BoxCollider>();
        // Each part gets a material of its own even where the texture is shared, so parts can
        // share a cell only by their texture.
        auto m = std::make_shared<Material>();
        m->SetMainTexture(std::move(tex));
        g->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
        combiner->objectsToCombine.push_back(g);
        return g;
    }
    static const Mesh& MeshOf(GameObject* g) { return *g->GetComponent<MeshFilter>()->SharedMesh(); }

    CombineMeshesAndTextures* combiner = nullptr;
};

TEST(CombineCells, AtlasSideForTheTextureCount) {
    struct Case {
        int textures, cells;
    };
    // The side is the smallest power of two whose square holds the textures: 5 do not fit in 2x2,
    // so the side is 4, and 17 do not fit in 4x4, so it is 8. Above 8x8 = 64 the answer is 0,
    // meaning no atlas.
    const Case cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {64, 8}, {65, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CombineMeshesAndTextures::CellsForTextures(c.textures), c.cells) << c.textures;
}

TEST_F(CombineTest, ThreeOnOneTextureAndOneOnAnotherShareATwoByTwoAtlas) {
    TexturePtr wood = Solid(Color{0.5f, 0.3f, 0.1f, 0.5f});
    TexturePtr tile = Solid(Color{0.2f, 0.4f, 0.9f, 1.0f});
    GameObject* a = Part("A", wood, true);
    Part("B", wood, true, {2, 0, 0});
    Part("C", wood, true, {4, 0, 0});
    GameObject* d = Part("D", tile, true, {6, 0, 0});
    // Copied before the frame runs, because the merge takes the mesh away from the part.
    const glm::vec2 before = MeshOf(a).Uv()[0];
    Frames();
    ASSERT_NE(combiner->atlas, nullptr);
    // Two textures need a side of 2 cells, and 2 cells of 4 pixels make 8.
    EXPECT_EQ(combiner->atlas->Width(), 8);
    EXPECT_EQ(combiner->atlas->Height(), 8);
    EXPECT_EQ(combiner->atlas->filterMode, TextureFilterMode::Trilinear) << "mip levels asked";
    // Cell 0 (bottom left) wood, made opaque by RGB24; cell 1 (bottom right) tile; the rest empty.
    EXPECT_NEAR(combiner->atlas->GetPixel(1, 1).r, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(combiner->atlas->GetPixel(1, 1).a, 1.0f);
    EXPECT_NEAR(combiner->atlas->GetPixel(5, 1).b, 0.9f, 0.01f);
    EXPECT_FLOAT_EQ(combiner->atlas->GetPixel(5, 5).a, 0.0f);
    // The uvs point into the cells (the parts' meshes were cleared by the merge; the
    // combined mesh keeps them).
    const Mesh& merged = MeshOf(&combiner->GetGameObject());
    const size_t perCube = Meshes::Resolve("Cube")->VertexCount();
    EXPECT_EQ(merged.VertexCount(), perCube * 4);
    // A coordinate u in cell column c becomes (c + u) / 2. A's vertices come first and lie in
    // column 0; D's start after three cubes and lie in column 1, so u = 1 would give 0.5 for A and
    // 1 for D.
    EXPECT_NEAR(merged.Uv()[0].x, before.x / 2.0f, 1e-5f);
    EXPECT_NEAR(merged.Uv()[perCube * 3].x, (1.0f + before.x) / 2.0f, 1e-5f) << "D in cell 1";
    EXPECT_FALSE(d->GetComponent<MeshRenderer>()->Enabled());
    EXPECT_EQ(d->GetComponent<MeshFilter>()->SharedMesh(), nullptr);
    EXPECT_NE(d->GetComponent<BoxCollider>(), nullptr) << "colliders stay";
    EXPECT_EQ(combiner->GetGameObject().GetComponent<MeshRenderer>()->SharedMaterial(), combiner->material);
    EXPECT_EQ(combiner->material->MainTexture(), combiner->atlas);
    EXPECT_EQ(Meshes::Resolve("Cube")->Uv()[0], before) << "the shared primitive keeps its uvs";
}

// Merging takes at least two static objects. With only A static, both parts still move to the
// atlas material, but they keep their own renderers and meshes.
TEST_F(CombineTest, OneStaticObjectIsAtlasedButNotMerged) {
    GameObject* a = Part("A", Solid(Color::White), true);
    GameObject* b = Part("B", Solid(Color{1, 0, 0, 1}), false);
    Frames();
    EXPECT_EQ(combiner->GetGameObject().GetComponent<MeshFilter>(), nullptr);
    EXPECT_TRUE(a->GetComponent<MeshRenderer>()->Enabled());
    EXPECT_EQ(b->GetComponent<MeshRenderer>()->SharedMaterial(), combiner->material);
    // Cell 1 is the right half of a side of 2, so its u runs from 0.5 to 1.
    EXPECT_LE(MeshOf(b).Uv()[0].x, 1.0f);
    EXPECT_GE(MeshOf(b).Uv()[0].x, 0.5f) << "B in cell 1";
    EXPECT_NE(a->GetComponent<MeshFilter>()->SharedMesh(), Meshes::Resolve("Cube")) << "its own copy";
}

TEST_F(CombineTest, TheMergeIsMadeInTheCombiningObjectsOwnSpace) {
    combiner->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    Part("A", Solid(Color::White), true, {10.0f, 0.0f, 0.0f});
    Part("B", Solid(Color::White), true, {12.0f, 0.0f, 0.0f});
    Frames();
    // The cube reaches 0.5 to each side. A is at local 0 and B at local 12 - 10 = 2, so the bounds
    // run from -0.5 to 2.5.
    Bounds b = MeshOf(&combiner->GetGameObject()).GetBounds();
    EXPECT_NEAR(b.Min().x, -0.5f, 1e-4f) << "A sits at the combiner's own origin";
    EXPECT_NEAR(b.Max().x, 2.5f, 1e-4f);
}

TEST_F(CombineTest, AMisSizedTextureIsResampledAndAlphaKeptForRgba32) {
    combiner->textureFormat = TextureFormat::RGBA32;
    Part("A", Solid(Color{0, 1, 0, 0.5f}, 4), true);
    TexturePtr big = Solid(Color{1, 0, 0, 0.25f}, 16);
    // The log message names the texture, so it needs a name to look for.
    big->SetName("Big");
    Part("B", big, true);
    LogCapture log;
    Frames();
    EXPECT_TRUE(log.Contains("texture Big is 16x16, resampled to 4x4"));
    // Still two cells of 4 pixels: the 16x16 texture was shrunk and did not widen the atlas.
    EXPECT_EQ(combiner->atlas->Width(), 8);
    // Pixel (6, 2) lies in cell 1, which covers x 4 to 7 and y 0 to 3.
    EXPECT_NEAR(combiner->atlas->GetPixel(6, 2).r, 1.0f, 0.01f);
    EXPECT_NEAR(combiner->atlas->GetPixel(6, 2).a, 0.25f, 0.01f);
    EXPECT_NEAR(combiner->atlas->GetPixel(1, 1).a, 0.5f, 0.01f);
}

TEST_F(CombineTest, TooFewObjectsOrTooManyTexturesCombineNothing) {
    GameObject* a = Part("A", Solid(Color::White), true);
    Frames();
    EXPECT_EQ(combiner->atlas, nullptr) << "one object: nothing to combine";
    World::Reset();
    // The reset destroyed the old combiner, so SetUp is called by hand to make a fresh one for the
    // second half.
    SetUp();
    // Each call to Solid makes a new texture, so 65 parts mean 65 textures, one more than an 8x8
    // atlas holds.
    for (int i = 0; i < 65; ++i) Part("P" + std::to_string(i), Solid(Color{i / 65.0f, 0, 0, 1}), true);
    LogCapture log;
    Frames();
    EXPECT_EQ(combiner->atlas, nullptr);
    EXPECT_TRUE(log.Contains("more than 64 textures"));
    (void)a;
}

}  // namespace
}  // namespace tw::game::test
