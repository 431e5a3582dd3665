// The views the channel host drives: advertisement records read and checked whole, the
// native and icon views (layouts, reports, taps, stale downloads), the icon placement
// rule, the mask, the channel controls and the privacy gate.
#include <filesystem>

#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/services/ad_views.h"
#include "game/services/privacy.h"
#include "services_test_stage.h"

namespace tw::game {
namespace {

// Builds a record with a single advertisement. The images and config arguments are pasted in as
// raw JSON, which lets a test pass faulty values such as [7]; nothing is escaped, so adId must not
// contain quotes.
std::string Record(int creativeType, const std::string& images, const std::string& adId = "ad-1",
                   const std::string& config = "{}") {
    return R"({"code": 200, "adList": [{"adId": ")" + adId + R"(", "title": "T", "source": "S", "clickBtnTxt": "Go",
        "creativeType": )" +
           std::to_string(creativeType) + R"(, "imgUrlList": )" + images + R"(}], "config": )" + config + "}";
}

// This stage wires a complete native view and feeds it the way the host does: Deliver injects a
// record, the ClientIdeMessage object passes it on through a static hook, and the view shows the
// advertisement and reports back. Tests then read the active flags of the groups, the texts and
// the messages the host has been sent. Pictures arrive later from the stage's server, so tests
// that care about them call SettleWeb first.
class AdStage : public ServicesStage {
protected:
    ADCanvasInfo* view = nullptr;
    GameObject *nativeAd = nullptr, *big = nullptr, *small = nullptr, *three = nullptr, *video = nullptr;
    Text *title = nullptr, *source = nullptr, *button = nullptr;
    std::vector<Image*> threeImages;

    void SetUp() override {
        ServicesStage::SetUp();
        Make("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
        GameObject* canvas = Make("AdCanvas");
        canvas->AddComponent<Canvas>();
        GameObject* holder = Make("NativeAdView", canvas);
        // The holder stays inactive until all references are set, so that the view does not wake
        // up with empty fields. SetActive(true) further down brings it to life.
        holder->SetActive(false);
        view = holder->AddComponent<ADCanvasInfo>();
        nativeAd = Make("NativeAd", holder);
        auto group = [&](const char* name) {
            GameObject* g = Make(name, nativeAd);
            // Group and picture are the same object, so AdImageGroup and AdImage lead to one
            // place; the three-image group differs, with its pictures on children.
            g->AddComponent<Image>();
            return g;
        };
        big = group("ImageGroup");
        small = group("SmallGroup");
        three = group("ThreeGroup");
        video = group("VideoGroup");
        // The three children share a name, so it is their position in the vector that decides
        // which slot is which.
        for (int i = 0; i < 3; ++i) threeImages.push_back(Make("Three", three)->AddComponent<Image>());
        auto text = [&](const char* name) { return Make(name, nativeAd)->AddComponent<Text>(); };
        title = text("Title");
        source = text("Source");
        button = text("Button");
        view->NativeAd = Ref<GameObject>(nativeAd);
        view->AdImageGroup = Ref<GameObject>(big);
        view->AdImage = Ref<Image>(big->GetComponent<Image>());
        view->AdSmallGroup = Ref<GameObject>(small);
        view->AdSmallImage = Ref<Image>(small->GetComponent<Image>());
        view->AdThreeGroup = Ref<GameObject>(three);
        for (Image* i : threeImages) view->AdThreeImages.push_back(Ref<Image>(i));
        view->AdVideoGroup = Ref<GameObject>(video);
        view->Advideo = Ref<Image>(video->GetComponent<Image>());
        view->AdTitle = Ref<Text>(title);
        view->AdSourceText = Ref<Text>(source);
        view->AdBtnText = Ref<Text>(button);
        holder->SetActive(true);
        UseServer();
        Frame();
        // Whatever was sent while starting up is forgotten, so a test sees its own messages only.
        host->ClearSent();
    }
    // Delivers a record as the host would.
    void Deliver(const std::string& json) {
        // Injecting only hands the message over; the frame after it is what lets the view act on
        // it.
        host->Inject("callNaviteData", json);
        Frame();
    }
    // The quotes are part of the result, so it can go straight into the JSON list given to Record.
    std::string ImageUrl(const char* name) const { return "\"" + server.Url(std::string("/") + name) + "\""; }
};

TEST_F(AdStage, EachCreativeTypeShowsItsGroup) {
    struct Case {
        int type;
        char group;  // b: big image, v: video, s: small image, t: three images, -: text only
    };
    // Codes come in pairs 100 apart that behave alike, such as 2 and 102. Types 5 and 105 show
    // just the text, and so do the unknown 0 and 999: an unknown type is not an error.
    const Case cases[] = {{2, 'b'}, {3, 'b'},   {4, 'b'},   {102, 'b'}, {103, 'b'}, {104, 'b'},
                          {6, 'v'}, {9, 'v'},   {106, 'v'}, {109, 'v'}, {7, 's'},   {107, 's'},
                          {8, 't'}, {108, 't'}, {5, '-'},   {105, '-'}, {0, '-'},   {999, '-'}};
    const std::map<char, GameObject*> groups = {{'b', big}, {'v', video}, {'s', small}, {'t', three}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        host->ClearSent();
        // The view is not hidden between rows, so each record must also switch off the group of
        // the one before. Type 8 gets a single picture for its three slots, which is accepted, and
        // the show report does not wait for the download.
        Deliver(Record(c.type, "[" + ImageUrl("a.png") + "]"));
        EXPECT_TRUE(nativeAd->ActiveSelf());
        for (const auto& [code, g] : groups) EXPECT_EQ(g->ActiveSelf(), code == c.group) << g->Name();
        EXPECT_EQ(title->GetText(), "T");
        EXPECT_EQ(source->GetText(), "S");
        EXPECT_EQ(button->GetText(), "Go");
        EXPECT_TRUE(host->WasSent("reportAdShow", std::string("ad-1")));
    }
}

TEST_F(AdStage, MalformedRecordsLeaveTheViewResetAndReportNothing) {
    struct Case {
        const char* name;
        std::string json;
        const char* path;  // in the log line
    };
    // The path names the exact place of the fault in the record. A fault anywhere refuses the
    // whole record: the wrong isTest comes with a good advertisement, and four images for three
    // slots are not cut down to three.
    const Case cases[] = {
        {"not JSON", "{code: 200", "parse error"},
        {"a string code", R"({"code": "200", "adList": []})", "code"},
        {"a list that is no array", R"({"code": 200, "adList": {}})", "adList"},
        {"an entry that is no object", R"({"code": 200, "adList": [3]})", "adList[0]"},
        {"an image address that is no string", Record(2, "[7]"), "adList[0].imgUrlList[0]"},
        {"a wrong type in config", Record(5, "[]", "x", R"({"isTest": "yes"})"), "config.isTest"},
        {"an empty list", R"({"code": 200, "adList": []})", "adList: empty"},
        {"a big image without images", Record(2, "[]"), "imgUrlList: empty"},
        {"a video with an empty first image", Record(6, "[\"\"]"), "imgUrlList[0]: empty"},
        {"three images without images", Record(8, "[]"), "imgUrlList: empty"},
        {"more images than slots", Record(8, "[\"http://a/1\", \"http://a/2\", \"http://a/3\", \"http://a/4\"]"),
         "4 images for 3 slots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(Record(5, "[]"));  // something shown before
        ASSERT_TRUE(nativeAd->ActiveSelf());
        // This hides the advertisement but the texts are still to be cleared, so it is the empty
        // title below that shows the reset by the faulty record.
        view->hideNavite();
        host->ClearSent();
        LogCapture log;
        Deliver(c.json);
        EXPECT_FALSE(nativeAd->ActiveSelf());
        EXPECT_EQ(title->GetText(), "");
        EXPECT_TRUE(log.Contains("原生加载失败"));
        EXPECT_TRUE(log.Contains(c.path));
        EXPECT_FALSE(host->WasSent("reportAdShow"));
    }
}

TEST_F(AdStage, ACode500OnlyResetsTheView) {
    Deliver(Record(5, "[]"));
    view->hideNavite();
    host->ClearSent();
    // The record does hold an entry with a title, yet with this code the entry is not shown, and
    // nothing at all is sent to the host.
    Deliver(R"({"code": 500, "adList": [{"title": "X"}]})");
    EXPECT_FALSE(nativeAd->ActiveSelf());
    EXPECT_EQ(title->GetText(), "");
    EXPECT_TRUE(host->Sent().empty());
}

TEST_F(AdStage, AFailedImageLeavesTheAdvertisementShown) {
    LogCapture log;
    // The advertisement is shown as soon as the record is accepted, before the picture is there. A
    // failed download therefore only leaves the sprite empty and writes a log line.
    Deliver(Record(2, "[" + ImageUrl("missing.png") + "]"));
    SettleWeb();
    EXPECT_TRUE(nativeAd->ActiveSelf());
    EXPECT_TRUE(big->ActiveSelf());
    EXPECT_EQ(view->AdImage->Sprite(), "");
    EXPECT_TRUE(log.Contains("广告图片下载失败"));
}

TEST_F(AdStage, ImagesThatAreNotHttpAreRefusedAndLogged) {
    LogCapture log;
    // The address is a proper non-empty string, so the record itself is accepted. The refusal
    // comes when the picture is to be fetched, with the same outcome as a failed download: text
    // and group stay, the sprite is empty.
    Deliver(Record(2, "[\"file:///etc/passwd\"]"));
    SettleWeb();
    EXPECT_TRUE(nativeAd->ActiveSelf());
    EXPECT_EQ(view->AdImage->Sprite(), "");
    EXPECT_TRUE(log.Contains("not an http(s) address"));
}

TEST_F(AdStage, ADownloadForAnOlderRecordIsDropped) {
    LogCapture log;
    Deliver(Record(2, "[" + ImageUrl("old.png") + "]", "old"));
    // The call goes straight to the view with no frame in between. When the old picture's request
    // ends, the record on show is another one, so the result is dropped without being logged as a
    // failure.
    view->showNativeAD(Record(5, "[]", "new"));  // a newer record before the picture came
    SettleWeb();
    EXPECT_TRUE(log.Contains("丢弃"));
    EXPECT_FALSE(log.Contains("广告图片下载失败 " + server.Url("/old.png")));
    EXPECT_EQ(view->AdImage->Sprite(), "");
}

TEST_F(AdStage, ReportsCarryTheAdIdAndTapsCountOnlyWhenSwitchedOn) {
    struct Case {
        const char* name;
        std::string config;
        std::string adId;
        int clicksFromTaps;  // background + text taps counted as clicks
    };
    // A background tap and a text tap each count as a click only if their own switch is set, so
    // both switches together give 2. Without an adId nothing is counted, whatever the switches
    // say.
    const Case cases[] = {
        {"no switches", "{}", "ad-9", 0},
        {"background", R"({"closeBgBtn": true})", "ad-9", 1},
        {"text", R"({"isTextBtn": true})", "ad-9", 1},
        {"both", R"({"closeBgBtn": true, "isTextBtn": true})", "ad-9", 2},
        {"an empty adId", R"({"closeBgBtn": true, "isTextBtn": true})", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(Record(5, "[]", c.adId, c.config));
        host->ClearSent();
        view->clickBg();
        view->clickText();
        EXPECT_EQ(host->SentCount("reportAdClick"), c.clicksFromTaps);
        // The two buttons ignore the switches. Together they add one click report and one download
        // start, so the row "both" ends at 2 + 1 = 3 clicks; with an empty adId they add nothing.
        view->clickNativeBtn();
        view->clickDownload();
        const int reported = c.adId.empty() ? 0 : 1;
        EXPECT_EQ(host->SentCount("reportAdClick"), c.clicksFromTaps + reported);
        EXPECT_EQ(host->SentCount("startDownload"), reported);
        view->closeNative();
        EXPECT_FALSE(nativeAd->ActiveSelf());
        // Closing is reported even when the adId is empty, unlike clicks.
        EXPECT_TRUE(host->WasSent("reportAdclose", c.adId));
    }
    host->ClearSent();
    Deliver(Record(5, "[]"));
    host->ClearSent();
    // The host's message hides the same view as closeNative does, but since the host asked for it
    // there is nothing to tell it.
    host->Inject("hideNavite", "");
    Frame();
    EXPECT_FALSE(nativeAd->ActiveSelf());
    EXPECT_TRUE(host->Sent().empty()) << "the host's hide reports nothing";
}

TEST_F(AdStage, CloseButtonGeometryIsClampedToTheScreen) {
    GameObject* close = Make("Close", nativeAd);
    auto* rt = static_cast<RectTransform*>(close->AddComponent<RectTransform>());
    ASSERT_NE(rt, nullptr);
    auto* icon = close->AddComponent<Image>();
    view->AdCloseBtn = Ref<GameObject>(close);
    view->AdCloseIcon = Ref<Image>(icon);
    // A width of -50 becomes 0 and the huge height is held to at most 100000. closePosY is counted
    // downwards, so 40 turns into an anchored y of -40, while closePosX keeps its sign.
    Deliver(Record(5, "[]", "a",
                   R"({"closeBtnWidth": -50, "closeBtnHeight": 99999999, "closePosX": 30, "closePosY": 40})"));
    // The view's work is read back through the object's own transform; the cast confirms that this
    // really is a RectTransform.
    const auto* placed = dynamic_cast<RectTransform*>(&close->GetTransform());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->SizeDelta().x, 0);
    EXPECT_LE(placed->SizeDelta().y, 100000);
    EXPECT_EQ(placed->AnchoredPosition(), glm::vec2(30, -40));
    EXPECT_EQ(icon->GetColor().a, 0.0f) << "the close area is invisible outside a test record";
    Deliver(Record(5, "[]", "a", R"({"isTest": true})"));
    EXPECT_EQ(icon->GetColor().a, 1.0f);
}

TEST_F(AdStage, ADestroyedViewRemovesOnlyItsOwnHook) {
    ASSERT_TRUE(ClientIdeMessage::nativeDataView);
    GameObject* second = Make("SecondView");
    // The newer view takes over the static hook from the first one. When the first is destroyed
    // afterwards, it must notice that the hook is no longer its own and leave it alone.
    second->AddComponent<ADCanvasInfo>();  // the next scene's view
    // From the next frame on, the fixture's view pointer is dead and must not be used in the rest
    // of this test.
    World::Get().Destroy(&view->GetGameObject());
    Frame();
    EXPECT_TRUE(ClientIdeMessage::nativeDataView) << "the newer view keeps its hook";
    World::Get().Destroy(second);
    Frame();
    EXPECT_FALSE(ClientIdeMessage::nativeDataView);
    LogCapture log;
    // With the hook empty the record has nowhere to go; the receiver logs that and carries on.
    Deliver(Record(5, "[]"));
    EXPECT_TRUE(log.Contains("请添加广告预制体"));
}

// ---------------------------------------------------------------- icon placement
TEST(IconPlacement, AnchorsOffsetsAndClamps) {
    struct Case {
        const char *horizontal, *vertical;
        int dx, dy;
        IconPlacement expected;
    };
    // For an icon of 100 x 50 on 1280 x 720, an edge offset is measured to the icon's near side,
    // so half its size is added: right 10 gives -(10 + 50) = -60 and top 20 gives -(20 + 25) =
    // -45. Centred offsets are taken as they are, and empty names count as centred. The clamp runs
    // from -(1280 - 50) to 1230 across and from -695 to 695 upwards, which is why left with -5000
    // ends at -1230.
    const Case cases[] = {
        {"right", "top", 10, 20, {1, 1, -60, -45}},         {"left", "bottom", 10, 20, {0, 0, 60, 45}},
        {"centre", "middle", 10, 20, {0.5f, 0.5f, 10, 20}}, {"", "", -30, -40, {0.5f, 0.5f, -30, -40}},
        {"left", "bottom", 5000, 5000, {0, 0, 1230, 695}},  // clamped inside the screen
        {"right", "top", 5000, 5000, {1, 1, -1230, -695}},  // the negative clamp
        {"left", "top", -5000, -5000, {0, 1, -1230, 695}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.horizontal) + "/" + c.vertical);
        JCLIconAd icon;
        icon.horizontal = c.horizontal;
        icon.vertical = c.vertical;
        icon.horizontal_num = c.dx;
        icon.vertical_num = c.dy;
        const IconPlacement p = PlaceIcon(icon, 100, 50, 1280, 720);
        EXPECT_EQ(p.anchorX, c.expected.anchorX);
        EXPECT_EQ(p.anchorY, c.expected.anchorY);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
}

// ---------------------------------------------------------------- mask and channel views
class ChannelViewStage : public ServicesStage {
protected:
    void SetUp() override {
        ServicesStage::SetUp();
        Make("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
        Frame();
    }
    void Answer(const std::string& json) {
        host->SetChannelAnswer(json);
        Frames(3);
    }
};

TEST_F(ChannelViewStage, TheMaskFollowsTheHost) {
    GameObject* holder = Make("AdMask");
    GameObject* shown = Make("AdMaskView", holder);
    holder->SetActive(false);
    // The component sits on the holder and switches a child, so hiding the mask does not switch
    // off the component that has to show it again.
    holder->AddComponent<JADMask>()->View = Ref<GameObject>(shown);
    holder->SetActive(true);
    Frame();
    EXPECT_FALSE(shown->ActiveSelf()) << "hidden at start";
    // The flag arrives as text. The third step repeats the first to show that the mask comes back
    // after being hidden.
    for (const char* flag : {"true", "false", "true"}) {
        host->Inject("abMask", flag);
        Frame();
        EXPECT_EQ(shown->ActiveSelf(), std::string(flag) == "true");
    }
}

TEST_F(ChannelViewStage, ControlsFollowEveryRecordAndComeBack) {
    // Inside this test the struct hides the function Record from the top of the file.
    struct Record {
        const char* json;
        bool policy, more, res, mail, icon, side;
        const char* mailText;
    };
    // Fields left out of a record count as off: the second row names only ysclBtn, and the third
    // gives no moreGames or showLogout, so those two buttons stay hidden. A missing address leaves
    // the bare "Email:", which is set even while the text object is off.
    const Record records[] = {
        {R"({"ysclBtn": true, "moreGames": true, "showLogout": true, "showMail": true, "mail": "a@b", "showAdIcon": true, "showSideCard": true})",
         true, true, true, true, true, true, "Email:a@b"},
        {R"({"ysclBtn": false})", false, false, false, false, false, false, "Email:"},
        {R"({"ysclBtn": true, "showAdIcon": true, "showSideCard": true, "showMail": true, "mail": "c@d"})", true, false,
         false, true, true, true, "Email:c@d"},
    };
    for (const Record& r : records) {
        SCOPED_TRACE(r.json);
        World::Reset();
        Make("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
        host->SetChannelAnswer(r.json);
        GameObject* links = Make("ChannelLinks");
        links->SetActive(false);
        auto* v = links->AddComponent<AdShowView>();
        GameObject* policy = Make("Policy", links);
        GameObject* more = Make("More", links);
        GameObject* res = Make("Res", links);
        Text* mail = Make("Mail", links)->AddComponent<Text>();
        v->policyButton = Ref<GameObject>(policy);
        v->moreButton = Ref<GameObject>(more);
        v->resButton = Ref<GameObject>(res);
        v->emailText = Ref<Text>(mail);
        // Switching the links on after the wiring lets the view start with its references in
        // place.
        links->SetActive(true);
        GameObject* icon = Make("AdIcon");
        // The icon and side bar components switch the very object they sit on, so each gets an
        // object of its own.
        icon->AddComponent<AdShowIcon>();
        GameObject* side = Make("SideBar");
        side->AddComponent<AdShowSideBar>();
        // The answer does not come back within the request itself, so a few frames pass before the
        // checks.
        Frames(4);
        EXPECT_EQ(policy->ActiveSelf(), r.policy);
        EXPECT_EQ(more->ActiveSelf(), r.more);
        EXPECT_EQ(res->ActiveSelf(), r.res);
        EXPECT_EQ(mail->GetGameObject().ActiveSelf(), r.mail);
        EXPECT_EQ(mail->GetText(), r.mailText);
        EXPECT_EQ(icon->ActiveSelf(), r.icon);
        EXPECT_EQ(side->ActiveSelf(), r.side);
    }
}

TEST_F(ChannelViewStage, AHiddenIconIsShownAgainByALaterRecord) {
    host->SetChannelAnswer(R"({"showAdIcon": false})");
    GameObject* icon = Make("AdIcon");
    icon->AddComponent<AdShowIcon>();
    Frames(4);
    ASSERT_FALSE(icon->ActiveSelf());
    host->SetChannelAnswer(R"({"showAdIcon": true})");
    auto* again = Make("Other")->AddComponent<AdShowIcon>();  // a later request of the scene
    (void)again;
    Frames(4);
    GameObject* other = GameObject::Find("Other");
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->ActiveSelf());
}

TEST_F(ChannelViewStage, TheSafeSizeInsetsThePanel) {
    struct Case {
        bool portrait;
        int safe;
        glm::vec2 sizeDelta, position;
    };
    // With the anchors stretched over the parent, sizeDelta is the difference from the parent's
    // size. Landscape 30 takes 30 from either side, -60 in all, and leaves the centre; portrait 40
    // changes the height by 40 and moves the panel by half of that, 20. Zero changes nothing.
    const Case cases[] = {
        {false, 30, {-60, 0}, {0, 0}},
        {true, 40, {0, 40}, {0, 20}},
        {false, 0, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.portrait ? "portrait" : "landscape");
        World::Reset();
        Make("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
        host->SetChannelAnswer("{\"safeSize\": " + std::to_string(c.safe) + "}");
        GameObject* hud = Make("HUD");
        auto* rt = static_cast<RectTransform*>(hud->AddComponent<RectTransform>());
        ASSERT_NE(rt, nullptr);
        auto* placed = dynamic_cast<RectTransform*>(&hud->GetTransform());
        ASSERT_NE(placed, nullptr);
        placed->SetAnchors({0, 0}, {1, 1});
        hud->SetActive(false);
        auto* a = hud->AddComponent<AdaptScreen>();
        a->formTransForm = Ref<RectTransform>(placed);
        a->IsPortrait = c.portrait;
        hud->SetActive(true);
        Frames(4);
        EXPECT_EQ(placed->SizeDelta(), c.sizeDelta);
        EXPECT_EQ(placed->AnchoredPosition(), c.position);
        // The size is kept in a different field for each orientation: hight for portrait, width
        // for landscape.
        EXPECT_EQ(c.portrait ? a->hight : a->width, c.safe);
    }
}

TEST_F(ChannelViewStage, TheIconRequestAndTheSideBarCue) {
    Make("AdIcon")->AddComponent<AdShowNotBtnView>();
    Frame();
    EXPECT_TRUE(host->WasSent("showIconNavtive", std::string("0_100")));
    auto* side = Make("Side")->AddComponent<AdShowSideBar>();
    // Opening sends its message during the call, so no frame is needed, unlike the icon request,
    // which goes out when its component starts.
    side->Open();
    EXPECT_TRUE(host->WasSent("onShowSideCardView"));
}

// ---------------------------------------------------------------- privacy gate
class GateStage : public ServicesStage {
protected:
    // Counts how often "Opening" has been built, which is how a test sees that the game was opened
    // and whether it happened more than once.
    int loads = 0;
    void SetUp() override {
        ServicesStage::SetUp();
        // The order matters: the gate opens whatever stands at build index 1, here "Opening".
        SceneManager::SetBuildList({"Gate", "Opening"});
        SceneManager::SetBuilder([this](const std::string& name, std::vector<std::unique_ptr<GameObject>>& roots,
                                        std::string&) {
            if (name == "Opening") ++loads;
            roots.push_back(GameObject::NewDetached(name + "Root"));
            return true;
        });
    }
    void TearDown() override {
        // The builder captures this fixture, so it has to be taken out of the static hook before
        // the fixture goes. The screen size is static too and returns to the size other tests
        // count on.
        SceneManager::SetBuilder(nullptr);
        SceneManager::SetBuildList({});
        Input::SetScreenSize(1280, 720);
        ServicesStage::TearDown();
    }
    // Builds the canvas with the policy view below it and the gate on a separate object, inactive
    // until its view is set. The view is the only part of the canvas the gate is handed. The gate
    // has not had a frame when this returns, so a test can still act before its start.
    JPrivacyPolicy* MakeGate(GameObject** viewOut = nullptr) {
        GameObject* canvas = Make("GateCanvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>();
        GameObject* v = Make("view", canvas);
        v->AddComponent<RectTransform>();
        GameObject* g = Make("PrivacyPolicy");
        g->SetActive(false);
        auto* p = g->AddComponent<JPrivacyPolicy>();
        p->view = Ref<GameObject>(v);
        g->SetActive(true);
        if (viewOut) *viewOut = v;
        return p;
    }
};

TEST_F(GateStage, TheCanvasFollowsTheScreenShape) {
    struct Case {
        int w, h;
        glm::vec2 reference;
        float match;
    };
    // A wide screen gets the wide reference size with match 1, a tall one the same numbers swapped
    // with match 0.
    for (const Case& c : {Case{1280, 720, {1024, 576}, 1.0f}, Case{800, 1280, {576, 1024}, 0.0f}}) {
        SCOPED_TRACE(c.w);
        World::Reset();
        SceneManager::SetBuildList({"Gate"});  // nothing at build index 1: the gate stays to be looked at
        // The size has to be set before the frame in which the gate starts and fits the canvas to
        // it.
        Input::SetScreenSize(c.w, c.h);
        GameObject* v = nullptr;
        MakeGate(&v);
        Frame();
        GameObject* canvas = GameObject::Find("GateCanvas");
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->GetComponent<Canvas>()->ReferenceResolution(), c.reference);
        EXPECT_EQ(canvas->GetComponent<CanvasScaler>()->MatchWidthOrHeight(), c.match);
        EXPECT_FALSE(v->ActiveSelf());
    }
}

TEST_F(GateStage, TheGameOpensOnceForEveryWayOfAsking) {
    JPrivacyPolicy* gate = MakeGate();
    // The injected message waits for a frame while onEnter acts at once, so three requests meet
    // around the same frame: the host's, the player's and the gate's own at its start.
    host->Inject("callSHowPP", "jump");  // the host, before the gate has started
    gate->onEnter();                     // the player agrees at once
    Frame();                             // the gate's start asks too; the load replaces the gate
    // These extra frames give a second load the time to show itself in the count. The gate is not
    // touched any more, as the load has replaced it.
    Frames(3);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(Prefs::GetString(JPrivacyPolicy::kConsentKey, ""), "Agreed");
}

TEST_F(GateStage, ShowingTheGateDependsOnTheStoredConsent) {
    for (const bool agreed : {false, true}) {
        SCOPED_TRACE(agreed ? "agreed" : "not agreed");
        World::Reset();
        // Consent outlives the world, so it is cleared on its own for each row.
        Prefs::DeleteAll();
        if (agreed) Prefs::SetString(JPrivacyPolicy::kConsentKey, "Agreed");
        GameObject* v = nullptr;
        JPrivacyPolicy* gate = MakeGate(&v);
        v->SetActive(false);
        // No frame runs before this call, so the result is that of showPPScene and not of the
        // gate's start. Without consent the view appears and the game stays closed; with it the
        // view stays hidden and the game opens.
        gate->showPPScene();
        EXPECT_EQ(v->ActiveSelf(), !agreed);
        EXPECT_EQ(JPrivacyPolicy::GameOpened(), agreed);
    }
}

TEST_F(GateStage, ConsentIsOnDiskAtOnce) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tw_gate_consent";
    // A directory left by an interrupted run could already hold the consent and let the test pass
    // for the wrong reason.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        PrefsStore store;
        ASSERT_TRUE(store.Open((dir / "prefs.db").string()));
        Prefs::Bind(&store);
        MakeGate()->onEnter();
        // Prefs holds a pointer to the store, so it must be released before the store leaves this
        // block.
        Prefs::Bind(nullptr);
        // No save on the way out: a killed app.
    }
    // A second store on the same file sees only what has reached the disk, not what the first had
    // in memory.
    PrefsStore reopened;
    ASSERT_TRUE(reopened.Open((dir / "prefs.db").string()));
    EXPECT_EQ(reopened.GetString(JPrivacyPolicy::kConsentKey), "Agreed");
    std::filesystem::remove_all(dir);
}

TEST_F(GateStage, PolicyExitAndDetails) {
    JPrivacyPolicy* gate = MakeGate();
    gate->showPP();
    gate->onExit();
    EXPECT_TRUE(host->WasSent("YinSiZhengCe"));
    EXPECT_TRUE(host->WasSent("ADShowQuit"));

    // Needed from here on: the calls above only send to the host, while the details below wait for
    // an answer from it.
    Make("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
    Frame();
    GameObject* d = Make("Details");
    auto* details = d->AddComponent<JPPDetails>();
    Text* text = Make("Text", d)->AddComponent<Text>();
    text->SetText("before");
    details->contetText = Ref<Text>(text);
    // The component sits on the panel it shows, so show() has to work while its own object is
    // inactive.
    details->View = Ref<GameObject>(d);
    d->SetActive(false);
    struct Case {
        const char* answer;
        const char* shown;
    };
    // The answer "-1" leaves the text as it is. The rows share one text object, so the last row
    // shows that the policy received before is kept and not cleared.
    for (const Case& c : {Case{"-1", "before"}, Case{"The policy.", "The policy."}, Case{"-1", "The policy."}}) {
        SCOPED_TRACE(c.answer);
        d->SetActive(false);
        details->show();
        EXPECT_TRUE(host->WasSent("YinSiZhengCeVal"));
        host->Inject("callYSVal", c.answer);
        Frame();
        EXPECT_TRUE(d->ActiveSelf());
        EXPECT_EQ(text->GetText(), c.shown);
    }
    details->hide();
    EXPECT_FALSE(d->ActiveSelf());
}

}  // namespace
}  // namespace tw::game

namespace tw::game {
namespace {

// The stage for the icon view has two layouts, the full one and the mini icon, each with a
// RectTransform because the view places both. As with the native view, the holder is switched on
// only after the wiring, and the messages from starting up are cleared. Records arrive under their
// own message name, and the reports carry an icon_ prefix.
class IconStage : public ServicesStage {
protected:
    ADCanvasIconInfo* view = nullptr;
    GameObject *full = nullptr, *mini = nullptr;
    void SetUp() override {
        ServicesStage::SetUp();
        Make("ClientIdeMessage")->AddComponent<ClientIdeMessage>();
        GameObject* canvas = Make("AdCanvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* holder = Make("IconAdView", canvas);
        holder->SetActive(false);
        view = holder->AddComponent<ADCanvasIconInfo>();
        full = Make("IconAd", holder);
        full->AddComponent<RectTransform>();
        mini = Make("IconMini", holder);
        mini->AddComponent<RectTransform>();
        mini->AddComponent<Image>();
        view->NativeAd = Ref<GameObject>(full);
        view->Icon_MiniAd = Ref<GameObject>(mini);
        view->Icon_MiniImage = Ref<Image>(mini->GetComponent<Image>());
        holder->SetActive(true);
        Frame();
        host->ClearSent();
    }
    // Only for objects that were given a RectTransform; for others the cast yields null and there
    // is nothing to refer to.
    static RectTransform& Rect(GameObject* g) { return *dynamic_cast<RectTransform*>(&g->GetTransform()); }
};

TEST_F(IconStage, TypeTwoShowsTheMiniIconAndOthersTheFullLayoutBothPlaced) {
    struct Case {
        int type;
        bool miniShown;
    };
    for (const Case& c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.type);
        // The placement depends on half the layout's size, so both get a known one: with 100 x 50
        // and offsets 10 and 20 from the right and top, the position is (-60, -45).
        Rect(full).SetSizeDelta({100, 50});
        Rect(mini).SetSizeDelta({100, 50});
        host->ClearSent();
        host->Inject("callIconNaviteData", R"({"code": 200, "adList": [{"adId": "i-1", "creativeType": 5}],
            "icon": {"type": )" + std::to_string(c.type) +
                                               R"(, "horizontal": "right", "vertical": "top", "horizontal_num": 10,
            "vertical_num": 20}})");
        Frame();
        EXPECT_EQ(mini->ActiveSelf(), c.miniShown);
        EXPECT_EQ(full->ActiveSelf(), !c.miniShown);
        // The layout that is not shown is placed as well, so the loop checks both.
        for (GameObject* g : {full, mini}) {
            EXPECT_EQ(Rect(g).AnchorMin(), glm::vec2(1, 1));
            EXPECT_EQ(Rect(g).AnchoredPosition(), glm::vec2(-60, -45));
        }
        EXPECT_TRUE(host->WasSent("icon_reportAdShow", std::string("i-1")));
        view->clickNativeBtn();
        EXPECT_TRUE(host->WasSent("icon_reportAdClick", std::string("i-1")));
        view->closeNative();
        EXPECT_FALSE(mini->ActiveSelf());
        EXPECT_FALSE(full->ActiveSelf());
        EXPECT_TRUE(host->WasSent("icon_reportAdclose", std::string("i-1")));
    }
    // The host switches the whole view object here, not just a layout. The second message has to
    // reach it while it is inactive, so the view must go on listening when switched off.
    host->Inject("IconSetActive", "false");
    Frame();
    EXPECT_FALSE(view->GetGameObject().ActiveSelf());
    host->Inject("IconSetActive", "true");
    Frame();
    EXPECT_TRUE(view->GetGameObject().ActiveSelf());
    LogCapture log;
    // The list is a string, so the record is refused with the icon view's own log line and the
    // layout stays hidden.
    host->Inject("callIconNaviteData", R"({"code": 200, "adList": "none"})");
    Frame();
    EXPECT_TRUE(log.Contains("原生ICON加载失败"));
    EXPECT_FALSE(full->ActiveSelf());
}

}  // namespace
}  // namespace tw::game
