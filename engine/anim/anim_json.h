// Strict reading of the animation module's JSON assets (clips, controllers): every
// problem becomes one "<file>: <json pointer>: <message>" line, and readers go on
// after an error so a designer sees all of them at once. Internal to engine/anim.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reflect/registry.h"

namespace tw::animjson {

class Reader {
public:
    Reader(std::string file, std::vector<std::string>& errors) : file_(std::move(file)), errors_(errors) {}

    void Error(const std::string& pointer, const std::string& message);
    bool Failed() const { return failed_; }

    // Reads a whole file's text into `j`: false (reported) when it is not JSON or not an
    // object; top-level keys not in `allowed` are reported and reading goes on.
    bool Document(std::string_view text, Json& j, std::initializer_list<const char*> allowed);
    // j must be an object whose keys are all in `allowed`; reports each stranger.
    bool Object(const Json& j, const std::string& pointer, std::initializer_list<const char*> allowed);
    // Optional members: absent leaves `out` as it is; a wrong type is an error (false).
    bool Number(const Json& obj, const char* key, const std::string& pointer, float& out);
    bool Bool(const Json& obj, const char* key, const std::string& pointer, bool& out);
    bool String(const Json& obj, const char* key, const std::string& pointer, std::string& out);
    // Required string member: missing is an error too.
    bool RequiredString(const Json& obj, const char* key, const std::string& pointer, std::string& out);
    // An array member (absent: empty and true).
    bool Array(const Json& obj, const char* key, const std::string& pointer, const Json*& out);

    // Pointer of a member or an index below `pointer`.
    static std::string At(const std::string& pointer, const std::string& key);
    static std::string At(const std::string& pointer, size_t index);

private:
    std::string file_;
    std::vector<std::string>& errors_;
    bool failed_ = false;
};

// path without the ending ext ("Pets/Walk.json" -> "Pets/Walk"); unchanged without it.
std::string StripSuffix(const std::string& path, const std::string& ext);

}  // namespace tw::animjson
