// The room renderer on a small house built in code: three rooms and a hallway run, their
// floors, two door signs in the hallway and the pet that carries the behaviour.
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/scene/room_renderer.h"

namespace tw::game::test {
namespace {

// The fixture drives the renderer by calling EnterFloor directly, so floor contacts need no
// physics except in the last test. Time passes only through RunFrame in steps of 0.02 s. The usual
// order is BuildHouse, then Seconds(1.1) to get past the renderer's delayed hiding, then Enter,
// because a contact before the hiding is not recorded. The expectations read the objects' own
// active flags through OnRooms, SignsOn and SignsOff.
class RoomRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        // Scene names here are just strings: the check accepts any of them and the builder
        // succeeds without adding roots, so LoadScene yields an empty scene under the wanted name.
        SceneManager::SetExtraSceneCheck([](const std::string&) { return true; });
        SceneManager::SetBuilder([](const std::string&, std::vector<std::unique_ptr<GameObject>>&, std::string&) {
            return true;
        });
    }
    void TearDown() override {
        World::Reset();
        // Both hooks are static and would outlive the test, so they are cleared for whatever runs
        // next in the same binary.
        SceneManager::SetBuilder(nullptr);
        SceneManager::SetExtraSceneCheck(nullptr);
    }
    static void Seconds(double s) {
        // Adding 0.5 before the cast rounds to the nearest frame, since the division need not come
        // out whole in floating point: 1.1 s gives 55 frames, 1.5 s gives 75.
        for (int i = 0; i < int(s / 0.02 + 0.5); ++i) World::Get().RunFrame(0.02);
    }

    // Rooms "Hallway", "HallwayRun", "Kitchen", "Bedroom" (the hallway first and initial),
    // a floor per room name plus "AtticFloor" whose room is not listed; door signs under
    // the hallway. The renderer starts with the first frame.
    void BuildHouse(const std::string& scene = "Game") {
        // The load is followed by a frame before anything is created, so that the house goes into
        // the new scene and not into one about to be replaced.
        SceneManager::LoadScene(scene);
        World::Get().RunFrame(0.02);
        for (const char* name : {"Hallway", "HallwayRun", "Kitchen", "Bedroom"}) {
            GameObject* room = GameObject::Create(name);
            rooms.push_back(room);
            // The name is the only link between a floor and its room: "HallwayRun" gets
            // "HallwayRunFloor".
            GameObject::Create(std::string(name) + "Floor")->SetTag("Floor");
        }
        GameObject::Create("AtticFloor")->SetTag("Floor");
        GameObject* sign = GameObject::Create("DoorTextKitchen", &rooms[0]->GetTransform());
        sign->SetTag("DoorText");
        GameObject* sign2 = GameObject::Create("DoorTextBedroom", &rooms[0]->GetTransform());
        sign2->SetTag("DoorText");
        signs = {sign, sign2};
        pet = GameObject::Create("CharController");
        renderer = pet->AddComponent<RoomRenderer>();
        // The fields have to be filled after AddComponent but before the frame below, in which the
        // renderer starts and reads them.
        renderer->InitialRoom = rooms[0];
        for (GameObject* r : rooms) renderer->Rooms.push_back(r);
        World::Get().RunFrame(0.02);
    }
    void Enter(const std::string& floor) {
        GameObject* f = nullptr;
        // If no tagged floor has the name, the ASSERT leaves this helper only; the calling test
        // goes on with a failure recorded. If two floors share a name, the last one found is used.
        for (GameObject* g : GameObject::FindGameObjectsWithTag("Floor"))
            if (g->Name() == floor) f = g;
        ASSERT_NE(f, nullptr) << floor;
        renderer->EnterFloor(*f);
    }
    // Names come in the order of the rooms vector, joined by single spaces, so expected strings
    // must keep that order. Objects outside the vector never show up here, whatever their state.
    std::string OnRooms() const {
        std::string s;
        for (GameObject* r : rooms)
            if (r->ActiveSelf()) s += (s.empty() ? "" : " ") + r->Name();
        return s;
    }
    bool SignsOn() const { return signs[0]->ActiveSelf() && signs[1]->ActiveSelf(); }
    // This is not the negation of SignsOn: with one sign on and the other off, both functions
    // return false.
    bool SignsOff() const { return !signs[0]->ActiveSelf() && !signs[1]->ActiveSelf(); }

    std::vector<GameObject*> rooms;
    std::vector<GameObject*> signs;
    GameObject* pet = nullptr;
    RoomRenderer* renderer = nullptr;
};

TEST_F(RoomRendererTest, StartHidesTheSignsAndASecondLaterEveryRoomButTheInitialOne) {
    BuildHouse();
    // The test fills neither RoomNames nor DoorTexts; the renderer has gathered both by the end of
    // its first frame.
    EXPECT_EQ(renderer->RoomNames, (std::vector<std::string>{"Hallway", "HallwayRun", "Kitchen", "Bedroom"}));
    EXPECT_EQ(renderer->DoorTexts.size(), 2u);
    EXPECT_TRUE(SignsOff());
    EXPECT_EQ(OnRooms(), "Hallway HallwayRun Kitchen Bedroom") << "rooms stay as the scene has them for a second";
    Enter("KitchenFloor");
    EXPECT_EQ(renderer->CurrentRoom, "") << "a contact before the rooms are hidden is not recorded";
    Seconds(1.1);
    EXPECT_TRUE(renderer->Loaded);
    EXPECT_EQ(OnRooms(), "Hallway");
}

TEST_F(RoomRendererTest, FloorContactsSwitchRoomsAndSigns) {
    struct Step {
        const char* floor;
        const char* rooms;  // rooms on afterwards
        bool signs;
    };
    // The rows run in order on one house, so each starts from what the one before left. That is
    // why the hallway row still has Kitchen on and the HallwayRun row has Bedroom: entering either
    // hallway part lights both parts and keeps the room just left.
    const Step steps[] = {
        {"KitchenFloor", "Kitchen", false},
        {"KitchenFloor", "Kitchen", false},  // the same floor again: nothing
        {"HallwayFloor", "Hallway HallwayRun Kitchen", true},
        {"BedroomFloor", "Bedroom", false},
        {"HallwayRunFloor", "Hallway HallwayRun Bedroom", true},  // behaves as the hallway
        {"AtticFloor", "", false},                                // not a listed room: all off
    };
    BuildHouse();
    Seconds(1.1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.floor);
        Enter(s.floor);
        // CurrentRoom holds the floor's full name, such as "KitchenFloor", not the room's.
        EXPECT_EQ(renderer->CurrentRoom, s.floor);
        EXPECT_EQ(OnRooms(), s.rooms);
        EXPECT_EQ(s.signs ? SignsOn() : SignsOff(), true);
    }
}

TEST_F(RoomRendererTest, OnlyFloorsCountAndTheDeactivationsAreLogged) {
    BuildHouse();
    Seconds(1.1);
    // The name begins like a listed room, so the missing tag is what keeps the rug from counting.
    GameObject* rug = GameObject::Create("KitchenRug");  // untagged
    renderer->EnterFloor(*rug);
    EXPECT_EQ(OnRooms(), "Hallway");
    LogCapture log;
    Enter("BedroomFloor");
    EXPECT_TRUE(log.Contains("Activate Bedroom"));
    EXPECT_TRUE(log.Contains("Deactivate Kitchen"));
    // Three lines for Hallway, HallwayRun and Kitchen, although the last two were already off: the
    // log covers every listed room but the entered one. The capture begins after the initial
    // hiding, whose lines would otherwise be counted too.
    EXPECT_EQ(log.Count("Deactivate"), 3);
}

TEST_F(RoomRendererTest, OutsideItsScenesItRemovesItselfAndChangesNothing) {
    BuildHouse("Beach");
    Seconds(1.5);
    // Only the component goes; the pet itself is still there to be asked.
    EXPECT_EQ(pet->GetComponent<RoomRenderer>(), nullptr);
    EXPECT_EQ(OnRooms(), "Hallway HallwayRun Kitchen Bedroom");
    EXPECT_FALSE(SignsOff());
}

TEST_F(RoomRendererTest, SwitchedOffItDoesNothingAndLoadAllRoomsBringsThemBack) {
    SceneManager::LoadScene("Classroom");
    World::Get().RunFrame(0.02);
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* r = GameObject::Create("Pet")->AddComponent<RoomRenderer>();
    r->UseRoomRenderer = false;
    r->Rooms = {a, b, Ref<GameObject>()};  // an empty entry is skipped
    r->InitialRoom = a;
    Seconds(1.5);
    EXPECT_TRUE(b->ActiveSelf());
    // Called directly, hiding and loading work even with UseRoomRenderer off; the switch holds
    // back just the automatic hiding that 1.5 s would have brought.
    r->HideAllRooms();
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_TRUE(a->ActiveSelf());
    r->LoadAllRooms();
    EXPECT_TRUE(b->ActiveSelf());
}

TEST_F(RoomRendererTest, AFloorWithoutFloorInItsNameIsItsOwnRoomAndAStrayInitialRoomStaysOn) {
    BuildHouse();
    GameObject* attic = GameObject::Create("Attic");
    // The first frame has already run, so this shows that InitialRoom is read when the hiding
    // happens and not at the start.
    renderer->InitialRoom = attic;  // not one of Rooms
    Seconds(1.1);
    EXPECT_TRUE(attic->ActiveSelf());
    EXPECT_EQ(OnRooms(), "") << "every listed room is off but the initial one, which is not listed";
    GameObject* bare = GameObject::Create("Kitchen");
    bare->SetTag("Floor");
    renderer->EnterFloor(*bare);
    EXPECT_EQ(OnRooms(), "Kitchen");
}

TEST_F(RoomRendererTest, ARealContactWithAFloorCounts) {
    BuildHouse();
    Seconds(1.1);
    GameObject* floor = GameObject::Find("BedroomFloor");
    // The box is 1 high around y = -0.5, which puts its top at y = 0, below the pet's centre at
    // 0.6. The bodies are added after the hiding, since an earlier contact would not be recorded.
    floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    floor->AddComponent<BoxCollider>()->SetSize({10.0f, 1.0f, 10.0f});
    pet->GetTransform().SetPosition({0.0f, 0.6f, 0.0f});
    pet->AddComponent<Rigidbody>();
    pet->AddComponent<SphereCollider>();
    Seconds(1.1);
    EXPECT_EQ(renderer->CurrentRoom, "BedroomFloor");
    EXPECT_EQ(OnRooms(), "Bedroom");
}

}  // namespace
}  // namespace tw::game::test
