// Scenes and scene loading. A scene is a list of root objects; the active scene is
// replaced by loading another one (objects marked persistent stay). Loading by name
// or build index takes effect at the end of the current frame; asynchronous loads
// advance one step per frame (also at time scale 0), report progress up to 0.9, and
// activate the new scene when they reach it (progress 1, done).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace tw {

class GameObject;

class Scene {
public:
    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    const std::vector<std::unique_ptr<GameObject>>& Roots() const { return roots_; }
    bool IsPersistent() const { return persistent_; }

private:
    friend class World;
    friend struct WorldAccess;
    friend class GameObject;
    std::string name_;
    int buildIndex_ = -1;
    bool persistent_ = false;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

// Progress of an asynchronous scene load; owned by the scene manager, alive for the run.
class AsyncOperation {
public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool on) { allowActivation_ = on; }
    const std::string& SceneName() const { return scene_; }
    bool Failed() const { return failed_; }
    auto operator co_await() const { return WaitFor(*this); }

private:
    friend class World;
    friend struct WorldAccess;
    std::string scene_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool allowActivation_ = true;
    int frames_ = 0;
};

// Builds the objects of a scene into the (empty) scene: the asset module installs a
// builder that reads scene files; tests install builders that make scenes in code.
// Returns false with err set when the scene cannot be built (nothing is changed then).
using SceneBuilder =
    std::function<bool(const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots, std::string& err)>;

namespace SceneManager {
// The build list: scene names in build-index order.
void SetBuildList(std::vector<std::string> names);
const std::vector<std::string>& BuildList();
int BuildIndexOf(const std::string& name);  // -1 when not listed
std::string SceneNameAt(int index);         // "" when out of range
void SetBuilder(SceneBuilder builder);
// Registers a scene that exists without being in the build list (tests, tools, packs).
void SetExtraSceneCheck(std::function<bool(const std::string&)> exists);
bool SceneExists(const std::string& name);

// Immediate load at the end of this frame. An unknown scene logs an error naming it
// and the game stays where it is.
void LoadScene(const std::string& name);
void LoadScene(int buildIndex);
AsyncOperation* LoadSceneAsync(const std::string& name);
AsyncOperation* LoadSceneAsync(int buildIndex);
// Frames an async load takes to reach 0.9 (default 10).
void SetAsyncLoadFrames(int frames);

const Scene& ActiveScene();
std::string ActiveSceneName();

// Called after a scene was loaded and its objects' Awake/OnEnable ran (before Start).
int AddSceneLoadedHook(std::function<void(const Scene&)> fn);
void RemoveSceneLoadedHook(int id);
// Called when a scene cannot be built (a damaged scene or template file), after its
// error line: the load is dropped and the game stays in the scene it was in, so the app
// can show the fault instead of leaving a loading screen waiting.
int AddLoadFailedHook(std::function<void(const std::string& scene, const std::string& error)> fn);
void RemoveLoadFailedHook(int id);
}  // namespace SceneManager

}  // namespace tw
