/*
 * Turns booleans and string arrays into values the preference store can hold, and seeds the store
 * on a first run. A string array is checked for length, encoded and stored as one text; reading it
 * back decodes that text and yields an empty list on damage. The store holds all the state, so
 * calls here share nothing else.
 */
#include "game/state/saved_state.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/services/format.h"

namespace tw::game::SavedState {

namespace {
constexpr unsigned char kStringArrayTag = 3;
constexpr size_t kMaxElementUnits = 255;

std::string K(std::string_view key) { return std::string(key); }
}  // namespace

bool GetBool(std::string_view key, bool def) { return Prefs::GetInt(key, def ? 1 : 0) == 1; }

bool SetBool(std::string_view key, bool value) {
    Prefs::SetInt(key, value ? 1 : 0);
    return true;
}

std::string EncodeStringArray(const std::vector<std::string>& values) {
    std::string header(1, char(kStringArrayTag));
    std::string body;
    for (const auto& v : values) {
        // The length must fit one byte, since 256 would wrap to 0; SetStringArray checks this
        // before encoding.
        header.push_back(char(static_cast<unsigned char>(Utf16Length(v))));
        body += v;
    }
    return Base64Encode(header) + "|" + body;
}

bool DecodeStringArray(std::string_view text, std::string_view key, std::vector<std::string>& out) {
    out.clear();
    auto corrupt = [&] {
        Log::Error("Corrupt preference file for " + K(key));
        out.clear();
        return false;
    };
    // Base64 has no bar, so the first one ends the header and elements may contain bars
    // themselves.
    size_t bar = text.find('|');
    // Even a one-byte header takes four Base64 characters, so the bar cannot come before index 4.
    if (bar == std::string_view::npos || bar <= 3) return corrupt();
    std::string header;
    if (!Base64Decode(text.substr(0, bar), header) || header.empty()) return corrupt();
    if (static_cast<unsigned char>(header[0]) != kStringArrayTag) {
        Log::Error(K(key) + " is not a string array");
        return false;
    }
    std::string_view rest = text.substr(bar + 1);
    size_t offset = 0;  // in UTF-16 code units
    const size_t total = Utf16Length(rest);
    // Lengths 9 and 11 cut units 0 to 8, then 9 to 19, from a body of 20.
    for (size_t i = 1; i < header.size(); ++i) {
        size_t len = static_cast<unsigned char>(header[i]);
        if (offset + len > total) return corrupt();
        std::string piece = Utf16Substring(rest, offset, len);
        // A piece that would cut a character in two comes back shorter.
        if (Utf16Length(piece) != len) return corrupt();
        out.push_back(std::move(piece));
        offset += len;
    }
    return true;
}

std::vector<std::string> GetStringArray(std::string_view key) {
    std::vector<std::string> out;
    if (!Prefs::HasKey(key)) return out;
    // The result can be ignored because a failed decode leaves the list empty.
    DecodeStringArray(Prefs::GetString(key, ""), key, out);
    return out;
}

bool SetStringArray(std::string_view key, const std::vector<std::string>& values) {
    // Every element is checked before the write, so a refusal keeps the old stored value.
    for (const auto& v : values)
        if (Utf16Length(v) > kMaxElementUnits) {
            Log::Error("Strings cannot be longer than 255 characters when setting " + K(key));
            return false;
        }
    Prefs::SetString(key, EncodeStringArray(values));
    return true;
}

bool WriteFirstRunDefaults() {
    if (Prefs::GetInt(Keys::FirstTimePlay, 0) == 1) return false;
    Prefs::SetInt(std::string(Keys::RunItemSkin) + "0", 2);
    Prefs::SetInt(Keys::RunCurrentSkinNum, 0);
    Prefs::SetInt(std::string(Keys::RunItemWear) + "0", 2);
    Prefs::SetInt(Keys::RunCurrentWearNum, 0);
    Prefs::SetInt(std::string(Keys::RunItemWear) + "6", 1);
    // Written last, so a run interrupted earlier does not count as done and the defaults are
    // written again.
    Prefs::SetInt(Keys::FirstTimePlay, 1);
    return true;
}

}  // namespace tw::game::SavedState
