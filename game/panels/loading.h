// Moving between scenes: the loading panel's fake progress before a place starts, the
// opening screen, the "Loading" scene's label while the menu loads, the "LoadScene"
// relaunch of the place chosen last, and the content-pack loader that fetches the
// host's packs (cache or download, version 1) before loading a named scene.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// The menu scene every loading screen leads back to.
inline constexpr const char* kMenuSceneName = "CatDogStart";

// The percentage the loading label shows for an asynchronous load's progress: the
// progress times 100 in 32-bit float, cut to a whole number (0.9 gives 90).
int LoadingPercent(float progress);

// Settings: "slider" (Slider), "bgImg" (Image), "sprites" (background paths), "speed"
// (progress per 0.1 s step, default 0.05).
class LoadPanel : public BasePanel {
    TW_TYPE(LoadPanel, BasePanel)
public:
    Ref<Slider> slider;
    Ref<Image> bgImg;
    std::vector<std::string> sprites;
    float speed = 0.05f;

    void Init() override;
    void ShowPanel() override { GetGameObject().SetActive(true); }
    // Fills the bar in real time; the first time it is full runs action once, closes
    // the panel and fires the load-end cue.
    void GoMain(std::function<void()> action);
    float Progress() const { return progress_; }

private:
    Routine Fill(std::function<void()> action);
    void SetProgress(float v);
    float progress_ = 0;
    bool running_ = false;
};

// The opening screen's entry behaviour: time scale 1 and the opening panel.
class StartScene : public Behaviour {
    TW_TYPE(StartScene, Behaviour)
public:
    void Start() override;
};

// Settings: "slider", "bgImg", "sprites", "speed" (default 0.1). Fills in real time, then
// loads the menu scene.
class StartPanel : public BasePanel {
    TW_TYPE(StartPanel, BasePanel)
public:
    Ref<Slider> slider;
    Ref<Image> bgImg;
    std::vector<std::string> sprites;
    float speed = 0.1f;

    void Init() override;
    void ShowPanel() override { GetGameObject().SetActive(true); }
    // Loads the menu scene at once, closes the panel, fires the load-end cue.
    void GoMain();
    float Progress() const { return progress_; }
    int steps = 0;  // progress steps taken (inspectable state "steps")

private:
    Routine Fill();
    float progress_ = 0;
    bool done_ = false;
};

// Entry behaviour of the "Loading" scene. Setting: "LoadLevelLabel" (Text).
class Loading : public Behaviour {
    TW_TYPE(Loading, Behaviour)
public:
    Ref<Text> LoadLevelLabel;
    void Start() override;
    void OnDestroy() override;
    // The label for a load progress: "Loading... {0}%" below 0.8, then "Loading..."
    // (Chinese forms when the language is Chinese).
    static std::string LabelFor(float progress);

private:
    Routine LoadMenu();
};

// Entry behaviour of the "LoadScene" scene: behind the loading panel, loads the place
// chosen last (StartUI::LastLevelLoadName) with the hand-off values and game type as
// they are; with no place chosen it goes to the menu scene instead.
class LoadScene : public Behaviour {
    TW_TYPE(LoadScene, Behaviour)
public:
    void Start() override;
    // The scene the relaunch loads.
    static std::string Target();
    static void Relaunch();
};

// The content-pack boot loader. Settings: "PathArr" (pack addresses, normally sent by
// the host), "sceneName" (loaded when every entry is done), "LodingImage" (Image, filled).
// A pack's name is the last path segment of its address without the extension.
class LoadFromFileExample : public Behaviour {
    TW_TYPE(LoadFromFileExample, Behaviour)
public:
    std::vector<std::string> PathArr;
    std::string sceneName;
    Ref<Image> LodingImage;

    void Start() override;
    // Takes the host's list: empty does nothing, otherwise the pack loop starts.
    void OnPaths(const std::vector<std::string>& paths);
    // Logs the end of the packs and loads sceneName.
    void StartGame();
    // The pack name an address names ("" when it names none that is valid).
    static std::string PackNameFor(const std::string& url);
    // Entries finished so far (skipped, loaded or discarded).
    int finished = 0;

private:
    Routine LoadAll();
    Routine Animate(int n, int total);
};

}  // namespace tw::game
