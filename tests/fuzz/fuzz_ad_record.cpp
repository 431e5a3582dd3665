// Fuzz target: the advertisement record reader and checker on arbitrary text. A refused
// record always says why; an accepted one with code 200 has an entry whose layout has
// the images it needs, and the icon placement stays finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/services/ad_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tw::game::JCLNaviteAdData record;
    std::string why;
    if (!tw::game::ParseAdRecord(text, record, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (!tw::game::CheckAdRecord(record, 3, why)) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (record.code == 200) {
        if (record.adList.empty()) std::abort();
        const auto& item = record.adList.front();
        const auto layout = tw::game::LayoutFor(item.creativeType);
        if (layout == tw::game::AdLayout::ThreeImages && (item.imgUrlList.empty() || item.imgUrlList.size() > 3))
            std::abort();
    }
    const tw::game::IconPlacement p = tw::game::PlaceIcon(record.icon, 100, 50, 1280, 720);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::fabs(p.x) > 1280 || std::fabs(p.y) > 720) std::abort();
    return 0;
}
