// Reading of the scene settings that name a render asset by text (materials, meshes,
// textures): the form every such setting shares. Internal to engine/render.
#pragma once
#include <string>

#include "engine/reflect/registry.h"

namespace tw::renderdetail {

// null or "" clears `v` (no asset); other text is handed to `load`, and a null result is
// the error "<what> '<text>' <failure>". `expected` is the error for anything but text.
template <class Ptr, class Load>
bool AssetSettingFromJson(const Json& j, Ptr& v, std::string& e, const char* expected, const char* what,
                          const char* failure, Load load) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v.reset();
        return true;
    }
    if (!j.is_string()) {
        e = expected;
        return false;
    }
    const std::string text = j.get<std::string>();
    Ptr loaded = load(text);
    if (!loaded) {
        e = std::string(what) + " '" + text + "' " + failure;
        return false;
    }
    v = std::move(loaded);
    return true;
}

}  // namespace tw::renderdetail
