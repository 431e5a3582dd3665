/*
 * Runs two tap events that end the same way: reaching a random number of taps asks the channel
 * host for a video, and only a watched one leads to the shared payout in GetReward. In the first,
 * FDPanel counts taps on one button while a routine keeps draining the bar. In the second,
 * RainAnime drops bags whose click handlers report to FDYPanel, which does the counting and stops
 * the rain at the target. Each panel's done flag is set before the video is requested, so one
 * opening makes one request at most. Timing here runs on real time, not on the game's time scale.
 */
#include "game/economy/lucky_bags.h"

#include <algorithm>

#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/math/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "game/economy/economy_common.h"
#include "game/panels/bk_music.h"
#include "game/panels/common_panels.h"
#include "game/panels/panel_wiring.h"
#include "game/services/channel_bridge.h"
#include "game/state/wallet.h"

namespace tw::game {

// ---------------------------------------------------------------- prizes
namespace lucky_bags {

namespace {
// Type 1 pays coins and type 2 pays stamina; GetReward branches on it and hands the same number to
// the reward notice.
struct Row {
    int type, amount;
    const char* log;
};
constexpr Row kPrizes[6] = {{1, 100, "奖励100金币"}, {2, 1, "奖励1体力"},     {1, 200, "奖励200金币"},
                            {2, 2, "奖励2体力"},     {1, 300, "奖励300金币"}, {2, 3, "奖励3体力"}};
}  // namespace

// Out-of-range draws are clamped to the table's ends: -1 gives 100 coins and 9 gives 3 stamina.
std::pair<int, int> Prize(int draw) {
    const Row& r = kPrizes[std::clamp(draw, 0, 5)];
    return {r.type, r.amount};
}

// The wallet is paid before any panel is touched, so the prize stands even if the notice can't be
// shown. The draw indexes kPrizes directly for the log line, so its range must stay in step with
// the table's six rows.
std::pair<int, int> GetReward() {
    const int draw = Random::Range(0, 6);
    Log::Info(kPrizes[draw].log);
    const auto [type, amount] = Prize(draw);
    if (type == 1)
        BrawnManager::instance().AddCoins(amount);
    else
        BrawnManager::instance().AddBrawns(amount);
    Time::SetTimeScale(1);
    UIManager& ui = UIManager::instance();
    // Either event can lead here, so both panels are hidden before the notice comes up.
    ui.HidePanel<FDPanel>();
    ui.HidePanel<FDYPanel>();
    if (TipsPanel* tips = ui.ShowPanel<TipsPanel>())
        tips->UpdateContext(type, amount, [] { economy::RefreshOpenLabels(true); });
    return {type, amount};
}

}  // namespace lucky_bags

namespace {

// The button is shrunk to nothing and grows back over the panel's fadeTime once the delay is over.
// With closeBtnTime at 5, nothing of it shows for the first five seconds. A panel without a close
// button is left alone.
void ShowCloseButtonLater(BasePanel& panel, const Ref<Button>& closeBtn, int seconds) {
    Button* b = closeBtn.Get();
    if (!b) return;
    Transform& t = b->GetTransform();
    t.SetLocalScale({0, 0, 0});
    Tween::Scale(t, {1, 1, 1}, panel.fadeTime).SetDelay(float(seconds)).SetEase(Ease::OutBounce).SetUnscaled();
}

// The style picture's entrance and its endless swing.
void AnimatePicture(GameObject* g) {
    if (!g) return;
    Transform& t = g->GetTransform();
    t.SetLocalScale({0, 0, 0});
    Tween::Scale(t, {1, 1, 1}, 0.3f).SetDelay(0.1f).SetEase(Ease::InOutBack).SetUnscaled();
    // The swing's 0.4 s delay is the pop-in's delay plus its length (0.1 + 0.3), so the picture
    // starts to swing as it reaches full size. Change these numbers together.
    Tween::RotateLocal(t, {0, 0, 20}, 0.3f).SetDelay(0.4f).SetLoops(-1, LoopType::PingPong).SetUnscaled();
}

void Sound(const char* path) { BKMusic::PlaySound(path); }

}  // namespace

// ---------------------------------------------------------------- entries
TW_REGISTER(FDScene) {}
TW_REGISTER(FDYScene) {}
void FDScene::Start() { UIManager::instance().ShowPanel<FDPanel>(); }
void FDYScene::Start() { UIManager::instance().ShowPanel<FDYPanel>(); }

// ---------------------------------------------------------------- FDPanel
TW_REGISTER(FDPanel) {
    t.Field("FdTypeObj", &FDPanel::FdTypeObj);
    t.Field("closeBtn", &FDPanel::closeBtn);
    t.Field("openBtn", &FDPanel::openBtn);
    t.Field("fdBtnText", &FDPanel::fdBtnText);
    t.Field("fdContext", &FDPanel::fdContext);
    t.Field("fdSlider", &FDPanel::fdSlider);
    t.Field("closeBtnTime", &FDPanel::closeBtnTime);
    // The tap count, target and style are registered as state, not as settings, because Init and
    // the taps set them while the panel runs.
    t.State("btnNum", &FDPanel::btnNum);
    t.State("btnMax", &FDPanel::btnMax);
    t.State("fdIndex", &FDPanel::fdIndex);
    t.Op("onBtn", &FDPanel::onBtn);
    t.Op("Close", &FDPanel::Close);
}

void FDPanel::Init() {
    btnMax = Random::Range(3, 8);
    // All styles are switched off first, so one left active in the scene can't show beside the
    // chosen one.
    for (const Ref<GameObject>& g : FdTypeObj)
        if (GameObject* o = g.Get()) o->SetActive(false);
    fdIndex = Random::Range(0, 4);
    // The picture list may be shorter than four or hold empty entries; the texts below are then
    // still set, just without a picture.
    if (size_t(fdIndex) < FdTypeObj.size())
        if (GameObject* style = FdTypeObj[size_t(fdIndex)].Get()) {
            style->SetActive(true);
            AnimatePicture(style);
        }
    struct Style {
        const char *zh, *en, *button;
    };
    static constexpr Style kStyles[4] = {
        {"连续点击助力打开福袋!", "Quick click to help open the lucky bag!", "打开福袋"},
        {"连续点击助力打开礼盒!", "Quickly click to help open the treasure chest!", "打开礼盒"},
        {"连续点击给气球充气领取道具!", "Quickly inflate the balloon to get items!", "充 气"},
        {"连续点击摇一摇抽取神秘道具!", "Quickly click to get items!", "摇一摇"},
    };
    // fdIndex is used here without a bounds check, so the range drawn above must match the number
    // of rows in kStyles, whose order follows that of FdTypeObj.
    const Style& s = kStyles[fdIndex];
    if (Text* t = fdContext.Get()) t->SetText(economy::Pick(s.zh, s.en));
    if (Text* t = fdBtnText.Get()) t->SetText(economy::Pick(s.button, "OPEN"));
    ShowCloseButtonLater(*this, closeBtn, closeBtnTime);
    panel_detail::Wire(closeBtn, this, &FDPanel::Close);
    panel_detail::Wire(openBtn, this, &FDPanel::onBtn);
    // The bar and its decay both read btnMax, so they start only after the target has been drawn.
    ShowBar();
    StartRoutine(DecayBar(), "DecayBar");
}

// Shows the taps as a fraction of the target: 2 taps of 5 set the slider to 0.4. The slider's
// change event is not raised, so a redraw is not taken for user input.
void FDPanel::ShowBar() {
    if (Slider* s = fdSlider.Get()) s->SetValueWithoutNotify(btnMax > 0 ? btnNum / float(btnMax) : 0.0f);
}

void FDPanel::Decay() {
    // Once the target is reached the count is frozen, which also keeps the full bar from being
    // redrawn after onBtn has set btnNum back to 0.
    if (done || btnNum >= float(btnMax)) return;
    btnNum = std::max(0.0f, btnNum - 0.1f);
    ShowBar();
}

Routine FDPanel::DecayBar() {
    // On a schedule of real time, so frames longer than 0.1 s lose no decay step.
    double next = Time::UnscaledTime() + 0.1;
    while (true) {
        co_await NextFrame();
        // Catches up on every step that is due: a 0.35 s frame runs three decays and leaves the
        // next one due at 0.4 s. The tiny margin keeps rounding from pushing a step into the next
        // frame.
        for (const double now = Time::UnscaledTime(); now + 1e-9 >= next; next += 0.1) Decay();
    }
}

// Because of the decay, more taps than btnMax are usually needed. With a target of 3 and a tap
// every 0.3 s, the count goes 1, 1.7, 2.4, 3.1, so the fourth tap gets there.
void FDPanel::onBtn() {
    if (done) return;  // one opening asks for one video
    btnNum += 1;
    AdShow::AdVibShort();
    Sound("Sounds/FDBtn");
    ShowBar();
    if (btnNum < float(btnMax)) return;
    done = true;
    // The count may overshoot the target, as 3.1 of 3 does, so the bar is set to exactly full.
    if (Slider* s = fdSlider.Get()) s->SetValueWithoutNotify(1.0f);
    btnNum = 0;
    // The callback captures nothing, so it doesn't depend on this panel, which is hidden right
    // after the request. A video that isn't watched pays nothing, and the panel is hidden all the
    // same.
    ClientIdeSystem::Control(ClientIde::Video, JOperate::RP, false, [](bool watched) {
        if (!watched) return;
        Log::Info("获得道具");
        lucky_bags::GetReward();
    });
    UIManager::instance().HidePanel<FDPanel>();
}

void FDPanel::Close() {
    Sound("Sounds/Button");
    UIManager::instance().HidePanel<FDPanel>();
}

// ---------------------------------------------------------------- FDYPanel
TW_REGISTER(FDYPanel) {
    t.Field("rainAnime", &FDYPanel::rainAnime);
    t.Field("fdItem", &FDYPanel::fdItem);
    t.Field("closeBtn", &FDYPanel::closeBtn);
    t.Field("openBtn", &FDYPanel::openBtn);
    t.Field("formBtn", &FDYPanel::formBtn);
    t.Field("OpenForm", &FDYPanel::OpenForm);
    t.Field("FDYForm", &FDYPanel::FDYForm);
    t.Field("closeBtnTime", &FDYPanel::closeBtnTime);
    t.State("btnNum", &FDYPanel::btnNum);
    t.State("btnMax", &FDYPanel::btnMax);
    t.Op("OnBtnClick", &FDYPanel::OnBtnClick);
    t.Op("StartRain", &FDYPanel::StartRain);
    t.Op("Close", &FDYPanel::Close);
}

// Opens on the start page with the rain form switched off. Both openBtn and formBtn lead to
// StartRain, which swaps the two.
void FDYPanel::Init() {
    btnMax = Random::Range(3, 8);
    AnimatePicture(fdItem.Get());
    if (GameObject* o = OpenForm.Get()) o->SetActive(true);
    if (GameObject* f = FDYForm.Get()) f->SetActive(false);
    ShowCloseButtonLater(*this, closeBtn, closeBtnTime);
    panel_detail::Wire(closeBtn, this, &FDYPanel::Close);
    panel_detail::Wire(openBtn, this, &FDYPanel::StartRain);
    panel_detail::Wire(formBtn, this, &FDYPanel::StartRain);
}

void FDYPanel::StartRain() {
    Sound("Sounds/Button");
    if (GameObject* o = OpenForm.Get()) o->SetActive(false);
    if (GameObject* f = FDYForm.Get()) f->SetActive(true);
}

// Called from the click handler of each falling bag. Unlike the bar in FDPanel, this count never
// decays, so exactly btnMax taps reach the target.
void FDYPanel::OnBtnClick() {
    if (done) return;  // later taps count nothing
    btnNum += 1;
    Log::Info("福袋雨:" + std::to_string(btnNum));
    AdShow::AdVibShort();
    Sound("Sounds/FDBtn");
    if (btnNum < btnMax) return;
    done = true;
    btnNum = 0;
    ClientIdeSystem::Control(ClientIde::Video, JOperate::LBR, false, [](bool watched) {
        if (!watched) return;
        Log::Info("获得道具");
        lucky_bags::GetReward();
    });
    if (RainAnime* r = rainAnime.Get()) {
        // Set before the bags are cleared, so that Generate's loop ends and InitBtn refuses to
        // make new ones.
        r->stopped = true;
        r->ClearBtn();
    }
    UIManager::instance().HidePanel<FDYPanel>();
}

void FDYPanel::Close() {
    Sound("Sounds/Button");
    // The bags are not children of the rain object when it has a parent, so they are removed
    // explicitly.
    if (RainAnime* r = rainAnime.Get()) r->ClearBtn();
    UIManager::instance().HidePanel<FDYPanel>();
}

// ---------------------------------------------------------------- RainAnime
TW_REGISTER(RainAnime) {
    t.Field("downPostions", &RainAnime::downPostions);
    t.Field("italicPostions", &RainAnime::italicPostions);
    t.Field("timeText", &RainAnime::timeText);
    t.Field("minDownSpeed", &RainAnime::minDownSpeed);
    t.Field("maxDownSpeed", &RainAnime::maxDownSpeed);
    t.Field("createSpeed", &RainAnime::createSpeed);
    t.Field("time", &RainAnime::time);
    t.Field("DidLine", &RainAnime::DidLine);
    t.Field("DownType", &RainAnime::DownType);
    t.State("index", &RainAnime::index);
    t.State("created", &RainAnime::created);
    t.State("stopped", &RainAnime::stopped);
}

// DownType picks which list of spawn points is used, with no fallback to the other. With an empty
// list both routines still start, so the countdown can close the panel.
void RainAnime::Start() {
    const auto& points = DownType ? italicPostions : downPostions;
    if (points.empty())
        economy::WarnOnce("RainAnime " + GetGameObject().Name(),
                          "RainAnime " + GetGameObject().Name() + ": no spawn points; no bags fall");
    StartRoutine(Generate(), "Generate");
    StartRoutine(Countdown(), "Countdown");
}

// Makes one bag at the current spawn point and sends it falling. Returns null without making one
// when the rain has stopped, there are no points, the template doesn't load or the point's
// reference is empty.
GameObject* RainAnime::InitBtn() {
    const auto& points = DownType ? italicPostions : downPostions;
    if (stopped || points.empty()) return nullptr;
    const GameObject* tmpl = Resources::LoadTemplate("UI/Btn/FDBtn");
    if (!tmpl) return nullptr;  // logged by the loader; the countdown still ends the rain
    // Generate raises index after each attempt and it is wrapped here, so the points are used in
    // turn and an empty one costs just its own bag.
    if (size_t(index) >= points.size()) index = 0;
    RectTransform* at = points[size_t(index)].Get();
    if (!at) return nullptr;
    // Bags are hung beside the rain object, under its parent, and only under the rain itself when
    // it has none.
    Transform* canvas = GetTransform().Parent() ? GetTransform().Parent() : &GetTransform();
    GameObject* bag = Instantiate(*tmpl, canvas);
    const float s = Random::Range(0.8f, 1.2f);
    bag->GetTransform().SetLocalScale({s, s, 0});
    auto* rect = dynamic_cast<RectTransform*>(&bag->GetTransform());
    if (rect) rect->SetAnchoredPosition(at->AnchoredPosition());
    const glm::vec2 p = rect ? rect->AnchoredPosition() : glm::vec2(0);
    // The end point lies DidLine below and to the left of the start. With 1400, a bag starting at
    // (300, 900) lands at (-1100, -500) when DownType is set, or falls straight to (300, -500)
    // when it isn't.
    DownLine = {p.x - DidLine, p.y - DidLine, 0};
    buttons.emplace_back(bag);
    ++created;
    Ref<RainAnime> self(this);
    Ref<GameObject> bagRef(bag);
    if (Button* b = bag->GetComponent<Button>())
        b->OnClick().AddListener([self, bagRef] {
            RainAnime* r = self.Get();
            if (!r) return;
            if (FDYPanel* panel = UIManager::instance().GetPanel<FDYPanel>()) panel->OnBtnClick();
            // The bag is looked up again after the panel has counted the tap, because the tap that
            // reaches the target clears all bags first.
            if (GameObject* g = bagRef.Get()) r->DieBtn(g);
        });
    if (rect) {
        const float seconds = Random::Range(minDownSpeed, maxDownSpeed);
        const glm::vec2 to = DownType ? glm::vec2(DownLine.x, DownLine.y) : glm::vec2(p.x, DownLine.y);
        Tween::Value(Ref<Object>(bag), p, to, seconds,
                     [bagRef](glm::vec2 v) {
                         if (GameObject* g = bagRef.Get())
                             if (auto* r = dynamic_cast<RectTransform*>(&g->GetTransform())) r->SetAnchoredPosition(v);
                     })
            .SetUnscaled()
            .OnComplete([self, bagRef] {  // landed: removed, not counted
                if (RainAnime* r = self.Get())
                    if (GameObject* g = bagRef.Get()) r->DieBtn(g);
            });
    }
    return bag;
}

// Shared by tapped and landed bags. The entry leaves the list before the object is destroyed, and
// references that have already died are swept out in the same pass.
void RainAnime::DieBtn(GameObject* bag) {
    if (!bag) return;
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [bag](const Ref<GameObject>& r) { return !r.IsAlive() || r.Get() == bag; }),
                  buttons.end());
    Destroy(bag);
}

void RainAnime::ClearBtn() {
    for (const Ref<GameObject>& r : buttons)
        if (GameObject* g = r.Get()) Destroy(g);
    buttons.clear();
}

Routine RainAnime::Generate() {
    // A bag every createSpeed seconds of real time, on a schedule, whatever the frame length.
    const double step = createSpeed > 0.01f ? double(createSpeed) : 0.01;
    double next = Time::UnscaledTime();
    // Countdown lowers time while this loop reads it, so the two routines must run side by side.
    // The lower limit on step matters too: with a step of zero the inner loop would never catch
    // up.
    while (time > 0 && !stopped) {
        for (const double now = Time::UnscaledTime(); now + 1e-9 >= next && time > 0 && !stopped; next += step) {
            InitBtn();
            ++index;
        }
        co_await NextFrame();
    }
}

// Lowers time before showing it, so a setting of 20 displays 19 first and 0 during the last
// second, when no new bags are made. Running out of time closes the panel without asking for a
// video.
Routine RainAnime::Countdown() {
    while (time > 0) {
        --time;
        if (Text* t = timeText.Get()) t->SetText(std::to_string(time));
        co_await WaitForSecondsRealtime(1.0f);
    }
    Log::Info("红包雨结束");
    ClearBtn();
    UIManager::instance().HidePanel<FDYPanel>();
}

}  // namespace tw::game
