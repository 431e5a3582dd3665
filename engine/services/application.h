// Application-wide facts and requests: version, data folder, system language, quit
// request, network reachability and opening links. Process-wide state with Reset() for
// tests; the platform layer installs what only it can do (the link opener, the locale).
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

namespace Application {

// The game's version text, set by the app at start-up; "1.0" until then.
const std::string& Version();
void SetVersion(std::string version);
// The app's store identifier: "org.tailwag.game".
const std::string& PackageName();

// Where preferences, photos and remote settings live. Default: $XDG_DATA_HOME/tailwag
// when XDG_DATA_HOME is an absolute path, else ~/.local/share/tailwag. The folder is
// created on each call when missing (a failure is logged once per folder).
std::filesystem::path DataFolder();
// Replaces the data folder (--data DIR, tests); an empty path restores the default.
void SetDataFolder(std::filesystem::path folder);

// The system language as a tag such as "zh-CN" or "en-US": the override when one is
// set, else the first non-empty of LC_ALL, LC_MESSAGES, LANG ("zh_CN.UTF-8" reads as
// "zh-CN"); "C", "POSIX" or nothing read as "en-US".
std::string SystemLanguage();
// Sets the language the platform reports (an SDL preferred locale, a play script);
// normalised like the environment values. Empty clears the override.
void SetSystemLanguage(std::string language);
// True for any Chinese variant of SystemLanguage().
bool IsChineseLanguage();
// True for any Chinese variant: "zh", "zh_CN", "zh-TW", "zh_HK.UTF-8", "zho", "Chinese"…
bool IsChineseLanguageTag(std::string_view tag);
// "zh_CN.UTF-8@euro" → "zh-CN", "zh_hant_tw" → "zh-Hant-TW", "C" → "en-US"; text that
// does not start with a 2–3 letter language code is returned trimmed.
std::string NormaliseLanguageTag(std::string_view tag);

// The frame rate the game asks for: a windowed loop paces itself to at most this many
// frames per second (vsync may hold it lower); headless runs keep their fixed clock.
// 0 (the default) or less: no request, the platform's own pacing. Values above 1000
// are taken as 1000.
int TargetFrameRate();
void SetTargetFrameRate(int fps);

// Asks the frame loop to stop after the current frame.
void Quit();
bool QuitRequested();

// Whether the network can be reached; the platform sets it (true by default). The web
// client fails requests at once while it is false.
bool IsNetworkReachable();
void SetNetworkReachable(bool reachable);

// Opens a link in the system's browser or store. Accepted: "scheme:rest" with scheme
// http, https, market or itms-apps (any case), no whitespace or control characters,
// and for http/https a "//host" part. Anything else is refused with the warning
// "Application OpenURL refused: <url> (<reason>)" and returns false. An accepted link
// is recorded in OpenedURLs() and handed to the opener; the result is the opener's,
// or true when none is installed (headless runs never open a browser).
bool OpenURL(const std::string& url);
// Why a link would be refused, or "" when OpenURL would accept it.
std::string CheckURL(std::string_view url);
// Every accepted link since start-up or Reset, oldest first.
const std::vector<std::string>& OpenedURLs();
// The platform's opener (the windowed platform installs SDL_OpenURL); empty removes it.
void SetUrlOpener(std::function<bool(const std::string&)> opener);

// Back to start-up state: version "1.0", default data folder, no language override,
// no frame-rate request, no quit request, network reachable, no opened links, no opener.
void Reset();

}  // namespace Application

}  // namespace tw
