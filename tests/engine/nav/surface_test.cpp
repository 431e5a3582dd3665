// The walkable-surface bake: which objects and components count, walkable and
// obstacle boxes, bad geometry and settings, switching surfaces off, scene unload,
// settings read from a real scene file, and saved bakes (bakedData) with damaged bytes.
#include <unistd.h>

#include <fstream>

#include "engine/assets/assets.h"
#include "engine/assets/scene_file.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "nav_fixture.h"

namespace tw::test {
namespace {

// Triangles given in code, for the NavGeometrySource cases.
class TriangleSource : public Component, public NavGeometrySource {
    TW_TYPE(TriangleSource, Component)
public:
    // Set by the test before the bake; indices count from this object's own first vertex.
    std::vector<glm::vec3> verts;
    std::vector<int> indices;
    void CollectTriangles(std::vector<glm::vec3>& v, std::vector<int>& i) const override {
        // The arrays are shared with other geometry, so own indices are shifted by what is already
        // there: with 8 vertices before, index 2 becomes 10.
        const int base = int(v.size());
        v.insert(v.end(), verts.begin(), verts.end());
        // A bad index is passed on far out of range. Shifting it by base like the others could
        // make it point at a vertex some other object adds later, which would hide the error.
        for (int k : indices) i.push_back(k < 0 || k >= int(verts.size()) ? k + 1000 : base + k);
    }
};
TW_REGISTER(TriangleSource) {}

// A 20 m square at y = 0 as two triangles, wound up (walkable) or down.
TriangleSource* Quad(GameObject& g, bool up) {
    auto* s = g.AddComponent<TriangleSource>();
    s->verts = {{-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10}};
    // The order 0, 1, 2 gives a normal of +y: the edges (0, 0, 20) and (20, 0, 20) have the cross
    // product (0, 400, 0). Swapping the last two corners of each triangle turns it to -y.
    s->indices = up ? std::vector<int>{0, 1, 2, 0, 2, 3} : std::vector<int>{0, 2, 1, 0, 3, 2};
    return s;
}

// The short default reach keeps ground farther away from counting as a hit. The query can also set
// off a bake that has not happened yet.
bool Walkable(glm::vec3 p, float within = 0.3f) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, within, hit);
}

class NavSurfaceTest : public NavTest {};

// Each registered field of c reads back as the value given (numbers as floats).
void ExpectFields(const Component& c, const Json& expected) {
    for (auto& [name, value] : expected.items()) {
        // The lookup goes through the type registry, so a setting that was never registered fails
        // here by name. The ASSERT leaves only this helper; the calling test carries on.
        const FieldInfo* f = c.Type().FindField(name);
        ASSERT_NE(f, nullptr) << name;
        const Json got = f->toJson(&c);
        if (value.is_number()) {
            // Compared as floats because 0.2 read from JSON is a double, and a float setting read
            // back is not exactly equal to it.
            EXPECT_FLOAT_EQ(got.get<float>(), value.get<float>()) << name;
        } else {
            EXPECT_EQ(got, value) << name;
        }
    }
}

TEST_F(NavSurfaceTest, BakesTheGeometryOfStaticObjectsAndItsOwnSubtree) {
    struct Case {
        const char* name;
        std::function<void(NavMeshSurface&)> build;
        bool walkable;
    };
    auto floorBox = [](bool isStatic) {
        GameObject* g = GameObject::Create("Ground");
        g->SetStatic(isStatic);
        // With a height of 0.1 this puts the top at y = 0, where the walkable check looks.
        g->GetTransform().SetPosition({0, -0.05f, 0});
        g->AddComponent<NavMeshBox>()->SetSize({20, 0.1f, 20});
        return g;
    };
    auto collider = [](GameObject& g, bool trigger) {
        auto* c = g.AddComponent<TestBoxCollider>();
        // This box is centred on its object, so its top is at 0.05, still within the 0.3 m reach
        // of Walkable.
        c->size = {20, 0.1f, 20};
        c->isTrigger = trigger;
    };
    // An object counts if it is static or lies below the surface in the hierarchy. Among those,
    // triggers, inactive objects, objects carrying an agent and layers outside the mask are left
    // out.
    const Case cases[] = {
        {"static box", [&](NavMeshSurface&) { floorBox(true); }, true},
        {"moving box elsewhere", [&](NavMeshSurface&) { floorBox(false); }, false},
        {"moving box below the surface",
         [&](NavMeshSurface& s) { floorBox(false)->GetTransform().SetParent(&s.GetTransform()); }, true},
        {"on the surface's own object",
         [&](NavMeshSurface& s) {
             // The surface's object is not static here, so the box counts only because it belongs
             // to the surface. A box of height 0 still gives ground.
             s.GetGameObject().AddComponent<NavMeshBox>()->SetSize({20, 0, 20});
         },
         true},
        {"static collider",
         [&](NavMeshSurface&) {
             GameObject* g = GameObject::Create("Ground");
             g->SetStatic(true);
             collider(*g, false);
         },
         true},
        {"static trigger",
         [&](NavMeshSurface&) {
             GameObject* g = GameObject::Create("Ground");
             g->SetStatic(true);
             collider(*g, true);
         },
         false},
        {"layer left out", [&](NavMeshSurface& s) { floorBox(true)->SetLayer(3), s.SetLayerMask(~(1 << 3)); }, false},
        {"layer kept", [&](NavMeshSurface& s) { floorBox(true)->SetLayer(3), s.SetLayerMask(1 << 3); }, true},
        {"inactive object", [&](NavMeshSurface&) { floorBox(true)->SetActive(false); }, false},
        {"object with an agent", [&](NavMeshSurface&) { floorBox(true)->AddComponent<NavMeshAgent>(); }, false},
        {"turned and mirrored box",
         [&](NavMeshSurface&) {
             GameObject* g = floorBox(true);
             g->GetTransform().SetEulerAngles({0, 90, 0});
             // A negative scale mirrors the box and so reverses the winding of its triangles; the
             // top must still count as facing up.
             g->GetTransform().SetLocalScale({-1, 1, 1});
         },
         true},
        {"triangles wound up",
         [&](NavMeshSurface&) {
             GameObject* g = GameObject::Create("Mesh");
             g->SetStatic(true);
             Quad(*g, true);
         },
         true},
        {"triangles wound down",
         [&](NavMeshSurface&) {
             GameObject* g = GameObject::Create("Mesh");
             g->SetStatic(true);
             Quad(*g, false);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        log_.Clear();
        // The surface exists before the geometry because some cases need it to build; the bake has
        // to pick up what was added afterwards.
        NavMeshSurface* s = Surface();
        c.build(*s);
        Frames(1);
        // A bake that finds nothing to walk on counts as failed, so IsBaked follows the same
        // expectation as the query.
        EXPECT_EQ(s->IsBaked(), c.walkable);
        EXPECT_EQ(Walkable({3, 0, -4}), c.walkable);
        if (c.walkable) {
            EXPECT_GT(s->PolygonCount(), 0);
        } else {
            EXPECT_TRUE(log_.Contains("NavMeshSurface.Bake on 'Surface': ")) << "a failed bake says why";
        }
    }
}

TEST_F(NavSurfaceTest, BoxTopsAreReachedByStepsOnlyAndObstaclesAreNeverWalked) {
    struct Case {
        const char* name;
        float height;
        bool walkable;
        bool topWalkable;
        NavPathStatus toTop;
    };
    // A 0.3 m step can be climbed, a 1 m one cannot: the table's top is walkable ground of its own
    // but cut off, hence Partial. An obstacle's top is no ground at all, so the goal moves to the
    // floor beside it, which can be reached, hence Complete.
    const Case cases[] = {
        {"low step", 0.3f, true, true, NavPathStatus::Complete},
        {"table top", 1.0f, true, true, NavPathStatus::Partial},
        {"low obstacle", 0.3f, false, false, NavPathStatus::Complete},
        {"tall obstacle", 1.0f, false, false, NavPathStatus::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        Floor({20, 20});
        Block({4, 0, 0}, {3, c.height, 3}, c.walkable);
        Surface();
        // The 0.1 m reach is shorter than the lowest box, so the floor below cannot pass for the
        // top.
        EXPECT_EQ(Walkable({4, c.height, 0}, 0.1f), c.topWalkable);
        std::vector<glm::vec3> corners;
        EXPECT_EQ(NavMesh::CalculatePath({-5, 0, 0}, {4, c.height, 0}, corners), c.toTop);
        ASSERT_FALSE(corners.empty());
        // For obstacles the path ends on the floor beside the box, so the height is checked only
        // where the top itself is the goal.
        if (c.toTop == NavPathStatus::Complete && c.topWalkable) {
            EXPECT_NEAR(corners.back().y, c.height, 0.05f) << "the surface lies on the box's top";
        }
    }
}

TEST_F(NavSurfaceTest, SurfaceLiesOnTheFloorNotACellAboveIt) {
    // The floors above and below zero show that the result follows the geometry and not the grid's
    // origin.
    for (float top : {0.0f, 0.37f, -2.5f}) {
        SCOPED_TRACE(top);
        World::Reset();
        Floor({10, 10}, {0, 0}, top);
        Surface();
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::SamplePosition({1, top + 0.5f, 1}, 1.0f, hit));
        // 5 mm is far finer than a grid cell, so a surface left at the height of a cell boundary
        // would fail.
        EXPECT_NEAR(hit.position.y, top, 0.005f);
    }
}

TEST_F(NavSurfaceTest, UnusableTrianglesAreLoggedAndLeftOut) {
    GameObject* g = GameObject::Create("Mesh");
    g->SetStatic(true);
    TriangleSource* s = Quad(*g, true);
    // This becomes vertex 4, used by the first of the triangles added below.
    s->verts.push_back({NAN, 0, 0});
    // The seven added indices make 0 1 4 with the NaN corner, 0 1 7 with an index past the five
    // vertices, and a lone 2. The incomplete rest counts as one triangle, which makes the 3 in the
    // message. The two good triangles must still be baked.
    s->indices.insert(s->indices.end(), {0, 1, 4, 0, 1, 7, 2});  // a NaN corner, a bad index, a stray index
    NavMeshSurface* surface = Surface();
    Frames(1);
    EXPECT_TRUE(surface->IsBaked());
    EXPECT_TRUE(log_.Contains("NavMeshSurface on 'Surface': TriangleSource on 'Mesh' gave 3 unusable triangles"));
    EXPECT_TRUE(Walkable({0, 0, 0}));
}

TEST_F(NavSurfaceTest, BadSettingsAreLoggedAndDefaultsUsed) {
    Floor({20, 20});
    NavMeshSurface* s = Surface();
    s->SetCellSize(-1.0f);
    s->SetMaxSlope(120.0f);
    s->SetAgentHeight(NAN);
    Frames(1);
    EXPECT_TRUE(s->IsBaked());
    // All bad settings are reported in one line, in an order of its own and not that of the
    // setters above.
    EXPECT_TRUE(log_
                    .Contains("NavMeshSurface on 'Surface': settings out of range: agentHeight nan (using 2), maxSlope "
                              "120 (using 45), cellSize -1 (using 0.15)"));
}

TEST_F(NavSurfaceTest, TooFineAGridFailsWithAMessage) {
    Floor({200, 200});
    NavMeshSurface* s = Surface();
    // 200 m at 0.02 m makes 10,000 cells a side, or 100 million in all. The bake has to refuse
    // with advice instead of trying.
    s->SetCellSize(0.02f);
    Frames(1);
    EXPECT_FALSE(s->IsBaked());
    EXPECT_TRUE(log_.Contains("more than one surface holds; raise cellSize"));
}

TEST_F(NavSurfaceTest, AgentsStopWhileTheirSurfaceIsOffAndGoOnAfter) {
    Floor({20, 20});
    NavMeshSurface* s = Surface();
    NavMeshAgent* a = Agent("Walker", {-8, 0, 0});
    Frames(1);
    ASSERT_TRUE(a->SetDestination({8, 0, 0}));
    Frames(20);
    // Only the surface goes off; the agent stays enabled and has to cope with losing its ground.
    s->SetEnabled(false);
    Frames(1);
    // The position is taken one frame after the switch, which gives the agent an update in which
    // to find its surface gone.
    const glm::vec3 off = a->GetTransform().Position();
    Frames(30);
    EXPECT_EQ(a->GetTransform().Position(), off);
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_EQ(log_.Count("NavMeshAgent on 'Walker': no navigation surface within reach"), 1) << "logged once";
    s->SetEnabled(true);
    // The destination was set only once, before the surface went off, so it must have been kept.
    ASSERT_GT(RunUntil([&] { return !a->PathPending() && !a->HasPath(); }, 400), 0);
    EXPECT_LT(Flat(a->GetTransform().Position(), {8, 0, 0}), 0.1f);
}

TEST_F(NavSurfaceTest, SceneUnloadDropsItsSurfaces) {
    // Neither scene exists as a file: the check makes the two names known and the builder supplies
    // their objects.
    SceneManager::SetExtraSceneCheck([](const std::string& n) { return n == "Yard" || n == "Empty"; });
    SceneManager::SetBuilder([](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                std::string&) {
        // "Empty" adds no objects but still returns true, so it loads as a valid scene with
        // nothing in it.
        if (name == "Yard") {
            auto floor = GameObject::NewDetached("Floor");
            floor->SetStatic(true);
            floor->AddComponent<NavMeshBox>()->SetSize({20, 0, 20});
            // The surface sits on the floor's own object, so unloading the scene takes the
            // geometry and the bake away together.
            floor->AddComponent<NavMeshSurface>();
            roots.push_back(std::move(floor));
        }
        return true;
    });
    SceneManager::LoadScene("Yard");
    Frames(2);
    EXPECT_TRUE(Walkable({0, 0, 0}));
    SceneManager::LoadScene("Empty");
    Frames(1);
    // A query can bake on demand, so a surface left over from "Yard" would still answer here.
    EXPECT_FALSE(Walkable({0, 0, 0}));
}

TEST_F(NavSurfaceTest, EverySettingReadsFromASceneFile) {
    const char* scene = R"({"objects": [
        {"name": "Floor", "static": true, "components": [
            {"type": "NavMeshBox", "center": [0, -0.05, 0], "size": [20, 0.1, 20], "walkable": true}]},
        {"name": "Crate", "static": true, "transform": {"position": [0, 0.5, 0]}, "components": [
            {"type": "NavMeshBox", "size": [1, 1, 6], "walkable": false}]},
        {"name": "Surface", "components": [
            {"type": "NavMeshSurface", "agentRadius": 0.4, "agentHeight": 1.2, "maxSlope": 30, "stepHeight": 0.2,
             "cellSize": 0.2, "cellHeight": 0.05, "layerMask": -1, "bakedData": "", "enabled": true}]},
        {"name": "Dog", "transform": {"position": [-5, 0, 0]}, "components": [
            {"type": "NavMeshAgent", "speed": 5, "angularSpeed": 360, "acceleration": 20, "stoppingDistance": 0.5,
             "radius": 0.3, "height": 0.8, "autoBraking": false, "enabled": true}]}
    ]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(scene, "Yard.json", roots, errors)) << (errors.empty() ? "" : errors[0]);
    // ReadScene only fills roots; the objects join the world, and pass into its ownership, here.
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    Frames(1);

    auto* surface = GameObject::Find("Surface")->GetComponent<NavMeshSurface>();
    EXPECT_EQ(surface->AgentRadius(), 0.4f);
    EXPECT_EQ(surface->AgentHeight(), 1.2f);
    // "baked" is not in the scene text: it is state the surface reports once the first frame has
    // baked it.
    const Json expectSurface = {{"maxSlope", 30},  {"stepHeight", 0.2}, {"cellSize", 0.2}, {"cellHeight", 0.05},
                                {"layerMask", -1}, {"bakedData", ""},   {"baked", true}};
    ExpectFields(*surface, expectSurface);

    auto* dog = GameObject::Find("Dog")->GetComponent<NavMeshAgent>();
    EXPECT_EQ(dog->Speed(), 5.0f);
    EXPECT_EQ(dog->StoppingDistance(), 0.5f);
    EXPECT_EQ(dog->Radius(), 0.3f);
    ExpectFields(*dog, {{"angularSpeed", 360}, {"acceleration", 20}, {"height", 0.8}, {"autoBraking", false}});

    // A script drives the agent through its registered operation and reads its state.
    std::string err;
    // Called by name with JSON arguments, so the operation's registration and its argument
    // conversion are tested along with the walk.
    ASSERT_TRUE(dog->Type().FindOp("SetDestination")->call(dog, Json::array({5, 0, 0}), nullptr, err)) << err;
    ASSERT_GT(RunUntil([&] { return !dog->PathPending() && !dog->HasPath(); }, 400), 0);
    // The agent stops 0.5 m short and does not brake, so it may coast v^2 / 2a = 25 / 40 = 0.63 m.
    // Together that is about 1.1 m, inside the 1.5 m allowed.
    EXPECT_LT(Flat(dog->GetTransform().Position(), {5, 0, 0}), 1.5f);
    EXPECT_EQ(dog->Type().FindField("hasPath")->toJson(dog), false);
    EXPECT_EQ(dog->Type().FindField("pathStatus")->toJson(dog), "Complete");
}

// ------------------------------------------------------------------ baked data
class NavBakedDataTest : public NavTest {
protected:
    void SetUp() override {
        NavTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's files.
        folder_ = std::filesystem::temp_directory_path() / ("tw_nav_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_ / "nav");
        // Makes the folder part of the asset search, so "nav/Room.navmesh" is found by its
        // relative path.
        Assets::SetBuiltInFolder(folder_);
    }
    void TearDown() override {
        // The default folder is put back first, so the asset search does not point at a deleted
        // one.
        Assets::SetBuiltInFolder(Assets::DefaultBuiltInFolder(""));
        std::error_code ec;
        // The overload with an error code does not throw, so a failed clean-up cannot break off
        // the tear-down.
        std::filesystem::remove_all(folder_, ec);
        NavTest::TearDown();
    }
    // The room every case bakes: a floor and a crate.
    static NavMeshSurface* Room(const std::string& bakedData = "", float crateX = 2.0f) {
        Floor({20, 20});
        Block({crateX, 0, 0}, {1, 1, 1});
        NavMeshSurface* s = Surface();
        // Set before any frame runs, so the surface knows of the file when it first needs its
        // data.
        s->SetBakedDataPath(bakedData);
        return s;
    }
    void WriteFile(const std::string& rel, const std::string& bytes) const {
        std::ofstream out(folder_ / rel, std::ios::binary | std::ios::trunc);
        // Written by length and in binary mode, so zero bytes and line ends in a bake reach the
        // file unchanged.
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    std::filesystem::path folder_;
};

TEST_F(NavBakedDataTest, ASavedBakeLoadsInsteadOfBaking) {
    NavMeshSurface* s = Room();
    ASSERT_TRUE(s->Bake());
    ASSERT_TRUE(s->SaveBakedData(folder_ / "nav" / "Room.navmesh"));
    const std::string saved = s->BakedDataBytes();
    std::vector<glm::vec3> before;
    // At z = 0.2 the line passes the crate off its centre, so one way round is clearly shorter and
    // the two paths can be compared corner by corner.
    NavMesh::CalculatePath({-5, 0, 0.2f}, {5, 0, 0.2f}, before);

    World::Reset();
    log_.Clear();
    // The room has to be the same as the one saved; a file that does not match the geometry is
    // rejected as stale.
    s = Room("nav/Room.navmesh");
    Frames(1);
    EXPECT_TRUE(s->IsBaked());
    // A rejected file also ends in a baked surface, so only the missing message proves that the
    // file was used.
    EXPECT_FALSE(log_.Contains("baking instead")) << "loaded, not baked";
    EXPECT_EQ(s->BakedDataBytes(), saved);
    std::vector<glm::vec3> after;
    EXPECT_EQ(NavMesh::CalculatePath({-5, 0, 0.2f}, {5, 0, 0.2f}, after), NavPathStatus::Complete);
    EXPECT_EQ(after, before);
}

TEST_F(NavBakedDataTest, DamagedMissingOrStaleFilesAreLoggedAndTheSurfaceBakes) {
    NavMeshSurface* s = Room();
    ASSERT_TRUE(s->Bake());
    const std::string good = s->BakedDataBytes();
    // One byte of the tile (after the 28-byte file header) changed, with a checksum that
    // matches again, so the tile check itself must catch it.
    auto resealed = [&](std::string bytes, size_t at, char value) {
        // The byte is changed before the hash is taken, so the new checksum covers the damage.
        bytes[at] = value;
        const uint64_t h = [&] {
            uint64_t x = 14695981039346656037ull;
            // The hash starts after the 28-byte header, which holds the checksum itself. The cast
            // to uint8_t keeps bytes of 0x80 and above from being sign-extended, and the
            // multiplication wraps at 64 bits.
            for (size_t i = 28; i < bytes.size(); ++i) x = (x ^ uint8_t(bytes[i])) * 1099511628211ull;
            return x;
        }();
        // The checksum occupies bytes 16 to 23 of the header, lowest byte first.
        for (int i = 0; i < 8; ++i) bytes[16 + size_t(i)] = char((h >> (8 * i)) & 0xff);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;  // written to nav/Room.navmesh; "-" writes nothing
        float crateX;
        const char* logged;
    };
    std::string flipped = good;
    // Xor with a nonzero value is sure to change the byte, and the checksum is left alone, so the
    // two no longer agree.
    flipped[good.size() / 2] ^= 0x5a;
    // Each entry is meant to fail at a different check, from finding the file to comparing it with
    // the scene. The resealed ones pass the checksum and must be caught by the tile check; the
    // last file is intact and fails only because the crate stands at 3 and not 2.
    const Case cases[] = {
        {"missing", "-", 2.0f, "bakedData 'nav/Room.navmesh' is not along the asset search path"},
        {"empty", "", 2.0f, "Room.navmesh: not a baked surface file"},
        {"text", "{\"not\": \"a bake\"}", 2.0f, "Room.navmesh: not a baked surface file"},
        {"truncated", good.substr(0, good.size() - 9), 2.0f, "Room.navmesh: truncated or padded"},
        {"one byte flipped", flipped, 2.0f, "Room.navmesh: damaged (checksum mismatch)"},
        {"tile magic broken, checksum fixed", resealed(good, 28, 'X'), 2.0f, "Room.navmesh: not nav mesh data"},
        {"vertex count broken, checksum fixed", resealed(good, 28 + 28, char(0x7f)), 2.0f,
         "Room.navmesh: nav mesh data is"},
        {"stale: the crate moved", good, 3.0f, "Room.navmesh: baked from other geometry or settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        log_.Clear();
        // Keeps the cases independent of their order: a file left by the one before would defeat
        // "missing". Removing a file that is not there is no error.
        std::filesystem::remove(folder_ / "nav" / "Room.navmesh");
        if (c.bytes != "-") WriteFile("nav/Room.navmesh", c.bytes);
        s = Room("nav/Room.navmesh", c.crateX);
        Frames(1);
        EXPECT_TRUE(log_.Contains(c.logged));
        // Whatever the fault, the surface must also say that it falls back to baking.
        EXPECT_TRUE(log_.Contains("NavMeshSurface on 'Surface': baking instead of loading"));
        EXPECT_TRUE(s->IsBaked()) << "falls back to a bake";
        EXPECT_TRUE(Walkable({-5, 0, 0}));
    }
}

TEST_F(NavBakedDataTest, LoadingBadBytesLeavesTheSurfaceAsItWas) {
    NavMeshSurface* s = Room();
    ASSERT_TRUE(s->Bake());
    const std::string good = s->BakedDataBytes();
    // 40 bytes hold the whole 28-byte header and a little of the tile, so the data is recognised
    // as a bake and refused for its length.
    EXPECT_FALSE(s->LoadBakedData(good.substr(0, 40), "cut.navmesh"));
    EXPECT_TRUE(log_.Contains("NavMeshSurface on 'Surface': cut.navmesh: truncated or padded"));
    EXPECT_TRUE(s->IsBaked());
    // Equal bytes show that the failed load did not touch the bake already in place.
    EXPECT_EQ(s->BakedDataBytes(), good);
    EXPECT_TRUE(s->LoadBakedData(good, "good.navmesh"));
    NavMeshSurface* fresh = GameObject::Create("Other")->AddComponent<NavMeshSurface>();
    // No frame or query has run since this surface was created, so it has no bake; saving must
    // fail and not bake first.
    EXPECT_FALSE(fresh->SaveBakedData(folder_ / "nothing.navmesh"));
    EXPECT_TRUE(log_.Contains("NavMeshSurface.SaveBakedData on 'Other': nothing is baked"));
}

}  // namespace
}  // namespace tw::test
