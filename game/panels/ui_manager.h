// The panel front end's core: panels created on demand from "UI/" + class name under
// one persistent canvas, kept in a registry while open, destroyed after their closing
// animation; the panel base with its opening and closing animations (unscaled time, so
// they run while the game is paused) and safe-area insets.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace tw::game {

class BasePanel : public Behaviour {
    TW_TYPE(BasePanel, Behaviour)
public:
    bool OpenButtnAnime = false;       // play the buttons' entrance when the panel starts
    float fadeTime = 0.3f;             // seconds of each button's entrance
    Ref<RectTransform> rectTransform;  // the panel's own rectangle
    Ref<RectTransform> formTransForm;  // the content frame: animated and inset for safe areas
    bool IsPortrait = false;
    std::vector<Ref<GameObject>> buttons;
    Ref<CanvasGroup> canvasGroup;       // on the first child
    Ref<CanvasGroup> panelCanvasGroup;  // on the panel object
    int hight = 0;
    int width = 0;
    // A panel of one place (the in-level panels): closed at once when another scene
    // replaces the one it was opened in, since the canvas it lives on survives loads.
    bool closeWithScene = false;
    // A panel that is the screen's standing HUD (the main panel): it goes on the HUD
    // canvas, drawn under the scene's own canvases, so the scene's dialogs cover and
    // block it; every other panel goes on the pop-up canvas above them.
    bool underScene = false;
    std::string openedInScene;  // set by the manager when it opens the panel
    std::function<void()> hideCellBack;

    void Awake() override;
    void Start() override;
    // Wires the panel's controls and fills its texts (runs at Start).
    virtual void Init() {}
    virtual void ShowPanel() { PanelFadeIn(); }
    virtual void HidePanel(std::function<void()> callback);
    void PanelFadeIn();
    void PanelFadeOut();
    void ButtonsAnime();
    // Applies the channel's safe-area inset to the content frame.
    void ApplySafeSize(int s);
    // Opens a panel by its type name (registered as the static "BasePanel.Open"): for
    // panels nothing in the game opens and for play scripts. An unknown name logs.
    static void Open(std::string typeName);
};

class UIManager {
public:
    static UIManager& instance();
    static bool Exists();
    static void ResetStatics();

    Ref<Transform> canvasTrans;     // the pop-up canvas ("UI/Canvas"), above the scene's canvases
    Ref<Transform> hudCanvasTrans;  // the HUD canvas ("UI/HudCanvas"), below them
    std::map<std::string, Ref<BasePanel>> panelDic;

    // Opens the panel (or returns the open one unchanged: no animation, no Init).
    template <class T>
    T* ShowPanel() {
        return static_cast<T*>(ShowPanel(T::StaticType()));
    }
    template <class T>
    T* GetPanel() {
        return static_cast<T*>(GetPanel(T::StaticType().name));
    }
    template <class T>
    void HidePanel() {
        HidePanel(T::StaticType().name);
    }
    // By type name through the registry; an unknown name or a missing template logs
    // once and gives nullptr.
    BasePanel* ShowPanel(const TypeInfo& type);
    BasePanel* ShowPanel(const std::string& typeName);
    BasePanel* GetPanel(const std::string& typeName);
    void HidePanel(const std::string& typeName);

    ~UIManager();

private:
    UIManager();
    void CloseSceneBoundPanels(const std::string& scene);
    int sceneHook_ = -1;
    void EnsureCanvas();
    bool Warn(const std::string& key, const std::string& text);
    std::vector<std::string> warned_;
};

// Scales a button up on pointer enter/down and back on exit/up.
class ButtonAnime : public Behaviour {
    TW_TYPE(ButtonAnime, Behaviour)
public:
    float Rate = 1.15f;
    float btnTime = 0.25f;
    glm::vec3 BaseScale{1.0f};
    void Start() override;
    void OnPointerEnter(PointerEvent&) override { Grow(); }
    void OnPointerDown(PointerEvent&) override { Grow(); }
    void OnPointerExit(PointerEvent&) override { Shrink(); }
    void OnPointerUp(PointerEvent&) override { Shrink(); }

private:
    void Grow();
    void Shrink();
};

// Raises its three events when the pointer events reach it.
class GameButton : public Behaviour {
    TW_TYPE(GameButton, Behaviour)
public:
    std::vector<std::function<void()>> onPointerDown, onPointerUp, onPointerEnter;
    void OnPointerDown(PointerEvent&) override;
    void OnPointerUp(PointerEvent&) override;
    void OnPointerEnter(PointerEvent&) override;
};

// Fires "pressed_trigger" on the object's animator (now or after a delay).
class ButtonBounce : public Behaviour {
    TW_TYPE(ButtonBounce, Behaviour)
public:
    void PressButton();
    void PressButtonDelayed(float delay) { Invoke("PressButton", delay); }
};

// A notification badge that pulses for ever.
class RedIcon : public Behaviour {
    TW_TYPE(RedIcon, Behaviour)
public:
    void Start() override;
};

// Shows its button two seconds after it starts.
class okButtonSetActive : public Behaviour {
    TW_TYPE(okButtonSetActive, Behaviour)
public:
    Ref<GameObject> button;
    void Start() override { Invoke("ShowButton", 2.0f); }
    void ShowButton();
};

}  // namespace tw::game
