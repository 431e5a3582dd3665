#include "game/menu/game_extensions.h"

#include "engine/core/game_object.h"

namespace tw::game::GameExtensions {

Transform* FindChildByName(Transform& transform, std::string_view name) {
    GameObject* g = transform.GetGameObject().FindChildByName(name);
    return g ? &g->GetTransform() : nullptr;
}

namespace {
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

// Every alternative matches exactly one character and only looks at its neighbours
// in the original text, so the matches never overlap and one pass over the bytes
// finds them all. A multi-byte character's bytes are neither letters, digits nor
// line breaks, which is how the neighbour tests treat the whole character too.
std::string SpaceBeforeCapitals(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool hasPrev = i > 0;
        bool hasNext = i + 1 < text.size();
        char prev = hasPrev ? text[i - 1] : '\0';
        char next = hasNext ? text[i + 1] : '\0';
        bool anyPrev = hasPrev && prev != '\n';
        bool anyNext = hasNext && next != '\n';
        bool match = (Upper(c) && hasPrev && Lower(prev)) || (Upper(c) && anyPrev && hasNext && Lower(next)) ||
                     (Digit(c) && hasPrev && !Digit(prev) && anyNext);
        if (match) {
            out += ' ';
            out += Upper(c) ? char(c - 'A' + 'a') : c;
        } else {
            out += c;
        }
    }
    return out;
}

void ResetTransformation(Transform& transform) {
    transform.SetLocalPosition(glm::vec3(0.0f));
    transform.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    transform.SetLocalScale(glm::vec3(1.0f));
}

}  // namespace tw::game::GameExtensions
