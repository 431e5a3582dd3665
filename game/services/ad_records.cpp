/*
 * Turns advertisement JSON into plain records, checks them and computes where an icon goes.
 * ParseAdRecord tests types and fills the record; CheckAdRecord then tests what the layout picked
 * by LayoutFor needs, so it belongs after a successful parse. Both return false with a reason in
 * why and stop at the first fault they report. PlaceIcon is separate arithmetic on the icon part
 * of the record.
 */
#include "game/services/ad_records.h"

#include <algorithm>
#include <cmath>

#include "engine/services/json.h"

namespace tw::game {

AdLayout LayoutFor(int t) {
    // The codes above 100 repeat the low ones, so 104 gives BigImage just as 4 does; a code not
    // listed, such as 5, falls back to TextOnly.
    switch (t) {
        case 2:
        case 3:
        case 4:
        case 102:
        case 103:
        case 104: return AdLayout::BigImage;
        case 6:
        case 9:
        case 106:
        case 109: return AdLayout::Video;
        case 7:
        case 107: return AdLayout::SmallImage;
        case 8:
        case 108: return AdLayout::ThreeImages;
        default: return AdLayout::TextOnly;
    }
}

namespace {

// A list of texts; a member that is not an array of strings fails with its element's path.
std::vector<std::string> Strings(JsonReader& r, const char* key, std::string& why) {
    std::vector<std::string> out;
    const nlohmann::json list = r.Array(key);
    // The reason is left alone here: the reader keeps its own error, which ReadItem copies at its
    // end.
    if (r.Failed()) return out;
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string()) {
            // An earlier reason is kept. A number in third place gives a path ending in "[2]".
            if (why.empty())
                why = r.PathOf(key) + "[" + std::to_string(i) + "]: expected a string, found " + JsonTypeName(list[i]);
            return {};
        }
        out.push_back(list[i].get<std::string>());
    }
    return out;
}

bool ReadItem(const nlohmann::json& j, const std::string& path, JCLNaviteAdItem& it, std::string& why) {
    if (!j.is_object()) {
        why = path + ": expected an object, found " + JsonTypeName(j);
        return false;
    }
    JsonReader r(j, path);
    it.adId = r.String("adId", "");
    it.title = r.String("title", "");
    it.desc = r.String("desc", "");
    it.source = r.String("source", "");
    it.icon = r.String("icon", "");
    it.imgUrlList = Strings(r, "imgUrlList", why);
    it.videoUrlList = Strings(r, "videoUrlList", why);
    it.videoRatio = Strings(r, "videoRatio", why);
    it.logoUrl = r.String("logoUrl", "");
    it.clickBtnTxt = r.String("clickBtnTxt", "");
    it.creativeType = r.Int("creativeType", 0);
    it.interactionType = r.Int("interactionType", 0);
    if (r.Failed() && why.empty()) why = r.Error();
    // Success is judged by the reason being empty, so the caller must pass it in empty;
    // ParseAdRecord clears it once and stops at the first bad item.
    return why.empty();
}

}  // namespace

bool ParseAdRecord(const std::string& json, JCLNaviteAdData& out, std::string& why) {
    // A reused record is emptied first, so no old entries survive. After a failure it may be
    // partly filled and must not be shown.
    out = JCLNaviteAdData{};
    why.clear();
    JsonResult parsed = JsonParse(json);
    if (!parsed.ok) return why = parsed.error, false;
    if (!parsed.value.is_object()) return why = "expected an object, found " + JsonTypeName(parsed.value), false;
    JsonReader r(parsed.value);
    out.code = r.Int("code", 0);
    const nlohmann::json list = r.Array("adList");
    JsonReader c = r.Child("config");
    out.config.closeBgBtn = c.Bool("closeBgBtn", false);
    out.config.isTest = c.Bool("isTest", false);
    out.config.isTextBtn = c.Bool("isTextBtn", false);
    out.config.closeBtnWidth = c.Int("closeBtnWidth", 0);
    out.config.closeBtnHeight = c.Int("closeBtnHeight", 0);
    out.config.closePosX = c.Int("closePosX", 0);
    out.config.closePosY = c.Int("closePosY", 0);
    JsonReader i = r.Child("icon");
    out.icon.type = i.Int("type", 0);
    out.icon.horizontal = i.String("horizontal", "");
    out.icon.vertical = i.String("vertical", "");
    out.icon.horizontal_num = i.Int("horizontal_num", 0);
    out.icon.vertical_num = i.Int("vertical_num", 0);
    // Items are read only after this check, so a fault at the top level is reported before one
    // inside an item.
    if (r.Failed()) return why = r.Error(), false;
    for (size_t k = 0; k < list.size(); ++k) {
        JCLNaviteAdItem item;
        if (!ReadItem(list[k], "adList[" + std::to_string(k) + "]", item, why)) return false;
        out.adList.push_back(std::move(item));
    }
    return true;
}

bool CheckAdRecord(const JCLNaviteAdData& record, size_t threeSlots, std::string& why) {
    if (record.code != 200) return true;
    if (record.adList.empty()) return why = "adList: empty", false;
    // Only the first entry is checked, because the views show only that one.
    const JCLNaviteAdItem& item = record.adList.front();
    const AdLayout layout = LayoutFor(item.creativeType);
    // SmallImage is left out: without a picture the view leaves the small group hidden and shows
    // the texts.
    const bool needsImage = layout == AdLayout::BigImage || layout == AdLayout::Video ||
                            layout == AdLayout::ThreeImages;
    if (needsImage && item.imgUrlList.empty()) return why = "adList[0].imgUrlList: empty", false;
    if ((layout == AdLayout::BigImage || layout == AdLayout::Video) && item.imgUrlList.front().empty())
        return why = "adList[0].imgUrlList[0]: empty", false;
    // The view indexes its slots by image number with no test of its own, so this limit keeps the
    // index in range.
    if (layout == AdLayout::ThreeImages && item.imgUrlList.size() > threeSlots)
        return why = "adList[0].imgUrlList: " + std::to_string(item.imgUrlList.size()) + " images for " +
                     std::to_string(threeSlots) + " slots",
               false;
    return true;
}

IconPlacement PlaceIcon(const JCLIconAd& icon, float w, float h, float screenW, float screenH) {
    IconPlacement p;
    // Half sizes turn an edge distance into a centre position: a 100 wide icon at "left" with
    // offset 20 gets x = 50 + 20 = 70, at "right" -70. Y grows upwards, so "top" gives a negative
    // y.
    const float hw = w / 2, hh = h / 2;
    const float dx = float(icon.horizontal_num), dy = float(icon.vertical_num);
    if (icon.horizontal == "left") {
        p.anchorX = 0;
        p.x = hw + dx;
    } else if (icon.horizontal == "right") {
        p.anchorX = 1;
        p.x = -(hw + dx);
    } else {
        p.anchorX = 0.5f;
        p.x = dx;
    }
    if (icon.vertical == "top") {
        p.anchorY = 1;
        p.y = -(hh + dy);
    } else if (icon.vertical == "bottom") {
        p.anchorY = 0;
        p.y = hh + dy;
    } else {
        p.anchorY = 0.5f;
        p.y = dy;
    }
    // The limit stops an edge-anchored icon at the opposite edge: on a 1280 wide screen a 100 wide
    // icon goes no further than 1280 - 50 = 1230.
    const float limitX = screenW - hw, limitY = screenH - hh;
    if (p.x > 0 && p.x > limitX) p.x = limitX;
    if (p.x <= 0 && -p.x > limitX) p.x = -limitX;
    if (p.y > 0 && p.y > limitY) p.y = limitY;
    if (p.y <= 0 && -p.y > limitY) p.y = -limitY;
    return p;
}

}  // namespace tw::game
