// A small menu stage built in code: three pets (two dogs, one cat) with their wear
// points, five accessories of every kind, the menu's labels, panels and bars, on a
// preference store in a temp file, and a scene builder that knows the places.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/analytics.h"
#include "engine/services/application.h"
#include "engine/services/localisation.h"
#include "engine/services/remote_settings.h"
#include "engine/ui/graphic.h"
#include "game/control/wear_items.h"
#include "game/level/game.h"
#include "game/menu/start_ui.h"
#include "game/panels/language.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game::test {

// Catalogue of the stage: index, object name, parent, price, abilities, Chinese name.
struct PetRow {
    const char* name;
    // BuildMenu compares this with "Cats"; a row with other text here is put under Dogs.
    const char* parent;
    int coins;
    int hit, jump, run;
    const char* chinese;
};
// Row order is the pet index. BuildMenu fills the menu's pet lists in this order and kSammy,
// kBuster and kWhiskers count along with it, so a row inserted in the middle makes the later
// constants point at the wrong pet.
inline constexpr PetRow kPets[] = {
    {"Sammy", "Dogs", 0, 100, 100, 100, "萨米"},
    {"Buster", "Dogs", 500, 120, 90, 100, "巴斯特"},
    {"Whiskers", "Cats", 400, 80, 130, 110, "胡须"},
};
struct AccessoryRow {
    const char* name;
    const char* tag;
    int coins;
    const char* chinese;
};
// Row order is the accessory index, as with the pets. Index 0 is a real object with no wear tag,
// so it can be looked up like the other rows without a null case.
inline constexpr AccessoryRow kAccs[] = {
    {"none", "Untagged", 0, "无"},           {"BaseballCap", "WearItemHat", 300, "棒球帽"},
    {"TopHat", "WearItemHat", 1000, "礼帽"}, {"Sunglasses", "WearItemGlasses", 400, "墨镜"},
    {"Bow", "WearItemMoustache", 0, "领结"},
};
enum { kSammy = 0, kBuster = 1, kWhiskers = 2 };
// Positions of the rows in kAccs; a change to the table needs the same change here.
enum { kNone = 0, kCap = 1, kTopHat = 2, kSunglasses = 3, kBow = 4 };

// SetUp puts the process-wide services into a known state. A test then calls StartMenu, or
// BuildMenu when it wants to change fields before start-up, and moves time on with Frame. Pet and
// Acc read through `ui`, so they need BuildMenu first.
class MenuStage : public ::testing::Test {
protected:
    // Prefs is bound to this member by address, so TearDown has to unbind it before the fixture
    // goes.
    PrefsStore store;
    // The component belongs to the Menu object, so this plain pointer does not tell when that
    // object is gone; uiRef can be asked.
    StartUI* ui = nullptr;
    Ref<StartUI> uiRef;
    // The scene check installed by SetUp reads this set on each call, so a test can add or remove
    // a name midway and the next check sees the change.
    std::set<std::string> scenes{"Game",  "Garden1",      "Classroom",    "Farm",   "Playground",
                                 "Beach", "Supermarket",  "TutorialRoom", "Menu",   "mainGame",
                                 "Chat",  "CatSwingMenu", "DogJumpGame",  "Loading"};

    void SetUp() override {
        // The running test's name is part of the file name, so tests with different names do not
        // share a store.
        auto file = std::filesystem::path(TAILWAG_BINARY_DIR) / "test-data" /
                    (std::string("menu-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db");
        std::filesystem::create_directories(file.parent_path());
        // The SQLite side files go together with the database: a write-ahead log left by an
        // earlier run must not be matched with the new file.
        for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
        ASSERT_TRUE(store.Open(file.string()));
        Prefs::Bind(&store);
        World::Reset();
        Time::SetTimeScale(1);
        Analytics::Clear();
        Application::Reset();
        Localisation::Reset();
        RemoteSettings::Reset();
        LanguageManager::mLanguage = Language::English;
        SceneManager::SetAsyncLoadFrames(10);
        // The lambda holds `this`, so it has to be taken out in TearDown before the fixture is
        // destroyed.
        SceneManager::SetExtraSceneCheck([this](const std::string& n) { return scenes.count(n) > 0; });
        // The builder accepts whatever name it gets and makes one root object, for example
        // "Garden1Ground" for "Garden1". Which names exist is decided by the check above, not
        // here.
        SceneManager::SetBuilder([](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                    std::string&) {
            roots.push_back(GameObject::NewDetached(name + "Ground"));
            return true;
        });
    }
    void TearDown() override {
        // The world is cleared while preferences are still bound and open, so objects that go away
        // here do not meet a closed store.
        World::Reset();
        SceneManager::SetBuilder(nullptr);
        SceneManager::SetExtraSceneCheck(nullptr);
        LanguageManager::mLanguage = Language::English;
        // Unbound before closing, so that Prefs is not left pointing at a closed store.
        Prefs::Bind(nullptr);
        store.Close();
    }

    // The active flag is set before the caller adds components. With `active` false, a component
    // added afterwards starts out on an inactive object, and its fields can be filled in before it
    // is switched on. The returned pointer is not for the caller to delete.
    static GameObject* Obj(const std::string& name, Transform* parent = nullptr, bool active = true) {
        GameObject* g = GameObject::Create(name, parent);
        g->SetActive(active);
        return g;
    }
    static Text* Label(const std::string& name) { return Obj(name)->AddComponent<Text>(); }
    static Image* Bar(const std::string& name) { return Obj(name)->AddComponent<Image>(); }

    // A pet: Body/Head/{HatPoint, GlassesPoint, MoustachePoint} and Body/WearItems.
    static GameObject* MakePet(const PetRow& row, Transform& parent, float x) {
        GameObject* pet = Obj(row.name, &parent);
        pet->GetTransform().SetLocalPosition({x, 0.7f, -8.806f});
        GameObject* body = Obj("Body", &pet->GetTransform());
        GameObject* head = Obj("Head", &body->GetTransform());
        Obj("HatPoint", &head->GetTransform());
        Obj("GlassesPoint", &head->GetTransform());
        Obj("MoustachePoint", &body->GetTransform());
        // The component sits on a child of Body named "WearItems", and tests find it by that name.
        // The three ratios differ, so using the wrong one for a kind of accessory gives a
        // different size.
        auto* w = Obj("WearItems", &body->GetTransform())->AddComponent<WearItems>();
        w->HatResizeRatio = 1.5f;
        w->GlassesRatio = 0.8f;
        w->MoustacheRatio = 0.5f;
        return pet;
    }

    // Builds the stage and the menu; the menu starts at the next frame.
    StartUI* BuildMenu() {
        GameObject* stage = Obj("Stage");
        GameObject* dogs = Obj("Dogs", &stage->GetTransform());
        GameObject* cats = Obj("Cats", &stage->GetTransform());
        GameObject* menu = Obj("Menu");
        // Added before StartUI, so the store manager is already on the same object when the menu
        // component arrives.
        menu->AddComponent<IAPStoreManager>();
        ui = menu->AddComponent<StartUI>();
        uiRef = ui;
        // Pets stand 10 apart along x: Sammy at 20, Buster at 30, Whiskers at 40.
        float x = 20;
        for (const PetRow& p : kPets) {
            GameObject* pet = MakePet(p, std::string(p.parent) == "Cats" ? cats->GetTransform() : dogs->GetTransform(),
                                      x);
            x += 10;
            // Pets, PetsName_CN and PetIAPInfo are parallel lists. One entry goes into each per
            // pass, so the same index means the same pet in all three.
            ui->Pets.push_back(pet);
            ui->PetsName_CN.push_back(p.chinese);
            PetInfo info;
            info.Pet = pet;
            info.NumCoins = p.coins;
            info.HitMod = p.hit, info.JumpMod = p.jump, info.RunMod = p.run;
            ui->PetIAPInfo.push_back(info);
        }
        GameObject* accs = Obj("AccessoryStage");
        for (const AccessoryRow& a : kAccs) {
            GameObject* g = Obj(a.name, &accs->GetTransform());
            g->SetTag(a.tag);
            // The accessories share one resting place away from the origin, so a changed local
            // position shows that one was moved.
            g->GetTransform().SetLocalPosition({5.0f, 2.0f, -3.0f});
            ui->Accessories.push_back(g);
            ui->AccsName_CN.push_back(a.chinese);
            AccessoryInfo info;
            info.Accessory = g;
            info.NumCoins = a.coins;
            ui->AccessoryIAPInfo.push_back(info);
        }
        // The starting view is pet choosing: PetChoosePanel is active, while the accessory, buy,
        // shop and single/multi panels start hidden.
        ui->PetChoosePanel = Obj("PetChoosePanel");
        ui->AccChoosePanel = Obj("AccChoosePanel", nullptr, false);
        ui->PlaceChoosePanel = Obj("PlaceChoosePanel");
        ui->MapItems = Obj("MapItems");
        ui->SingleMultiPanel = Obj("SingleMultiPanel", nullptr, false);
        ui->BuyPanel = Obj("BuyPanel", nullptr, false);
        ui->BuyButtonPetsAccs = Obj("BuyButtonPetsAccs");
        ui->BuyButtonPlaces = Obj("BuyButtonPlaces");
        ui->IAPPUnlockPanel = Obj("IAPPUnlockPanel");
        ui->ShopCanvas = Obj("ShopCanvas", nullptr, false);
        ui->ChoosePetButton = Obj("ChoosePetButton");
        ui->ChooseAccsButton = Obj("ChooseAccsButton");
        ui->CoinsCanvas = Obj("CoinsCanvas");
        ui->PetNameText = Label("PetNameText");
        ui->PetCountTitle = Label("PetCountTitle");
        ui->AccNameText = Label("AccNameText");
        ui->PriceText = Label("PriceText");
        ui->CoinsText = Label("CoinsText");
        ui->DiamondsText = Label("DiamondsText");
        ui->BuyPanelTitleText = Label("BuyPanelTitleText");
        ui->LoadLevelText = Label("LoadLevelText");
        // Label makes active objects, so this one is hidden afterwards.
        ui->LoadLevelText->GetGameObject().SetActive(false);
        ui->ChoosePetTitleText = Label("ChoosePetTitleText");
        ui->ChooseAccsTitleText = Label("ChooseAccsTitleText");
        ui->HDQualityText = Label("HDQualityText");
        ui->SDQualityText = Label("SDQualityText");
        ui->JoinCustomRoomName = Label("JoinCustomRoomName");
        ui->CreateCustomRoomName = Label("CreateCustomRoomName");
        // The outlines sit on the title texts' own objects. The pet outline stays enabled and the
        // accessory one is switched off, matching the panel that is open at the start.
        ui->ChoosePetButtonOutline = ui->ChoosePetTitleText->GetGameObject().AddComponent<Outline>();
        ui->ChooseAccButtonOutline = ui->ChooseAccsTitleText->GetGameObject().AddComponent<Outline>();
        ui->ChooseAccButtonOutline->SetEnabled(false);
        ui->PriceCoinsImage = Bar("PriceCoinsImage");
        ui->PriceDiamondsImage = Bar("PriceDiamondsImage");
        ui->HitProgressRadial = Bar("HitProgressRadial");
        ui->JumpProgressRadial = Bar("JumpProgressRadial");
        ui->RunProgressRadial = Bar("RunProgressRadial");
        ui->PetNameTitle = "{1}";
        return ui;
    }

    // Builds the menu and runs its start-up.
    StartUI* StartMenu() {
        BuildMenu();
        Frame();
        return ui;
    }

    // One frame is 0.02 seconds, so 50 frames make one second at the time scale of 1 set in SetUp.
    static void Frame() { World::Get().RunFrame(0.02); }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Runs frames until the scene is active (at most 60); true when it is.
    static bool RunUntilScene(const std::string& name) {
        // The name is tested before each frame, so a scene that is already active costs no frame.
        // Sixty frames are 1.2 seconds, well above the 10 frames set for an async load.
        for (int i = 0; i < 60 && SceneManager::ActiveSceneName() != name; ++i) Frame();
        return SceneManager::ActiveSceneName() == name;
    }

    // The index is not checked; use the constants above.
    GameObject* Pet(int i) const { return ui->Pets[size_t(i)].Get(); }
    GameObject* Acc(int i) const { return ui->Accessories[size_t(i)].Get(); }
    // Looks at the object's own flag, so an active object under a hidden parent still counts as
    // shown. A destroyed object counts as hidden.
    static bool Shown(const Ref<GameObject>& g) { return g.IsAlive() && g->ActiveSelf(); }
    // A destroyed label gives "<gone>", which a test can tell from a label whose text is empty.
    static std::string TextOf(const Ref<Text>& t) { return t.IsAlive() ? t->GetText() : "<gone>"; }
};

}  // namespace tw::game::test
