// The operator's switches as the game reads them from the configuration endpoint: the
// redirect check (panel and controls), the multiplayer switch, and the content switches
// of this edition, each as a table of cases.
#include <fstream>

#include "game/services/channel_bridge.h"
#include "game/services/content_switches.h"
#include "game/services/remote_config.h"
#include "services_test_stage.h"

namespace tw::game {
namespace {

// The check finds the controls by name, so the scene must use exactly these names. The panel is
// left active to show that Start hides it.
class RedirectStage : public ServicesStage {
protected:
    GameObject* panel = nullptr;
    void MakeScene() {
        Make("JumpButton");
        Make("Move_Turn_Joystick");
        panel = Make("RedirectPanel");
        auto* check = Make("RedirectCheck")->AddComponent<RedirectCheck>();
        check->RedirectPanel = Ref<GameObject>(panel);
    }
};

// A redirect needs a successful answer and the mark in its body. The failing cases serve the mark
// as well, so the status or the absent endpoint is what stops them.
TEST_F(RedirectStage, TheFileDecidesWhetherThePlaceIsRetired) {
    struct Case {
        const char* name;
        bool endpoint;
        int status;
        std::string body;
        bool redirected;
        const char* line;  // the line logged ("" for none of the two)
    };
    const Case cases[] = {
        {"the mark on the second line", true, 200, "version=3\nredirect=true", true,
         "Show Redirect Frame : version=3\nredirect=true"},
        {"no mark", true, 200, "version=3\nredirect=false", false, "WWW Ok!: version=3\nredirect=false"},
        {"a 404 whose body holds the mark", true, 404, "redirect=true", false, ""},
        {"a server error", true, 500, "redirect=true", false, ""},
        {"no endpoint", false, 200, "redirect=true", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        // Clears the address set by the previous case; without this the last case, which wants no
        // endpoint, would still have one.
        ConfigEndpoint::Reset();
        if (c.endpoint) UseServer();
        Serve("/config.txt", c.status, c.body);
        LogCapture log;
        MakeScene();
        Frame();  // Start: the panel hides, the fetch goes out
        // The panel is already hidden while the answer is on its way, and only the mark brings it
        // back.
        EXPECT_FALSE(panel->ActiveSelf());
        EXPECT_TRUE(log.Contains("init ad"));
        SettleWeb();
        EXPECT_EQ(panel->ActiveSelf(), c.redirected);
        // After a redirect neither control can be found by name; otherwise both are still there.
        EXPECT_EQ(GameObject::Find("JumpButton") == nullptr, c.redirected);
        EXPECT_EQ(GameObject::Find("Move_Turn_Joystick") == nullptr, c.redirected);
        if (*c.line) {
            EXPECT_TRUE(log.Contains(c.line));
        }
        if (!c.redirected) {
            EXPECT_FALSE(log.Contains("Show Redirect Frame"));
        }
        // With a failed request or no endpoint, neither of the two result lines may appear.
        if (!*c.line) {
            EXPECT_FALSE(log.Contains("WWW Ok!"));
        }
    }
}

// After 60 frames (1 s) nothing is logged; after 130 (about 2.17 s) the line appears once. No
// endpoint is set here, so it does not depend on the configuration.
TEST_F(RedirectStage, PlayAdsFollowsTwoSecondsAfterTheStart) {
    LogCapture log;
    MakeScene();
    Frames(60);
    EXPECT_FALSE(log.Contains("PlayAd"));
    Frames(70);
    EXPECT_EQ(log.Count("PlayAd"), 1);
}

TEST_F(RedirectStage, TheButtonOpensTheRemoteAddressOrItsOwn) {
    auto* button = Make("RedirectButton")->AddComponent<RedirectButton>();
    button->StoreAddress = "market://details?id=org.example.next";
    // No remote settings are loaded yet, so the button uses its own address.
    button->OnClick();
    ASSERT_EQ(Application::OpenedURLs().size(), 1u);
    EXPECT_EQ(Application::OpenedURLs().back(), "market://details?id=org.example.next");

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tw_redirect_button";
    std::filesystem::create_directories(dir);
    for (const char* remote : {"https://store.example/next", "javascript:alert(1)"}) {
        SCOPED_TRACE(remote);
        {
            // The inner block closes the stream, which puts the text on disk before Load reads it.
            // Truncating drops the address of the previous pass.
            std::ofstream out(dir / RemoteSettings::kFileName, std::ios::trunc);
            out << "{\"redirect_store_url\": \"" << remote << "\"}";
        }
        ASSERT_TRUE(RemoteSettings::Load(dir));
        // Opened addresses add up over the whole test, so each click is judged by the growth of
        // the list.
        const size_t before = Application::OpenedURLs().size();
        button->OnClick();
        // True when the address begins with "https". For the other one the count must stay the
        // same, so a refused remote address does not fall back to the button's own.
        const bool safe = std::string(remote).rfind("https", 0) == 0;
        EXPECT_EQ(Application::OpenedURLs().size(), before + (safe ? 1 : 0)) << "refused schemes open nothing";
        if (safe) {
            EXPECT_EQ(Application::OpenedURLs().back(), remote);
        }
    }
    std::filesystem::remove_all(dir);
}

class UndergroundStage : public ServicesStage {
protected:
    GameObject *multi = nullptr, *single = nullptr, *play = nullptr;
    UndergroundConfig* config = nullptr;
    // The version becomes part of the requested file name: "1" asks for
    // /underground_config_1.json. The play button starts hidden, so the swap with the other two
    // can be seen.
    void MakeScene(const std::string& version) {
        multi = Make("MultiplayerButton");
        single = Make("SinglePlayerButton");
        play = Make("PlayButton");
        play->SetActive(false);
        config = Make("UndergroundConfig")->AddComponent<UndergroundConfig>();
        config->VersionNumher = version;
        config->MultiplayerButton = Ref<GameObject>(multi);
        config->SinglePlayerButton = Ref<GameObject>(single);
        config->PlayButton = Ref<GameObject>(play);
    }
};

// Only a JSON false under the right key, in a successful answer, hides the choice. A string
// "false", a missing key, a broken body or an error status leaves the buttons as they were and
// logs the reason.
TEST_F(UndergroundStage, TheDownloadedSwitchHidesTheMultiplayerChoiceOnlyWhenFalse) {
    struct Case {
        const char* name;
        std::string version;
        int status;
        std::string body;
        bool hidden;
        const char* failure;  // a part of the failure line, "" for none
    };
    const Case cases[] = {
        {"true", "1", 200, R"({"underground_multiplayer": true})", false, ""},
        {"false", "1", 200, R"({"underground_multiplayer": false})", true, ""},
        {"false as a string", "1", 200, R"({"underground_multiplayer": "false"})", false,
         "underground_multiplayer: expected"},
        {"not JSON", "1", 200, "underground_multiplayer=false", false, "parse error"},
        {"not an object", "1", 200, "[false]", false, "expected an object"},
        {"a missing key", "1", 200, R"({"multiplayer": false})", false, "underground_multiplayer: missing"},
        {"a 404", "1", 404, R"({"underground_multiplayer": false})", false, "HTTP 404"},
        {"a version that is no plain name", "../1", 200, R"({"underground_multiplayer": false})", false,
         "is not letters"},
    };
    UseServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        // Most cases use the same path, and Serve replaces the earlier answer for it.
        Serve("/underground_config_" + c.version + ".json", c.status, c.body);
        MakeScene(c.version);
        Frame();
        LogCapture log;
        // The test starts the routine by name, because nothing in the scene does so itself.
        config->StartRoutine("FetchMediationConfig");
        SettleWeb();
        EXPECT_TRUE(log.Contains("AdMediation fetching config : "));
        EXPECT_EQ(log.Count("FetchMediationConfig complete"), 1) << "always ends with the complete line";
        // The two mode buttons go together, and the single play button takes their place.
        EXPECT_EQ(multi->ActiveSelf(), !c.hidden);
        EXPECT_EQ(single->ActiveSelf(), !c.hidden);
        EXPECT_EQ(play->ActiveSelf(), c.hidden);
        if (*c.failure) {
            EXPECT_TRUE(log.Contains("FetchMediationConfig failed ")) << "failure line";
            EXPECT_TRUE(log.Contains(c.failure));
        } else {
            EXPECT_FALSE(log.Contains("FetchMediationConfig failed"));
        }
    }
}

TEST_F(UndergroundStage, NothingStartsTheFetch) {
    UseServer();
    MakeScene("1");
    Frames(10);
    SettleWeb();
    // Counted at the server, so a request whose answer was ignored would show up too.
    EXPECT_EQ(server.RequestCount(), 0);
    EXPECT_TRUE(multi->ActiveSelf());
}

// ---------------------------------------------------------------- content switches
using SwitchStage = ServicesStage;

// Looks at two moments: right after the component is added, and after one frame, when Start has
// run. HideForNotXmas hides its object at the first moment; the other switches that hide do so at
// the second. Rows with true twice leave the object shown.
TEST_F(SwitchStage, EachSwitchActsAtItsMomentInThisEdition) {
    struct Case {
        const char* type;
        std::function<void(GameObject*)> add;
        // Whether the object is expected to be active at each of the two moments.
        bool afterCreation, afterStart;
    };
    const Case cases[] = {
        {"HideByEnv Android", [](GameObject* g) { g->AddComponent<HideByEnv>()->Env = EnvType::Android; }, true, false},
        {"HideByEnv IOS", [](GameObject* g) { g->AddComponent<HideByEnv>()->Env = EnvType::IOS; }, true, true},
        {"HideForNonAmazonUnderground", [](GameObject* g) { g->AddComponent<HideForNonAmazonUnderground>(); }, true,
         false},
        {"HideNotAmazonUnderground", [](GameObject* g) { g->AddComponent<HideNotAmazonUnderground>(); }, true, false},
        {"HideForNotOrvane", [](GameObject* g) { g->AddComponent<HideForNotOrvane>(); }, true, false},
        {"HideForNotXmas", [](GameObject* g) { g->AddComponent<HideForNotXmas>(); }, false, false},
        {"HideForAmazonAppstore", [](GameObject* g) { g->AddComponent<HideForAmazonAppstore>(); }, true, true},
        {"HideForAmazonUnderground", [](GameObject* g) { g->AddComponent<HideForAmazonUnderground>(); }, true, true},
        {"HideForOrvane", [](GameObject* g) { g->AddComponent<HideForOrvane>(); }, true, true},
        {"HideForOrvaneAndroid", [](GameObject* g) { g->AddComponent<HideForOrvaneAndroid>(); }, true, true},
        {"ShowForOrvane", [](GameObject* g) { g->AddComponent<ShowForOrvane>(); }, true, true},
        {"AltTextForOrvane", [](GameObject* g) { g->AddComponent<AltTextForOrvane>()->AltText = "x"; }, true, true},
        {"HideForNoAdAvailable", [](GameObject* g) { g->AddComponent<HideForNoAdAvailable>(); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        World::Reset();
        GameObject* g = Make("Content");
        c.add(g);
        EXPECT_EQ(g->ActiveSelf(), c.afterCreation);
        Frame();
        EXPECT_EQ(g->ActiveSelf(), c.afterStart);
    }
}

TEST_F(SwitchStage, TheAvailabilityCheckRepeatsAndChangesNothing) {
    GameObject* g = Make("Offer");
    GameObject* target = Make("Target");
    auto* s = g->AddComponent<HideForNoAdAvailable>();
    s->CheckFrequency = 0.5f;
    s->DisableObject = Ref<GameObject>(target);
    // 61 frames are just over one second, which holds two periods of 0.5 s.
    Frames(61);
    EXPECT_EQ(s->checks, 2);
    EXPECT_TRUE(g->ActiveSelf());
    EXPECT_TRUE(target->ActiveSelf());

    LogCapture log;
    auto* bad = Make("Bad")->AddComponent<HideForNoAdAvailable>();
    // A negative period is refused when the component starts: it is logged by field name and
    // replaced by the default.
    bad->CheckFrequency = -1;
    Frame();
    EXPECT_TRUE(log.Contains("CheckFrequency"));
    EXPECT_EQ(bad->CheckFrequency, HideForNoAdAvailable::kDefaultFrequency);
}

TEST_F(SwitchStage, CueSwitchesFireOnEveryEnable) {
    struct Case {
        const char* type;
        std::function<void(GameObject*)> add;
        const char* code;
    };
    const Case cases[] = {
        {"EnableShow101", [](GameObject* g) { g->AddComponent<EnableShow101>(); }, "101"},
        {"EnableShow107", [](GameObject* g) { g->AddComponent<EnableShow107>(); }, "107"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        World::Reset();
        // The host outlives World::Reset, so messages of the previous case would add to the counts
        // below.
        host->ClearSent();
        GameObject* g = Make("Panel");
        // Added to an inactive panel, the component sends nothing; the first message needs an
        // activation.
        g->SetActive(false);
        c.add(g);
        EXPECT_EQ(host->SentCount(ClientIde::Native), 0);
        // No frame runs in this loop, so each message must go out during the activation itself.
        for (int i = 0; i < 2; ++i) {
            g->SetActive(true);
            g->SetActive(false);
        }
        EXPECT_EQ(host->SentCount(ClientIde::Native), 2);
        EXPECT_TRUE(host->WasSent(ClientIde::Native, std::string(c.code)));
    }
}

// The component applies its switch when the value differs from the previous state, and then to all
// children at once. In between, a child may be changed from outside.
TEST_F(SwitchStage, MobileContentFollowsItsSwitchEveryFrame) {
    GameObject* root = Make("MobileControls");
    GameObject* a = Make("Joystick", root);
    GameObject* b = Make("JumpButton", root);
    // Hidden on purpose, to show that adding the component turns every child on, whatever its
    // state was.
    b->SetActive(false);
    auto* m = root->AddComponent<DisableMobileContent>();
    EXPECT_TRUE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf()) << "created: every child shown";
    EXPECT_TRUE(m->mobileControlsPreviousState);
    Frame();
    // Setting the switch does not touch the children itself; the test runs a frame before looking
    // at them.
    m->SetMobileControlsStatus(false);
    Frame();
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_FALSE(b->ActiveSelf());
    EXPECT_FALSE(m->mobileControlsPreviousState);
    a->SetActive(true);  // set by someone else: stays until the switch changes again
    Frame();
    EXPECT_TRUE(a->ActiveSelf());
    // The value changes again, so the children are shown again, among them the button hidden
    // above.
    m->SetMobileControlsStatus(true);
    Frame();
    EXPECT_TRUE(b->ActiveSelf());
}

}  // namespace
}  // namespace tw::game
