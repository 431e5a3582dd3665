/*
 * Opens, animates and closes the game's panels, and holds a few small button and badge behaviours.
 * UIManager turns a type name into a template, instantiates it on one of two persistent canvases
 * and records it in panelDic; the panel then fades itself in. On closing, the fade-out plays
 * first, and its completion runs the stored callback that destroys the object and drops the
 * registry entry. Scene-bound panels skip that animation and are destroyed straight from
 * CloseSceneBoundPanels. Code that knows just the PanelOpener interface reaches the manager
 * through the opener installed during static initialisation.
 */
#include "game/panels/ui_manager.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/assets/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui_tweens.h"
#include "game/services/channel_bridge.h"
#include "game/state/panel_opener.h"

namespace tw::game {

// ---------------------------------------------------------------- BasePanel
TW_REGISTER(BasePanel) {
    t.Field("OpenButtnAnime", &BasePanel::OpenButtnAnime);
    t.Field("fadeTime", &BasePanel::fadeTime);
    t.Field("rectTransform", &BasePanel::rectTransform);
    t.Field("formTransForm", &BasePanel::formTransForm);
    t.Field("IsPortrait", &BasePanel::IsPortrait);
    t.Field("closeWithScene", &BasePanel::closeWithScene);
    t.Field("underScene", &BasePanel::underScene);
    // State marks what running code writes: the manager sets openedInScene, ApplySafeSize sets
    // hight or width.
    t.State("openedInScene", &BasePanel::openedInScene);
    t.Field("buttons", &BasePanel::buttons);
    t.State("hight", &BasePanel::hight);
    t.State("width", &BasePanel::width);
    t.Op("ShowPanel", &BasePanel::ShowPanel);
    t.Op("PanelFadeIn", &BasePanel::PanelFadeIn);
    t.Op("PanelFadeOut", &BasePanel::PanelFadeOut);
    t.Op("ButtonsAnime", &BasePanel::ButtonsAnime);
    t.StaticOp("Open", &BasePanel::Open);
}

void BasePanel::Open(std::string typeName) { UIManager::instance().ShowPanel(typeName); }

namespace {
// Sets a rectangle's edges relative to its anchors (offsetMin: lower-left, offsetMax: upper-right).
void SetOffsets(RectTransform& rt, glm::vec2 offsetMin, glm::vec2 offsetMax) {
    // The size is relative to the anchor rectangle, so it may be negative. Offsets (40, 0) and
    // (-40, 0) with pivot x 0.5 give size x -80 and position x 40 - 80 * 0.5 = 0: centred, 40
    // narrower on each side.
    glm::vec2 size = offsetMax - offsetMin;
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(offsetMin + size * rt.Pivot());
}

CanvasGroup* GroupOn(GameObject& g) {
    if (auto* c = g.GetComponent<CanvasGroup>()) return c;
    return g.AddComponent<CanvasGroup>();
}
}  // namespace

// Finds or adds the two groups the fades work on; a panel without children keeps canvasGroup as it
// was set. The frame falls back to the panel's own transform, and stays null if that is no
// RectTransform, which is why the later methods test it.
void BasePanel::Awake() {
    panelCanvasGroup = GroupOn(GetGameObject());
    if (!GetGameObject().Children().empty()) canvasGroup = GroupOn(*GetGameObject().Children().front());
    if (!formTransForm) formTransForm = dynamic_cast<RectTransform*>(&GetTransform());
    // The channel callback may run after the panel is gone, so it holds a Ref and checks it
    // instead of using this.
    Ref<BasePanel> self(this);
    ClientIdeSystem::ControlChannel(
        ClientIde::ChannelInfo,
        [self](const ChannelObj& c) {
            if (BasePanel* p = self.Get()) p->ApplySafeSize(c.safeSize);
        },
        Ref<Object>(this));
}

void BasePanel::ApplySafeSize(int s) {
    RectTransform* f = formTransForm.Get();
    // The inset is of a frame that stretches over the panel; a frame of its own size
    // (a dialog box in the middle) would lose that size, and needs no inset.
    if (f && f->AnchorMin() == f->AnchorMax()) f = nullptr;
    if (IsPortrait) {
        hight = s;
        if (f) SetOffsets(*f, {0.0f, 0.0f}, {0.0f, float(s)});
    } else {
        width = s;
        if (f) SetOffsets(*f, {float(s), 0.0f}, {float(-s), 0.0f});
    }
}

void BasePanel::Start() {
    // Init comes first so that buttons an override puts in the list still take part in the
    // entrance.
    Init();
    ButtonsAnime();
}

void BasePanel::PanelFadeIn() {
    GetGameObject().SetActive(true);
    if (CanvasGroup* g = panelCanvasGroup.Get()) g->SetBlocksRaycasts(true);
    if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(0);
    if (CanvasGroup* g = panelCanvasGroup.Get()) g->SetAlpha(0);
    RectTransform* f = formTransForm.Get();
    if (f) {
        // PanelFadeOut slides the frame to y -1100; a panel shown again has to start from the
        // centre.
        f->SetLocalPosition({0, 0, 0});
        // Three independent pops and a sequence of the same: a short bounce to full size.
        Tween::Scale(*f, glm::vec3(1.5f), 0.2f).SetUnscaled();
        Tween::Scale(*f, glm::vec3(0.8f), 0.15f).SetUnscaled();
        Tween::Scale(*f, glm::vec3(1.0f), 0.1f).SetUnscaled();
    }
    if (CanvasGroup* g = canvasGroup.Get()) UiTween::GroupAlphaTo(*g, 1, 0.3f).SetUnscaled();
    if (CanvasGroup* g = panelCanvasGroup.Get()) UiTween::GroupAlphaTo(*g, 1, 0.3f).SetUnscaled();
    if (f) {
        // The steps add up to 0.1 + 0.12 + 0.1 = 0.32 s, longer than the single pops above (0.2 s
        // at most), so the last step to full size ends after them.
        Sequence::Create(f)
            .Append(Tween::Scale(*f, glm::vec3(1.5f), 0.1f))
            .Append(Tween::Scale(*f, glm::vec3(0.8f), 0.12f))
            .Append(Tween::Scale(*f, glm::vec3(1.0f), 0.1f))
            .SetUnscaled();
    }
}

void BasePanel::HidePanel(std::function<void()> callback) {
    // The callback can be stored after the fade has started because the completion handler reads
    // hideCellBack when it fires, about half a second later, and not when it is set up.
    PanelFadeOut();
    hideCellBack = std::move(callback);
}

void BasePanel::PanelFadeOut() {
    // A panel on its way out takes no more taps: they reach what it uncovers.
    if (CanvasGroup* g = panelCanvasGroup.Get()) g->SetBlocksRaycasts(false);
    if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(1);
    RectTransform* f = formTransForm.Get();
    if (f) {
        f->SetLocalPosition({0, 0, 0});
        Tween::MoveLocalY(*f, -1100, 0.5f).SetEase(Ease::OutQuint).SetUnscaled();
        // Back to full size first, so the shrink starts from 1 even when the panel closes in the
        // middle of its opening bounce.
        f->SetLocalScale(glm::vec3(1.0f));
        Tween::Scale(*f, glm::vec3(0.0f), 0.3f).SetUnscaled();
    }
    Ref<BasePanel> self(this);
    Sequence seq = Sequence::Create(this);
    if (CanvasGroup* g = canvasGroup.Get()) seq.Append(UiTween::GroupAlphaTo(*g, 0, 0.5f));
    if (CanvasGroup* g = panelCanvasGroup.Get()) seq.Join(UiTween::GroupAlphaTo(*g, 0, 0.5f));
    // With neither group present the sequence would be empty; the pause keeps the completion as
    // late as the frame's 0.5 s slide.
    if (seq.Length() <= 0) seq.Interval(0.5f);
    seq.SetUnscaled().OnComplete([self] {
        BasePanel* p = self.Get();
        if (!p) return;
        p->GetGameObject().SetActive(false);
        if (p->hideCellBack) {
            // Called through a local copy, so the running function survives if the callback
            // replaces or clears hideCellBack.
            auto fn = p->hideCellBack;
            fn();
        }
    });
}

void BasePanel::ButtonsAnime() {
    if (buttons.empty() || !OpenButtnAnime) return;
    // Every button is set to zero before the first tween starts; dead references are skipped in
    // both loops.
    for (auto& b : buttons)
        if (GameObject* g = b.Get()) g->GetTransform().SetLocalScale(glm::vec3(0.0f));
    for (auto& b : buttons) {
        GameObject* g = b.Get();
        if (!g) continue;
        Ref<GameObject> ref(g);
        Tween::Scale(g->GetTransform(), glm::vec3(1.0f), fadeTime)
            .SetEase(Ease::OutBounce)
            .SetUnscaled()
            .OnComplete([ref] {
                // Added after the entrance has finished because ButtonAnime::Start records the
                // current scale as its base. Added earlier, it would take a scale near zero as the
                // button's normal size.
                if (GameObject* o = ref.Get())
                    if (!o->GetComponent<ButtonAnime>()) o->AddComponent<ButtonAnime>();
            });
    }
}

// ---------------------------------------------------------------- UIManager
namespace {
UIManager*& Slot() {
    static UIManager* m = nullptr;
    return m;
}
}  // namespace

UIManager& UIManager::instance() {
    if (!Slot()) Slot() = new UIManager();
    // Checked on each access, so a canvas that has been destroyed is replaced before anyone
    // parents a panel to it.
    Slot()->EnsureCanvas();
    return *Slot();
}

bool UIManager::Exists() { return Slot() != nullptr; }

void UIManager::ResetStatics() {
    // The destructor unhooks the scene callback, which captures this. Clearing the slot lets the
    // next instance() call build a fresh manager.
    delete Slot();
    Slot() = nullptr;
}

UIManager::UIManager() {
    sceneHook_ = SceneManager::AddSceneLoadedHook([this](const Scene& s) { CloseSceneBoundPanels(s.Name()); });
}

UIManager::~UIManager() {
    if (sceneHook_ >= 0) SceneManager::RemoveSceneLoadedHook(sceneHook_);
}

void UIManager::CloseSceneBoundPanels(const std::string& scene) {
    for (auto it = panelDic.begin(); it != panelDic.end();) {
        BasePanel* p = it->second.Get();
        // Entries whose panel is already dead are left here; GetPanel drops them when they are
        // next asked for.
        if (p && p->closeWithScene && p->openedInScene != scene) {
            Log::Info("UIManager: " + it->first + " closes with its scene");
            tw::Destroy(&p->GetGameObject());
            it = panelDic.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
// A persistent canvas from its template, or an empty object when the template is missing.
GameObject* MakePersistentCanvas(const std::string& path, const std::function<void()>& warn) {
    const GameObject* tmpl = Resources::LoadTemplate(path);
    GameObject* canvas = tmpl ? World::Get().Instantiate(*tmpl) : nullptr;
    if (!canvas) {
        warn();
        // Named after the last part of the path: "UI/Canvas" gives "Canvas". Without a slash,
        // rfind returns npos, npos + 1 wraps to 0 and the whole path is used.
        canvas = GameObject::Create(path.substr(path.rfind('/') + 1));
    }
    World::Get().DontDestroyOnLoad(canvas);
    return canvas;
}
}  // namespace

void UIManager::EnsureCanvas() {
    if (!canvasTrans.IsAlive())
        canvasTrans = &MakePersistentCanvas("UI/Canvas", [this] {
                           Warn("UI/Canvas", "UIManager: no template UI/Canvas; panels go on an empty object");
                       })->GetTransform();
    if (!hudCanvasTrans.IsAlive())
        hudCanvasTrans = &MakePersistentCanvas("UI/HudCanvas", [this] {
                              Warn("UI/HudCanvas",
                                   "UIManager: no template UI/HudCanvas; HUD panels go on an empty object");
                          })->GetTransform();
}

bool UIManager::Warn(const std::string& key, const std::string& text) {
    // Each key is logged once per manager; the result tells whether this call was the one that
    // logged. The prefixes "type:", "tmpl:" and "comp:" keep different problems with the same
    // panel name apart.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return false;
    warned_.push_back(key);
    Log::Error(text);
    return true;
}

BasePanel* UIManager::GetPanel(const std::string& typeName) {
    auto it = panelDic.find(typeName);
    if (it == panelDic.end()) return nullptr;
    if (!it->second.IsAlive()) {
        panelDic.erase(it);
        return nullptr;
    }
    return it->second.Get();
}

BasePanel* UIManager::ShowPanel(const std::string& typeName) {
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type || !type->IsA(BasePanel::StaticType())) {
        const std::string key = "type:" + typeName;
        const std::string text = "UIManager ShowPanel: " + typeName + " is not a panel type";
        // No such type at all is a panel this build does not have yet (its feature comes
        // later; the menu asks for some at every start): a warning, nothing opens.
        if (type)
            Warn(key, text);
        else if (std::find(warned_.begin(), warned_.end(), key) == warned_.end())
            warned_.push_back(key), Log::Warning(text);
        return nullptr;
    }
    return ShowPanel(*type);
}

BasePanel* UIManager::ShowPanel(const TypeInfo& type) {
    const std::string& name = type.name;
    // A place's panel left over from the scene before (a place loading the next one)
    // is not this place's: it goes and a fresh one opens.
    CloseSceneBoundPanels(SceneManager::ActiveSceneName());
    if (BasePanel* open = GetPanel(name)) return open;
    const GameObject* tmpl = Resources::LoadTemplate("UI/" + name);
    if (!tmpl) {
        Warn("tmpl:" + name, "UIManager ShowPanel: no template UI/" + name);
        return nullptr;
    }
    // underScene is read from the template because the parent canvas must be known before the copy
    // is made.
    const auto* proto = dynamic_cast<const BasePanel*>(tmpl->GetComponent(type));
    Transform* layer = proto && proto->underScene ? hudCanvasTrans.Get() : canvasTrans.Get();
    GameObject* copy = World::Get().Instantiate(*tmpl, layer, false);
    auto* panel = copy ? dynamic_cast<BasePanel*>(copy->GetComponent(type)) : nullptr;
    if (!panel) {
        Warn("comp:" + name, "UIManager ShowPanel: template UI/" + name + " has no " + name);
        if (copy) tw::Destroy(copy);
        return nullptr;
    }
    // Registered and stamped with its scene before ShowPanel runs, so an override that looks
    // itself up through the manager finds the panel.
    panelDic[name] = panel;
    panel->openedInScene = SceneManager::ActiveSceneName();
    panel->ShowPanel();
    return panel;
}

void UIManager::HidePanel(const std::string& typeName) {
    BasePanel* p = GetPanel(typeName);
    if (!p) return;
    Ref<BasePanel> ref(p);
    // Runs when the fade-out completes. The entry is erased only if it still refers to this same
    // panel, so one opened under the same name in the meantime keeps its place.
    p->HidePanel([this, typeName, ref] {
        Log::Info("删除面板");
        if (BasePanel* q = ref.Get()) tw::Destroy(&q->GetGameObject());
        auto it = panelDic.find(typeName);
        if (it != panelDic.end() && it->second == ref) panelDic.erase(it);
    });
}

// ---------------------------------------------------------------- buttons
TW_REGISTER(ButtonAnime) {
    t.Field("Rate", &ButtonAnime::Rate);
    t.Field("btnTime", &ButtonAnime::btnTime);
    t.Field("BaseScale", &ButtonAnime::BaseScale);
}
void ButtonAnime::Start() { BaseScale = GetTransform().LocalScale(); }
void ButtonAnime::Grow() {
    // Scales from BaseScale and not from the current scale, so pointer enter followed by pointer
    // down stays at 1.15 times the base instead of growing to 1.15 * 1.15 = 1.3225.
    Tween::Scale(GetTransform(), BaseScale * Rate, btnTime).SetEase(Ease::OutBounce).SetUnscaled();
}
void ButtonAnime::Shrink() { Tween::Scale(GetTransform(), BaseScale, btnTime).SetEase(Ease::OutBounce).SetUnscaled(); }

TW_REGISTER(GameButton) {}
void GameButton::OnPointerDown(PointerEvent&) {
    // Handlers run in the order they were added. Empty ones are skipped, since calling an empty
    // std::function throws. A handler must not change this list while it is being walked.
    for (auto& f : onPointerDown)
        if (f) f();
}
void GameButton::OnPointerUp(PointerEvent&) {
    for (auto& f : onPointerUp)
        if (f) f();
}
void GameButton::OnPointerEnter(PointerEvent&) {
    for (auto& f : onPointerEnter)
        if (f) f();
}

TW_REGISTER(ButtonBounce) {
    // PressButtonDelayed passes "PressButton" to Invoke as a string, so method, entry and string
    // must be renamed together.
    t.Op("PressButton", &ButtonBounce::PressButton);
    t.Op("PressButtonDelayed", &ButtonBounce::PressButtonDelayed);
}
void ButtonBounce::PressButton() {
    if (auto* a = GetComponent<Animator>()) a->SetTrigger("pressed_trigger");
}

TW_REGISTER(RedIcon) {}
void RedIcon::Start() {
    Transform& t = GetTransform();
    // One pass takes 4 s, 2 s up to 1.2 and 2 s back to 1.0, and -1 repeats it without end. Unlike
    // the panel tweens, it does not ask for unscaled time.
    Sequence::Create(this)
        .Append(Tween::Scale(t, glm::vec3(1.2f), 2.0f))
        .Append(Tween::Scale(t, glm::vec3(1.0f), 2.0f))
        .SetLoops(-1, LoopType::PingPong);
}

TW_REGISTER(okButtonSetActive) {
    t.Field("button", &okButtonSetActive::button);
    // Start in the header invokes this by the string "ShowButton"; keep the two names equal.
    t.Op("ShowButton", &okButtonSetActive::ShowButton);
}
void okButtonSetActive::ShowButton() {
    if (GameObject* g = button.Get()) g->SetActive(true);
}

namespace {
// The panel front end offered to the level controller and the modes below it.
class ManagerOpener : public PanelOpener {
public:
    void Show(const std::string& typeName) override { UIManager::instance().ShowPanel(typeName); }
    Component* FindOpen(const std::string& typeName) override {
        // Asks Exists first, so a mere query does not create the manager and its canvases.
        return UIManager::Exists() ? UIManager::instance().GetPanel(typeName) : nullptr;
    }
};

// The constant exists for the side effects of its initialiser, which runs during static
// initialisation. The opener is a function-local static, so the pointer handed over outlives the
// lambda.
const bool kReset = [] {
    static ManagerOpener opener;
    PanelOpener::Set(&opener);
    World::AddResetHandler([] { UIManager::ResetStatics(); });
    return true;
}();
}  // namespace

}  // namespace tw::game
