/*
 * Carries messages both ways between the game and the channel host. Outgoing requests pass through
 * ClientIdeSystem to ChannelBridge::Send, while host messages enter at Dispatch and go by name to
 * a static ClientIdeMessage handler. Requests that expect an answer leave their callback in shared
 * static state first: one slot each for video, string and paths, and a queue for channel settings,
 * whose replies are matched by arrival order. ClientIdeMessage::Start has to run before replies
 * can arrive; until then video requests are answered no and channel requests wait. The AdShow cues
 * and the button and event components sit on top of this.
 */
#include "game/services/channel_bridge.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/channel_host.h"
#include "engine/services/json.h"
#include "game/state/language_choice.h"

namespace tw::game {

// ---------------------------------------------------------------- requests
bool ClientIdeSystem::ClientCell(const std::string& name, const std::string& parameter) {
    Log::Info("ClientIdeSystem " + name + " " + parameter);
    return ChannelBridge::Send(name, parameter);
}

void ClientIdeSystem::Control(const std::string& name) { ClientCell(name, ""); }
void ClientIdeSystem::Control(const std::string& name, int n) { ClientCell(name, std::to_string(n)); }
void ClientIdeSystem::Control(const std::string& name, const std::string& parameter) { ClientCell(name, parameter); }
// The flag takes part only through SentName, which picks the name put on the wire; the parameter
// goes out unchanged.
void ClientIdeSystem::Control(const std::string& name, const std::string& parameter, bool test) {
    ClientCell(SentName(name, test), parameter);
}
void ClientIdeSystem::ControlTest(const std::string& name, bool test) { ClientCell(SentName(name, test), ""); }

// Only video requests store the callback. For another name it is dropped unused and the message is
// sent like any other. A video request ends in callMsg (yes), callFail (no) or the deferred no
// below.
void ClientIdeSystem::Control(const std::string& name, const std::string& parameter, bool test, VideoCallback callback,
                              Ref<Object> owner) {
    const std::string sent = SentName(name, test);
    // Compared after SentName has run, so the request counts as video whichever of the two names
    // the test flag leads to.
    const bool isVideo = sent == ClientIde::Video || sent == ClientIde::TestVideo;
    if (isVideo && callback) {
        if (!ClientIdeMessage::HasReceiver()) {
            Log::Warning("ClientIdeSystem " + sent + ": no receiver; answered no");
            // Answered later rather than inside this call, so the caller can finish its own setup
            // before its callback runs.
            ClientIdeMessage::AnswerVideoNextFrame(std::move(callback), owner);
            return;
        }
        // Stored before sending, so an answer that arrives during the send finds its callback.
        // There is one slot: a newer video request takes the place of one still waiting.
        // Generation 0 marks a request made without an owner, which must be told apart from an
        // owner that has since died.
        ClientIdeMessage::Action = {std::move(callback), owner, owner.Id().generation != 0};
    }
    // The slot is checked again because an answer may already have come during the send; callMsg
    // and callFail empty it, and the callback must not run twice.
    if (!ClientCell(sent, parameter) && isVideo && ClientIdeMessage::Action.fn) {
        // Nobody will ever answer: say no at the next frame instead of waiting for ever.
        auto w = std::move(ClientIdeMessage::Action);
        // A moved-from std::function has no guaranteed content, so the slot is emptied explicitly.
        ClientIdeMessage::Action = {};
        ClientIdeMessage::AnswerVideoNextFrame(std::move(w.fn), w.owner);
    }
}

void ClientIdeSystem::ControlVideo(const std::string& name, const std::string& parameter, VideoCallback callback,
                                   Ref<Object> owner) {
    Control(name, parameter, false, std::move(callback), owner);
}

void ClientIdeSystem::ControlChannel(const std::string& name, ChannelListener listener, Ref<Object> owner,
                                     const std::string& parameter) {
    // Listeners whose owner is gone would wait for ever when no answer comes (no
    // receiver drops them); every listener gets the same stored fields, so dropping one
    // never hands a reply to the wrong kind of listener.
    std::erase_if(ClientIdeMessage::ActionCh,
                  [](const ClientIdeMessage::ChannelWaiter& w) { return w.hasOwner && !w.owner.IsAlive(); });
    // Queued before the request is sent, since callChannel gives each reply to the front of the
    // queue.
    ClientIdeMessage::ActionCh.push_back({std::move(listener), owner, owner.Id().generation != 0});
    // A reply that came before the receiver would be dropped and every later reply would
    // answer the wrong listener; the receiver asks for the waiting ones when it starts.
    if (!ClientIdeMessage::HasReceiver()) {
        Log::Info("ClientIdeSystem " + name + ": no receiver yet; asked when it starts");
        return;
    }
    ClientCell(name, parameter);
}

void ClientIdeSystem::ControlString(const std::string& name, StringCallback callback) {
    // Set before sending so an immediate callYSVal finds it. One slot: a later call replaces a
    // callback still waiting.
    ClientIdeMessage::ActionString = std::move(callback);
    ClientCell(name, "");
}

void ClientIdeSystem::ControlPaths(const std::string& name, PathsCallback callback) {
    ClientIdeMessage::ActionAb = std::move(callback);
    ClientCell(name, "");
}

// ---------------------------------------------------------------- receiver
ClientIdeMessage::VideoWaiter ClientIdeMessage::Action;
// First in, first out: the host's replies carry no request id, so the order of requests is what
// pairs them with listeners.
std::deque<ClientIdeMessage::ChannelWaiter> ClientIdeMessage::ActionCh;
StringCallback ClientIdeMessage::ActionString;
PathsCallback ClientIdeMessage::ActionAb;
// Latest known channel settings. Start fills in the defaults and callChannel replaces them;
// listeners are given these, not the raw reply.
ChannelObj ClientIdeMessage::stored;
// The one live receiver. Later instances compare themselves with it in Start and destroy
// themselves.
Ref<ClientIdeMessage> ClientIdeMessage::registered;
// These hooks are empty while no view is installed, so every handler tests its hook before calling
// it.
std::function<void(bool)> ClientIdeMessage::maskView;
std::function<bool(const std::string&)> ClientIdeMessage::iconDataView;
std::function<bool(const std::string&)> ClientIdeMessage::nativeDataView;
std::function<void(bool)> ClientIdeMessage::iconActiveView;
std::function<void()> ClientIdeMessage::iconHideView;
std::function<void()> ClientIdeMessage::nativeHideView;
std::function<void(const std::string&)> ClientIdeMessage::privacyView;

// The serialized name showExit fills buildShowExit, the build's default; the value in force is
// stored.showExit, which Start seeds from it.
TW_REGISTER(ClientIdeMessage) {
    t.Field("channel", &ClientIdeMessage::channel);
    t.Field("showExit", &ClientIdeMessage::buildShowExit);
}

namespace {
struct PendingAnswer {
    VideoCallback fn;
    Ref<Object> owner;
    bool hasOwner;
};
// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files.
std::vector<PendingAnswer>& PendingAnswers() {
    static std::vector<PendingAnswer> v;
    return v;
}
// Id of the frame hook, -1 until the first deferred answer adds it. It then stays, so later
// answers share one hook.
int& AnswerHook() {
    static int id = -1;
    return id;
}

// A callback without an owner may always run; one with an owner runs only while that owner lives.
bool OwnerGone(const Ref<Object>& owner, bool hasOwner) { return hasOwner && !owner.IsAlive(); }
}  // namespace

void ClientIdeMessage::AnswerVideoNextFrame(VideoCallback fn, Ref<Object> owner) {
    PendingAnswers().push_back({std::move(fn), owner, owner.Id().generation != 0});
    if (AnswerHook() < 0) {
        AnswerHook() = World::Get().AddHook(Phase::Input, [] {
            // The list is taken out before the loop. A callback that asks for another video may
            // append a new answer, which would otherwise invalidate the iteration; that answer
            // waits for the hook's next run.
            auto batch = std::move(PendingAnswers());
            PendingAnswers().clear();
            for (auto& a : batch)
                if (a.fn && !OwnerGone(a.owner, a.hasOwner)) a.fn(false);
        });
    }
}

// Drops callbacks and view hooks so nothing from the previous world is called in the next. Run by
// the reset handler registered at the end of the file.
void ClientIdeMessage::ResetStatics() {
    Action = {};
    ActionCh.clear();
    ActionString = nullptr;
    ActionAb = nullptr;
    stored = ChannelObj{};
    registered.Reset();
    PendingAnswers().clear();
    maskView = nullptr;
    iconDataView = nativeDataView = nullptr;
    iconActiveView = nullptr;
    iconHideView = nativeHideView = nullptr;
    privacyView = nullptr;
}

// The first instance survives scene loads. A scene that brings another copy has it destroyed here,
// before it can reset the stored settings or send a second Ready.
void ClientIdeMessage::Start() {
    if (registered.IsAlive() && registered.Get() != this) {
        Log::Info("销毁自身");
        tw::Destroy(&GetGameObject());
        return;
    }
    Log::Info("赋值自身instance");
    registered = this;
    World::Get().DontDestroyOnLoad(&GetGameObject());
    // Installed before Ready goes out, so whatever the host sends in response already has a
    // handler.
    ChannelBridge::SetReceiver([](const std::string& m, const std::string& a) { Dispatch(m, a); });
    stored = ChannelObj{};
    // Off for the three oppo channels, on for the rest; for example oppo_rpk gives false. Set
    // before any request because callChannel carries this value over from one reply to the next.
    stored.showDraw = !(channel == Channel::oppo || channel == Channel::oppo_rpk || channel == Channel::oppo_o_rpk);
    stored.showExit = buildShowExit;
    ClientIdeSystem::ClientCell(ClientIde::Ready, "");
    // Listeners queued by ControlChannel before the receiver existed have had no request sent.
    // Theirs go out now, as ChannelInfo with an empty parameter whatever was passed at the time.
    for (size_t i = 0; i < ActionCh.size(); ++i) ClientIdeSystem::ClientCell(ClientIde::ChannelInfo, "");
}

// Returns true when a handler was found, not when it succeeded. Names must match exactly,
// including case.
bool ClientIdeMessage::Dispatch(const std::string& method, const std::string& arg) {
    using Handler = void (*)(std::string);
    // The names are the host's side of the contract, odd spellings included; changing one here
    // makes that message fall through to the warning below.
    static const std::pair<const char*, Handler> kTable[] = {
        {"callMsg", &callMsg},
        {"callFail", &callFail},
        {"callChannel", &callChannel},
        {"callYSVal", &callYSVal},
        {"callAbPath", &callAbPath},
        {"abMask", &abMask},
        {"callAcceptOperate", &callAcceptOperate},
        {"callIconNaviteData", &callIconNaviteData},
        {"IconSetActive", &IconSetActive},
        {"hideIconNavite", &hideIconNavite},
        {"callSHowPP", &callSHowPP},
        {"callNaviteData", &callNaviteData},
        {"hideNavite", &hideNavite},
    };
    for (auto& [name, fn] : kTable)
        if (method == name) {
            fn(arg);
            return true;
        }
    Log::Warning("ClientIdeMessage: unknown host message " + method + "; dropped");
    return false;
}

// The yes answer to a video request. An empty message is ignored and the request keeps waiting.
void ClientIdeMessage::callMsg(std::string info) {
    Log::Info("接收成功");
    if (info.empty() || !Action.fn) return;
    // Taken out and the slot cleared before the call, so a callback that starts another video can
    // store its own request without losing it.
    auto w = std::move(Action);
    Action = {};
    if (!OwnerGone(w.owner, w.has)) w.fn(true);
}

// The no answer. Unlike callMsg, an empty text still counts.
void ClientIdeMessage::callFail(std::string info) {
    Log::Info("err：" + info);
    if (!Action.fn) return;
    auto w = std::move(Action);
    Action = {};
    if (!OwnerGone(w.owner, w.has)) w.fn(false);
}

void ClientIdeMessage::callChannel(std::string info) {
    if (info.empty()) {
        Log::Info("使用默认参数");
    } else {
        std::string why;
        // Parsed into a copy, so a reply that fails halfway leaves the stored settings untouched.
        ChannelObj parsed = stored;
        if (ParseChannelReply(info, parsed, why)) {
            bool keepDraw = stored.showDraw;
            stored = parsed;
            stored.showDraw = keepDraw;  // fixed at start; replies never change it
        } else {
            // A damaged reply changes nothing but still answers the oldest listener, so
            // later replies keep matching their requests.
            Log::Error("ClientIdeMessage callChannel: malformed reply (" + why + "); stored settings kept");
        }
    }
    // A reply nobody waits for has still updated the stored settings above.
    if (ActionCh.empty()) return;
    ChannelWaiter w = std::move(ActionCh.front());
    // Removed before the call, so a listener that asks again joins the back of the queue. A dead
    // owner's entry is used up too, which keeps the later pairs aligned.
    ActionCh.pop_front();
    if (w.fn && !OwnerGone(w.owner, w.hasOwner)) w.fn(stored);
}

// An empty text is logged but still handed on, so the caller is not left waiting.
void ClientIdeMessage::callYSVal(std::string text) {
    if (text.empty()) Log::Info("没有接收到参数");
    if (!ActionString) return;
    auto fn = std::move(ActionString);
    ActionString = nullptr;
    fn(text);
}

void ClientIdeMessage::callAbPath(std::string paths) {
    if (!ActionAb) return;
    // The list arrives as a JSON array of strings; plain text is one path per line.
    std::vector<std::string> list;
    // The false argument turns parse exceptions off; bad JSON comes back as discarded and is read
    // as plain text. Valid JSON that is not an array takes the plain text route too.
    Json j = Json::parse(paths, nullptr, false);
    if (!j.is_discarded() && j.is_array()) {
        // Entries that are not strings are skipped: ["a",1,"b"] gives a and b.
        for (auto& e : j)
            if (e.is_string()) list.push_back(e.get<std::string>());
    } else {
        size_t pos = 0;
        // Blank lines are kept as empty paths: "a", blank, "b" gives three entries. Empty input
        // skips the loop, and the callback gets an empty list.
        while (pos <= paths.size() && !paths.empty()) {
            size_t nl = paths.find('\n', pos);
            list.push_back(paths.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
            if (nl == std::string::npos) break;
            pos = nl + 1;
        }
    }
    auto fn = std::move(ActionAb);
    ActionAb = nullptr;
    fn(list);
}

void ClientIdeMessage::abMask(std::string flag) {
    // Only the exact text "true" switches the mask on; "True" or "1" switches it off.
    if (maskView) maskView(flag == "true");
}

void ClientIdeMessage::callAcceptOperate(std::string type) {
    if (auto* f = World::Get().FindFirst<JOperateFunction>()) {
        f->AcceptOperate(type);
        return;
    }
    // Host events open only where the scene has the events' object (the menu), not over play.
    Log::Info("ClientIdeMessage callAcceptOperate: no JOperateFunction in this scene; \"" + type + "\" dropped");
}

void ClientIdeMessage::callIconNaviteData(std::string json) {
    if (!iconDataView) {
        Log::Info("请添加广告预制体");
        return;
    }
    // The view returns false for a record it rejects. That is only logged here; the host gets no
    // message from this handler.
    if (!iconDataView(json)) Log::Info("原生ICON加载失败");
}

void ClientIdeMessage::IconSetActive(std::string type) {
    if (iconActiveView) iconActiveView(type == "true");
}

void ClientIdeMessage::hideIconNavite(std::string) {
    if (iconHideView) iconHideView();
}

void ClientIdeMessage::callSHowPP(std::string j) {
    if (privacyView) privacyView(j);
}

void ClientIdeMessage::callNaviteData(std::string json) {
    Log::Info("接受到调用命令================>");
    if (!nativeDataView) {
        Log::Info("请添加广告预制体");
        return;
    }
    if (!nativeDataView(json)) Log::Info("原生加载失败");
}

void ClientIdeMessage::hideNavite(std::string) {
    if (nativeHideView) nativeHideView();
}

// ---------------------------------------------------------------- cues
namespace AdShow {
namespace {
// Sends the code under the plain name, without SentName. AdWin and AdLost pass the test flag
// instead and so do not use this helper.
void Native(const char* code) { ClientIdeSystem::Control(ClientIde::Native, code); }
}  // namespace
void AdCom() { Native("101"); }
// Two messages in a fixed order: the common cue, then the interstitial request.
void AdPause() {
    AdCom();
    ClientIdeSystem::Control(ClientIde::Interstitial, "", true);
}
void AdLoad() { Native("102"); }
void AdLoadEnd() { Native("144"); }
void AdWin() { ClientIdeSystem::Control(ClientIde::Native, "103", true); }
void AdLost() { ClientIdeSystem::Control(ClientIde::Native, "104", true); }
void AdLevelChoose() { Native("105"); }
void AdHome() { Native("106"); }
void AdOther() { Native("107"); }
void AdInGame() { Native("108"); }
void AdInGamePause() { Native("109"); }
void AdStartToGame() { Native("110"); }
void AdQuit() { ClientIdeSystem::Control(ClientIde::Quit); }
void AdLogout() { ClientIdeSystem::Control(ClientIde::Logout); }
void AdYscl() { ClientIdeSystem::Control(ClientIde::Yscl); }
void AdMore() { ClientIdeSystem::Control(ClientIde::MoreExciting); }
void AdSideBar() { ClientIdeSystem::Control(ClientIde::onSideBar); }
void AdVibLong() { ClientIdeSystem::Control(ClientIde::vibLong); }
void AdVibShort() { ClientIdeSystem::Control(ClientIde::vibShort); }

void AdAlert(const std::string& chinese, const std::string& english) {
    ClientIdeSystem::Control(ClientIde::Alert, AdFanYi(chinese, english));
}
const std::string& AdFanYi(const std::string& chinese, const std::string& english) {
    return PickLanguage(chinese, english);
}
// Decides only when the settings reply arrives, so the action is captured by copy. With showExit
// set the action runs, or nothing happens if it is empty; otherwise the host is asked to quit. If
// the owner dies first, neither happens.
void AdQuitFrom(std::function<void()> action, Ref<Object> owner) {
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [action](const ChannelObj& c) {
            if (c.showExit) {
                if (action) action();
            } else {
                AdQuit();
            }
        },
        owner);
}
void AdIsOppo(std::function<void()> action, Ref<Object> owner) {
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [action](const ChannelObj& c) {
            Log::Info("AdShow AdIsOppo " + TypeRegistry::FindEnum("Channel")->NameOf(int(c.initChannel)));
            // Matches oppo alone; oppo_rpk and oppo_o_rpk do not run the action, though Start
            // groups all three for showDraw.
            if (c.initChannel == Channel::oppo && action) action();
        },
        owner);
}
int64_t AdDayDiff(const DateTime& dateStart, const DateTime& dateEnd) {
    int64_t d = DaysBetween(dateStart, dateEnd);
    Log::Info("AdShow AdDayDiff " + dateStart.ToText() + " " + dateEnd.ToText() + " " + std::to_string(d));
    return d;
}
}  // namespace AdShow

// ---------------------------------------------------------------- buttons, events
TW_REGISTER(AdShowBtn) {
    t.Op("show_01", &AdShowBtn::show_01);
    t.Op("show_05", &AdShowBtn::show_05);
    t.Op("show_06", &AdShowBtn::show_06);
    t.Op("show_08", &AdShowBtn::show_08);
    t.Op("show_09", &AdShowBtn::show_09);
    t.Op("showPause", &AdShowBtn::showPause);
}

void AdShowBtn::OnEnable() {
    // The component is shared by several objects, and the object's name decides: only this panel
    // reports a win when enabled, so renaming it in the scene silences both messages.
    if (GetGameObject().Name() != "LevelUnlockedPanel") return;
    ClientIdeSystem::Control(ClientIde::ReqOperate, 3);
    AdShow::AdWin();
}

// Sends code 101 twice, first under the normal name through AdCom and then under the test name.
void AdShowBtn::showPause() {
    AdShow::AdCom();
    ClientIdeSystem::Control(ClientIde::TestNative, "101");
}

TW_REGISTER(JOperateFunction) {
    t.Field("LBR", &JOperateFunction::LBR);
    t.Field("RP", &JOperateFunction::RP);
    t.Op("AcceptOperate", &JOperateFunction::AcceptOperate);
}

// Maps the host's type to one of two template objects. An unknown type, or a template that is
// unset or destroyed, does nothing.
void JOperateFunction::AcceptOperate(std::string type) {
    Log::Info("接收到类型" + type + ",请求显示");
    Ref<GameObject>* which = nullptr;
    if (type == JOperate::LBR) {
        Log::Info("福袋雨事件处理");
        which = &LBR;
    } else if (type == JOperate::RP) {
        Log::Info("随机道具事件处理");
        which = &RP;
    }
    if (!which || !which->IsAlive()) return;
    // The template itself stays untouched; each accepted event adds a new copy under this object.
    GameObject* copy = World::Get().Instantiate(**which, &GetTransform());
    // Activated explicitly, so the copy shows even when the template is kept inactive.
    if (copy) copy->SetActive(true);
}

namespace {
// The constant exists for its initialiser, which registers the reset handler during static
// initialisation.
const bool kReset = [] {
    World::AddResetHandler([] { ClientIdeMessage::ResetStatics(); });
    return true;
}();
}  // namespace

}  // namespace tw::game
