/*
 * Parses JSON text without letting parser exceptions out, and reads typed members of an object
 * with defaults. Each JsonReader getter looks its key up with Find, returns the default if it is
 * missing, and calls Fail before returning the default if the type is wrong. The error text lives
 * in a State shared between a reader and its children, so one check on the root after all reads
 * covers the whole tree. Only the first error is kept, so the order of the reads decides which one
 * is reported.
 */
#include "engine/services/json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/json_text.h"

namespace tw {
namespace {

// nlohmann prefixes its messages with "[json.exception.parse_error.101] ".
std::string CleanMessage(const char* what) {
    std::string s = what;
    if (!s.empty() && s[0] == '[') {
        size_t end = s.find("] ");
        if (end != std::string::npos) s.erase(0, end + 2);
    }
    return s;
}

// Values echoed in messages are cut to this many bytes (at a character boundary):
// a 50 MB text in a downloaded file must not become a 50 MB log line.
constexpr size_t kEchoBytes = 200;

std::string Cut(std::string_view text, size_t max = kEchoBytes) {
    if (text.size() <= max) return std::string(text);
    // text[end] is the first byte left out. If it is a continuation byte the cut would split a
    // character, so end moves back to that character's first byte and drops it whole.
    size_t end = max;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// "parse error at line L, column C: the number 1e309 is too large ..." for the
// number the parser could not hold, at the place where it starts.
std::string OutOfRangeMessage(std::string_view text) {
    std::string token;
    // The position comes from going through the text again, which happens only after a parse has
    // failed.
    const size_t at = json_text::OutOfRangeNumberStart(text, false, token);
    return "parse error at " + json_text::LineColumn(text, at) + ": the number " + Cut(token) +
           " is too large (a number must lie within about ±1.8e308)";
}

// An integer, or a float with no fraction, inside [lo, hi].
bool WholeNumber(const nlohmann::json& v, int64_t lo, int64_t hi, int64_t& out) {
    // Unsigned must be tested first, because is_number_integer is true for unsigned values too and
    // one above the int64_t maximum would wrap. The cast of hi relies on hi not being negative.
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int64_t>(u);
    } else if (v.is_number_integer()) {
        out = v.get<int64_t>();
    } else if (v.is_number_float()) {
        // A float such as 3.0 passes as 3, and 3.5 fails. The upper bound excludes 2^63 itself,
        // which is one more than int64_t can hold.
        double d = v.get<double>();
        // ±2^63 bounds keep the cast defined.
        if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return false;
        out = static_cast<int64_t>(d);
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

}  // namespace

std::string JsonTypeName(const nlohmann::json& value) { return value.type_name(); }

JsonResult JsonParse(std::string_view text) {
    JsonResult r;
    // The out_of_range handler has to stand before the one for nlohmann's base exception, which
    // would otherwise catch it and lose the line and column message.
    try {
        r.value = nlohmann::json::parse(text.begin(), text.end());
        r.ok = true;
    } catch (const nlohmann::json::out_of_range& e) {
        r.value = nullptr;
        r.error = OutOfRangeMessage(text);
    } catch (const nlohmann::json::exception& e) {
        r.value = nullptr;
        r.error = Cut(CleanMessage(e.what()), 2 * kEchoBytes);
    } catch (const std::exception& e) {
        r.value = nullptr;
        r.error = e.what();
    }
    return r;
}

JsonReader::JsonReader(const nlohmann::json& object, std::string path)
    : object_(&object), path_(std::move(path)), state_(std::make_shared<State>()) {
    if (!object.is_object()) {
        state_->error = (path_.empty() ? std::string("(root)") : path_) + ": expected an object, found " +
                        JsonTypeName(object);
        // With no object every Find gives nullptr, so later reads return their defaults and the
        // error set here stays.
        object_ = nullptr;
    }
}

JsonReader::JsonReader(const nlohmann::json* object, std::string path, std::shared_ptr<State> state)
    : object_(object), path_(std::move(path)), state_(std::move(state)) {}

std::string JsonReader::PathOf(std::string_view key) const {
    return path_.empty() ? std::string(key) : path_ + "." + std::string(key);
}

const nlohmann::json* JsonReader::Find(std::string_view key) const {
    if (object_ == nullptr) return nullptr;
    auto it = object_->find(key);
    return it == object_->end() ? nullptr : &*it;
}

bool JsonReader::Has(std::string_view key) const { return Find(key) != nullptr; }

void JsonReader::Fail(std::string_view key, std::string_view expected, const nlohmann::json& found) {
    // The first error wins. A number is shown with its value, since its type alone would not
    // explain a range or fraction fault: "width: expected a 32-bit integer, found number 3.5".
    if (!state_->error.empty()) return;
    state_->error = PathOf(key) + ": expected " + std::string(expected) + ", found " +
                    (found.is_number() ? std::string("number ") + found.dump() : JsonTypeName(found));
}

int JsonReader::Int(std::string_view key, int def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    int64_t n = 0;
    if (!WholeNumber(*v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n)) {
        Fail(key, "a 32-bit integer", *v);
        return def;
    }
    return static_cast<int>(n);
}

int64_t JsonReader::Int64(std::string_view key, int64_t def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    int64_t n = 0;
    if (!WholeNumber(*v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), n)) {
        Fail(key, "an integer", *v);
        return def;
    }
    return n;
}

double JsonReader::Double(std::string_view key, double def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    if (!v->is_number()) {
        Fail(key, "a number", *v);
        return def;
    }
    // Integers are accepted too; one beyond 2^53 may be rounded to the nearest double without
    // failing.
    return v->get<double>();
}

float JsonReader::Float(std::string_view key, float def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    // 1e39 would turn into infinity; a setting that large is a mistake, not a value.
    if (!v->is_number() || std::fabs(v->get<double>()) > std::numeric_limits<float>::max()) {
        Fail(key, "a number in the float range", *v);
        return def;
    }
    return static_cast<float>(v->get<double>());
}

int JsonReader::EnumIndex(std::string_view key, const std::vector<std::string_view>& names) {
    const auto* v = Find(key);
    if (v == nullptr) return -1;
    if (v->is_string()) {
        const std::string& text = v->get_ref<const std::string&>();
        // The index follows the order of names, which Enum relies on to pick the value from its
        // own table. If a name is listed twice, the first entry counts.
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == text) return static_cast<int>(i);
    }
    std::string expected = "one of";
    for (size_t i = 0; i < names.size(); ++i) expected += (i ? ", " : " ") + std::string(names[i]);
    // Keeps the first-error rule of Fail. The message is built here because Fail would give only
    // the type of a text, while a misspelt name should be quoted: "mood: expected one of Happy,
    // Sad, found "Hapy"".
    if (!state_->error.empty()) return -1;
    state_->error = PathOf(key) + ": expected " + expected + ", found " +
                    (v->is_string() ? "\"" + Cut(v->get_ref<const std::string&>()) + "\"" : JsonTypeName(*v));
    return -1;
}

bool JsonReader::Bool(std::string_view key, bool def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    if (!v->is_boolean()) {
        Fail(key, "a boolean", *v);
        return def;
    }
    return v->get<bool>();
}

std::string JsonReader::String(std::string_view key, std::string def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    if (!v->is_string()) {
        Fail(key, "a string", *v);
        return def;
    }
    return v->get<std::string>();
}

nlohmann::json JsonReader::Array(std::string_view key, nlohmann::json def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    if (!v->is_array()) {
        Fail(key, "an array", *v);
        return def;
    }
    // Returns a copy that does not depend on the object being read. The types of the elements are
    // not checked.
    return *v;
}

nlohmann::json JsonReader::Object(std::string_view key, nlohmann::json def) {
    const auto* v = Find(key);
    if (v == nullptr) return def;
    if (!v->is_object()) {
        Fail(key, "an object", *v);
        return def;
    }
    return *v;
}

JsonReader JsonReader::Child(std::string_view key) {
    const auto* v = Find(key);
    if (v != nullptr && !v->is_object()) {
        Fail(key, "an object", *v);
        // After recording the error, a wrong-typed member is treated like a missing one: the child
        // has no object and gives defaults. It still gets the full path and the shared state.
        v = nullptr;
    }
    return JsonReader(v, PathOf(key), state_);
}

}  // namespace tw
