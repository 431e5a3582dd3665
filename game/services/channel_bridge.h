// The game's side of the distribution-channel host: named requests out
// (ClientIdeSystem), one persistent receiver of the host's messages with the pending
// callbacks (ClientIdeMessage), the channel settings record (ChannelObj), and the
// advertisement cues fired at fixed moments (AdShow). Host messages arrive through
// the engine's channel bridge, queued and delivered at the start of a frame, never
// inside the call that sent the request.
#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/services/datetime.h"

namespace tw::game {

enum class Channel {
    Null,
    vivo,
    huawei,
    huawei_o,
    huawei_blank,
    test,
    xiaomi,
    oppo,
    honor,
    honor_o,
    douyin,
    douyin_rpk,
    vivo_rpk,
    vivo_o_rpk,
    oppo_rpk,
    oppo_o_rpk,
    xiaomi_rpk,
    xiaomi_o_rpk,
    huawei_rpk,
    huawei_o_rpk,
    honor_rpk,
    honor_o_rpk,
    google,
    g233,
    wx,
    other
};
enum class Platform { Android, Ios, WebGL, Rpk, Ohter, Pc, Null };

// Host method names.
namespace ClientIde {
inline constexpr const char* Interstitial = "ADInterstitial";
inline constexpr const char* Video = "ADShowVideo";
inline constexpr const char* NativeNt = "ADShowNativeNt";
inline constexpr const char* Native = "ADShowNative";
inline constexpr const char* iconNative = "showIconNavtive";
inline constexpr const char* HideNative = "ADHideNative";
inline constexpr const char* Quit = "ADShowQuit";
inline constexpr const char* MoreExciting = "ADShowMoreExciting";
inline constexpr const char* Yscl = "YinSiZhengCe";
inline constexpr const char* YsclVal = "YinSiZhengCeVal";
inline constexpr const char* Alert = "ADShowAlert";
inline constexpr const char* Toast = "ADShowTost";
inline constexpr const char* TestNative = "TestADShowNative";
inline constexpr const char* TestInterstitial = "TestADInterstitial";
inline constexpr const char* TestVideo = "TestADShowVideo";
inline constexpr const char* Ready = "onReady";
inline constexpr const char* ChannelInfo = "onChannelInfo";
inline constexpr const char* Logout = "onLogout";
inline constexpr const char* ABPath = "onAbPath";
inline constexpr const char* ReqOperate = "onReqOperate";
inline constexpr const char* onSideBar = "onShowSideCardView";
inline constexpr const char* onInit = "onInit";
inline constexpr const char* EnterGame = "onEnterGame";
inline constexpr const char* vibShort = "onVibrateShort";
inline constexpr const char* vibLong = "onVibrateLong";
}  // namespace ClientIde

// Host-pushed event types.
namespace JOperate {
inline constexpr const char* LBR = "Lucky bag rain";
inline constexpr const char* RP = "Random props";
}  // namespace JOperate

// The channel settings handed to listeners; fields set once.
struct ChannelObj {
    Channel initChannel = Channel::Null;
    Platform platform = Platform::Null;
    std::string mail;
    bool moreGames = false, ysclBtn = false, showMail = false, showAdIcon = false, showLogout = false, showExit = false,
         showSideCard = false;
    int safeSize = 0;
    bool showDraw = true;
};

using VideoCallback = std::function<void(bool)>;
using ChannelListener = std::function<void(const ChannelObj&)>;
using StringCallback = std::function<void(const std::string&)>;
using PathsCallback = std::function<void(const std::vector<std::string>&)>;

// Requests to the host. Callbacks may name an owner: when the owner is gone by the
// time the answer comes, the answer is consumed and the callback not run.
class ClientIdeSystem {
public:
    // One debug line, then the host call; false when it could not be made (logged).
    static bool ClientCell(const std::string& name, const std::string& parameter);
    static void Control(const std::string& name);
    static void Control(const std::string& name, int n);
    static void Control(const std::string& name, const std::string& parameter);
    static void Control(const std::string& name, const std::string& parameter, bool test);
    static void ControlTest(const std::string& name, bool test);  // (name, test): no parameter
    // Video request: the callback is kept only when the sent name is "ADShowVideo" or
    // "TestADShowVideo" (replacing a pending one); a request that cannot be sent or has
    // no receiver is answered false at the next frame.
    static void Control(const std::string& name, const std::string& parameter, bool test, VideoCallback callback,
                        Ref<Object> owner = {});
    static void ControlVideo(const std::string& name, const std::string& parameter, VideoCallback callback,
                             Ref<Object> owner = {});
    // Channel settings request: the listener joins the first-in first-out list.
    static void ControlChannel(const std::string& name, ChannelListener listener, Ref<Object> owner = {},
                               const std::string& parameter = "");
    static void ControlString(const std::string& name, StringCallback callback);
    static void ControlPaths(const std::string& name, PathsCallback callback);
    // The name actually sent: "Test" + name when test.
    static std::string SentName(const std::string& name, bool test) { return test ? "Test" + name : name; }
};

// The one persistent receiver of host messages. Its pending callbacks and the channel
// fields last received are static, so a duplicate receiver (destroyed at its start)
// never holds any of them.
class ClientIdeMessage : public Behaviour {
    TW_TYPE(ClientIdeMessage, Behaviour)
public:
    // Build settings on the scene object.
    Channel channel = Channel::Null;  // the channel this build runs in; fixes showDraw
    bool buildShowExit = false;       // showExit until the first non-empty reply

    struct VideoWaiter {
        VideoCallback fn;
        Ref<Object> owner;
        bool has = false;
    };
    struct ChannelWaiter {
        ChannelListener fn;
        Ref<Object> owner;
        bool hasOwner = false;
    };
    static VideoWaiter Action;
    static std::deque<ChannelWaiter> ActionCh;
    static StringCallback ActionString;
    static PathsCallback ActionAb;
    static ChannelObj stored;  // channel fields last received (showDraw fixed at start)
    static Ref<ClientIdeMessage> registered;

    static bool HasReceiver() { return registered.IsAlive(); }
    // The stored fields as a record.
    static ChannelObj Current() { return stored; }
    static void ResetStatics();

    void Start() override;

    // Host messages (dispatched by name from the engine bridge; only these).
    static void callMsg(std::string info);
    static void callFail(std::string info);
    static void callChannel(std::string info);
    static void callYSVal(std::string text);
    static void callAbPath(std::string paths);
    static void abMask(std::string flag);
    static void callAcceptOperate(std::string type);
    static void callIconNaviteData(std::string json);
    static void IconSetActive(std::string type);
    static void hideIconNavite(std::string unused);
    static void callSHowPP(std::string j);
    static void callNaviteData(std::string json);
    static void hideNavite(std::string unused);
    // Routes one host message; false (logged) for a name that is not one of the above.
    static bool Dispatch(const std::string& method, const std::string& arg);

    // Parses a channel reply into `out` (starting from the stored fields); false with
    // the reason for a malformed reply (not JSON, a wrong type, a name that is no member).
    static bool ParseChannelReply(const std::string& info, ChannelObj& out, std::string& why);

    // Views of the advertisement layer (installed by them while they exist).
    static std::function<void(bool)> maskView;
    static std::function<bool(const std::string&)> iconDataView, nativeDataView;  // false: could not parse
    static std::function<void(bool)> iconActiveView;
    static std::function<void()> iconHideView, nativeHideView;
    static std::function<void(const std::string&)> privacyView;

    // Answers queued for the next frame (a video request that could not be sent).
    static void AnswerVideoNextFrame(VideoCallback fn, Ref<Object> owner);
};

// Advertisement cues and small utilities.
namespace AdShow {
void AdCom();
void AdPause();
void AdLoad();
void AdLoadEnd();
void AdWin();
void AdLost();
void AdLevelChoose();
void AdHome();
void AdOther();
void AdInGame();
void AdInGamePause();
void AdStartToGame();
void AdQuit();
void AdLogout();
void AdYscl();
void AdMore();
void AdSideBar();
void AdVibLong();
void AdVibShort();
// Sends "ADShowAlert" with the text of the current language.
void AdAlert(const std::string& chinese, const std::string& english);
const std::string& AdFanYi(const std::string& chinese, const std::string& english);
// Runs action when the channel shows the game's own exit, else the host's quit flow.
void AdQuitFrom(std::function<void()> action, Ref<Object> owner = {});
// Runs action only on the oppo channel.
void AdIsOppo(std::function<void()> action, Ref<Object> owner = {});
// Whole calendar days from start's date to end's date (logged).
int64_t AdDayDiff(const DateTime& dateStart, const DateTime& dateEnd);
}  // namespace AdShow

// The cue button of the in-level panels.
class AdShowBtn : public Behaviour {
    TW_TYPE(AdShowBtn, Behaviour)
public:
    void OnEnable() override;
    void show_01() { AdShow::AdLevelChoose(); }
    void show_05() { AdShow::AdLevelChoose(); }
    void show_06() { AdShow::AdHome(); }
    void show_08() { AdShow::AdInGame(); }
    void show_09() { AdShow::AdInGamePause(); }
    void showPause();
};

// Host-pushed events: creates the matching event panel under its own object.
class JOperateFunction : public Behaviour {
    TW_TYPE(JOperateFunction, Behaviour)
public:
    Ref<GameObject> LBR;  // templates of the two event panels (scene objects, usually inactive)
    Ref<GameObject> RP;
    void AcceptOperate(std::string type);
};

}  // namespace tw::game
