// The language of the whole run, for every subsystem that shows or logs a text in two
// variants. The language switch (LanguageManager::mLanguage, in the panel front end)
// decides it; everything below the front end reads it here.
#pragma once
#include <string>

namespace tw::game {

enum class Language { English = 0, Chinese = 1 };

// The current language; constant-initialised so the switch's static reference to it is
// valid before dynamic initialisation.
extern constinit Language gLanguage;

inline bool ChineseLanguage() { return gLanguage == Language::Chinese; }
// chinese when the current language is Chinese, else english.
inline const std::string& PickLanguage(const std::string& chinese, const std::string& english) {
    return ChineseLanguage() ? chinese : english;
}

}  // namespace tw::game
