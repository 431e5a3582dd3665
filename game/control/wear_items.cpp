/*
 * Puts an accessory on a pet by hanging it under the wear point that matches its tag, and
 * remembers the last one of each kind. The scale ratios and wear points belong to each instance,
 * while the three current accessories are static and so shared by all instances. The wear points
 * must be filled in before StartMenuWearItem runs. A world reset clears the shared references.
 */
#include "game/control/wear_items.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace tw::game {

Ref<GameObject> WearItems::CurrentHat;
Ref<GameObject> WearItems::CurrentGlasses;
Ref<GameObject> WearItems::CurrentMoustache;

TW_REGISTER(WearItems) {
    t.Static("CurrentHat", &WearItems::CurrentHat);
    t.Static("CurrentGlasses", &WearItems::CurrentGlasses);
    t.Static("CurrentMoustache", &WearItems::CurrentMoustache);
    t.Field("HatResizeRatio", &WearItems::HatResizeRatio);
    t.Field("GlassesRatio", &WearItems::GlassesRatio);
    t.Field("MoustacheRatio", &WearItems::MoustacheRatio);
    t.Field("WearHatPoint", &WearItems::WearHatPoint);
    t.Field("WearGlassesPoint", &WearItems::WearGlassesPoint);
    t.Field("WearMoustachePoint", &WearItems::WearMoustachePoint);
    t.Field("Skins", &WearItems::Skins);
    t.Op("StartMenuWearItem", &WearItems::StartMenuWearItem);
}

void WearItems::StartMenuWearItem(Ref<GameObject> itemRef) {
    GameObject* item = itemRef.Get();
    if (!item) {
        Log::Warning("WearItems StartMenuWearItem: no item");
        return;
    }
    Log::Info("WearItem " + item->Name());
    // Each branch of the tag test sets both pointers together, and an item without a wear tag
    // returns, so neither is null after the chain.
    Ref<GameObject>* current = nullptr;
    const Ref<GameObject>* point = nullptr;
    float ratio = 1.0f;
    if (item->CompareTag(WearTags::Hat)) {
        current = &CurrentHat, point = &WearHatPoint, ratio = HatResizeRatio;
    } else if (item->CompareTag(WearTags::Glasses)) {
        current = &CurrentGlasses, point = &WearGlassesPoint, ratio = GlassesRatio;
    } else if (item->CompareTag(WearTags::Moustache)) {
        current = &CurrentMoustache, point = &WearMoustachePoint, ratio = MoustacheRatio;
    } else {
        return;
    }
    *current = itemRef;
    // The record is already updated at this point: an item whose wear point is missing still
    // becomes the current one of its kind, though it is not moved.
    GameObject* at = point->Get();
    if (!at) {
        Log::Warning("WearItems StartMenuWearItem: " + Name() + " has no wear point for " + item->Name());
        return;
    }
    Transform& t = item->GetTransform();
    // The parent is changed first so that the local values below are relative to the wear point.
    // They overwrite what the item had: with a ratio of 1.5 its local scale becomes 1.5 on each
    // axis, whatever it was before.
    t.SetParent(&at->GetTransform(), false);
    t.SetLocalScale(glm::vec3(ratio));
    t.SetLocalPosition(glm::vec3(0.0f));
    // glm's quaternion constructor takes w first, so this is the identity, no rotation.
    t.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void WearItems::ResetStatics() {
    CurrentHat.Reset();
    CurrentGlasses.Reset();
    CurrentMoustache.Reset();
}

namespace {
// The constant exists for its initialiser, which registers the reset handler during static
// initialisation, without a call from elsewhere.
const bool kReset = [] {
    World::AddResetHandler([] { WearItems::ResetStatics(); });
    return true;
}();
}  // namespace

}  // namespace tw::game
