// The privacy gate, build index 0: it opens the game (build index 1) at once, and shows
// its agreement view only when the channel host asks for it; the details view shows the
// host's privacy text. Consent is stored and saved, and the game opens once however
// many ways ask for it.
#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/reflect/registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"

namespace tw::game {

class JPrivacyPolicy : public Behaviour {
    TW_TYPE(JPrivacyPolicy, Behaviour)
public:
    static constexpr const char* kConsentKey = "Agree to the privacy policy";
    static constexpr const char* kAgreed = "Agreed";
    static constexpr int kGameBuildIndex = 1;

    Ref<GameObject> view;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void showPPScene();
    void showPP();
    void onExit();
    void onEnter();
    // Loads build index 1 unless this run already asked for it.
    static void OpenGame();
    static bool GameOpened();

private:
    void FitCanvas();
};

class JPPDetails : public Behaviour {
    TW_TYPE(JPPDetails, Behaviour)
public:
    Ref<Text> contetText;
    Ref<GameObject> View;
    Ref<ScrollRect> scrollView;
    void show();
    void hide();
    // The host's answer: "-1" keeps the text; then the view shows from its top.
    void ShowText(const std::string& text);
};

}  // namespace tw::game
