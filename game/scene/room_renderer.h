// Draws one room of an indoor place at a time: it sits on the object that walks the
// floors and learns the current room from the floor it touches (a floor "KitchenFloor"
// belongs to the room root "Kitchen"). In the hallway the hallway rooms and the door
// signs (tag "DoorText") come on and the room last on stays on.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace tw::game {

// Settings: "InitialRoom" (the room left on), "Rooms" (room roots), "Floors" (the floors;
// scene data only), "UseRoomRenderer" (true), "HideRoomsNamesOnStart" (true: door signs
// start off), "TimeTrial" (switched off with the rooms). State: "RoomNames",
// "CurrentRoom" (the floor last entered), "DoorTexts", "Loaded" (the rooms were hidden,
// 1 s after start; contacts before that are ignored). Removes itself in every scene not
// in ScenesUsedIn. A floor counts when the contact begins; at a doorway seam the floor
// touched last wins.
class RoomRenderer : public Behaviour {
    TW_TYPE(RoomRenderer, Behaviour)
public:
    static const std::vector<std::string> ScenesUsedIn;  // "Game", "Classroom"

    Ref<GameObject> InitialRoom;
    std::vector<Ref<GameObject>> Rooms;
    std::vector<Ref<GameObject>> Floors;
    bool UseRoomRenderer = true;
    bool HideRoomsNamesOnStart = true;
    Ref<GameObject> TimeTrial;
    std::vector<std::string> RoomNames;
    std::string CurrentRoom;
    std::vector<Ref<GameObject>> DoorTexts;
    bool Loaded = false;

    void Start() override;
    void OnCollisionEnter(Collision& collision) override;

    // Every room off but InitialRoom, the time-trial props off; sets Loaded.
    void HideAllRooms();
    // Every room on.
    void LoadAllRooms();
    // What a contact with the floor object `floor` does (the collision callback's body).
    void EnterFloor(GameObject& floor);

private:
    void SetDoorSigns(bool on);
};

}  // namespace tw::game
