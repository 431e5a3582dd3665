// Localisation: translated texts of the game's terms, one JSON file "<code>.json" per
// language in the localisation folder (assets/localisation/en.json, zh.json).
//
// A file is an object of term → text: {"Hello": "Hello", "Bye": "Goodbye"}. Get(term)
// looks in the current language, then in English, and gives the term itself when
// neither has it (one warning per language and term).
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

namespace Localisation {

// Loads every "*.json" in the folder, replacing what was loaded before. A damaged file
// logs an error naming the file and the JSON error and is skipped; the other languages
// still load. A member that is not a text is logged and skipped. Returns true when every
// file loaded cleanly and at least one was found.
bool Load(const std::filesystem::path& folder);
// Loaded language codes, sorted ("en", "zh").
std::vector<std::string> Languages();

// The language Get reads ("en" until set). A code that was not loaded is kept (Get then
// falls back to English) and logs a warning.
void SetLanguage(std::string code);
// "zh" when Application::IsChineseLanguage(), else "en".
void SetLanguageFromSystem();
const std::string& Language();

// The text of a term, as described above.
std::string Get(std::string_view term);
// Whether the current language has the term.
bool Has(std::string_view term);

// Forgets everything loaded, language back to "en", warnings forgotten.
void Reset();

}  // namespace Localisation

}  // namespace tw
