// Rating prompt: decides when to ask the player to rate the game, keeps per-version
// "rated" and "declined" marks in preferences and opens the store's rating page.
// A plain class; a scene component wrapping one shared instance comes later.
//
// Rules:
// - The prompt is due when the usage count (preference RatingPromptUsageCount, raised by
//   RecordUse) has reached the threshold and the current Application::Version() is
//   neither rated nor declined. CheckPromptDue fires OnPromptDue subscribers each time it
//   finds the prompt due, so call it at moments a prompt is welcome, not every frame.
// - The marks hold the version they were set for, so a new version asks again.
// - RateWhenNetworkAvailable opens StoreAddress() through Application::OpenURL when the
//   network is reachable, otherwise on the first Update() that finds it reachable; the
//   version is marked rated when the page is opened.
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

    // Subscribes to the prompt-due event; returns an id for RemovePromptDue.
    int OnPromptDue(std::function<void()> handler);
    void RemovePromptDue(int id);
    // Fires the event when the prompt is due (rules above); returns whether it was due.
    bool CheckPromptDue();
    bool IsPromptDue() const;

    // Opens the store page now, or once the network is back (rules above).
    void RateWhenNetworkAvailable();
    // Whether a rating waits for the network.
    bool IsRatePending() const { return ratePending_; }
    // Called once per frame: carries out a pending rating when the network is back.
    void Update();

    // Per-version marks, stored and saved at once.
    void MarkRated();
    void MarkDeclined();
    bool IsRated() const;
    bool IsDeclined() const;

private:
    void OpenStorePage();

    std::string storeAddress_;
    int usageThreshold_ = 5;
    std::map<int, std::function<void()>> handlers_;
    int nextHandlerId_ = 1;
    bool ratePending_ = false;
};

}  // namespace tw
