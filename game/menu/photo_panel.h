// The photo booth of the menu: a panel that shows the dressed pet with its name and
// takes a photo of the screen into the data folder, keeping one photo per menu visit;
// the file helpers the booth and the icon tool share, and loading a photo back.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/assets/texture.h"
#include "engine/core/routine.h"
#include "engine/render/texture2d.h"
#include "engine/ui/graphic.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

namespace PhotoFiles {
// Writes `bytes` to `path` through a temporary file in the same folder that replaces
// the target only once it is complete, so a failed write leaves an older file of that
// name whole. Creates missing folders. False with an error line naming `who` on failure.
bool WriteWhole(const std::filesystem::path& path, std::string_view bytes, std::string_view who);
// A random photo name: a whole number from 1 to 99 followed by "_photo.png".
std::string NewPhotoName();
// PNG bytes of a screen image with every pixel made opaque (a photo has no
// transparency); "" for an empty image.
std::string EncodeOpaquePng(const TextureData& screen);
// Saves `screen` as the visit's photo under a new random name in the data folder:
// logs "saveScreenshotToSDCard : <path>" and writes the file; only after that worked
// is the visit's previous photo (`photoFilename`) deleted, with "Delete file <path>",
// and only when its name differs. An empty image or a failed write logs, changes
// nothing on disk and keeps `photoFilename`. True when the new photo was written.
bool SavePhoto(const TextureData& screen, std::string& photoFilename);
}  // namespace PhotoFiles

// Scene settings (all optional; an unset one falls back to the StartUI field of the
// same name on StartUI::Instance): "PetNameTitleText" (Text, the pet's name),
// "FacebookPhotoButton" (share button, shown after a photo), "PhotoSavedLabel" (shown
// for two seconds after a photo was written).
// Inspectable state: "photoFilename" (the last photo's name when no menu is live; with
// a menu the name lives in StartUI.photoFilename so it lasts the whole visit).
// Operations: "ShowPhotoPanel", "TakePhoto", "ClosePhoto", "HidePhotoSavedLabel", and
// the sharing controls "SharePhotoFacebook", "SharePhotoTwitter", "ShowGetSocialShare",
// "ShowShare", which share nothing. Routine: "CaptureScreenshot".
// The panel may sit in the menu scene (StartUI.PhotoPanel) or be opened through the
// panel manager from UI/PhotoPanel; it fills itself when it starts either way.
class PhotoPanel : public BasePanel {
    TW_TYPE(PhotoPanel, BasePanel)
public:
    Ref<Text> PetNameTitleText;
    Ref<GameObject> FacebookPhotoButton;
    Ref<GameObject> PhotoSavedLabel;
    std::string photoFilename;

    void Init() override;
    // Hides the share button and the saved label, titles the panel with the shown pet's
    // object name, hides the accessory chooser and shows the panel.
    void ShowPhotoPanel();
    // Starts the capture routine and shows the share button.
    void TakePhoto();
    // Shows the accessory chooser again and hides the panel.
    void ClosePhoto();
    void HidePhotoSavedLabel();
    void SharePhotoFacebook();
    void SharePhotoTwitter();
    void ShowGetSocialShare();
    void ShowShare();
    // Waits for this frame's image and saves it (PhotoFiles::SavePhoto). Without a
    // renderer the image is empty: logged, nothing written or deleted.
    Routine CaptureScreenshot();

    // The picture in the PNG or JPEG file at `filePath`, or nullptr when the file is
    // missing (quietly) or not a readable image (logged).
    static TexturePtr LoadPNG(const std::filesystem::path& filePath);

private:
    // The visit's photo name: StartUI.photoFilename while a menu is live, else our own.
    std::string& VisitPhotoName();
    Text* TitleText() const;
    GameObject* ShareButton() const;
    GameObject* SavedLabel() const;
};

}  // namespace tw::game
