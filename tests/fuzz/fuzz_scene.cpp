// Fuzz target: the scene and template reader on arbitrary bytes. A probe component
// with one setting of each value kind, and one in-memory template ("Fixture"), let
// inputs reach every field parser, references, instances and overrides.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/layers.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"

namespace fuzz {

// Feeds the same bytes to the scene reader and then to the template reader, and traps when a
// result and its error list disagree. FuzzProbe gives the input a component whose fields cover the
// value kinds, and the lookup callback offers one parsed template under the name \"Fixture\". Log
// output and layer names are set up once per process, before the first read. Scenes that are
// accepted are also cloned, so the copying code runs on whatever shapes the input produced.
enum class FuzzKind { Plain, Fancy };
TW_REGISTER_ENUM(FuzzKind, {{"Plain", 0}, {"Fancy", 1}});

class FuzzProbe : public tw::Behaviour {
    TW_TYPE(FuzzProbe, tw::Behaviour)

public:
    int whole = 0;
    float number = 0;
    bool flag = false;
    std::string text;
    glm::vec3 point{0.0f};
    glm::quat turn{1, 0, 0, 0};
    tw::Color tint;
    tw::Color32 tint32;
    FuzzKind kind = FuzzKind::Plain;
    std::vector<int> list;
    std::map<std::string, float> table;
    // The three references differ in target: an object, a component of this same type and a
    // transform.
    tw::Ref<tw::GameObject> object;
    tw::Ref<FuzzProbe> probe;
    tw::Ref<tw::Transform> place;
};

// Input reaches a field by the name registered here, so a new member needs its own line to be
// fuzzed.
TW_REGISTER(FuzzProbe) {
    t.Field("whole", &FuzzProbe::whole);
    t.Field("number", &FuzzProbe::number);
    t.Field("flag", &FuzzProbe::flag);
    t.Field("text", &FuzzProbe::text);
    t.Field("point", &FuzzProbe::point);
    t.Field("turn", &FuzzProbe::turn);
    t.Field("tint", &FuzzProbe::tint);
    t.Field("tint32", &FuzzProbe::tint32);
    t.Field("kind", &FuzzProbe::kind);
    t.Field("list", &FuzzProbe::list);
    t.Field("table", &FuzzProbe::table);
    t.Field("object", &FuzzProbe::object);
    t.Field("probe", &FuzzProbe::probe);
    t.Field("place", &FuzzProbe::place);
}

// The root's probe refers to \"./Child\", so an instance of this template has an internal
// reference to carry over. Leaf adds a level below that.
const char* kFixture = R"({"name": "Fixture", "components": [{"type": "FuzzProbe", "object": {"ref": "./Child"}}],
  "children": [{"name": "Child", "components": [{"type": "FuzzProbe"}], "children": [{"name": "Leaf"}]}]})";

const tw::GameObject* Fixture() {
    // Parsed on first use and kept for the whole process; callers borrow the pointer and must not
    // delete it. Its own lookup returns null because the text uses no other template.
    static std::unique_ptr<tw::GameObject> root = [] {
        std::vector<std::string> errors;
        return tw::SceneFile::ReadTemplate(kFixture, "Fixture.json", errors,
                                           [](const std::string&, std::vector<std::string>&) { return nullptr; });
    }();
    return root.get();
}

}  // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        tw::Log::SetConsole(false);
        return tw::Layers::LoadFromText(R"({"layers": ["Default", "UI", "", "Water"]})", "layers.json");
    }();
    (void)ready;
    tw::TemplateLookup templates = [](const std::string& path, std::vector<std::string>& errors) {
        if (path == "Fixture") return fuzz::Fixture();
        // A null result comes with an error entry, so a scene that names an unknown template fails
        // with a reason.
        errors.push_back(path + ": no such template");
        return static_cast<const tw::GameObject*>(nullptr);
    };
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::unique_ptr<tw::GameObject>> roots;
    std::vector<std::string> errors;
    bool ok = tw::SceneFile::ReadScene(text, "fuzz.json", roots, errors, templates);
    // Either a tree or errors, never both and never neither.
    if (ok == !errors.empty()) __builtin_trap();
    if (ok)
        for (auto& r : roots) tw::SceneFile::CloneDetached(*r);
    // Errors left from the scene read would make the check below trap on a good template.
    errors.clear();
    auto root = tw::SceneFile::ReadTemplate(text, "fuzz.json", errors, templates);
    // Traps on a null root without errors and on a root that comes with errors.
    if (!root == errors.empty()) __builtin_trap();
    return 0;
}
