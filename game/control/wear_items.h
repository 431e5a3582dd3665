// Wear points of a pet: the behaviour on each pet's child "WearItems" that puts an
// accessory on the matching point (hat, glasses, moustache) by the accessory's tag.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace tw::game {

// Accessory kinds are object tags.
namespace WearTags {
inline constexpr const char* Hat = "WearItemHat";
inline constexpr const char* Glasses = "WearItemGlasses";
inline constexpr const char* Moustache = "WearItemMoustache";
}  // namespace WearTags

// Scene settings:
//   "HatResizeRatio", "GlassesRatio", "MoustacheRatio"  float, default 1: local scale
//                        given on all three axes to an accessory of that kind
//   "WearHatPoint", "WearGlassesPoint", "WearMoustachePoint"  attachment objects; the
//                        menu fills them from the pet's children "HatPoint",
//                        "GlassesPoint", "MoustachePoint" before dressing
//   "Skins"              material asset paths of the pet's skins (read by the skin shop)
// Statics (inspectable): "CurrentHat", "CurrentGlasses", "CurrentMoustache", the
// accessory last put on of each kind, on any pet.
class WearItems : public Behaviour {
    TW_TYPE(WearItems, Behaviour)
public:
    static Ref<GameObject> CurrentHat;
    static Ref<GameObject> CurrentGlasses;
    static Ref<GameObject> CurrentMoustache;

    float HatResizeRatio = 1.0f;
    float GlassesRatio = 1.0f;
    float MoustacheRatio = 1.0f;
    Ref<GameObject> WearHatPoint;
    Ref<GameObject> WearGlassesPoint;
    Ref<GameObject> WearMoustachePoint;
    std::vector<std::string> Skins;

    // Logs "WearItem <name>"; by the item's tag records it as the current one of its
    // kind, parents it under the matching point with local position and rotation zero
    // and the kind's ratio as scale. An item without a wear tag stays where it is; a
    // missing point leaves the item where it is with a warning.
    void StartMenuWearItem(Ref<GameObject> item);

    static void ResetStatics();
};

}  // namespace tw::game
