// The views the channel host drives: the native and icon advertisements (records read
// and checked whole, laid out, images downloaded, shows, clicks and closes reported),
// the full-screen mask, and the small channel controls shown or hidden by the channel
// settings record. Each view installs its hook on the host receiver while it exists
// and removes only its own when destroyed, so a scene change never clears the next
// scene's view.
#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/services/web.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/services/ad_records.h"
#include "game/services/channel_bridge.h"

namespace tw::game {

// The parts of one advertisement view and what it does with a record; the native view
// and the icon view each register them under their own names.
struct AdViewParts {
    Ref<GameObject> NativeAd, AdImageGroup, AdTextGroup, AdSmallGroup, AdThreeGroup, AdVideoGroup;
    Ref<Image> AdImage, AdSmallImage, Advideo, AdCloseIcon;
    std::vector<Ref<Image>> AdThreeImages;
    Ref<GameObject> AdCloseBtn, AdBtn;
    Ref<Text> AdBtnText, AdSourceText, AdTitle;
    bool AdTextGroupBtn = false, AdCloseIconBtn = false;
    std::string adId;
    int num = 0;  // records seen; a download for an older one is dropped

    static WebRequestOptions ImageLimits();  // http(s), 4 MiB, 15 s
    // Step 1: the four groups hidden, texts and images cleared; a newer record number.
    void ResetView();
    // Steps 2 to 6 for a checked record; `prefix` names the reports ("" or "icon_").
    void ShowRecord(Component& owner, const JCLNaviteAdData& record, const std::string& prefix);
    // Downloads url into image unless the view moved on to another record by then.
    void Download(Component& owner, const std::string& url, const Ref<Image>& image);
    void Report(const std::string& prefix, const char* what) const;
    // Clamped to the screen (canvas units of the view's canvas).
    void PlaceClose(const JCLADConfig& config, const Ref<GameObject>& closeButton, const Ref<Image>& closeIcon) const;
    glm::vec2 ScreenSize() const;
    void Click(const std::string& prefix) const;
    void Download(const std::string& prefix) const;
};

class ADCanvasInfo : public Behaviour, public AdViewParts {
    TW_TYPE(ADCanvasInfo, Behaviour)
public:
    void Awake() override;
    void OnDestroy() override;
    // Reads, checks and shows a host record; false (view reset, nothing reported) when malformed.
    bool showNativeAD(const std::string& json);
    void clickNativeBtn();
    void clickBg();
    void clickText();
    void clickDownload();
    void closeNative();
    void hideNavite();
};

class ADCanvasIconInfo : public Behaviour, public AdViewParts {
    TW_TYPE(ADCanvasIconInfo, Behaviour)
public:
    Ref<GameObject> Icon_MiniAd;  // the mini icon layout (icon type 2)
    Ref<Image> Icon_MiniImage;
    Ref<GameObject> Icon_MiniCloseBtn;
    Ref<Image> Icon_MiniCloseIcon;
    void Awake() override;
    void OnDestroy() override;
    bool showIconAD(const std::string& json);
    void setActive(bool on);
    void clickNativeBtn();
    void clickBg();
    void clickText();
    void clickDownload();
    void closeNative();
    void hideNavite();
};

// Full-screen blocking mask the host switches.
class JADMask : public Behaviour {
    TW_TYPE(JADMask, Behaviour)
public:
    Ref<GameObject> View;
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Show(bool flag);
};

// The channel's own controls: privacy, more games, log out, the support mail, exit.
class AdShowView : public Behaviour {
    TW_TYPE(AdShowView, Behaviour)
public:
    Ref<GameObject> policyButton, moreButton, resButton;
    Ref<Text> emailText;
    void Start() override;
    void Apply(const ChannelObj& c);
    void Yscl() { AdShow::AdYscl(); }
    void More() { AdShow::AdMore(); }
    void Logout() { AdShow::AdLogout(); }
    void Quit() { AdShow::AdQuit(); }
};

// Its own object shown exactly when the channel shows advertisement icons.
class AdShowIcon : public Behaviour {
    TW_TYPE(AdShowIcon, Behaviour)
public:
    void Start() override;
};

// Its own object shown exactly when the channel has a side bar; Open fires AdSideBar.
class AdShowSideBar : public Behaviour {
    TW_TYPE(AdShowSideBar, Behaviour)
public:
    void Start() override;
    void Open() { AdShow::AdSideBar(); }
};

// Insets a panel by the channel's safe size (the same offsets as the panels' own).
class AdaptScreen : public Behaviour {
    TW_TYPE(AdaptScreen, Behaviour)
public:
    Ref<RectTransform> formTransForm;
    bool IsPortrait = false;
    int hight = 0, width = 0;
    void Start() override;
    void Apply(int safeSize);
};

// Rocks its object to 20 degrees and back, forever, in unscaled time.
class AdBtnAnime : public Behaviour {
    TW_TYPE(AdBtnAnime, Behaviour)
public:
    float fadeTime = 1;
    void Start() override;
};

// Asks the host for the icon advertisement of the menu at start.
class AdShowNotBtnView : public Behaviour {
    TW_TYPE(AdShowNotBtnView, Behaviour)
public:
    void Start() override;
};

}  // namespace tw::game
