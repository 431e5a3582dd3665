// The wallet: coins, diamonds and the list of unlocked items, all kept in the
// preference store so every scene sees the same values. IAPStoreManager holds the
// static wallet operations and the bought-items list; BrawnManager (stamina store)
// changes the same coin balance; CoinsManager shows the balances in a place.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/services/datetime.h"
#include "engine/ui/graphic.h"

namespace tw::game {

class IAPStoreManager : public Behaviour {
    TW_TYPE(IAPStoreManager, Behaviour)
public:
    static constexpr const char* ItemsPurchasedPrefs = "ItemsPurchasedPrefs";
    static constexpr const char* PetPrefix = "pet_";
    static constexpr const char* PlacePrefix = "place_";
    static constexpr const char* AccsPrefix = "accs_";
    // Ids every player owns, added to the list whenever it is loaded.
    static const std::vector<std::string>& BuiltInItems();

    // The unlocked ids (lower case), kept across scenes.
    static std::vector<std::string> BoughtItems;

    // Balances: each change reads the stored balance, applies n and writes it back,
    // kept inside 0..INT_MAX (a balance is never negative and never wraps); nothing
    // is saved. A negative stored balance reads as 0, with one log line per value.
    static void AddCoins(int n);
    static void AddDiamonds(int n);
    static void RemoveCoins(int n);
    static void RemoveDiamonds(int n);
    static int GetNumCoins();
    static int GetNumDiamonds();

    // Buys itemId (any letter case) for price coins as ONE commit of the store:
    // the lower balance, the unlocked list and whatever alsoRecord writes (the worn
    // or chosen item) reach the disk together, so a kill at any point leaves either
    // the old balance without the item or the new balance with it. alsoRecord runs
    // after the coins and the list are written and before the one Save; it must not
    // Save itself. False, with nothing changed and alsoRecord not run, when price is
    // not positive or the balance is below it. True otherwise, also when the Save
    // fails (the store logs the keys; they stay pending and go out together later).
    static bool BuyWithCoins(const std::string& itemId, int price, const std::function<void()>& alsoRecord = {});

    // Whether the id (any letter case) is unlocked. Loads the list first when nothing
    // loaded it in this run, so a place opened directly sees earlier purchases.
    static bool CheckUnlocked(const std::string& itemName);
    // Adds the id (lower-cased) if missing and writes the whole list; saves the store
    // when autoSave. Loads the list first when nothing loaded it in this run, so the
    // write cannot drop earlier purchases.
    static void SaveUnlocked(const std::string& itemName, bool autoSave);
    // Adds the id (lower-cased) if missing and writes the whole list, without saving.
    static void RecordUnlocked(const std::string& itemName);
    static void DumpBoughtItems();
    // Reads the stored list and adds the built-in ids (not written until the next save).
    static void LoadBoughtItems();
    static bool Loaded() { return loaded_; }
    static void ResetStatics();

    // The wallet's one change event: raised after every change of the coins, the
    // diamonds or the unlocked list made through the wallet (these operations,
    // BuyWithCoins, BrawnManager's coins), so every display follows the same values.
    // AddChangeListener returns an id for RemoveChangeListener; a listener may add or
    // remove listeners while it runs (the change after that sees the new list).
    static int AddChangeListener(std::function<void()> listener);
    static void RemoveChangeListener(int id);
    static void NotifyChanged();

    void Awake() override { LoadBoughtItems(); }

private:
    static bool loaded_;
};

// The menu's starting grant: 400 coins and 5 diamonds once, for a player who has
// neither and has not had it yet. Returns whether it granted.
bool GiveStartingGrant();

// The panel front end's store of stamina, unlocked levels and coins (a plain object
// for the whole run). Every change is written through to the store and saved. Coins
// are the wallet's coin balance: re-read from the store before each read or change,
// kept inside 0..INT_MAX like IAPStoreManager's (a purchase uses BuyWithCoins, whose
// one commit holds the coins and the item together).
class BrawnManager {
public:
    static BrawnManager& instance();
    static void ResetStatics();

    std::string CoinsPPName = "New_CoinsPrefsKey";
    int BrawnsMax = 10;
    int BrawnsTime = 300;  // seconds for one stamina point
    int tempLevelId = 1;
    std::string levelSaveName = "ForestLevels";

    int Coins();
    void SetCoins(int value);
    void AddCoins(int coinsNum);
    void DelCoins(int coinsNum);

    int Brawns();
    void SetBrawns(int value);
    void AddBrawns(int brawnNum);       // no upper limit
    void AddBrawnByTime(int brawnNum);  // capped at BrawnsMax

    // Time of the last timed refill as stored text; SetGetBrawnsTime stores and saves.
    std::string GetBrawnsTime();
    void SetGetBrawnsTime(const std::string& text);
    // The refill time parsed; an unparsable or future text counts as now, so the clock
    // neither fails every frame nor counts down.
    DateTime RefillTime();

    int Levels();
    void SetLevels(int value);
    void NextLevel();

    // One tick of the stamina clock (the main panel runs it every frame): the elapsed
    // time since the refill; adds the whole refills due and restarts the refill time.
    // Returns the elapsed span shown by the timer label ("m:s", no leading zeros).
    TimeSpan TickClock();
    TimeSpan nextGetBrawnsTime;

    // First run of the panel front end: stamina full, refill time now, level 1.
    bool WriteFirstRunDefaults();

private:
    int coins_ = 0;
    int brawns_ = -1;
    std::string getBrawnsTime_;
    int levels_ = 1;
};

// A place's wallet display; adds what the pet collects.
class CoinsManager : public Behaviour {
    TW_TYPE(CoinsManager, Behaviour)
public:
    static constexpr const char* CoinsPrefsKey = "New_CoinsPrefsKey";
    static constexpr const char* DiamondsPrefsKey = "New_DiamondsPrefsKey";
    static constexpr const char* initialFreeCoinsGivenKey = "New_initialFreeCoinsGivenKey";

    Ref<Text> CoinsText;
    Ref<Text> DiamondsText;

    // Shows the balances and follows the wallet's change event while it exists.
    void Start() override;
    void OnDestroy() override;
    void UpdateCoinsText();
    void AddCoins(int n, bool updateCoinsUI);
    void AddDiamond(glm::vec3 position, bool updateCoinsUI);
    void AddDiamondNoParticles(bool updateCoinsUI);

    // The level controller's coin sound and diamond particles, installed by it while it
    // exists (nothing happens without one).
    static std::function<void()> coinSoundHook;
    static std::function<void(glm::vec3)> diamondParticlesHook;

private:
    int walletListener_ = 0;
};

}  // namespace tw::game
