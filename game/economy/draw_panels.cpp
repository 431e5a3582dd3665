/*
 * Runs three prize panels: a wheel, a grid of nine boxes and a gift that can be claimed once. The
 * wheel picks its sector before the disc turns and pays when it stops; the boxes and the gift pay
 * at once and then update what is shown. Video answers may arrive after the panel has gone, so the
 * callbacks hold a Ref to it and can pay without it. The wheel keeps its buttons locked from the
 * start of a spin until the notice closes. Opened boxes and the claimed gift are remembered in
 * Prefs.
 */
#include "game/economy/draw_panels.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/prefs/prefs.h"
#include "game/economy/economy_common.h"
#include "game/panels/bk_music.h"
#include "game/panels/common_panels.h"
#include "game/panels/get_coins_panel.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/saved_state.h"
#include "game/state/wallet.h"

namespace tw::game {

using economy::ItemKey;

namespace {

void ButtonSound() { BKMusic::PlaySound("Sounds/Button"); }

void SetInteractable(const Ref<Button>& b, bool on) {
    if (Button* x = b.Get()) x->SetInteractable(on);
}

// One row per wheel sector: what it pays, how the notice shows it, its log line.
struct SectorPrize {
    int coins;
    int stamina;
    // Index handed to economy::GrantWearable and, through SectorWearable, used to look up whether
    // the player owns it.
    int wearable;  // -1: none
    // Passed to TipsPanel with the amount: 1 for coins, 2 for stamina, 3 to 6 for the four
    // wearables in the table.
    int noticeType;
    int amount;
    const char* log;
};
constexpr SectorPrize kSectorPrizes[9] = {
    {0, 10, -1, 2, 10, "奖励10体力"},  // 0: handled as 8
    {0, 0, 2, 3, 1, "奖励迷彩帽子"},   // the camouflage cap
    {1000, 0, -1, 1, 1000, "奖励1000金币"}, {200, 0, -1, 1, 200, "奖励200金币"},
    {0, 2, -1, 2, 2, "奖励2体力"},          {0, 0, 4, 4, 1, "奖励高顶礼帽"},  // the top hat
    {0, 0, 8, 5, 1, "奖励护目镜"},                                            // the goggles
    {0, 0, 11, 6, 1, "奖励粉色猫眼镜"},                                       // the pink cat glasses
    {0, 10, -1, 2, 10, "奖励10体力"},
};

// The prizes of the nine boxes: even boxes coins, odd boxes stamina.
constexpr int kBoxAmounts[GirdPanel::kBoxes] = {100, 1, 200, 2, 300, 3, 400, 4, 2000};

// Without a tips panel `closed` runs at once, before this returns. Callers rely on that: the wheel
// unlocks its buttons in this callback and would otherwise stay locked.
void ShowNotice(int type, int amount, std::function<void()> closed) {
    if (TipsPanel* tips = UIManager::instance().ShowPanel<TipsPanel>())
        tips->UpdateContext(type, amount, std::move(closed));
    else if (closed)
        closed();
}

}  // namespace

// ---------------------------------------------------------------- TurnPanel
TW_REGISTER(TurnPanel) {
    t.Field("SaveWearName", &TurnPanel::SaveWearName);
    t.Field("turnTable", &TurnPanel::turnTable);
    t.Field("adDrawBtn", &TurnPanel::adDrawBtn);
    t.Field("coinDrawBtn", &TurnPanel::coinDrawBtn);
    t.Field("closeBtn", &TurnPanel::closeBtn);
    t.Field("price", &TurnPanel::price);
    t.Field("drawPrice", &TurnPanel::drawPrice);
    t.State("dwId", &TurnPanel::dwId);
    t.State("Drawflag", &TurnPanel::Drawflag);
    t.State("AA", &TurnPanel::AA);
    t.State("spinning", &TurnPanel::spinning);
    t.Op("PlayTurn", &TurnPanel::PlayTurn);
    t.Op("AdPlayTurn", &TurnPanel::AdPlayTurn);
    t.Op("PlayDraw", &TurnPanel::PlayDraw);
    t.Op("objRefresh", &TurnPanel::objRefresh);
    t.Op("OnTurnUpdate", &TurnPanel::OnTurnUpdate);
    t.Op("ClearTween", &TurnPanel::ClearTween);
    t.Op("Close", &TurnPanel::Close);
}

// Walks the running sum of the weights and returns the first index whose sum exceeds a; a draw
// beyond them all gives 0. With weights 7, 10, 10 and a from 1, draws 1 to 6 give 0, 7 to 16 give
// 1, and 17 to 26 give 2. If the weights add up to 100, draw 100 falls through to 0, which brings
// index 0 to its full 7.
int TurnPanel::SectorForDraw(std::span<const int> rate, int a) {
    int sum = 0;
    for (size_t i = 0; i < rate.size(); ++i) {
        sum += rate[i];
        if (a < sum) return int(i);
    }
    return 0;
}

// The upper bound of Range is exclusive, hence total + 1 for draws 1 to total. Without weights the
// sectors 0 to 8 are equally likely, and since 0 pays as 8, that prize then has two chances in
// nine.
int TurnPanel::randomNum(std::span<const int> rate, int total) {
    if (rate.empty()) return Random::Range(0, 9);
    return SectorForDraw(rate, Random::Range(1, total + 1));
}

// Sectors are 45 degrees apart, with sector 1 at 0. Sector 3 gives 90; sector 0 gives -45, which
// wraps to 315, the same angle as sector 8.
float TurnPanel::StopAngle(int sector) {
    float a = std::fmod(45.0f * float(sector - 1), 360.0f);
    return a < 0 ? a + 360.0f : a;
}

// Relative turn that ends at the sector's StopAngle from whatever angle c the disc has now, since
// adding c to the result cancels it. With 4 turns, sector 3 and c = 30 this is -(1440 + 360 - 90 +
// 30) = -1740; 30 - 1740 = -1710, which is 90 after adding five full turns.
float TurnPanel::SpinDegrees(int turns, int sector, float c) {
    return -(float(turns) * 360.0f + 360.0f - 45.0f * float(sector - 1) + c);
}

int TurnPanel::SectorWearable(int sector) { return sector >= 0 && sector <= 8 ? kSectorPrizes[sector].wearable : -1; }

// Pays the sector's prize at once and returns the notice type and amount for the caller to show.
// Sector 0 and anything out of range pay as sector 8, so the table is not read outside its bounds.
// It uses no panel state, which lets the video callback call it after the wheel has closed.
std::pair<int, int> TurnPanel::PayPrize(int sector) {
    if (sector == 0) sector = 8;
    if (sector < 0 || sector > 8) sector = 8;
    const SectorPrize& p = kSectorPrizes[sector];
    Log::Info(p.log);
    BrawnManager& wallet = BrawnManager::instance();
    if (p.coins > 0) wallet.AddCoins(p.coins);
    if (p.stamina > 0) wallet.AddBrawns(p.stamina);
    if (p.wearable >= 0) economy::GrantWearable(p.wearable);
    return {p.noticeType, p.amount};
}

// Removes owned wearables from the weights before a draw can happen, then stores each label's
// position as it would be with the disc at angle 0. OnTurnUpdate starts from these stored
// positions, so the disc may already be turned when the panel opens.
void TurnPanel::Init() {
    objRefresh();
    sectorLabels_.clear();
    if (RectTransform* disc = turnTable.Get()) {
        const float z = glm::radians(disc->LocalEulerAngles().z);
        for (int i = 0; i < disc->ChildCount(); ++i)
            if (auto* label = dynamic_cast<RectTransform*>(disc->GetChild(i))) {
                const glm::vec2 p = label->AnchoredPosition();  // unturned by -z
                const float c = std::cos(-z), s = std::sin(-z);
                sectorLabels_.emplace_back(Ref<RectTransform>(label), glm::vec2(c * p.x - s * p.y, s * p.x + c * p.y));
            }
    }
    if (Text* t = price.Get()) t->SetText("X" + std::to_string(drawPrice));
    panel_detail::Wire(adDrawBtn, this, &TurnPanel::AdPlayTurn);
    panel_detail::Wire(coinDrawBtn, this, &TurnPanel::PlayTurn);
    panel_detail::Wire(closeBtn, this, &TurnPanel::Close);
}

// Runs on each tween step. It turns the stored rest positions by the disc's current angle, not the
// positions of the previous step, so rounding does not build up over a spin. At 90 degrees a label
// resting at (100, 0) is set to (0, 100).
void TurnPanel::OnTurnUpdate() {
    RectTransform* disc = turnTable.Get();
    if (!disc) return;
    const float z = glm::radians(disc->LocalEulerAngles().z);
    const float c = std::cos(z), s = std::sin(z);
    for (auto& [label, p] : sectorLabels_)
        if (RectTransform* l = label.Get()) l->SetAnchoredPosition({c * p.x - s * p.y, s * p.x + c * p.y});
}

// Runs at Init and after each prize, so a wearable just won is out of the next draw. The weights
// are not rescaled: if sector 1 had 10 of 100, the sum drops to 90 and SectorForDraw sends the ten
// draws no longer covered to 0.
void TurnPanel::objRefresh() {
    // An owned wearable can no longer be won: its share falls to sector 0.
    for (int sector = 1; sector < kSectors; ++sector) {
        const int wear = SectorWearable(sector);
        if (wear >= 0 && size_t(sector) < AA.size() && economy::ReadCardState(ItemKey(SaveWearName, wear)) != 0)
            AA[size_t(sector)] = 0;
    }
}

int TurnPanel::GetDwId() {
    const int id = randomNum(AA, 100);
    Log::Info("TurnPanel GetDwId " + std::to_string(id));
    return id;
}

void TurnPanel::SetButtons(bool on) {
    SetInteractable(adDrawBtn, on);
    SetInteractable(coinDrawBtn, on);
    SetInteractable(closeBtn, on);
}

// Spends coins on one spin. The spinning test comes before the charge, so a press during a spin
// costs nothing, and a player short of coins is sent to the coins panel with the wheel unchanged.
void TurnPanel::PlayTurn() {
    ButtonSound();
    if (spinning) return;
    BrawnManager& wallet = BrawnManager::instance();
    if (wallet.Coins() < drawPrice) {
        UIManager::instance().ShowPanel<GetCoinsPanel>();
        return;
    }
    wallet.DelCoins(drawPrice);
    economy::RefreshOpenLabels();
    PlayDraw();
}

// Asks for a video that pays for five spins. A refused or failed video lifts the lock taken here;
// a watched one hands it on to FiveSpins, whose spins lift it when their notices close.
void TurnPanel::AdPlayTurn() {
    ButtonSound();
    if (spinning) return;
    // No spin may start while the answer is on its way: five spins would kill it.
    spinning = true;
    SetButtons(false);
    Ref<TurnPanel> self(this);
    ClientIdeSystem::Control(ClientIde::Video, "Draws", true, [self](bool watched) {
        TurnPanel* p = self.Get();
        if (!watched) {
            AdShow::AdAlert("抽奖失败!", "Lottery failed!");
            if (p) {
                p->spinning = false;
                p->SetButtons(true);
            }
            return;
        }
        if (!p) {  // the wheel closed meanwhile: the five prizes are still paid
            // The panel's own weights went with it, so a fixed table stands in. Its entries add up
            // to 100, matching the total, so each entry is its sector's chance in percent.
            for (int i = 0; i < 5; ++i) PayPrize(randomNum(std::vector<int>{7, 10, 10, 28, 32, 2, 10, 1}, 100));
            economy::RefreshOpenLabels(true);
            return;
        }
        p->StartRoutine(p->FiveSpins(), "FiveSpins");
    });
}

// Plays the spins one after another, each waiting until the notice of the one before is closed.
// Drawflag has to be cleared before PlayDraw: without a disc the prize, and possibly the closing
// callback, run inside that call, and clearing it afterwards would leave the wait without an end.
Routine TurnPanel::FiveSpins() {
    for (int i = 0; i < 5; ++i) {
        Drawflag = false;
        PlayDraw();
        co_await WaitUntil([this] { return Drawflag; });
    }
    Log::Info("结束抽奖");
}

// Starts one spin; paying for it is the caller's business. The sector is drawn first and the disc
// then turned to it over 4 seconds with 4 or 5 extra turns, so the animation has no say in the
// result. An older tween is cancelled first, so two do not turn the disc together.
void TurnPanel::PlayDraw() {
    spinning = true;
    SetButtons(false);
    ClearTween();
    const int turns = Random::Range(4, 6);
    dwId = GetDwId();
    RectTransform* disc = turnTable.Get();
    if (!disc) {  // no disc to turn: the prize comes at once
        OnTurnFinished();
        return;
    }
    // Read after ClearTween, so it is the angle the new turn really starts from, as SpinDegrees
    // needs.
    const float c = disc->LocalEulerAngles().z;
    Drawflag = false;
    Ref<TurnPanel> self(this);
    sequence = Tween::RotateBy(*disc, {0, 0, 1}, SpinDegrees(turns, dwId, c), 4.0f)
                   .SetEase(Ease::InOutCubic)
                   .OnStep([self] {
                       if (TurnPanel* p = self.Get()) p->OnTurnUpdate();
                   })
                   .OnComplete([self] {
                       if (TurnPanel* p = self.Get()) p->OnTurnFinished();
                   });
}

// Pays the drawn sector, then shows the notice. Spinning, Drawflag and the buttons are released
// only when the notice closes, which is also what lets FiveSpins go on. The labels are refreshed
// even if the panel is gone by then.
void TurnPanel::OnTurnFinished() {
    Log::Info("奖牌ID:" + std::to_string(dwId));
    if (dwId == 0) dwId = 8;
    const auto [type, amount] = PayPrize(dwId);
    Ref<TurnPanel> self(this);
    ShowNotice(type, amount, [self] {
        economy::RefreshOpenLabels(true);
        TurnPanel* p = self.Get();
        if (!p) return;
        p->Drawflag = true;
        p->spinning = false;
        p->SetButtons(true);
    });
    objRefresh();
}

void TurnPanel::ClearTween() {
    if (sequence.IsRunning()) sequence.Cancel();
}

// Stops a turn still running when the panel is destroyed, so the tween does not go on without its
// owner.
void TurnPanel::OnDestroy() { ClearTween(); }

void TurnPanel::Close() {
    ButtonSound();
    UIManager::instance().HidePanel<TurnPanel>();
}

void TurnPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

// ---------------------------------------------------------------- GirdPanel
TW_REGISTER(GirdItem) {
    t.Field("id", &GirdItem::id);
    t.Field("box", &GirdItem::box);
    t.State("state", &GirdItem::state);
}

TW_REGISTER(GirdImg) {
    t.Field("id", &GirdImg::id);
    t.State("type", &GirdImg::type);
    t.State("state", &GirdImg::state);
    t.State("reward", &GirdImg::reward);
}

TW_REGISTER(GirdPanel) {
    t.Field("closeBtn", &GirdPanel::closeBtn);
    t.Field("openBtn", &GirdPanel::openBtn);
    t.Field("freeBtn", &GirdPanel::freeBtn);
    t.Field("Items", &GirdPanel::Items);
    t.Field("imgs", &GirdPanel::imgs);
    t.Field("sprites", &GirdPanel::sprites);
    t.Field("drawLimitCount", &GirdPanel::drawLimitCount);
    t.State("dwIds", &GirdPanel::dwIds);
    t.State("drawCount", &GirdPanel::drawCount);
    t.Op("DrawBox", &GirdPanel::DrawBox);
    t.Op("AdDrawBox", &GirdPanel::AdDrawBox);
    t.Op("Close", &GirdPanel::Close);
}

// Type 1 is coins, 2 stamina. An id outside the grid gives zero coins, so the amounts table is not
// read out of bounds. Box 3 gives 2 stamina, box 8 gives 2000 coins.
std::pair<int, int> GirdPanel::BoxPrize(int id) {
    if (id < 0 || id >= kBoxes) return {1, 0};
    return {GetDrawType(id), kBoxAmounts[id]};
}

// Any value but 0 counts as opened, so a damaged preference cannot pay a box again; values other
// than 0 and 1 are also logged.
bool GirdPanel::BoxOpened(int id) {
    const std::string key = ItemKey(Keys::GirdBox, id);
    const int v = Prefs::GetInt(key, 0);
    if (v != 0 && v != 1)
        economy::WarnOnce(key, "GirdPanel: preference " + key + " holds " + std::to_string(v) + "; counted as opened");
    return v != 0;
}

// Type 2 takes the second sprite, any other type the first; a list too short gives an empty path
// instead of a bad read.
std::string GirdPanel::GetImg(int type) const {
    const size_t i = type == 2 ? 1 : 0;
    return i < sprites.size() ? sprites[i] : std::string();
}

// Rebuilds the list of unopened boxes from the stored states, then brings covers and prize
// pictures in line with it. Items and imgs may be shorter than the grid or hold empty references:
// such a box has no picture but can still be drawn.
void GirdPanel::Init() {
    dwIds.clear();
    for (int id = 0; id < kBoxes; ++id) {
        const bool opened = BoxOpened(id);
        if (!opened) dwIds.push_back(id);
        if (size_t(id) < Items.size())
            if (GirdItem* item = Items[size_t(id)].Get()) {
                item->state = opened ? 1 : 0;
                if (GameObject* cover = item->box.Get()) cover->SetActive(!opened);
            }
        if (size_t(id) < imgs.size())
            if (GirdImg* img = imgs[size_t(id)].Get()) {
                img->type = GetDrawType(id);
                img->reward = BoxPrize(id).second;
                img->state = opened ? 1 : 0;
                if (Image* i = img->GetGameObject().GetComponent<Image>()) i->SetSprite(GetImg(img->type));
                Transform& t = img->GetTransform();
                // Prize pictures start at size zero and grow when their box is open, here for
                // boxes opened earlier and in OpenBox for new ones.
                t.SetLocalScale({0, 0, 0});
                if (opened) Tween::Scale(t, {1, 1, 1}, 1.0f).SetUnscaled();
            }
    }
    panel_detail::Wire(closeBtn, this, &GirdPanel::Close);
    panel_detail::Wire(openBtn, this, &GirdPanel::AdDrawBox);
    panel_detail::Wire(freeBtn, this, &GirdPanel::DrawBox);
    ShowButtons();
}

void GirdPanel::ShowButtons() {
    // Free draws end once two of the nine boxes are open, leaving 7, or when this panel's free
    // draws are used up. Exactly one of the two buttons is shown.
    const bool videoOnly = dwIds.size() <= 7 || drawCount >= drawLimitCount;
    panel_detail::Show(openBtn, videoOnly);
    panel_detail::Show(freeBtn, !videoOnly);
}

// Pays and stores through OnDraw first, then lifts the cover and grows the picture, so a missing
// item or picture does not cost the player the prize.
void GirdPanel::OpenBox(int id) {
    OnDraw(id);
    if (size_t(id) < Items.size())
        if (GirdItem* item = Items[size_t(id)].Get()) {
            item->state = 1;
            if (GameObject* cover = item->box.Get()) cover->SetActive(false);
        }
    if (size_t(id) < imgs.size())
        if (GirdImg* img = imgs[size_t(id)].Get()) {
            img->state = 1;
            Tween::Scale(img->GetTransform(), {1, 1, 1}, 1.0f).SetUnscaled();
        }
}

// One free draw, with each unopened box equally likely. The count goes up before the test: with a
// limit of 2, presses 1 and 2 open a box, the second also switches to the video button, and a
// third would open nothing.
void GirdPanel::DrawBox() {
    ButtonSound();
    if (dwIds.empty()) {
        AdShow::AdAlert("恭喜已领取完全部九宫格奖励!", "Congratulations on receiving all the Nine Palaces rewards!");
        return;
    }
    ++drawCount;
    if (drawCount <= drawLimitCount) OpenBox(dwIds[size_t(Random::Range(0, int(dwIds.size())))]);
    if (drawCount >= drawLimitCount) ShowButtons();
}

// Opens one box after a watched video. It does not add to drawCount, so videos use up no free
// draws.
void GirdPanel::AdDrawBox() {
    ButtonSound();
    if (dwIds.empty()) {  // nothing left to open: no video is asked for
        AdShow::AdAlert("恭喜已领取完全部九宫格奖励!", "Congratulations on receiving all the Nine Palaces rewards!");
        return;
    }
    Ref<GirdPanel> self(this);
    ClientIdeSystem::Control(ClientIde::Video, "GirdDraw", true, [self](bool watched) {
        if (!watched) {
            AdShow::AdAlert("进行抽奖失败!", "Failed to draw lottery!");
            return;
        }
        if (GirdPanel* p = self.Get()) {
            // Looked at again because the list may have emptied between the request and the
            // answer; Range over an empty list would give no valid index.
            if (!p->dwIds.empty()) p->OpenBox(p->dwIds[size_t(Random::Range(0, int(p->dwIds.size())))]);
            return;
        }
        // The panel closed meanwhile: a box still opens, from the stored states.
        std::vector<int> left;
        // dwIds belonged to the closed panel, so the unopened boxes are gathered from Prefs, which
        // OnDraw keeps up to date. The box is then paid and marked here directly, without a
        // notice.
        for (int id = 0; id < kBoxes; ++id)
            if (!BoxOpened(id)) left.push_back(id);
        if (left.empty()) return;
        const int id = left[size_t(Random::Range(0, int(left.size())))];
        const auto [type, amount] = BoxPrize(id);
        if (type == 1)
            BrawnManager::instance().AddCoins(amount);
        else
            BrawnManager::instance().AddBrawns(amount);
        Prefs::SetInt(ItemKey(Keys::GirdBox, id), 1);
        Prefs::Save();
        economy::RefreshOpenLabels(true);
    });
}

// Pays the box, marks it opened and saves before the notice appears, so closing the game while the
// notice is up does not bring the box back.
void GirdPanel::OnDraw(int id) {
    const auto [type, amount] = BoxPrize(id);
    BrawnManager& wallet = BrawnManager::instance();
    if (type == 1)
        wallet.AddCoins(amount);
    else
        wallet.AddBrawns(amount);
    Log::Info("奖励" + std::to_string(amount) + (type == 1 ? "金币" : "体力"));
    Prefs::SetInt(ItemKey(Keys::GirdBox, id), 1);
    Prefs::Save();
    // Taken out of the list as well as marked in Prefs, since the open panel draws from dwIds and
    // does not read the stored states again.
    dwIds.erase(std::remove(dwIds.begin(), dwIds.end(), id), dwIds.end());
    ShowNotice(type, amount, [] { economy::RefreshOpenLabels(true); });
}

void GirdPanel::Close() {
    ButtonSound();
    UIManager::instance().HidePanel<GirdPanel>();
}

void GirdPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

// ---------------------------------------------------------------- HolidayGiftPanel
TW_REGISTER(HolidayGiftPanel) {
    t.Field("SaveSkinName", &HolidayGiftPanel::SaveSkinName);
    t.Field("CurrentSkinNum", &HolidayGiftPanel::CurrentSkinNum);
    t.Field("SaveWearName", &HolidayGiftPanel::SaveWearName);
    t.Field("CurrentWearNum", &HolidayGiftPanel::CurrentWearNum);
    t.Field("Rewardtext", &HolidayGiftPanel::Rewardtext);
    t.Field("Ad", &HolidayGiftPanel::Ad);
    t.Field("coinDrawBtn", &HolidayGiftPanel::coinDrawBtn);
    t.Field("closeBtn", &HolidayGiftPanel::closeBtn);
    t.State("dwId", &HolidayGiftPanel::dwId);
    t.Op("PlayTurn", &HolidayGiftPanel::PlayTurn);
    t.Op("Refresh", &HolidayGiftPanel::Refresh);
    t.Op("Close", &HolidayGiftPanel::Close);
}

// Like the boxes, any value but 0 counts as claimed, so an unexpected value withholds the gift and
// does not repeat it.
bool HolidayGiftPanel::Claimed() {
    const int v = Prefs::GetInt(Keys::HolidayGiftTimes, 0);
    if (v != 0 && v != 1)
        economy::WarnOnce(Keys::HolidayGiftTimes, std::string("HolidayGiftPanel: preference ") +
                                                      Keys::HolidayGiftTimes + " holds " + std::to_string(v) +
                                                      "; counted as claimed");
    return v != 0;
}

void HolidayGiftPanel::Init() {
    panel_detail::Wire(coinDrawBtn, this, &HolidayGiftPanel::PlayTurn);
    panel_detail::Wire(closeBtn, this, &HolidayGiftPanel::Close);
    Refresh();
}

// Takes the whole look of the panel from the stored flag, so it can be called at any time: at Init
// and again after a claim.
void HolidayGiftPanel::Refresh() {
    const bool claimed = Claimed();
    if (GameObject* a = Ad.Get()) a->SetActive(!claimed);
    if (Text* t = Rewardtext.Get())
        t->SetText(claimed ? economy::Pick("已领取", "Rewarded") : economy::Pick("领取", "Reward"));
    SetInteractable(coinDrawBtn, !claimed);
}

// Asks for a video and then pays two wearables and the coins. The payment needs no panel, so it is
// made even if this one has closed; only the refresh at the end is then left out.
void HolidayGiftPanel::PlayTurn() {
    if (Claimed()) return;
    Ref<HolidayGiftPanel> self(this);
    ClientIdeSystem::Control(ClientIde::Video, "Draws", true, [self](bool watched) {
        if (!watched) {
            AdShow::AdAlert("领取失败!", "Reward failed!");
            return;
        }
        // Tested a second time because the button stays usable while an answer is pending: after
        // two requests, the second answer finds the flag set and pays nothing.
        if (Claimed()) return;
        // The flag goes to disk with the prizes, so a killed app cannot pay the gift twice.
        Prefs::SetInt(Keys::HolidayGiftTimes, 1);
        economy::GrantWearable(3);
        economy::GrantWearable(10);
        BrawnManager::instance().AddCoins(kGiftCoins);
        Prefs::Save();
        economy::RefreshOpenLabels();
        if (HolidayGiftPanel* p = self.Get()) p->Refresh();
    });
}

void HolidayGiftPanel::Close() {
    ButtonSound();
    UIManager::instance().HidePanel<HolidayGiftPanel>();
}

void HolidayGiftPanel::HidePanel(std::function<void()> callback) {
    BasePanel::HidePanel(std::move(callback));
    AdShow::AdHome();
}

}  // namespace tw::game
