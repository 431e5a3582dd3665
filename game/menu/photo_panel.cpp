/*
 * Runs the photo booth: shows the panel, turns a screen capture into a PNG in the data folder and
 * loads picture files back as textures. TakePhoto starts a routine that waits for the image, hands
 * it to SavePhoto and, on success, shows a label that a delayed call hides again. The name of the
 * visit's photo is the shared state: SavePhoto changes it through a reference and uses the old
 * value to find the file to delete. Widgets not set on the panel are looked up on the live
 * StartUI, and either source may be absent.
 */
#include "game/menu/photo_panel.h"

#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/render/renderer.h"
#include "engine/services/application.h"
#include "game/menu/photo_share.h"
#include "game/menu/start_ui.h"

namespace tw::game {

TW_REGISTER(PhotoPanel) {
    t.Field("PetNameTitleText", &PhotoPanel::PetNameTitleText);
    t.Field("FacebookPhotoButton", &PhotoPanel::FacebookPhotoButton);
    t.Field("PhotoSavedLabel", &PhotoPanel::PhotoSavedLabel);
    t.State("photoFilename", &PhotoPanel::photoFilename);
    t.Op("ShowPhotoPanel", &PhotoPanel::ShowPhotoPanel);
    t.Op("TakePhoto", &PhotoPanel::TakePhoto);
    t.Op("ClosePhoto", &PhotoPanel::ClosePhoto);
    t.Op("HidePhotoSavedLabel", &PhotoPanel::HidePhotoSavedLabel);
    t.Op("SharePhotoFacebook", &PhotoPanel::SharePhotoFacebook);
    t.Op("SharePhotoTwitter", &PhotoPanel::SharePhotoTwitter);
    t.Op("ShowGetSocialShare", &PhotoPanel::ShowGetSocialShare);
    t.Op("ShowShare", &PhotoPanel::ShowShare);
    t.RoutineOp("CaptureScreenshot", &PhotoPanel::CaptureScreenshot);
}

namespace PhotoFiles {

namespace {
// A bare file name: no folder part, nothing that climbs out of the folder.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}
}  // namespace

bool WriteWhole(const std::filesystem::path& path, std::string_view bytes, std::string_view who) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A path without a parent needs no folder; ec then stays clear and the write goes ahead.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (ec) {
        Log::Error(std::string(who) + ": cannot create the folder of " + path.string() + ": " + ec.message());
        return false;
    }
    fs::path temp = path;
    // "7_photo.png" is written as ".7_photo.png.part" beside its target, so the rename stays
    // inside one folder.
    temp.replace_filename("." + path.filename().string() + ".part");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes what is still buffered, so a full disk may show up only here. The stream
        // is therefore tested after the close and before the rename can replace an older file.
        out.close();
        if (!out) {
            Log::Error(std::string(who) + ": cannot write " + path.string());
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        Log::Error(std::string(who) + ": cannot write " + path.string() + ": " + ec.message());
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// With so few names a new photo can draw the name of the previous one; SavePhoto allows for that.
std::string NewPhotoName() { return std::to_string(Random::Range(1, 100)) + "_photo.png"; }

std::string EncodeOpaquePng(const TextureData& screen) {
    if (screen.Empty()) return "";
    TextureData opaque = screen;
    // Pixels are four bytes with alpha last, so the loop touches bytes 3, 7, 11 and so on. It
    // works on a copy because the caller's image is const.
    for (size_t i = 3; i < opaque.pixels.size(); i += 4) opaque.pixels[i] = 255;
    return Textures::EncodePng(opaque);
}

bool SavePhoto(const TextureData& screen, std::string& photoFilename) {
    if (screen.Empty()) {
        Log::Warning("PhotoPanel TakePhoto: the screen capture is empty (no renderer?); no photo written");
        return false;
    }
    std::string png = EncodeOpaquePng(screen);
    if (png.empty()) {
        Log::Error("PhotoPanel TakePhoto: the screen capture could not be encoded; no photo written");
        return false;
    }
    const std::filesystem::path folder = Application::DataFolder();
    const std::string name = NewPhotoName();
    const std::filesystem::path path = folder / name;
    Log::Info("saveScreenshotToSDCard : " + path.string());
    if (!WriteWhole(path, png, "PhotoPanel TakePhoto")) return false;

    // The name changes only once the new file is complete. Going from "12_photo.png" to
    // "40_photo.png" stores the new name and then removes file 12. If both are "12_photo.png", the
    // write has already replaced the old photo, and deleting that name would lose the new one.
    const std::string previous = photoFilename;
    photoFilename = name;
    if (previous.empty() || previous == name) return true;
    // A name with a folder part or ".." could point the delete at a file outside the data folder.
    // The result is still true, because the new photo was written.
    if (!IsPlainName(previous)) {
        Log::Warning("PhotoPanel TakePhoto: the previous photo name " + previous +
                     " is no plain file name; not deleted");
        return true;
    }
    const std::filesystem::path old = folder / previous;
    std::error_code ec;
    if (std::filesystem::is_regular_file(old, ec)) {
        Log::Info("Delete file " + old.string());
        // remove returns false without an error when the file is already gone, so both outcomes
        // are tested. A failed delete only warns.
        if (!std::filesystem::remove(old, ec) || ec)
            Log::Warning("PhotoPanel TakePhoto: cannot delete " + old.string() + (ec ? ": " + ec.message() : ""));
    }
    return true;
}

}  // namespace PhotoFiles

// ---------------------------------------------------------------- the panel

std::string& PhotoPanel::VisitPhotoName() {
    // The result is a reference so that SavePhoto writes the new name straight into the object
    // that owns it.
    if (StartUI* ui = StartUI::Instance.Get()) return ui->photoFilename;
    return photoFilename;
}

Text* PhotoPanel::TitleText() const {
    if (Text* t = PetNameTitleText.Get()) return t;
    StartUI* ui = StartUI::Instance.Get();
    return ui ? ui->PetNameTitleText.Get() : nullptr;
}

GameObject* PhotoPanel::ShareButton() const {
    if (GameObject* g = FacebookPhotoButton.Get()) return g;
    StartUI* ui = StartUI::Instance.Get();
    return ui ? ui->FacebookPhotoButton.Get() : nullptr;
}

GameObject* PhotoPanel::SavedLabel() const {
    if (GameObject* g = PhotoSavedLabel.Get()) return g;
    StartUI* ui = StartUI::Instance.Get();
    return ui ? ui->PhotoSavedLabel.Get() : nullptr;
}

void PhotoPanel::Init() { ShowPhotoPanel(); }

void PhotoPanel::ShowPhotoPanel() {
    Log::Info("PhotoPanel ShowPhotoPanel");
    if (GameObject* b = ShareButton()) b->SetActive(false);
    if (GameObject* l = SavedLabel()) l->SetActive(false);
    StartUI* ui = StartUI::Instance.Get();
    if (ui) {
        const int i = ui->currentPetIndex;
        // The index is tested for being negative before the cast to size_t, which would turn -1
        // into a huge number. Without a valid pet the title keeps its text.
        GameObject* pet = i >= 0 && size_t(i) < ui->Pets.size() ? ui->Pets[size_t(i)].Get() : nullptr;
        if (Text* title = TitleText(); title && pet) title->SetText(pet->Name());
        if (GameObject* chooser = ui->AccChoosePanel.Get()) chooser->SetActive(false);
    }
    // The menu's own panel object is preferred. When it is not this component's object, both are
    // activated, so the component is not left on an inactive object of its own.
    GameObject* panel = ui && ui->PhotoPanel ? ui->PhotoPanel.Get() : &GetGameObject();
    panel->SetActive(true);
    if (panel != &GetGameObject()) GetGameObject().SetActive(true);
}

void PhotoPanel::TakePhoto() {
    Log::Info("PhotoPanel TakePhoto");
    StartRoutine(CaptureScreenshot(), "CaptureScreenshot");
    // The button appears without waiting for the result of the save.
    if (GameObject* b = ShareButton()) b->SetActive(true);
}

Routine PhotoPanel::CaptureScreenshot() {
    // The capture callback and the routine share this holder, so the image has somewhere to land
    // even if the routine is gone. The optional tells "not delivered yet" from "delivered but
    // empty": an empty image ends the wait and is then turned down by SavePhoto.
    auto image = std::make_shared<std::optional<TextureData>>();
    Render::RequestCapture([image](const TextureData& t) { *image = t; });
    // A named awaiter: the predicate owns a shared pointer (see routine.h on temporaries).
    auto captured = WaitUntil([image] { return image->has_value(); });
    co_await captured;
    if (PhotoFiles::SavePhoto(**image, VisitPhotoName())) {
        if (GameObject* l = SavedLabel()) {
            l->SetActive(true);
            Invoke("HidePhotoSavedLabel", 2.0f);
        }
    }
}

void PhotoPanel::ClosePhoto() {
    Log::Info("PhotoPanel ClosePhoto");
    StartUI* ui = StartUI::Instance.Get();
    if (ui)
        if (GameObject* chooser = ui->AccChoosePanel.Get()) chooser->SetActive(true);
    // The manager lists panels under their type name. It does the hiding only when its entry is
    // this very object; a panel placed in the scene falls through and is deactivated directly,
    // along with the menu's panel object.
    if (UIManager::Exists()) {
        auto& panels = UIManager::instance().panelDic;
        auto it = panels.find(StaticType().name);
        if (it != panels.end() && it->second.Get() == this) {
            UIManager::instance().HidePanel(StaticType().name);
            return;
        }
    }
    if (ui && ui->PhotoPanel) ui->PhotoPanel->SetActive(false);
    GetGameObject().SetActive(false);
}

void PhotoPanel::HidePhotoSavedLabel() {
    if (GameObject* l = SavedLabel()) l->SetActive(false);
}

void PhotoPanel::SharePhotoFacebook() {}
void PhotoPanel::SharePhotoTwitter() {}
void PhotoPanel::ShowGetSocialShare() {}
void PhotoPanel::ShowShare() { ShareUtil::ShowShare(); }

TexturePtr PhotoPanel::LoadPNG(const std::filesystem::path& filePath) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(filePath, ec)) return nullptr;
    std::ifstream in(filePath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without eof, which is the case
    // caught here.
    if (!in && !in.eof()) {
        Log::Error("PhotoPanel LoadPNG: cannot read " + filePath.string());
        return nullptr;
    }
    TextureData image = Textures::Decode(bytes, filePath.filename().string());
    if (image.Empty()) {
        Log::Warning("PhotoPanel LoadPNG: " + filePath.string() + " is no readable picture");
        return nullptr;
    }
    return Texture2D::FromTextureData(image, filePath.filename().string());
}

}  // namespace tw::game
