// tailwag --monkey SECONDS: random play as a careless player would, headless and
// seeded (--seed), for SECONDS of game time: first a tour of every scene of the build
// list, then taps and drags anywhere, taps on the widgets on screen, joystick pushes,
// the on-screen buttons, the back key, scene switches along the build list and
// restarts. Every action is a play-script line run
// by the script runner (so --record writes a replayable script of the run).
//
// The run fails (exit status 1, said why) on an error line in the log, a failed
// command or check of the runner (a scene that does not load, say), or growing memory:
// the peak of the heap in use over the whole run more than 10 % above its peak over
// the first 20 %, or round trips between the menu and the House leaving memory behind:
// every fifth of the run (and at its end) a probe plays eight trips in a row after a
// warm-up trip and reads the heap in use after each; the median over the probes of
// what a trip added must stay within kProbeGrowthAllowed. A crash ends the process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tw::app {

class GameSession;
class ScriptRunner;

class Monkey {
public:
    Monkey(GameSession& session, ScriptRunner& runner, uint64_t seed);
    // Plays for `seconds` of game time; 0 when nothing went wrong, 1 otherwise (the
    // reason and the last actions on stderr). Prints one summary line either way.
    int Run(double seconds);

    // The heap one round trip between the menu and the House may leave behind, in bytes
    // (a few log lines or host calls kept per trip are well above it).
    static constexpr long long kProbeGrowthAllowed = 512;

private:
    uint64_t Next();
    uint64_t Below(uint64_t n) { return n ? Next() % n : 0; }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 11) * 0x1.0p-53; }
    std::string NextAction();
    std::string TapOnAWidget();
    bool Play(const std::string& lines, std::string& fail);
    void SampleMemory(double fraction);
    bool Probe(std::string& fail);
    // The failure is a scene switch the game's own load won over (counted; not a fault).
    bool Overtaken(const std::string& fail);

    GameSession& session_;
    ScriptRunner& runner_;
    uint64_t state_;
    size_t nextScene_ = 0;
    std::vector<std::string> recent_;  // the last actions, for the failure message
    std::vector<std::string> errors_;  // error lines logged
    size_t peakEarly_ = 0, peak_ = 0;
    std::vector<long long> probes_;  // bytes a trip left behind, per probe
    long long actions_ = 0, switches_ = 0, restarts_ = 0;
    long long overtaken_ = 0;  // switches the game's own load in the same frame won over
};

}  // namespace tw::app
