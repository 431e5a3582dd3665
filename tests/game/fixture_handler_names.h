// Achievement names the level and panel fixtures give the handlers they build in code, in
// index order (the House's order before its rooms were split). Fixture data only: the
// game reads whatever names a place's handlers carry.
#pragma once

namespace tw::game::fixture {

inline const char* const kHandlerNames[] = {
    "achievementBreakTheTv",
    "achievementAnnoyDad",
    "achievementAnnoyBoy",
    "achievementTakeANap",
    "achievementAnnoyGirl",
    "achievementMessWithPoolTable",
    "achievementBreakAComputer",
    "achievementFindTheMouse",
    "achievementFindTheFish",
    "achievementBigBoxBash",
    "achievementTwinkleTwinkleLittleStar",
    "achievementMomRadio",
    "achievementKnockOverTheToiletRolls",
    "achievementWhatsNew",
    "achievementAnnoyMom",
    "achivementTeaTime",
    "achievementRideBike",
    "achievementWafflingAway",
    "achievementAnnoyTheDog",
    "achievementAttackTheTank",
};

}  // namespace tw::game::fixture
