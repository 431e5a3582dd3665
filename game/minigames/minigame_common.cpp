/*
 * Helpers for sound, stored numbers, tag lookups and captions that answer a missing source, key or
 * object with silence, 0 or nullptr, so callers can go on. The caller's name in who serves only
 * the warning lines. The two button handlers log the press and ask for their scene in the same
 * call.
 */
#include "game/minigames/minigame_common.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/text_mesh.h"
#include "engine/services/analytics.h"
#include "game/state/language_choice.h"

namespace tw::game {

TW_REGISTER(LanguageTextMesh) {
    t.Field("ChineseText", &LanguageTextMesh::ChineseText);
    t.Field("EnglishText", &LanguageTextMesh::EnglishText);
}

TW_REGISTER(LoadTarvikMiniGame) { t.Op("OnClick", &LoadTarvikMiniGame::OnClick); }

TW_REGISTER(LoadPogrelButton) { t.Op("OnClick", &LoadPogrelButton::OnClick); }

void PlaySfx(AudioSource* source, const std::string& clip) {
    if (!source || clip.empty()) return;
    source->SetClip(clip);
    if (!source->IsPlaying()) source->Play();
}

// The type is looked up before the value, so GetInt is asked only about a key known to hold an
// int. Nothing is written back, so a mistyped value warns again at each read.
int ReadStoredInt(std::string_view key, const std::string& who) {
    PrefType type = Prefs::KeyType(key);
    if (type == PrefType::None) return 0;
    if (type != PrefType::Int) {
        Log::Warning(who + ": the stored " + std::string(key) + " is not a whole number; reading 0");
        return 0;
    }
    return Prefs::GetInt(key, 0);
}

GameObject* FindTagged(const std::string& tag, const std::string& who) {
    GameObject* g = GameObject::FindWithTag(tag);
    if (!g) Log::Warning(who + ": no object tagged \"" + tag + "\"");
    return g;
}

void ReportLevelEvent(const std::string& sceneName) { Analytics::CustomEvent("level", {{"name", sceneName}}); }

void LanguageTextMesh::OnEnable() {
    if (auto* text = GetComponent<TextMesh>()) text->SetText(PickLanguage(ChineseText, EnglishText));
}

void LoadTarvikMiniGame::OnClick() {
    Log::Info("LoadTarvikMiniGame OnClick");
    SceneManager::LoadScene("CatSwingMenu");
}

void LoadPogrelButton::OnClick() {
    Log::Info("LoadPogrelButton OnClick");
    SceneManager::LoadScene("DogJumpGame");
}

}  // namespace tw::game
