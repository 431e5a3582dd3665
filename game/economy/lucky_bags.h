// The two tap events the channel host pushes: random props (tap a button until a bar
// fills) and lucky-bag rain (tap falling bags). Reaching the tap target asks for one
// rewarded video; a watched one pays a random prize of coins or stamina.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/widgets.h"
#include "game/panels/ui_manager.h"

namespace tw::game {

namespace lucky_bags {
// Pays one of the six prizes (coins or stamina, each 1/6) and shows the reward notice;
// returns {notice type, amount}.
std::pair<int, int> GetReward();
// The prize of a draw 0..5.
std::pair<int, int> Prize(int draw);
}  // namespace lucky_bags

// Opens the random props panel at its start.
class FDScene : public Behaviour {
    TW_TYPE(FDScene, Behaviour)
public:
    void Start() override;
};

// Opens the lucky-bag rain panel at its start.
class FDYScene : public Behaviour {
    TW_TYPE(FDYScene, Behaviour)
public:
    void Start() override;
};

// Settings: "FdTypeObj" (the four styles), "closeBtn", "openBtn", "fdBtnText",
// "fdContext", "fdSlider", "closeBtnTime". Inspectable: "btnNum", "btnMax", "fdIndex".
class FDPanel : public BasePanel {
    TW_TYPE(FDPanel, BasePanel)
public:
    std::vector<Ref<GameObject>> FdTypeObj;
    Ref<Button> closeBtn, openBtn;
    Ref<Text> fdBtnText, fdContext;
    Ref<Slider> fdSlider;
    float btnNum = 0;
    int btnMax = 5;
    int closeBtnTime = 5;
    int fdIndex = 0;
    bool done = false;  // the target was reached: later taps count nothing

    void Init() override;
    void onBtn();
    void Close();
    // One tenth of a tap off the bar (every 0.1 s of real time).
    void Decay();

private:
    Routine DecayBar();
    void ShowBar();
};

// A falling bag: a tap counts for the rain's panel and removes it.
class RainAnime;

// Settings: "rainAnime", "fdItem", "closeBtn", "openBtn", "formBtn", "OpenForm",
// "FDYForm", "closeBtnTime". Inspectable: "btnNum", "btnMax".
class FDYPanel : public BasePanel {
    TW_TYPE(FDYPanel, BasePanel)
public:
    Ref<RainAnime> rainAnime;
    Ref<GameObject> fdItem;
    Ref<Button> closeBtn, openBtn, formBtn;
    Ref<GameObject> OpenForm, FDYForm;
    int btnNum = 0;
    int btnMax = 5;
    int closeBtnTime = 5;
    bool done = false;

    void Init() override;
    void OnBtnClick();
    void StartRain();
    void Close();
};

// Settings: "downPostions", "italicPostions" (spawn points), "timeText", "minDownSpeed",
// "maxDownSpeed", "createSpeed", "time", "DidLine", "DownType", "panel" (the rain's
// panel). Inspectable: "index", "created" (bags made so far).
class RainAnime : public Behaviour {
    TW_TYPE(RainAnime, Behaviour)
public:
    std::vector<Ref<RectTransform>> downPostions, italicPostions;
    Ref<Text> timeText;
    float minDownSpeed = 1, maxDownSpeed = 4;
    float createSpeed = 0.4f;
    int time = 20;
    int index = 0;
    glm::vec3 DownLine{0.0f};
    float DidLine = 1400;
    bool DownType = false;
    std::vector<Ref<GameObject>> buttons;
    bool stopped = false;  // the target was reached: no more bags
    int created = 0;

    void Start() override;
    GameObject* InitBtn();
    void DieBtn(GameObject* bag);
    void ClearBtn();

private:
    Routine Generate();
    Routine Countdown();
};

}  // namespace tw::game
