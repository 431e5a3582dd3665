// JSON helpers over nlohmann::json for settings files, downloaded configuration and
// host messages: parsing that never throws, and typed member reads (enums by name)
// with defaults that remember the first wrong-typed member.
//
// Reading JSON into a registered record lives with the registry (engine/reflect/json_record.h).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tw {

struct JsonResult {
    bool ok = false;
    nlohmann::json value;  // null when !ok
    std::string error;     // "parse error at line 1, column 5: …" when !ok
};

// Parses text as one JSON value; never throws. A number beyond a double ("1e309")
// is an error at the line and column where it starts; values the message quotes
// are cut to a few hundred bytes.
JsonResult JsonParse(std::string_view text);

// Reads members of one JSON object. A missing key gives the default quietly; a present
// key of the wrong type (null included) gives the default and marks the reader failed,
// keeping the first error, which names the key path ("settings.window.width: expected
// an integer, found string"). Numbers: Int accepts integers (and whole floats such as 3.0)
// inside the 32-bit range; Double accepts any number, Float any number a float can hold.
// Enums are read by name (exact case) from a table the caller gives.
// Reading a value that is not an object fails at construction.
class JsonReader {
public:
    // `path` names the object in errors ("" for the root, else e.g. "settings").
    // The object must outlive the reader.
    explicit JsonReader(const nlohmann::json& object, std::string path = "");

    bool Has(std::string_view key) const;
    int Int(std::string_view key, int def);
    int64_t Int64(std::string_view key, int64_t def);
    float Float(std::string_view key, float def);
    double Double(std::string_view key, double def);
    bool Bool(std::string_view key, bool def);
    std::string String(std::string_view key, std::string def);
    nlohmann::json Array(std::string_view key, nlohmann::json def = nlohmann::json::array());
    nlohmann::json Object(std::string_view key, nlohmann::json def = nlohmann::json::object());
    // An enum written by name: {"mood": "Happy"} with names {{"Happy", Mood::Happy}, ...}.
    // A name not in the table, or a value that is not a text, gives def and fails.
    template <class E>
    E Enum(std::string_view key, E def, std::initializer_list<std::pair<std::string_view, E>> names) {
        std::vector<std::string_view> texts;
        for (const auto& n : names) texts.push_back(n.first);
        const int index = EnumIndex(key, texts);
        return index < 0 ? def : (names.begin() + index)->second;
    }
    // A reader of a member object sharing this reader's failure state, so a wrong type
    // inside it fails this reader too. A missing member reads as an empty object.
    JsonReader Child(std::string_view key);

    bool Failed() const { return !state_->error.empty(); }
    const std::string& Error() const { return state_->error; }  // first error, "" if none
    // The path of a member of this object ("settings.window").
    std::string PathOf(std::string_view key) const;

private:
    struct State {
        std::string error;
    };
    JsonReader(const nlohmann::json* object, std::string path, std::shared_ptr<State> state);
    // Index of the member's name in names; -1 when missing (quiet) or not one of them (fails).
    int EnumIndex(std::string_view key, const std::vector<std::string_view>& names);
    // The member, or nullptr when missing.
    const nlohmann::json* Find(std::string_view key) const;
    void Fail(std::string_view key, std::string_view expected, const nlohmann::json& found);

    const nlohmann::json* object_;  // nullptr reads as an empty object
    std::string path_;
    std::shared_ptr<State> state_;
};

// The JSON type name of a value as errors print it ("string", "number", "object"…).
std::string JsonTypeName(const nlohmann::json& value);

}  // namespace tw
