// Offline game service: the seam where a platform's achievement and leaderboard service
// would sit. Nothing is sent anywhere; each call logs one line and is recorded so tests
// and play scripts can see what the game reported.
//
// Calls other than SignIn made while signed out are skipped with the log line
// "GameService <Operation> skipped: not signed in" and are not recorded.
//
// Log lines: "GameService SignIn", "GameService ReportScore <board> <score>",
// "GameService ReportProgress <id> <progress>", "GameService ShowLeaderboard <board>",
// "GameService ShowAchievements".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

struct GameServiceCall {
    std::string operation;  // "SignIn", "ReportScore", "ReportProgress", "ShowLeaderboard", "ShowAchievements"
    std::string id;         // board or achievement id, "" when none
    std::string value;      // score or progress as text ("42", "0.5"), "" when none
};

namespace GameService {
// Signs the local user in; offline this succeeds unless SetSignInSucceeds(false).
bool SignIn();
bool IsSignedIn();
void SignOut();
void ReportScore(const std::string& board, int64_t score);
void ReportProgress(const std::string& id, double progress);  // progress 0..100 as the platform takes it
void ShowLeaderboard(const std::string& board);
void ShowAchievements();
// Every call made (not skipped) since start-up or Reset, oldest first.
const std::vector<GameServiceCall>& Calls();
// Makes later SignIn calls fail (tests of the signed-out paths).
void SetSignInSucceeds(bool succeeds);
// Signed out, no calls, sign-in succeeds.
void Reset();
}  // namespace GameService

}  // namespace tw
