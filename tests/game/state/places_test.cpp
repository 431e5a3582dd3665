// The place table: reading places.json (damaged rows named by file and JSON path and left
// out, later folders overriding fields), the lists derived from it, the scene checker's
// rules, the table read along the asset search path (the scenario folder's fixture place
// "Park" joins through its row alone) and the per-place switches the level controller
// reads from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/render/light.h"
#include "game/level/game.h"
#include "game/panels/level_panel.h"
#include "game/state/places.h"
#include "game/state/saved_state.h"

namespace tw::game {
namespace {

namespace fs = std::filesystem;

// Scene names in table order, so a comparison checks the order of the rows as well as their
// presence.
std::vector<std::string> Scenes(const PlaceTable& t) {
    std::vector<std::string> out;
    for (const PlaceInfo& r : t.rows) out.push_back(r.scene);
    return out;
}

// Looks for a part of a line, so an expected text may leave out the rest of the message.
bool AnyContains(const std::vector<std::string>& lines, const std::string& part) {
    for (const std::string& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Makes failure messages readable. An empty list gives an empty text, which the checker test uses
// to expect no problems.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// Two good rows around `middle`.
std::string AroundTwoGoodRows(const std::string& middle) {
    // The middle row is always element 1, which is why the expected errors name /places/1. It
    // stands between two commas, so it must be exactly one JSON value.
    return R"({"places": [
      {"scene": "A", "name": {"en": "Alpha", "zh": "甲"}, "kind": "place"},
      )" + middle +
           R"(,
      {"scene": "C", "name": {"en": "Gamma", "zh": "丙"}, "kind": "mode"}]})";
}

// ---------------------------------------------------------------- reading

TEST(PlaceTableReading, AGoodRowKeepsEveryField) {
    // Each optional field is given a value of its own, so a field that is dropped or stored in the
    // wrong member shows up.
    PlaceTable t;
    std::vector<std::string> errors;
    ASSERT_TRUE(Places::ReadTable(R"({
      // comments are allowed, as in every asset file
      "defaultSlots": [4, 3, 2, 1, 0],
      "places": [{"scene": "Hall", "name": {"en": "Hall", "zh": "大厅"}, "kind": "tutorial",
                  "unlockId": "place_hall", "unlocks": "Yard", "progressKey": "level_progress_Hall",
                  "slots": [1, 2, 3, 4, 5], "listOrder": 2, "signs": ["HallSign", "HallButton"],
                  "finished": true, "keepShadows": true, "unlitAccessory": true, "redirect": true,
                  "idleClip": "Sit", "ceiling": 2.75}]})",
                                  "x/places.json", t, errors));
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    EXPECT_EQ(t.defaultSlots, (std::vector<int>{4, 3, 2, 1, 0}));
    ASSERT_EQ(t.rows.size(), 1u);
    const PlaceInfo& r = t.rows[0];
    EXPECT_EQ(r.scene, "Hall");
    EXPECT_EQ(r.english, "Hall");
    EXPECT_EQ(r.chinese, "大厅");
    EXPECT_EQ(r.kind, PlaceKind::Tutorial);
    EXPECT_EQ(r.unlockId, "place_hall");
    EXPECT_EQ(r.unlocks, "Yard");
    EXPECT_EQ(r.progressKey, "level_progress_Hall");
    EXPECT_EQ(r.slots, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(r.listOrder, 2);
    EXPECT_EQ(r.signs, (std::vector<std::string>{"HallSign", "HallButton"}));
    EXPECT_TRUE(r.finished && r.keepShadows && r.unlitAccessory && r.redirect);
    EXPECT_EQ(r.idleClip, "Sit");
    EXPECT_FLOAT_EQ(r.ceiling, 2.75f);
    // The source joins the file name passed in with the JSON path of the row. The checker's
    // messages begin with the same text.
    EXPECT_EQ(r.source, "x/places.json: /places/0");
}

// One bad field costs the whole row and gives exactly one error, while the rows before and after
// it are still read. An unknown field counts as damage too: the misspelt "slot" is reported
// instead of being skipped quietly.
TEST(PlaceTableReading, ADamagedRowIsNamedByFileAndPathAndLeftOut) {
    struct Case {
        const char* middle;
        const char* error;
    };
    const Case cases[] = {
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "slots": [0, 1, 2]})",
         "f.json: /places/1/slots: expected five handler indices, whole numbers from 0 (the row for 'B' is left out)"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "slots": [0, 1, 2, -3, 4]})",
         "f.json: /places/1/slots: expected five handler indices"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "slots": [0, 1, 2, 3, 4.5]})",
         "f.json: /places/1/slots: expected five handler indices"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "slot": [0, 1, 2, 3, 4]})",
         "f.json: /places/1/slot: unknown field (the row for 'B' is left out)"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "castle"})", "f.json: /places/1/kind: expected"},
        {R"({"scene": "B", "name": {"en": "Beta"}, "kind": "place"})",
         "f.json: /places/1/name/zh: expected a display name"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙", "fr": "Bêta"}, "kind": "place"})",
         "f.json: /places/1/name/fr: unknown language"},
        {R"({"scene": "B", "name": "Beta", "kind": "place"})", "f.json: /places/1/name: expected {"},
        {R"({"scene": "B", "kind": "place"})", "f.json: /places/1/name: a new place needs its display names"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}})", "f.json: /places/1/kind: a new place needs its kind"},
        {R"({"name": {"en": "Beta", "zh": "乙"}, "kind": "place"})",
         "f.json: /places/1/scene: expected the scene name"},
        {R"({"scene": "../B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place"})",
         "f.json: /places/1/scene: expected"},
        {R"({"scene": 7, "name": {"en": "Beta", "zh": "乙"}, "kind": "place"})", "f.json: /places/1/scene: expected"},
        {R"(42)", "f.json: /places/1/scene: expected the scene name of the row (the row is left out)"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "listOrder": 1.5})",
         "f.json: /places/1/listOrder: expected a list position"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "finished": "yes"})",
         "f.json: /places/1/finished: expected true or false"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "signs": ["BSign", ""]})",
         "f.json: /places/1/signs/1: expected a sign name"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "unlocks": 3})",
         "f.json: /places/1/unlocks: expected a text"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "ceiling": 0})",
         "f.json: /places/1/ceiling: expected the rooms' ceiling height"},
        {R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place", "ceiling": "high"})",
         "f.json: /places/1/ceiling: expected the rooms' ceiling height"},
        {R"({"scene": "A", "name": {"en": "Again", "zh": "又"}, "kind": "place"})",
         "f.json: /places/1/scene: 'A' has a row above, at /places/0 (this row is left out)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.middle);
        PlaceTable t;
        std::vector<std::string> errors;
        // True although a row was dropped: the result tells whether the file could be used, and
        // the error list tells about its rows.
        EXPECT_TRUE(Places::ReadTable(AroundTwoGoodRows(c.middle), "f.json", t, errors));
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        // Some cases give just the start of the message, so the text is searched for and not
        // compared as a whole.
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_EQ(Scenes(t), (std::vector<std::string>{"A", "C"})) << "the rows around it still count";
        // Matters for the last case, which repeats scene A: within one file the first row wins. A
        // row in a file read later overrides instead.
        EXPECT_EQ(t.rows[0].english, "Alpha");
    }
}

// Two kinds of failure: text that cannot be parsed is reported by line and column, and valid JSON
// without a "places" list is reported by path. Both return false.
TEST(PlaceTableReading, AnUnusableFileAddsNothingAndKeepsWhatWasRead) {
    struct Case {
        std::string text;
        const char* error;
    };
    // The first text breaks off inside a row, the second is empty, and the third holds bytes that
    // are not valid UTF-8. The last three parse but have the wrong shape.
    const Case cases[] = {
        {R"({"places": [{"scene": "B", "name": {"en": "Beta")", "f.json: line 1, column"},
        {"", "f.json: line 1, column"},
        {std::string("{\"places\": [\xff\xfe]}"), "f.json: line 1, column"},
        {"[]", "f.json: /places: expected {\"places\": [rows]} (no place of this file is read)"},
        {R"({"rooms": []})", "f.json: /places: expected"},
        {R"({"places": {"scene": "B"}})", "f.json: /places: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PlaceTable t;
        std::vector<std::string> errors;
        // Reads a good table first, so the checks below can show that the failed read took nothing
        // away.
        ASSERT_TRUE(Places::ReadTable(
            AroundTwoGoodRows(R"({"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place"})"), "base.json", t,
            errors));
        EXPECT_FALSE(Places::ReadTable(c.text, "f.json", t, errors));
        // The error list is shared by both reads. One entry therefore also means that the good
        // table gave none.
        ASSERT_EQ(errors.size(), 1u) << Joined(errors);
        EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
        EXPECT_EQ(Scenes(t), (std::vector<std::string>{"A", "B", "C"}));
    }
}

// Damage outside the rows does not make the file unusable: the second read still returns true,
// reports both keys and keeps the default slots of the first.
TEST(PlaceTableReading, DamagedDefaultSlotsAreNamedAndTheEarlierRowStays) {
    PlaceTable t;
    std::vector<std::string> errors;
    ASSERT_TRUE(Places::ReadTable(R"({"defaultSlots": [0, 14, 3, 12, 18], "places": []})", "base.json", t, errors));
    ASSERT_TRUE(Places::ReadTable(R"({"defaultSlots": [0, 14], "colour": 1, "places": []})", "f.json", t, errors));
    ASSERT_EQ(errors.size(), 2u) << Joined(errors);
    EXPECT_TRUE(AnyContains(errors, "f.json: /defaultSlots: expected five handler indices")) << Joined(errors);
    EXPECT_TRUE(AnyContains(errors, "f.json: /colour: unknown key")) << Joined(errors);
    EXPECT_EQ(t.defaultSlots, (std::vector<int>{0, 14, 3, 12, 18}));
}

// Rows of different files are matched by scene. A known scene needs only the fields it changes; a
// new one, like D, must bring its names and kind and is added at the end.
TEST(PlaceTableReading, AFileReadLaterOverridesOnlyTheFieldsItNames) {
    PlaceTable t;
    std::vector<std::string> errors;
    ASSERT_TRUE(Places::ReadTable(R"({"places": [
      {"scene": "A", "name": {"en": "Alpha", "zh": "甲"}, "kind": "place", "unlocks": "Beta",
       "slots": [0, 1, 2, 3, 4], "signs": ["ASign"], "listOrder": 0},
      {"scene": "B", "name": {"en": "Beta", "zh": "乙"}, "kind": "place"}]})",
                                  "built-in/places.json", t, errors));
    // One row of each sort: A changes a single field, B is damaged because it has four slots
    // instead of five, and D is new.
    ASSERT_TRUE(Places::ReadTable(R"({"places": [
      {"scene": "A", "unlocks": "Delta"},
      {"scene": "B", "slots": [9, 9, 9, 9]},
      {"scene": "D", "name": {"en": "Delta", "zh": "丁"}, "kind": "place", "unlocks": "Beta"}]})",
                                  "extra/places.json", t, errors));
    ASSERT_EQ(errors.size(), 1u) << Joined(errors);
    EXPECT_NE(errors[0].find("extra/places.json: /places/1/slots"), std::string::npos) << errors[0];
    ASSERT_EQ(Scenes(t), (std::vector<std::string>{"A", "B", "D"}));
    const PlaceInfo& a = t.rows[0];
    EXPECT_EQ(a.unlocks, "Delta");
    EXPECT_EQ(a.english, "Alpha") << "fields the override does not name stay";
    EXPECT_EQ(a.slots, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(a.signs, (std::vector<std::string>{"ASign"}));
    // The source moves to the file that last changed the row. B keeps its old source, because its
    // override was refused.
    EXPECT_EQ(a.source, "extra/places.json: /places/0");
    EXPECT_TRUE(t.rows[1].slots.empty()) << "a damaged override leaves the row as it was";
    EXPECT_EQ(t.rows[1].source, "built-in/places.json: /places/1");
    // The chain follows English names and not row order: Alpha now unlocks Delta, and Delta
    // unlocks Beta, although Beta's row comes before Delta's.
    EXPECT_EQ(Places::UnlockOrder(t), (std::vector<std::string>{"Alpha", "Delta", "Beta"}));
}

// ---------------------------------------------------------------- derived lists

PlaceTable TableOf(const std::string& rows) {
    // Expects the rows to be read without errors, so a mistake in a test's own JSON shows up here.
    // It uses EXPECT because the ASSERT macros cannot be used in a function that returns a value.
    PlaceTable t;
    std::vector<std::string> errors;
    EXPECT_TRUE(Places::ReadTable(R"({"defaultSlots": [0, 1, 2, 3, 4], "places": [)" + rows + "]}", "t.json", t,
                                  errors));
    EXPECT_TRUE(errors.empty()) << Joined(errors);
    return t;
}

// Writes one row as JSON. The Chinese name is the English one with "-zh" added, so "Three" gives
// "Three-zh" and the two never match. Further fields in `more` must begin with a comma, since they
// are placed right after the kind.
std::string Row(const std::string& scene, const std::string& english, const std::string& kind,
                const std::string& more = "") {
    return R"({"scene": ")" + scene + R"(", "name": {"en": ")" + english + R"(", "zh": ")" + english +
           R"(-zh"}, "kind": ")" + kind + "\"" + more + "}";
}

// The start is the place that no other place unlocks, and each "unlocks" names the next by its
// English name. Tutorials and modes do not count as unlockers, so they cannot take the start away
// from the first place.
TEST(PlaceLists, UnlockOrderFollowsTheChainFromThePlaceNoPlaceUnlocks) {
    struct Case {
        const char* what;
        std::string rows;
        std::vector<std::string> order;
    };
    // In the loop both places are unlocked by another, so no start stands out; the order begins
    // with the first row and ends before a name would repeat. With the unknown name the chain from
    // One ends at once, and Two, which nothing leads to, is left out.
    const Case cases[] = {
        {"the file order does not matter",
         Row("s2", "Two", "place", R"(, "unlocks": "Three")") + "," +
             Row("s1", "One", "place", R"(, "unlocks": "Two")") + "," + Row("s3", "Three", "place"),
         {"One", "Two", "Three"}},
        {"a mode unlocking the first place does not move the start",
         Row("t", "Tutorial", "tutorial", R"(, "unlocks": "One")") + "," +
             Row("s1", "One", "place", R"(, "unlocks": "Two")") + "," + Row("s2", "Two", "place"),
         {"One", "Two"}},
        {"a loop stops where it closes",
         Row("s1", "One", "place", R"(, "unlocks": "Two")") + "," + Row("s2", "Two", "place", R"(, "unlocks": "One")"),
         {"One", "Two"}},
        {"an unknown name ends the chain",
         Row("s1", "One", "place", R"(, "unlocks": "Nowhere")") + "," + Row("s2", "Two", "place"),
         {"One"}},
        {"no place, no order", Row("t", "Tutorial", "tutorial"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Places::UnlockOrder(TableOf(c.rows)), c.order);
    }
}

// The two lists choose differently. LevelList takes rows with a listOrder, whatever their kind,
// and sorts them by it: s2 (0), t (1), s1 (2). LevelDict maps English names to scenes for places
// alone, so s3 appears without a position and the tutorial does not.
TEST(PlaceLists, LevelListByPositionAndLevelDictOfPlacesOnly) {
    const PlaceTable t = TableOf(Row("s1", "One", "place", R"(, "listOrder": 2)") + "," +
                                 Row("s2", "Two", "place", R"(, "listOrder": 0)") + "," + Row("s3", "Three", "place") +
                                 "," + Row("t", "Tutorial", "tutorial", R"(, "listOrder": 1)"));
    EXPECT_EQ(Places::LevelList(t), (std::vector<std::string>{"s2", "t", "s1"}));
    EXPECT_EQ(Places::LevelDict(t),
              (std::map<std::string, std::string>{{"One", "s1"}, {"Three", "s3"}, {"Two", "s2"}}));
}

// ---------------------------------------------------------------- the checker's rules

TEST(PlaceCheck, EachRuleNamesTheRowAndTheField) {
    // A valid table: a three-place chain, a tutorial and a mini-game; "s1" is finished
    // with five handlers.
    const std::string good =
        Row("s1", "One", "place",
            R"(, "unlockId": "place_one", "unlocks": "Two", "progressKey": "level_progress_s1", "finished": true,
               "slots": [0, 1, 2, 3, 4], "listOrder": 0, "signs": ["OneSign"])") +
        "," +
        Row("s2", "Two", "place",
            R"(, "unlockId": "place_two", "unlocks": "Three", "progressKey": "level_progress_s2")") +
        "," + Row("s3", "Three", "place", R"(, "unlockId": "place_three", "progressKey": "level_progress_s3")") + "," +
        Row("t", "Tutorial", "tutorial", R"(, "unlocks": "One", "signs": ["TutorialSign"])") + "," +
        Row("m", "Mini", "minigame");
    // Made-up facts replace the scene files: every scene but "missing" exists, s1 has five
    // handlers, s2 has three and the others none.
    Places::CheckFacts facts;
    facts.sceneExists = [](const std::string& s) { return s != "missing"; };
    facts.handlerCount = [](const std::string& s) { return s == "s1" ? 5 : s == "s2" ? 3 : 0; };
    // The unpatched table must pass first; otherwise a problem found below might not come from the
    // patch.
    EXPECT_EQ(Joined(Places::Check(TableOf(good), facts)), "");

    struct Case {
        const char* what;
        // The patch is read under the same file name as the good table, so a path gives the row's
        // place in the text it was last read from. A patched row is /places/0, while an untouched
        // s3 is still /places/2.
        std::string patch;  // rows read after the good table
        const char* problem;
    };
    // Indices count from 0, so with five handlers 4 is the last valid one and 5 is reported. The
    // patched s2 has no slots and falls back to the default row 0 to 4; with three handlers, index
    // 3 is the first one past the end. In "a second start" s2 unlocks nothing, so the chain stops
    // at Two and the row of Three is named as never reached.
    const Case cases[] = {
        {"missing scene", Row("missing", "Lost", "mode"), "t.json: /places/0/scene: no scene file scenes/missing.json"},
        {"slot past the handlers", R"({"scene": "s1", "slots": [0, 1, 2, 3, 5]})",
         "t.json: /places/0/slots/4: index 5 is past the 5 AchievementHandler components of 's1'"},
        {"default row past the handlers", R"({"scene": "s2", "finished": true})",
         "t.json: /places/0: the default slot row's index 3 is past the 3 AchievementHandler components of 's2'"},
        {"loop", R"({"scene": "s3", "unlocks": "One"})", ": the unlock chain loops: One -> Two -> Three -> One"},
        {"a second start", R"({"scene": "s2", "unlocks": ""})",
         "t.json: /places/2: the unlock chain from 'One' never reaches 'Three'"},
        {"unknown target", R"({"scene": "s3", "unlocks": "Four"})",
         "t.json: /places/0/unlocks: 'Four' is the English name of no place"},
        {"tutorial unlocking another place", R"({"scene": "t", "unlocks": "Two"})",
         "t.json: /places/0/unlocks: a scene outside the unlock order unlocks its first place, 'One', not 'Two'"},
        {"tutorial without its unlock", R"({"scene": "t", "unlocks": ""})",
         "t.json: /places/0/unlocks: a scene outside"},
        {"wallet id", R"({"scene": "s2", "unlockId": "place_2"})",
         "t.json: /places/0/unlockId: a win saves this place as 'place_two', not 'place_2'"},
        {"progress key", R"({"scene": "m", "progressKey": "progress_m"})",
         "t.json: /places/0/progressKey: the level controller keeps the progress as 'level_progress_m', not "
         "'progress_m'"},
        {"sign twice", R"({"scene": "s2", "signs": ["OneSign"]})",
         "t.json: /places/0/signs/0: 'OneSign' already chooses 's1'"},
        {"list position twice", R"({"scene": "s3", "listOrder": 0})",
         "t.json: /places/0/listOrder: position 0 is taken by 's1'"},
        {"display name twice", R"({"scene": "m", "name": {"en": "One", "zh": "x"}})",
         "t.json: /places/0/name: 'One' already names"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so patches do not add up.
        PlaceTable t = TableOf(good);
        std::vector<std::string> errors;
        ASSERT_TRUE(Places::ReadTable(R"({"places": [)" + c.patch + "]}", "t.json", t, errors));
        // The patch itself must read without errors, so that what follows comes from the checker
        // and not from the reader.
        ASSERT_TRUE(errors.empty()) << Joined(errors);
        const std::vector<std::string> problems = Places::Check(t, facts);
        // One patch may break more than one rule, so the expected problem just has to be among
        // those listed.
        EXPECT_TRUE(AnyContains(problems, c.problem)) << Joined(problems);
    }
}

// ---------------------------------------------------------------- along the search path

class PlacesOnDisk : public ::testing::Test {
protected:
    fs::path folder;  // a scratch asset folder of this test
    void SetUp() override {
        // Named after the running test, so the tests of this fixture do not share files.
        folder = fs::path(TAILWAG_BINARY_DIR) / "test-data" /
                 (std::string("places-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run may have left, since a stale places.json would be read as
        // part of the test.
        fs::remove_all(folder);
        fs::create_directories(folder);
        World::Reset();
        Prefs::DeleteAll();
    }
    void TearDown() override {
        // The scene hooks and the asset path are global. Clearing the hooks and calling Init
        // without options keeps the scratch folder and its table out of later tests.
        SceneManager::SetBuilder(nullptr);
        SceneManager::SetExtraSceneCheck(nullptr);
        Assets::Init();
        World::Reset();
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next read. Binary mode keeps damaged bytes exactly as given.
    void Write(const std::string& bytes) { std::ofstream(folder / "places.json", std::ios::binary) << bytes; }
    // Adds a folder to the search path. The built-in one stays in use, so a places.json in the
    // added folder overrides single rows and fields.
    static void UseExtra(const fs::path& extra) {
        AssetsOptions o;
        o.extraFolders.push_back(extra);
        Assets::Init(o);
    }
};

// Checks that a row alone brings the place into every lookup: by scene, by Chinese name, by sign,
// in the level list and in the level controller.
TEST_F(PlacesOnDisk, TheFixturePlaceJoinsThroughItsRowAlone) {
    UseExtra(fs::path(TAILWAG_TEST_DATA) / "scenarios" / "assets");
    const PlaceInfo* park = Places::ByScene("Park");
    // The test must stop on a null pointer here, since the row is compared and used further on.
    ASSERT_NE(park, nullptr);
    EXPECT_EQ(Places::ByName("公园"), park);
    EXPECT_EQ(PlaceSceneFor("ParkSign"), "Park");
    EXPECT_EQ(Game::SlotIndices("Park"), (std::vector<int>{3, 0, 4, 1, 2}));
    const PlaceInfo* farm = Places::ByScene("Farm");
    ASSERT_NE(farm, nullptr);
    // The fixture also overrides Farm, changing what it unlocks. This is what puts Park into the
    // chain.
    EXPECT_EQ(farm->unlocks, "Park");
    EXPECT_EQ(farm->signs, (std::vector<std::string>{"FarmSign", "FarmPlaySign"}))
        << "the rest of the built-in row stays";
    EXPECT_EQ(Places::LevelList().back(), "Park");

    Game* game = GameObject::Create("Controller")->AddComponent<Game>();
    // Park now sits between two built-in places: Farm leads to Park and Park to Playground.
    // Without the fixture Farm leads straight to Playground, as checked at the end.
    EXPECT_EQ(game->NextUnlockPlace("Farm"), "Park");
    EXPECT_EQ(game->NextUnlockPlace("Park"), "Playground");
    EXPECT_EQ(game->NextUnlockPlace("TutorialRoom"), "Beach");
    EXPECT_EQ(Game::LevelDict.at("Park"), "Park");
    EXPECT_EQ(game->LevelOrder.back(), "Park");

    // A search path without the folder reads the table again: no Park.
    World::Reset();
    // Init alone must make the table be read again; Places::Reset is not called here. The row
    // pointers taken above belong to the earlier read, so Farm is looked up afresh.
    Assets::Init();
    EXPECT_EQ(Places::ByScene("Park"), nullptr);
    EXPECT_EQ(Places::ByScene("Farm")->unlocks, "Playground");
    EXPECT_EQ(PlaceSceneFor("ParkSign"), "");
}

TEST_F(PlacesOnDisk, ADamagedFileIsLoggedWithItsPathAndTheGameKeepsTheBuiltInRows) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;          // after "<file>: "; "" when nothing is wrong
        std::vector<int> gameSlots;  // Game's slot row afterwards
    };
    // The first file loses its Game row but keeps Beach. In the second, the Game row is complete
    // and good, yet the text breaks off later, so nothing of it counts and the built-in slots
    // stay. The third text begins with a zero byte and needs its length of 4 given, or the string
    // would end up empty.
    const Case cases[] = {
        {"a bad row next to a good one",
         R"({"places": [{"scene": "Game", "slots": [0, 14, 3, 12]}, {"scene": "Beach", "slots": [4, 3, 2, 1, 0]}]})",
         "/places/0/slots: expected five handler indices, whole numbers from 0 (the row for 'Game' is left out)",
         {0, 14, 3, 12, 18}},
        {"cut short",
         R"({"places": [{"scene": "Game", "slots": [1, 1, 1, 1, 1]}, {"scene": "Beach", "slo)",
         "line 1, column",
         {0, 14, 3, 12, 18}},
        {"not text", std::string("\x00\x01\x02\xff", 4), "line 1, column", {0, 14, 3, 12, 18}},
        {"a good override", R"({"places": [{"scene": "Game", "slots": [1, 1, 1, 1, 1]}]})", "", {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(c.bytes);
        // Starts before the table is dropped and read again, so the error line cannot be missed.
        LogCapture log;
        // The folder is the same in each pass and just its bytes change, so the table of the last
        // pass has to be dropped.
        Places::Reset();
        UseExtra(folder);
        EXPECT_EQ(Game::SlotIndices("Game"), c.gameSlots);
        if (*c.logged) {
            const std::string file = Assets::DisplayName(folder / "places.json");
            EXPECT_TRUE(log.ContainsAt(LogLevel::Error, file + ": " + c.logged))
                << "the line names the file and the JSON path";
            // Damage is reported when the file is read and not again with each lookup.
            EXPECT_EQ(log.Count("places.json"), 1) << "one line, once";
        } else {
            EXPECT_EQ(log.Count("places.json"), 0);
        }
        // No case mentions Classroom, so its row shows whether a bad file harms rows it does not
        // name.
        EXPECT_EQ(Places::ByScene("Classroom")->slots, (std::vector<int>{0, 3, 7, 8, 12})) << "the built-in rows stay";
    }
    // The bad row next to a good one: the good one counts.
    Write(cases[0].bytes);
    // The scratch folder is still on the search path from the last pass, so dropping the table is
    // enough to read the new bytes.
    Places::Reset();
    EXPECT_EQ(Game::SlotIndices("Beach"), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST_F(PlacesOnDisk, WithoutAnyTableEveryPlaceUsesTheFirstFiveHandlers) {
    AssetsOptions o;
    // Replaces the built-in folder instead of adding one, which leaves no table to fall back on.
    o.builtInFolder = folder;  // no places.json, no build list
    LogCapture log;
    Assets::Init(o);
    Places::Reset();
    // With no row and no default slots, the controller uses indices 0 to 4. The other lookups give
    // empty results, and the log says that the table was not found.
    EXPECT_EQ(Game::SlotIndices("Game"), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(Places::UnlockOrder().empty());
    EXPECT_EQ(PlaceSceneFor("HouseSign"), "");
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "places.json is in no asset folder"));
}

// ---------------------------------------------------------------- per-place switches

TEST_F(PlacesOnDisk, TheLevelControllerReadsItsSwitchesFromTheRow) {
    // Each row sets at most one switch: Hall redirects, Cellar keeps its shadows and Loft has
    // neither. "NoRow" is left out on purpose, to test a scene without a row.
    Write(R"({"places": [
      {"scene": "Hall", "name": {"en": "Hall", "zh": "厅"}, "kind": "mode", "redirect": true},
      {"scene": "Cellar", "name": {"en": "Cellar", "zh": "窖"}, "kind": "tutorial", "keepShadows": true},
      {"scene": "Loft", "name": {"en": "Loft", "zh": "阁"}, "kind": "mode"}]})");
    UseExtra(folder);
    // Accepts any name, so scenes without a file can be loaded, "NoRow" included.
    SceneManager::SetExtraSceneCheck([](const std::string&) { return true; });
    // Builds the same lamp and controller for every name. The differences between the cases can
    // therefore come from the table alone.
    SceneManager::SetBuilder([](const std::string&, std::vector<std::unique_ptr<GameObject>>& roots, std::string&) {
        auto lamp = GameObject::NewDetached("Lamp");
        // Hard shadows are set at the start, so a lamp without them afterwards was changed by the
        // controller.
        lamp->AddComponent<Light>()->SetShadows(LightShadows::Hard);
        roots.push_back(std::move(lamp));
        auto controller = GameObject::NewDetached("Controller");
        controller->AddComponent<Game>();
        roots.push_back(std::move(controller));
        return true;
    });
    struct Case {
        const char* scene;
        bool shadows;       // the lamp keeps its shadows
        float timeScale;    // after the start, from 0.5
        bool tutorialSeen;  // the visit marks the tutorial seen
    };
    // A redirecting place leaves the time scale at 0.5 and does not mark the tutorial as seen; the
    // other three do both. Shadows stay in Cellar alone, and a scene without a row behaves like
    // Loft.
    const Case cases[] = {
        {"Hall", false, 0.5f, false},
        {"Cellar", true, 1.0f, true},
        {"Loft", false, 1.0f, true},
        {"NoRow", false, 1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        World::Reset();
        // Removes the tutorial mark saved by the previous case, which would make the last check
        // pass or fail for the wrong reason.
        Prefs::DeleteAll();
        // Starts away from the normal value of 1, so it can be seen whether the controller set the
        // scale.
        Time::SetTimeScale(0.5f);
        SceneManager::LoadScene(c.scene);
        World::Get().RunFrame(0.02);
        World::Get().RunFrame(0.02);
        // Stops here if the load has not taken effect; the next line uses the lamp without a null
        // check.
        ASSERT_EQ(SceneManager::ActiveSceneName(), c.scene);
        Light* lamp = GameObject::Find("Lamp")->GetComponent<Light>();
        EXPECT_EQ(lamp->Shadows() == LightShadows::Hard, c.shadows);
        EXPECT_FLOAT_EQ(Time::TimeScale(), c.timeScale);
        EXPECT_EQ(SavedState::GetBool(Keys::Tutorial), c.tutorialSeen);
    }
}

}  // namespace
}  // namespace tw::game
