/*
 * Reads JSON strictly, adding a line to the shared error list for each problem so that one load
 * can report many. Document parses the text and checks the root's keys; the caller then hands the
 * Json and a pointer string to the typed readers. Their results tell whether a value could be
 * read, while failed_ stays set after the first error.
 */
#include "engine/anim/anim_json.h"

#include <cmath>

#include "engine/assets/scene_file.h"

namespace tw::animjson {

void Reader::Error(const std::string& pointer, const std::string& message) {
    failed_ = true;
    errors_.push_back(file_ + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
}

// Escapes each character once: the key "a/b~c" below "/states" gives "/states/a~1b~0c".
std::string Reader::At(const std::string& pointer, const std::string& key) {
    // JSON pointer escaping: '~' and '/' inside a key.
    std::string k;
    for (char c : key) {
        if (c == '~')
            k += "~0";
        else if (c == '/')
            k += "~1";
        else
            k += c;
    }
    return pointer + "/" + k;
}

std::string Reader::At(const std::string& pointer, size_t index) { return pointer + "/" + std::to_string(index); }

bool Reader::Document(std::string_view text, Json& j, std::initializer_list<const char*> allowed) {
    std::string err;
    if (!SceneFile::ParseJson(text, j, err)) {
        Error("", err);
        return false;
    }
    // Unknown keys are reported by now but don't stop the read: only a root that is not an object
    // gives false here.
    return Object(j, "", allowed) || j.is_object();
}

bool Reader::Object(const Json& j, const std::string& pointer, std::initializer_list<const char*> allowed) {
    if (!j.is_object()) {
        Error(pointer, "expected an object");
        return false;
    }
    bool ok = true;
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* a : allowed) known = known || it.key() == a;
        if (!known) {
            Error(At(pointer, it.key()), "unknown key '" + it.key() + "'");
            ok = false;
        }
    }
    return ok;
}

bool Reader::Number(const Json& obj, const char* key, const std::string& pointer, float& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    // Tested on the double, before narrowing: a float ends near 3.4e38, so 1e39 is refused here
    // instead of overflowing in the conversion.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || std::fabs(it->get<double>()) > 3.0e38) {
        Error(At(pointer, key), "expected a number");
        return false;
    }
    out = it->get<float>();
    return true;
}

bool Reader::Bool(const Json& obj, const char* key, const std::string& pointer, bool& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_boolean()) {
        Error(At(pointer, key), "expected true or false");
        return false;
    }
    out = it->get<bool>();
    return true;
}

bool Reader::String(const Json& obj, const char* key, const std::string& pointer, std::string& out) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) {
        Error(At(pointer, key), "expected a string");
        return false;
    }
    out = it->get<std::string>();
    return true;
}

bool Reader::RequiredString(const Json& obj, const char* key, const std::string& pointer, std::string& out) {
    // A missing member is reported at the parent's pointer; String reports a wrong type at the
    // member's own.
    if (!obj.contains(key)) {
        Error(pointer, std::string("missing \"") + key + "\"");
        return false;
    }
    return String(obj, key, pointer, out);
}

bool Reader::Array(const Json& obj, const char* key, const std::string& pointer, const Json*& out) {
    out = nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_array()) {
        Error(At(pointer, key), "expected an array");
        return false;
    }
    // Points into obj itself, so it holds only while that Json lives unchanged.
    out = &*it;
    return true;
}

std::string StripSuffix(const std::string& path, const std::string& ext) {
    // The strict size test keeps a path that is nothing but the suffix: ".json" doesn't become
    // empty.
    if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        return path.substr(0, path.size() - ext.size());
    return path;
}

}  // namespace tw::animjson
