/*
 * Runs the gate scene: it hides the agreement view, fits the canvas to the screen and loads the
 * game. Start, the host's "jump" message, stored consent and the agree button all end in OpenGame,
 * where one flag in the shared gate state lets only the first of them load the scene. The host
 * reaches the gate through the static hook ClientIdeMessage::privacyView, which Awake sets and
 * OnDestroy clears.
 */
#include "game/services/privacy.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/services/channel_bridge.h"

namespace tw::game {

namespace {
struct GateState {
    bool gameOpened = false;
    Ref<Component> hookOwner;
};
GateState& Gate() {
    static GateState s;
    return s;
}
const bool kGateReset = [] {
    // Replacing the whole state also clears gameOpened; otherwise the gate could not load the game
    // again after a reset.
    World::AddResetHandler([] { Gate() = GateState{}; });
    return true;
}();
}  // namespace

TW_REGISTER(JPrivacyPolicy) {
    t.Field("view", &JPrivacyPolicy::view);
    t.Op("showPPScene", &JPrivacyPolicy::showPPScene);
    t.Op("showPP", &JPrivacyPolicy::showPP);
    t.Op("onExit", &JPrivacyPolicy::onExit);
    t.Op("onEnter", &JPrivacyPolicy::onEnter);
}

void JPrivacyPolicy::Awake() {
    // The hook is static and can outlive this component, so it captures a Ref and checks it on
    // each call.
    Ref<JPrivacyPolicy> self(this);
    Gate().hookOwner = Ref<Component>(this);
    ClientIdeMessage::privacyView = [self](const std::string& j) {
        // Tested before the Ref, since OpenGame is static and works even when the gate is gone.
        if (j == "jump") return OpenGame();
        if (JPrivacyPolicy* p = self.Get()) p->showPPScene();
    };
}

void JPrivacyPolicy::OnDestroy() {
    // If a newer gate has taken the hook over, destroying the older one must leave it in place.
    if (Gate().hookOwner.Get() != this) return;
    ClientIdeMessage::privacyView = nullptr;
    Gate().hookOwner.Reset();
}

void JPrivacyPolicy::Start() {
    if (GameObject* v = view.Get()) v->SetActive(false);
    FitCanvas();
    OpenGame();
}

void JPrivacyPolicy::FitCanvas() {
    GameObject* v = view.Get();
    auto* rt = v ? dynamic_cast<RectTransform*>(&v->GetTransform()) : nullptr;
    Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    if (!canvas) return;
    const bool landscape = Input::ScreenWidth() > Input::ScreenHeight();
    // A 1920x1080 screen gets 1024x576 matched by height; a square screen counts as portrait.
    canvas->SetReferenceResolution(landscape ? glm::vec2(1024, 576) : glm::vec2(576, 1024));
    if (auto* scaler = canvas->GetGameObject().GetComponent<CanvasScaler>()) {
        scaler->SetExpand(false);
        scaler->SetMatchWidthOrHeight(landscape ? 1.0f : 0.0f);  // the height in landscape, else the width
    }
}

void JPrivacyPolicy::showPPScene() {
    // Consent stored in an earlier run skips the view.
    if (Prefs::GetString(kConsentKey, "") == kAgreed) return OpenGame();
    if (GameObject* v = view.Get()) v->SetActive(true);
}

void JPrivacyPolicy::showPP() { ClientIdeSystem::Control(ClientIde::Yscl); }

void JPrivacyPolicy::onExit() { ClientIdeSystem::Control(ClientIde::Quit); }

void JPrivacyPolicy::onEnter() {
    Prefs::SetString(kConsentKey, kAgreed);
    Prefs::Save();  // a killed app keeps the consent
    OpenGame();
}

void JPrivacyPolicy::OpenGame() {
    if (Gate().gameOpened) {
        Log::Info("JPrivacyPolicy: the game is already opening");
        return;
    }
    // Set before the load, so a second request during it only logs.
    Gate().gameOpened = true;
    Log::Info("JPrivacyPolicy: opening the game");
    SceneManager::LoadScene(kGameBuildIndex);
}

bool JPrivacyPolicy::GameOpened() { return Gate().gameOpened; }

TW_REGISTER(JPPDetails) {
    t.Field("contetText", &JPPDetails::contetText);
    t.Field("View", &JPPDetails::View);
    t.Field("scrollView", &JPPDetails::scrollView);
    t.Op("show", &JPPDetails::show);
    t.Op("hide", &JPPDetails::hide);
}

void JPPDetails::show() {
    // The host may answer after the details view is destroyed; the Ref then turns the answer into
    // nothing.
    Ref<JPPDetails> self(this);
    ClientIdeSystem::ControlString(ClientIde::YsclVal, [self](const std::string& text) {
        if (JPPDetails* d = self.Get()) d->ShowText(text);
    });
}

void JPPDetails::ShowText(const std::string& text) {
    if (text != "-1")
        if (Text* t = contetText.Get()) t->SetText(text);
    if (GameObject* v = View.Get()) v->SetActive(true);
    if (ScrollRect* s = scrollView.Get()) s->SetNormalizedPosition({0.0f, 1.0f});
}

void JPPDetails::hide() {
    if (GameObject* v = View.Get()) v->SetActive(false);
}

}  // namespace tw::game
