// The chance and gift panels of the panel front end: the spin wheel (one spin for
// coins, five for a video), the nine-box draw (each box opened once for ever) and the
// one-time holiday gift. Every win is announced with the reward notice.
#pragma once
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

// Settings: "SaveWearName", "turnTable" (the disc, turned about z), "adDrawBtn",
// "coinDrawBtn", "closeBtn", "price", "drawPrice". Inspectable: "dwId", "Drawflag", "AA"
// (the sector weights, rebuilt at every opening and zeroed for owned wearables),
// "spinning" (a spin or a video answer is under way: the buttons are off).
class TurnPanel : public BasePanel {
    TW_TYPE(TurnPanel, BasePanel)
public:
    static constexpr int kSectors = 8;
    std::string SaveWearName = "RunItemWear";
    Ref<RectTransform> turnTable;
    Ref<Button> adDrawBtn, coinDrawBtn, closeBtn;
    Ref<Text> price;
    int drawPrice = 200;
    Tween sequence;
    int dwId = 0;
    bool Drawflag = false;
    std::vector<int> AA{7, 10, 10, 28, 32, 2, 10, 1};
    bool spinning = false;

    void Init() override;
    void HidePanel(std::function<void()> callback) override;
    void OnDestroy() override;
    void PlayTurn();    // one spin for drawPrice coins, else the coins offer
    void AdPlayTurn();  // five spins for a watched "Draws" video
    void PlayDraw();
    int GetDwId();
    void OnTurnFinished();
    // Rectangles are drawn unrotated, so the sector labels are placed round the disc's
    // centre at its z angle on every step of a spin.
    void OnTurnUpdate();
    void objRefresh();
    void ClearTween();
    void Close();

    // A draw a from 1 to total: the first sector whose running weight sum exceeds a,
    // else 0. With no weights the result is uniform over 0 to 8.
    static int randomNum(std::span<const int> rate, int total);
    static int SectorForDraw(std::span<const int> rate, int a);
    // The z angle the disc stops at for a sector: 45 x (sector - 1), modulo 360.
    static float StopAngle(int sector);
    // The rotation of one spin from start angle c: -(turns x 360 + 360 - 45 x (sector - 1) + c).
    static float SpinDegrees(int turns, int sector, float c);
    // Pays sector's prize (0 counts as 8); returns the notice type and amount.
    static std::pair<int, int> PayPrize(int sector);
    // The wearable a sector wins (-1: none).
    static int SectorWearable(int sector);

private:
    void SetButtons(bool on);
    Routine FiveSpins();
    std::vector<std::pair<Ref<RectTransform>, glm::vec2>> sectorLabels_;  // each label at angle 0
};

// A box cover of the nine-box draw. Settings: "id", "box" (the cover). Inspectable: "state" (1 opened).
class GirdItem : public Behaviour {
    TW_TYPE(GirdItem, Behaviour)
public:
    int id = 0;
    int state = 0;
    Ref<GameObject> box;
};

// The prize icon under a cover. Settings: "id". Inspectable: "type" (1 coins, 2 stamina), "state", "reward".
class GirdImg : public Behaviour {
    TW_TYPE(GirdImg, Behaviour)
public:
    int id = 0;
    int type = 0;
    int state = 0;
    int reward = 0;
};

// Settings: "closeBtn", "openBtn" (video draw), "freeBtn", "Items", "imgs", "sprites"
// (coin icon, stamina icon), "drawLimitCount" (free draws per opening). Inspectable:
// "dwIds" (boxes not opened), "drawCount".
class GirdPanel : public BasePanel {
    TW_TYPE(GirdPanel, BasePanel)
public:
    static constexpr int kBoxes = 9;
    Ref<Button> closeBtn, openBtn, freeBtn;
    std::vector<Ref<GirdItem>> Items;
    std::vector<Ref<GirdImg>> imgs;
    std::vector<std::string> sprites;
    std::vector<int> dwIds{0, 1, 2, 3, 4, 5, 6, 7, 8};
    int drawCount = 0;
    int drawLimitCount = 2;

    void Init() override;
    void HidePanel(std::function<void()> callback) override;
    void DrawBox();
    void AdDrawBox();
    void OnDraw(int id);
    static int GetDrawType(int id) { return id % 2 == 0 ? 1 : 2; }
    std::string GetImg(int type) const;
    void Close();
    // The prize of box id: {type, amount}.
    static std::pair<int, int> BoxPrize(int id);
    // Box id's stored state: 1 opened; any value other than 0 counts as opened (logged).
    static bool BoxOpened(int id);

private:
    void OpenBox(int id);
    void ShowButtons();
};

// Settings: the key names, "Rewardtext", "Ad" (the video badge), "coinDrawBtn" (claim),
// "closeBtn"; "sequence" and "dwId" are not used.
class HolidayGiftPanel : public BasePanel {
    TW_TYPE(HolidayGiftPanel, BasePanel)
public:
    std::string SaveSkinName = "RunItemSkin";
    std::string CurrentSkinNum = "RunCurrentSkinNum";
    std::string SaveWearName = "RunItemWear";
    std::string CurrentWearNum = "RunCurrentWearNum";
    Ref<Text> Rewardtext;
    Ref<GameObject> Ad;
    Ref<Button> coinDrawBtn, closeBtn;
    Tween sequence;
    int dwId = 0;

    static constexpr int kGiftCoins = 2000;
    void Init() override;
    void HidePanel(std::function<void()> callback) override;
    void Refresh();
    void PlayTurn();  // the claim: party hat, bow tie and 2000 coins for a "Draws" video
    void Close();
    // "HolidayGiftTimes": any value other than 0 counts as claimed (logged).
    static bool Claimed();
};

}  // namespace tw::game
