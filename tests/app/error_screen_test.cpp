// A scene that cannot be loaded: the player sees the error screen (the scene, the
// error, a way back) instead of a loading screen waiting for ever, and its button
// leads back to the menu, or quits when the menu itself is what cannot be loaded.
// The damaged scene files sit in an asset folder searched before the game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/error_screen.h"
#include "app/game_session.h"
#include "app/play_script.h"
#include "app/script_runner.h"
#include "engine/core/world.h"
#include "engine/services/application.h"

namespace tw::app {
namespace {

namespace fs = std::filesystem;

class LoadError : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
              (std::string("load-error-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "assets" / "scenes");
        World::Reset();
        Application::Reset();
    }
    void TearDown() override { World::Reset(); }
    void Damage(const std::string& scene) {
        std::ofstream(dir / "assets" / "scenes" / (scene + ".json")) << "{ \"objects\": [ {\"name\": }";
    }
    // Runs the script on the game's scenes with the damaged ones first; "" when every line held.
    std::string Play(const std::string& text) {
        Options o;
        o.headless = true;
        o.stopOnLoadFailure = false;  // the screen stays up, as in a window
        o.dataDir = (dir / "data").string();
        o.assetDirs = {(dir / "assets").string()};
        GameSession session(o);
        EXPECT_TRUE(session.Init());
        Script s;
        std::string err;
        if (!ParseScript(text, "s.play", s, err)) return err;
        ScriptRunner runner(session);
        const int rc = runner.Run(s);
        session.Quit();
        return rc == 0 ? "" : runner.Failure();
    }
};

TEST_F(LoadError, ADamagedPlaceShowsTheErrorScreenAndItsButtonGoesBackToTheMenu) {
    Damage("Game");
    const std::string failure = Play(
        "set pref int FirstGameTips 1\nscene CatDogStart\nframes 3\n"
        // The daily offers open over the menu at every start.
        "wait 0.5\nclick Canvas/SignPanel/Form/CloseBtn\nclick Canvas/HolidayGiftPanel/Form/CloseBtn\n"
        "click MenuCanvas/PetChoosePanel/PlayButton\nclick MenuCanvas/SingleMultiPanel/SinglePlayerButton\n"
        "click MenuCanvas/PlaceChoosePanel/MapItems/HouseSign\n"
        "until active LoadErrorScreen true 10\n"
        "expect text LoadErrorScreen/Title \"This part of the game cannot be opened\"\n"
        "expect text LoadErrorScreen/Scene \"\\\"Game\\\"\"\n"
        "expect text LoadErrorScreen/Message ~ \"Game.json\"\n"
        "expect text LoadErrorScreen/BackButton/Text \"Back to the menu\"\n"
        "wait 2\nexpect active LoadErrorScreen true\n"
        "click LoadErrorScreen/BackButton\n"
        "until scene CatDogStart 10\nframes 3\nexpect exists LoadErrorScreen false\n"
        "expect active MenuCanvas/PetChoosePanel/PlayButton true\n");
    EXPECT_EQ(failure, "");
}

TEST_F(LoadError, ADamagedMenuShowsTheScreenWithAWayOut) {
    Damage("CatDogStart");
    const std::string failure = Play(
        "until active LoadErrorScreen true 20\n"
        "expect text LoadErrorScreen/Scene \"\\\"CatDogStart\\\"\"\n"
        "expect text LoadErrorScreen/BackButton/Text \"Quit\"\n"
        "click LoadErrorScreen/BackButton\n");
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(LoadError, TheScreenIsCapturedAtALandscapeAndAPortraitShape) {
    // Offscreen captures for a look (the title, the error and the button on screen and
    // readable); skipped where no GL context can be made.
    Damage("CatDogStart");
    for (const char* size : {"1280 720", "800 1280"}) {
        SCOPED_TRACE(size);
        World::Reset();
        std::string shot = std::string("error-screen-") + size + ".png";
        shot[shot.find(' ')] = 'x';
        const std::string failure = Play(std::string("feed screen ") + size +
                                         "\nuntil active LoadErrorScreen true 20\nscreenshot " + shot + "\n");
        if (failure.find("no GL context") != std::string::npos) GTEST_SKIP() << failure;
        EXPECT_EQ(failure, "");
        EXPECT_TRUE(fs::exists(dir / "data" / shot));
    }
}

}  // namespace
}  // namespace tw::app
