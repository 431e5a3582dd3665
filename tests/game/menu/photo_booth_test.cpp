// The photo booth: photos written into the data folder from a fixed fake screen, one
// photo per visit (the new one written before the old one goes), failures that keep
// the old photo, loading a photo back, and the panel with and without the menu.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/resources.h"
#include "engine/math/random.h"
#include "engine/render/renderer.h"
#include "game/menu/game_extensions.h"
#include "game/menu/photo_panel.h"
#include "menu_stage.h"

namespace tw::game::test {
namespace {

namespace fs = std::filesystem;

// A 4 x 3 screen: a colour ramp with a half-transparent pixel that a photo must not keep.
TextureData FakeScreen() {
    // Four bytes per pixel in the order red, green, blue, alpha, with row 0 first. Red is 60 * x
    // and green 80 * y, so the largest values, 180 and 160, still fit a byte, and a pixel's colour
    // tells its position.
    TextureData t;
    t.width = 4;
    t.height = 3;
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            t.pixels.insert(t.pixels.end(),
                            {uint8_t(60 * x), uint8_t(80 * y), 200, uint8_t(x == 1 && y == 1 ? 128 : 255)});
    return t;
}

// Gives a fixed screen; counts captures.
class FixedRenderer : public IRenderer {
public:
    explicit FixedRenderer(TextureData t) : frame_(std::move(t)) {}
    void Render() override {}
    // Returns a copy, so repeated photos see the same picture whatever the caller does with an
    // earlier one.
    TextureData Capture() override { return frame_; }
    RenderStats Stats() const override { return {}; }

private:
    TextureData frame_;
};

// A file that is missing or cannot be opened reads as an empty string, so callers comparing bytes
// see a mismatch instead of an exception.
std::string ReadAll(const fs::path& p) {
    // Binary mode keeps image bytes unchanged on platforms that translate line ends.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::string> PhotosIn(const fs::path& folder) {
    std::vector<std::string> out;
    // With an error code a missing folder gives an empty list instead of throwing.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename().string().find("_photo.png") != std::string::npos)
            out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting makes the list comparable. Names are matched by
    // containing "_photo.png", so a leftover such as "5_photo.png.part" would be listed too and
    // break an exact comparison.
    std::sort(out.begin(), out.end());
    return out;
}

// The name the next photo will get, without using it up.
std::string PeekPhotoName() {
    // NewPhotoName draws from the shared random state. Putting the state back afterwards means the
    // next real call makes the same draw and returns the name just seen.
    RandomState s = Random::State();
    std::string name = PhotoFiles::NewPhotoName();
    Random::SetState(s);
    return name;
}

// Uses up random draws until the next photo name differs from `name`.
void SkipTo(const std::string& differentFrom) {
    while (PeekPhotoName() == differentFrom) PhotoFiles::NewPhotoName();
}

// Adds a data folder, a fixed screen and a fixed random seed to the menu stage. Tests either drive
// a PhotoPanel or call PhotoFiles::SavePhoto directly with their own `visit` string, which carries
// the name of the current photo from one call to the next.
class MenuPhotoBooth : public MenuStage {
protected:
    fs::path data;
    void SetUp() override {
        // The base set-up resets Application, so the data folder is set only after it.
        MenuStage::SetUp();
        data = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
               (std::string("photo-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Photos left by an earlier run would spoil the exact folder listings, so the folder is
        // emptied first.
        fs::remove_all(data);
        fs::create_directories(data);
        Application::SetDataFolder(data);
        Render::SetRenderer(std::make_unique<FixedRenderer>(FakeScreen()));
        // The same seed gives the same row of photo names on each run.
        Random::Seed(7);
    }
    void TearDown() override {
        Render::SetRenderer(nullptr);
        MenuStage::TearDown();
        // Drops the data folder set above, so that it does not carry over into the next test.
        Application::Reset();
    }
    // A panel on its own (no menu) with its title, share button and saved label.
    PhotoPanel* LonePanel() {
        // No StartUI exists here, so the panel works with its own fields and keeps the photo name
        // itself.
        GameObject* g = Obj("PhotoPanel");
        auto* p = g->AddComponent<PhotoPanel>();
        p->PetNameTitleText = Obj("Title", &g->GetTransform())->AddComponent<Text>();
        p->FacebookPhotoButton = Obj("Share", &g->GetTransform());
        p->PhotoSavedLabel = Obj("Saved", &g->GetTransform());
        return p;
    }
    // TakePhoto only begins the work; the file and the changed labels are looked at after two more
    // frames.
    static void TakeAndDeliver(PhotoPanel& p) {
        p.TakePhoto();
        Frames(2);
    }
};

TEST_F(MenuPhotoBooth, APhotoIsAnOpaquePngOfTheScreenNamedByARandomNumber) {
    PhotoPanel* panel = LonePanel();
    Frame();
    LogCapture log;
    TakeAndDeliver(*panel);

    const std::string name = panel->photoFilename;
    ASSERT_FALSE(name.empty());
    // std::stoi stops at the underscore, so "42_photo.png" gives 42. Building the name again from
    // that number below also rules out leading zeros or extra text.
    int number = std::stoi(name);
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 99);
    EXPECT_EQ(name, std::to_string(number) + "_photo.png");
    EXPECT_TRUE(log.Contains("saveScreenshotToSDCard : " + (data / name).string()));
    // There was no earlier photo in this visit, so nothing may be deleted.
    EXPECT_FALSE(log.Contains("Delete file"));
    EXPECT_EQ(PhotosIn(data), std::vector<std::string>{name});
    EXPECT_TRUE(Shown(panel->FacebookPhotoButton));
    EXPECT_TRUE(Shown(panel->PhotoSavedLabel));

    TextureData back = Textures::Decode(ReadAll(data / name), name);
    ASSERT_EQ(back.width, 4);
    ASSERT_EQ(back.height, 3);
    // Column 3, row 2 of the fake screen: 60 * 3 = 180 and 80 * 2 = 160. This also shows that the
    // PNG is not flipped.
    EXPECT_EQ(back.PixelAt(3, 2), (Color32{180, 160, 200, 255}));
    EXPECT_EQ(back.PixelAt(1, 1).a, 255) << "a photo keeps no transparency";

    // 110 frames of 0.02 seconds are 2.2 seconds, just past the notice's time.
    Frames(110);  // the saved notice goes after two seconds
    EXPECT_FALSE(Shown(panel->PhotoSavedLabel));
}

TEST_F(MenuPhotoBooth, ASecondPhotoReplacesTheFirstOnlyAfterItIsWritten) {
    PhotoPanel* panel = LonePanel();
    Frame();
    TakeAndDeliver(*panel);
    const std::string first = panel->photoFilename;
    // Without this the second draw could repeat the first name, and then there would be no old
    // file to delete.
    SkipTo(first);
    // Known in advance so that the log sink below can look for the new file while the photo is
    // being taken.
    const std::string second = PeekPhotoName();

    // When the old photo is deleted, the new one must already be complete on disk.
    bool newWrittenBeforeDelete = false, deleted = false;
    // The sink runs while the message is being logged, which lets it look at the disk in the
    // middle of the operation. More than 8 bytes means that the file holds more than the PNG
    // signature.
    int sink = Log::AddSink([&](const LogEntry& e) {
        if (e.text.rfind("Delete file ", 0) == 0) {
            deleted = true;
            newWrittenBeforeDelete = fs::exists(data / second) && ReadAll(data / second).size() > 8;
        }
    });
    LogCapture log;
    TakeAndDeliver(*panel);
    // The sink refers to local variables, so it is removed before they go out of scope.
    Log::RemoveSink(sink);

    EXPECT_EQ(panel->photoFilename, second);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(newWrittenBeforeDelete);
    EXPECT_TRUE(log.Contains("Delete file " + (data / first).string()));
    EXPECT_EQ(PhotosIn(data), std::vector<std::string>{second});
}

TEST_F(MenuPhotoBooth, TheSameNameAgainOverwritesWithoutDeleting) {
    // Starts empty; SavePhoto writes the new file's name into it and, on the next call, reads it
    // as the photo to replace.
    std::string visit;
    ASSERT_TRUE(PhotoFiles::SavePhoto(FakeScreen(), visit));
    // Draw until the next name repeats the first one.
    while (PeekPhotoName() != visit) PhotoFiles::NewPhotoName();
    LogCapture log;
    ASSERT_TRUE(PhotoFiles::SavePhoto(FakeScreen(), visit));
    // Old and new name are the same file here, so deleting the old one would remove the photo just
    // written.
    EXPECT_FALSE(log.Contains("Delete file"));
    EXPECT_EQ(PhotosIn(data), std::vector<std::string>{visit});
}

TEST_F(MenuPhotoBooth, PhotosOfEarlierVisitsStay) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // SavePhoto runs.
    std::ofstream(data / "5_photo.png") << "an older visit";
    std::string visit;  // a new visit starts with no photo name
    SkipTo("5_photo.png");
    ASSERT_TRUE(PhotoFiles::SavePhoto(FakeScreen(), visit));
    // An empty `visit` names no photo to replace, so a file already in the folder is left alone.
    // The skip above keeps the new photo from landing on the same name.
    EXPECT_EQ(ReadAll(data / "5_photo.png"), "an older visit");
}

TEST_F(MenuPhotoBooth, AFailedPhotoKeepsTheOldOne) {
    struct Case {
        const char* what;
        // Runs after a good first photo. It may spoil the folder and returns the capture for the
        // second attempt; `next` is the name that attempt will draw.
        std::function<TextureData(const fs::path& data, const std::string& next)> prepare;
        const char* logged;
    };
    const Case cases[] = {
        {"empty capture", [](const fs::path&, const std::string&) { return TextureData{}; }, "capture is empty"},
        {"target name taken by a folder",
         [](const fs::path& d, const std::string& next) {
             // The child keeps the folder from being empty, so a simple remove cannot clear the
             // way for the photo.
             fs::create_directories(d / next / "inside");
             return FakeScreen();
         },
         "cannot write"},
        {"data folder is not writable",
         [](const fs::path& d, const std::string&) {
             // A path below a regular file cannot be created whatever the user's rights, so this
             // fails even for an administrator, where permission bits might not.
             std::ofstream(d / "plain-file") << "x";
             Application::SetDataFolder(d / "plain-file" / "data");
             return FakeScreen();
         },
         "PhotoPanel TakePhoto"},
        {"image of a wrong pixel count",
         [](const fs::path&, const std::string&) {
             TextureData t = FakeScreen();
             // The size still says 4 x 3, which needs 48 bytes, but only 5 are left.
             t.pixels.resize(5);
             return t;
         },
         "could not be encoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data);
        fs::create_directories(data);
        // Set again for each case, because one of them points the data folder somewhere else.
        Application::SetDataFolder(data);
        std::string visit;
        ASSERT_TRUE(PhotoFiles::SavePhoto(FakeScreen(), visit));
        const std::string oldBytes = ReadAll(data / visit);
        // The second attempt must aim at another name, or the folder case would be set up on top
        // of the old photo.
        SkipTo(visit);
        // Peeking leaves the random state as it was, so SavePhoto will choose the very name that
        // was just prepared.
        TextureData screen = c.prepare(data, PeekPhotoName());

        LogCapture log;
        EXPECT_FALSE(PhotoFiles::SavePhoto(screen, visit));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(log.Contains("Delete file"));
        // Checks two things at once: `visit` still names the old photo after the failure, and that
        // file's bytes have not changed.
        EXPECT_EQ(ReadAll(data / visit), oldBytes) << "the old photo is kept whole";
        for (const auto& e : fs::directory_iterator(data))
            EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << "no half-written file left";
    }
}

TEST_F(MenuPhotoBooth, HeadlessWithoutARendererThePhotoIsRefusedAndTheOldKept) {
    PhotoPanel* panel = LonePanel();
    Frame();
    TakeAndDeliver(*panel);
    const std::string first = panel->photoFilename;
    // Taken away after a good photo, so there is an old one to keep.
    Render::SetRenderer(nullptr);
    LogCapture log;
    TakeAndDeliver(*panel);
    EXPECT_TRUE(log.Contains("capture is empty"));
    EXPECT_EQ(panel->photoFilename, first);
    EXPECT_EQ(PhotosIn(data), std::vector<std::string>{first});
}

TEST_F(MenuPhotoBooth, LoadPngGivesThePictureBackOrNothing) {
    std::string visit;
    ASSERT_TRUE(PhotoFiles::SavePhoto(FakeScreen(), visit));
    TexturePtr tex = PhotoPanel::LoadPNG(data / visit);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->Width(), 4);
    EXPECT_EQ(tex->Height(), 3);
    // Texture rows count from the bottom: the screen's top row is texture row 2.
    EXPECT_EQ(tex->GetPixel32(3, 2), (Color32{180, 0, 200, 255}));
    // Texture row 0 is the screen's row 2, hence green 80 * 2 = 160; texture row 2 above is screen
    // row 0, hence green 0.
    EXPECT_EQ(tex->GetPixel32(3, 0), (Color32{180, 160, 200, 255}));

    const std::string png = ReadAll(data / visit);
    struct Bad {
        const char* what;
        std::string bytes;
        bool logged;
    };
    const Bad bad[] = {
        {"cut short", png.substr(0, png.size() / 2), true},
        {"not an image", "hello, not a picture", true},
        {"empty file", "", true},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // Opening the stream truncates the file, so nothing of the previous case's bytes remains.
        std::ofstream(data / "bad.png", std::ios::binary) << b.bytes;
        LogCapture log;
        EXPECT_EQ(PhotoPanel::LoadPNG(data / "bad.png"), nullptr);
        EXPECT_TRUE(log.Contains("LoadPNG"));
    }
    // A missing file or a folder also gives null, but without an error entry, unlike the damaged
    // files above.
    LogCapture quiet;
    EXPECT_EQ(PhotoPanel::LoadPNG(data / "missing_photo.png"), nullptr);
    EXPECT_EQ(PhotoPanel::LoadPNG(data), nullptr) << "a folder is no photo";
    EXPECT_FALSE(quiet.ContainsAt(LogLevel::Error, "LoadPNG"));
}

TEST_F(MenuPhotoBooth, WithTheMenuThePanelShowsThePetAndTheVisitKeepsOnePhoto) {
    StartMenu();
    ui->currentPetIndex = kWhiskers;
    ui->AccChoosePanel->SetActive(true);
    // Created inactive, so ShowPhotoPanel is what makes the panel visible.
    GameObject* g = Obj("PhotoPanelObject", nullptr, false);
    auto* panel = g->AddComponent<PhotoPanel>();
    // With a menu present the title, button and notice are set on StartUI, and the panel's own
    // fields stay empty.
    ui->PhotoPanel = g;
    ui->PetNameTitleText = Label("PetNameTitleText");
    ui->FacebookPhotoButton = Obj("FacebookPhotoButton");
    ui->PhotoSavedLabel = Obj("PhotoSavedLabel");

    panel->ShowPhotoPanel();
    Frame();
    EXPECT_TRUE(Shown(ui->PhotoPanel));
    EXPECT_FALSE(Shown(ui->AccChoosePanel));
    EXPECT_FALSE(Shown(ui->FacebookPhotoButton));
    EXPECT_FALSE(Shown(ui->PhotoSavedLabel));
    EXPECT_EQ(TextOf(ui->PetNameTitleText), "Whiskers") << "the object name, not the display name";

    TakeAndDeliver(*panel);
    // The name is kept on the menu, so it outlasts closing and reopening the panel; the second
    // half of the test depends on that.
    const std::string first = ui->photoFilename;
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(panel->photoFilename.empty()) << "the name belongs to the menu visit";
    EXPECT_TRUE(Shown(ui->FacebookPhotoButton));

    panel->ClosePhoto();
    EXPECT_TRUE(Shown(ui->AccChoosePanel));
    EXPECT_FALSE(Shown(ui->PhotoPanel));

    // Reopened in the same visit: the next photo still replaces the first.
    panel->ShowPhotoPanel();
    // A repeated name would overwrite the file and make the check for a new name fail.
    SkipTo(first);
    TakeAndDeliver(*panel);
    EXPECT_NE(ui->photoFilename, first);
    EXPECT_EQ(PhotosIn(data), std::vector<std::string>{ui->photoFilename});
}

TEST_F(MenuPhotoBooth, ThePanelTemplateOpensThroughThePanelManagerInBothLanguages) {
    for (Language lang : {Language::English, Language::Chinese}) {
        SCOPED_TRACE(int(lang));
        // Each language starts from an empty world, so the panel of the previous round cannot be
        // found again.
        World::Reset();
        // Set before the panel is shown, because the button label is expected in this language.
        LanguageManager::mLanguage = lang;
        LogCapture log;
        auto* panel = UIManager::instance().ShowPanel<PhotoPanel>();
        ASSERT_NE(panel, nullptr) << (log.Entries().empty() ? "" : log.Entries().back().text);
        Frames(3);
        ASSERT_TRUE(panel->PetNameTitleText.IsAlive());
        ASSERT_TRUE(panel->FacebookPhotoButton.IsAlive());
        ASSERT_TRUE(panel->PhotoSavedLabel.IsAlive());
        EXPECT_FALSE(panel->FacebookPhotoButton->ActiveSelf());
        Transform* take = GameExtensions::FindChildByName(panel->GetTransform(), "TakePhotoBtn");
        ASSERT_NE(take, nullptr);
        Transform* label = GameExtensions::FindChildByName(*take, "Label");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetGameObject().GetComponent<Text>()->GetText(),
                  lang == Language::Chinese ? "拍照" : "Take photo");

        // The button reaches the panel through its bound call.
        take->GetGameObject().GetComponent<Button>()->Click();
        Frames(2);
        // There is no menu in this test, so the name is read from the panel itself.
        EXPECT_FALSE(panel->photoFilename.empty());
        EXPECT_TRUE(panel->FacebookPhotoButton->ActiveSelf());
        EXPECT_FALSE(log.ContainsAt(LogLevel::Error, ""));

        // Taken before closing: the plain pointer must not be used once the panel is gone, but the
        // Ref can still be asked.
        Ref<PhotoPanel> ref(panel);
        panel->ClosePhoto();
        // Forty frames are 0.8 seconds.
        Frames(40);  // the closing animation, then the panel is gone
        EXPECT_FALSE(ref.IsAlive());
        EXPECT_EQ(UIManager::instance().GetPanel<PhotoPanel>(), nullptr);
    }
}

}  // namespace
}  // namespace tw::game::test
