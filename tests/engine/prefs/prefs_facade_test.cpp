// tw::Prefs: the process-wide store, in memory until a file store is bound.
#include "prefs_test_util.h"

namespace tw::prefs_test {
namespace {

using PrefsFacade = PrefsTest;

TEST_F(PrefsFacade, UnboundCallsUseAnInMemoryStore) {
    Prefs::Bind(nullptr);
    Prefs::DeleteAll();
    LogCapture log;
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::Path(), "");
    Prefs::SetInt("FirstTimePlay", 1);
    Prefs::SetFloat("volume", 0.5f);
    Prefs::SetString("PetName", "Sammy");
    EXPECT_EQ(Prefs::GetInt("FirstTimePlay"), 1);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.5f);
    EXPECT_EQ(Prefs::GetString("PetName"), "Sammy");
    EXPECT_EQ(Prefs::GetString("absent", "d"), "d");
    EXPECT_TRUE(Prefs::HasKey("volume"));
    EXPECT_EQ(Prefs::KeyType("volume"), PrefType::Float);
    EXPECT_EQ(Prefs::Keys(), (std::vector<std::string>{"FirstTimePlay", "PetName", "volume"}));
    Prefs::DeleteKey("volume");
    EXPECT_FALSE(Prefs::HasKey("volume"));
    EXPECT_FALSE(Prefs::Save());  // nowhere to save, and nothing to complain about
    EXPECT_TRUE(log.Entries().empty());
    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::Keys().empty());
}

TEST_F(PrefsFacade, BoundFileStoreReceivesTheCallsAndSaves) {
    Prefs::Bind(nullptr);
    Prefs::DeleteAll();
    Prefs::SetInt("memory_only", 1);
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open(DbPath()));
        Prefs::Bind(&store);
        EXPECT_EQ(&Prefs::Store(), &store);
        EXPECT_TRUE(Prefs::IsOpen());
        EXPECT_EQ(Prefs::Path(), DbPath());
        EXPECT_FALSE(Prefs::HasKey("memory_only"));
        Prefs::SetInt("New_CoinsPrefsKey", 300);
        EXPECT_EQ(store.GetInt("New_CoinsPrefsKey"), 300);
        EXPECT_TRUE(Prefs::Save());  // as the app does on pause, background and quit
        Prefs::Bind(nullptr);
        EXPECT_EQ(Prefs::GetInt("memory_only"), 1);  // the built-in store kept its values
        Prefs::Bind(&store);
    }  // destroying a bound store unbinds it
    EXPECT_FALSE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::GetInt("memory_only"), 1);
    Prefs::DeleteAll();

    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open(DbPath()));
    EXPECT_EQ(reopened.GetInt("New_CoinsPrefsKey"), 300);
}

}  // namespace
}  // namespace tw::prefs_test
