// The game's rating prompt and store links: the one shared rating prompt of the engine,
// the menu's view of it (Rate: the question, the follow-up after a low rating), and the
// buttons that open store pages. Every address goes through Application::OpenURL, so
// only http(s) and the store schemes ever open.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/services/rating.h"

namespace tw::game {

// The single shared prompt (created on first use, gone with World::Reset).
RatingPrompt& SharedRatingPrompt();
// A use is a place won: counted once per visit of a place (the win panel may open more
// than once in one visit; a new scene load is a new visit).
void RecordPlaceWon();

class Rate : public Behaviour {
    TW_TYPE(Rate, Behaviour)
public:
    static constexpr float kCheckDelay = 3.0f;   // after the menu starts
    static constexpr float kPromptDelay = 0.5f;  // after the prompt-due event
    Ref<GameObject> RatePanel, BadRatePanel;
    int usesBeforePrompt = 3;
    std::string StoreAddress;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    void CheckPrompt();
    void ShowRatingPromptDelayed();
    void ShowRatingPrompt();
    void RateHigh();
    void DoRating();
    void RateLow();
    void SendBadRateEmail();
    void CloseRatePanel();

private:
    int subscription_ = 0;
    void Unsubscribe();
};

// Opens the store details page of PackageName (default: this app).
class RateButton : public Behaviour {
    TW_TYPE(RateButton, Behaviour)
public:
    std::string PackageName;
    void Awake() override;
    std::string Address() const { return "market://details?id=" + PackageName; }
    void OnClick();
};

// Opens the store page of an advertised app.
class AdvertLink : public Behaviour {
    TW_TYPE(AdvertLink, Behaviour)
public:
    std::string AndroidAdLink;
    std::string iOSLink;  // kept for scene data; this edition opens AndroidAdLink
    void OnClick();
};

// Opens the store page listing the publisher's apps.
class MoreGamesButton : public Behaviour {
    TW_TYPE(MoreGamesButton, Behaviour)
public:
    std::string PublisherPage = "market://search?q=pub:Tailwag";
    void OnClick();
};

}  // namespace tw::game
