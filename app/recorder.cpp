/*
 * Turns a running session into script text: the starting state once, then input, commands and
 * frames in the order they arrive. Frames are counted rather than written, and the count goes out
 * as one `frames N` line as soon as something else has to be written, so the file keeps the order
 * of play. A command that runs its own frame waits in withFrame_ until the next Frame call and
 * takes that frame in place of the counter. Open comes before the other writes, and Finish flushes
 * what is pending, adds the digest and closes.
 */
#include "app/recorder.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/game_session.h"
#include "engine/services/application.h"
#include "engine/services/desktop_host.h"

namespace tw::app {

namespace {

std::string Number(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

const char* PhaseWord(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "began";
        case TouchPhase::Moved: return "moved";
        // RunFeed has no word for a resting finger, so it is replayed as a move to the point it is
        // already at.
        case TouchPhase::Stationary: return "moved";
        case TouchPhase::Ended: return "ended";
        case TouchPhase::Canceled: return "canceled";
    }
    return "moved";
}

std::string Point(glm::vec2 p) { return Number(p.x) + " " + Number(p.y); }
std::string UpDown(bool down) { return down ? "down" : "up"; }

}  // namespace

bool SessionRecorder::Open(const std::string& path, std::string& err) {
    // Binary mode keeps the line ends as a bare '\n' on Windows too.
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        err = "cannot write the recording " + path;
        return false;
    }
    path_ = path;
    return true;
}

// Decides first, then copies: `say "hi"` comes out as `"say \"hi\""`, and empty text as `""`,
// since without the quotes the word would vanish and the later ones would shift. `#` forces quotes
// because it starts a comment.
std::string SessionRecorder::Word(std::string_view text) {
    bool bare = !text.empty();
    for (char c : text)
        if (c == ' ' || c == '\t' || c == '"' || c == '\\' || c == '#' || c == '\n' || c == '\r') bare = false;
    if (bare) return std::string(text);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' || c == '\r' ? ' ' : c;
    }
    return out + "\"";
}

std::string SessionRecorder::Seconds(double seconds) {
    char buf[40];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, seconds);
    return ec == std::errc() ? std::string(buf, end) : "0.016666666666666666";
}

// The words must stay in the order in which ScriptRunner::RunFeed reads them. Joystick lines leave
// out the object's name; the replay takes it from its own options.
std::string SessionRecorder::FeedLine(const FedInput& f) {
    using K = FedInput::Kind;
    switch (f.kind) {
        case K::Key: return "feed key " + std::string(KeyName(f.key)) + " " + UpDown(f.down);
        case K::MouseMove: return "feed move " + Point(f.at);
        case K::MouseButton: return "feed mouse " + std::to_string(f.button) + " " + UpDown(f.down);
        case K::Scroll: return "feed scroll " + Point(f.at);
        case K::Touch: return "feed touch " + std::to_string(f.finger) + " " + PhaseWord(f.phase) + " " + Point(f.at);
        case K::LetGo: return "feed letgo";
        case K::Text: return "feed text " + Word(f.text);
        case K::Backspace: return "feed edit backspace";
        case K::Submit: return "feed edit submit";
        case K::Joystick: return "feed joystick " + Point(f.at);
        case K::JoystickRelease: return "feed joystick release";
        case K::Button: return "feed button " + Word(f.text) + " " + UpDown(f.down);
        case K::ButtonTap: return "feed button " + Word(f.text) + " press";
        case K::ScreenSize: return "feed screen " + std::to_string(f.size.x) + " " + std::to_string(f.size.y);
    }
    return "";
}

void SessionRecorder::WriteHeader(GameSession& session, bool desktopHost) {
    const Options& o = session.Opts();
    Write("# Recorded by tailwag --record; replay with tailwag --script FILE --data FOLDER on an empty folder.");
    Write("seed " + std::to_string(o.seed.value_or(12345u)));
    const bool zh = o.lang.empty() ? Application::IsChineseLanguage() : o.lang == "zh";
    Write(std::string("lang ") + (zh ? "zh" : "en"));
    Write("clock " + Word(session.SetWallClockToNow().ToText()));
    Write(std::string("set network ") + (Application::IsNetworkReachable() ? "on" : "off"));
    Write("feed screen " + std::to_string(Input::ScreenWidth()) + " " + std::to_string(Input::ScreenHeight()));
    if (desktopHost) {
        // `{}` stands in when the settings file is missing or does not parse, so the replay is not
        // handed text it would refuse.
        std::string text = "{}", why;
        std::ifstream in(Application::DataFolder() / "desktop_host.json", std::ios::binary);
        if (in) {
            std::ostringstream ss;
            ss << in.rdbuf();
            DesktopHostSettings parsed;
            if (DesktopChannelHost::ParseSettings(ss.str(), parsed, why)) text = ss.str();
        }
        Write("host-answer desktop " + Word(text));
    }
    // The store as the session found it, so an empty data folder starts alike.
    PrefsStore& store = session.Store();
    for (const std::string& key : store.Keys()) {
        switch (store.KeyType(key)) {
            case PrefType::Int: Write("set pref int " + Word(key) + " " + std::to_string(store.GetInt(key))); break;
            case PrefType::Float: {
                const float v = store.GetFloat(key);
                if (std::isfinite(v))
                    Write("set pref float " + Word(key) + " " + Number(v));
                else
                    Write("# not replayable: the float " + Word(key) + " is not finite");
                break;
            }
            case PrefType::String: Write("set pref string " + Word(key) + " " + Word(store.GetString(key))); break;
            case PrefType::None: break;
        }
    }
}

void SessionRecorder::Write(const std::string& line) {
    if (out_) out_ << line << '\n';
}

void SessionRecorder::WriteFrames() {
    if (counted_ > 0) Write("frames " + std::to_string(counted_));
    counted_ = 0;
}

// At most one of the two is pending: LineWithFrame settles before it sets withFrame_, and Frame
// empties withFrame_ before it counts again.
void SessionRecorder::Settle() {
    if (!withFrame_.empty()) {  // its frame never came: it stands on its own
        Write(withFrame_);
        withFrame_.clear();
    }
    WriteFrames();
}

void SessionRecorder::Line(const std::string& line) {
    Settle();
    Write(line);
}

void SessionRecorder::Feed(const FedInput& f) {
    // Input without a script form returns here with nothing flushed, so the running count goes on.
    const std::string line = FeedLine(f);
    if (!line.empty()) Line(line);
}

void SessionRecorder::LineWithFrame(const std::string& line) {
    Settle();
    withFrame_ = line;
}

void SessionRecorder::Frame(double seconds) {
    // Counted frames belong to the old step and go out first. Three frames of 0.5 and one of 0.25
    // give `frametime 0.5`, `frames 3`, `frametime 0.25`, with one frame still counted. The
    // initial step_ of -1 makes the first frame write its time.
    if (seconds != step_) {
        WriteFrames();
        Write("frametime " + Seconds(seconds));
        step_ = seconds;
    }
    if (!withFrame_.empty()) {
        Write(withFrame_);
        withFrame_.clear();
        return;
    }
    ++counted_;
}

void SessionRecorder::Finish(const std::string& digestHex) {
    if (!out_.is_open()) return;
    Line("expect digest " + digestHex);
    out_.close();
}

}  // namespace tw::app
