/*
 * Cancels the reminders left from earlier and schedules a new one when the scene starts, as the
 * reflected fields ask. Awake publishes the component through Instance, then Start cancels before
 * it schedules; scene data can also call both operations by name. With the default field values
 * Start only cancels. Texts are picked when a reminder is scheduled, so a later language switch
 * does not change it.
 */
#include "game/services/notification_service.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/notifications.h"
#include "game/state/language_choice.h"

namespace tw::game {

Ref<NotificationService> NotificationService::Instance;
const std::string NotificationService::NotificationIdKey = "NotificationIdKey";

namespace {
// The constant exists for its initialiser, which registers the reset handler at program start.
const bool kNotificationReset = [] {
    World::AddResetHandler([] { NotificationService::ResetStatics(); });
    return true;
}();
}  // namespace

void NotificationService::ResetStatics() {
    Instance.Reset();
    Notifications::Reset();
}

TW_REGISTER(NotificationService) {
    t.Field("SetOnStart", &NotificationService::SetOnStart);
    t.Field("CancelExistingOnStart", &NotificationService::CancelExistingOnStart);
    t.Field("DefaultNumSec", &NotificationService::DefaultNumSec);
    t.Field("Title", &NotificationService::Title);
    t.Field("Text", &NotificationService::Text);
    t.Field("Title_CN", &NotificationService::Title_CN);
    t.Field("Text_CN", &NotificationService::Text_CN);
    t.Op("CancelNotifications", &NotificationService::CancelNotifications);
    t.Op("StartScheduleNotification", &NotificationService::StartScheduleNotification);
}

void NotificationService::Awake() { Instance = this; }

void NotificationService::Start() {
    // Cancelling must come first, because CancelAll would also drop a reminder scheduled just
    // before it.
    if (CancelExistingOnStart) CancelNotifications();
    if (SetOnStart) StartScheduleNotification(DefaultNumSec);
}

void NotificationService::CancelNotifications() {
    Log::Info("CancelNotifications");
    Notifications::Backend().CancelAll();
}

void NotificationService::StartScheduleNotification(int numSec) {
    // Logged before the check, so a refused delay still leaves a trace.
    Log::Info("ScheduleNotification " + std::to_string(numSec));
    if (numSec <= 0) return;  // a reminder now or in the past reminds of nothing
    Reminder r;
    r.id = NotificationIdKey;
    r.title = PickLanguage(Title_CN, Title);
    r.text = PickLanguage(Text_CN, Text);
    r.delaySeconds = numSec;
    Notifications::Backend().Schedule(r);
}

}  // namespace tw::game
