/*
 * Queues the desktop host's questions and draws the oldest as a two-button prompt, with a timed
 * notice beside it. Install connects the host's two slots to one persistent object; a click passes
 * through Answer to the callback that came with the question. Questions wait their turn, while a
 * new notice replaces the current one and restarts its time.
 */
#include "game/services/desktop_prompt.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/services/desktop_host.h"
#include "engine/ui/immediate.h"
#include "game/state/language_choice.h"

namespace tw::game {

TW_REGISTER(DesktopHostPrompt) {
    t.Field("noticeSeconds", &DesktopHostPrompt::noticeSeconds);
    t.Op("Answer", &DesktopHostPrompt::Answer);
}

namespace {
Ref<DesktopHostPrompt>& Current() {
    static Ref<DesktopHostPrompt> r;
    return r;
}
}  // namespace

void DesktopHostPrompt::Install() {
    if (Current().IsAlive()) return;
    GameObject* g = GameObject::Create("DesktopHostPrompt");
    World::Get().DontDestroyOnLoad(g);
    Current() = g->AddComponent<DesktopHostPrompt>();
    // The callbacks look the prompt up on each call instead of capturing a pointer, so once it is
    // gone a question is answered false at once and a notice is dropped.
    DesktopChannelHost::SetAskPlayer([](const std::string& reason, std::function<void(bool)> answer) {
        if (DesktopHostPrompt* p = Current().Get())
            p->questions_.push_back({reason, std::move(answer)});
        else
            answer(false);
    });
    DesktopChannelHost::SetShowNotice([](const std::string& text) {
        if (DesktopHostPrompt* p = Current().Get()) {
            p->notice_ = text;
            p->noticeLeft_ = p->noticeSeconds;
        }
    });
}

void DesktopHostPrompt::OnDestroy() {
    // Nobody is left to ask: every open question is answered no.
    for (auto& q : questions_)
        if (q.answer) q.answer(false);
    questions_.clear();
    // Only the installed prompt may clear the slots; another instance being destroyed must not
    // disconnect it.
    if (Current().Get() == this) {
        DesktopChannelHost::SetAskPlayer(nullptr);
        DesktopChannelHost::SetShowNotice(nullptr);
    }
}

void DesktopHostPrompt::Answer(bool watch) {
    if (questions_.empty()) return;
    // Taken off the queue before its callback runs, so a callback that asks again or calls Answer
    // finds the queue consistent.
    Question q = std::move(questions_.front());
    questions_.pop_front();
    if (q.answer) q.answer(watch);
}

void DesktopHostPrompt::Update() {
    // Unscaled time lets the notice expire even when game time is stopped.
    if (noticeLeft_ > 0) noticeLeft_ -= Time::UnscaledDeltaTime();
}

void DesktopHostPrompt::OnGUI() {
    const float w = float(Input::ScreenWidth());
    if (!questions_.empty()) {
        // At width 1280, cx is 640: the watch button spans 450 to 630 and the skip button 650 to
        // 830.
        const float cx = w / 2;
        Gui::Label({cx - 200, 200, 400, 40}, PickLanguage("观看视频获得奖励?", "Watch a video for the reward?"));
        if (Gui::Button({cx - 190, 250, 180, 50}, PickLanguage("观看", "Watch")))
            Answer(true);
        else if (Gui::Button({cx + 10, 250, 180, 50}, PickLanguage("跳过", "Skip")))
            Answer(false);
    }
    if (noticeLeft_ > 0 && !notice_.empty()) Gui::Label({w / 2 - 250, 80, 500, 40}, notice_);
}

}  // namespace tw::game
