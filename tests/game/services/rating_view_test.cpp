// The rating view and store links of the menu, and the reminders service: the prompt's
// paths with and without a network, subscriptions, the use counted by a won place, the
// exact store addresses, and reminders by language.
#include "engine/services/rating.h"
#include "game/services/menu_items.h"
#include "game/services/notification_service.h"
#include "game/services/rate.h"
#include "services_test_stage.h"

namespace tw::game {
namespace {

// Stands in for the menu's 3D items.
class FakeItems : public Behaviour, public MenuGameItems {
    TW_TYPE(FakeItems, Behaviour)
public:
    // Holds the argument of each call in order, so a test can check the values and also that no
    // extra call came.
    std::vector<bool> calls;
    // Registration lasts from Awake to OnDestroy. The component passes itself for both arguments.
    void Awake() override { MenuGameItems::Register(*this, *this); }
    void OnDestroy() override { MenuGameItems::Unregister(*this); }
    void ShowHideGameItems(bool show) override { calls.push_back(show); }
};
TW_REGISTER(FakeItems) {}

class RateStage : public ServicesStage {
protected:
    // The first question, and the follow-up that takes its place after RateLow.
    GameObject *ratePanel = nullptr, *badPanel = nullptr;
    Rate* rate = nullptr;
    FakeItems* items = nullptr;
    // Builds the items before the view, so that calls the view makes from its creation on are
    // recorded. The default of 3 matches the three RecordUse calls in the test of a due prompt.
    void MakeMenu(int uses = 3) {
        items = Make("Menu")->AddComponent<FakeItems>();
        ratePanel = Make("RatePanel");
        badPanel = Make("BadRatePanel");
        // Both panels start hidden, so a panel found active later was shown by the view.
        ratePanel->SetActive(false);
        badPanel->SetActive(false);
        GameObject* view = Make("RateView");
        view->SetActive(false);  // settings first, as a scene file sets them before Awake
        rate = view->AddComponent<Rate>();
        rate->RatePanel = Ref<GameObject>(ratePanel);
        rate->BadRatePanel = Ref<GameObject>(badPanel);
        rate->usesBeforePrompt = uses;
        rate->StoreAddress = "market://details?id=org.tailwag.game";
        // Awake runs here with the fields above already set; a setting assigned after this line
        // would miss it.
        view->SetActive(true);
    }
    // Turns seconds into frames of 1/60 s. Adding 0.5 rounds to the nearest frame, because a
    // product such as 3.3 * 60 may land just below 198 and would otherwise be cut to 197.
    void Seconds(double s) { Frames(int(s * 60 + 0.5)); }
};

// No frame runs between MakeMenu and the checks, so the settings must be handed over while the
// view is created, not in Start.
TEST_F(RateStage, SettingsReachTheSharedPromptWhenCreated) {
    MakeMenu(4);
    EXPECT_EQ(SharedRatingPrompt().UsageThreshold(), 4);
    EXPECT_EQ(SharedRatingPrompt().StoreAddress(), "market://details?id=org.tailwag.game");
    EXPECT_TRUE(SharedRatingPrompt().CustomPromptView());
}

// Three uses meet the threshold of 3. The two waits bracket the delay: after 198 frames (3.3 s)
// the panel is still hidden, after 24 more (3.7 s) it is shown.
TEST_F(RateStage, ADuePromptShowsThreeAndAHalfSecondsAfterTheMenuStarts) {
    for (int i = 0; i < 3; ++i) SharedRatingPrompt().RecordUse();
    LogCapture log;
    MakeMenu();
    Seconds(3.3);
    EXPECT_FALSE(ratePanel->ActiveSelf());
    Seconds(0.4);
    EXPECT_TRUE(ratePanel->ActiveSelf());
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "ShowRatingPrompt"));
    // A single entry: the 3D items were hidden once and not yet brought back.
    EXPECT_EQ(items->calls, std::vector<bool>{false});
}

TEST_F(RateStage, TooFewUsesAskNothing) {
    SharedRatingPrompt().RecordUse();
    MakeMenu();
    // Five seconds is well past the 3.5 s delay, so a prompt that was merely late would still be
    // seen.
    Seconds(5);
    EXPECT_FALSE(ratePanel->ActiveSelf());
}

TEST_F(RateStage, RatingHighOpensTheStoreOnlyWithANetworkAndMarksEitherWay) {
    for (const bool network : {true, false}) {
        SCOPED_TRACE(network ? "online" : "offline");
        // The second pass needs a clean state: the rated and declined marks and the opened address
        // of the online pass would otherwise still be there. The network is set after the reset,
        // so the reset cannot undo it.
        World::Reset();
        Application::Reset();
        Prefs::DeleteAll();
        Application::SetNetworkReachable(network);
        MakeMenu();
        // Called directly, so neither the use count nor the start delay plays a part.
        rate->ShowRatingPrompt();
        rate->RateHigh();
        EXPECT_EQ(Application::OpenedURLs().size(), network ? 1u : 0u);
        if (network) {
            EXPECT_EQ(Application::OpenedURLs()[0], "market://details?id=org.tailwag.game");
        }
        // Both marks are expected offline too: the answer counts even though no address was
        // opened.
        EXPECT_TRUE(SharedRatingPrompt().IsRated());
        EXPECT_TRUE(SharedRatingPrompt().IsDeclined());
        EXPECT_FALSE(ratePanel->ActiveSelf());
        EXPECT_FALSE(badPanel->ActiveSelf());
        EXPECT_EQ(items->calls, (std::vector<bool>{false, true})) << "3D items back";
    }
}

TEST_F(RateStage, RatingLowShowsTheFollowUpThenCloses) {
    MakeMenu();
    rate->ShowRatingPrompt();
    // Captured from here on, so the lines checked at the end come from the answer and not from
    // showing the prompt.
    LogCapture log;
    rate->RateLow();
    EXPECT_TRUE(SharedRatingPrompt().IsRated());
    // A low rating is not yet a decline; that mark comes with SendBadRateEmail, which also closes
    // the follow-up.
    EXPECT_FALSE(SharedRatingPrompt().IsDeclined());
    EXPECT_FALSE(ratePanel->ActiveSelf());
    EXPECT_TRUE(badPanel->ActiveSelf());
    rate->SendBadRateEmail();
    EXPECT_TRUE(SharedRatingPrompt().IsDeclined());
    EXPECT_FALSE(badPanel->ActiveSelf());
    EXPECT_TRUE(Application::OpenedURLs().empty()) << "nothing is sent anywhere";
    for (const char* line : {"RateLow", "SendBadRateEmail", "CloseRatePanel"}) EXPECT_TRUE(log.Contains(line)) << line;
}

TEST_F(RateStage, OnceDisabledLaterPromptsShowNothingEvenWhenEnabledAgain) {
    // With a threshold of 0 the prompt is due without any use, so the use count cannot be what
    // keeps the panel hidden.
    SharedRatingPrompt().SetUsageThreshold(0);
    MakeMenu(0);
    Frame();
    // Switched off after one frame, long before the 3.5 s delay has run out.
    rate->SetEnabled(false);
    Frame();
    rate->SetEnabled(true);
    Frame();
    // Raises the prompt event by hand after the view is enabled again; the view must no longer
    // answer it.
    SharedRatingPrompt().CheckPromptDue();
    Seconds(5);
    EXPECT_FALSE(ratePanel->ActiveSelf());
}

// Each event leads to its own ShowRatingPrompt; the second neither replaces nor absorbs the first.
// The whole test runs 1 + 12 + 60 = 73 frames, about 1.2 s, so the prompt that follows 3.5 s after
// the start cannot add to the count.
TEST_F(RateStage, TwoEventsWithinHalfASecondShowThePromptTwice) {
    MakeMenu(0);
    Frame();
    LogCapture log;
    SharedRatingPrompt().CheckPromptDue();
    Seconds(0.2);
    SharedRatingPrompt().CheckPromptDue();
    Seconds(1);
    EXPECT_EQ(log.Count("ShowRatingPrompt"), 2);
    EXPECT_TRUE(ratePanel->ActiveSelf());
}

TEST_F(RateStage, AWonPlaceCountsOncePerVisit) {
    // Lets "Place" load without a scene file; the builder below supplies a single empty root.
    SceneManager::SetExtraSceneCheck([](const std::string& n) { return n == "Place"; });
    SceneManager::SetBuilder([](const std::string&, std::vector<std::unique_ptr<GameObject>>& roots, std::string&) {
        roots.push_back(GameObject::NewDetached("Root"));
        return true;
    });
    for (int visit = 1; visit <= 2; ++visit) {
        SceneManager::LoadScene("Place");
        // Gives the load time to take effect, so the win is counted for the new visit.
        Frames(2);
        RecordPlaceWon();
        RecordPlaceWon();  // the win panel opened again in the same visit
        EXPECT_EQ(SharedRatingPrompt().UsageCount(), visit);
    }
    // These hooks are static and the stage's TearDown does not clear them, so the test must do it
    // itself.
    SceneManager::SetBuilder(nullptr);
    SceneManager::SetExtraSceneCheck(nullptr);
}

// ---------------------------------------------------------------- store links
using StoreLinkStage = ServicesStage;

// The cases share three components and keep the fields that earlier cases set, so order matters:
// the defaults of the rate and more-games buttons are tested before later cases overwrite them.
TEST_F(StoreLinkStage, EachButtonOpensItsExactAddressAndRefusedOnesOpenNothing) {
    auto* rateButton = Make("RateButton")->AddComponent<RateButton>();
    EXPECT_EQ(rateButton->PackageName, "org.tailwag.game") << "default: this app";
    struct Case {
        const char* name;
        std::function<void()> click;
        std::string opened;  // "" when refused
    };
    auto* advert = Make("Advert")->AddComponent<AdvertLink>();
    auto* more = Make("More")->AddComponent<MoreGamesButton>();
    const Case cases[] = {
        {"rate", [&] { rateButton->OnClick(); }, "market://details?id=org.tailwag.game"},
        {"more games", [&] { more->OnClick(); }, "market://search?q=pub:Tailwag"},
        {"advert",
         [&] {
             advert->AndroidAdLink = "market://details?id=org.tailwag.pets";
             advert->OnClick();
         },
         "market://details?id=org.tailwag.pets"},
        {"javascript",
         [&] {
             advert->AndroidAdLink = "javascript:alert(1)";
             advert->OnClick();
         },
         ""},
        {"file",
         [&] {
             advert->AndroidAdLink = "file:///etc/passwd";
             advert->OnClick();
         },
         ""},
        {"intent",
         [&] {
             more->PublisherPage = "intent://scan#Intent;end";
             more->OnClick();
         },
         ""},
        {"a space",
         [&] {
             rateButton->PackageName = "org.tailwag.game extra";
             rateButton->OnClick();
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list of opened addresses, so the size below counts this click alone.
        Application::Reset();
        c.click();
        if (c.opened.empty()) {
            EXPECT_TRUE(Application::OpenedURLs().empty());
        } else {
            // Stops the test here on a wrong count, before the first element is read.
            ASSERT_EQ(Application::OpenedURLs().size(), 1u);
            EXPECT_EQ(Application::OpenedURLs()[0], c.opened);
        }
    }
}

// ---------------------------------------------------------------- reminders
using NotificationStage = ServicesStage;

TEST_F(NotificationStage, StartCancelsAndSchedulesByItsSettings) {
    struct Case {
        const char* name;
        bool setOnStart;
        int seconds;
        Language language;
        size_t pending;
        const char* title;
    };
    const Case cases[] = {
        {"defaults", false, 0, Language::English, 0, ""},
        {"60 s in English", true, 60, Language::English, 1, "Your pet misses you!"},
        {"60 s in Chinese", true, 60, Language::Chinese, 1, "你的宠物想你了！"},
        {"a delay of 0", true, 0, Language::English, 0, ""},
        {"a negative delay", true, -5, Language::English, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World::Reset();
        // An earlier reminder is always waiting. In the cases that schedule nothing, an empty list
        // shows it was cancelled; in the 60 s cases the count is 1, not 2.
        Notifications::Backend().Schedule({"old", "earlier", "earlier", 30});
        gLanguage = c.language;
        LogCapture log;
        GameObject* g = Make("NotificationService");
        // Inactive while the settings are filled in, so the component wakes with them.
        g->SetActive(false);
        auto* n = g->AddComponent<NotificationService>();
        n->SetOnStart = c.setOnStart;
        n->DefaultNumSec = c.seconds;
        g->SetActive(true);
        // Checked before any frame: the instance is set on activation, while cancelling and
        // scheduling are checked after the first frame.
        EXPECT_EQ(NotificationService::Instance.Get(), n);
        Frame();
        EXPECT_TRUE(log.Contains("CancelNotifications"));
        // The line is logged whenever SetOnStart is set, even for delays of 0 and -5, which leave
        // nothing pending.
        EXPECT_EQ(log.Contains("ScheduleNotification " + std::to_string(c.seconds)), c.setOnStart);
        const auto& pending = Notifications::Backend().Pending();
        ASSERT_EQ(pending.size(), c.pending) << "the earlier reminder was cancelled";
        if (c.pending) {
            EXPECT_EQ(pending[0].title, c.title);
            EXPECT_EQ(pending[0].delaySeconds, c.seconds);
        }
        n->CancelNotifications();
        EXPECT_TRUE(Notifications::Backend().Pending().empty());
    }
}

}  // namespace
}  // namespace tw::game
