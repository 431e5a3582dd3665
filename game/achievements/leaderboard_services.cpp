/*
 * Tracks which achievements the player has earned and draws them as a ticked list. The constructor
 * fills the lookup maps from the catalogue, then Awake publishes the component as Instance and
 * rebuilds the completed list from saved state. A firing passes from AchievementHandler through
 * HandleAchievement, which stores it, to ReportAchievement, which adds it to the list and asks the
 * current place for a pop-up. Callers pass bare names, while the saved flags, the map keys and the
 * completed list use the prefixed key.
 */
#include "game/achievements/leaderboard_services.h"
#include "game/state/language_choice.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/game_service.h"
#include "engine/ui/graphic.h"
#include "game/state/place_controller.h"
#include "game/state/saved_state.h"

namespace tw::game {

Ref<LeaderboardServices> LeaderboardServices::Instance;
std::string LeaderboardServices::AnimalUnlockPrefPrefix = "animal_unlocked_";

TW_REGISTER(LeaderboardServices) {
    t.Static("Instance", &LeaderboardServices::Instance);
    t.Static("AnimalUnlockPrefPrefix", &LeaderboardServices::AnimalUnlockPrefPrefix);
    t.State("AchievementsMap", &LeaderboardServices::AchievementsMap);
    t.State("AchievementsNameMap", &LeaderboardServices::AchievementsNameMap);
    t.State("AchievementsNameMap_CN", &LeaderboardServices::AchievementsNameMap_CN);
    t.State("LeaderboardMap", &LeaderboardServices::LeaderboardMap);
    t.State("CompletedAchivements", &LeaderboardServices::CompletedAchivements);
    t.State("AchivementCount", &LeaderboardServices::AchivementCount);
    t.State("AnimalAchivementNumber", &LeaderboardServices::AnimalAchivementNumber);
    t.Op("HandleAchievement", &LeaderboardServices::HandleAchievement);
    t.Op("ReportAchievement", &LeaderboardServices::ReportAchievement);
    t.Op("UnlockAnimalHeadAchievement", &LeaderboardServices::UnlockAnimalHeadAchievement);
    t.Op("SavePogrelScore", &LeaderboardServices::SavePogrelScore);
    t.Op("SaveTarvikScore", &LeaderboardServices::SaveTarvikScore);
    t.Op("ShowJumpDogLeaderboard", &LeaderboardServices::ShowJumpDogLeaderboard);
    t.Op("ShowTarvikLeaderboard", &LeaderboardServices::ShowTarvikLeaderboard);
    t.Op("CheckShowLeaderboards", &LeaderboardServices::CheckShowLeaderboards);
}

TW_REGISTER(AchievementHandler) {
    t.Field("AchivementName", &AchievementHandler::AchivementName);
    t.Field("AchievementGroup", &AchievementHandler::AchievementGroup);
    t.Op("HandleAchivement", &AchievementHandler::HandleAchivement);
    t.Op("AddDiamond", &AchievementHandler::AddDiamond);
}

TW_REGISTER(Leaderboard) { t.Op("SaveScore", &Leaderboard::SaveScore); }

TW_REGISTER(AchievementsMenu) {
    t.Field("AchievementsPanel", &AchievementsMenu::AchievementsPanel);
    t.Field("AchievementItemPrefab", &AchievementsMenu::AchievementItemPrefab);
    t.Field("AchievementsScrollContent", &AchievementsMenu::AchievementsScrollContent);
    t.Op("ShowAchievements", &AchievementsMenu::ShowAchievements);
    t.Op("HideAchievements", &AchievementsMenu::HideAchievements);
}

namespace {
// The bool exists only so that its initialiser runs during static initialisation and registers the
// reset handler; its value is not read here.
const bool kReset = [] {
    World::AddResetHandler([] { LeaderboardServices::ResetStatics(); });
    return true;
}();

// The lambda takes unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Names must be lower case, since lookups lower their input first. The number becomes part of the
// saved achievement key, so renumbering an animal would tie it to another animal's stored flag.
const std::vector<std::pair<std::string, int>>& AnimalNumbers() {
    static const std::vector<std::pair<std::string, int>> kAnimals = {
        {"cat", 1},    {"cow", 2},     {"dog", 3},    {"duck", 4},   {"eagle", 5},    {"elephant", 6},
        {"fox", 7},    {"giraffe", 8}, {"hippo", 9},  {"horse", 10}, {"leopard", 11}, {"monkey", 12},
        {"mouse", 13}, {"panda", 14},  {"tiger", 15}, {"whale", 16}, {"shark", 17},   {"wolf", 18},
    };
    return kAnimals;
}
}  // namespace

// The prefix is a writable static that is also registered by name, so a changed value would
// outlive a reset unless restored here. Keep the literal equal to the one in the definition above.
void LeaderboardServices::ResetStatics() {
    Instance.Reset();
    AnimalUnlockPrefPrefix = "animal_unlocked_";
}

// Names are reached in two hops, key to id and id to name, so an id shared by two rows would keep
// only the later row's names.
LeaderboardServices::LeaderboardServices() {
    for (const AchievementEntry& e : AchievementCatalogue::Entries()) {
        AchievementsMap[e.key] = e.id;
        AchievementsNameMap[e.id] = e.english;
        AchievementsNameMap_CN[e.id] = e.chinese;
    }
    for (const auto& [key, id] : AchievementCatalogue::Leaderboards()) LeaderboardMap[key] = id;
    for (const auto& [animal, n] : AnimalNumbers()) AnimalAchivementNumber[animal] = n;
}

void LeaderboardServices::Awake() {
    // The latest catalogue to wake replaces any earlier one.
    Instance = Ref<LeaderboardServices>(this);
    CompletedAchivements.clear();
    // Catalogue keys already carry the prefix, so they match what HandleAchievement stores.
    for (const AchievementEntry& e : AchievementCatalogue::Entries())
        if (SavedState::GetBool(e.key)) CompletedAchivements.push_back(e.key);
}

void LeaderboardServices::OnDestroy() {
    // If a newer catalogue has already taken over Instance, the old one going away must not clear
    // it.
    if (Instance.Get() == this) Instance.Reset();
}

void LeaderboardServices::HandleAchievement(const std::string& achievementName) {
    SavedState::SetBool(AchievementCatalogue::Prefix + achievementName, true);
    // This is a substring test, so any name containing this text is counted under its own full
    // name. The first firing inserts 1 and returns, the second makes it 2, and the tenth makes it
    // 10 and falls through to the report; from the eleventh on it returns again. The counts live
    // in this component and are not saved.
    if (achievementName.find("KnockOver10") != std::string::npos) {
        auto it = AchivementCount.find(achievementName);
        if (it == AchivementCount.end()) {
            AchivementCount[achievementName] = 1;
            return;
        }
        if (++it->second != 10) return;
    }
    ReportAchievement(achievementName);
}

// The completed list doubles as the guard against repeats. Since Awake preloads it, a key restored
// from saved state gives no second pop-up. Without a current place the key is still listed, just
// without a pop-up.
void LeaderboardServices::ReportAchievement(const std::string& achievementName) {
    const std::string key = AchievementCatalogue::Prefix + achievementName;
    if (std::find(CompletedAchivements.begin(), CompletedAchivements.end(), key) != CompletedAchivements.end()) return;
    CompletedAchivements.push_back(key);
    if (PlaceController* place = PlaceController::Current()) place->ShowMissionCompletePopup(achievementName);
}

// For "Elephant" the lowered name finds 6, so "achievementCollectedAnimal6" is handled and
// "animal_unlocked_elephant" is stored as true. A name outside the table returns before anything
// is saved.
void LeaderboardServices::UnlockAnimalHeadAchievement(const std::string& animalname) {
    Log::Info("animalname " + animalname);
    const std::string lower = Lower(animalname);
    auto it = AnimalAchivementNumber.find(lower);
    if (it == AnimalAchivementNumber.end()) {
        Log::Info("animalAchievementNum none: " + animalname + " is no collectible animal");
        return;
    }
    Log::Info("animalAchievementNum " + std::to_string(it->second));
    HandleAchievement("achievementCollectedAnimal" + std::to_string(it->second));
    SavedState::SetBool(AnimalUnlockPrefPrefix + lower, true);
}

// Expects the prefixed key. It uses find rather than operator[] because the method is const and a
// miss must not insert an entry.
std::string LeaderboardServices::EnglishName(const std::string& key) const {
    auto id = AchievementsMap.find(key);
    if (id == AchievementsMap.end()) return "";
    auto n = AchievementsNameMap.find(id->second);
    return n == AchievementsNameMap.end() ? "" : n->second;
}

// Takes the same two hops as EnglishName, ending in the Chinese map.
std::string LeaderboardServices::ChineseName(const std::string& key) const {
    auto id = AchievementsMap.find(key);
    if (id == AchievementsMap.end()) return "";
    auto n = AchievementsNameMap_CN.find(id->second);
    return n == AchievementsNameMap_CN.end() ? "" : n->second;
}

// The score hooks stay silent: no platform service is wired to places or mini-games.
void LeaderboardServices::SaveScore(const std::string&, bool) {}
void LeaderboardServices::SavePogrelScore(int) {}
void LeaderboardServices::SaveTarvikScore(int) {}
void LeaderboardServices::ShowJumpDogLeaderboard() {}
void LeaderboardServices::ShowTarvikLeaderboard() {}
void LeaderboardServices::CheckShowLeaderboards() {}
void LeaderboardServices::submitScoreSucceeded(const std::string&) {}
void LeaderboardServices::submitScoreFailed(const std::string&, const std::string&) {}

// The group is counted on every call, even when the name is empty or the achievement was completed
// long ago.
void AchievementHandler::HandleAchivement() {
    Log::Info("HandleAchivement");
    if (!AchivementName.empty()) {
        Log::Info(AchivementName);
        if (LeaderboardServices* s = LeaderboardServices::Instance.Get()) s->HandleAchievement(AchivementName);
    }
    if (PlaceController* place = PlaceController::Current()) place->CountAchievementGroup(AchievementGroup);
}

// The panel opens before the other arguments are checked, so a missing content or template still
// shows the panel, with its rows untouched.
void ShowAchievementList(GameObject* panel, GameObject* content, const GameObject* itemPrefab) {
    if (panel) panel->SetActive(true);
    if (!content || !itemPrefab) return;
    for (auto& child : content->Children()) Destroy(child.get());
    LeaderboardServices* services = LeaderboardServices::Instance.Get();
    for (const AchievementEntry& e : AchievementCatalogue::Entries()) {
        GameObject* item = Instantiate(*itemPrefab, &content->GetTransform());
        if (!item) return;
        item->GetTransform().SetLocalScale(glm::vec3(1.0f));
        GameObject* title = item->FindChildByName("Title");
        Text* text = title ? title->GetComponent<Text>() : nullptr;
        // Rows built so far, including this one, stay in the content when the loop stops here.
        if (!text) return;
        text->SetText(PickLanguage(e.chinese, e.english));
        // Without a catalogue instance the rows are still listed, but none is ticked.
        const bool done = services &&
                          std::find(services->CompletedAchivements.begin(), services->CompletedAchivements.end(),
                                    e.key) != services->CompletedAchivements.end();
        // The tick is only ever switched on, so the template must have its image disabled for
        // unfinished rows to look unfinished.
        if (done) {
            GameObject* tick = item->FindChildByName("TickImage");
            Image* image = tick ? tick->GetComponent<Image>() : nullptr;
            if (!image) return;
            image->SetEnabled(true);
        }
    }
}

void AchievementsMenu::ShowAchievements() {
    ShowAchievementList(AchievementsPanel.Get(), AchievementsScrollContent.Get(), AchievementItemPrefab.Get());
}

// The rows stay under the hidden panel until the next ShowAchievements clears and rebuilds them.
void AchievementsMenu::HideAchievements() {
    if (GameObject* p = AchievementsPanel.Get()) p->SetActive(false);
}

}  // namespace tw::game
