// The language switch: Chinese for a Chinese device language, English otherwise,
// applied to every language-aware text and image after each scene load.
#pragma once
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/ui/graphic.h"
#include "game/state/language_choice.h"

namespace tw::game {

class LanguageManager : public Behaviour {
    TW_TYPE(LanguageManager, Behaviour)
public:
    static Language& mLanguage;                 // the current language, for the whole run (gLanguage)
    static bool isLoad;                         // a manager already exists
    Language initLanguage = Language::Chinese;  // kept for scene data; not read

    // The language the device's system language selects.
    static Language FromSystem();
    // Logs the language and applies it to every language component, inactive ones included.
    static void ChangLanguge();
    // Switches the language and applies it.
    static void SetLanguage(Language l);
    // The player's choice (Settings): switched, applied and stored under
    // LanguagePrefKey, so it holds over the device's language from the next start on.
    static void ChooseLanguage(Language l);
    static constexpr const char* LanguagePrefKey = "LanguageChoice";  // 0 English, 1 Chinese
    // The language of a start: the stored choice, else the device's.
    static Language StartLanguage();
    // Listeners run after every application of the language (texts the code writes).
    static int AddChangeListener(std::function<void()> listener);
    static void RemoveChangeListener(int id);
    // chinese when the current language is Chinese, else english.
    static const std::string& Pick(const std::string& chinese, const std::string& english);
    static void ResetStatics();

    void Awake() override;
    void OnDestroy() override;

private:
    bool owner_ = false;
    int hook_ = -1;
};

class LanguageTextComponent : public Behaviour {
    TW_TYPE(LanguageTextComponent, Behaviour)
public:
    Ref<Text> mText;
    std::string ChineseText;
    std::string EnglishText;
    void OnEnable() override;
    void ChangLanguage(Language l);
    // Old Chinese wordings replaced on enable by the entry at the same position.
    static const std::string TextArr[6];
    static const std::string TextArr2[6];
};

class LanguageImageComponent : public Behaviour {
    TW_TYPE(LanguageImageComponent, Behaviour)
public:
    Ref<Image> mImage;
    std::string ChineseSprite;
    std::string EnglishSprite;
    void ChangLanguage(Language l);
};

}  // namespace tw::game
