// The names the engine's hosts answer for this game: which requests are rewarded videos,
// which reply carries the channel settings, and so on. The app installs the hosts with
// these, so the engine's hosts hold no game names.
#pragma once
#include "engine/services/channel_host.h"
#include "engine/services/desktop_host.h"
#include "game/services/channel_bridge.h"

namespace tw::game {

inline ScriptedHostProtocol ScriptedProtocol() {
    return {{ClientIde::Video, ClientIde::TestVideo}, "callMsg", "callFail", ClientIde::ChannelInfo, "callChannel"};
}

inline DesktopHostProtocol DesktopProtocol() {
    DesktopHostProtocol p;
    p.videoRequests = {ClientIde::Video, ClientIde::TestVideo};
    p.videoWatched = "callMsg";
    p.videoRefused = "callFail";
    p.channelRequest = ClientIde::ChannelInfo;
    p.channelReply = "callChannel";
    p.privacyRequest = ClientIde::YsclVal;
    p.privacyReply = "callYSVal";
    p.pathsRequest = ClientIde::ABPath;
    p.pathsReply = "callAbPath";
    p.alertRequest = ClientIde::Alert;
    p.quitRequest = ClientIde::Quit;
    p.nativeRequest = ClientIde::Native;  // the pop-up cue AdCom ("101") shows the record
    p.nativeRequestArg = "101";
    p.nativeReply = "callNaviteData";
    return p;
}

}  // namespace tw::game
