// Rating prompt: decides when to ask the player to rate the game, keeps per-version
// "rated" and "declined" marks in preferences and opens the store's rating page.
// A plain class; a scene component wrapping one shared instance comes later.
//
// Rules:
// - The prompt is due when the usage count (preference RatingPromptUsageCount, raised by
//   RecordUse) has reached the threshold and the current Application::Version() is
//   neither rated nor declined. CheckPromptDue fires OnPromptDue subscribers each time it
//   finds the prompt due, so call it at moments a prompt is welcome, not every frame.
// - While the customised prompt view is off (the default), a due prompt is only logged:
//   the engine draws no dialog of its own. A game view switches it on to be told.
// - The marks hold the version they were set for, so a new version asks again.
// - RateWhenNetworkAvailable opens StoreAddress() through Application::OpenURL only when
//   the network is reachable; otherwise it does nothing (one log line) and the prompt
//   stays due. The version is marked rated once the store page was opened.
#pragma once
#include <functional>
#include <map>
#include <string>

namespace tw {

class RatingPrompt {
public:
    // Preference keys (text: the version marked; integer: the count).
    static constexpr const char* RatedVersionKey = "RatingPromptRatedVersion";
    static constexpr const char* DeclinedVersionKey = "RatingPromptDeclinedVersion";
    static constexpr const char* UsageCountKey = "RatingPromptUsageCount";

    // The store page to open, e.g. "market://details?id=…"; empty by default.
    const std::string& StoreAddress() const { return storeAddress_; }
    void SetStoreAddress(std::string address) { storeAddress_ = std::move(address); }

    // Uses needed before the prompt is due (default 5).
    int UsageThreshold() const { return usageThreshold_; }
    void SetUsageThreshold(int uses) { usageThreshold_ = uses; }
    // Adds one use (a session, a finished level) to the stored count and saves it.
    void RecordUse();
    int UsageCount() const;

    // Whether a game view shows the prompt (the event fires) instead of the engine's
    // own dialog (none: the due prompt is only logged).
    bool CustomPromptView() const { return customPromptView_; }
    void SetCustomPromptView(bool on) { customPromptView_ = on; }

    // Subscribes to the prompt-due event; returns an id for RemovePromptDue.
    int OnPromptDue(std::function<void()> handler);
    void RemovePromptDue(int id);
    // Fires the event when the prompt is due and the custom view is on (rules above);
    // returns whether it was due.
    bool CheckPromptDue();
    bool IsPromptDue() const;

    // Opens the store page when the network is reachable (rules above); true when opened.
    bool RateWhenNetworkAvailable();

    // Per-version marks, stored and saved at once.
    void MarkRated();
    void MarkDeclined();
    bool IsRated() const;
    bool IsDeclined() const;

private:
    std::string storeAddress_;
    int usageThreshold_ = 5;
    bool customPromptView_ = false;
    std::map<int, std::function<void()>> handlers_;
    int nextHandlerId_ = 1;
};

}  // namespace tw
