// Achievements and leaderboards: the catalogue of every achievement key with its
// service id and English and Chinese names, the ten leaderboard keys, completion stored
// for good under the "zelmo_" keys, the handlers that places fire, and the menu's list
// with ticks. Nothing is sent to a real service: the score and board hooks go to the
// engine's offline game service or do nothing.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace tw::game {

// One row of the achievement catalogue.
struct AchievementEntry {
    const char* key;  // "zelmo_" + achievement name
    const char* id;   // service id
    const char* english;
    const char* chinese;
};

namespace AchievementCatalogue {
inline constexpr const char* Prefix = "zelmo_";
// The 132 achievements in catalogue order (the menu list's order).
const std::vector<AchievementEntry>& Entries();
// The ten leaderboard keys with their service ids, in declaration order.
const std::vector<std::pair<std::string, std::string>>& Leaderboards();
// The catalogue row of a key (prefix included); nullptr when it is no catalogue key.
const AchievementEntry* Find(const std::string& key);
}  // namespace AchievementCatalogue

// The catalogue and its reporting; one per scene that needs it (menu and places).
// State (inspectable): "AchievementsMap", "AchievementsNameMap", "AchievementsNameMap_CN",
// "LeaderboardMap", "CompletedAchivements", "AchivementCount", "AnimalAchivementNumber".
// Statics: "Instance", "AnimalUnlockPrefPrefix".
class LeaderboardServices : public Behaviour {
    TW_TYPE(LeaderboardServices, Behaviour)
public:
    static Ref<LeaderboardServices> Instance;   // the last catalogue created
    static std::string AnimalUnlockPrefPrefix;  // "animal_unlocked_"

    std::map<std::string, std::string> AchievementsMap;         // key -> service id
    std::map<std::string, std::string> AchievementsNameMap;     // id -> English name
    std::map<std::string, std::string> AchievementsNameMap_CN;  // id -> Chinese name
    std::map<std::string, std::string> LeaderboardMap;          // leaderboard key -> id
    std::vector<std::string> CompletedAchivements;              // keys, prefix included
    std::map<std::string, int> AchivementCount;                 // firings of counted achievements
    std::map<std::string, int> AnimalAchivementNumber;          // collectible animal -> number

    // The maps are filled on construction, so readers never see them empty because of
    // start order; Awake becomes Instance and reads the stored completions.
    LeaderboardServices();
    void Awake() override;
    void OnDestroy() override;

    // Stores "zelmo_" + name as done; counted names ("KnockOver10") report at the tenth firing.
    void HandleAchievement(const std::string& achievementName);
    // Adds the key to the completed list and shows the level's pop-up, once per key.
    void ReportAchievement(const std::string& achievementName);
    // Reports the collected-animal achievement of a head by its number and stores it.
    void UnlockAnimalHeadAchievement(const std::string& animalname);

    // English / Chinese display name of a key; "" when it is not a catalogue key.
    std::string EnglishName(const std::string& key) const;
    std::string ChineseName(const std::string& key) const;

    // Hooks of the platform game service; nothing is sent.
    void SaveScore(const std::string& sceneName, bool isTimeTrial);
    void SavePogrelScore(int score);
    void SaveTarvikScore(int score);
    void ShowJumpDogLeaderboard();
    void ShowTarvikLeaderboard();
    void CheckShowLeaderboards();
    void submitScoreSucceeded(const std::string& leaderboardId);
    void submitScoreFailed(const std::string& leaderboardId, const std::string& error);

    static void ResetStatics();
};

// On an object or character of a place: fires its achievement and counts it for the
// place. Settings: "AchivementName" (name without "zelmo_", may be empty),
// "AchievementGroup" (may be empty; shared with the object's score record).
class AchievementHandler : public Behaviour {
    TW_TYPE(AchievementHandler, Behaviour)
public:
    std::string AchivementName;
    std::string AchievementGroup;
    void HandleAchivement();
    void AddDiamond() {}
};

// The leaderboard component of a place; both operations do nothing.
class Leaderboard : public Behaviour {
    TW_TYPE(Leaderboard, Behaviour)
public:
    void SaveScore() {}
};

// Fills a scroll content with one copy of the item template per catalogue key: its
// descendant "Title" gets the English name, and its descendant "TickImage" has its
// image enabled when the key is completed. Shows the panel first and clears the content.
// A missing piece stops the list where it is.
void ShowAchievementList(GameObject* panel, GameObject* content, const GameObject* itemPrefab);

// The menu's achievement list control. Settings: "AchievementsPanel",
// "AchievementItemPrefab", "AchievementsScrollContent"; operation "ShowAchievements".
class AchievementsMenu : public Behaviour {
    TW_TYPE(AchievementsMenu, Behaviour)
public:
    Ref<GameObject> AchievementsPanel, AchievementItemPrefab, AchievementsScrollContent;
    void ShowAchievements();
    // Closes the list (its close button).
    void HideAchievements();
};

}  // namespace tw::game
