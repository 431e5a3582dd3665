#include "app/monkey.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/game_session.h"
#include "app/memory.h"
#include "app/play_script.h"
#include "app/recorder.h"
#include "app/script_runner.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/button.h"
#include "engine/input/input.h"
#include "engine/input/joystick.h"
#include "engine/services/application.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/widgets.h"

namespace tw::app {

namespace {

constexpr size_t kRecentShown = 12;
constexpr double kGrowthAllowed = 1.10;  // peak over the run against the peak over its first 20 %
constexpr int kProbes = 5;               // probes over the run
constexpr int kTripsPerProbe = 8;        // round trips of a probe
const char* const kProbeTrip = "scene {place}\nframes 30\nscene {menu}\nframes 30\n";

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
    for (size_t i = 0; (i = s.find(from, i)) != std::string::npos; i += to.size()) s.replace(i, from.size(), to);
    return s;
}

}  // namespace

Monkey::Monkey(GameSession& session, ScriptRunner& runner, uint64_t seed)
    : session_(session), runner_(runner), state_(seed * 0x9e3779b97f4a7c15ull + 1) {}

uint64_t Monkey::Next() {  // SplitMix64: the same sequence on every machine
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::string Monkey::TapOnAWidget() {
    // What a player aims at: the buttons, toggles and sliders on screen now.
    Ui::RefreshLayout();
    std::vector<glm::vec2> targets;
    const glm::vec2 screen(float(Input::ScreenWidth()), float(Input::ScreenHeight()));
    for (Selectable* s : World::Get().FindAll<Selectable>()) {
        auto* rect = dynamic_cast<RectTransform*>(&s->GetTransform());
        if (!rect || !s->IsInteractable()) continue;
        const glm::vec2 c = rect->ScreenCenter();
        if (c.x >= 0 && c.y >= 0 && c.x < screen.x && c.y < screen.y) targets.push_back(c);
    }
    if (targets.empty()) return "";
    const glm::vec2 at = targets[Below(targets.size())];
    return "tap " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y));
}

std::string Monkey::NextAction() {
    const int w = int(Input::ScreenWidth()), h = int(Input::ScreenHeight());
    auto x = [&] { return std::to_string(Below(uint64_t(w))); };
    auto y = [&] { return std::to_string(Below(uint64_t(h))); };
    const uint64_t roll = Below(100);
    if (roll < 25) return "tap " + x() + " " + y();
    if (roll < 50) {
        std::string tap = TapOnAWidget();
        if (!tap.empty()) return tap;
        return "tap " + x() + " " + y();
    }
    if (roll < 58) return "drag " + x() + " " + y() + " " + x() + " " + y() + " " + Num(Uniform(0.05, 0.8));
    if (roll < 70) {
        if (OnScreenJoystick* j = OnScreenJoystick::Find(session_.Opts().joystickObject);
            j && j->GetGameObject().ActiveInHierarchy())
            return "joystick " + Num(Uniform(-1, 1)) + " " + Num(Uniform(-1, 1)) + " " + Num(Uniform(0.1, 2.0));
        return "wait " + Num(Uniform(0.1, 0.5));
    }
    if (roll < 80) {
        std::vector<std::string> names;
        for (OnScreenButton* b : World::Get().FindAll<OnScreenButton>()) names.push_back(b->ButtonName());
        if (!names.empty()) {
            const std::string& name = names[Below(names.size())];
            if (Below(2) == 0) return "button " + SessionRecorder::Word(name) + " press";
            return "button " + SessionRecorder::Word(name) + " down\nwait " + Num(Uniform(0.1, 1.0)) + "\nbutton " +
                   SessionRecorder::Word(name) + " up";
        }
        return "wait " + Num(Uniform(0.1, 0.5));
    }
    if (roll < 85) return "key Escape press";
    if (roll < 94) return "wait " + Num(Uniform(0.05, 1.5));
    if (roll < 95) return "app pause\nwait " + Num(Uniform(0.05, 0.5)) + "\napp resume";  // the store saved
    if (roll < 99) {
        const auto& scenes = SceneManager::BuildList();
        if (scenes.empty()) return "wait 0.1";
        ++switches_;
        return "scene " + SessionRecorder::Word(scenes[nextScene_++ % scenes.size()]) + "\nwait 1";
    }
    ++restarts_;
    return "restart\nwait 2";
}

bool Monkey::Play(const std::string& lines, std::string& fail) {
    Script script;
    std::string err;
    if (!ParseScript(lines, "(monkey)", script, err)) return fail = err, false;
    for (const ScriptLine& l : script.lines) {
        recent_.push_back(l.text);
        if (recent_.size() > kRecentShown) recent_.erase(recent_.begin());
    }
    if (runner_.Run(script) != 0) return fail = runner_.Failure(), false;
    return true;
}

void Monkey::SampleMemory(double fraction) {
    const size_t live = LiveHeapBytes();
    peak_ = std::max(peak_, live);
    if (fraction <= 0.2) peakEarly_ = peak_;
}

bool Monkey::Overtaken(const std::string& fail) {
    // A load the game asked for itself in the same frame (a back key pressed just
    // before) wins over the monkey's switch; a scene that cannot be loaded is told
    // apart by the load-failed hook and an error line.
    if (!session_.LoadFailure().empty() || fail.find("\" loaded, saw \"") == std::string::npos) return false;
    ++overtaken_;
    return true;
}

bool Monkey::Probe(std::string& fail) {
    const std::string& menu = session_.Opts().menuScene;
    const std::string& place = session_.Opts().probePlace;
    if (!SceneManager::SceneExists(menu) || !SceneManager::SceneExists(place)) return true;
    const std::string trip = Replace(Replace(kProbeTrip, "{menu}", SessionRecorder::Word(menu)), "{place}",
                                     SessionRecorder::Word(place));
    // The first trips fill what a trip caches (its scenes' templates, materials and
    // sounds, the latest analytics events; more trips at the first probe); the later
    // ones start and end in the same state, so they must hold no more memory.
    // The heap is read after every trip; the middle of the first three readings against
    // the middle of the last three keeps the allocator's own caches out of the figure.
    // First whatever the random play set going (a loading screen, a back key) settles.
    if (!Play("wait 3\nscene " + SessionRecorder::Word(menu) + "\nwait 1", fail)) return Overtaken(fail);
    for (int i = probes_.empty() ? kTripsPerProbe : 1; i > 0; --i)
        if (!Play(trip, fail)) return Overtaken(fail);
    std::vector<long long> heap;
    for (int i = 0; i < kTripsPerProbe; ++i) {
        if (!Play(trip, fail)) return Overtaken(fail);
        heap.push_back((long long)LiveHeapBytes());
    }
    auto middle = [](long long a, long long b, long long c) {
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    };
    const long long early = middle(heap[0], heap[1], heap[2]);
    const long long late = middle(heap[kTripsPerProbe - 3], heap[kTripsPerProbe - 2], heap[kTripsPerProbe - 1]);
    probes_.push_back((late - early) / (kTripsPerProbe - 3));
    return true;
}

int Monkey::Run(double seconds) {
    const auto wall0 = std::chrono::steady_clock::now();
    int sink = Log::AddSink([this](const LogEntry& e) {
        if (e.level == LogLevel::Error && errors_.size() < 20) errors_.push_back(e.text);
    });
    std::string fail;
    bool ok = Play("frames 1", fail);  // the start
    const double start = session_.Clock().Elapsed();
    // A first tour of every scene fills what they cache, so the peak of the first 20 %
    // of the run already holds the heaviest of them.
    for (const std::string& scene : SceneManager::BuildList()) {
        if (!ok || !errors_.empty()) break;
        ++switches_;
        ok = Play("scene " + SessionRecorder::Word(scene) + "\nwait 1", fail);
        SampleMemory(0);
    }
    int probesDone = 0;
    while (ok && errors_.empty() && !Application::QuitRequested()) {
        const double done = (session_.Clock().Elapsed() - start) / seconds;
        if (done >= 1.0) break;
        if (done * kProbes >= probesDone + 1) {
            ++probesDone;
            ok = Probe(fail);
        } else {
            ++actions_;
            ok = Play(NextAction(), fail);
            if (!ok && Overtaken(fail)) ok = true;
        }
        SampleMemory(done);
    }
    Log::RemoveSink(sink);
    if (ok && errors_.empty()) ok = Probe(fail);  // the last probe, at the very end
    SampleMemory(1.0);

    const double played = session_.Clock().Elapsed() - start;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double mib = 1.0 / (1024.0 * 1024.0);
    std::string why;
    if (!ok) why = "a command failed: " + fail;
    if (why.empty() && !errors_.empty()) why = "an error line: " + errors_.front();
    if (why.empty() && double(peak_) > kGrowthAllowed * double(peakEarly_))
        why = "the heap in use grew: peak " + Num(double(peak_) * mib) + " MiB against " +
              Num(double(peakEarly_) * mib) + " MiB over the first 20 %";
    std::vector<long long> sorted = probes_;
    std::sort(sorted.begin(), sorted.end());
    const long long perTrip = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    if (why.empty() && perTrip > kProbeGrowthAllowed)
        why = "a round trip between " + session_.Opts().menuScene + " and " + session_.Opts().probePlace + " leaves " +
              std::to_string(perTrip) + " bytes behind (the median of " + std::to_string(probes_.size()) +
              " probes of " + std::to_string(kTripsPerProbe) + " trips)";
    std::string probeText;
    for (long long p : probes_) probeText += (probeText.empty() ? "" : " ") + std::to_string(p);
    std::printf(
        "monkey: %s s of game time in %s s, %lld actions, %lld scene switches (%lld overtaken by the "
        "game's own), %lld restarts, heap peak "
        "%s MiB (first 20 %%: %s MiB), resident peak %s MiB, bytes a menu trip leaves: %s\n",
        Num(played).c_str(), Num(wall).c_str(), actions_, switches_, overtaken_, restarts_,
        Num(double(peak_) * mib).c_str(), Num(double(peakEarly_) * mib).c_str(),
        Num(double(PeakResidentBytes()) * mib).c_str(), probeText.c_str());
    if (why.empty()) return 0;
    std::fprintf(stderr, "monkey: failed after %s s of game time: %s\nmonkey: the last actions:\n", Num(played).c_str(),
                 why.c_str());
    for (const std::string& a : recent_) std::fprintf(stderr, "  %s\n", a.c_str());
    return 1;
}

}  // namespace tw::app
