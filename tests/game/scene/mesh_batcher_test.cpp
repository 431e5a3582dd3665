// MeshBatcher on parts built in code: one-triangle meshes (or bigger strips) with
// their own materials, lightmap indices and transforms below one batcher.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/scene/mesh_batcher.h"

namespace tw::game::test {
namespace {

// A mesh of `triangles` separate triangles facing -z, normals (0, 0, -1), uv2 (0.5, 0.5).
MeshPtr Triangles(int triangles = 1, int subMeshes = 1) {
    auto m = std::make_shared<Mesh>();
    std::vector<glm::vec3> v, n;
    std::vector<glm::vec2> uv, uv2;
    std::vector<int> idx;
    // Vertices are not shared between triangles, so the vertex count is exactly three times the
    // triangle count. The tests on chunk size and chunk names count on this.
    for (int t = 0; t < triangles; ++t) {
        float x = float(t);
        v.insert(v.end(), {{x, 0, 0}, {x, 1, 0}, {x + 1, 0, 0}});
        for (int k = 0; k < 3; ++k) {
            n.push_back({0, 0, -1});
            uv.push_back({0.25f, 0.75f});
            uv2.push_back({0.5f, 0.5f});
            idx.push_back(t * 3 + k);
        }
    }
    m->SetVertices(v);
    m->SetNormals(n);
    m->SetUv(uv);
    m->SetUv2(uv2);
    m->SetSubMeshCount(subMeshes);
    // Each sub-mesh gets the full index list, so with two sub-meshes the same triangles are listed
    // twice over the same vertices.
    for (int s = 0; s < subMeshes; ++s) m->SetTriangles(idx, s);
    return m;
}

// SetUp leaves a batcher with no parts below it. A test adds its parts first and then either calls
// Batch itself or sets batchOnStart and runs frames.
class MeshBatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        root = GameObject::Create("Scenery");
        batcher = root->AddComponent<MeshBatcher>();
        red = std::make_shared<Material>();
        blue = std::make_shared<Material>();
    }
    void TearDown() override { World::Reset(); }
    static void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) World::Get().RunFrame(0.02);
    }
    GameObject* AddPart(const std::string& name, std::vector<MaterialPtr> materials, int lightmap = -1,
                        MeshPtr mesh = Triangles()) {
        // Parts are created as children of the batcher, since it gathers what lies below it.
        GameObject* g = GameObject::Create(name, &root->GetTransform());
        g->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
        auto* r = g->AddComponent<MeshRenderer>();
        r->SetSharedMaterials(std::move(materials));
        r->SetLightmapIndex(lightmap);
        return g;
    }
    // The pointer is borrowed from the chunk's mesh filter. It is null if the chunk object is
    // gone, and at() throws if there is no chunk i.
    const Mesh* ChunkMesh(size_t i) const {
        GameObject* g = batcher->batchedResults.at(i).Get();
        return g ? g->GetComponent<MeshFilter>()->SharedMesh().get() : nullptr;
    }

    GameObject* root = nullptr;
    MeshBatcher* batcher = nullptr;
    MaterialPtr red, blue;
};

TEST_F(MeshBatcherTest, LightmapIndicesDecideWhatIsBatchedAndWhoGetsUv1) {
    struct Case {
        int index;
        bool batched;
        bool uv1;
    };
    // The cases sit on the edges of the ranges: 0 to 254 are batched with a second uv set, -1 and
    // 255 are batched without one, and -2 and 256 are not batched at all.
    const Case cases[] = {{-1, true, false},  {0, true, true},     {254, true, true},
                          {255, true, false}, {256, false, false}, {-2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // The fixture is set up once per test, so each case tears it down and builds it anew;
        // otherwise chunks of the case before would be counted.
        TearDown();
        SetUp();
        GameObject* part = AddPart("Part", {red}, c.index);
        part->GetComponent<MeshRenderer>()->SetLightmapScaleOffset({0.5f, 0.25f, 0.1f, 0.2f});
        batcher->Batch();
        Frames();
        EXPECT_EQ(batcher->batchedResults.size(), c.batched ? 1u : 0u);
        // The renderer must be gone exactly when the part was batched; a rejected part keeps
        // drawing itself.
        EXPECT_EQ(part->GetComponent<MeshRenderer>() == nullptr, c.batched);
        if (!c.batched) continue;
        const Mesh* m = ChunkMesh(0);
        EXPECT_EQ(batcher->batchedResults[0].Get()->GetComponent<MeshRenderer>()->LightmapIndex(), c.index);
        ASSERT_EQ(m->Uv2().empty(), !c.uv1);
        if (c.uv1) {
            // The scale is in x and y, the offset in z and w. The source uv2 is (0.5, 0.5), so the
            // result is (0.35, 0.325): the chunk has the offset baked into its vertices.
            EXPECT_FLOAT_EQ(m->Uv2()[0].x, 0.5f * 0.5f + 0.1f);
            EXPECT_FLOAT_EQ(m->Uv2()[0].y, 0.5f * 0.25f + 0.2f);
        }
    }
}

TEST_F(MeshBatcherTest, NegativeScaleOnOneAxisReversesTheWindingOnTwoItDoesNot) {
    struct Case {
        glm::vec3 scale;
        std::vector<int> indices;
    };
    // Each negative axis mirrors the part once and two mirrors cancel out, so one or three
    // negative axes reverse the winding and two leave it. Without the reversal a mirrored part
    // would show its back faces.
    const Case cases[] = {
        {{1, 1, 1}, {0, 1, 2}}, {{-1, 1, 1}, {0, 2, 1}}, {{-1, -1, 1}, {0, 1, 2}}, {{-1, -1, -1}, {0, 2, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale.x << " " << c.scale.y << " " << c.scale.z);
        TearDown();
        SetUp();
        GameObject* part = AddPart("Part", {red});
        part->GetTransform().SetLocalScale(c.scale);
        // An expected list with 2 in the middle is the reversed one, so this compares the flip
        // test with the same table.
        EXPECT_EQ(MeshBatcher::MeshIsFlipped(*part->GetComponent<MeshFilter>()), c.indices[1] == 2);
        batcher->Batch();
        const auto& got = ChunkMesh(0)->Indices(0);
        EXPECT_EQ(std::vector<int>(got.begin(), got.end()), c.indices);
    }
    // The last two indices of each triple change places and the first stays: 3, 4, 5 becomes 3, 5,
    // 4.
    EXPECT_EQ(MeshBatcher::ReverseTriangleWinding({0, 1, 2, 3, 4, 5}), (std::vector<int>{0, 2, 1, 3, 5, 4}));
}

TEST_F(MeshBatcherTest, EveryChunkCarriesEveryMaterialAndExtraSubMeshesAreDropped) {
    AddPart("Red", {red});
    // Two sub-meshes but a single material, so the second sub-mesh has nothing to be drawn with.
    AddPart("TwoSubMeshesOneMaterial", {blue}, -1, Triangles(1, 2));
    GameObject* lit = AddPart("Lit", {red}, 3);
    EXPECT_EQ(batcher->GetLightmapIndicies(), (std::vector<int>{-1, 3}));
    batcher->Batch();
    ASSERT_EQ(batcher->batchedResults.size(), 2u);
    const Mesh* unlit = ChunkMesh(0);
    const Mesh* baked = ChunkMesh(1);
    // The name holds the lightmap index and then the vertex count: two parts of three vertices
    // make 6 here, and the one lit part makes 3.
    EXPECT_EQ(batcher->batchedResults[0].Get()->Name(), "MeshLightmapIndex_-1_6");
    EXPECT_EQ(batcher->batchedResults[1].Get()->Name(), "MeshLightmapIndex_3_3");
    // Sub-meshes follow the material list, red at 0 and blue at 1. Since both chunks use the same
    // list, the lit one has an empty slot for blue.
    ASSERT_EQ(unlit->SubMeshCount(), 2);
    EXPECT_EQ(unlit->Indices(0).size(), 3u) << "red";
    EXPECT_EQ(unlit->Indices(1).size(), 3u) << "blue: the second sub-mesh had no material and is dropped";
    ASSERT_EQ(baked->SubMeshCount(), 2) << "the lit chunk carries blue too, empty";
    EXPECT_TRUE(baked->Indices(1).empty());
    auto* chunkRenderer = batcher->batchedResults[0].Get()->GetComponent<MeshRenderer>();
    EXPECT_EQ(chunkRenderer->SharedMaterials(), (std::vector<MaterialPtr>{red, blue}));
    EXPECT_EQ(lit->GetComponent<MeshRenderer>(), nullptr);
}

TEST_F(MeshBatcherTest, ChunksSplitAt65000VerticesAndAreNamedByCount) {
    for (int i = 0; i < 3; ++i) AddPart("Big" + std::to_string(i), {red}, -1, Triangles(10000));  // 30000 each
    batcher->Batch();
    // Two parts make 60000 vertices; a third would bring 90000, over 65000, so it opens a new
    // chunk. Parts are not cut in two.
    ASSERT_EQ(batcher->batchedResults.size(), 2u);
    EXPECT_EQ(batcher->batchedResults[0].Get()->Name(), "MeshLightmapIndex_-1_60000");
    EXPECT_EQ(batcher->batchedResults[1].Get()->Name(), "MeshLightmapIndex_-1_30000");
    // Indices count from the start of their own chunk, so the third part begins at 0 and not at
    // 60000.
    EXPECT_EQ(ChunkMesh(1)->Indices(0)[0], 0) << "the second chunk starts its own numbering";
}

TEST_F(MeshBatcherTest, PartsComeIntoTheBatchersSpaceNormalsIncluded) {
    root->GetTransform().SetPosition({10.0f, 0.0f, 0.0f});
    GameObject* part = AddPart("Turned", {red});
    part->GetTransform().SetPosition({12.0f, 0.0f, 0.0f});
    part->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    batcher->Batch();
    const Mesh* m = ChunkMesh(0);
    // Vertex 0 lies at the part's origin, so the turn does not move it and only the positions
    // count: 12 - 10 = 2.
    EXPECT_NEAR(m->Vertices()[0].x, 2.0f, 1e-5f) << "world 12 is local 2 of the batcher at 10";
    // A quarter turn about y takes (0, 0, -1) to (-1, 0, 0). For unit vectors a dot product near 1
    // means the same direction.
    const glm::vec3 expected = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * glm::vec3(0, 0, -1);
    EXPECT_NEAR(glm::dot(m->Normals()[0], expected), 1.0f, 1e-5f) << "the normal turns with its part";
    GameObject* chunk = batcher->batchedResults[0].Get();
    EXPECT_EQ(chunk->GetTransform().Parent(), &root->GetTransform());
    // The chunk itself stays at the batcher's origin because the offsets of the parts are already
    // in its vertices.
    EXPECT_EQ(chunk->GetTransform().LocalPosition(), glm::vec3(0.0f));
}

TEST_F(MeshBatcherTest, MergedPartsKeepTheirCollidersAndBrokenPartsAreLeftAlone) {
    GameObject* wall = AddPart("Wall", {red});
    wall->AddComponent<BoxCollider>();
    // The null mesh is passed on purpose, as the default would build a triangle.
    GameObject* empty = AddPart("NoMesh", {red}, -1, nullptr);
    GameObject* bare = AddPart("NoMaterial", {});
    GameObject* hidden = AddPart("Hidden", {red});
    hidden->SetActive(false);
    // Added last, so it is merged only if the broken parts before it did not end the gathering.
    GameObject* after = AddPart("After", {blue});
    LogCapture log;
    root->SetLayer(4);
    // Set before the first frame, because the merge is then made by the batcher's own start.
    batcher->batchOnStart = true;
    Frames(2);
    ASSERT_EQ(batcher->batchedResults.size(), 1u);
    EXPECT_EQ(batcher->batchedResults[0].Get()->Layer(), 4) << "on the batcher's layer";
    EXPECT_EQ(wall->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(wall->GetComponent<MeshFilter>(), nullptr);
    EXPECT_NE(wall->GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(after->GetComponent<MeshRenderer>(), nullptr) << "gathering goes on after a broken part";
    EXPECT_NE(empty->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(bare->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_NE(hidden->GetComponent<MeshRenderer>(), nullptr) << "inactive parts are not gathered";
    EXPECT_TRUE(log.Contains("NoMesh has no mesh"));
    EXPECT_TRUE(log.Contains("NoMaterial has no material"));
    // Only Wall and After went in, with three vertices each.
    EXPECT_EQ(ChunkMesh(0)->VertexCount(), 6u);
    batcher->Start();  // a second start: chunks exist, nothing is merged again
    EXPECT_EQ(batcher->batchedResults.size(), 1u);
}

// The source is found by object name, so the second object must be called Scenery as well.
TEST_F(MeshBatcherTest, ADuplicateCopiesTheChunksOfTheBatcherOfTheSameName) {
    AddPart("Shelf", {red});
    batcher->Batch();
    GameObject* other = GameObject::Create("Scenery");
    other->GetTransform().SetPosition({0.0f, 0.0f, 20.0f});
    auto* copy = other->AddComponent<MeshBatcher>();
    EXPECT_TRUE(copy->DuplicateBatch());
    ASSERT_EQ(copy->batchedResults.size(), 1u);
    GameObject* chunk = copy->batchedResults[0].Get();
    EXPECT_EQ(chunk->GetTransform().Parent(), &other->GetTransform());
    // The copy points at the very same mesh, so the geometry is held once; only the chunk object
    // is new, and it hangs under the second batcher at z = 20.
    EXPECT_EQ(chunk->GetComponent<MeshFilter>()->SharedMesh().get(), ChunkMesh(0));
    // No other batcher has this name, so there is nothing to copy and the call reports false.
    auto* stranger = GameObject::Create("Elsewhere")->AddComponent<MeshBatcher>();
    EXPECT_FALSE(stranger->DuplicateBatch());
}

}  // namespace
}  // namespace tw::game::test
