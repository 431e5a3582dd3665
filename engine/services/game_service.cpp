/*
 * Keeps a sign-in flag and a list of reported calls in one static state; the reporting functions
 * all pass through Record, which drops them while signed out.
 */
#include "engine/services/game_service.h"

#include "engine/core/log.h"
#include "engine/services/format.h"

namespace tw {
namespace {

struct ServiceState {
    bool signedIn = false;
    bool signInSucceeds = true;
    std::vector<GameServiceCall> calls;
};

ServiceState& State() {
    static ServiceState s;
    return s;
}

// Logs and records a call, or logs the skip; true when the call goes ahead.
bool Record(std::string operation, std::string id = "", std::string value = "") {
    auto& s = State();
    if (!s.signedIn) {
        Log::Info("GameService " + operation + " skipped: not signed in");
        return false;
    }
    std::string line = "GameService " + operation;
    if (!id.empty()) line += " " + id;
    if (!value.empty()) line += " " + value;
    Log::Info(line);
    // The moves empty the strings, so this must follow the building of the log line.
    s.calls.push_back({std::move(operation), std::move(id), std::move(value)});
    return true;
}

}  // namespace

namespace GameService {

bool SignIn() {
    auto& s = State();
    if (!s.signInSucceeds) {
        Log::Info("GameService SignIn failed");
        return false;
    }
    // The flag must be set before Record, which would otherwise skip the sign-in itself.
    s.signedIn = true;
    Record("SignIn");
    return true;
}

bool IsSignedIn() { return State().signedIn; }

void SignOut() {
    if (State().signedIn) Log::Info("GameService SignOut");
    State().signedIn = false;
}

void ReportScore(const std::string& board, int64_t score) { Record("ReportScore", board, std::to_string(score)); }

// "{0}" gives the shortest text, "0.5", where std::to_string would give "0.500000".
void ReportProgress(const std::string& id, double progress) { Record("ReportProgress", id, Format("{0}", progress)); }

void ShowLeaderboard(const std::string& board) { Record("ShowLeaderboard", board); }

void ShowAchievements() { Record("ShowAchievements"); }

const std::vector<GameServiceCall>& Calls() { return State().calls; }

void SetSignInSucceeds(bool succeeds) { State().signInSucceeds = succeeds; }

// Assigns into the same static object, so a reference obtained from Calls stays valid and then
// shows an empty list.
void Reset() { State() = ServiceState{}; }

}  // namespace GameService
}  // namespace tw
