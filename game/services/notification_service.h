// The place where reminders to come back are cancelled and scheduled when a scene
// starts, through the engine's notifications interface (a logged backend: this game
// posts no device notification).
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace tw::game {

class NotificationService : public Behaviour {
    TW_TYPE(NotificationService, Behaviour)
public:
    static Ref<NotificationService> Instance;  // the most recently created
    static const std::string NotificationIdKey;
    static void ResetStatics();

    bool SetOnStart = false;
    bool CancelExistingOnStart = true;
    int DefaultNumSec = 0;
    std::string Title = "Your pet misses you!", Text = "Come back and play.";
    std::string Title_CN = "你的宠物想你了！", Text_CN = "快回来一起玩吧。";

    void Awake() override;
    void Start() override;
    void CancelNotifications();
    // Schedules one reminder numSec seconds ahead; 0 or less schedules nothing.
    void StartScheduleNotification(int numSec);
};

}  // namespace tw::game
