/*
 * Every coin or diamond change follows one path: the stored balance is read, bounded, written back
 * to the preference store, and then announced to the listeners. Each CoinsManager is such a
 * listener and redraws its two labels from the store. The plain add and remove operations leave
 * saving to someone else, while a purchase and every BrawnManager setter save at once. The
 * unlocked ids live in a static list that is filled from the store before its first use. All
 * static state is dropped by a handler registered at program start.
 */
#include "game/state/wallet.h"

#include <algorithm>
#include <limits>
#include <map>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/format.h"
#include "game/state/saved_state.h"
#include "game/state/shop.h"

namespace tw::game {

// ---------------------------------------------------------------- IAPStoreManager
std::vector<std::string> IAPStoreManager::BoughtItems;
bool IAPStoreManager::loaded_ = false;

TW_REGISTER(IAPStoreManager) {}

const std::vector<std::string>& IAPStoreManager::BuiltInItems() {
    static const std::vector<std::string> items = {"pet_sammy", "place_beach", "place_house", "accs_none"};
    return items;
}

// ---------------------------------------------------------------- balances
namespace {
// The negative value last reported per balance key, so a bad stored balance is
// logged once, not at every refresh of a coin label.
std::map<std::string, int, std::less<>>& ReportedNegative() {
    static std::map<std::string, int, std::less<>> reported;
    return reported;
}

// A stored balance; a negative one (a damaged or hand-edited store) reads as 0.
int ReadBalance(std::string_view key) {
    const int stored = Prefs::GetInt(key, 0);
    if (stored >= 0) return stored;
    // try_emplace inserts only on the first sighting, so readings of -5, -5 and -8 log twice: once
    // for the new key and once for the changed value.
    auto [it, fresh] = ReportedNegative().try_emplace(std::string(key), stored);
    if (fresh || it->second != stored) {
        it->second = stored;
        Log::Warning("Wallet: the stored balance " + std::string(key) + " is " + std::to_string(stored) +
                     ", below 0; read as 0");
    }
    return 0;
}

// balance + n inside 0..INT_MAX, computed without overflow.
int ClampBalance(long long value) {
    // The sum arrives in 64 bits, so 2147483647 + 400 comes back as 2147483647 and 300 - 500 as 0.
    return static_cast<int>(std::clamp<long long>(value, 0, std::numeric_limits<int>::max()));
}

void ChangeBalance(std::string_view key, long long n) {
    // A damaged balance is repaired by the first change: -50 reads as 0, so adding 400 stores 400.
    Prefs::SetInt(key, ClampBalance(ReadBalance(key) + n));
    IAPStoreManager::NotifyChanged();
}

struct ChangeListeners {
    // Ids start at 1, which leaves 0 free to mean "not registered" in CoinsManager. ResetStatics
    // does not rewind the counter, so an id from an earlier run cannot remove a newer listener.
    int next = 1;
    std::map<int, std::function<void()>> byId;
};
ChangeListeners& Listeners() {
    static ChangeListeners l;
    return l;
}
}  // namespace

int IAPStoreManager::AddChangeListener(std::function<void()> listener) {
    ChangeListeners& l = Listeners();
    l.byId[l.next] = std::move(listener);
    return l.next++;
}

void IAPStoreManager::RemoveChangeListener(int id) { Listeners().byId.erase(id); }

void IAPStoreManager::NotifyChanged() {
    // Looping over a copy keeps the iteration valid. The lookup in the live list skips a listener
    // that an earlier one has just removed, and one added during the round is first called at the
    // next change.
    const auto snapshot = Listeners().byId;  // listeners may change the list
    for (const auto& [id, fn] : snapshot)
        if (Listeners().byId.count(id) && fn) fn();
}

void IAPStoreManager::AddCoins(int n) { ChangeBalance(Keys::Coins, n); }
void IAPStoreManager::AddDiamonds(int n) { ChangeBalance(Keys::Diamonds, n); }
// Widening comes before the negation because the negative of the smallest int does not fit in an
// int.
void IAPStoreManager::RemoveCoins(int n) { ChangeBalance(Keys::Coins, -static_cast<long long>(n)); }
void IAPStoreManager::RemoveDiamonds(int n) { ChangeBalance(Keys::Diamonds, -static_cast<long long>(n)); }
int IAPStoreManager::GetNumCoins() { return ReadBalance(Keys::Coins); }
int IAPStoreManager::GetNumDiamonds() { return ReadBalance(Keys::Diamonds); }

bool IAPStoreManager::BuyWithCoins(const std::string& itemId, int price, const std::function<void()>& alsoRecord) {
    if (price <= 0) return false;
    const int coins = GetNumCoins();
    if (coins < price) return false;
    Log::Info("SaveBought " + itemId);
    // The price is taken off first because RecordUnlocked already notifies the listeners, and they
    // must see the lowered balance. With 900 coins and a price of 600 they read 300. A second
    // notification follows the save, when alsoRecord's writes are in place too.
    Prefs::SetInt(Keys::Coins, coins - price);
    RecordUnlocked(itemId);
    if (alsoRecord) alsoRecord();
    Prefs::Save();  // the one commit of the purchase; a failure is logged with the keys
    DumpBoughtItems();
    NotifyChanged();
    return true;
}

void IAPStoreManager::LoadBoughtItems() {
    // This replaces the list in memory. RecordUnlocked writes each new id to the store right away,
    // so reloading in every Awake keeps unlocks that are not saved yet.
    BoughtItems = SavedState::GetStringArray(ItemsPurchasedPrefs);
    for (const auto& id : BuiltInItems())
        if (std::find(BoughtItems.begin(), BoughtItems.end(), id) == BoughtItems.end()) BoughtItems.push_back(id);
    loaded_ = true;
    DumpBoughtItems();
}

bool IAPStoreManager::CheckUnlocked(const std::string& itemName) {
    if (!loaded_) LoadBoughtItems();
    // Stored ids are compared as they are, so matching relies on RecordUnlocked having lower-cased
    // them: "Pet_Sammy" finds "pet_sammy".
    std::string id = ToLowerInvariant(itemName);
    Log::Info("CheckUnlocked " + id);
    return std::find(BoughtItems.begin(), BoughtItems.end(), id) != BoughtItems.end();
}

void IAPStoreManager::SaveUnlocked(const std::string& itemName, bool autoSave) {
    Log::Info("SaveBought " + itemName);
    RecordUnlocked(itemName);
    if (autoSave) Prefs::Store().Save();
    DumpBoughtItems();
}

void IAPStoreManager::RecordUnlocked(const std::string& itemName) {
    if (!loaded_) LoadBoughtItems();
    std::string id = ToLowerInvariant(itemName);
    if (std::find(BoughtItems.begin(), BoughtItems.end(), id) == BoughtItems.end()) BoughtItems.push_back(id);
    // The list is written and announced even when the id was already in it.
    SavedState::SetStringArray(ItemsPurchasedPrefs, BoughtItems);
    NotifyChanged();
}

void IAPStoreManager::DumpBoughtItems() {
    Log::Info("-----DumpBoughtItems-----");
    for (const auto& id : BoughtItems) Log::Info(id);
    Log::Info("-----DumpBoughtItems-----");
}

// Only memory is cleared, not the store; with loaded_ false, the next check or unlock reads the
// list again.
void IAPStoreManager::ResetStatics() {
    BoughtItems.clear();
    loaded_ = false;
    ReportedNegative().clear();
    Listeners().byId.clear();
}

bool GiveStartingGrant() {
    constexpr int kStartCoins = Shop::StartNumCoins, kStartDiamonds = Shop::StartNumDiamonds;
    if (SavedState::GetBool(Keys::InitialFreeCoinsGiven, false)) return false;
    // A player who already has coins or diamonds gets nothing, and the flag stays unset.
    if (IAPStoreManager::GetNumCoins() != 0 || IAPStoreManager::GetNumDiamonds() != 0) return false;
    Log::Info("Giving intial free coins : " + std::to_string(kStartCoins));
    Log::Info("Giving intial free diamonds : " + std::to_string(kStartDiamonds));
    // The flag is set before the balances change, so a listener woken by AddCoins already finds
    // the grant marked as given.
    SavedState::SetBool(Keys::InitialFreeCoinsGiven, true);
    IAPStoreManager::AddCoins(kStartCoins);
    IAPStoreManager::AddDiamonds(kStartDiamonds);
    return true;
}

// ---------------------------------------------------------------- BrawnManager
namespace {
BrawnManager*& BrawnSlot() {
    static BrawnManager* slot = nullptr;
    return slot;
}
void SaveStore() { Prefs::Store().Save(); }
}  // namespace

BrawnManager& BrawnManager::instance() {
    // Created on first use and deleted by ResetStatics, so a reference must not be kept across a
    // reset.
    if (!BrawnSlot()) BrawnSlot() = new BrawnManager();
    return *BrawnSlot();
}

void BrawnManager::ResetStatics() {
    delete BrawnSlot();
    BrawnSlot() = nullptr;
}

int BrawnManager::Coins() {
    // One coin balance: the wallet changes the stored value directly, so read it each time.
    coins_ = ReadBalance(CoinsPPName);
    return coins_;
}
void BrawnManager::SetCoins(int value) {
    // Unlike IAPStoreManager::AddCoins, this saves at once, and does so before the listeners run.
    coins_ = ClampBalance(value);
    Prefs::SetInt(CoinsPPName, coins_);
    SaveStore();
    IAPStoreManager::NotifyChanged();
}
void BrawnManager::AddCoins(int coinsNum) { SetCoins(ClampBalance(static_cast<long long>(Coins()) + coinsNum)); }
void BrawnManager::DelCoins(int coinsNum) { SetCoins(ClampBalance(static_cast<long long>(Coins()) - coinsNum)); }

int BrawnManager::Brawns() {
    // -1 marks a value not read yet; after the first read the cached number is used.
    if (brawns_ == -1) brawns_ = Prefs::GetInt(Keys::Brawns, 0);
    return brawns_;
}
void BrawnManager::SetBrawns(int value) {
    brawns_ = value;
    Prefs::SetInt(Keys::Brawns, value);
    SaveStore();
}
void BrawnManager::AddBrawns(int brawnNum) { SetBrawns(Brawns() + brawnNum); }
void BrawnManager::AddBrawnByTime(int brawnNum) {
    // With a cap of 10, 8 + 5 gives 10 and 8 + 1 gives 9.
    if (Brawns() + brawnNum > BrawnsMax)
        SetBrawns(BrawnsMax);
    else
        SetBrawns(Brawns() + brawnNum);
}

std::string BrawnManager::GetBrawnsTime() {
    if (getBrawnsTime_.empty()) getBrawnsTime_ = Prefs::GetString(Keys::BrawnsTime, "");
    return getBrawnsTime_;
}
void BrawnManager::SetGetBrawnsTime(const std::string& text) {
    getBrawnsTime_ = text;
    Prefs::SetString(Keys::BrawnsTime, text);
    SaveStore();
}

DateTime BrawnManager::RefillTime() {
    DateTime now = DateTime::Now();
    DateTime t;
    if (!DateTime::TryParse(GetBrawnsTime(), t) || t > now) return now;
    return t;
}

int BrawnManager::Levels() {
    // The initial 1 doubles as the "not read yet" mark, so a player on level 1 causes a store read
    // at each call.
    if (levels_ == 1) levels_ = Prefs::GetInt(levelSaveName, 0);
    return levels_;
}
void BrawnManager::SetLevels(int value) {
    levels_ = value;
    Prefs::SetInt(levelSaveName, value);
    SaveStore();
}
void BrawnManager::NextLevel() { SetLevels(Levels() + 1); }

TimeSpan BrawnManager::TickClock() {
    DateTime now = DateTime::Now();
    TimeSpan elapsed = now - RefillTime();
    // The comparison is strict, so exactly 300 seconds still waits. After 650 seconds 2 points are
    // added and the clock restarts from now. The span returned is the one measured before the
    // restart.
    if (elapsed.seconds > BrawnsTime) {
        AddBrawnByTime(int(elapsed.seconds / BrawnsTime));
        SetGetBrawnsTime(now.ToText());
    } else {
        nextGetBrawnsTime = elapsed;
    }
    return elapsed;
}

bool BrawnManager::WriteFirstRunDefaults() {
    if (Prefs::GetInt(Keys::FirstForestValue, 0) != 0) return false;
    SetBrawns(BrawnsMax);
    SetGetBrawnsTime(DateTime::Now().ToText());
    SetLevels(1);
    // The marker is written last: if the run ends during the setup, the next start does it all
    // again.
    Prefs::SetInt(Keys::FirstForestValue, 1);
    SaveStore();
    return true;
}

// ---------------------------------------------------------------- CoinsManager
std::function<void()> CoinsManager::coinSoundHook;
std::function<void(glm::vec3)> CoinsManager::diamondParticlesHook;

TW_REGISTER(CoinsManager) {
    t.Field("CoinsText", &CoinsManager::CoinsText);
    t.Field("DiamondsText", &CoinsManager::DiamondsText);
    t.Op("UpdateCoinsText", &CoinsManager::UpdateCoinsText);
    t.Op("AddDiamondNoParticles", &CoinsManager::AddDiamondNoParticles);
}

void CoinsManager::Start() {
    // The listener holds a Ref instead of this, so a call after the component is gone does
    // nothing.
    Ref<CoinsManager> self(this);
    walletListener_ = IAPStoreManager::AddChangeListener([self] {
        if (CoinsManager* c = self.Get()) c->UpdateCoinsText();
    });
    // The listener covers later changes only, so the first values are drawn here.
    UpdateCoinsText();
}

void CoinsManager::OnDestroy() {
    if (walletListener_) IAPStoreManager::RemoveChangeListener(walletListener_);
    walletListener_ = 0;
}

void CoinsManager::UpdateCoinsText() {
    if (Text* c = CoinsText.Get()) c->SetText(Format("{0}", {IAPStoreManager::GetNumCoins()}));
    if (Text* d = DiamondsText.Get()) d->SetText(Format("{0}", {IAPStoreManager::GetNumDiamonds()}));
}

void CoinsManager::AddCoins(int n, bool updateCoinsUI) {
    // This route saves the coins and raises the change event, so a started component has redrawn
    // its labels before updateCoinsUI is looked at. Diamonds go through the wallet and are not
    // saved here.
    BrawnManager::instance().AddCoins(n);
    if (updateCoinsUI) UpdateCoinsText();
    if (coinSoundHook) coinSoundHook();
}

void CoinsManager::AddDiamond(glm::vec3 position, bool updateCoinsUI) {
    AddDiamondNoParticles(updateCoinsUI);
    if (diamondParticlesHook) diamondParticlesHook(position);
}

void CoinsManager::AddDiamondNoParticles(bool updateCoinsUI) {
    IAPStoreManager::AddDiamonds(1);
    if (updateCoinsUI) UpdateCoinsText();
    if (coinSoundHook) coinSoundHook();
}

namespace {
// Game-wide statics start over with every run (tests, play-script restarts).
const bool kResetRegistered = [] {
    World::AddResetHandler([] {
        IAPStoreManager::ResetStatics();
        BrawnManager::ResetStatics();
        // The hooks are cleared too, since they may refer to objects of the run that ended.
        CoinsManager::coinSoundHook = nullptr;
        CoinsManager::diamondParticlesHook = nullptr;
    });
    return true;
}();
}  // namespace

}  // namespace tw::game
