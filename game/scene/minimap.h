// The corner minimap: a second, orthographic camera hangs 700 m above the followed object
// looking down and draws into a rectangle of the screen given as fractions of its size;
// a frame, zoom buttons and a header with the zone's name sit over it on a canvas of
// their own. MinimapElement keeps map icons one size; ZoneChanger volumes rename the
// header as the player walks into a zone.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"

namespace tw {
class Camera;
class CanvasScaler;
class Image;
class RectTransform;
class Text;
}  // namespace tw

namespace tw::game {

// Where the map draws: left and bottom edges as fractions of the screen's width and
// height, width and height both as fractions of its width (so the map stays square).
struct OffsetSize {
    TW_RECORD_TYPE(OffsetSize)
    float x = 0.0f;
    float y = 0.0f;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
};

// A button over the map: its rectangle and its anchor as fractions of the frame's size.
struct ButtonClass {
    TW_RECORD_TYPE(ButtonClass)
    Ref<RectTransform> trans;
    glm::vec2 offset{0.0f};
};

// The camera's pixel rectangle for a screen of w x h pixels: (x W, y H, sizeX W, sizeY W).
glm::vec4 MinimapPixelRect(const OffsetSize& o, float w, float h);

// Settings: "frame", "playerCircle" (not used here), "target", "header", "headerAreaText",
// "minimapOffsetSize", "zoomAmount" (2), "minSize", "maxSize" (orthographic half-heights),
// "buttonSize", "headerOffset", "buttons". State (found at start): "minimapCamera" (the
// camera tagged "MinimapCamera"), "minimap" (its transform), "depthPlane" (its child
// "DepthPlane"), "canvasScaler" (on this object). Each missing piece is logged once and
// left out; with minSize above maxSize the zoom does nothing.
class CanvasMinimap : public Behaviour {
    TW_TYPE(CanvasMinimap, Behaviour)
public:
    Ref<Camera> minimapCamera;
    Ref<Image> frame;
    Ref<CanvasScaler> canvasScaler;
    Ref<Transform> minimap;
    Ref<Transform> depthPlane;
    Ref<Transform> playerCircle;
    Ref<Transform> target;
    Ref<RectTransform> header;
    Ref<Text> headerAreaText;
    OffsetSize minimapOffsetSize;
    float zoomAmount = 2.0f;
    int minSize = 0;
    int maxSize = 0;
    float buttonSize = 0.0f;
    glm::vec3 headerOffset{0.0f};
    std::vector<ButtonClass> buttons;

    void Start() override;
    void Update() override;

    void Recalculate();
    void ZoomIn();
    void ZoomOut();
    // The zone header's text ("" without a header text).
    std::string HeaderText() const;
    void SetHeaderText(const std::string& text);

private:
    bool ZoomUsable();
    bool warnedZoom_ = false;
};

// The simpler variant on the minimap camera itself: it follows the target only when it
// recalculates. Settings: "target", "minimapOffsetSize", "depthPlane", "playerCircle",
// "minSize", "maxSize", "minimapCanvas" (not used). State: "cam".
class Minimap : public Behaviour {
    TW_TYPE(Minimap, Behaviour)
public:
    Ref<Camera> cam;
    Ref<Transform> target;
    OffsetSize minimapOffsetSize;
    Ref<Transform> depthPlane;
    Ref<Transform> playerCircle;
    int minSize = 0;
    int maxSize = 0;
    Ref<GameObject> minimapCanvas;

    void Start() override;
    void Recalculate();
    void ZoomIn();
    void ZoomOut();
};

// Keeps a map icon one size whatever its parent's scale: local scale (10/s, 5/s, 10/s)
// with s the parent's local x scale; a parent scaled 0 on x leaves the scale as it is.
// State: "minimapCamera" (found at start; not used further).
class MinimapElement : public Behaviour {
    TW_TYPE(MinimapElement, Behaviour)
public:
    Ref<Camera> minimapCamera;

    void Start() override;
    void Update() override;
};

// A zone volume: a collider tagged "Player" entering it writes zoneName into the header
// of the CanvasMinimap on the object tagged "Minimap". Settings: "zoneName". State: "minimap".
class ZoneChanger : public Behaviour {
    TW_TYPE(ZoneChanger, Behaviour)
public:
    Ref<CanvasMinimap> minimap;
    std::string zoneName;

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace tw::game
