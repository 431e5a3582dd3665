// The reward constants of the economy in one place: what a rewarded video, a rating, a
// survey or an invitation pays, and what a new player starts with.
#pragma once

namespace tw::game {

struct Shop {
    static constexpr int NumCoinsRewardedVideo = 2000;  // a video in the menu shop and the house building
    static constexpr int NumCoinsRating = 2000;         // rating the game
    static constexpr int NumCoinsSurvey = 3500;         // answering a survey
    static constexpr int StartNumCoins = 400;           // a new player's coins
    static constexpr int StartNumDiamonds = 5;          // a new player's diamonds
    static constexpr int InviteFriendsDiamonds = 10;    // inviting friends
};

}  // namespace tw::game
