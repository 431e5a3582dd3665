// The icon tool: one picture per pet and accessory below the data folder, taken while
// the accessory is worn, unsafe names refused, and the tool scene file read as it is.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/assets.h"
#include "engine/assets/scene_file.h"
#include "engine/render/gl/render_gl.h"
#include "engine/render/renderer.h"
#include "game/menu/game_extensions.h"
#include "game/menu/pet_screenshot_creator.h"
#include "menu_stage.h"

namespace tw::game::test {
namespace {

namespace fs = std::filesystem;

// A 2 x 2 screen whose red channel counts the captures, so each icon is told apart;
// it also records where the watched accessories in view hang at each capture.
class CountingRenderer : public IRenderer {
public:
    // Gets one entry per capture, an empty one if nothing was in view, so its length is also the
    // number of captures.
    std::vector<std::string> parentsAtCapture;
    std::vector<Ref<GameObject>> watched;
    void Render() override {}
    TextureData Capture() override {
        std::string parents;
        for (auto& w : watched) {
            Transform* p = w.IsAlive() ? w->GetTransform().Parent() : nullptr;
            // A worn accessory sits exactly on its wear point, with a local position of zero. One
            // that was put away has a parent too, but a different position, and is left out.
            bool inView = w.IsAlive() && w->GetTransform().LocalPosition() == glm::vec3(0.0f);
            // Gives for example "BaseballCap@HatPoint " with a space at the end; the expected
            // strings in the tests carry that space.
            if (p && inView) parents += w->Name() + "@" + p->GetGameObject().Name() + " ";
        }
        parentsAtCapture.push_back(parents);
        TextureData t;
        t.width = t.height = 2;
        // Four pixels of four bytes, all with the same value: 10 at the first capture, 11 at the
        // next. Alpha gets that value too, so an icon with alpha 255 shows that the tool made it
        // opaque.
        t.pixels.assign(16, uint8_t(count_++));
        return t;
    }
    RenderStats Stats() const override { return {}; }

private:
    int count_ = 10;
};

class MenuPhotoIcons : public MenuStage {
protected:
    fs::path data;
    // Render owns the object; this pointer is good only until another renderer is set.
    CountingRenderer* renderer = nullptr;
    void SetUp() override {
        MenuStage::SetUp();
        data = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
               (std::string("icons-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removed and not created again, so the tool has to make the folders it writes to.
        fs::remove_all(data);
        Application::SetDataFolder(data);
        auto r = std::make_unique<CountingRenderer>();
        // The plain pointer is taken before the unique_ptr is moved away and becomes null.
        renderer = r.get();
        Render::SetRenderer(std::move(r));
    }
    void TearDown() override {
        Render::SetRenderer(nullptr);
        MenuStage::TearDown();
        Application::Reset();
    }
    // The place where an icon is expected, written out here so that the tool's own path building
    // is checked against it.
    fs::path Icon(const std::string& file) const { return data / "OfflineAssets" / "chat_icons" / file; }
};

TEST_F(MenuPhotoIcons, IconNamesWithAPathPartAreRefused) {
    struct Case {
        const char* pet;
        const char* acc;
        bool ok;
    };
    // "none" is an ordinary name and passes. Two dots are refused even inside a word, as in
    // "Top..Hat", and so is a backslash, on whatever platform the test runs.
    const Case cases[] = {
        {"Sammy", "TopHat", true},    {"Sammy", "none", true},   {"../Sammy", "TopHat", false},
        {"Sammy", "a/b", false},      {"Sammy", "..", false},    {"Sam\\my", "TopHat", false},
        {"Sammy", "Top..Hat", false}, {"/etc", "passwd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pet) + "_" + c.acc);
        LogCapture log;
        // Gives an empty optional for a refused name, so the path may be read only in the accepted
        // case.
        auto path = PetScreenshotCreator::IconPath(data, c.pet, c.acc);
        EXPECT_EQ(path.has_value(), c.ok);
        if (c.ok)
            EXPECT_EQ(*path, Icon(std::string(c.pet) + "_" + c.acc + ".png"));
        else
            EXPECT_TRUE(log.Contains("icon name refused"));
    }
}

TEST_F(MenuPhotoIcons, EveryPetIsPicturedWearingEveryAccessoryThenMovedAway) {
    GameObject* sit = Obj("PetSitPoint");
    sit->GetTransform().SetLocalPosition({1, 2, 3});
    GameObject* pets = Obj("Pets");
    GameObject* sammy = MakePet(kPets[kSammy], pets->GetTransform(), 20);
    GameObject* whiskers = MakePet(kPets[kWhiskers], pets->GetTransform(), 30);
    GameObject* sly = MakePet(kPets[kBuster], pets->GetTransform(), 40);
    // Renamed after building, so the pet has its full set of wear points and its name alone is the
    // reason for refusal.
    sly->SetName("Sly/..");  // its icons would leave the folder
    GameObject* accs = Obj("Accessories");
    GameObject* cap = Obj("BaseballCap", &accs->GetTransform());
    cap->SetTag(WearTags::Hat);
    GameObject* glasses = Obj("Sunglasses", &accs->GetTransform());
    glasses->SetTag(WearTags::Glasses);
    // Starts both away from zero, so the renderer does not count them as worn before the tool has
    // put them on.
    for (GameObject* a : {cap, glasses}) a->GetTransform().SetLocalPosition({5, 5, 5});
    renderer->watched = {cap, glasses};

    // The object is inactive while the lists are filled; switching it on below starts the tool
    // with its fields complete.
    auto* tool = Obj("Tool", nullptr, false)->AddComponent<PetScreenshotCreator>();
    // The refused pet stands between the two good ones, which shows that a refusal does not stop
    // the run.
    tool->Pets = {sammy, sly, whiskers};
    tool->Accessories = {cap, glasses};
    tool->PetSitPoint = sit;
    LogCapture log;
    tool->GetGameObject().SetActive(true);
    // Ends as soon as the tool reports that it is done; 200 frames, or 4 seconds, is the limit if
    // it does not.
    for (int i = 0; i < 200 && !log.Contains("PetScreenshotCreator: done"); ++i) Frame();
    ASSERT_TRUE(log.Contains("PetScreenshotCreator: done"));

    const char* written[] = {"Sammy_BaseballCap.png", "Sammy_Sunglasses.png", "Whiskers_BaseballCap.png",
                             "Whiskers_Sunglasses.png"};
    // The renderer gives each capture its own red value, so four different values mean that no
    // picture was used for two icons.
    std::set<int> shades;
    for (const char* f : written) {
        SCOPED_TRACE(f);
        std::ifstream in(Icon(f), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        TextureData t = Textures::Decode(bytes, f);
        ASSERT_EQ(t.width, 2);
        EXPECT_EQ(t.PixelAt(0, 0).a, 255);
        shades.insert(t.PixelAt(0, 0).r);
    }
    EXPECT_EQ(shades.size(), 4u) << "one capture per icon";
    // One refused pet with two accessories.
    EXPECT_EQ(log.Count("icon name refused"), 2);
    int files = 0;
    // is_regular_file gives a bool that adds 0 or 1, so the folders on the way are not counted.
    for (const auto& e : fs::recursive_directory_iterator(data)) files += e.is_regular_file();
    EXPECT_EQ(files, 4) << "nothing else written, nothing left half-written";

    // Each capture saw exactly the accessory being worn, on the seated pet's wear point.
    std::vector<std::string> expected = {"BaseballCap@HatPoint ", "Sunglasses@GlassesPoint ", "BaseballCap@HatPoint ",
                                         "Sunglasses@GlassesPoint "};
    // Four entries for three pets: no capture was made for the refused names. Comparing whole
    // strings also shows that the other accessory was out of view each time.
    EXPECT_EQ(renderer->parentsAtCapture, expected);

    for (GameObject* pet : {sammy, sly, whiskers}) {
        // The pets stay under the sit point and are pushed far off to make room, the refused one
        // included.
        EXPECT_EQ(pet->GetTransform().Parent(), &sit->GetTransform());
        EXPECT_EQ(pet->GetTransform().LocalPosition(), glm::vec3(100.0f));
    }
    EXPECT_EQ(cap->GetTransform().LocalPosition(), glm::vec3(100.0f));
    // The tool keeps the wear component of the last pet it seated, and Whiskers is last in the
    // list.
    EXPECT_EQ(tool->wearItems.Get(), GameExtensions::FindChildByName(whiskers->GetTransform(), "WearItems")
                                         ->GetGameObject()
                                         .GetComponent<WearItems>());
}

TEST_F(MenuPhotoIcons, TheToolSceneFileReadsAndPicturesEveryPair) {
    auto file = Assets::FindFile("scenes/PetScreenshots.json");
    ASSERT_TRUE(file.has_value());
    auto text = Assets::ReadFile(*file);
    ASSERT_TRUE(text.has_value());
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    // The objects read are detached and owned by `roots`; they join the world only when they are
    // moved into the active scene below.
    ASSERT_TRUE(SceneFile::ReadScene(*text, "scenes/PetScreenshots.json", roots, errors))
        << (errors.empty() ? "" : errors.front());
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    Frame();
    GameObject* toolObject = GameObject::Find("PetScreenshotCreator");
    ASSERT_NE(toolObject, nullptr);
    auto* tool = toolObject->GetComponent<PetScreenshotCreator>();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->Pets.size(), 8u);
    EXPECT_EQ(tool->Accessories.size(), 12u);
    for (auto& p : tool->Pets) {
        ASSERT_TRUE(p.IsAlive());
        // The tool reaches a pet's wear points through this child, so a pet in the scene file
        // without it could not be dressed.
        EXPECT_NE(GameExtensions::FindChildByName(p->GetTransform(), "WearItems"), nullptr) << p->Name();
    }
    // The first pet's round: twelve icons, then the next pet is seated.
    LogCapture log;
    // 12 * 13 + 2 is 158 frames, a little over 3 seconds.
    Frames(12 * 13 + 2);
    EXPECT_FALSE(log.ContainsAt(LogLevel::Warning, "WearItems"));
    EXPECT_TRUE(fs::exists(Icon("Sammy_BaseballCap.png")));
    EXPECT_TRUE(fs::exists(Icon("Sammy_GoldChain.png")));
}

TEST_F(MenuPhotoIcons, TheToolScenePicturesThePetInFrontOfTheCamera) {
    std::string why;
    auto gl = RenderGl::CreateOffscreen(&why);
    // On a machine without an OpenGL context the test is skipped, not failed; TearDown still runs.
    if (!gl) GTEST_SKIP() << "no offscreen GL context: " << why;
    // This destroys the counting renderer from SetUp, so `renderer` must not be used in the rest
    // of this test.
    Render::SetRenderer(std::move(gl));
    auto text = Assets::ReadFile(*Assets::FindFile("scenes/PetScreenshots.json"));
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<std::string> errors;
    ASSERT_TRUE(SceneFile::ReadScene(*text, "scenes/PetScreenshots.json", roots, errors));
    for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
    // Enough for the first pet's first icon, which is the one looked at here.
    Frames(3);
    const fs::path icon = Icon("Sammy_BaseballCap.png");
    ASSERT_TRUE(fs::exists(icon));
    std::ifstream in(icon, std::ios::binary);
    TextureData t = Textures::Decode(std::string((std::istreambuf_iterator<char>(in)),
                                                 std::istreambuf_iterator<char>()),
                                     "icon");
    // The icon has the full size of the screen, with no cropping or scaling.
    ASSERT_EQ(glm::vec2(t.width, t.height), Render::ScreenSize());
    // The corner shows the sky-blue background; the middle shows the seated pet.
    Color32 corner = t.PixelAt(2, 2), middle = t.PixelAt(t.width / 2, t.height / 2);
    EXPECT_NEAR(corner.r, 140, 3);
    EXPECT_NEAR(corner.b, 242, 3);
    // Fails only if red and blue are both within 10 of the corner. With a corner of 140 and 242, a
    // middle of 145 and 240 counts as background, while 145 and 200 counts as the pet.
    EXPECT_FALSE(std::abs(int(middle.r) - int(corner.r)) < 10 && std::abs(int(middle.b) - int(corner.b)) < 10)
        << "the middle of the icon is background: the pet is not in view";
}

}  // namespace
}  // namespace tw::game::test
