#include "app/game_session.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "engine/assets/assets.h"
#include "engine/assets/texture.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/ui/event_system.h"

#include "app/error_screen.h"
#include "app/recorder.h"
#include "engine/core/digest.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/services/application.h"
#include "engine/services/channel_host.h"
#include "engine/services/config_endpoint.h"
#include "engine/services/desktop_host.h"
#include "engine/services/remote_settings.h"
#include "engine/services/socket_host.h"
#include "engine/services/web.h"
#include "game/services/desktop_prompt.h"
#include "game/services/host_protocols.h"

namespace tw::app {

GameSession::GameSession(Options options, std::string argv0)
    : options_(std::move(options)), argv0_(std::move(argv0)), clock_(options_.fps) {}

GameSession::~GameSession() {
    if (pollHook_ >= 0) World::Get().RemoveHook(pollHook_);
    if (failedHook_ >= 0) SceneManager::RemoveLoadFailedHook(failedHook_);
    if (wallClockSet_) DateTime::UseRealClock();
}

std::string GameSession::FirstScene() { return SceneManager::SceneNameAt(0); }

void GameSession::SetWallClock(const DateTime& at) {
    wallClockSet_ = true;
    DateTime::SetClock(at);
}

void GameSession::MoveWallClock(int64_t seconds) {
    if (!wallClockSet_) SetWallClockToNow();
    DateTime::MoveClock(seconds);
}

void GameSession::UseRealWallClock() {
    wallClockSet_ = false;
    DateTime::UseRealClock();
}

DateTime GameSession::SetWallClockToNow() {
    DateTime::UseRealClock();
    const DateTime now = DateTime::Now();
    SetWallClock(now);
    return now;
}

void GameSession::AdvanceWallClock(double seconds) {
    if (wallClockSet_) DateTime::AdvanceClock(seconds);
}

bool GameSession::UseDesktopHost(const std::string& settingsJson, std::string& why) {
    DesktopHostSettings parsed;
    if (!DesktopChannelHost::ParseSettings(settingsJson, parsed, why)) return false;
    desktopHost_ = true;
    desktopHostSettings_ = settingsJson;
    hostPending_ = true;
    return true;
}

void GameSession::ApplyStartSettings() {
    if (!options_.lang.empty()) Application::SetSystemLanguage(options_.lang == "zh" ? "zh-CN" : "en-US");
    if (options_.seed) Random::Seed(*options_.seed);
    SceneManager::SetAsyncLoadFrames(options_.loadFrames);
    // A window sizes the screen from its drawable; --size is the headless screen.
    if (options_.headless) Input::SetScreenSize(options_.width, options_.height);
}

void GameSession::InstallHost() {
    host_ = nullptr;
    if (!options_.hostSocket.empty()) {
        auto host = std::make_unique<SocketChannelHost>();
        if (host->Listen(options_.hostSocket)) {
            ChannelBridge::SetHost(std::move(host));
            return;
        }
        Log::Error("tailwag: no external host; using the built-in one");
    }
    if (desktopHost_) {
        DesktopHostSettings settings;
        std::string why;
        DesktopChannelHost::ParseSettings(desktopHostSettings_, settings, why);  // checked when set
        ChannelBridge::SetHost(std::make_unique<DesktopChannelHost>(game::DesktopProtocol(), settings));
        return;
    }
    if (options_.headless) {
        auto host = std::make_unique<ScriptedChannelHost>(game::ScriptedProtocol());
        host_ = host.get();
        ChannelBridge::SetHost(std::move(host));
        return;
    }
    ChannelBridge::SetHost(std::make_unique<DesktopChannelHost>(
        game::DesktopProtocol(), DesktopChannelHost::LoadSettings(Application::DataFolder())));
}

void GameSession::WireEngine() {
    // The modules meet here: the render model reads the screen size of the input module,
    // physics casts pointer rays through the main camera and leaves the pointer to the
    // UI while it is over a widget.
    Render::SetScreenSizeSource([] { return glm::vec2(float(Input::ScreenWidth()), float(Input::ScreenHeight())); });
    Physics::SetPointerRayProvider([](glm::vec2 p, glm::vec3& origin, glm::vec3& dir) {
        return Render::PointerRay(p, origin, dir);
    });
    Physics::SetPointerOverUi([] { return EventSystem::IsPointerOverUI(); });
    // Sound: the mixer in a window (silent when there is no device), recorded silence headless.
    if (options_.headless)
        Audio::UseSilentBackend();
    else
        Audio::UseMixerBackend();
}

bool GameSession::Init() {
    if (!options_.dataDir.empty()) Application::SetDataFolder(options_.dataDir);
    Application::SetNetworkReachable(!options_.offline);
    if (!options_.configUrl.empty()) ConfigEndpoint::SetAddress(options_.configUrl);  // refused: logged, none
    std::filesystem::path data = Application::DataFolder();
    store_.Open((data / "prefs.db").string());  // false: memory only, already logged
    if (store_.InUseElsewhere()) {
        // Two games on one data folder would overwrite each other's progress.
        Log::Error("tailwag: another tailwag is already running on the data folder " + data.string() +
                   "; only one can use it at a time, so this one stops");
        return false;
    }
    Prefs::Bind(&store_);
    AssetsOptions assets;
    assets.builtInFolder = Assets::DefaultBuiltInFolder(argv0_);
    for (auto& d : options_.assetDirs) assets.extraFolders.emplace_back(d);
    assets.packCacheFolder = data / "packs";
    if (!Assets::Init(assets)) Log::Warning("tailwag: assets incomplete; see the lines above");
    // Downloaded pictures decode with the asset module's PNG and JPEG reader.
    WebClient::SetImageDecoder([](const std::string& bytes, WebImage& out, std::string& error) {
        TextureData t = Textures::Decode(bytes, "downloaded image");
        if (t.Empty()) {
            error = "not a PNG or JPEG image";
            return false;
        }
        out.width = t.width;
        out.height = t.height;
        out.rgba.assign(t.pixels.begin(), t.pixels.end());
        return true;
    });
    InstallHost();
    WireEngine();
    // Host messages and finished web requests reach the game at the start of a frame,
    // on this thread, never inside the call that asked.
    pollHook_ = World::Get().AddHook(
        Phase::Input,
        [] {
            WebClient::Poll();
            ChannelBridge::Poll();
        },
        -10);
    // A scene that cannot be loaded is shown to the player (and ends a headless run),
    // never left as a loading screen waiting for ever.
    failedHook_ = SceneManager::AddLoadFailedHook([this](const std::string& scene, const std::string& error) {
        if (loadFailure_.empty()) loadFailure_ = scene + ": " + error;
        ShowLoadErrorScreen(scene, error, options_.menuScene);
    });
    return true;
}

void GameSession::Start(const std::string& scene) {
    ApplyStartSettings();
    // The operator's switches: the cached copy at once, then one refresh from the endpoint.
    RemoteSettings::LoadFromDataFolder();
    RemoteSettings::Refresh(Application::DataFolder());
    if (hostPending_) InstallHost();
    hostPending_ = false;
    if ((!options_.headless || desktopHost_) && options_.hostSocket.empty()) game::DesktopHostPrompt::Install();
    started_ = true;
    quitDone_ = false;
    if (recorder_) recorder_->LineWithFrame("scene " + SessionRecorder::Word(scene.empty() ? FirstScene() : scene));
    if (!scene.empty())
        SceneManager::LoadScene(scene);
    else
        SceneManager::LoadScene(0);
}

namespace {
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
}  // namespace

template <class F>
void GameSession::Timed(F&& frame) {
    double t0 = ThreadCpuSeconds();
    frame();
    const double t = ThreadCpuSeconds() - t0;
    // 1 µs to about 20 minutes in steps of 2 %.
    constexpr size_t kBuckets = 1400;
    if (frameCpuBuckets_.empty()) frameCpuBuckets_.assign(kBuckets, 0);
    const double i = t > kCpuBucketBase ? std::log(t / kCpuBucketBase) / std::log(kCpuBucketGrowth) : 0.0;
    ++frameCpuBuckets_[std::min(kBuckets - 1, size_t(i))];
    frameCpuMax_ = std::max(frameCpuMax_, t);
    ++frames_;
}

double GameSession::FrameCpuQuantile(double q) const {
    if (frames_ == 0 || frameCpuBuckets_.empty()) return 0.0;
    // The frame at rank q * (frames - 1), as a sorted list of the times would give it.
    const long long rank = std::llround(std::clamp(q, 0.0, 1.0) * double(frames_ - 1));
    long long seen = 0;
    for (size_t i = 0; i < frameCpuBuckets_.size(); ++i) {
        seen += frameCpuBuckets_[i];
        if (seen > rank)  // the middle of the bucket, never above the slowest frame
            return std::min(frameCpuMax_, kCpuBucketBase * std::pow(kCpuBucketGrowth, double(i) + 0.5));
    }
    return frameCpuMax_;
}

void GameSession::Frame() {
    const double seconds = clock_.FrameSeconds();
    // A fixed-clock frame gives a loopback answer a moment to arrive.
    WebClient::WaitForActivity(2);
    Timed([this] { clock_.Step(); });
    AdvanceWallClock(seconds);
    if (recorder_) recorder_->Frame(seconds);
}

void GameSession::RealFrame(double realSeconds) {
    Timed([realSeconds] { World::Get().RunFrame(realSeconds); });
    AdvanceWallClock(realSeconds);
    if (recorder_) recorder_->Frame(realSeconds);
}

void GameSession::Pause(bool paused) {
    // Written here rather than by the script runner, so that a window's focus changes are
    // in a recording too.
    if (recorder_) recorder_->Line(paused ? "app pause" : "app resume");
    Audio::Pause(paused);
    World::Get().SendApplicationPause(paused);
    if (paused) store_.Save();
}

std::string GameSession::DigestHex() const {
    StateDigest d;
    AddWorldState(d);
    for (const std::string& key : store_.Keys()) {
        d.AddText(key);
        switch (store_.KeyType(key)) {
            case PrefType::Int: d.AddInt(store_.GetInt(key)); break;
            case PrefType::Float: {
                const float f = store_.GetFloat(key);
                uint32_t bits = 0;
                std::memcpy(&bits, &f, sizeof bits);
                d.AddInt(int64_t(bits) + (int64_t(1) << 40));  // apart from every int value
                break;
            }
            case PrefType::String: d.AddText(store_.GetString(key)); break;
            case PrefType::None: break;
        }
    }
    return d.Hex();
}

std::string GameSession::StatsLine() const {
    auto at = [&](double q) { return FrameCpuQuantile(q); };
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    char buf[256];
    std::snprintf(
        buf, sizeof buf,
        "frames %lld, cpu per frame median %.3f ms, p99 %.3f ms, max %.3f ms, peak memory %.1f MiB, digest %s", frames_,
        at(0.5) * 1e3, at(0.99) * 1e3, frameCpuMax_ * 1e3, double(ru.ru_maxrss) / 1024.0, DigestHex().c_str());
    return buf;
}

void GameSession::Quit() {
    if (quitDone_) return;
    quitDone_ = true;
    World::Get().SendApplicationQuit();
    store_.Save();
    Audio::StopAll();
}

void GameSession::Restart(const std::string& scene) {
    if (recorder_) recorder_->Line("restart");
    Quit();
    World::Reset();
    ChannelBridge::Reset();
    Random::Reset();
    InstallHost();
    Start(scene);
}

}  // namespace tw::app
