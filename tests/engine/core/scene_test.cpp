// Scene loading: immediate (end of frame), asynchronous (progress, time scale 0),
// unknown scenes, persistent objects, the scene-loaded hook, time scale across loads.
#include "core_fixture.h"

namespace tw::test {
namespace {

using Strings = std::vector<std::string>;

// Runs a scene load from inside a routine in two ways: AwaitLoad suspends on the operation itself,
// LoadAsync polls it once per frame. The tests mark its object DontDestroyOnLoad, because
// otherwise it would go away with the old scene before done could be set.
class Loader : public Behaviour {
    TW_TYPE(Loader, Behaviour)
public:
    std::string target;
    std::vector<float> progress;
    bool done = false;
    Routine AwaitLoad() {
        AsyncOperation* op = SceneManager::LoadSceneAsync(target);
        co_await *op;
        done = true;
    }
    Routine LoadAsync() {
        AsyncOperation* op = SceneManager::LoadSceneAsync(target);
        while (!op->IsDone()) {
            // Sampled before the yield and not after the loop, so the finished state is not
            // recorded. That is why the last sample the test expects is 0.9 and not 1.
            progress.push_back(op->Progress());
            co_await NextFrame();
        }
        done = true;
    }
};
TW_REGISTER(Loader) { t.Field("target", &Loader::target); }

class Scenes : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The position in this list is the build index: Menu is 0 and Game is 1.
        SceneManager::SetBuildList({"Menu", "Game"});
        // The builders run when a scene loads, long after this loop has ended, so the lambda
        // copies n. The pointer stays valid because it refers to a string literal.
        for (const char* n : {"Menu", "Game"})
            AddScene(n, [n](auto& roots) {
                auto g = GameObject::NewDetached(std::string(n) + "Root");
                AddRecorder(*g, n);
                roots.push_back(std::move(g));
            });
    }
};

TEST_F(Scenes, ImmediateLoadIsDeferredToTheEndOfTheFrame) {
    Load("Menu");
    SceneManager::LoadScene("Game");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu") << "the caller's following statements still see the old scene";
    EXPECT_NE(GameObject::Find("MenuRoot"), nullptr);
    // Drops the Awake and OnEnable that Load already recorded, leaving the trace to the one frame
    // under test.
    Trace().clear();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
    EXPECT_EQ(World::Get().ActiveScene().BuildIndex(), 1);
    // The old scene gets its whole first frame before it is torn down. Game.Start is missing
    // because the new scene only wakes in this frame and starts in the next.
    EXPECT_EQ(Trace(), (Strings{"Menu.Start", "Menu.Update", "Menu.LateUpdate", "Menu.OnDisable", "Menu.OnDestroy",
                                "Game.Awake", "Game.OnEnable"}));
}

TEST_F(Scenes, LoadByBuildIndexAndUnknownScenesStayPut) {
    SceneManager::LoadScene(0);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    SceneManager::LoadScene("Nowhere");
    // The build list has two entries, so 7 is past its end. Both bad requests are logged and leave
    // the active scene alone.
    SceneManager::LoadScene(7);
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    EXPECT_TRUE(log_.Contains("scene 'Nowhere' does not exist"));
    EXPECT_TRUE(log_.Contains("no scene at build index 7"));
}

TEST_F(Scenes, AsyncLoadAdvancesAtTimeScaleZeroWithRisingProgress) {
    Load("Menu");
    SceneManager::SetAsyncLoadFrames(10);
    auto* holder = GameObject::Create("holder");
    World::Get().DontDestroyOnLoad(holder);
    auto* l = holder->AddComponent<Loader>();
    l->target = "Game";
    // With scaled time stopped, the load and the NextFrame waits can only advance by frames.
    Time::SetTimeScale(0);
    l->StartRoutine(l->LoadAsync(), "load");
    Frames(30);
    EXPECT_TRUE(l->done);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "time scale survives a scene load";
    // An ASSERT and not an EXPECT, since the checks below index progress[3] and call back().
    ASSERT_GE(l->progress.size(), 10u) << "the load spans several frames";
    for (size_t i = 1; i < l->progress.size(); ++i) EXPECT_GE(l->progress[i], l->progress[i - 1]);
    EXPECT_GT(l->progress[3], 0.0f);
    EXPECT_LT(l->progress[3], 0.9f) << "labels can show intermediate values";
    EXPECT_FLOAT_EQ(l->progress.back(), 0.9f);
}

TEST_F(Scenes, ARoutineCanAwaitASceneLoad) {
    Load("Menu");
    auto* holder = GameObject::Create("holder");
    World::Get().DontDestroyOnLoad(holder);
    auto* l = holder->AddComponent<Loader>();
    l->target = "Game";
    l->StartRoutine(l->AwaitLoad());
    // The load is still running after 5 frames and has finished by 15 in total.
    Frames(5);
    EXPECT_FALSE(l->done);
    Frames(10);
    EXPECT_TRUE(l->done);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Game");
}

TEST_F(Scenes, ResetRunsTheRegisteredStaticResets) {
    // The handler can still be called after this test returns, so the counter it resets must be
    // static and not a local.
    static int counter = 0;
    static bool registered = false;
    // Registering once per process keeps a repeated run of the test from adding a second handler.
    if (!registered) World::AddResetHandler([] { counter = 0; });
    registered = true;
    counter = 5;
    World::Reset();
    EXPECT_EQ(counter, 0);
}

TEST_F(Scenes, AsyncLoadOfAMissingSceneFailsAndStays) {
    Load("Menu");
    AsyncOperation* op = SceneManager::LoadSceneAsync("Nowhere");
    Frames(15);
    EXPECT_TRUE(op->Failed());
    // Failure does not count as done, so code that waits on IsDone alone, as Loader::LoadAsync
    // does, needs a scene that exists.
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
}

TEST_F(Scenes, ASceneThatCannotBeBuiltIsReportedToTheLoadFailedHooksAndTheGameStays) {
    // Makes the name "Broken" pass as a known scene although no builder was added for it. The load
    // then fails while building, a different path from the unknown name "Nowhere".
    SceneManager::SetExtraSceneCheck([](const std::string& n) { return n == "Broken"; });
    std::vector<std::string> failed;
    int hook = SceneManager::AddLoadFailedHook([&](const std::string& scene, const std::string& err) {
        failed.push_back(scene + ": " + err);
    });
    Load("Menu");
    LogCapture log;
    SceneManager::LoadScene("Broken");
    Frames(1);
    EXPECT_EQ(failed, Strings{"Broken: no scene Broken"});
    EXPECT_TRUE(log.ContainsAt(LogLevel::Error, "SceneManager LoadScene: no scene Broken"));
    AsyncOperation* op = SceneManager::LoadSceneAsync("Broken");
    Frames(15);
    EXPECT_TRUE(op->Failed());
    EXPECT_EQ(failed.size(), 2u) << "once for the immediate load, once for the asynchronous one";
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Menu");
    // The hook refers to the local vector, so it has to be removed before the test ends. The load
    // after this shows that a removed hook is no longer called.
    SceneManager::RemoveLoadFailedHook(hook);
    SceneManager::LoadScene("Broken");
    Frames(1);
    EXPECT_EQ(failed.size(), 2u);
}

TEST_F(Scenes, PersistentObjectsSurviveAndKeepTheirRoutines) {
    Load("Menu");
    auto* keep = GameObject::Create("keep");
    AddRecorder(*keep, "keep");
    World::Get().DontDestroyOnLoad(keep);
    // The raw pointer would stay non-null after a destruction, so survival is checked through a
    // Ref.
    Ref<GameObject> ref(keep);
    Load("Game");
    Frames(1);
    EXPECT_TRUE(ref);
    EXPECT_NE(GameObject::Find("keep"), nullptr);
    EXPECT_EQ(GameObject::Find("MenuRoot"), nullptr);
    EXPECT_TRUE(TraceOf("keep.OnDestroy").empty());
}

TEST_F(Scenes, SceneLoadedHookRunsAfterAwakeBeforeStart) {
    // Added before Load because Awake, OnEnable and the hook all run inside it; Start waits for
    // the following frame.
    int id = SceneManager::AddSceneLoadedHook([](const Scene& s) { Note("loaded " + s.Name()); });
    Load("Menu");
    Frames(1);
    SceneManager::RemoveSceneLoadedHook(id);
    EXPECT_EQ(Trace(),
              (Strings{"Menu.Awake", "Menu.OnEnable", "loaded Menu", "Menu.Start", "Menu.Update", "Menu.LateUpdate"}));
}

}  // namespace
}  // namespace tw::test
