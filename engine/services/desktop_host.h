// The built-in desktop host: answers the game's channel requests itself, so the game
// runs on a desktop with no channel layer. Configured by "desktop_host.json" in the
// data folder (all keys optional):
//   {
//     "channel": {...},      the channel settings record sent for every channel request
//                            (any JSON object; absent: "", which the game reads as defaults)
//     "video": "yes",        rewarded videos: "yes" (watched), "no" (refused), or "ask"
//                            (the game shows a watch / skip prompt and answers with it)
//     "privacyText": "...",  the privacy text sent when the game asks for it
//     "contentPaths": [],    content-pack paths sent when the game asks for them
//     "nativeAd": {...}      a native advertisement record (any JSON object) sent when the
//                            game fires its pop-up advertisement cue; absent: none is sent
//   }
// A missing file means the defaults; a damaged one is logged and the defaults are used.
// Alerts are handed to the game as short on-screen notices; the quit request quits
// (the app saves the preference store on the way out). Method and reply names come from
// the app (DesktopHostProtocol), so the engine holds none of the game's names.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/channel_host.h"

namespace tw {

struct DesktopHostProtocol {
    std::vector<std::string> videoRequests;
    std::string videoWatched, videoRefused;
    std::string channelRequest, channelReply;
    std::string privacyRequest, privacyReply;
    std::string pathsRequest, pathsReply;
    std::string alertRequest;
    std::string quitRequest;
    std::string nativeRequest, nativeRequestArg, nativeReply;  // the pop-up cue and its answer
};

struct DesktopHostSettings {
    std::string channelJson;  // "" = the game's defaults
    enum class Video { Yes, No, Ask } video = Video::Yes;
    std::string privacyText;
    std::vector<std::string> contentPaths;
    std::string nativeAdJson;  // "" = no native advertisement
};

class DesktopChannelHost : public IChannelHost {
public:
    DesktopChannelHost(DesktopHostProtocol protocol, DesktopHostSettings settings);
    // Reads desktop_host.json from `folder`; defaults (and a log line) when damaged.
    static DesktopHostSettings LoadSettings(const std::filesystem::path& folder);
    static bool ParseSettings(const std::string& text, DesktopHostSettings& out, std::string& why);

    void Send(const std::string& method, const std::string& arg) override;

    // The game's prompt for "ask": shows it and calls answer(watched) once the player
    // chose. Without a prompt installed, "ask" answers no (logged).
    using AskPlayer = std::function<void(const std::string& reason, std::function<void(bool)> answer)>;
    static void SetAskPlayer(AskPlayer fn);
    // The game's short on-screen notice for alerts (logged when none is installed).
    static void SetShowNotice(std::function<void(const std::string&)> fn);
    const DesktopHostSettings& Settings() const { return settings_; }

private:
    DesktopHostProtocol protocol_;
    DesktopHostSettings settings_;
};

}  // namespace tw
