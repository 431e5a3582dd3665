/*
 * Shows one room at a time by switching room root objects on and off as floor contacts come in.
 * Start collects the door signs and schedules HideAllRooms, which sets Loaded; until then
 * EnterFloor ignores contacts. EnterFloor turns the floor's name into a room name and compares it
 * with the names of the Rooms entries, so floor and room names in the scene must agree.
 */
#include "game/scene/room_renderer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace tw::game {

const std::vector<std::string> RoomRenderer::ScenesUsedIn{"Game", "Classroom"};

TW_REGISTER(RoomRenderer) {
    t.Field("InitialRoom", &RoomRenderer::InitialRoom);
    t.Field("Rooms", &RoomRenderer::Rooms);
    t.Field("Floors", &RoomRenderer::Floors);
    t.Field("UseRoomRenderer", &RoomRenderer::UseRoomRenderer);
    t.Field("HideRoomsNamesOnStart", &RoomRenderer::HideRoomsNamesOnStart);
    t.Field("TimeTrial", &RoomRenderer::TimeTrial);
    t.State("RoomNames", &RoomRenderer::RoomNames);
    t.State("CurrentRoom", &RoomRenderer::CurrentRoom);
    t.State("DoorTexts", &RoomRenderer::DoorTexts);
    t.State("Loaded", &RoomRenderer::Loaded);
    t.Op("HideAllRooms", &RoomRenderer::HideAllRooms);
    t.Op("LoadAllRooms", &RoomRenderer::LoadAllRooms);
}

namespace {

// The search resumes where the cut was made, so text joined by a cut is not matched again:
// "FloorFloorA" gives "A", but "FlFlooroor" gives "Floor".
std::string WithoutFloor(std::string name) {
    static const std::string kFloor = "Floor";
    for (size_t at = name.find(kFloor); at != std::string::npos; at = name.find(kFloor, at))
        name.erase(at, kFloor.size());
    return name;
}

}  // namespace

void RoomRenderer::Start() {
    const std::string scene = SceneManager::ActiveSceneName();
    if (std::find(ScenesUsedIn.begin(), ScenesUsedIn.end(), scene) == ScenesUsedIn.end()) {
        // Only this component goes; the object that walks the floors stays.
        Destroy(this);
        return;
    }
    if (!UseRoomRenderer) return;
    DoorTexts.clear();
    for (GameObject* g : GameObject::FindGameObjectsWithTag("DoorText")) DoorTexts.push_back(g);
    RoomNames.clear();
    for (auto& r : Rooms)
        if (GameObject* room = r.Get()) RoomNames.push_back(room->Name());
    if (InitialRoom.Get() && std::find_if(Rooms.begin(), Rooms.end(), [&](const Ref<GameObject>& r) {
                                 return r.Get() == InitialRoom.Get();
                             }) == Rooms.end())
        Log::Warning("RoomRenderer: InitialRoom " + InitialRoom.Get()->Name() + " is not one of Rooms; it stays on");
    // The delayed call names its method by string, so a rename must change this text and the
    // registered operation together.
    Invoke("HideAllRooms", 1.0f);
    if (HideRoomsNamesOnStart) SetDoorSigns(false);
}

void RoomRenderer::HideAllRooms() {
    // With no InitialRoom set, each room found in the list goes off.
    for (auto& r : Rooms)
        if (GameObject* room = r.Get(); room && room != InitialRoom.Get()) room->SetActive(false);
    if (GameObject* t = TimeTrial.Get()) t->SetActive(false);
    Loaded = true;
}

void RoomRenderer::LoadAllRooms() {
    for (auto& r : Rooms)
        if (GameObject* room = r.Get()) room->SetActive(true);
}

void RoomRenderer::SetDoorSigns(bool on) {
    for (auto& d : DoorTexts)
        if (GameObject* sign = d.Get()) sign->SetActive(on);
}

void RoomRenderer::OnCollisionEnter(Collision& collision) {
    GameObject* other = collision.collider ? &collision.collider->GetGameObject() : collision.gameObject;
    if (other) EnterFloor(*other);
}

void RoomRenderer::EnterFloor(GameObject& floor) {
    if (floor.Tag() != "Floor" || !Loaded || !UseRoomRenderer) return;
    // A repeated contact with the same floor stops here. Contacts made before Loaded never reach
    // the assignment below, so touching that floor again later does switch rooms.
    if (floor.Name() == CurrentRoom) return;
    CurrentRoom = floor.Name();
    const std::string room = WithoutFloor(CurrentRoom);
    if (room == "Hallway" || room == "HallwayRun") {
        SetDoorSigns(true);
        // This is a substring test, so a root named "HallwayEast" comes on too.
        for (auto& r : Rooms)
            if (GameObject* g = r.Get(); g && g->Name().find("Hallway") != std::string::npos) g->SetActive(true);
        return;
    }
    for (auto& r : Rooms) {
        GameObject* g = r.Get();
        if (!g) continue;
        // The match is exact: "KitchenFloor" leaves "Kitchen" on and switches "Kitchen2" off.
        bool on = g->Name() == room;
        g->SetActive(on);
        Log::Info((on ? "Activate " : "Deactivate ") + g->Name());
    }
    SetDoorSigns(false);
}

}  // namespace tw::game
