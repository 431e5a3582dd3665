// tailwag --record FILE: writes a play script of a session as it is played, in the
// window or headless under a script (or the monkey), so that `tailwag --script FILE`
// on a fresh data folder replays it to the same state.
//
// What it writes: a header (seed, language, wall clock, network, screen size, the host
// and the store as they were at the start), then, frame by frame, the input fed for
// the frame (`feed ...` lines, as the window or the script fed it), the commands that
// changed the state without input (`call`, `set pref`, ...), and the frames themselves
// with the time each stood for (`frametime` when it changes, `frames N`). A start, a
// scene load and a restart are written as the `scene` and `restart` commands that do
// the same. The last line is `expect digest HEX`: the state at the end, before quit.
#pragma once
#include <fstream>
#include <string>
#include <string_view>

#include "engine/platform/headless/fed_input.h"

namespace tw::app {

class GameSession;

class SessionRecorder {
public:
    // Opens the file for writing (replacing it); false with err.
    bool Open(const std::string& path, std::string& err);
    bool IsOpen() const { return out_.is_open(); }
    const std::string& Path() const { return path_; }

    // The header: what the session starts from. Sets the session's wall clock to now
    // (whole seconds) so that the replay sees the same dates. `desktopHost`: the session
    // talks to the desktop host (a window), whose settings the replay takes over.
    void WriteHeader(GameSession& session, bool desktopHost);

    // A line that changes the state without running a frame; it goes before the next frame.
    void Line(const std::string& line);
    // A command that runs the next frame itself (`scene NAME`): that frame is its own,
    // not written again as `frames`.
    void LineWithFrame(const std::string& line);
    // A frame ran, standing for `seconds` of clock time.
    void Frame(double seconds);
    // The input as a `feed` line ("" for input a script cannot feed).
    static std::string FeedLine(const FedInput& f);
    void Feed(const FedInput& f);
    // Writes the frames still counted and `expect digest HEX`, and closes the file.
    void Finish(const std::string& digestHex);

    // A word as the script reader reads it back: bare when it can be, else in double
    // quotes with \" and \\ escaped (line breaks become spaces: a line is one line).
    static std::string Word(std::string_view text);
    // The shortest text that reads back as exactly `seconds`.
    static std::string Seconds(double seconds);

private:
    void WriteFrames();
    void Settle();  // writes a waiting LineWithFrame and the counted frames
    void Write(const std::string& line);
    std::ofstream out_;
    std::string path_;
    double step_ = -1;       // the frame time written last (-1: none yet)
    long long counted_ = 0;  // frames of step_ not written yet
    std::string withFrame_;  // a LineWithFrame waiting for its frame
};

}  // namespace tw::app
