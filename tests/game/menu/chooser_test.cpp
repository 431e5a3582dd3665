// Menu start-up, restoring the last selection, stepping through pets and accessories,
// dressing the shown pet, the lock overlay with its price, tabs, bars and quality.
#include <gtest/gtest.h>

#include "engine/services/format.h"
#include "menu_stage.h"

namespace tw::game::test {
namespace {

// Adds nothing of its own: ui, store, Pet(), Acc() and Frames() come from MenuStage. The tests
// call StartMenu() before they touch ui, and any store values that the start should read are
// written before that call.
class MenuChooser : public MenuStage {};

// The store is left untouched before StartMenu(), so the values below are what the start itself
// writes or falls back to.
TEST_F(MenuChooser, FreshInstallStartsOnTheFirstPetWithTheGrantAndAMultiplayerName) {
    // Created before StartMenu() so that the lines logged during the start are captured; the two
    // checks on it come much later.
    LogCapture log;
    StartMenu();
    EXPECT_EQ(StartUI::Instance.Get(), ui);
    EXPECT_EQ(ui->currentPetIndex, 0);
    EXPECT_EQ(ui->currentItemId, "pet_sammy");
    EXPECT_EQ(ui->currentItemName, "Sammy");
    // The fallback of -1 differs from the expected 0, so a key that was not written at all fails
    // here instead of passing by accident.
    EXPECT_EQ(store.GetInt(Keys::RunCurrentWearNum, -1), 0);
    EXPECT_EQ(store.GetInt(Keys::FirstTimePlay), 1);
    EXPECT_EQ(TextOf(ui->CoinsText), "400");
    EXPECT_EQ(TextOf(ui->DiamondsText), "5");
    EXPECT_EQ(TextOf(ui->PetNameText), "Sammy");
    EXPECT_EQ(TextOf(ui->PetCountTitle), "(1/3)");
    EXPECT_FALSE(Shown(ui->IAPPUnlockPanel)) << "the default pet is never locked";
    EXPECT_FALSE(Shown(ui->PlaceChoosePanel));
    EXPECT_FALSE(Shown(ui->MapItems));
    EXPECT_TRUE(Shown(ui->PetChoosePanel));
    EXPECT_EQ(Pet(kSammy)->GetTransform().LocalPosition(), glm::vec3(0.0f, 0.7f, -8.806f));
    EXPECT_EQ(ui->IAPStoreManagerInstance.Get(), ui->GetComponent<IAPStoreManager>());
    // "Player_" and four digits from 1111 to 9998, stored at once.
    const std::string name = store.GetString(Keys::MultiplayerName);
    // Seven characters of prefix plus four digits make 11. This has to be an ASSERT, because the
    // substr(7) and stoi below would throw on a shorter name.
    ASSERT_EQ(name.size(), 11u);
    EXPECT_EQ(name.substr(0, 7), "Player_");
    int n = std::stoi(name.substr(7));
    EXPECT_GE(n, 1111);
    EXPECT_LE(n, 9998);
    EXPECT_EQ(ui->MultiplayerName, name);
    // An ASSERT because front() on an empty list is undefined.
    ASSERT_FALSE(Analytics::Events().empty());
    EXPECT_EQ(Analytics::Events().front().name, "level");
    EXPECT_TRUE(log.Contains("App ver :D 1.0"));
    EXPECT_TRUE(log.Contains("SkipStartPanel : false"));

    // The delayed steps: the bars fill to the pet's abilities, the rating address is copied.
    SharedRatingPrompt().SetStoreAddress("market://details?id=tailwag");
    // The store address was set after StartMenu() returned, so RateURL can match only if the copy
    // is made during these frames.
    Frames(60);
    EXPECT_NEAR(ui->HitProgressRadial->FillAmount(), 1.0f, 1e-4f);
    EXPECT_EQ(StartUI::RateURL, "market://details?id=tailwag");

    // A second start grants nothing more and keeps the name.
    World::Reset();
    // The world is new but the store is kept, which makes this a second run of the same install. A
    // repeated grant would raise the 400 coins.
    StartMenu();
    EXPECT_EQ(TextOf(ui->CoinsText), "400");
    EXPECT_EQ(ui->MultiplayerName, name);
}

// Drives the restore through the two saved names and checks the resulting indices. A name that is
// not in the catalogue must end at index 0, not at an invalid index.
TEST_F(MenuChooser, LastSelectionIsRestoredAndUnknownNamesSelectTheFirstItem) {
    struct Case {
        const char* pet;
        const char* acc;
        int petIndex, accIndex;
        const char* logged;
    };
    const Case cases[] = {
        {"", "", 0, 0, "currentAccIndex : 0"},
        {"Whiskers", "TopHat", kWhiskers, kTopHat, "currentAccIndex : 2"},
        {"Buster", "", kBuster, 0, "currentAccIndex : 0"},
        {"Rex", "Crown", 0, 0, "currentAccIndex : -1"},  // gone from the catalogue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pet) + "/" + c.acc);
        World::Reset();
        // A row may leave a key unset, so whatever an earlier row stored has to go first, or that
        // old name would be restored instead.
        store.DeleteAll();
        if (*c.pet) store.SetString(Keys::PetName, c.pet);
        if (*c.acc) store.SetString(Keys::CurrentAccessory, c.acc);
        LogCapture log;
        StartMenu();
        EXPECT_EQ(ui->currentPetIndex, c.petIndex);
        EXPECT_EQ(ui->currentAccIndex, c.accIndex);
        // For Rex and Crown the log says -1 while the index ends at 0: the result of the failed
        // search is logged before the first item replaces it.
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_EQ(ui->currentItemName, kPets[c.petIndex].name);
    }
}

TEST_F(MenuChooser, PetCarouselWrapsBothWaysAndSlidesTheNewPetIn) {
    struct Case {
        int from;
        bool next;
        int to;
        float outX;  // where the pet that left ends up
    };
    // The side a pet leaves by depends on the button, not on the change of index: next from 2 to 0
    // lowers the index, yet pet 2 still goes to -10.
    const Case cases[] = {
        {0, true, 1, -10.0f},
        {2, true, 0, -10.0f},  // next from the last shows the first
        {0, false, 2, 10.0f},  // previous from the first shows the last
        {1, false, 0, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.next ? " next" : " prev"));
        World::Reset();
        store.DeleteAll();
        // The starting pet is chosen through the saved name, so the menu sets it up as in a normal
        // start. The ASSERT below stops the row if that did not work.
        store.SetString(Keys::PetName, kPets[c.from].name);
        StartMenu();
        ASSERT_EQ(ui->currentPetIndex, c.from);
        // Read before the step, because y and z are later compared with the values this pet had
        // while it was waiting off stage.
        glm::vec3 before = Pet(c.to)->GetTransform().LocalPosition();
        c.next ? ui->PetSelectNext() : ui->PetSelectPrev();
        EXPECT_EQ(ui->currentPetIndex, c.to);
        EXPECT_EQ(ui->currentItemId, StartUI::GetPetIAPItemId(kPets[c.to].name));
        EXPECT_EQ(TextOf(ui->PetNameText), kPets[c.to].name);
        // The index counts from 0 and the title from 1, so index 2 reads (3/3).
        EXPECT_EQ(TextOf(ui->PetCountTitle), Format("({0}/3)", c.to + 1));
        Frames(50);
        glm::vec3 in = Pet(c.to)->GetTransform().LocalPosition();
        EXPECT_NEAR(in.x, 0.0f, 1e-4f);
        EXPECT_EQ(in.y, before.y) << "only x moves";
        EXPECT_EQ(in.z, before.z);
        EXPECT_NEAR(Pet(c.from)->GetTransform().LocalPosition().x, c.outX, 1e-4f);
        EXPECT_TRUE(Pet(c.from)->ActiveSelf()) << "the pet that left stays shown";
        EXPECT_TRUE(Pet(c.to)->ActiveSelf());
    }
}

TEST_F(MenuChooser, QuickStepsSettleEveryPetAndAFullTurnComesBack) {
    StartMenu();
    // No frame runs between the steps, so the index goes 0, 1, 2, 0 while the slides overlap.
    // Sammy is sent out by the first step and called back by the third, and the later slide has to
    // win.
    for (int i = 0; i < 3; ++i) ui->PetSelectNext();  // faster than the slides
    EXPECT_EQ(ui->currentPetIndex, 0);
    Frames(60);
    EXPECT_NEAR(Pet(kSammy)->GetTransform().LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(Pet(kBuster)->GetTransform().LocalPosition().x, -10.0f, 1e-4f);
    EXPECT_NEAR(Pet(kWhiskers)->GetTransform().LocalPosition().x, -10.0f, 1e-4f);
}

TEST_F(MenuChooser, AccessoryCarouselWrapsAndItsTitlesFollowTheLanguage) {
    StartMenu();
    ui->ShowAccessoriesPanel();
    EXPECT_TRUE(Shown(ui->AccChoosePanel));
    EXPECT_FALSE(Shown(ui->PetChoosePanel));
    EXPECT_EQ(ui->currentItemId, "accs_none");
    // Index 0 is "none", so stepping back wraps to the last accessory, the bow; the next step
    // wraps forward to "none" again.
    ui->AccSelectPrev();
    EXPECT_EQ(ui->currentAccIndex, kBow);
    EXPECT_EQ(TextOf(ui->AccNameText), "Bow");
    ui->AccSelectNext();
    EXPECT_EQ(ui->currentAccIndex, kNone);
    ui->AccSelectNext();
    ui->AccSelectNext();
    EXPECT_EQ(ui->currentAccIndex, kTopHat);
    EXPECT_EQ(TextOf(ui->AccNameText), "Top hat");
    EXPECT_EQ(ui->currentItemId, "accs_tophat");
    // Changed while the menu is open. The title is built on each step, so the next step already
    // shows the new language without a restart.
    LanguageManager::mLanguage = Language::Chinese;
    ui->AccSelectNext();
    EXPECT_EQ(TextOf(ui->AccNameText), "墨镜") << "accessory titles take the accessory names, not the pet names";
    ui->SwitchToPetPanel();  // Sunglasses is locked: the buy panel instead
    EXPECT_EQ(TextOf(ui->BuyPanelTitleText), "解锁 墨镜?") << "the offer names the item as the chooser does";
    // Accessories travel much farther than pets, to -1000 instead of -10, and five frames are
    // enough for them, while the pet tests run 50 or more.
    Frames(5);
    EXPECT_NEAR(Acc(kSunglasses)->GetTransform().LocalPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(Acc(kTopHat)->GetTransform().LocalPosition().x, -1000.0f, 1e-4f);
}

// The pets tab dresses the pet with the worn wearable; the accessory chooser puts the
// accessory on show on the pet (a try-on while it is locked), and an owned one on show
// becomes the worn one. Nothing floats on the stage beside the dressed accessory.
TEST_F(MenuChooser, ThePetWearsWhatTheChooserShowsAndKeepsWhatIsOwned) {
    // With FirstTimePlay already 1 the start keeps the worn number set below. On an empty store
    // that number ends up as 0, as the fresh install test shows.
    store.SetInt(Keys::FirstTimePlay, 1);
    store.SetInt(Keys::RunCurrentWearNum, kTopHat);
    // After this call the top hat counts as owned, although the argument is false. The later step
    // that makes it the worn item depends on this.
    IAPStoreManager::SaveUnlocked("accs_tophat", false);
    StartMenu();
    // Wearables are moved, not copied: the same object hangs on Sammy's point here and on Buster's
    // further down, so one pointer serves the whole test.
    GameObject* hat = Acc(kTopHat);
    EXPECT_EQ(hat->Parent(), Pet(kSammy)->FindChildByName("HatPoint")) << "the pets tab: the worn hat";
    EXPECT_EQ(hat->GetTransform().LocalScale(), glm::vec3(1.5f));
    EXPECT_EQ(WearItems::CurrentHat.Get(), hat);
    EXPECT_EQ(ui->wearItems.Get(), Pet(kSammy)->FindChildByName("WearItems")->GetComponent<WearItems>());
    EXPECT_FALSE(Acc(kCap)->ActiveSelf()) << "only the dressed accessory is on the stage";

    ui->ShowAccessoriesPanel();
    while (ui->currentAccIndex != kCap) ui->AccSelectNext();
    GameObject* cap = Acc(kCap);
    EXPECT_EQ(cap->Parent(), Pet(kSammy)->FindChildByName("HatPoint")) << "the locked cap is tried on";
    EXPECT_TRUE(cap->ActiveInHierarchy());
    EXPECT_FALSE(hat->ActiveSelf());
    // The cap is on the pet, but the store still names the hat. If a try-on were saved, a locked
    // item would be handed to the next launch as the worn one.
    EXPECT_EQ(store.GetInt(Keys::RunCurrentWearNum, -1), kTopHat) << "a try-on is not worn";
    ui->AccSelectNext();  // the top hat again: owned, so it is worn from now on
    EXPECT_EQ(ui->currentAccIndex, kTopHat);
    EXPECT_EQ(hat->Parent(), Pet(kSammy)->FindChildByName("HatPoint"));
    EXPECT_EQ(store.GetInt(Keys::RunCurrentWearNum, -1), kTopHat);

    ui->SwitchToPetPanel();
    ui->PetSelectNext();  // the next pet gets the worn hat on its own point
    EXPECT_EQ(hat->Parent(), Pet(kBuster)->FindChildByName("HatPoint"));
    EXPECT_FALSE(cap->ActiveSelf());

    // A worn number outside the list dresses with wearable 0 and says so.
    store.SetInt(Keys::RunCurrentWearNum, 42);
    LogCapture log;
    // The worn number is read from the store again on this call, so the 42 written above is
    // noticed without a restart.
    ui->ShowAccessory();
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "worn wearable 42 is not in the accessory list"));
    // Falling back to wearable 0 also takes off the hat that was dressed until now.
    EXPECT_FALSE(hat->ActiveSelf());
}

// Each row sets both a pet and an accessory, so taking the record of the wrong chooser shows up:
// with Buster and the cap, the pet view must say 500 and the accessory view 300.
TEST_F(MenuChooser, LockOverlayAndPriceComeFromTheRecordOfWhatTheChooserShows) {
    struct Case {
        const char* what;
        int pet, acc;
        bool petView;  // the pet chooser, else the accessory chooser
        // Kept apart from the price because the two are independent: the bow is locked and shows
        // the overlay, yet has no price to write.
        bool locked;
        const char* price;  // "": the price widgets are left as they were
    };
    const Case cases[] = {
        {"default pet", kSammy, kTopHat, true, false, ""},
        {"locked pet: its own price, not the accessory's", kBuster, kTopHat, true, true, "500"},
        {"accessory of a locked pet: the accessory's price", kBuster, kCap, false, true, "300"},
        {"none", kWhiskers, kNone, false, false, ""},
        {"locked accessory without a price", kSammy, kBow, false, true, ""},
    };
    StartMenu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the widgets in a state that no priced row leaves behind: old text, coins icon off,
        // diamonds icon on. A priced row must change all three, and a row without a price must
        // change none.
        ui->PriceText->SetText("old");
        ui->PriceCoinsImage->GetGameObject().SetActive(false);
        ui->PriceDiamondsImage->GetGameObject().SetActive(true);
        // Both indices are written directly, without stepping; the Show call below has to work out
        // the lock and price from them.
        ui->currentPetIndex = c.pet;
        ui->currentAccIndex = c.acc;
        c.petView ? ui->ShowPetPanel() : ui->ShowAccessoriesPanel();
        EXPECT_EQ(Shown(ui->IAPPUnlockPanel), c.locked);
        bool priced = *c.price != 0;
        EXPECT_EQ(TextOf(ui->PriceText), priced ? c.price : "old");
        EXPECT_EQ(ui->PriceCoinsImage->GetGameObject().ActiveSelf(), priced);
        EXPECT_EQ(ui->PriceDiamondsImage->GetGameObject().ActiveSelf(), !priced);
    }
}

TEST_F(MenuChooser, TabsNeedAnUnlockedItemAndRestyleTheirCaptions) {
    StartMenu();
    ui->SwitchToPetPanel();  // a pet is shown already: nothing
    EXPECT_TRUE(ui->ChoosePetButtonOutline->Enabled());
    ui->SwitchToAccessoryPanel();
    EXPECT_TRUE(Shown(ui->AccChoosePanel));
    EXPECT_FALSE(ui->ChoosePetButtonOutline->Enabled());
    EXPECT_TRUE(ui->ChooseAccButtonOutline->Enabled());
    // The selected tab's caption is 40 and green, the other one 30 and brown, so a switch has to
    // restyle both captions.
    EXPECT_EQ(ui->ChooseAccsTitleText->FontSize(), 40);
    EXPECT_EQ(ui->ChooseAccsTitleText->GetColor().ToColor32(), (Color32{0, 166, 8, 255}));
    EXPECT_EQ(ui->ChoosePetTitleText->FontSize(), 30);
    EXPECT_EQ(ui->ChoosePetTitleText->GetColor().ToColor32(), (Color32{166, 83, 0, 255}));
    ui->SwitchToPetPanel();  // "none" is unlocked
    EXPECT_TRUE(Shown(ui->PetChoosePanel));
    EXPECT_TRUE(ui->ChoosePetButtonOutline->Enabled());

    ui->PetSelectNext();  // Buster, locked
    // A locked pet blocks leaving its tab. The buy panel opens in place of the accessory chooser,
    // and the offer names the pet that is in the way.
    ui->SwitchToAccessoryPanel();
    EXPECT_FALSE(Shown(ui->AccChoosePanel));
    EXPECT_TRUE(Shown(ui->BuyPanel));
    EXPECT_EQ(TextOf(ui->BuyPanelTitleText), "Unlock Buster?");
    EXPECT_TRUE(Shown(ui->BuyButtonPetsAccs));
    EXPECT_FALSE(Shown(ui->BuyButtonPlaces));
    EXPECT_FALSE(Pet(kBuster)->ActiveSelf()) << "the stage is hidden behind the buy panel";
    LanguageManager::mLanguage = Language::Chinese;
    // Buster is the locked item both times, but the buy button follows the tab that was asked for:
    // the places tab swaps in the places button, and the title is rebuilt in the new language.
    ui->SwitchToPlacesPanel();
    EXPECT_EQ(TextOf(ui->BuyPanelTitleText), "解锁 巴斯特?");
    EXPECT_TRUE(Shown(ui->BuyButtonPlaces));
    EXPECT_FALSE(Shown(ui->BuyButtonPetsAccs));
}

TEST_F(MenuChooser, StatsBarsRestartFromZeroForEachPetAndFillToItsAbilities) {
    StartMenu();
    ui->PetSelectPrev();  // Whiskers: 80 / 130 / 110
    Frames(25);           // halfway through the fill
    // Checked as a range, since the exact value depends on the shape of the fill. Whiskers' first
    // ability is 80, so the bar is heading for 80 / 100 = 0.8.
    float half = ui->HitProgressRadial->FillAmount();
    EXPECT_GT(half, 0.0f);
    EXPECT_LT(half, 0.8f);
    ui->PetSelectNext();  // Sammy: the bars start again from 0
    Frame();
    // Sammy follows Whiskers by wrapping from index 2 to 0. If the old fill were still running,
    // the bar would show a value above 0 after this frame.
    EXPECT_EQ(ui->HitProgressRadial->FillAmount(), 0.0f) << "the earlier fill does not go on";
    ui->PetSelectNext();  // Buster: 120 / 90 / 100
    Frames(60);
    // Buster's 120 would give 1.2 and is cut to 1, while 90 gives 0.9 and 100 gives exactly 1.
    EXPECT_NEAR(ui->HitProgressRadial->FillAmount(), 1.0f, 1e-4f) << "a fill is at most full";
    EXPECT_NEAR(ui->JumpProgressRadial->FillAmount(), 0.9f, 1e-4f);
    EXPECT_NEAR(ui->RunProgressRadial->FillAmount(), 1.0f, 1e-4f);
}

TEST_F(MenuChooser, QualityButtonsStoreTheChoiceAndGreyTheOtherCaption) {
    StartMenu();
    EXPECT_EQ(ui->HDQualityText->GetColor(), Color::White) << "high quality on a fresh install";
    EXPECT_EQ(ui->SDQualityText->GetColor(), Color::Grey);
    ui->SetSDQuality();
    // The fallback 7 is neither of the two stored values, so a missing key cannot pass for a
    // choice of 0 or 1.
    EXPECT_EQ(store.GetInt(Keys::HDQualityPref, 7), 0);
    EXPECT_EQ(ui->HDQualityText->GetColor(), Color::Grey);
    EXPECT_EQ(ui->SDQualityText->GetColor(), Color::White);
    ui->SetHDQuality();
    EXPECT_EQ(store.GetInt(Keys::HDQualityPref, 7), 1);
    EXPECT_EQ(ui->HDQualityText->GetColor(), Color::White);
}

}  // namespace
}  // namespace tw::game::test
