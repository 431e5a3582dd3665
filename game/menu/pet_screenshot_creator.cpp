/*
 * Seats and dresses each pet in turn and asks the renderer for a picture of every pet and
 * accessory pair it can resolve. Start launches one routine that works out the target path for a
 * pair, requests the capture, waits, and then clears the stage. A refused name yields no path, so
 * the capture helper does nothing and the loop moves on. Encoding and writing happen in the
 * capture callback, through the helpers shared with the photo panel. Scene objects are resolved
 * again after each wait, since they may be destroyed while the routine is suspended.
 */
#include "game/menu/pet_screenshot_creator.h"

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/services/application.h"
#include "game/menu/game_extensions.h"
#include "game/menu/photo_panel.h"

namespace tw::game {

TW_REGISTER(PetScreenshotCreator) {
    t.Field("Pets", &PetScreenshotCreator::Pets);
    t.Field("Accessories", &PetScreenshotCreator::Accessories);
    t.Field("PetSitPoint", &PetScreenshotCreator::PetSitPoint);
    t.State("wearItems", &PetScreenshotCreator::wearItems);
    t.RoutineOp("CreateScreenshots", &PetScreenshotCreator::CreateScreenshots);
}

namespace {
const glm::vec3 kOutOfView{100.0f, 100.0f, 100.0f};

// Both kinds of slash are refused on every platform, and ".." anywhere in the name, so "a..b"
// fails too. An empty string passes.
bool SafeNamePart(const std::string& s) {
    return s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s.find("..") == std::string::npos;
}

GameObject* FindChild(GameObject& root, const char* name) {
    Transform* t = GameExtensions::FindChildByName(root.GetTransform(), name);
    return t ? &t->GetGameObject() : nullptr;
}

// Captures this frame into `path` (when given) at the end of the frame.
void CaptureIcon(std::optional<std::filesystem::path> path) {
    if (!path) return;
    // The callback owns a copy of the path, because it can run after this function has returned.
    Render::RequestCapture([p = *path](const TextureData& image) {
        if (image.Empty()) {
            Log::Warning("PetScreenshotCreator: the screen capture is empty (no renderer?); " + p.string() +
                         " not written");
            return;
        }
        std::string png = PhotoFiles::EncodeOpaquePng(image);
        if (png.empty()) return;  // the encoder logged why
        if (PhotoFiles::WriteWhole(p, png, "PetScreenshotCreator"))
            Log::Info("PetScreenshotCreator wrote " + p.string());
    });
}
}  // namespace

std::optional<std::filesystem::path> PetScreenshotCreator::IconPath(const std::filesystem::path& dataFolder,
                                                                    const std::string& pet,
                                                                    const std::string& accessory) {
    if (!SafeNamePart(pet) || !SafeNamePart(accessory)) {
        Log::Warning("PetScreenshotCreator: icon name refused (path separator or \"..\"): " + pet + "_" + accessory);
        return std::nullopt;
    }
    return dataFolder / "OfflineAssets" / "chat_icons" / (pet + "_" + accessory + ".png");
}

void PetScreenshotCreator::Start() { StartRoutine(CreateScreenshots(), "CreateScreenshots"); }

Routine PetScreenshotCreator::CreateScreenshots() {
    GameObject* sit = PetSitPoint.Get();
    if (!sit) Log::Warning("PetScreenshotCreator: no PetSitPoint; pets stay where they are");
    for (const Ref<GameObject>& petRef : Pets) {
        GameObject* pet = petRef.Get();
        if (!pet) continue;
        // The sit point is looked up again for each pet, as it may vanish during the waits.
        // Without one the pet keeps its parent, but its local position is still zeroed.
        if (GameObject* seat = PetSitPoint.Get()) pet->GetTransform().SetParent(&seat->GetTransform(), false);
        pet->GetTransform().SetLocalPosition(glm::vec3(0.0f));
        GameObject* wear = FindChild(*pet, "WearItems");
        wearItems = wear ? wear->GetComponent<WearItems>() : nullptr;
        if (WearItems* w = wearItems.Get()) {
            w->WearHatPoint = FindChild(*pet, "HatPoint");
            w->WearGlassesPoint = FindChild(*pet, "GlassesPoint");
            w->WearMoustachePoint = FindChild(*pet, "MoustachePoint");
        } else {
            Log::Warning("PetScreenshotCreator: " + pet->Name() + " has no WearItems; accessories are not put on");
        }
        // Copied before the waits, so file names do not depend on the pet staying alive.
        const std::string petName = pet->Name();
        for (const Ref<GameObject>& accRef : Accessories) {
            GameObject* acc = accRef.Get();
            if (!acc) continue;
            if (WearItems* w = wearItems.Get()) w->StartMenuWearItem(acc);
            CaptureIcon(IconPath(Application::DataFolder(), petName, acc->Name()));
            // The capture is taken at the end of the frame, so the accessory has to stay in place
            // until then; moving it away at once would leave it out of the picture.
            co_await WaitForSeconds(0.25);
            if (GameObject* a = accRef.Get()) a->GetTransform().SetLocalPosition(kOutOfView);
        }
        if (GameObject* p = petRef.Get()) p->GetTransform().SetLocalPosition(kOutOfView);
    }
    Log::Info("PetScreenshotCreator: done");
}

}  // namespace tw::game
