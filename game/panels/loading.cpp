/*
 * Covers the waits between scenes: timed bars that act when full, a menu load that shows its real
 * progress, and a loader of content packs that ends in a scene change. The bars advance on real
 * time, so they also fill at time scale 0. LoadPanel serves other code: GoMain takes an action,
 * Fill runs it at the end and closes the panel, and LoadScene uses this to relaunch the last
 * chosen place. StartPanel fills by itself and goes to the menu. The pack loader gets its paths
 * from the host, handles them one after another and goes on past failures.
 */
#include "game/panels/loading.h"

#include <algorithm>

#include "engine/assets/content_pack.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/math/random.h"
#include "engine/services/format.h"
#include "engine/services/web.h"
#include "game/panels/language.h"
#include "game/services/channel_bridge.h"
#include "game/state/run_state.h"

namespace tw::game {

int LoadingPercent(float progress) {
    // As a double, 0.9f * 100 would stay near 89.9999976 and be cut to 89. The cast drops the
    // fraction and nothing is clamped, so a progress above 1 gives more than 100.
    float scaled = progress * 100.0f;  // float on purpose: 0.9f * 100 rounds to 90.0f
    return static_cast<int>(scaled);
}

namespace {
// Float sums of a step like 0.05 can end a hair below 1; that counts as full.
float Settle(float v) { return v >= 1.0f - 1e-4f ? 1.0f : std::max(0.0f, v); }

// A speed of 0 or less would never fill the bar: the fallback is used (logged when who is set).
float CheckedSpeed(float speed, float fallback, const char* who) {
    if (speed > 0) return speed;
    // An empty name silences the warning; StartPanel uses this to log only once.
    if (*who) Log::Warning(Format("{0}: speed {1} would never fill the bar; using {2}", who, speed, fallback));
    return fallback;
}

void ShowRandomSprite(Image* img, const std::vector<std::string>& sprites) {
    // With no picture to choose from, the image keeps the one it has.
    if (!img || sprites.empty()) return;
    img->SetSprite(sprites[size_t(Random::Range(0, int(sprites.size())))]);
}
}  // namespace

// ---------------------------------------------------------------- LoadPanel
TW_REGISTER(LoadPanel) {
    t.Field("slider", &LoadPanel::slider);
    t.Field("bgImg", &LoadPanel::bgImg);
    t.Field("sprites", &LoadPanel::sprites);
    t.Field("speed", &LoadPanel::speed);
}

void LoadPanel::Init() {
    ShowRandomSprite(bgImg.Get(), sprites);
    // GoMain usually comes before the panel's first frame: its progress stays.
    if (!running_) SetProgress(0);
}

// The panel's own progress_ decides when the bar is full, the slider only shows it: with no slider
// set, loading still finishes. Setting without notify keeps the slider's change handlers from
// running.
void LoadPanel::SetProgress(float v) {
    progress_ = Settle(v);
    if (Slider* s = slider.Get()) s->SetValueWithoutNotify(progress_);
}

void LoadPanel::GoMain(std::function<void()> action) {
    if (running_) {
        Log::Warning("LoadPanel GoMain: already filling; the second action is dropped");
        return;
    }
    // Set before the routine starts, because Init may come later and must see that the bar is
    // already in use.
    running_ = true;
    AdShow::AdLoad();
    SetProgress(0);
    StartRoutine(Fill(std::move(action)), "Fill");
}

// Steps first, then waits, then tests, so the full bar is visible for 0.1 s before the action. At
// a speed of 0.05 that makes 20 steps, about 2 s. The speed is read once, so a change during the
// fill has no effect, unlike in StartPanel.
Routine LoadPanel::Fill(std::function<void()> action) {
    float step = CheckedSpeed(speed, 0.05f, "LoadPanel");
    for (;;) {
        SetProgress(progress_ + step);
        co_await WaitForSecondsRealtime(0.1);
        if (progress_ >= 1.0f) break;
    }
    // Runs while the panel is still up, so the loading picture covers the start of the launch.
    if (action) action();
    UIManager::instance().HidePanel<LoadPanel>();
    // Ends what GoMain began with AdLoad.
    AdShow::AdLoadEnd();
}

// ---------------------------------------------------------------- StartScene / StartPanel
TW_REGISTER(StartScene) {}

void StartScene::Start() {
    Time::SetTimeScale(1);
    // The opening panel is what leads on to the menu, so without it the menu scene is loaded here.
    if (!UIManager::instance().ShowPanel<StartPanel>()) {
        Log::Warning("StartScene: no opening panel; loading the menu scene at once");
        SceneManager::LoadScene(kMenuSceneName);
    }
}

TW_REGISTER(StartPanel) {
    t.Field("slider", &StartPanel::slider);
    t.Field("bgImg", &StartPanel::bgImg);
    t.Field("sprites", &StartPanel::sprites);
    t.Field("speed", &StartPanel::speed);
    t.State("steps", &StartPanel::steps);
    t.Op("GoMain", &StartPanel::GoMain);
}

void StartPanel::Init() {
    AdShow::AdLoad();
    // The bar starts on its own; unlike LoadPanel, no caller has to hand in an action.
    StartRoutine(Fill(), "Fill");
    ShowRandomSprite(bgImg.Get(), sprites);
}

Routine StartPanel::Fill() {
    bool warned = false;
    while (progress_ < 1.0f) {
        // Waits before the first step, so the bar stands empty for 0.1 s. At a speed of 0.1 it is
        // full after ten steps, about 1 s.
        co_await WaitForSecondsRealtime(0.1);
        // Read at every step: the setting may change while the bar fills.
        float step = CheckedSpeed(speed, 0.1f, warned ? "" : "StartPanel");
        // Remembers a bad speed so that the warning comes once and not at each step.
        warned = warned || speed <= 0;
        progress_ = std::min(1.0f, Settle(progress_ + step));
        ++steps;
        if (Slider* s = slider.Get()) s->SetValueWithoutNotify(progress_);
    }
    GoMain();
}

// Also offered as an operation, so it can be called before the bar is full. done_ then makes the
// call at the end of Fill do nothing; otherwise the menu scene would be loaded twice.
void StartPanel::GoMain() {
    if (done_) return;
    done_ = true;
    SceneManager::LoadScene(kMenuSceneName);
    UIManager::instance().HidePanel<StartPanel>();
    AdShow::AdLoadEnd();
}

// ---------------------------------------------------------------- Loading
TW_REGISTER(Loading) { t.Field("LoadLevelLabel", &Loading::LoadLevelLabel); }

std::string Loading::LabelFor(float progress) {
    // The number is shown only below 0.8: 0.5 gives "Loading... 50%", while 0.8 and above give
    // plain "Loading...".
    if (progress < 0.8f)
        return Format(LanguageManager::Pick("加载中... {0}%", "Loading... {0}%"), LoadingPercent(progress));
    return LanguageManager::Pick("加载中...", "Loading...");
}

void Loading::Start() {
    AdShow::AdLoad();
    StartRoutine(LoadMenu(), "LoadMenu");
}

// Ends what Start began with AdLoad. It hangs on the object's end and not on LoadMenu's, so it
// also comes when the scene goes while the routine is still waiting.
void Loading::OnDestroy() { AdShow::AdLoadEnd(); }

Routine Loading::LoadMenu() {
    AsyncOperation* op = SceneManager::LoadSceneAsync(kMenuSceneName);
    // Failed is tested beside IsDone so that a broken load leaves the loop and reaches the error
    // below.
    while (op && !op->IsDone() && !op->Failed()) {
        if (Text* t = LoadLevelLabel.Get()) t->SetText(LabelFor(op->Progress()));
        co_await NextFrame();
    }
    if (!op || op->Failed()) Log::Error(std::string("Loading: the menu scene ") + kMenuSceneName + " did not load");
}

// ---------------------------------------------------------------- LoadScene
TW_REGISTER(LoadScene) { t.StaticOp("Relaunch", &LoadScene::Relaunch); }

// With no place chosen in this run the menu scene is the target, so a relaunch has somewhere to
// go.
std::string LoadScene::Target() {
    return gRunState.lastLevelLoadName.empty() ? std::string(kMenuSceneName) : gRunState.lastLevelLoadName;
}

void LoadScene::Relaunch() {
    if (gRunState.lastLevelLoadName.empty())
        Log::Info(std::string("LoadScene: no place was chosen; going to the menu scene ") + kMenuSceneName);
    else
        Log::Info("LoadScene: relaunching " + gRunState.lastLevelLoadName);
    SceneManager::LoadScene(Target());
}

void LoadScene::Start() {
    // A paused place may have left time at 0, and the scene loaded next should not start frozen.
    Time::SetTimeScale(1);
    UIManager& ui = UIManager::instance();
    ui.HidePanel("MainPanel");
    ui.HidePanel("LevelPanel");
    ui.HidePanel("GamePanel");
    // The action is a static function, so it needs no LoadScene object to be alive when the bar is
    // full. Without the panel the relaunch happens at once.
    if (LoadPanel* load = ui.ShowPanel<LoadPanel>())
        load->GoMain(&LoadScene::Relaunch);
    else
        Relaunch();
}

// ---------------------------------------------------------------- LoadFromFileExample
TW_REGISTER(LoadFromFileExample) {
    t.Field("PathArr", &LoadFromFileExample::PathArr);
    t.Field("sceneName", &LoadFromFileExample::sceneName);
    t.Field("LodingImage", &LoadFromFileExample::LodingImage);
    t.State("finished", &LoadFromFileExample::finished);
    t.Op("StartGame", &LoadFromFileExample::StartGame);
}

// "packs/pets.v2.bundle?x=1" gives "pets": the query goes first, since a slash inside it would be
// taken for the last one, then the folders, then everything from the first dot. A result that is
// no valid pack name becomes "".
std::string LoadFromFileExample::PackNameFor(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    size_t slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find('.');
    if (dot != std::string::npos) file.resize(dot);
    return ContentPacks::IsValidName(file) ? file : std::string();
}

void LoadFromFileExample::Start() {
    Log::Info("加载AB包");
    // The host may answer after this object is gone; the Ref then yields null and the answer is
    // dropped.
    Ref<LoadFromFileExample> self(this);
    ClientIdeSystem::ControlPaths(ClientIde::ABPath, [self](const std::vector<std::string>& paths) {
        if (LoadFromFileExample* l = self.Get()) l->OnPaths(paths);
    });
}

void LoadFromFileExample::OnPaths(const std::vector<std::string>& paths) {
    // An empty answer starts no loading and leaves the earlier list as it was.
    if (paths.empty()) {
        Log::Info("LoadFromFileExample: the host sent no content packs");
        return;
    }
    PathArr = paths;
    finished = 0;
    StartRoutine(LoadAll(), "LoadAll");
}

Routine LoadFromFileExample::LoadAll() {
    // Packs are mounted from and installed to the cache, so nothing begins until its folder is
    // known.
    if (ContentPacks::CacheFolder().empty()) {
        Log::Warning("LoadFromFileExample: waiting for the pack cache");
        co_await WaitUntil([] { return !ContentPacks::CacheFolder().empty(); });
    }
    // Taken together with the copy below, with no wait between them, so the index stays in range
    // even if PathArr is replaced later.
    const int total = int(PathArr.size());
    // A copy: the list may be replaced by a later host message while packs load.
    const std::vector<std::string> paths = PathArr;
    for (int i = 0; i < total; ++i) {
        const std::string& url = paths[size_t(i)];
        StartRoutine(Animate(i + 1, total));
        if (url.empty()) {
            // finished counts the entries dealt with, not the successes: empty, invalid, mounted
            // and failed ones all add one.
            ++finished;
            continue;
        }
        // Asked again for each pack, since earlier downloads may have taken many frames.
        while (ContentPacks::CacheFolder().empty()) {
            Log::Info("加载失败");
            co_await NextFrame();
        }
        std::string name = PackNameFor(url);
        if (name.empty()) {
            Log::Warning("LoadFromFileExample: " + url + " names no valid pack; skipped");
            ++finished;
            continue;
        }
        // A cached pack saves the download only if it also mounts; when mounting fails, the code
        // goes on and fetches it again.
        if (ContentPacks::CachedVersion(name) == "1" && ContentPacks::Mount(name)) {
            ++finished;
            continue;
        }
        // No callback is needed, as the response is read from the request after the wait.
        WebRequest request = WebClient::GetBytes(url, WebCallback{});
        co_await WaitFor(request);
        ++finished;
        const WebResponse& r = request.Response();
        // One bad pack must not keep the player from the game: log it and go on.
        if (!r.ok) {
            Log::Warning("LoadFromFileExample: " + url + ": " + r.error + "; going on with the next pack");
            continue;
        }
        // Stored under the same "1" that the cache test above looks for; with a different mark the
        // pack would be downloaded at each start.
        if (!ContentPacks::Install(name, "1", r.body))
            Log::Warning("LoadFromFileExample: pack " + name + " from " + url + " was discarded; going on");
    }
    // Reached however the single packs ended, so failed downloads do not block the game.
    StartGame();
}

Routine LoadFromFileExample::Animate(int n, int total) {
    float target = total > 0 ? float(n / total) : 0.0f;
    Log::Info(Format("LoadFromFileExample {0}/{1} {2}", n, total, total > 0 ? float(n) / float(total) : 0.0f));
    float sum = 0;
    while (sum <= target) {
        // Real time again, so the picture also fills while the game's time stands still.
        co_await WaitForSecondsRealtime(0.01);
        sum += 0.05f;
        if (Image* img = LodingImage.Get()) img->SetFillAmount(sum);
    }
}

void LoadFromFileExample::StartGame() {
    Log::Info("AB包加载完成");
    if (sceneName.empty()) {
        Log::Warning(std::string("LoadFromFileExample: no scene named; going to the menu scene ") + kMenuSceneName);
        SceneManager::LoadScene(kMenuSceneName);
        return;
    }
    SceneManager::LoadScene(sceneName);
}

}  // namespace tw::game
