// Saved state: the keys the game keeps in the preference store, and the two encodings
// layered on it (booleans as integers, string arrays as one text). Every other part of
// the game reads and writes its keys through here, so the key list lives in one place.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tw::game {

// Preference keys. Keys built from a prefix take the id, index or name appended
// without a separator ("RunItemSkin" + "0").
namespace Keys {
inline constexpr const char* FirstTimePlay = "FirstTimePlay";
inline constexpr const char* RunItemSkin = "RunItemSkin";  // + id: 0 not owned, 1 owned, 2 worn
inline constexpr const char* RunCurrentSkinNum = "RunCurrentSkinNum";
inline constexpr const char* RunItemWear = "RunItemWear";  // + id
inline constexpr const char* RunCurrentWearNum = "RunCurrentWearNum";
inline constexpr const char* Coins = "New_CoinsPrefsKey";
inline constexpr const char* Diamonds = "New_DiamondsPrefsKey";
inline constexpr const char* InitialFreeCoinsGiven = "New_initialFreeCoinsGivenKey";
inline constexpr const char* ItemsPurchased = "ItemsPurchasedPrefs";
inline constexpr const char* RateRewarded = "RateRewarded";
inline constexpr const char* Brawns = "Brawns";
inline constexpr const char* BrawnsTime = "BrawnsTime";
inline constexpr const char* ForestLevels = "ForestLevels";
inline constexpr const char* PetName = "PetName";
inline constexpr const char* CurrentAccessory = "CurrentAccessory";
inline constexpr const char* MultiplayerName = "MultiplayerName";
inline constexpr const char* HDQualityPref = "HDQualityPref";      // boolean, absent = true
inline constexpr const char* Tutorial = "Tutorial";                // boolean, absent = false
inline constexpr const char* SoundOnPref = "SoundOnPref";          // boolean, absent = true
inline constexpr const char* Missions = "Missions_";               // + n
inline constexpr const char* LevelProgress = "level_progress_";    // + scene name
inline constexpr const char* Achievement = "zelmo_";               // + catalogue name
inline constexpr const char* AnimalUnlocked = "animal_unlocked_";  // + animal name
inline constexpr const char* RatedVersionChecked = "UniRateRatedVersionChecked";
inline constexpr const char* FirstForestValue = "FirstForestValue";
inline constexpr const char* FirstGameTips = "FirstGameTips";
inline constexpr const char* HolidayGiftTimes = "HolidayGiftTimes";
inline constexpr const char* GirdBox = "GirdBox";  // + id
inline constexpr const char* CheckDayCount = "checkDayCount";
inline constexpr const char* CheckDay = "checkDay";
inline constexpr const char* CheckInRecord = "CheckInRecord";  // + n
inline constexpr const char* LastSavedTime = "LASTSAVEDTIME";
inline constexpr const char* TimerReward = "TIMER_REWARD";
inline constexpr const char* PlayerCoins = "PLAYER_COINS";  // absent = 1000
inline constexpr const char* CatItemSkin = "CatItemSkin";   // + id
inline constexpr const char* CurrentCatSkinNum = "CurrentCatSkinNum";
inline constexpr const char* PanGuItemSkin = "PanGuItemSkin";  // + id
inline constexpr const char* CurrentPanGuSkinNum = "CurrentPanGuSkinNum";
inline constexpr const char* FogPersonItemSkin = "FogPerSonItemSkin";  // + id
inline constexpr const char* CurrentFogPersonSkinNum = "CurrentFogPersonSkinNum";
inline constexpr const char* ForestShootGun = "ForestShootGun";                       // + id
inline constexpr const char* HousePurchaseItemCurrent = "HousePurchaseItemCurrent_";  // + slot name
inline constexpr const char* GameMusicValue = "GameMusicValue";
inline constexpr const char* GameSoundValue = "GameSoundValue";
inline constexpr const char* PrivacyAgreed = "Agree to the privacy policy";  // "Agreed"
inline constexpr const char* BestScore = "bestScore";
inline constexpr const char* LastScore = "lastScore";
inline constexpr const char* AvailableGem = "availableGem";
inline constexpr const char* Mute = "Mute";
inline constexpr const char* Score = "Score";
}  // namespace Keys

namespace SavedState {

// Booleans are integers: true is stored as 1, false as 0; a read is true exactly when
// the stored integer is 1 (any other integer reads false), absent reads as `def`.
bool GetBool(std::string_view key, bool def = false);
// Always succeeds on the preference store; reports success like the other writes.
bool SetBool(std::string_view key, bool value);

// String arrays: Base64 of a header (byte 0 = 3, then one byte per element with its
// length in UTF-16 code units), "|", then the elements concatenated:
// ["pet_sammy", "place_beach"] is "AwkL|pet_sammyplace_beach"; [] is "Aw==|".
// Reading an absent key gives []. A damaged text gives [] with one log line:
// "Corrupt preference file for <key>" (bar at position 0..3, text before the bar that
// is not Base64 or decodes to nothing, a piece running past the end or splitting a
// character) or "<key> is not a string array" (wrong type tag).
std::vector<std::string> GetStringArray(std::string_view key);
// Refuses (logs "Strings cannot be longer than 255 characters when setting <key>",
// writes nothing, returns false) when an element is 256 UTF-16 code units or longer.
bool SetStringArray(std::string_view key, const std::vector<std::string>& values);

// The text a string array is stored as, and its reader (tests, fuzzing). Decode logs
// under `key` like GetStringArray and returns false for a damaged text.
std::string EncodeStringArray(const std::vector<std::string>& values);
bool DecodeStringArray(std::string_view text, std::string_view key, std::vector<std::string>& out);

// First run of the menu: when "FirstTimePlay" is not 1, write skin 0 worn, current skin
// 0, wearable 0 worn, current wearable 0, wearable 6 owned and "FirstTimePlay" = 1, in
// that order. Returns whether it wrote them.
bool WriteFirstRunDefaults();

}  // namespace SavedState
}  // namespace tw::game
