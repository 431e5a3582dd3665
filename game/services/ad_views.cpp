/*
 * Connects the channel host's advertisement messages to screen objects. Each view installs its
 * hooks in Awake; a data hook resets the view, parses and checks the JSON, then fills texts,
 * starts picture downloads, shows the panel and reports back through ClientIdeSystem. The native
 * and icon views share AdViewParts and differ mainly in the prefix of their reports and in the
 * icon's placement and mini panel. Downloads finish later, so the counter num ties each one to the
 * record it was started for. The remaining components ask for channel info at start and adjust
 * buttons or layout from it.
 */
#include "game/services/ad_views.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture2d.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "game/state/language_choice.h"

namespace tw::game {

namespace {

// These helpers skip a reference that is unset or whose object is gone, so a scene may leave out
// parts of a view.
void SetShown(const Ref<GameObject>& ref, bool on) {
    if (GameObject* g = ref.Get()) g->SetActive(on);
}
void SetText(const Ref<Text>& ref, const std::string& text) {
    if (Text* t = ref.Get()) t->SetText(text);
}
void ClearImage(const Ref<Image>& ref) {
    if (Image* i = ref.Get()) i->SetSprite("");
}

// Which view owns each hook, so a view removes only its own.
struct HookOwners {
    // A hook belongs to the view that woke last. OnDestroy compares itself with the entry here
    // before it clears anything.
    Ref<Component> native, icon, mask;
};
HookOwners& Owners() {
    // A local static is built on first use, so the order in which static objects are initialised
    // does not matter.
    static HookOwners o;
    return o;
}
// The value is unused; its initialiser runs at program start to register the handler, which
// forgets the owners when the world is reset.
const bool kOwnersReset = [] {
    World::AddResetHandler([] { Owners() = HookOwners{}; });
    return true;
}();

// If view A wakes, then view B, the entry holds B; when A is destroyed this is false for A, and
// B's hooks stay in place.
bool Owns(const Ref<Component>& owner, const Component* self) { return owner.Get() == self; }

// The number only grows, so each downloaded picture gets a cache name not used before in this run.
int gDownloadSerial = 0;  // names of downloaded pictures in the texture cache

}  // namespace

// ---------------------------------------------------------------- shared parts
WebRequestOptions AdViewParts::ImageLimits() {
    // The limits bound what a host-supplied address can cost: 15 seconds and 4 * 1024 * 1024 =
    // 4194304 bytes for a picture.
    WebRequestOptions o;
    o.timeoutSeconds = 15;
    o.maxBytes = 4 * 1024 * 1024;
    return o;
}

void AdViewParts::ResetView() {
    // Raising the counter makes the downloads still under way outdated; their callbacks compare it
    // with the value they captured and drop the picture.
    ++num;
    for (const auto* g : {&AdImageGroup, &AdSmallGroup, &AdThreeGroup, &AdVideoGroup}) SetShown(*g, false);
    for (const auto* t : {&AdSourceText, &AdBtnText, &AdTitle}) SetText(*t, "");
    for (const auto* i : {&AdImage, &AdSmallImage, &Advideo}) ClearImage(*i);
    for (const auto& i : AdThreeImages) ClearImage(i);
    // The three-image group can carry an Image of its own, which ShowRecord also fills, so it has
    // to be cleared along with the slots.
    if (GameObject* g = AdThreeGroup.Get())
        if (Image* own = g->GetComponent<Image>()) own->SetSprite("");
}

// Walks from NativeAd to its root canvas and returns that rectangle's size, so the result is in
// canvas units, not pixels. If a link in this chain is missing it falls back to 1280 x 720, and
// the placement code still has a usable size.
glm::vec2 AdViewParts::ScreenSize() const {
    const GameObject* g = NativeAd.Get();
    const auto* rt = g ? dynamic_cast<const RectTransform*>(&g->GetTransform()) : nullptr;
    const Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    const auto* root = canvas ? dynamic_cast<const RectTransform*>(&canvas->GetGameObject().GetTransform()) : nullptr;
    return root ? root->Size() : glm::vec2(1280, 720);
}

void AdViewParts::PlaceClose(const JCLADConfig& config, const Ref<GameObject>& closeButton,
                             const Ref<Image>& closeIcon) const {
    // The button and its icon are handled separately, so the icon's visibility is set even when
    // the button is unbound or has no RectTransform.
    GameObject* g = closeButton.Get();
    auto* rt = g ? dynamic_cast<RectTransform*>(&g->GetTransform()) : nullptr;
    if (rt) {
        const glm::vec2 screen = ScreenSize();
        // Negative or huge sizes from the host are clamped to the screen.
        const float w = std::clamp(float(config.closeBtnWidth), 0.0f, screen.x);
        // On a 720 high canvas a height of 5000 becomes 720 and a height of -10 becomes 0.
        const float h = std::clamp(float(config.closeBtnHeight), 0.0f, screen.y);
        const float x = std::clamp(float(config.closePosX), -screen.x, screen.x);
        // The host's y counts downwards and the canvas y upwards, hence the sign change: closePosY
        // 40 places the button at -40.
        const float y = std::clamp(float(-config.closePosY), -screen.y, screen.y);
        rt->SetSizeDelta({w, h});
        rt->SetAnchoredPosition({x, y});
    }
    if (Image* i = closeIcon.Get()) {
        // Only the alpha changes, so the icon keeps the colour the scene gave it.
        Color c = i->GetColor();
        c.a = config.isTest ? 1.0f : 0.0f;  // the close area shows only in a test record
        i->SetColor(c);
    }
}

void AdViewParts::Download(Component& owner, const std::string& url, const Ref<Image>& image) {
    // An empty address is normal for a record without a picture, so it ends quietly, without a
    // warning.
    if (url.empty() || !image.Get()) return;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        Log::Warning("广告图片下载失败 " + url.substr(0, 200) + ": not an http(s) address");
        return;
    }
    // The counter's value at the request is kept: if it is 3 here and a reset raises it to 4
    // before the answer comes, the picture is dropped.
    const int forRecord = num;
    // Callers pass the view itself as owner, so this reference tells the callback whether the view
    // still exists.
    Ref<Component> self(&owner);
    WebClient::GetTexture(url, ImageLimits(),
                          [this, self, forRecord, image, url](const WebResponse& r, const WebImage& picture) {
                              // The order matters: the counter is read through the captured this,
                              // which is valid only while the owner lives, so the owner is tested
                              // first.
                              if (!self.Get() || num != forRecord) {
                                  Log::Info("广告图片已过期, 丢弃: " +
                                            url);  // the view was reset or shows a newer record
                                  return;
                              }
                              if (!r.ok) {
                                  Log::Warning("广告图片下载失败 " + url + ": " + r.error);
                                  return;
                              }
                              // The target is looked up again because it can have been destroyed
                              // while the download ran.
                              Image* i = image.Get();
                              if (!i) return;
                              TextureData data;
                              data.width = picture.width;
                              data.height = picture.height;
                              data.pixels.assign(picture.rgba.begin(), picture.rgba.end());
                              // A sprite is set by its cache path, so the texture is stored under
                              // that path before SetSprite uses it. The first picture is named
                              // "downloaded/ad_1".
                              const std::string path = "downloaded/ad_" + std::to_string(++gDownloadSerial);
                              Texture2D::SetCached(path, Texture2D::FromTextureData(data, path));
                              i->SetSprite(path);
                          });
}

void AdViewParts::ShowRecord(Component& owner, const JCLNaviteAdData& record, const std::string& prefix) {
    // The record must have code 200 and have passed CheckAdRecord; front on an empty list would be
    // undefined behaviour.
    const JCLNaviteAdItem& item = record.adList.front();
    SetText(AdSourceText, item.source);
    SetText(AdBtnText, item.clickBtnTxt);
    SetText(AdTitle, item.title);
    PlaceClose(record.config, AdCloseBtn, AdCloseIcon);
    // These flags come from each record and decide later whether a tap on the text or the
    // background counts as a click.
    AdTextGroupBtn = record.config.isTextBtn;
    AdCloseIconBtn = record.config.closeBgBtn;
    // Without pictures this is empty and Download ignores it.
    const std::string first = item.imgUrlList.empty() ? "" : item.imgUrlList.front();
    // The caller has reset the view, so the four picture groups start hidden and at most one is
    // switched on here.
    switch (LayoutFor(item.creativeType)) {
        case AdLayout::BigImage:
            Download(owner, first, AdImage);
            SetShown(AdImageGroup, true);
            break;
        case AdLayout::Video:
            // For a video record only the first picture is shown, in the video group's image; the
            // video addresses are not used here.
            Download(owner, first, Advideo);
            SetShown(AdVideoGroup, true);
            break;
        case AdLayout::SmallImage:
            // A record without a picture is allowed in this layout; the group then stays hidden
            // and the texts appear alone.
            if (!first.empty()) {
                Download(owner, first, AdSmallImage);
                SetShown(AdSmallGroup, true);
            }
            break;
        case AdLayout::ThreeImages: {
            // The first picture is requested here for the group's own Image and again below for
            // slot 0, as two downloads.
            if (GameObject* g = AdThreeGroup.Get())
                if (Image* own = g->GetComponent<Image>()) Download(owner, first, Ref<Image>(own));
            // The index is not tested here. CheckAdRecord was given the number of slots and has
            // refused longer lists, so with 3 slots k is at most 2.
            for (size_t k = 0; k < item.imgUrlList.size(); ++k) Download(owner, item.imgUrlList[k], AdThreeImages[k]);
            SetShown(AdThreeGroup, true);
            break;
        }
        case AdLayout::TextOnly: break;
    }
    // The panel comes on after its content is set, without waiting for the pictures, which appear
    // as they arrive.
    SetShown(NativeAd, true);
    // Report sends adId, so it must be set before the show report goes out.
    adId = item.adId;
    Report(prefix, "reportAdShow");
}

void AdViewParts::Report(const std::string& prefix, const char* what) const {
    // The prefix keeps the two views apart for the host: "icon_" and "reportAdShow" make
    // "icon_reportAdShow", while the native view's empty prefix leaves "reportAdShow".
    ClientIdeSystem::Control(prefix + what, adId);
}

void AdViewParts::Click(const std::string& prefix) const {
    Log::Info("点击广告");
    // Before a record has been shown there is no id, and a tap is logged but not reported.
    if (!adId.empty()) Report(prefix, "reportAdClick");
}

// This overload has nothing to do with the picture download above: it tells the host that the
// download button was pressed.
void AdViewParts::Download(const std::string& prefix) const {
    Log::Info("点击下载按钮");
    if (!adId.empty()) Report(prefix, "startDownload");
}

namespace {
// Reads and checks a record; on any fault the view stays reset and the reason is logged.
bool ReadChecked(const std::string& json, AdViewParts& v, JCLNaviteAdData& record, const char* who) {
    // The check runs only if the parse succeeded, and both write to the same reason, so the log
    // names the step that failed. The slot count comes from the view, as the limit depends on how
    // many images its scene binds.
    std::string why;
    if (!ParseAdRecord(json, record, why) || !CheckAdRecord(record, v.AdThreeImages.size(), why)) {
        Log::Warning(std::string(who) + ": malformed record (" + why + "); nothing shown");
        return false;
    }
    return true;
}
}  // namespace

// ---------------------------------------------------------------- native view
TW_REGISTER(ADCanvasInfo) {
    // These members are inherited, so a pointer to one has the base class's type; naming the value
    // type explicitly lets it convert to a member of the registered class.
    t.Field<Ref<GameObject>>("NativeAd", &ADCanvasInfo::NativeAd);
    t.Field<Ref<GameObject>>("AdImageGroup", &ADCanvasInfo::AdImageGroup);
    t.Field<Ref<Image>>("AdImage", &ADCanvasInfo::AdImage);
    t.Field<Ref<GameObject>>("AdTextGroup", &ADCanvasInfo::AdTextGroup);
    t.Field<Ref<GameObject>>("AdSmallGroup", &ADCanvasInfo::AdSmallGroup);
    t.Field<Ref<Image>>("AdSmallImage", &ADCanvasInfo::AdSmallImage);
    t.Field<Ref<GameObject>>("AdThreeGroup", &ADCanvasInfo::AdThreeGroup);
    t.Field<std::vector<Ref<Image>>>("AdThreeImages", &ADCanvasInfo::AdThreeImages);
    t.Field<Ref<GameObject>>("AdVideoGroup", &ADCanvasInfo::AdVideoGroup);
    t.Field<Ref<Image>>("Advideo", &ADCanvasInfo::Advideo);
    t.Field<Ref<GameObject>>("AdCloseBtn", &ADCanvasInfo::AdCloseBtn);
    t.Field<Ref<Image>>("AdCloseIcon", &ADCanvasInfo::AdCloseIcon);
    t.Field<Ref<GameObject>>("AdBtn", &ADCanvasInfo::AdBtn);
    t.Field<Ref<Text>>("AdBtnText", &ADCanvasInfo::AdBtnText);
    t.Field<Ref<Text>>("AdSourceText", &ADCanvasInfo::AdSourceText);
    t.Field<Ref<Text>>("AdTitle", &ADCanvasInfo::AdTitle);
    t.Field<bool>("AdTextGroupBtn", &ADCanvasInfo::AdTextGroupBtn);
    t.Field<bool>("AdCloseIconBtn", &ADCanvasInfo::AdCloseIconBtn);
    t.State<std::string>("adId", &ADCanvasInfo::adId);
    t.State<int>("num", &ADCanvasInfo::num);
    // Buttons in the scene call these operations by name, so renaming one breaks the scene's
    // bindings.
    t.Op("clickNativeBtn", &ADCanvasInfo::clickNativeBtn);
    t.Op("clickBg", &ADCanvasInfo::clickBg);
    t.Op("clickText", &ADCanvasInfo::clickText);
    t.Op("clickDownload", &ADCanvasInfo::clickDownload);
    t.Op("closeNative", &ADCanvasInfo::closeNative);
    t.Op("hideNavite", &ADCanvasInfo::hideNavite);
}

void ADCanvasInfo::Awake() {
    // The hooks capture a reference instead of this, so a call that arrives after the view is gone
    // does nothing, or returns false for the data hook.
    Ref<ADCanvasInfo> self(this);
    Owners().native = Ref<Component>(this);
    ClientIdeMessage::nativeDataView = [self](const std::string& json) {
        ADCanvasInfo* v = self.Get();
        return v && v->showNativeAD(json);
    };
    ClientIdeMessage::nativeHideView = [self] {
        if (ADCanvasInfo* v = self.Get()) v->hideNavite();
    };
    // The panel stays off until a record with code 200 arrives and passes its checks.
    SetShown(NativeAd, false);
}

void ADCanvasInfo::OnDestroy() {
    // A view that woke later may have replaced the hooks; they are then left for it to remove.
    if (!Owns(Owners().native, this)) return;
    ClientIdeMessage::nativeDataView = nullptr;
    ClientIdeMessage::nativeHideView = nullptr;
    Owners().native.Reset();
}

// The reset comes before the parse, so a malformed record also clears the previous pictures and
// texts. False means malformed; a record with another code than 200 returns true, although nothing
// is filled in.
bool ADCanvasInfo::showNativeAD(const std::string& json) {
    ResetView();
    // The log takes at most the first 2000 bytes, so a huge message cannot flood it.
    Log::Info("原生广告数据: " + json.substr(0, 2000));
    JCLNaviteAdData record;
    if (!ReadChecked(json, *this, record, "ADCanvasInfo")) return false;
    if (record.code != 200) return true;  // ignored: only the reset
    ShowRecord(*this, record, "");
    return true;
}

void ADCanvasInfo::clickNativeBtn() { Click(""); }
void ADCanvasInfo::clickBg() {
    Log::Info("点击关闭");
    // A tap on the background does not close the view; it is passed on as a click only if the
    // record's closeBgBtn was set.
    if (AdCloseIconBtn) clickNativeBtn();
}
void ADCanvasInfo::clickText() {
    Log::Info("点击文字");
    if (AdTextGroupBtn) clickNativeBtn();
}
void ADCanvasInfo::clickDownload() { Download(std::string()); }
void ADCanvasInfo::closeNative() {
    Log::Info("关闭广告");
    SetShown(NativeAd, false);
    // The id is copied before the reset, so the close report names the advertisement that was
    // showing whatever the reset clears.
    const std::string id = adId;
    ResetView();
    ClientIdeSystem::Control("reportAdclose", id);
}
// This is the hide the host asks for, so unlike closeNative it sends no close report.
void ADCanvasInfo::hideNavite() {
    SetShown(NativeAd, false);
    ResetView();
}

// ---------------------------------------------------------------- icon view
TW_REGISTER(ADCanvasIconInfo) {
    // The scene names carry the "Icon_" prefix but bind the same inherited members as the native
    // view, so the shared code works on both. The mini panel's four parts are this class's own.
    t.Field<Ref<GameObject>>("Icon_NativeAd", &ADCanvasIconInfo::NativeAd);
    t.Field<Ref<GameObject>>("Icon_AdImageGroup", &ADCanvasIconInfo::AdImageGroup);
    t.Field<Ref<Image>>("Icon_AdImage", &ADCanvasIconInfo::AdImage);
    t.Field<Ref<GameObject>>("Icon_AdTextGroup", &ADCanvasIconInfo::AdTextGroup);
    t.Field<Ref<GameObject>>("Icon_AdSmallGroup", &ADCanvasIconInfo::AdSmallGroup);
    t.Field<Ref<Image>>("Icon_AdSmallImage", &ADCanvasIconInfo::AdSmallImage);
    t.Field<Ref<GameObject>>("Icon_AdThreeGroup", &ADCanvasIconInfo::AdThreeGroup);
    t.Field<std::vector<Ref<Image>>>("Icon_AdThreeImages", &ADCanvasIconInfo::AdThreeImages);
    t.Field<Ref<GameObject>>("Icon_AdVideoGroup", &ADCanvasIconInfo::AdVideoGroup);
    t.Field<Ref<Image>>("Icon_Advideo", &ADCanvasIconInfo::Advideo);
    t.Field<Ref<GameObject>>("Icon_AdCloseBtn", &ADCanvasIconInfo::AdCloseBtn);
    t.Field<Ref<Image>>("Icon_AdCloseIcon", &ADCanvasIconInfo::AdCloseIcon);
    t.Field<Ref<GameObject>>("Icon_AdBtn", &ADCanvasIconInfo::AdBtn);
    t.Field<Ref<Text>>("Icon_AdBtnText", &ADCanvasIconInfo::AdBtnText);
    t.Field<Ref<Text>>("Icon_AdSourceText", &ADCanvasIconInfo::AdSourceText);
    t.Field<Ref<Text>>("Icon_AdTitle", &ADCanvasIconInfo::AdTitle);
    t.Field<bool>("Icon_AdTextGroupBtn", &ADCanvasIconInfo::AdTextGroupBtn);
    t.Field<bool>("Icon_AdCloseIconBtn", &ADCanvasIconInfo::AdCloseIconBtn);
    t.Field("Icon_MiniAd", &ADCanvasIconInfo::Icon_MiniAd);
    t.Field("Icon_MiniImage", &ADCanvasIconInfo::Icon_MiniImage);
    t.Field("Icon_MiniCloseBtn", &ADCanvasIconInfo::Icon_MiniCloseBtn);
    t.Field("Icon_MiniCloseIcon", &ADCanvasIconInfo::Icon_MiniCloseIcon);
    t.State<std::string>("Icon_adId", &ADCanvasIconInfo::adId);
    t.State<int>("Icon_num", &ADCanvasIconInfo::num);
    t.Op("icon_clickNativeBtn", &ADCanvasIconInfo::clickNativeBtn);
    t.Op("icon_clickBg", &ADCanvasIconInfo::clickBg);
    t.Op("icon_clickText", &ADCanvasIconInfo::clickText);
    t.Op("icon_clickDownload", &ADCanvasIconInfo::clickDownload);
    t.Op("icon_closeNative", &ADCanvasIconInfo::closeNative);
    t.Op("icon_hideNavite", &ADCanvasIconInfo::hideNavite);
}

void ADCanvasIconInfo::Awake() {
    Ref<ADCanvasIconInfo> self(this);
    Owners().icon = Ref<Component>(this);
    // All three icon hooks have one owner entry, so they must be installed and removed together.
    ClientIdeMessage::iconDataView = [self](const std::string& json) {
        ADCanvasIconInfo* v = self.Get();
        return v && v->showIconAD(json);
    };
    ClientIdeMessage::iconActiveView = [self](bool on) {
        if (ADCanvasIconInfo* v = self.Get()) v->setActive(on);
    };
    ClientIdeMessage::iconHideView = [self] {
        if (ADCanvasIconInfo* v = self.Get()) v->hideNavite();
    };
    SetShown(NativeAd, false);
    SetShown(Icon_MiniAd, false);
}

void ADCanvasIconInfo::OnDestroy() {
    // As in the native view, hooks taken over by a later icon view are left alone.
    if (!Owns(Owners().icon, this)) return;
    ClientIdeMessage::iconDataView = nullptr;
    ClientIdeMessage::iconActiveView = nullptr;
    ClientIdeMessage::iconHideView = nullptr;
    Owners().icon.Reset();
}

bool ADCanvasIconInfo::showIconAD(const std::string& json) {
    ResetView();
    // ResetView does not know the mini parts, so they are hidden and cleared here.
    SetShown(Icon_MiniAd, false);
    ClearImage(Icon_MiniImage);
    Log::Info("原生ICON数据: " + json.substr(0, 2000));
    JCLNaviteAdData record;
    if (!ReadChecked(json, *this, record, "ADCanvasIconInfo")) return false;
    if (record.code != 200) return true;
    // Both rectangles are placed before anything shows.
    const glm::vec2 screen = ScreenSize();
    // The same rule places both panels, each with its own size, so it does not matter yet which of
    // them the record will use.
    for (const Ref<GameObject>* r : {&Icon_MiniAd, &NativeAd}) {
        GameObject* g = r->Get();
        auto* rt = g ? dynamic_cast<RectTransform*>(&g->GetTransform()) : nullptr;
        if (!rt) continue;
        const glm::vec2 size = rt->SizeDelta();
        const IconPlacement p = PlaceIcon(record.icon, size.x, size.y, screen.x, screen.y);
        // Equal minimum and maximum anchors pin the rectangle to one point: for "right" and "top"
        // both are (1, 1), and the position counts from that corner.
        rt->SetAnchors({p.anchorX, p.anchorY}, {p.anchorX, p.anchorY});
        rt->SetAnchoredPosition({p.x, p.y});
    }
    // The mini icon has its own short path instead of ShowRecord: it sets no texts and picks no
    // layout, but it must still set the tap flags, the id and the show report.
    if (record.icon.type == 2) {
        const JCLNaviteAdItem& item = record.adList.front();
        // The item's icon is preferred, then its first picture. If both are missing the mini panel
        // still appears, only without a downloaded picture.
        const std::string picture = !item.icon.empty()        ? item.icon
                                    : item.imgUrlList.empty() ? ""
                                                              : item.imgUrlList.front();
        PlaceClose(record.config, Icon_MiniCloseBtn, Icon_MiniCloseIcon);
        AdTextGroupBtn = record.config.isTextBtn;
        AdCloseIconBtn = record.config.closeBgBtn;
        Download(*this, picture, Icon_MiniImage);
        SetShown(Icon_MiniAd, true);
        adId = item.adId;
        Report("icon_", "reportAdShow");
        return true;
    }
    ShowRecord(*this, record, "icon_");
    return true;
}

// This switches the view's whole object, not just NativeAd, so the panels below it keep their own
// on or off state for when it comes back.
void ADCanvasIconInfo::setActive(bool on) { GetGameObject().SetActive(on); }
void ADCanvasIconInfo::clickNativeBtn() { Click("icon_"); }
void ADCanvasIconInfo::clickBg() {
    Log::Info("点击关闭");
    if (AdCloseIconBtn) clickNativeBtn();
}
void ADCanvasIconInfo::clickText() {
    Log::Info("点击文字");
    if (AdTextGroupBtn) clickNativeBtn();
}
void ADCanvasIconInfo::clickDownload() { Download(std::string("icon_")); }
void ADCanvasIconInfo::closeNative() {
    Log::Info("关闭广告");
    // Either panel may be the one showing, so both are switched off.
    SetShown(NativeAd, false);
    SetShown(Icon_MiniAd, false);
    // The copy is taken before the reset for the same reason as in the native view, and the report
    // carries the icon prefix.
    const std::string id = adId;
    ResetView();
    ClientIdeSystem::Control("icon_reportAdclose", id);
}
// A hide from the host covers both panels and reports nothing.
void ADCanvasIconInfo::hideNavite() {
    SetShown(NativeAd, false);
    SetShown(Icon_MiniAd, false);
    ResetView();
}

// ---------------------------------------------------------------- mask
TW_REGISTER(JADMask) {
    t.Field("View", &JADMask::View);
    t.Op("Show", &JADMask::Show);
}
void JADMask::Awake() {
    // The hook follows the views' pattern: a reference that can go empty, and an owner entry so
    // that a later mask keeps its hook.
    Ref<JADMask> self(this);
    Owners().mask = Ref<Component>(this);
    ClientIdeMessage::maskView = [self](bool flag) {
        if (JADMask* m = self.Get()) m->Show(flag);
    };
}
// View begins hidden and then follows the flag the host sends through the hook.
void JADMask::Start() { SetShown(View, false); }
void JADMask::OnDestroy() {
    if (!Owns(Owners().mask, this)) return;
    ClientIdeMessage::maskView = nullptr;
    Owners().mask.Reset();
}
void JADMask::Show(bool flag) { SetShown(View, flag); }

// ---------------------------------------------------------------- channel controls
TW_REGISTER(AdShowView) {
    t.Field("policyButton", &AdShowView::policyButton);
    t.Field("moreButton", &AdShowView::moreButton);
    t.Field("resButton", &AdShowView::resButton);
    t.Field("emailText", &AdShowView::emailText);
    t.Op("AdYscl", &AdShowView::Yscl);
    t.Op("AdMore", &AdShowView::More);
    t.Op("AdLogout", &AdShowView::Logout);
    t.Op("AdQuit", &AdShowView::Quit);
}
void AdShowView::Start() {
    // The answer comes through a callback, so the component is held by reference and looked up
    // when the callback runs.
    Ref<AdShowView> self(this);
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [self](const ChannelObj& c) {
            if (AdShowView* v = self.Get()) v->Apply(c);
        },
        Ref<Object>(this));
}
// Each button follows one flag of the channel info. The mail line is filled even when it is
// hidden, so its text is ready if something else shows it.
void AdShowView::Apply(const ChannelObj& c) {
    SetShown(policyButton, c.ysclBtn);
    SetShown(moreButton, c.moreGames);
    SetShown(resButton, c.showLogout);
    if (Text* t = emailText.Get()) {
        t->GetGameObject().SetActive(c.showMail);
        t->SetText(PickLanguage("客服邮箱:", "Email:") + c.mail);
    }
}

TW_REGISTER(AdShowIcon) {}
void AdShowIcon::Start() {
    // The callback needs only the object, so it holds that instead of the component; SetShown
    // skips it if it has been destroyed.
    Ref<GameObject> object(&GetGameObject());
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo, [object](const ChannelObj& c) { SetShown(object, c.showAdIcon); }, Ref<Object>(this));
}

TW_REGISTER(AdShowSideBar) { t.Op("Open", &AdShowSideBar::Open); }
void AdShowSideBar::Start() {
    // Works as AdShowIcon does, but follows the showSideCard flag.
    Ref<GameObject> object(&GetGameObject());
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo, [object](const ChannelObj& c) { SetShown(object, c.showSideCard); }, Ref<Object>(this));
}

TW_REGISTER(AdaptScreen) {
    t.Field("formTransForm", &AdaptScreen::formTransForm);
    t.Field("IsPortrait", &AdaptScreen::IsPortrait);
    t.Field("hight", &AdaptScreen::hight);
    t.Field("width", &AdaptScreen::width);
}
void AdaptScreen::Start() {
    // As above, the component is looked up again when the answer arrives, and only the safe size
    // is passed on.
    Ref<AdaptScreen> self(this);
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [self](const ChannelObj& c) {
            if (AdaptScreen* a = self.Get()) a->Apply(c.safeSize);
        },
        Ref<Object>(this));
}
void AdaptScreen::Apply(int s) {
    RectTransform* f = formTransForm.Get();
    // Converts edge offsets into size and position. In landscape with s = 60 the offsets are 60
    // and -60, so the size is -60 - 60 = -120; with pivot 0.5 the position is 60 - 120 * 0.5 = 0.
    // On stretched anchors that takes 60 units off each side.
    auto setOffsets = [f](glm::vec2 offsetMin, glm::vec2 offsetMax) {
        if (!f) return;
        const glm::vec2 size = offsetMax - offsetMin;
        f->SetSizeDelta(size);
        f->SetAnchoredPosition(offsetMin + size * f->Pivot());
    };
    // The value is stored in hight or width even when no form is bound; only the rectangle update
    // is skipped.
    if (IsPortrait) {
        hight = s;
        setOffsets({0.0f, 0.0f}, {0.0f, float(s)});
    } else {
        width = s;
        setOffsets({float(s), 0.0f}, {float(-s), 0.0f});
    }
}

TW_REGISTER(AdBtnAnime) { t.Field("fadeTime", &AdBtnAnime::fadeTime); }
void AdBtnAnime::Start() {
    // Zero, negative, infinite and NaN times fall back to 1 second; NaN fails the first
    // comparison. The tween thus gets a positive, finite duration.
    const float seconds = fadeTime > 0 && std::isfinite(fadeTime) ? fadeTime : 1.0f;
    // Swings to 20 degrees about z and back without end. Unscaled time keeps it moving while the
    // time scale is 0.
    Tween::RotateLocal(GetGameObject().GetTransform(), {0.0f, 0.0f, 20.0f}, seconds)
        .SetLoops(-1, LoopType::PingPong)
        .SetEase(Ease::Linear)
        .SetUnscaled(true);
}

TW_REGISTER(AdShowNotBtnView) {}
// Sends one fixed command when the object starts; it waits for no answer and keeps no state.
void AdShowNotBtnView::Start() { ClientIdeSystem::Control(ClientIde::iconNative, "0_100"); }

}  // namespace tw::game
