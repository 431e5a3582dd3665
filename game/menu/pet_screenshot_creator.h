// The icon tool: a behaviour for a tool scene that seats each pet in turn, dresses it
// with each accessory and writes a picture of the screen per pair into the data folder
// under "OfflineAssets/chat_icons/" + pet + "_" + accessory + ".png".
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "game/control/wear_items.h"

namespace tw::game {

// Scene settings: "Pets" (pet rigs, each with a "WearItems" child and the wear points
// "HatPoint", "GlassesPoint", "MoustachePoint"), "Accessories" (accessory objects),
// "PetSitPoint" (where each pet is seated). Inspectable state: "wearItems" (the seated
// pet's wear points). Routine: "CreateScreenshots", started by Start.
class PetScreenshotCreator : public Behaviour {
    TW_TYPE(PetScreenshotCreator, Behaviour)
public:
    std::vector<Ref<GameObject>> Pets;
    std::vector<Ref<GameObject>> Accessories;
    Ref<GameObject> PetSitPoint;
    Ref<WearItems> wearItems;

    void Start() override;
    // Per pet: seat it at the sit point, find its wear points; per accessory: wear it,
    // capture the screen into the icon file, wait 0.25 s, move the accessory out of
    // view to (100, 100, 100); then move the pet out of view the same way.
    Routine CreateScreenshots();

    // The icon file below `dataFolder` for a pet and an accessory name; nothing (with
    // a log line) when either name holds a path separator or "..", so no icon is
    // written outside its folder.
    static std::optional<std::filesystem::path> IconPath(const std::filesystem::path& dataFolder,
                                                         const std::string& pet, const std::string& accessory);
};

}  // namespace tw::game
