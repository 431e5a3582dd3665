// The camera, room, minimap and small behaviours' settings read from scene text with the
// real reader: good values arrive, bad ones are load errors naming the file and the path.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/scene_file.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/control/camera_extras.h"
#include "game/control/orbit_cameras.h"
#include "game/scene/minimap.h"
#include "game/scene/room_renderer.h"
#include "game/scene/small_behaviours.h"

namespace tw::game::test {
namespace {

// The text is parsed into detached roots, these are moved into the world, and the components are
// then looked up there. No frame runs, so the values are seen as the reader left them, before any
// component has started.
TEST(SceneSettings, GoodValuesArrive) {
    World::Reset();
    const char* scene = R"({"objects": [
      {"name": "Hallway"}, {"name": "Kitchen"},
      {"name": "Pet", "components": [
        {"type": "RoomRenderer", "InitialRoom": {"ref": "Hallway"}, "Rooms": [{"ref": "Hallway"}, {"ref": "Kitchen"}],
         "HideRoomsNamesOnStart": false},
        {"type": "DragMouseOrbit", "target": {"ref": "Hallway"}, "distance": 3.5, "yMinLimit": 5},
        {"type": "AlignObjectToCameraPoint", "AlignPoint": "TopRight"},
        {"type": "RemoveInSeconds", "SecondsToRemove": 0.5}]},
      {"name": "Map", "components": [
        {"type": "CanvasMinimap", "minimapOffsetSize": {"x": 0.7, "y": 0.35, "sizeX": 0.15, "sizeY": 0.15},
         "minSize": 6, "maxSize": 14, "buttons": [{"offset": [1.5, 0.75]}]}]}]})";
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    // The streamed message is evaluated only if the read fails, so errors.front() relies on a
    // failed read leaving at least one error.
    ASSERT_TRUE(SceneFile::ReadScene(scene, "scenes/Rooms.json", roots, errors)) << errors.front();
    // The world takes ownership here. FindFirst and Find search the world, so they would not see
    // the objects while they were still in roots.
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    auto* rooms = World::Get().FindFirst<RoomRenderer>();
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->Rooms.size(), 2u);
    // The reference in the text has become the very object that was loaded, not a copy or just a
    // name.
    EXPECT_EQ(rooms->InitialRoom.Get(), GameObject::Find("Hallway"));
    EXPECT_FALSE(rooms->HideRoomsNamesOnStart);
    EXPECT_TRUE(rooms->UseRoomRenderer) << "default";
    auto* orbit = World::Get().FindFirst<DragMouseOrbit>();
    EXPECT_FLOAT_EQ(orbit->distance, 3.5f);
    // The text sets yMinLimit alone, so the other limit must keep its default.
    EXPECT_FLOAT_EQ(orbit->yMaxLimit, 80.0f) << "default";
    EXPECT_EQ(World::Get().FindFirst<AlignObjectToCameraPoint>()->AlignPoint, Align::TopRight);
    auto* map = World::Get().FindFirst<CanvasMinimap>();
    EXPECT_FLOAT_EQ(map->minimapOffsetSize.sizeX, 0.15f);
    EXPECT_FLOAT_EQ(map->zoomAmount, 2.0f) << "default";
    ASSERT_EQ(map->buttons.size(), 1u);
    // An offset is written as a plain array, taken in the order x, y, while minimapOffsetSize
    // above is an object with named keys.
    EXPECT_FLOAT_EQ(map->buttons[0].offset.y, 0.75f);
    // There is no fixture to clean up. A failed ASSERT returns before this line, which is why the
    // tests also reset at their beginning.
    World::Reset();
}

TEST(SceneSettings, BadValuesAreNamedByFileAndPath) {
    // The rows cover the kinds of mistake: an unknown enum name, a wrong JSON type, an unknown key
    // ("Doors"), an array that is too short, a fraction for a whole number (minSize 5.5) and a
    // material that does not exist. For a fault inside a nested value, such as x in
    // minimapOffsetSize, the path expected here is that of the component's own setting.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"type": "AlignObjectToCameraPoint", "AlignPoint": "Middle"})", "/objects/0/components/0/AlignPoint"},
        {R"({"type": "RoomRenderer", "Rooms": "Hallway"})", "/objects/0/components/0/Rooms"},
        {R"({"type": "RoomRenderer", "UseRoomRenderer": "yes"})", "/objects/0/components/0/UseRoomRenderer"},
        {R"({"type": "RoomRenderer", "Doors": []})", "/objects/0/components/0/Doors"},
        {R"({"type": "DragMouseOrbit", "distance": "far"})", "/objects/0/components/0/distance"},
        {R"({"type": "ICCameraController", "minXRatio": [0.3]})", "/objects/0/components/0/minXRatio"},
        {R"({"type": "CanvasMinimap", "minimapOffsetSize": {"x": "left"}})",
         "/objects/0/components/0/minimapOffsetSize"},
        {R"({"type": "CanvasMinimap", "minSize": 5.5})", "/objects/0/components/0/minSize"},
        {R"({"type": "ZoneChanger", "zoneName": 3})", "/objects/0/components/0/zoneName"},
        {R"({"type": "PreviewCamera", "mode": "fast"})", "/objects/0/components/0/mode"},
        {R"({"type": "RandomMaterial", "Materials": "materials/Nope"})", "/objects/0/components/0/Materials"},
        {R"({"type": "CombineMeshesAndTextures", "textureFormat": "RGB16"})", "/objects/0/components/0/textureFormat"},
        {R"({"type": "MeshBatcher", "batchOnStart": 1.5})", "/objects/0/components/0/batchOnStart"},
    };
    for (const auto& [component, path] : bad) {
        SCOPED_TRACE(component);
        World::Reset();
        // Each component is wrapped as the first one of the first object, which gives every
        // expected path its /objects/0/components/0 beginning.
        std::string text = std::string(R"({"objects": [{"name": "X", "components": [)") + component + "]}]}";
        std::vector<std::unique_ptr<GameObject>> roots;
        std::vector<std::string> errors;
        EXPECT_FALSE(SceneFile::ReadScene(text, "scenes/Bad.json", roots, errors));
        // File and path must stand in the same message. Other errors may accompany it, and a
        // message with a longer path would also match.
        bool named = std::any_of(errors.begin(), errors.end(), [&](const std::string& e) {
            return e.find("scenes/Bad.json") != std::string::npos && e.find(path) != std::string::npos;
        });
        EXPECT_TRUE(named) << (errors.empty() ? "no error" : errors.front());
    }
    World::Reset();
}

}  // namespace
}  // namespace tw::game::test
