// The place table: one row per place or mode scene with everything the game knows about
// it (names, unlock chain, mission slot row, level-list position, map signs, per-place
// switches). Rows come from places.json at the root of every asset folder; a folder
// searched earlier (--assets DIR) adds rows and overrides the fields it names of a row
// of the same scene. Read lazily, once per search path; a bad row is logged with its
// file and JSON path and left out, a bad file adds nothing.
//
// Index: PlaceInfo (a row) · PlaceTable (all rows) · Places::ReadTable (the parser) ·
//        Places lookups (scene, display name, sign) · derived lists (level list, unlock
//        order, level dictionary) · Places::Check (the scene checker's rules).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tw::game {

// What kind of scene a row is. Only places stand in the unlock order and in the level
// dictionary; the other kinds are the menu and the modes it opens.
enum class PlaceKind { Place, Tutorial, Seasonal, MiniGame, Mode, Menu };

struct PlaceInfo {
    std::string scene;             // scene name, the row's key ("Game")
    std::string english, chinese;  // display names ("House", "房子")
    PlaceKind kind = PlaceKind::Place;
    std::string unlockId;            // wallet id a win elsewhere saves ("place_house"); "" none
    std::string unlocks;             // English name of the place a win here unlocks; "" none
    std::string progressKey;         // preference key of the best progress; "" none
    std::vector<int> slots;          // handler indices of the five mission slots; empty: default row
    int listOrder = -1;              // position in the level list (Game::LevelOrder); -1: not listed
    std::vector<std::string> signs;  // map signs and buttons that choose this place
    bool finished = false;           // content complete: the checker holds the slot row to the handlers
    bool keepShadows = false;        // the level controller leaves the lights' shadows on
    bool unlitAccessory = false;     // the worn accessory goes to the "NoLight" layer
    bool redirect = false;           // passes the player on: keeps the time scale, tutorial not marked seen
    float ceiling = 0.0f;            // indoors: world height of the rooms' ceilings (m); 0 outdoors
    std::string idleClip;            // the idle clip AnimSpeed varies; "" for the default
    std::string source;              // "<file>: /places/<n>" of the row (the last one that changed it)
};

struct PlaceTable {
    std::vector<PlaceInfo> rows;    // in file order; rows added by earlier folders come last
    std::vector<int> defaultSlots;  // the slot row of places without one; empty when no file gives it
};

// Mission slots of a place; without any "defaultSlots" the default row is the first
// five handlers (0..4).
inline constexpr int kMissionSlots = 5;

namespace Places {

// ---- the parser -------------------------------------------------------------------------
// Reads one places.json and merges it into `table`: a row for a new scene is added, a row
// for a scene already there replaces the fields it names. Problems go to `errors` as
// "<file>: <json path>: <what>"; a bad row is skipped whole, the others still count.
// False when the file itself is unusable (not JSON, no "places" array).
bool ReadTable(std::string_view text, const std::string& fileName, PlaceTable& table, std::vector<std::string>& errors);

// ---- the game's table (lazily read along the asset search path) -------------------------
// Read at the first lookup and again whenever the search path has changed (Assets::Init,
// a pack mounted) or after Reset; references and row pointers stay valid until then.
const PlaceTable& Table();
const std::vector<PlaceInfo>& All();
const PlaceInfo* ByScene(const std::string& scene);       // exact scene name; nullptr when none
const PlaceInfo* ByName(const std::string& displayName);  // English or Chinese display name
const PlaceInfo* BySign(const std::string& signName);     // a map sign or button name
// The five handler indices of a scene's mission slots: its row's, else the default row.
std::vector<int> SlotRow(const std::string& scene);
// The idle clip AnimSpeed varies in a scene: its row's "idleClip", else `fallback`.
std::string IdleClip(const std::string& scene, const std::string& fallback);
// Forgets the table; the next lookup reads the files again (tests, restarts).
void Reset();

// ---- derived lists (of a table; without one, of the game's) ------------------------------
// Scene names of the rows with a list position, in that order (Game::LevelOrder).
std::vector<std::string> LevelList(const PlaceTable& table);
std::vector<std::string> LevelList();
// English names of the places along the unlock chain from its start: the place no other
// place unlocks (Game::levelOrder). Stops at a loop.
std::vector<std::string> UnlockOrder(const PlaceTable& table);
std::vector<std::string> UnlockOrder();
// English name -> scene of every place (Game::LevelDict).
std::map<std::string, std::string> LevelDict(const PlaceTable& table);
std::map<std::string, std::string> LevelDict();

// ---- the scene checker's rules ------------------------------------------------------------
struct CheckFacts {
    std::function<bool(const std::string&)> sceneExists;  // a scene file along the search path
    // AchievementHandler components of a scene; below 0 when it does not build (no slot check).
    std::function<int(const std::string&)> handlerCount;
};
// One line per problem: a missing scene, a slot index at or past a finished place's
// handler count, an unlock chain with a loop or a place it never reaches, a scene
// outside the order whose win does not unlock the order's first place, ids and keys
// that differ from the ones the game saves, a sign or list position used twice.
std::vector<std::string> Check(const PlaceTable& table, const CheckFacts& facts);

}  // namespace Places
}  // namespace tw::game
