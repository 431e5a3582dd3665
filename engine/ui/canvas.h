// Canvas and CanvasScaler: the root of a UI tree drawn over the screen. A canvas
// covers the whole screen; its scale turns canvas units into pixels, and its
// sorting order decides which canvas is drawn (and hit) on top of which.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace tw {

// A root canvas: its object's RectTransform is the screen. Canvases with a higher
// sortingOrder are drawn later, so on top, and are hit-tested first; equal orders
// go by scene order (later on top). A Canvas below another Canvas counts as a plain
// rectangle of the outer one, but disabling it hides its subtree.
//
// Settings: referenceResolution (vec2, canvas units the layout was designed for,
// default 800 x 600; read by CanvasScaler), scaleFactor (float, pixels per canvas
// unit when no CanvasScaler is enabled, default 1), sortingOrder (int, default 0).
class Canvas : public Behaviour {
    TW_TYPE(Canvas, Behaviour)

public:
    glm::vec2 ReferenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 r) { referenceResolution_ = r; }
    // Pixels per canvas unit: the enabled CanvasScaler's result, else scaleFactor (never below 0.0001).
    float ScaleFactor() const;
    void SetScaleFactor(float s) { scaleFactor_ = s; }
    int SortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    // True when no other Canvas is above this one.
    bool IsRootCanvas() const;

    // Active, enabled root canvases, bottom first (sorting order, then scene order).
    static std::vector<Canvas*> RootCanvasesInDrawOrder();

private:
    glm::vec2 referenceResolution_{800.0f, 600.0f};
    float scaleFactor_ = 1.0f;
    int sortingOrder_ = 0;
};

// Computes its canvas's scale from the screen size (Input::ScreenWidth/Height) and
// the canvas's referenceResolution. The width and height ratios are blended on a
// logarithmic scale, so a match of 0.5 between a 2x and a 0.5x ratio gives 1x.
//
// Settings: matchWidthOrHeight (float 0..1: 0 = the width decides, 1 = the height
// decides; default 0), scaleWithScreenSize (bool, default true; false keeps a
// constant scale of constantScale), constantScale (float, default 1), expand (bool,
// default false; true ignores the match and takes the smaller of the two ratios, so
// the canvas is at least the reference size in both directions and a layout anchored
// to its corners stays whole on every screen shape).
class CanvasScaler : public Behaviour {
    TW_TYPE(CanvasScaler, Behaviour)

public:
    float MatchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float m);  // clamped to 0..1
    void SetExpand(bool on) { expand_ = on; }
    // The scale for a screen of `screen` pixels and a design of `reference` units.
    float ComputeScale(glm::vec2 screen, glm::vec2 reference) const;

private:
    float matchWidthOrHeight_ = 0.0f;
    bool scaleWithScreenSize_ = true;
    bool expand_ = false;
    float constantScale_ = 1.0f;
    mutable bool warned_ = false;  // a bad reference resolution is reported once
};

// The screen size in pixels the UI lays out for (Input::ScreenWidth/Height).
glm::vec2 UiScreenSize();

}  // namespace tw
