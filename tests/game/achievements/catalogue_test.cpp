// Achievement catalogue: keys and names in both languages, firing and storing,
// counted achievements, animal heads, the handler without a place, the menu list.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "game/achievements/leaderboard_services.h"
#include "game/state/saved_state.h"

namespace tw::game {
namespace {

// Each test starts from an emptied world and cleared preferences, so an achievement stored by one
// test cannot show up in the next. Create() adds the services component and runs a frame. It is
// kept out of SetUp so that a test can first write the stored flags the component reads when it
// comes up. Achievements are fired by a name without prefix, while the stored flag, the catalogue
// key and the CompletedAchivements entry carry "zelmo_" in front. The tests follow a name from
// firing to storage, to the completed list and to the menu.
class CatalogueTest : public ::testing::Test {
protected:
    LeaderboardServices* services = nullptr;
    void SetUp() override {
        World::Reset();
        Prefs::DeleteAll();
    }
    void TearDown() override { World::Reset(); }
    // Stored flags that a test wants loaded must be written before this call.
    void Create() {
        services = GameObject::Create("Catalogue")->AddComponent<LeaderboardServices>();
        World::Get().RunFrame(0.02);
    }
};

TEST_F(CatalogueTest, EveryKeyHasADistinctIdAndBothNames) {
    Create();
    const auto& entries = AchievementCatalogue::Entries();
    // Fatal, because front() and back() further down are undefined on an empty list.
    ASSERT_EQ(entries.size(), 132u);
    EXPECT_EQ(services->AchievementsMap.size(), 132u);
    std::set<std::string> ids;
    for (const AchievementEntry& e : entries) {
        // rfind with start position 0 can match only at the beginning, so a result of 0 means the
        // key has the prefix.
        EXPECT_EQ(std::string(e.key).rfind("zelmo_", 0), 0u) << e.key;
        ids.insert(e.id);
        EXPECT_FALSE(std::string(e.english).empty()) << e.key;
        EXPECT_FALSE(std::string(e.chinese).empty()) << e.key;
    }
    // The set drops duplicates, so two entries sharing an id would leave fewer than 132.
    EXPECT_EQ(ids.size(), 132u);
    EXPECT_EQ(services->LeaderboardMap.size(), 10u);
    EXPECT_EQ(services->LeaderboardMap.count("zelmo_leaderboardPlayground_time_trial"), 1u);
    EXPECT_EQ(std::string(entries.front().key), "zelmo_achievementAnnoyBoy");
    EXPECT_EQ(std::string(entries.back().key), "zelmo_achievementTrollyRide");
}

TEST_F(CatalogueTest, NamesInEnglishAndChinese) {
    Create();
    struct Case {
        const char* key;
        const char* english;
        const char* chinese;
    } cases[] = {
        {"zelmo_achievementFindTheMouse", "Find the Mouse", "找到老鼠"},
        {"zelmo_achievementWhatsNew", "What's New ? ", "最新消息？ "},
        {"zelmo_achivementTeaTime", "Tea Time!", "下午茶时间"},
        {"zelmo_radioOnBeach", "Rock n roll!", "摇滚!"},
        {"zelmo_achievementCollectedAnimal16", "Whale Friend", "鲸鱼的朋友"},
        {"zelmo_achievementGoOutside", "", ""},
    };
    for (const Case& c : cases) {
        // The comparison is exact: the trailing space in "What's New ? " has to be there.
        EXPECT_EQ(services->EnglishName(c.key), c.english) << c.key;
        EXPECT_EQ(services->ChineseName(c.key), c.chinese) << c.key;
    }
}

TEST_F(CatalogueTest, FiringStoresOnceAndReportsOnce) {
    Create();
    services->HandleAchievement("achievementBreakTheTv");
    services->HandleAchievement("achievementBreakTheTv");
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementBreakTheTv"));
    // Counted rather than searched for, since a second entry from the repeated firing is what this
    // guards against.
    EXPECT_EQ(std::count(services->CompletedAchivements.begin(), services->CompletedAchivements.end(),
                         "zelmo_achievementBreakTheTv"),
              1);
    // A name outside the catalogue is stored and otherwise ignored.
    services->HandleAchievement("achievementGoOutside");
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementGoOutside"));
}

TEST_F(CatalogueTest, CountedAchievementsReportAtTheTenthFiring) {
    Create();
    // Nine firings, one short of the tenth, so the flag and the completed list can be seen to
    // differ: the flag is already set while the list is still empty.
    for (int i = 0; i < 9; ++i) services->HandleAchievement("achievementKnockOver10Pumpkins");
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementKnockOver10Pumpkins")) << "stored at the first firing";
    EXPECT_TRUE(services->CompletedAchivements.empty());
    services->HandleAchievement("achievementKnockOver10Pumpkins");
    EXPECT_EQ(services->CompletedAchivements, std::vector<std::string>{"zelmo_achievementKnockOver10Pumpkins"});
    // The counter is keyed by the name as fired, without the prefix that the completed list uses.
    EXPECT_EQ(services->AchivementCount["achievementKnockOver10Pumpkins"], 10);
}

TEST_F(CatalogueTest, StoredCompletionsAreLoadedWhenCreated) {
    // Stored in the reverse of catalogue order, so a list built in storing order would fail the
    // comparison below.
    SavedState::SetBool("zelmo_achievementTakeANap", true);
    SavedState::SetBool("zelmo_achievementAnnoyBoy", true);
    Create();
    EXPECT_EQ(services->CompletedAchivements,
              (std::vector<std::string>{"zelmo_achievementAnnoyBoy", "zelmo_achievementTakeANap"}))
        << "catalogue order";
    EXPECT_EQ(LeaderboardServices::Instance.Get(), services);
}

TEST_F(CatalogueTest, AnimalHeadsFireTheirNumberedAchievement) {
    Create();
    LogCapture log;
    // The name is lower-cased for the stored key, "Tiger" giving animal_unlocked_tiger, and its
    // number 15 picks the achievement.
    services->UnlockAnimalHeadAchievement("Tiger");
    EXPECT_TRUE(SavedState::GetBool("animal_unlocked_tiger"));
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementCollectedAnimal15"));
    services->UnlockAnimalHeadAchievement("Dragon");
    // HasKey also catches a key written with the value false, which GetBool could not tell from no
    // key.
    EXPECT_FALSE(Prefs::HasKey("animal_unlocked_dragon"));
    EXPECT_TRUE(log.Contains("Dragon is no collectible animal"));
}

TEST_F(CatalogueTest, HandlerWithoutAPlaceStillStoresItsAchievement) {
    Create();
    GameObject* tv = GameObject::Create("TV");
    auto* h = tv->AddComponent<AchievementHandler>();
    h->AchivementName = "achievementBreakTheTv";
    h->HandleAchivement();
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementBreakTheTv"));
    // AchivementName is left unset here. The capture starts only after the first handler has run,
    // so the logged line must come from this one.
    auto* empty = tv->AddComponent<AchievementHandler>();
    LogCapture log;
    empty->HandleAchivement();
    EXPECT_TRUE(log.Contains("HandleAchivement"));
}

TEST_F(CatalogueTest, MenuListShowsEveryKeyInEnglishWithTicks) {
    SavedState::SetBool("zelmo_achievementAnnoyGirl", true);
    Create();
    GameObject* panel = GameObject::Create("AchievementsPanel");
    panel->SetActive(false);
    GameObject* content = GameObject::Create("Content");
    // A child from an earlier fill. If it survived, the content would hold 133 children instead of
    // 132.
    GameObject::Create("Leftover", &content->GetTransform());
    GameObject* prefab = GameObject::Create("AchievementItem");
    GameObject::Create("Title", &prefab->GetTransform())->AddComponent<Text>();
    // The template's tick is off, so a tick seen in the list was switched on by the menu.
    GameObject::Create("TickImage", &prefab->GetTransform())->AddComponent<Image>()->SetEnabled(false);
    auto* menu = GameObject::Create("Menu")->AddComponent<AchievementsMenu>();
    menu->AchievementsPanel = panel;
    menu->AchievementsScrollContent = content;
    menu->AchievementItemPrefab = prefab;
    menu->ShowAchievements();
    World::Get().RunFrame(0.02);
    EXPECT_TRUE(panel->ActiveSelf());
    // Fatal, because the lambdas below index the children directly.
    ASSERT_EQ(content->Children().size(), 132u);
    auto title = [&](size_t i) {
        return content->Children()[i]->FindChildByName("Title")->GetComponent<Text>()->GetText();
    };
    auto ticked = [&](size_t i) {
        return content->Children()[i]->FindChildByName("TickImage")->GetComponent<Image>()->Enabled();
    };
    // Children follow catalogue order: index 0 is the unstored Annoy Boy, index 1 the stored
    // achievementAnnoyGirl, whose English name is "Hassle Girl".
    EXPECT_EQ(title(0), "Annoy Boy");
    EXPECT_EQ(title(1), "Hassle Girl");
    EXPECT_FALSE(ticked(0));
    EXPECT_TRUE(ticked(1));
}

TEST_F(CatalogueTest, MenuListStopsQuietlyWhenTheTemplateLacksATitle) {
    Create();
    GameObject* content = GameObject::Create("Content");
    GameObject* prefab = GameObject::Create("BrokenItem");
    // The panel may be null, and the template has neither a Title nor a TickImage child.
    ShowAchievementList(nullptr, content, prefab);
    World::Get().RunFrame(0.02);
    EXPECT_EQ(content->Children().size(), 1u) << "the first copy is made, then the list stops";
}

}  // namespace
}  // namespace tw::game
