// The advertisement records the channel host sends as JSON (native and icon
// advertisements), read with the project's JSON reader into plain records and checked
// whole before any view shows a thing: a wrong type anywhere, or a record whose layout
// lacks what it needs, is refused with the JSON path of the first bad key.
#pragma once
#include <string>
#include <vector>

namespace tw::game {

struct JCLNaviteAdItem {
    std::string adId, title, desc, source, icon;
    std::vector<std::string> imgUrlList, videoUrlList, videoRatio;
    std::string logoUrl, clickBtnTxt;
    int creativeType = 0;
    int interactionType = 0;
};

struct JCLADConfig {
    bool closeBgBtn = false;  // a tap on the background counts as a click
    bool isTest = false;      // draw the close area visibly
    bool isTextBtn = false;   // a tap on the text group counts as a click
    int closeBtnWidth = 0, closeBtnHeight = 0, closePosX = 0, closePosY = 0;  // canvas units
};

struct JCLIconAd {
    int type = 0;                              // 2: the mini icon
    std::string horizontal;                    // "left", "right", else centre
    std::string vertical;                      // "top", "bottom", else middle
    int horizontal_num = 0, vertical_num = 0;  // canvas units
};

struct JCLNaviteAdData {
    std::vector<JCLNaviteAdItem> adList;
    int code = 0;
    JCLADConfig config;
    JCLIconAd icon;
};

// The layouts a native advertisement's creativeType selects.
enum class AdLayout { BigImage, Video, SmallImage, ThreeImages, TextOnly };
AdLayout LayoutFor(int creativeType);

// Reads a record; false with the reason (and the JSON path) for text that is not JSON,
// not an object, or has a member of the wrong type.
bool ParseAdRecord(const std::string& json, JCLNaviteAdData& out, std::string& why);
// Checks a record with code 200 for its layout: an entry in adList, the images its
// layout needs, no more images than threeSlots for the three-image layout. A record
// whose code is not 200 passes (it is ignored, not malformed).
bool CheckAdRecord(const JCLNaviteAdData& record, size_t threeSlots, std::string& why);

// Where the icon placement rule puts a w x h rectangle: anchor point and position, on a
// screen of screenW x screenH canvas units.
struct IconPlacement {
    float anchorX = 0.5f, anchorY = 0.5f;
    float x = 0, y = 0;
};
IconPlacement PlaceIcon(const JCLIconAd& icon, float w, float h, float screenW, float screenH);

}  // namespace tw::game
