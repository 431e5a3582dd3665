// Small content switches placed on scene objects: they show or hide their object by the
// edition this build is (one table, kEdition), or fire an advertisement cue each time
// their object is shown. Most act once, at creation or at start.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace tw::game {

// The facts of this build that the switches read.
struct EditionFacts {
    bool android = true;   // the store platform is Android (not iOS)
    bool amazon = false;   // not the Amazon store build
    bool holiday = false;  // not a holiday (Christmas) build
    bool orvane = true;    // the Orvane variant
};
inline constexpr EditionFacts kEdition{};

enum class EnvType { Android = 0, IOS = 1 };

// Hides its object at start when Env is the edition's platform (Android here).
class HideByEnv : public Behaviour {
    TW_TYPE(HideByEnv, Behaviour)
public:
    EnvType Env = EnvType::Android;
    void Start() override;
};

// Content of the Amazon underground build: hidden at start outside it.
class HideForNonAmazonUnderground : public Behaviour {
    TW_TYPE(HideForNonAmazonUnderground, Behaviour)
public:
    void Start() override;
};
class HideNotAmazonUnderground : public Behaviour {
    TW_TYPE(HideNotAmazonUnderground, Behaviour)
public:
    void Start() override;
};
// Content marked for builds other than the variant's own layout: hidden at start.
class HideForNotOrvane : public Behaviour {
    TW_TYPE(HideForNotOrvane, Behaviour)
public:
    void Start() override;
};
// Holiday content: hidden when created outside a holiday build.
class HideForNotXmas : public Behaviour {
    TW_TYPE(HideForNotXmas, Behaviour)
public:
    void Awake() override;
};

// Markers with no effect in this edition (scene data names them).
class HideForAmazonAppstore : public Behaviour {
    TW_TYPE(HideForAmazonAppstore, Behaviour)
};
class HideForAmazonUnderground : public Behaviour {
    TW_TYPE(HideForAmazonUnderground, Behaviour)
};
class HideForOrvane : public Behaviour {
    TW_TYPE(HideForOrvane, Behaviour)
};
class HideForOrvaneAndroid : public Behaviour {
    TW_TYPE(HideForOrvaneAndroid, Behaviour)
};
class ShowForOrvane : public Behaviour {
    TW_TYPE(ShowForOrvane, Behaviour)
};
class AltTextForOrvane : public Behaviour {
    TW_TYPE(AltTextForOrvane, Behaviour)
public:
    std::string AltText;
};

// Checks every CheckFrequency seconds from its start whether an advertisement is
// available; the check changes nothing (the object stays as laid out).
class HideForNoAdAvailable : public Behaviour {
    TW_TYPE(HideForNoAdAvailable, Behaviour)
public:
    static constexpr float kDefaultFrequency = 2.0f;
    bool IsRewarded = false;
    float CheckFrequency = kDefaultFrequency;
    Ref<GameObject> DisableObject;
    int checks = 0;  // checks run so far
    void Start() override;
    void CheckAvailability();
};

// Fires the cue AdCom (channel code 101) each time its object is enabled.
class EnableShow101 : public Behaviour {
    TW_TYPE(EnableShow101, Behaviour)
public:
    void OnEnable() override;
};
// Fires the cue AdOther (channel code 107) each time its object is enabled.
class EnableShow107 : public Behaviour {
    TW_TYPE(EnableShow107, Behaviour)
public:
    void OnEnable() override;
};

// Shows or hides every child (the on-screen controls) to match enableMobileControls,
// checked every frame.
class DisableMobileContent : public Behaviour {
    TW_TYPE(DisableMobileContent, Behaviour)
public:
    bool enableMobileControls = true;
    bool mobileControlsPreviousState = true;
    void Awake() override;
    void Update() override { UpdateControlStatus(); }
    void SetMobileControlsStatus(bool on) { enableMobileControls = on; }
    void UpdateControlStatus();

private:
    void SetChildren(bool on);
};

}  // namespace tw::game
