/*
 * Answers the game's outgoing channel calls on a desktop. Send compares the method with the names
 * in protocol_ and posts a reply built from settings_ through ChannelBridge. LoadSettings reads
 * the file and leaves checking to ParseSettings; its result is what the constructor expects. The
 * player prompt and the notice are static slots shared by all hosts, so they can be installed
 * before or after a host is created.
 */
#include "engine/services/desktop_host.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/application.h"

namespace tw {

namespace {
DesktopChannelHost::AskPlayer& AskSlot() {
    static DesktopChannelHost::AskPlayer fn;
    return fn;
}
std::function<void(const std::string&)>& NoticeSlot() {
    static std::function<void(const std::string&)> fn;
    return fn;
}
}  // namespace

// A new function replaces the earlier one, and an empty one uninstalls it, since Send tests the
// slot before each use.
void DesktopChannelHost::SetAskPlayer(AskPlayer fn) { AskSlot() = std::move(fn); }
void DesktopChannelHost::SetShowNotice(std::function<void(const std::string&)> fn) { NoticeSlot() = std::move(fn); }

DesktopChannelHost::DesktopChannelHost(DesktopHostProtocol protocol, DesktopHostSettings settings)
    : protocol_(std::move(protocol)), settings_(std::move(settings)) {}

bool DesktopChannelHost::ParseSettings(const std::string& text, DesktopHostSettings& out, std::string& why) {
    // The false turns parse exceptions off, so bad text comes back as a discarded value; the true
    // lets the file contain comments.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    // Everything is collected in a local and moved to out at the end, so an error in a late key
    // leaves out as it was. Absent keys keep their defaults and unknown keys are ignored.
    DesktopHostSettings s;
    if (j.contains("channel")) {
        // The comma expression sets why and then returns false.
        if (!j["channel"].is_object()) return why = "channel: expected an object", false;
        s.channelJson = j["channel"].dump();
    }
    if (j.contains("video")) {
        const auto& v = j["video"];
        // A value that is not a string becomes "" here and so ends in the same error as an unknown
        // word.
        std::string t = v.is_string() ? v.get<std::string>() : "";
        if (t == "yes")
            s.video = DesktopHostSettings::Video::Yes;
        else if (t == "no")
            s.video = DesktopHostSettings::Video::No;
        else if (t == "ask")
            s.video = DesktopHostSettings::Video::Ask;
        else
            return why = "video: expected \"yes\", \"no\" or \"ask\"", false;
    }
    if (j.contains("privacyText")) {
        if (!j["privacyText"].is_string()) return why = "privacyText: expected a string", false;
        s.privacyText = j["privacyText"].get<std::string>();
    }
    if (j.contains("contentPaths")) {
        if (!j["contentPaths"].is_array()) return why = "contentPaths: expected a list of strings", false;
        for (auto& p : j["contentPaths"]) {
            if (!p.is_string()) return why = "contentPaths: expected a list of strings", false;
            s.contentPaths.push_back(p.get<std::string>());
        }
    }
    if (j.contains("nativeAd")) {
        if (!j["nativeAd"].is_object()) return why = "nativeAd: expected an object", false;
        s.nativeAdJson = j["nativeAd"].dump();
    }
    out = std::move(s);
    return true;
}

DesktopHostSettings DesktopChannelHost::LoadSettings(const std::filesystem::path& folder) {
    DesktopHostSettings s;
    std::filesystem::path file = folder / "desktop_host.json";
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives the defaults without a log line.
    if (!in) return s;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string why;
    // After a failure s still holds the defaults, because ParseSettings writes it only on success.
    if (!ParseSettings(ss.str(), s, why))
        Log::Error("DesktopChannelHost: desktop_host.json: " + why + "; using the defaults");
    return s;
}

void DesktopChannelHost::Send(const std::string& method, const std::string& arg) {
    const auto& p = protocol_;
    if (std::find(p.videoRequests.begin(), p.videoRequests.end(), method) != p.videoRequests.end()) {
        // The reply names are copied because the player's answer may arrive long after Send has
        // returned; the lambda below captures these copies and not the host.
        std::string watched = p.videoWatched, refused = p.videoRefused;
        switch (settings_.video) {
            // The watched reply is never empty: arg "revive" is sent back as "revive", while ""
            // becomes "ok". A refusal returns arg unchanged, even when empty.
            case DesktopHostSettings::Video::Yes: ChannelBridge::Post(watched, arg.empty() ? "ok" : arg); break;
            case DesktopHostSettings::Video::No: ChannelBridge::Post(refused, arg); break;
            case DesktopHostSettings::Video::Ask:
                if (!AskSlot()) {
                    Log::Warning("DesktopChannelHost: no prompt to ask the player; video refused");
                    ChannelBridge::Post(refused, arg);
                    break;
                }
                // Nothing is posted until the prompt calls the answer function, so the prompt has
                // to call it once for the game to get its reply.
                AskSlot()(arg, [watched, refused, arg](bool yes) {
                    ChannelBridge::Post(yes ? watched : refused, arg.empty() && yes ? "ok" : arg);
                });
                break;
        }
        return;
    }
    // An empty name in the protocol switches that request off; without the empty test, a call with
    // an empty method would match it. A method that matches no branch is dropped without a reply.
    if (!p.channelRequest.empty() && method == p.channelRequest) {
        ChannelBridge::Post(p.channelReply, settings_.channelJson);
    } else if (!p.privacyRequest.empty() && method == p.privacyRequest) {
        ChannelBridge::Post(p.privacyReply, settings_.privacyText);
    } else if (!p.pathsRequest.empty() && method == p.pathsRequest) {
        // The paths travel as the text of a JSON array, so an empty list is sent as "[]" and not
        // as an empty string.
        ChannelBridge::Post(p.pathsReply, nlohmann::json(settings_.contentPaths).dump());
    } else if (!p.alertRequest.empty() && method == p.alertRequest) {
        if (NoticeSlot())
            NoticeSlot()(arg);
        else
            Log::Info("DesktopChannelHost alert: " + arg);
    } else if (!p.nativeRequest.empty() && method == p.nativeRequest && arg == p.nativeRequestArg) {
        // This branch needs the argument to match as well as the method, so the same cue with
        // another argument gets no advertisement.
        if (!settings_.nativeAdJson.empty()) ChannelBridge::Post(p.nativeReply, settings_.nativeAdJson);
    } else if (!p.quitRequest.empty() && method == p.quitRequest) {
        Log::Info("DesktopChannelHost: quit requested");
        Application::Quit();
    }
}

}  // namespace tw
