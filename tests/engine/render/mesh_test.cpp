// Meshes: primitive shapes, the 16-bit limit, normals, OBJ reading and combining.
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/unload_assets.h"
#include "render_fixture.h"

namespace tw::test {
namespace {

using MeshTest = RenderTest;

// Every triangle must face the way its vertex normals point (front = clockwise corners,
// face normal cross(b - a, c - a)); degenerate pole triangles are skipped.
int TrianglesFacingAgainstNormals(const Mesh& m) {
    int wrong = 0;
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const auto& idx = m.Indices(s);
        for (size_t t = 0; t + 2 < idx.size(); t += 3) {
            const glm::vec3 a = m.Vertices()[idx[t]], b = m.Vertices()[idx[t + 1]], c = m.Vertices()[idx[t + 2]];
            const glm::vec3 face = glm::cross(b - a, c - a);
            if (glm::length(face) < 1e-6f) continue;
            const glm::vec3 n = m.Normals()[idx[t]] + m.Normals()[idx[t + 1]] + m.Normals()[idx[t + 2]];
            if (glm::dot(face, n) <= 0.0f) ++wrong;
        }
    }
    return wrong;
}

struct PrimitiveCase {
    PrimitiveType type;
    const char* name;
    size_t vertices;  // 0: not checked exactly
    size_t indices;
    glm::vec3 size;  // bounds
};

TEST_F(MeshTest, PrimitivesHaveTheirSizesCountsUnitNormalsAndOutwardFaces) {
    const PrimitiveCase cases[] = {
        {PrimitiveType::Cube, "Cube", 24, 36, {1, 1, 1}},       {PrimitiveType::Quad, "Quad", 4, 6, {1, 1, 0}},
        {PrimitiveType::Plane, "Plane", 121, 600, {10, 0, 10}}, {PrimitiveType::Sphere, "Sphere", 0, 0, {1, 1, 1}},
        {PrimitiveType::Capsule, "Capsule", 0, 0, {1, 2, 1}},   {PrimitiveType::Cylinder, "Cylinder", 0, 0, {1, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrimitiveType parsed;
        ASSERT_TRUE(Meshes::PrimitiveFromName(c.name, parsed));
        EXPECT_EQ(parsed, c.type);
        MeshPtr m = Meshes::CreatePrimitive(c.type);
        ASSERT_TRUE(m);
        if (c.vertices) {
            EXPECT_EQ(m->VertexCount(), c.vertices);
        }
        if (c.indices) {
            EXPECT_EQ(m->IndexCount(), c.indices);
        }
        EXPECT_EQ(m->IndexCount() % 3, 0u);
        EXPECT_LE(m->VertexCount(), Mesh::kMaxVertices);
        ASSERT_EQ(m->Normals().size(), m->VertexCount());
        ASSERT_EQ(m->Uv().size(), m->VertexCount());
        for (auto& n : m->Normals()) ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
        for (int s = 0; s < m->SubMeshCount(); ++s)
            for (uint16_t i : m->Indices(s)) ASSERT_LT(i, m->VertexCount());
        EXPECT_EQ(TrianglesFacingAgainstNormals(*m), 0);
        EXPECT_TRUE(Near(m->GetBounds().Size(), c.size));
        EXPECT_TRUE(Near(m->GetBounds().center, glm::vec3{0.0f}));
        EXPECT_EQ(m->Source(), c.name);
    }
    EXPECT_TRUE(Near(Meshes::CreatePrimitive(PrimitiveType::Quad)->Normals()[0], {0, 0, -1}));
    EXPECT_TRUE(Near(Meshes::CreatePrimitive(PrimitiveType::Plane)->Normals()[0], {0, 1, 0}));
    PrimitiveType unused;
    EXPECT_FALSE(Meshes::PrimitiveFromName("cube", unused));
}

TEST_F(MeshTest, SharedPrimitiveIsOneObjectUntilReset) {
    MeshPtr a = Meshes::Primitive(PrimitiveType::Cube);
    EXPECT_EQ(a, Meshes::Primitive(PrimitiveType::Cube));
    EXPECT_EQ(a, Meshes::Resolve("Cube"));
    EXPECT_NE(a, Meshes::Primitive(PrimitiveType::Sphere));
    World::Reset();
    EXPECT_NE(a, Meshes::Primitive(PrimitiveType::Cube));
}

TEST_F(MeshTest, MoreThan65535VerticesAreRefusedAndTheMeshStays) {
    Mesh m;
    ASSERT_TRUE(m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}));
    ASSERT_TRUE(m.SetTriangles({0, 1, 2}));
    const uint64_t version = m.Version();
    LogCapture log;
    EXPECT_FALSE(m.SetVertices(std::vector<glm::vec3>(65536, glm::vec3{0.0f})));
    EXPECT_TRUE(log.Contains("65535"));
    EXPECT_EQ(m.VertexCount(), 3u);
    EXPECT_EQ(m.IndexCount(), 3u);
    EXPECT_EQ(m.Version(), version);
    EXPECT_TRUE(m.SetVertices(std::vector<glm::vec3>(65535, glm::vec3{0.0f})));
}

TEST_F(MeshTest, BadTrianglesAreRefusedWithALogLine) {
    struct Case {
        const char* what;
        std::vector<int> indices;
        int subMesh;
    };
    const Case cases[] = {
        {"index past the vertices", {0, 1, 3}, 0},
        {"negative index", {0, -1, 2}, 0},
        {"not whole triangles", {0, 1}, 0},
        {"negative sub-mesh", {0, 1, 2}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh m;
        m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
        LogCapture log;
        EXPECT_FALSE(m.SetTriangles(c.indices, c.subMesh));
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(m.IndexCount(), 0u);
    }
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_TRUE(m.SetTriangles({0, 1, 2}, 2));  // grows the sub-mesh list
    EXPECT_EQ(m.SubMeshCount(), 3);
    EXPECT_TRUE(m.Indices(7).empty());
}

TEST_F(MeshTest, ChangesBumpTheVersionAndClonesGetANewId) {
    MeshPtr m = Meshes::CreatePrimitive(PrimitiveType::Quad);
    const uint64_t v = m->Version();
    m->RecalculateNormals();
    EXPECT_GT(m->Version(), v);
    MeshPtr c = m->Clone();
    EXPECT_NE(c->Id(), m->Id());
    EXPECT_EQ(c->VertexCount(), m->VertexCount());
    c->SetVertices({});
    EXPECT_EQ(m->VertexCount(), 4u);
    EXPECT_EQ(c->IndexCount(), 0u);  // indices that no longer fit are dropped
}

TEST_F(MeshTest, RecalculatedNormalsFollowTheWinding) {
    Mesh m;
    m.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    m.SetTriangles({0, 1, 2, 0, 2, 3});  // clockwise seen from -z
    m.RecalculateNormals();
    for (auto& n : m.Normals()) EXPECT_TRUE(Near(n, {0, 0, -1}));
    m.SetTriangles({0, 2, 1, 0, 3, 2});
    m.RecalculateNormals();
    for (auto& n : m.Normals()) EXPECT_TRUE(Near(n, {0, 0, 1}));
}

TEST_F(MeshTest, CombineMeshesPlacesEachPartByItsMatrix) {
    MeshPtr cube = Meshes::CreatePrimitive(PrimitiveType::Cube);
    const glm::mat4 left = glm::translate(glm::mat4{1.0f}, glm::vec3{-2, 0, 0});
    const glm::mat4 right = glm::scale(glm::translate(glm::mat4{1.0f}, glm::vec3{3, 1, 0}), glm::vec3{2.0f});
    MeshPtr merged = Meshes::CombineMeshes({{cube, 0, left}, {cube, 0, right}});
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->VertexCount(), 48u);
    EXPECT_EQ(merged->SubMeshCount(), 1);
    EXPECT_EQ(merged->IndexCount(), 72u);
    EXPECT_TRUE(Near(merged->GetBounds().Min(), {-2.5f, -0.5f, -1.0f}));
    EXPECT_TRUE(Near(merged->GetBounds().Max(), {4.0f, 2.0f, 1.0f}));
    EXPECT_EQ(TrianglesFacingAgainstNormals(*merged), 0);

    MeshPtr split = Meshes::CombineMeshes({{cube, 0, left}, {cube, 0, right}}, false);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->SubMeshCount(), 2);
    EXPECT_EQ(split->Indices(1).size(), 36u);

    // A mirroring matrix must not turn the faces inside out.
    const glm::mat4 mirror = glm::scale(glm::mat4{1.0f}, glm::vec3{-1, 1, 1});
    MeshPtr mirrored = Meshes::CombineMeshes({{cube, 0, mirror}});
    EXPECT_EQ(TrianglesFacingAgainstNormals(*mirrored), 0);
}

TEST_F(MeshTest, CombineMeshesSkipsBadPartsAndRefusesTooManyVertices) {
    MeshPtr quad = Meshes::CreatePrimitive(PrimitiveType::Quad);
    LogCapture log;
    MeshPtr m =
        Meshes::CombineMeshes({{nullptr, 0, glm::mat4{1.0f}}, {quad, 5, glm::mat4{1.0f}}, {quad, 0, glm::mat4{1.0f}}});
    ASSERT_TRUE(m);
    EXPECT_EQ(m->VertexCount(), 4u);
    EXPECT_EQ(log.Entries().size(), 2u);

    MeshPtr plane = Meshes::CreatePrimitive(PrimitiveType::Plane);  // 121 vertices
    std::vector<CombineInstance> many(550, CombineInstance{plane, 0, glm::mat4{1.0f}});
    log.Clear();
    EXPECT_EQ(Meshes::CombineMeshes(many), nullptr);
    EXPECT_TRUE(log.Contains("65535"));
}

// A unit square in the file's right-handed frame, facing +z there, with two groups.
constexpr const char* kSquareObj = R"(# two triangles in two groups
v 0 0 0
v 1 0 0
v 1 1 0
v 0 1 0
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 1
g first
f 1/1/1 2/2/1 3/3/1
g second
f 1/1/1 3/3/1 4/4/1
)";

TEST_F(MeshTest, ObjTextIsMirroredIntoTheEngineFrameKeepingItsFront) {
    MeshPtr m = Meshes::ParseObj(kSquareObj, "square.obj");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->VertexCount(), 4u);
    EXPECT_EQ(m->SubMeshCount(), 2);
    EXPECT_EQ(m->Indices(0).size(), 3u);
    EXPECT_TRUE(Near(m->GetBounds().Min(), {-1, 0, 0}));
    EXPECT_TRUE(Near(m->GetBounds().Max(), {0, 1, 0}));
    EXPECT_EQ(TrianglesFacingAgainstNormals(*m), 0);
    EXPECT_TRUE(Near(m->Normals()[0], {0, 0, 1}));
    ASSERT_EQ(m->Uv().size(), 4u);
}

TEST_F(MeshTest, ObjWithoutNormalsGetsComputedOnes) {
    MeshPtr m = Meshes::ParseObj("v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", "flat.obj");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->Normals().size(), 3u);
    EXPECT_NEAR(std::abs(m->Normals()[0].y), 1.0f, 1e-5f);
    EXPECT_EQ(TrianglesFacingAgainstNormals(*m), 0);
}

TEST_F(MeshTest, DamagedObjGivesNoMeshAndOneLogLine) {
    static const char kBinary[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe";
    const std::pair<const char*, std::string> cases[] = {
        {"face past the vertices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n"},
        {"no faces", "v 0 0 0\nv 1 0 0\n"},
        {"empty", ""},
        {"binary bytes", std::string(kBinary, sizeof(kBinary) - 1)},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        LogCapture log;
        EXPECT_EQ(Meshes::ParseObj(text, "broken.obj"), nullptr);
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains("broken.obj"));
    }
}

TEST_F(MeshTest, ObjAssetsLoadByPathAndFailuresAreLoggedOnce) {
    Write("meshes/square.obj", kSquareObj);
    Write("meshes/broken.obj", "v 1 2 3\nf 1 2 3\n");
    MeshPtr a = Meshes::LoadObj("meshes/square.obj");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Source(), "meshes/square.obj");
    EXPECT_EQ(Meshes::Resolve("square"), a);  // cached, short name
    EXPECT_EQ(Meshes::Resolve("meshes/square.obj"), a);

    LogCapture log;
    EXPECT_EQ(Meshes::Resolve("meshes/broken.obj"), nullptr);
    EXPECT_EQ(Meshes::Resolve("meshes/broken.obj"), nullptr);
    EXPECT_EQ(Meshes::Resolve("missing"), nullptr);
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(log.Contains("meshes/missing.obj"));
    EXPECT_EQ(Meshes::Resolve(""), nullptr);
}

TEST_F(MeshTest, FilterEditsGoToAPrivateCopyAndCopiesOfTheObjectMakeTheirOwn) {
    GameObject* g = GameObject::Create("Ball");
    auto* f = g->AddComponent<MeshFilter>();
    ASSERT_TRUE(f->SetMeshByName("Sphere"));
    MeshPtr shared = Meshes::Primitive(PrimitiveType::Sphere);
    EXPECT_EQ(f->SharedMesh(), shared);
    MeshPtr own = f->GetMesh();
    EXPECT_NE(own, shared);
    EXPECT_EQ(f->GetMesh(), own);  // held by the caller too: still the same copy
    own->SetVertices({});
    EXPECT_GT(shared->VertexCount(), 0u);

    auto* copy = World::Get().Instantiate(*g)->GetComponent<MeshFilter>();
    EXPECT_EQ(copy->SharedMesh(), own);
    EXPECT_NE(copy->GetMesh(), own);

    LogCapture log;
    EXPECT_FALSE(f->SetMeshByName("Teapot"));
    EXPECT_EQ(f->SharedMesh(), own);
    EXPECT_TRUE(log.Contains("Teapot"));
}

TEST_F(MeshTest, BoundsTransformAndContain) {
    Bounds b = Bounds::FromMinMax({-1, -1, -1}, {1, 1, 1});
    EXPECT_TRUE(b.Contains({1, 0, -1}));
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    const glm::mat4 m = glm::rotate(glm::translate(glm::mat4{1.0f}, glm::vec3{5, 0, 0}), glm::radians(45.0f),
                                    glm::vec3{0, 1, 0});
    Bounds w = b.Transformed(m);
    EXPECT_TRUE(Near(w.center, {5, 0, 0}));
    EXPECT_NEAR(w.extents.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(w.extents.y, 1.0f, 1e-4f);
    b.Encapsulate(glm::vec3{3, 0, 0});
    EXPECT_TRUE(Near(b.Max(), {3, 1, 1}));
}

TEST_F(MeshTest, UnloadingUnusedAssetsKeepsWhatIsHeld) {
    MeshPtr held = Meshes::Resolve("Sphere");
    const uint64_t capsule = Meshes::Resolve("Capsule")->Id();  // cached, held by nobody
    EXPECT_GE(Resources::UnloadUnusedAssets(), 1);
    EXPECT_EQ(Meshes::Resolve("Sphere"), held) << "a held mesh stays cached";
    EXPECT_NE(Meshes::Resolve("Capsule")->Id(), capsule) << "an unheld one was dropped and is made afresh";
}

}  // namespace
}  // namespace tw::test
