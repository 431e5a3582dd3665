// Sharing controls of the photo booth. No share service is connected on this
// platform, so every control here is present for scene data and buttons but shares
// nothing.
#pragma once
#include "engine/core/component.h"

namespace tw::game {

namespace ShareUtil {
void ShowShare();    // no share sheet: does nothing
void VudEveShare();  // no share service: does nothing
}  // namespace ShareUtil

// A share button; operation "OnClick" does nothing.
class ShareButton : public Behaviour {
    TW_TYPE(ShareButton, Behaviour)
public:
    void Start() override {}
    void OnClick() {}
};

// Operation "Share" calls ShareUtil::ShowShare.
class FacebookShare : public Behaviour {
    TW_TYPE(FacebookShare, Behaviour)
public:
    void Share() { ShareUtil::ShowShare(); }
};

}  // namespace tw::game
