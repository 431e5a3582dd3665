/*
 * Derives whether the prompt is due from preferences on every call: a use count and the versions
 * last marked rated or declined. RecordUse raises the count and the Mark methods store the current
 * version, which turns the prompt off until the version changes. Only the subscribers, threshold,
 * address and view switch live in the object.
 */
#include "engine/services/rating.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/services/application.h"

namespace tw {

void RatingPrompt::RecordUse() {
    Prefs::SetInt(UsageCountKey, UsageCount() + 1);
    Prefs::Save();
}

int RatingPrompt::UsageCount() const { return Prefs::GetInt(UsageCountKey, 0); }

int RatingPrompt::OnPromptDue(std::function<void()> handler) {
    // Ids only grow and are not reused, so a stale id cannot remove a later subscriber.
    const int id = nextHandlerId_++;
    handlers_[id] = std::move(handler);
    return id;
}

void RatingPrompt::RemovePromptDue(int id) { handlers_.erase(id); }

bool RatingPrompt::IsPromptDue() const { return UsageCount() >= usageThreshold_ && !IsRated() && !IsDeclined(); }

bool RatingPrompt::CheckPromptDue() {
    if (!IsPromptDue()) return false;
    Log::Info("RatingPrompt prompt due for version " + Application::Version());
    if (!customPromptView_) {
        Log::Info("RatingPrompt: no prompt view is switched on; nothing shown");
        return true;
    }
    // Because the loop runs over the copy, a handler removed during the event is still called this
    // time.
    auto handlers = handlers_;  // a handler may unsubscribe while the event runs
    for (auto& [id, handler] : handlers)
        if (handler) handler();
    return true;
}

bool RatingPrompt::RateWhenNetworkAvailable() {
    if (!Application::IsNetworkReachable()) {
        Log::Info("RatingPrompt RateWhenNetworkAvailable: network unreachable, nothing opened");
        return false;
    }
    if (storeAddress_.empty()) {
        Log::Warning("RatingPrompt RateWhenNetworkAvailable: no store address set");
        return false;
    }
    // Marking comes after a successful open, so a failed one leaves the prompt due.
    if (!Application::OpenURL(storeAddress_)) return false;  // OpenURL logged why
    MarkRated();
    return true;
}

void RatingPrompt::MarkRated() {
    Prefs::SetString(RatedVersionKey, Application::Version());
    Prefs::Save();
}

void RatingPrompt::MarkDeclined() {
    Prefs::SetString(DeclinedVersionKey, Application::Version());
    Prefs::Save();
}

bool RatingPrompt::IsRated() const { return Prefs::GetString(RatedVersionKey, "") == Application::Version(); }

bool RatingPrompt::IsDeclined() const { return Prefs::GetString(DeclinedVersionKey, "") == Application::Version(); }

}  // namespace tw
