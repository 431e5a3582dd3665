/*
 * Holds the run's current language and brings it to language-aware texts, images and registered
 * listeners. The value comes from the device at program start and on a reset, from the stored
 * choice when a manager takes ownership, and from the player through ChooseLanguage. SetLanguage
 * and the owner's scene-loaded hook both end in ChangLanguge, which does the applying; a text
 * component also applies the language itself when enabled. One manager owns the hook at a time,
 * and a second one that wakes destroys its own object.
 */
#include "game/panels/language.h"

#include <map>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/prefs/prefs.h"
#include "engine/services/application.h"

namespace tw::game {

TW_REGISTER_ENUM(Language, {{"English", 0}, {"Chinese", 1}});

namespace {
// Ordered by id, and ids only grow, so listeners run in the order they were added.
std::map<int, std::function<void()>>& ChangeListeners() {
    static std::map<int, std::function<void()>> m;
    return m;
}
// Not set back by ResetStatics: an id kept from before a reset cannot remove a listener added
// after it.
int& NextListener() {
    static int n = 1;
    return n;
}
}  // namespace

// A reference, so code that reads gLanguage directly sees each change made here.
Language& LanguageManager::mLanguage = gLanguage;

namespace {
// The device's language until a language manager wakes.
const bool kInitialLanguage = [] {
    gLanguage = LanguageManager::FromSystem();
    return true;
}();
}  // namespace
bool LanguageManager::isLoad = false;
const std::string LanguageTextComponent::TextArr[6] = {"对", "不", "加载", "戏", "附件", "范围"};
const std::string LanguageTextComponent::TextArr2[6] = {"确定", "取消", "加载中", "开始", "配件", "开始射击"};

TW_REGISTER(LanguageManager) {
    t.Field("initLanguage", &LanguageManager::initLanguage);
    t.Static("mLanguage", &LanguageManager::mLanguage);
    t.Static("isLoad", &LanguageManager::isLoad);
    t.StaticOp("ChangLanguge", &LanguageManager::ChangLanguge);
    t.StaticOp("SetLanguage", &LanguageManager::SetLanguage);
}
TW_REGISTER(LanguageTextComponent) {
    t.Field("mText", &LanguageTextComponent::mText);
    t.Field("ChineseText", &LanguageTextComponent::ChineseText);
    t.Field("EnglishText", &LanguageTextComponent::EnglishText);
    t.Op("ChangLanguage", &LanguageTextComponent::ChangLanguage);
}
TW_REGISTER(LanguageImageComponent) {
    t.Field("mImage", &LanguageImageComponent::mImage);
    t.Field("ChineseSprite", &LanguageImageComponent::ChineseSprite);
    t.Field("EnglishSprite", &LanguageImageComponent::EnglishSprite);
    t.Op("ChangLanguage", &LanguageImageComponent::ChangLanguage);
}

Language LanguageManager::FromSystem() {
    return Application::IsChineseLanguage() ? Language::Chinese : Language::English;
}

void LanguageManager::ChangLanguge() {
    // Literal + std::string: g++ 12 at -O2 warns falsely (-Warray-bounds) on std::string("...") + const char*.
    Log::Info("LanguageManager ChangLanguge: " + std::string(mLanguage == Language::Chinese ? "Chinese" : "English"));
    // Inactive images must be included: they have no OnEnable that would catch up later.
    for (auto* c : World::Get().FindAll<LanguageImageComponent>(true)) c->ChangLanguage(mLanguage);
    for (auto* c : World::Get().FindAll<LanguageTextComponent>(true)) c->ChangLanguage(mLanguage);
    const auto listeners = ChangeListeners();  // a listener may add or remove listeners
    // Runs over the copy but asks the live map. If listener 1 removes listener 2, then 2 is still
    // in the copy but is not called; one added meanwhile waits for the next application. A
    // listener may also remove itself, since the copy keeps its function alive while it runs.
    for (const auto& [id, fn] : listeners)
        if (ChangeListeners().count(id) && fn) fn();
}

// Stores nothing, so the next start does not see this switch; ChooseLanguage does that.
void LanguageManager::SetLanguage(Language l) {
    mLanguage = l;
    ChangLanguge();
}

int LanguageManager::AddChangeListener(std::function<void()> listener) {
    ChangeListeners()[NextListener()] = std::move(listener);
    // Returns the key just used, then moves on: the first listener gets 1, the next 2.
    return NextListener()++;
}

void LanguageManager::RemoveChangeListener(int id) { ChangeListeners().erase(id); }

void LanguageManager::ChooseLanguage(Language l) {
    Log::Info("LanguageManager ChooseLanguage: " + std::string(l == Language::Chinese ? "Chinese" : "English"));
    Prefs::SetInt(LanguagePrefKey, l == Language::Chinese ? 1 : 0);
    Prefs::Save();
    SetLanguage(l);
}

Language LanguageManager::StartLanguage() {
    switch (Prefs::GetInt(LanguagePrefKey, -1)) {
        case 0: return Language::English;
        case 1: return Language::Chinese;
        // -1 is the default passed above, so it means that no choice was stored.
        case -1: return FromSystem();
        default:
            Log::Warning("LanguageManager: stored language choice is neither 0 nor 1; the device's language");
            return FromSystem();
    }
}

const std::string& LanguageManager::Pick(const std::string& chinese, const std::string& english) {
    return PickLanguage(chinese, english);
}

namespace {
// The scene-loaded hook of the manager that owns the run. A reset (a restart) drops
// the objects without their OnDestroy, so the hook goes with the statics, not only
// with the manager: otherwise every restart would add one more.
int& OwnerHook() {
    static int hook = -1;
    return hook;
}
}  // namespace

void LanguageManager::ResetStatics() {
    mLanguage = FromSystem();
    isLoad = false;
    ChangeListeners().clear();
    if (OwnerHook() >= 0) SceneManager::RemoveSceneLoadedHook(OwnerHook());
    OwnerHook() = -1;
}

void LanguageManager::Awake() {
    // A duplicate leaves before owner_ is set, so its OnDestroy does not clear isLoad for the real
    // owner.
    if (isLoad) {
        tw::Destroy(&GetGameObject());
        return;
    }
    isLoad = true;
    owner_ = true;
    World::Get().DontDestroyOnLoad(&GetGameObject());
    mLanguage = StartLanguage();
    if (OwnerHook() >= 0) SceneManager::RemoveSceneLoadedHook(OwnerHook());
    hook_ = OwnerHook() = SceneManager::AddSceneLoadedHook([](const Scene&) { ChangLanguge(); });
}

void LanguageManager::OnDestroy() {
    // After a reset OwnerHook is -1 or a newer manager's hook, and then there is nothing of this
    // manager's left to remove.
    if (hook_ >= 0 && hook_ == OwnerHook()) {
        SceneManager::RemoveSceneLoadedHook(hook_);
        OwnerHook() = -1;
    }
    if (owner_) isLoad = false;
}

void LanguageTextComponent::OnEnable() {
    // Only a whole text matches: "戏" becomes "开始", a longer text with that character stays. No new
    // wording is itself an old one, so enabling again changes nothing.
    for (int i = 0; i < 6; ++i)
        if (ChineseText == TextArr[i]) {
            ChineseText = TextArr2[i];
            break;
        }
    ChangLanguage(LanguageManager::mLanguage);
}

void LanguageTextComponent::ChangLanguage(Language l) {
    if (!mText) mText = GetComponent<Text>();
    std::string text = l == Language::Chinese ? ChineseText : EnglishText;
    std::string out;
    // Turns a typed backslash and n, or a single *, into a line break: "a\nb*c" shows three lines.
    // An asterisk therefore cannot be displayed. Going byte by byte is fine for Chinese, as UTF-8
    // does not use these two values inside a longer character.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else if (text[i] == '*') {
            out += '\n';
        } else {
            out += text[i];
        }
    }
    if (Text* t = mText.Get()) t->SetText(out);
}

void LanguageImageComponent::ChangLanguage(Language l) {
    if (!mImage) mImage = GetComponent<Image>();
    if (Image* i = mImage.Get()) i->SetSprite(l == Language::Chinese ? ChineseSprite : EnglishSprite);
}

namespace {
// Registered at program start, so a world reset restores the statics even when no manager has
// woken.
const bool kReset = [] {
    World::AddResetHandler([] { LanguageManager::ResetStatics(); });
    return true;
}();
}  // namespace

}  // namespace tw::game
