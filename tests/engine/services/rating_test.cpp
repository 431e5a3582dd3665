// Rating prompt: when it is due, the per-version marks in the preference store, and
// opening the store page only while the network is reachable.
#include "engine/services/rating.h"
#include "services_test_util.h"

namespace tw::services_test {
namespace {

using RatingTest = ServicesTest;

// Takes a RatingPrompt through its whole decision: uses are counted, a threshold makes the prompt
// due, and a rated or declined mark for the current version silences it. The usage count and both
// marks live in Prefs, not in the prompt object, so a new RatingPrompt sees earlier ones until the
// services are reset or another store is bound. Version, network state and opened addresses belong
// to Application, which the tests set directly.
TEST_F(RatingTest, PromptIsDueAfterEnoughUsesUntilThisVersionIsRatedOrDeclined) {
    RatingPrompt prompt;
    prompt.SetCustomPromptView(true);
    prompt.SetUsageThreshold(2);
    int fired = 0;
    prompt.OnPromptDue([&] { ++fired; });
    EXPECT_FALSE(prompt.CheckPromptDue());
    prompt.RecordUse();
    EXPECT_FALSE(prompt.CheckPromptDue());
    prompt.RecordUse();
    EXPECT_EQ(prompt.UsageCount(), 2);
    EXPECT_TRUE(prompt.CheckPromptDue());
    // A check does not use the prompt up: with two uses against a threshold of 2, both calls are
    // due and both fire the event.
    EXPECT_TRUE(prompt.CheckPromptDue());
    EXPECT_EQ(fired, 2);

    // Declining goes first, under 1.0; moving to 1.1 makes the prompt due again, so rating can be
    // tested on the same object.
    for (const bool rate : {false, true}) {
        SCOPED_TRACE(rate ? "rated" : "declined");
        Application::SetVersion(rate ? "1.1" : "1.0");
        ASSERT_TRUE(prompt.IsPromptDue());
        rate ? prompt.MarkRated() : prompt.MarkDeclined();
        EXPECT_FALSE(prompt.IsPromptDue());
        EXPECT_FALSE(prompt.CheckPromptDue());
    }
    EXPECT_EQ(fired, 2);
    Application::SetVersion("2.0");  // a new version asks again
    EXPECT_TRUE(prompt.CheckPromptDue());
    EXPECT_EQ(Prefs::GetString(RatingPrompt::DeclinedVersionKey), "1.0");
    EXPECT_EQ(Prefs::GetString(RatingPrompt::RatedVersionKey), "1.1");
}

TEST_F(RatingTest, WithoutTheCustomViewADuePromptIsOnlyLogged) {
    RatingPrompt prompt;
    // A threshold of 0 makes the prompt due with no recorded use.
    prompt.SetUsageThreshold(0);
    int fired = 0;
    prompt.OnPromptDue([&] { ++fired; });
    EXPECT_TRUE(prompt.CheckPromptDue());  // due, and said so
    EXPECT_EQ(fired, 0);
    prompt.SetCustomPromptView(true);
    EXPECT_TRUE(prompt.CheckPromptDue());
    EXPECT_EQ(fired, 1);
}

TEST_F(RatingTest, HandlersMayUnsubscribeWhileTheEventRuns) {
    RatingPrompt prompt;
    prompt.SetCustomPromptView(true);
    prompt.SetUsageThreshold(0);
    int first = 0, second = 0;
    // Declared ahead of the handler, which captures it by reference and reads it only when the
    // event runs, after OnPromptDue has returned the id.
    int firstId = 0;
    firstId = prompt.OnPromptDue([&] {
        ++first;
        prompt.RemovePromptDue(firstId);
    });
    prompt.OnPromptDue([&] { ++second; });
    prompt.CheckPromptDue();
    prompt.CheckPromptDue();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(RatingTest, RatingOpensTheStorePageOnlyWhenTheNetworkIsReachable) {
    struct Case {
        const char* name;
        bool reachable;
        std::string address;
        bool opens;
    };
    const Case cases[] = {
        {"online", true, "market://details?id=com.example.game", true},
        {"web store page", true, "https://store.example.com/game", true},
        {"offline", false, "market://details?id=com.example.game", false},
        {"no address", true, "", false},
        {"address refused", true, "javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rated mark and the list of opened addresses outlast a RatingPrompt, so without this
        // reset the first case would leak into the later ones.
        ResetServices();
        RatingPrompt prompt;
        prompt.SetUsageThreshold(0);
        prompt.SetStoreAddress(c.address);
        Application::SetNetworkReachable(c.reachable);
        LogCapture log;
        EXPECT_EQ(prompt.RateWhenNetworkAvailable(), c.opens);
        // A rating that opened nothing leaves no mark, so the prompt stays due.
        EXPECT_EQ(prompt.IsRated(), c.opens);
        EXPECT_EQ(prompt.IsPromptDue(), !c.opens);
        EXPECT_EQ(Application::OpenedURLs(),
                  c.opens ? std::vector<std::string>{c.address} : std::vector<std::string>{});
        EXPECT_FALSE(log.Entries().empty()) << "a rating that does nothing says why";
        // Coming back online later opens nothing by itself.
        Application::SetNetworkReachable(true);
        EXPECT_EQ(Application::OpenedURLs().size(), c.opens ? 1u : 0u);
    }
}

TEST_F(RatingTest, MarksAreSavedInTheBoundPreferenceStore) {
    const std::string path = (dir_ / "prefs.db").string();
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(path));
        Prefs::Bind(&store);
        Application::SetVersion("3.0");
        RatingPrompt prompt;
        prompt.RecordUse();
        prompt.MarkDeclined();
        EXPECT_FALSE(store.HasUnsavedChanges()) << "marks are saved at once";
        // Unbound before the store goes out of scope, because Prefs was given only its address.
        // The second store below then has nothing but the file to read from.
        Prefs::Bind(nullptr);
    }
    PrefsStore store;
    ASSERT_TRUE(store.Open(path));
    Prefs::Bind(&store);
    RatingPrompt prompt;
    Application::SetVersion("3.0");
    EXPECT_TRUE(prompt.IsDeclined());
    EXPECT_FALSE(prompt.IsRated());
    EXPECT_EQ(prompt.UsageCount(), 1);
    Prefs::Bind(nullptr);
}

}  // namespace
}  // namespace tw::services_test
