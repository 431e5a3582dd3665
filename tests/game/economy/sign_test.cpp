// The seven-day sign-in over a run of dates: the first day, the same day again, the next
// day, a missed day made up with a video, a future make-up refused, the wearable days,
// the eighth day, the clock moved back and damaged stored days.
#include <gtest/gtest.h>

#include "economy_stage.h"
#include "engine/prefs/prefs.h"
#include "game/economy/sign_panel.h"

namespace tw::game {
namespace {

// Drives the sign-in panel through its public calls and reads the outcome from the coin balance,
// the stored preferences and the messages the host received. Preferences carry the cycle from one
// opening of the panel to the next: the first day, the number of sign-ins and a state per day,
// where 2 is signed and 1 is still open. Most checks therefore go through Reopen, which closes the
// panel, moves the clock and opens it again, so that the day index comes from the new date. Panel
// pointers from before a Reopen must not be used after it.
class SignIn : public EconomyStage {
protected:
    // The seven stored day states as a text, "2100000".
    static std::string Records() {
        std::string s;
        // A missing key reads as 0, so a text such as "2111111" also proves that the panel wrote a
        // 1 for the days not yet signed. The digit arithmetic holds only for states 0 to 9.
        for (int i = 0; i < 7; ++i) s += char('0' + Prefs::GetInt("CheckInRecord" + std::to_string(i), 0));
        return s;
    }
    SignPanel* Reopen(const DateTime& day) {
        ui().HidePanel<SignPanel>();
        // Closing takes some frames. Without this wait the old panel could still be there when the
        // next one is asked for.
        Frames(60);
        // The date has to be in place before the panel opens, because the tests read its day index
        // right after this call.
        DateTime::SetNowOverride(day);
        return Open<SignPanel>();
    }
};

TEST_F(SignIn, ARunOfDatesPaysEachDayOnce) {
    enum Op { Sign, MakeUp };
    // One row is one reopened panel and one call. The coins and stored states are running totals,
    // so a row depends on those before it and cannot be moved or dropped alone.
    struct Step {
        const char* what;
        DateTime date;
        Op op;
        int day;             // the button's number, 1..7
        bool video;          // the host's answer
        int coins;           // after the step
        const char* stored;  // the seven day states after it
        const char* alert;   // "" : none checked
        bool asksVideo;
    };
    // The first date is index 0 and button 1, so on 5 May the index is 4 and today's button is 5.
    // Buttons 3 and 4 are then missed days and button 6 is still ahead. The payments add up as 200
    // + 400 + 700 + 200 + 200 + 200 = 1900.
    const Step steps[] = {
        {"day 0 pays 200",
         {2030, 5, 1, 9, 0, 0},
         Sign,
         1,
         true,
         200,
         "2111111",
         "Congratulations on signing get rewards!",
         false},
        {"the same day alerts", {2030, 5, 1, 20, 0, 0}, Sign, 1, true, 200, "2111111", "Signed in!", false},
        {"day 1 pays 400", {2030, 5, 2, 8, 0, 0}, Sign, 2, true, 600, "2211111", "", false},
        {"day 3 made up pays 700", {2030, 5, 5, 8, 0, 0}, MakeUp, 4, true, 1300, "2212111", "", true},
        {"a refused video pays nothing",
         {2030, 5, 5, 8, 0, 0},
         MakeUp,
         3,
         false,
         1300,
         "2212111",
         "Only by watching the complete video can the endorsement be successful!",
         true},
        {"a future make-up asks for no video", {2030, 5, 5, 8, 0, 0}, MakeUp, 6, true, 1300, "2212111", "", false},
        {"today is no make-up", {2030, 5, 5, 8, 0, 0}, MakeUp, 5, true, 1300, "2212111", "", false},
        {"day 2 made up: 200 and the star glasses", {2030, 5, 5, 9, 0, 0}, MakeUp, 3, true, 1500, "2222111", "", true},
        {"a signed day is no make-up", {2030, 5, 5, 9, 0, 0}, MakeUp, 3, true, 1500, "2222111", "", false},
        {"day 4: 200 and the moustache", {2030, 5, 5, 10, 0, 0}, Sign, 5, true, 1700, "2222211", "", false},
        {"day 6: 200 and the sunglasses", {2030, 5, 7, 10, 0, 0}, Sign, 7, true, 1900, "2222212", "", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        SignPanel* p = Reopen(s.date);
        ASSERT_NE(p, nullptr);
        host->SetVideoAnswer(s.video);
        // Messages of the step before would otherwise satisfy the alert and video checks below.
        host->ClearSent();
        if (s.op == Sign)
            p->Sign(s.day);
        else
            p->BuSign(s.day);
        Frames(3);
        EXPECT_EQ(Coins(), s.coins);
        EXPECT_EQ(Records(), s.stored);
        if (*s.alert) {
            EXPECT_TRUE(host->WasSent("ADShowAlert", s.alert));
        }
        // Compared both ways: a refused video and a day that may not be made up leave the same
        // coins and states, and only the request to the host tells them apart.
        EXPECT_EQ(host->WasSent("TestADShowVideo", "sign"), s.asksVideo);
    }
    // The first day stays the anchor of the cycle; later sign-ins do not move it.
    EXPECT_EQ(Prefs::GetString("checkDay"), "2030/05/01");
    // Buttons 1, 2, 5 and 7 were signed, which makes 4; buttons 4 and 3 were made up.
    EXPECT_EQ(Prefs::GetInt("checkDayCount"), 4) << "made-up days are no sign-ins";
    // One wearable came from a made-up day and two from signed days, so both ways of claiming a
    // day must grant them along with the coins.
    EXPECT_EQ(Prefs::GetInt("RunItemWear7"), 1);
    EXPECT_EQ(Prefs::GetInt("RunItemWear9"), 1);
    EXPECT_EQ(Prefs::GetInt("RunItemWear5"), 1);
}

TEST_F(SignIn, TheMarksFollowTheDayStates) {
    // From 28 April to 1 May is three days across a month end. Day 0 is signed, so days 1 and 2
    // are missed, day 3 is today and days 4 to 6 are ahead.
    Prefs::SetInt("checkDayCount", 1);
    Prefs::SetString("checkDay", "2030/04/28");
    Prefs::SetInt("CheckInRecord0", 2);
    SignPanel* p = Reopen({2030, 5, 1, 9, 0, 0});  // day index 3
    ASSERT_EQ(p->diffDay, 3);
    // The marks are found by child position: 3 unavailable, 4 sign now, 5 signed. Reordering the
    // children of a day in the template breaks this lookup.
    auto shown = [&](int day, int child) {
        return p->checkInButtons[size_t(day)]->GetTransform().GetChild(child)->GetGameObject().ActiveSelf();
    };
    auto makeUp = [&](int day) {
        return p->checkInButtons[size_t(day)]->GetTransform().Find("Unavailable/MakeUp")->GetGameObject().ActiveSelf();
    };
    struct Case {
        int day;
        bool unavailable, signNow, signedMark, makeUpShown;
    };
    const Case cases[] = {
        {0, false, false, true, false},  // signed
        {1, true, false, false, true},   // missed: made up with a video
        {3, false, true, false, false},  // today
        {5, true, false, false, false},  // later: no make-up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(shown(c.day, 3), c.unavailable);
        EXPECT_EQ(shown(c.day, 4), c.signNow);
        EXPECT_EQ(shown(c.day, 5), c.signedMark);
        // The make-up mark sits below the unavailable mark, so its own flag means something only
        // while that parent shows.
        if (c.unavailable) {
            EXPECT_EQ(makeUp(c.day), c.makeUpShown);
        }
    }
}

TEST_F(SignIn, TheEighthDayTheClockMovedBackAndDamagedDaysAreSafe) {
    struct Case {
        const char* what;
        const char* checkDay;
        int count;
        int record2;
        DateTime now;
        int diffDay;
        bool newCycle;
        const char* logged;
    };
    // From 1 to 8 May is index 7, one past the last index 6, so the cycle restarts at 0. A first
    // day of 10 May gives -2, which counts as 0 but keeps the stored cycle. From 6 to 8 May is
    // index 2, the day whose state is damaged.
    const Case cases[] = {
        {"the eighth day starts a new cycle",
         "2030/05/01",
         7,
         2,
         {2030, 5, 8, 9, 0, 0},
         0,
         true,
         "new seven-day cycle"},
        {"the clock moved back counts as day 0", "2030/05/10", 1, 0, {2030, 5, 8, 9, 0, 0}, 0, false, ""},
        {"an unreadable first day starts a new cycle",
         "yesterday",
         2,
         2,
         {2030, 5, 8, 9, 0, 0},
         0,
         true,
         "cannot be read"},
        {"a damaged day state reads as 1",
         "2030/05/06",
         1,
         9,
         {2030, 5, 8, 9, 0, 0},
         2,
         false,
         "CheckInRecord2 holds 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows are independent, unlike the run of dates above: each starts from empty
        // preferences.
        Prefs::DeleteAll();
        Prefs::SetString("checkDay", c.checkDay);
        Prefs::SetInt("checkDayCount", c.count);
        Prefs::SetInt("CheckInRecord2", c.record2);
        // Capturing starts before the panel opens, since the messages come from reading the stored
        // days at that moment.
        LogCapture log;
        SignPanel* p = Reopen(c.now);
        EXPECT_EQ(p->diffDay, c.diffDay);
        EXPECT_EQ(Prefs::GetInt("checkDayCount"), c.newCycle ? 0 : c.count);
        EXPECT_EQ(Prefs::HasKey("checkDay"), !c.newCycle);
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        if (c.newCycle) {
            // A new cycle must clear the old states too, or a day signed last week would count as
            // signed in this one.
            EXPECT_EQ(Prefs::GetInt("CheckInRecord2"), 0);
        }
        // Signing now never signs a day twice.
        SetCoins(0);
        host->ClearSent();
        // The panel's index starts at 0 and its button numbers at 1.
        p->Sign(c.diffDay + 1);
        Frames(2);
        // Only the row with the clock moved back stands on a first day already counted as signed.
        // The other rows sign an open day and get its reward, the damaged one included.
        if (!c.newCycle && c.diffDay == 0) {
            EXPECT_EQ(Coins(), 0);
            EXPECT_TRUE(host->WasSent("ADShowAlert", "Signed in!"));
        } else {
            EXPECT_EQ(Coins(), SignPanel::RewardCoins(c.diffDay));
        }
    }
}

TEST_F(SignIn, ADayWithTooFewChildrenIsSkippedAndLogged) {
    SignPanel* p = Reopen({2030, 5, 1, 9, 0, 0});
    GameObject* day = p->checkInButtons[2].Get();
    ASSERT_NE(day, nullptr);
    // Takes children off the end until three are left, so positions 3 to 5, where the marks sit,
    // are gone. Detaching lowers the count, which ends the loop.
    while (day->GetTransform().ChildCount() > 3) {
        Transform* last = day->GetTransform().GetChild(day->GetTransform().ChildCount() - 1);
        last->SetParent(nullptr);
    }
    LogCapture log;
    // Run again by hand, because the pass made on opening still saw the whole day.
    p->Init();
    EXPECT_TRUE(log.Contains("has fewer than six children; skipped"));
    EXPECT_TRUE(p->checkInButtons[0]->GetTransform().Find("SignNow")->GetGameObject().ActiveSelf())
        << "the other days still show";
}

TEST_F(SignIn, AMakeUpAnsweredAfterThePanelClosedStillPays) {
    // From 29 April to 1 May is index 2, so button 2 is yesterday, a missed day that pays 400.
    Prefs::SetInt("checkDayCount", 1);
    Prefs::SetString("checkDay", "2030/04/29");
    Prefs::SetInt("CheckInRecord0", 2);
    SignPanel* p = Reopen({2030, 5, 1, 9, 0, 0});
    p->BuSign(2);
    // No frame runs between the request and the closing, so the reward has to arrive without
    // relying on an open panel.
    ui().HidePanel<SignPanel>();
    Frames(60);
    EXPECT_EQ(ui().GetPanel<SignPanel>(), nullptr);
    EXPECT_EQ(Coins(), 400);
    EXPECT_EQ(Prefs::GetInt("CheckInRecord1"), 2);
}

}  // namespace
}  // namespace tw::game
