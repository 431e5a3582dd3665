// What the desktop host needs the game to show: a "watch" / "skip" prompt for rewarded
// videos when the host is set to ask, and short notices for the host's alerts. Drawn
// with the immediate-mode GUI on a persistent object.
#pragma once
#include <deque>
#include <functional>
#include <string>

#include "engine/core/component.h"

namespace tw::game {

class DesktopHostPrompt : public Behaviour {
    TW_TYPE(DesktopHostPrompt, Behaviour)
public:
    float noticeSeconds = 2.5f;  // how long an alert stays on screen (real time)

    // Creates the persistent prompt object (once per run) and connects it to the
    // desktop host's ask and notice slots.
    static void Install();

    void OnGUI() override;
    void Update() override;
    void OnDestroy() override;

    // The open question, if any (tests, play scripts).
    bool Asking() const { return !questions_.empty(); }
    void Answer(bool watch);

private:
    struct Question {
        std::string reason;
        std::function<void(bool)> answer;
    };
    std::deque<Question> questions_;
    std::string notice_;
    double noticeLeft_ = 0;
};

}  // namespace tw::game
