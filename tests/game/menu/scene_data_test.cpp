// The menu as a scene file writes it: every setting read by its registered name
// through the real scene reader, bad values refused with their JSON path, and a menu
// whose lists disagree starting and launching with warnings instead of failing.
#include <gtest/gtest.h>

#include "engine/assets/scene_file.h"
#include "menu_stage.h"

namespace tw::game::test {
namespace {

// Puts scene text through Read and then works the StartUI that comes out of it. Read gives the
// built roots to the active scene only when the reader accepts the text, and leaves the reader's
// messages in errors for the test to look at. One frame later the menu is found through
// StartUI::Instance and stepped like a player would. The last test skips the reader: it takes the
// ready menu from BuildMenu and cuts its lists before the first frame runs.
class MenuSceneData : public MenuStage {
protected:
    std::vector<std::string> errors;
    // The old messages are cleared first, so errors.front() belongs to this text even when a test
    // reads several in a row. On failure the roots die with the function and nothing reaches the
    // world.
    bool Read(const std::string& text) {
        std::vector<std::unique_ptr<GameObject>> roots;
        errors.clear();
        if (!SceneFile::ReadScene(text, "scenes/MenuTest.json", roots, errors)) return false;
        for (auto& r : roots) World::Get().AddToActiveScene(std::move(r));
        return true;
    }
};

// References are paths from a root object, such as "Stage/Dogs/Sammy". Sammy's price record names
// only the pet, which leaves its numbers at their defaults, while Luna's record sets every number
// the test reads back.
const char* kMenuScene = R"({"objects": [
  {"name": "Stage", "children": [
    {"name": "Dogs", "children": [
      {"name": "Sammy", "children": [
        {"name": "WearItems", "components": [{"type": "WearItems", "HatResizeRatio": 2}]},
        {"name": "HatPoint"}, {"name": "GlassesPoint"}, {"name": "MoustachePoint"}]}]},
    {"name": "Cats", "children": [
      {"name": "Luna", "children": [
        {"name": "WearItems", "components": [{"type": "WearItems"}]},
        {"name": "HatPoint"}, {"name": "GlassesPoint"}, {"name": "MoustachePoint"}]}]},
    {"name": "none"},
    {"name": "PartyHat", "tag": "WearItemHat"}]},
  {"name": "PetNameText", "components": [{"type": "Text"}]},
  {"name": "PriceText", "components": [{"type": "Text"}]},
  {"name": "Lock", "active": false},
  {"name": "Menu", "components": [
    {"type": "IAPStoreManager"},
    {"type": "StartUI",
     "Pets": [{"ref": "Stage/Dogs/Sammy"}, {"ref": "Stage/Cats/Luna"}],
     "PetsName_CN": ["萨米", "露娜"],
     "PetIAPInfo": [{"Pet": {"ref": "Stage/Dogs/Sammy"}},
                    {"Pet": {"ref": "Stage/Cats/Luna"}, "NumCoins": 1200, "HitMod": 90, "JumpMod": 140, "RunMod": 120}],
     "Accessories": [{"ref": "Stage/none"}, {"ref": "Stage/PartyHat"}],
     "AccessoryIAPInfo": [{"Accessory": {"ref": "Stage/none"}}, {"Accessory": {"ref": "Stage/PartyHat"}, "NumCoins": 600}],
     "PetNameText": {"ref": "PetNameText", "type": "Text"},
     "PriceText": {"ref": "PriceText", "type": "Text"},
     "IAPPUnlockPanel": {"ref": "Lock"},
     "PetNameTitle": "{1}",
     "petY": 0.5}]}]})";

TEST_F(MenuSceneData, AMenuSceneFileReachesEverySettingByItsName) {
    ASSERT_TRUE(Read(kMenuScene)) << (errors.empty() ? "" : errors.front());
    Frame();
    StartUI* menu = StartUI::Instance.Get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->petY, 0.5f);
    ASSERT_EQ(menu->PetIAPInfo.size(), 2u);
    EXPECT_EQ(menu->PetIAPInfo[1].NumCoins, 1200);
    EXPECT_EQ(menu->PetIAPInfo[0].HitMod, 100) << "unset abilities keep their default";
    // Two references written separately in the file must resolve to the same object, since the
    // price record names its pet by reference.
    EXPECT_EQ(menu->PetIAPInfo[1].Pet.Get(), menu->Pets[1].Get());
    // One step from Sammy lands on Luna, whose price of 1200 brings up the lock panel that the
    // file wrote as inactive.
    menu->PetSelectNext();
    EXPECT_EQ(menu->PetNameText->GetText(), "Luna");
    EXPECT_TRUE(menu->IAPPUnlockPanel->ActiveSelf());
    EXPECT_EQ(menu->PriceText->GetText(), "1200");
    menu->LoadLevelFromMap("Garden1");
    EXPECT_EQ(Game::CurrentPetType, Game::PetType::Cat) << "Luna sits under Cats";
    EXPECT_TRUE(RunUntilScene("Garden1"));
}

TEST_F(MenuSceneData, BadSettingValuesAreLoadErrorsWithTheirPath) {
    struct Case {
        const char* component;
        const char* path;
    };
    // Each case puts a value of the wrong kind in one setting: a word for a number, a single
    // object for a list, a list for one number, a number for a clip. The first also pins the full
    // path, which starts at object 0, component 0 because the wrapper below holds just one of
    // each.
    const Case cases[] = {
        {R"({"type": "StartUI", "petY": "high"})", "/objects/0/components/0/petY"},
        {R"({"type": "StartUI", "PetIAPInfo": [{"NumCoins": "lots"}]})", "PetIAPInfo"},
        {R"({"type": "StartUI", "Pets": {"ref": "Nowhere"}})", "Pets"},
        {R"({"type": "WearItems", "HatResizeRatio": [1, 2]})", "HatResizeRatio"},
        {R"({"type": "ClickSound", "ButtonClickClip": 7})", "ButtonClickClip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The loop shares one fixture, so the world is emptied for each case and the lookup at the
        // end sees only what this text built.
        World::Reset();
        std::string text = std::string(R"({"objects": [{"name": "Menu", "components": [)") + c.component + "]}]}";
        EXPECT_FALSE(Read(text));
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.path), std::string::npos) << errors.front();
        EXPECT_EQ(World::Get().FindFirst<StartUI>(), nullptr) << "nothing of a bad file is built";
    }
}

TEST_F(MenuSceneData, ListsThatDisagreeGiveWarningsNotFailures) {
    BuildMenu();
    // Only index 0 keeps a record, so stepping to index 1 is what brings out the warning for pet
    // 1.
    ui->PetIAPInfo.resize(1);  // prices for Sammy only
    ui->AccessoryIAPInfo.clear();
    ui->PetsName_CN.clear();
    LanguageManager::mLanguage = Language::Chinese;
    // The capture has to exist before the first frame, or warnings given while the menu starts
    // would be missed.
    LogCapture log;
    Frame();
    ui->PetSelectNext();
    EXPECT_EQ(ui->currentPetIndex, kBuster);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "no PetIAPInfo for pet 1"));
    EXPECT_EQ(TextOf(ui->PetNameText), "Buster") << "no Chinese name: the object name";
    ui->TryToBuy(false);  // no price record: nothing bought
    EXPECT_FALSE(IAPStoreManager::CheckUnlocked("pet_buster"));
    // Back to the pet that still has a price record, so the accessory panel is tried with only its
    // own list lacking.
    ui->currentPetIndex = kSammy;
    ui->ShowPetPanel();
    ui->ShowAccessoriesPanel();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "no AccessoryIAPInfo for accessory 0"));

    // An empty catalogue: the menu starts, steps and launches with warnings.
    World::Reset();
    BuildMenu();
    ui->Pets.clear();
    ui->Accessories.clear();
    Frame();
    ui->PetSelectNext();
    ui->AccSelectPrev();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "nothing to step through"));
    // The level name is set before the launch, which then has to reach that scene even with no pet
    // chosen.
    ui->SetMultiplayerLevelLoadName("Farm");
    ui->StartMultiplayerGame();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "no pet to hand over"));
    EXPECT_TRUE(RunUntilScene("Farm"));
}

}  // namespace
}  // namespace tw::game::test
