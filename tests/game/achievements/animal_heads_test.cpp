// The animal-head collection on a small screen built in code: a collected head turns
// white, loses its question mark and wobbles on its rhythm until hidden; an uncollected
// one and one whose name is no animal keep their look; the opener shows and hides the
// screen; collecting logs and stores in the order the catalogue promises.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/graphic.h"
#include "game/achievements/animal_heads.h"
#include "game/achievements/leaderboard_services.h"
#include "game/state/saved_state.h"

namespace tw::game {
namespace {

// Builds head pictures under a hidden panel, shows the panel, and steps frames of 0.02 s to watch
// colour, question mark and rotation. A head looks up its stored unlock flag when the panel
// becomes active, so a test stores flags and creates heads first and calls SetActive(true) last.
// The later tests cover the menu that opens the panel and the catalogue call that stores a flag.
// Messages are checked through the log capture that each test owns.
class AnimalHeads : public ::testing::Test {
protected:
    void SetUp() override {
        World::Reset();
        // Unlock flags are kept in Prefs, so one left by an earlier test would make a head count
        // as collected.
        Prefs::DeleteAll();
        panel = GameObject::Create("AnimalHeadsPanel");
        // Heads are created under an inactive panel, so they do not wake before the test has
        // finished setting them up.
        panel->SetActive(false);
    }
    void TearDown() override { World::Reset(); }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) World::Get().RunFrame(0.02);
    }
    // A grey head picture named `animal` with its "?" under a frame child.
    AnimalHeadImage* Head(const std::string& animal, float wiggleTime = 0.25f) {
        GameObject* h = GameObject::Create(animal, &panel->GetTransform());
        h->AddComponent<Image>()->SetColor(Color::Grey);
        auto* img = h->AddComponent<AnimalHeadImage>();
        // Set while the panel is still hidden, so the head wakes with this time and not with its
        // default.
        img->WiggleTime = wiggleTime;
        GameObject* frame = GameObject::Create("Frame", &h->GetTransform());
        // The mark sits two levels below the head, so finding it takes a search deeper than the
        // direct children.
        GameObject* mark = GameObject::Create("QuestionMark", &frame->GetTransform());
        mark->AddComponent<Text>()->SetText("?");
        return img;
    }
    static float Angle(const AnimalHeadImage* h) {
        // Euler angles can read as 0..360, so a swing to the negative side is folded back: 350
        // becomes -10.
        float z = h->GetTransform().LocalEulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }
    static GameObject* Mark(const AnimalHeadImage* h) { return h->GetGameObject().FindChildByName("QuestionMark"); }
    static Color ColorOf(const AnimalHeadImage* h) { return h->GetComponent<Image>()->GetColor(); }

    GameObject* panel = nullptr;
    LogCapture log;
};

TEST_F(AnimalHeads, ACollectedHeadTurnsWhiteLosesItsMarkAndWobblesOnItsRhythm) {
    // The key holds the animal's name in lower case, while the object below is called \"Tiger\".
    SavedState::SetBool("animal_unlocked_tiger", true);
    AnimalHeadImage* tiger = Head("Tiger");
    AnimalHeadImage* cow = Head("Cow");
    AnimalHeadImage* dragon = Head("Dragon");
    panel->SetActive(true);
    EXPECT_TRUE(log.Contains("animal_unlocked_tiger"));
    EXPECT_TRUE(log.Contains("animal_unlocked_cow"));
    EXPECT_EQ(ColorOf(tiger), Color::White);
    EXPECT_FALSE(Mark(tiger)->ActiveSelf());

    float most = 0, least = 0;
    int turns = 0;
    float previous = 0, direction = 0;
    for (int frame = 0; frame < 50; ++frame) {  // one second
        Step();
        const float a = Angle(tiger);
        EXPECT_LE(std::abs(a), 10.0f + 1e-3f);
        most = std::max(most, a);
        least = std::min(least, a);
        const float d = a - previous;
        // Frames with almost no movement are skipped so that rounding noise is not taken for a
        // reversal. A direction of 0 means no movement has been seen yet, so the first one is not
        // counted as a turn.
        if (std::abs(d) > 1e-4f) {
            if (direction != 0 && (d > 0) != (direction > 0)) ++turns;
            direction = d;
        }
        previous = a;
    }
    EXPECT_GT(most, 9.0f) << "swings to +WiggleAngle";
    EXPECT_LT(least, -9.0f) << "and to -WiggleAngle";
    // Half of 0.25 s is 0.125 s, or 6.25 frames, so a swing takes about 6 or 7 frames and 50
    // frames hold some 7 or 8 swings. The bounds 5 and 8 leave room for rounding to whole frames.
    EXPECT_GE(turns, 5) << "a swing each half of WiggleTime (0.25 s)";
    EXPECT_LE(turns, 8);

    for (AnimalHeadImage* kept : {cow, dragon}) {
        SCOPED_TRACE(kept->Name());
        EXPECT_EQ(ColorOf(kept), Color::Grey);
        EXPECT_TRUE(Mark(kept)->ActiveSelf());
        EXPECT_FLOAT_EQ(Angle(kept), 0.0f) << "not collected: it does not move";
    }

    // Hidden in the middle of a swing it stops where it is.
    Step(3);
    panel->SetActive(false);
    const float held = Angle(tiger);
    // Twenty frames are 0.4 s, longer than a full WiggleTime, so a wobble that was still running
    // would have had time to move the head.
    Step(20);
    EXPECT_FLOAT_EQ(Angle(tiger), held);
    // Shown again it wobbles again.
    panel->SetActive(true);
    Step(10);
    EXPECT_NE(Angle(tiger), held);
}

TEST_F(AnimalHeads, ANegativeWiggleTimeCountsAsZeroAndSwingsEveryFrame) {
    SavedState::SetBool("animal_unlocked_mouse", true);
    AnimalHeadImage* mouse = Head("Mouse", -1.0f);
    panel->SetActive(true);
    EXPECT_TRUE(log.Contains("AnimalHeadImage: WiggleTime -1"));
    // Two frames let the swing get under way, so the angle read next is already at one end.
    Step(2);
    const float a = Angle(mouse);
    Step();
    const float b = Angle(mouse);
    EXPECT_FLOAT_EQ(std::abs(a), 10.0f);
    // With a time of zero each frame completes a half swing, so the angle jumps from one end to
    // the other, such as 10 to -10.
    EXPECT_FLOAT_EQ(b, -a) << "one frame per half step";
}

TEST_F(AnimalHeads, TheOpenerShowsAndHidesTheScreen) {
    auto* menu = GameObject::Create("LeaderboardServices")->AddComponent<AnimalHeadsMenu>();
    menu->AnimalHeadsPanel = panel;
    menu->ShowAnimalHeads();
    EXPECT_TRUE(panel->ActiveSelf());
    menu->HideAnimalHeads();
    EXPECT_FALSE(panel->ActiveSelf());
    const TypeInfo* t = TypeRegistry::Find("AnimalHeadsMenu");
    ASSERT_NE(t, nullptr);
    // The operations and fields are looked up by their text names, so renaming one in the registry
    // breaks this test even if the C++ calls still compile.
    for (const char* op : {"ShowAnimalHeads", "HideAnimalHeads"}) EXPECT_NE(t->FindOp(op), nullptr) << op;
    ASSERT_NE(t->FindField("AnimalHeadsPanel"), nullptr);
    const TypeInfo* sprite = TypeRegistry::Find("AnimalHeadSprite");
    ASSERT_NE(sprite, nullptr);
    for (const char* f : {"AnimalSprite", "WiggleTime", "WiggleAngle"}) EXPECT_NE(sprite->FindField(f), nullptr) << f;

    // An empty reference must lead to a log line and not a crash. The message names the object
    // that carries the menu, here \"LeaderboardServices\".
    menu->AnimalHeadsPanel = {};
    menu->ShowAnimalHeads();
    EXPECT_TRUE(log.Contains("AnimalHeadsMenu: no AnimalHeadsPanel on LeaderboardServices"));
}

TEST_F(AnimalHeads, CollectingLogsTheNameThenTheNumberAndAnUnknownNameStopsThere) {
    auto* services = GameObject::Create("Catalogue")->AddComponent<LeaderboardServices>();
    Step();
    services->UnlockAnimalHeadAchievement("Whale");
    std::vector<std::string> lines;
    for (const LogEntry& e : log.Entries()) lines.push_back(e.text);
    // Gives the line's position in the log, or lines.size() when it is absent.
    auto at = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) - lines.begin(); };
    ASSERT_LT(at("animalname Whale"), at("animalAchievementNum 16"));
    // The order check above would also pass if the number line were missing, since its position
    // would then be lines.size(); this rules that out.
    EXPECT_LT(size_t(at("animalAchievementNum 16")), lines.size());
    EXPECT_TRUE(SavedState::GetBool("zelmo_achievementCollectedAnimal16"));
    EXPECT_TRUE(SavedState::GetBool("animal_unlocked_whale"));
    EXPECT_EQ(AnimalHeadImage::UnlockKey("Whale"), "animal_unlocked_whale");

    // The count is taken after the whale, so any completion caused by the unknown name would show
    // as a difference.
    const size_t done = services->CompletedAchivements.size();
    services->UnlockAnimalHeadAchievement("Unicorn");
    // The name is logged even though no animal matches, and the call stops before it completes or
    // stores anything.
    EXPECT_TRUE(log.Contains("animalname Unicorn"));
    EXPECT_EQ(services->CompletedAchivements.size(), done) << "nothing fired";
    EXPECT_FALSE(Prefs::HasKey("animal_unlocked_unicorn")) << "nothing stored";
}

}  // namespace
}  // namespace tw::game
