// Reading the host's channel settings reply, on its own so it can be checked (and
// fuzzed) without the rest of the bridge.
#include "engine/reflect/registry.h"
#include "game/services/channel_bridge.h"

namespace tw::game {

// Each number must equal the member's position in Channel, because readEnum casts the looked-up
// number straight to the enum: "oppo" gives 7, which is Channel::oppo. A member added in the
// middle shifts the later numbers here too.
TW_REGISTER_ENUM(Channel, {{"Null", 0},         {"vivo", 1},          {"huawei", 2},      {"huawei_o", 3},
                           {"huawei_blank", 4}, {"test", 5},          {"xiaomi", 6},      {"oppo", 7},
                           {"honor", 8},        {"honor_o", 9},       {"douyin", 10},     {"douyin_rpk", 11},
                           {"vivo_rpk", 12},    {"vivo_o_rpk", 13},   {"oppo_rpk", 14},   {"oppo_o_rpk", 15},
                           {"xiaomi_rpk", 16},  {"xiaomi_o_rpk", 17}, {"huawei_rpk", 18}, {"huawei_o_rpk", 19},
                           {"honor_rpk", 20},   {"honor_o_rpk", 21},  {"google", 22},     {"g233", 23},
                           {"wx", 24},          {"other", 25}});
// Null is 6 here, not 0, and 0 means Android; so readEnum looks the default up by the name "Null".
TW_REGISTER_ENUM(Platform,
                 {{"Android", 0}, {"Ios", 1}, {"WebGL", 2}, {"Rpk", 3}, {"Ohter", 4}, {"Pc", 5}, {"Null", 6}});

// Fills a copy and assigns it to out only after the whole reply has passed, so a refused reply
// leaves out unchanged and sets why. A missing key is no error: it resets its field, so of the old
// values only showDraw, which is not read here, carries over.
bool ClientIdeMessage::ParseChannelReply(const std::string& info, ChannelObj& out, std::string& why) {
    // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
    Json j = Json::parse(info, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    ChannelObj r = out;
    auto readEnum = [&](const char* key, auto& field, const char* enumName) {
        using E = std::remove_reference_t<decltype(field)>;
        if (!j.contains(key)) {
            field = static_cast<E>(TypeRegistry::FindEnum(enumName)->Parse("Null").value_or(0));
            return true;
        }
        const Json& v = j[key];
        if (!v.is_string()) return why = std::string(key) + ": expected a name", false;
        auto x = TypeRegistry::FindEnum(enumName)->Parse(v.get<std::string>());
        if (!x) return why = std::string(key) + ": '" + v.get<std::string>() + "' is not a " + enumName, false;
        field = static_cast<E>(*x);
        return true;
    };
    auto readBool = [&](const char* key, bool& field) {
        // The comma expression clears the flag and then yields true, so a missing key counts as
        // success.
        if (!j.contains(key)) return field = false, true;
        if (!j[key].is_boolean()) return why = std::string(key) + ": expected true or false", false;
        field = j[key].get<bool>();
        return true;
    };
    if (!readEnum("channelName", r.initChannel, "Channel")) return false;
    if (!j.contains("mail")) {
        r.mail.clear();
    } else if (j["mail"].is_string()) {
        r.mail = j["mail"].get<std::string>();
    } else {
        return why = "mail: expected a string", false;
    }
    if (!readBool("moreGames", r.moreGames) || !readBool("ysclBtn", r.ysclBtn) || !readBool("showMail", r.showMail) ||
        !readBool("showAdIcon", r.showAdIcon) || !readBool("showExit", r.showExit) ||
        !readBool("showLogout", r.showLogout) || !readBool("showSideCard", r.showSideCard))
        return false;
    if (!readEnum("platform", r.platform, "Platform")) return false;
    // 40 is taken; 40.0 is refused because it parses as floating point, and 3000000000 because it
    // exceeds INT32_MAX. The range is tested before the cast to int, which could otherwise change
    // the value.
    if (!j.contains("safeSize")) {
        r.safeSize = 0;
    } else if (j["safeSize"].is_number_integer() && j["safeSize"].get<int64_t>() >= INT32_MIN &&
               j["safeSize"].get<int64_t>() <= INT32_MAX) {
        r.safeSize = int(j["safeSize"].get<int64_t>());
    } else {
        return why = "safeSize: expected a whole number", false;
    }
    out = r;
    return true;
}

}  // namespace tw::game
