/*
 * Turns JSON text into detached GameObject trees in two passes. The first pass walks the document
 * recursively, creating objects and components and cloning templates, and queues each block of
 * settings with the component it belongs to. The second runs once the root list is known and feeds
 * the queued settings to the registered field converters, which can call back to turn {"ref": ...}
 * values into pointers into the new tree. Most problems are collected as lines while reading goes
 * on, so one load reports many of them. A single error still means that the caller receives no
 * objects.
 */
#include "engine/assets/scene_file.h"
#include "engine/core/world.h"

#include <set>
#include <unordered_map>

#include "engine/assets/assets.h"
#include "engine/assets/layers.h"
#include "engine/base/json_text.h"
#include "engine/core/log.h"

namespace tw {
namespace SceneFile {
namespace {

// Deep enough for any hand-made hierarchy; bounds the reader's recursion on hostile input.
constexpr int kMaxDepth = 100;
// Past this many lines a broken file only adds noise.
constexpr size_t kMaxErrors = 100;
// A line longer than this is cut, whatever part of it grew (values are cut on
// their own already; this bounds what other modules' messages echo).
constexpr size_t kMaxLineBytes = 4000;

// Quoted for a message: 'value', cut.
std::string Q(std::string_view value) { return "'" + Excerpt(value) + "'"; }

// Applies JSON pointer escaping, so a key that contains a slash does not look like two path steps:
// "a/b" becomes "a~1b" and "~" becomes "~0". The key is cut first, so a huge key stays short in
// the paths built from it.
std::string EscapeKey(std::string_view rawKey) {
    std::string out;
    const std::string key = Excerpt(rawKey);
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}
// An empty base gives a path from the document root: At("", "objects") is "/objects".
std::string At(const std::string& base, std::string_view key) { return base + "/" + EscapeKey(key); }
std::string At(const std::string& base, size_t index) { return base + "/" + std::to_string(index); }

// An empty string is not a number here. This keeps "[]" from being taken for an index, and makes
// sure std::stoul in OverrideComponents gets at least one digit.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Registry messages for nested values start with "[i]: " (lists) or ".key: " (records,
// maps); folding them into the JSON path keeps one path format in every message.
std::string JoinFieldError(std::string path, std::string err) {
    // Each turn moves one prefix from the message to the path, so the loop ends because err keeps
    // getting shorter. With path "/a" and err "[2]: .x: bad", the first turn gives "/a/2" and ".x:
    // bad", the second "/a/2/x" and "bad", and the result is "/a/2/x: bad".
    for (;;) {
        if (err.size() > 3 && err[0] == '[') {
            auto close = err.find("]: ");
            // Only digits between the brackets count as a list index; any other bracketed text
            // belongs to the message and stays in it.
            if (close != std::string::npos && AllDigits(std::string_view(err).substr(1, close - 1))) {
                path += "/" + err.substr(1, close - 1);
                err = err.substr(close + 3);
                continue;
            }
        }
        if (err.size() > 3 && err[0] == '.') {
            auto sep = err.find(": ");
            // sep > 1 requires at least one character of key between the dot and the colon.
            if (sep != std::string::npos && sep > 1) {
                path = At(path, std::string_view(err).substr(1, sep - 1));
                err = err.substr(sep + 2);
                continue;
            }
        }
        break;
    }
    return path + ": " + (err.empty() ? "invalid value" : err);
}

// Whether an error line of a template names its own file and place: "<file>: /path: ..."
// or "<file>: line L, column C: ..." (as every reader and parser line does).
bool NamesItsPlace(std::string_view line) {
    // The text up to the first ": " is taken as the file name, and what follows decides. "a.json:
    // /objects/0: missing" names its place, "file not found: a.json" does not. The third accepted
    // form is the closing line that AddLine writes when the limit is reached.
    const size_t sep = line.find(": ");
    if (sep == std::string_view::npos) return false;
    const std::string_view rest = line.substr(sep + 2);
    return rest.rfind("/", 0) == 0 || rest.rfind("line ", 0) == 0 || rest.rfind("more errors not shown", 0) == 0;
}

// Settings waiting for the second pass. The pointers are borrowed: settings points into the parsed
// document, target and holder into the tree being built, so both must stay alive and in place
// until ApplyPending has run. The Read functions return nullptr only before they have queued
// anything for that node, so no entry is left pointing at a dropped object.
struct Pending {
    Component* target;
    GameObject* holder;  // "./" references start here
    const Json* settings;
    std::string path;
    bool skipType;  // "type" names the component type, it is not a setting
};

// Holds the state of one read of one file. The order of calls is ReadNode for the top nodes, then
// SetRoots, then ApplyPending, then Failed. It is also the ResolveContext handed to the field
// converters, which is how they reach Resolve.
class Reader final : public ResolveContext {
public:
    // The error list and the template lookup are kept by reference, so both must outlive the
    // reader.
    Reader(std::string file, std::vector<std::string>& errors, const TemplateLookup& templates)
        : file_(std::move(file)), errors_(errors), templates_(templates) {}

    // This flag, not the size of the error list, tells whether the read went wrong: the list
    // belongs to the caller and may already hold lines from elsewhere.
    bool Failed() const { return failed_; }

    // The empty path stands for the whole document and is printed as "/".
    void Error(const std::string& path, const std::string& message) {
        AddLine(file_ + ": " + (path.empty() ? "/" : path) + ": " + message);
    }
    void AddLine(const std::string& fullLine) {
        // Set before the duplicate and limit checks, so a line that is not printed still fails the
        // load.
        failed_ = true;
        const std::string line = Excerpt(fullLine, kMaxLineBytes);
        // The same line can arrive repeatedly, for example when several instances use one broken
        // template; it is listed once and counts once towards the limit.
        if (!seen_.insert(line).second) return;
        // With a limit of 100, the 101st distinct line adds this notice in its place. The counter
        // still goes up on the next line, so the notice cannot appear twice.
        if (shown_ == kMaxErrors) errors_.push_back(file_ + ": more errors not shown");
        if (shown_++ >= kMaxErrors) return;
        errors_.push_back(line);
    }

    // An object or a template instance.
    std::unique_ptr<GameObject> ReadNode(const Json& j, const std::string& path, int depth) {
        // Top nodes start at depth 1, so 100 levels are accepted and the 101st is refused. The
        // check comes before anything is built.
        if (depth > kMaxDepth) {
            Error(path, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return nullptr;
        }
        if (!j.is_object()) {
            Error(path, "expected an object ({\"name\": ...} or {\"template\": ...})");
            return nullptr;
        }
        // The "template" key alone decides the kind: a node that has both "template" and "name" is
        // an instance with a new name.
        if (j.contains("template")) return ReadInstance(j, path, depth);
        return ReadObject(j, path, depth);
    }

    // Must run before ApplyPending, because absolute reference paths start in this list. The
    // pointers are not owned.
    void SetRoots(std::vector<GameObject*> roots) { roots_ = std::move(roots); }

    // Settings go last so that references can reach anything in the file.
    void ApplyPending() {
        // Entries run in the order they were queued, so a later one wins for the same field. This
        // is how an instance's overrides beat its own "transform" block. Names are final by now,
        // so references must use the names that instances and overrides have given.
        for (const Pending& p : pending_) {
            holder_ = p.holder;
            const TypeInfo& type = p.target->Type();
            bool isTransform = type.IsA(Transform::StaticType());
            for (auto it = p.settings->begin(); it != p.settings->end(); ++it) {
                const std::string& key = it.key();
                // Override blocks name the type in their key instead, so there "type" is looked up
                // like any other setting.
                if (p.skipType && key == "type") continue;
                std::string fieldName = key;
                // The short names in the file stand for the registered local fields. The error
                // path is built from the key as written, so the message points at text the
                // designer can find.
                if (isTransform) {
                    if (key == "position") fieldName = "localPosition";
                    if (key == "rotation") fieldName = "localRotation";
                    if (key == "scale") fieldName = "localScale";
                }
                std::string path = At(p.path, key);
                const FieldInfo* f = type.FindField(fieldName);
                // A field that exists but is static, is not a setting or has no JSON converter
                // gets the same message as an unknown name.
                if (!f || f->isStatic || f->kind != FieldInfo::Setting || !f->fromJson) {
                    Error(path, type.name + " has no setting " + Q(key));
                    continue;
                }
                std::string err;
                bool ok = false;
                // A converter that throws, say on a JSON value of the wrong type, costs only this
                // one setting; its text becomes the message and the loop goes on.
                try {
                    ok = f->fromJson(p.target, it.value(), this, err);
                } catch (const std::exception& e) {
                    err = e.what();
                }
                // Goes to AddLine rather than Error because JoinFieldError has already put the
                // path in front of the message.
                if (!ok) AddLine(file_ + ": " + JoinFieldError(path, err));
            }
        }
        // Relative references have a starting object only while settings are being applied.
        holder_ = nullptr;
    }

    // Called by field converters during ApplyPending. Gives the object itself when there is no
    // "type", otherwise the component found on it. On failure it returns nullptr with the reason
    // in err, which ApplyPending places at the setting's path once the converter passes it on.
    Object* Resolve(const Json& reference, std::string& err) override {
        for (auto it = reference.begin(); it != reference.end(); ++it)
            if (it.key() != "ref" && it.key() != "type") {
                err = "unknown key " + Q(it.key()) + " in a reference (use \"ref\" and \"type\")";
                return nullptr;
            }
        // Precondition: reference is an object that has a "ref" key, as the iterator is used
        // without a check.
        const Json& ref = *reference.find("ref");
        if (!ref.is_string()) {
            err = "\"ref\" must be a path such as \"Root/Child\"";
            return nullptr;
        }
        std::string path = ref.get<std::string>();
        GameObject* g = FindPath(path, err);
        if (!g) return nullptr;
        auto type = reference.find("type");
        if (type == reference.end()) return g;
        if (!type->is_string()) {
            err = "\"type\" must be a component type name";
            return nullptr;
        }
        const TypeInfo* info = TypeRegistry::Find(type->get<std::string>());
        if (!info || !info->IsA(Component::StaticType())) {
            err = "unknown component type " + Q(type->get<std::string>());
            return nullptr;
        }
        Component* c = g->GetComponent(*info);
        if (!c) err = Q(path) + " has no " + info->name;
        return c;
    }

private:
    // Walks the path one segment at a time. For "../Sibling" held by a child of P, cur goes from
    // the holder to P and then to P's child "Sibling". If the holder is itself a root object, ".."
    // makes cur null and "Sibling" is searched among the roots.
    GameObject* FindPath(const std::string& path, std::string& err) {
        std::vector<std::string_view> segs;
        std::string_view rest(path);
        // Splits on every slash and keeps empty pieces, so "A//B", "/A" and "A/" are reported by
        // the loop below instead of being quietly accepted.
        for (;;) {
            auto s = rest.find('/');
            segs.push_back(rest.substr(0, s));
            if (s == std::string_view::npos) break;
            rest = rest.substr(s + 1);
        }
        if (path.empty()) {
            err = "empty reference path";
            return nullptr;
        }
        // cur == nullptr stands for the file's root list: a path starts there unless it
        // starts with "." or "..", and ".." from a root object climbs back to it.
        bool relative = segs[0] == "." || segs[0] == "..";
        GameObject* cur = relative ? holder_ : nullptr;
        if (relative && !cur) {
            err = Q(path) + " needs an object to start from";
            return nullptr;
        }
        for (std::string_view seg : segs) {
            if (seg.empty()) {
                err = "empty name in reference path " + Q(path);
                return nullptr;
            }
            if (seg == "." && cur) continue;
            if (seg == ".." && cur) {
                cur = cur->Parent();
                continue;
            }
            // Reached only when cur is null, that is at the root list, which has no parent and is
            // not an object that "." could name.
            if (seg == "." || seg == "..") {
                err = Q(path) + " goes above the top objects";
                return nullptr;
            }
            GameObject* next = nullptr;
            if (cur) {
                for (auto& c : cur->Children())
                    if (c->Name() == seg) {
                        next = c.get();
                        break;
                    }
            } else {
                for (GameObject* r : roots_)
                    if (r->Name() == seg) {
                        next = r;
                        break;
                    }
            }
            if (!next) {
                err = "no object at " + Q(path);
                return nullptr;
            }
            cur = next;
        }
        // A path may end at the root list, as ".." does from a root object. That is a valid place
        // to pass through but nothing a reference can point to.
        if (!cur) err = Q(path) + " names no object";
        return cur;
    }

    // name, tag, layer, active, static, transform: shared by objects, instances and
    // override blocks. False when `key` is none of them.
    bool ReadProperty(GameObject& g, const std::string& key, const Json& v, const std::string& path,
                      bool allowTransformType) {
        // True means the key was recognised, even if its value was bad and has been reported.
        // Callers go on to the "unknown key" message only on false, so a bad value does not
        // produce two errors.
        if (key == "name") {
            if (!v.is_string() || v.get<std::string>().empty())
                Error(path, "expected a non-empty name");
            else
                g.SetName(v.get<std::string>());
        } else if (key == "tag") {
            if (!v.is_string() || v.get<std::string>().empty())
                Error(path, "expected a tag name");
            else
                g.SetTag(v.get<std::string>());
        } else if (key == "layer") {
            ReadLayer(g, v, path);
        } else if (key == "active") {
            if (!v.is_boolean())
                Error(path, "expected true or false");
            else
                g.SetActive(v.get<bool>());
        } else if (key == "static") {
            if (!v.is_boolean())
                Error(path, "expected true or false");
            else
                g.SetStatic(v.get<bool>());
        } else if (key == "transform") {
            ReadTransform(g, v, path, allowTransformType);
        } else {
            return false;
        }
        return true;
    }

    void ReadLayer(GameObject& g, const Json& v, const std::string& path) {
        if (v.is_string()) {
            int l = Layers::NameToLayer(v.get<std::string>());
            if (l < 0)
                Error(path, "unknown layer " + Q(v.get<std::string>()) + " (not in layers.json)");
            else
                g.SetLayer(l);
            return;
        }
        // The range is checked as long long before narrowing to int; otherwise 4294967296 would
        // turn into 0 and pass as a valid layer. A number written with a fraction, such as 5.0, is
        // not an integer here and is refused.
        if (v.is_number_integer() && v.get<long long>() >= 0 && v.get<long long>() < Layers::kCount) {
            g.SetLayer(int(v.get<long long>()));
            return;
        }
        Error(path, "expected a layer name or a number 0.." + std::to_string(Layers::kCount - 1));
    }

    // Swaps the transform type at once if needed but only queues the settings. allowType is true
    // just for plain objects; instances and overrides may repeat the type their transform already
    // has but not change it.
    void ReadTransform(GameObject& g, const Json& t, const std::string& path, bool allowType) {
        if (!t.is_object()) {
            Error(path, "expected an object {\"position\": [x, y, z], ...}");
            return;
        }
        auto type = t.find("type");
        if (type != t.end()) {
            const TypeInfo* info = type->is_string() ? TypeRegistry::Find(type->get<std::string>()) : nullptr;
            if (!info || !info->IsA(Transform::StaticType())) {
                Error(At(path, "type"), type->is_string() ? Q(type->get<std::string>()) + " is not a transform type"
                                                          : "expected a transform type name");
                return;
            }
            if (&g.GetTransform().Type() != info) {
                if (!allowType) {
                    Error(At(path, "type"),
                          "an override cannot change the transform type (it is " + g.GetTransform().Type().name + ")");
                    return;
                }
                if (!info->factory) {
                    Error(At(path, "type"), "'" + info->name + "' cannot be created");
                    return;
                }
                // The swap has to happen before the entry is queued: GetTransform is read again
                // below, so the entry points at the new transform and not at the one it replaced.
                g.Attach(info->factory());
            }
        }
        pending_.push_back({&g.GetTransform(), &g, &t, path, true});
    }

    // Serves both "components" and "addComponents". A bad entry is reported and skipped, and the
    // remaining ones are still read.
    void ReadComponents(GameObject& g, const Json& list, const std::string& path) {
        if (!list.is_array()) {
            Error(path, "expected an array of components");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            std::string p = At(path, i);
            if (!c.is_object()) {
                Error(p, "expected a component {\"type\": \"TypeName\", ...}");
                continue;
            }
            auto type = c.find("type");
            if (type == c.end() || !type->is_string()) {
                Error(At(p, "type"), "expected the component type name");
                continue;
            }
            const std::string& name = type->get_ref<const std::string&>();
            const TypeInfo* info = TypeRegistry::Find(name);
            if (!info || info->isRecord || !info->IsA(Component::StaticType())) {
                Error(At(p, "type"), "unknown component type " + Q(name));
                continue;
            }
            // The object already has its one transform, and its type is chosen in the "transform"
            // block.
            if (info->IsA(Transform::StaticType())) {
                Error(At(p, "type"), "'" + name + "' is a transform: put it in the \"transform\" block");
                continue;
            }
            if (!info->factory) {
                Error(At(p, "type"), "'" + name + "' is abstract and cannot be added");
                continue;
            }
            // The component is attached now and gets its settings later, so references elsewhere
            // in the file can find it whatever the order.
            Component* comp = g.Attach(info->factory());
            pending_.push_back({comp, &g, &c, p, true});
        }
    }

    // A child that could not be built has already been reported and is left out. The depth grows
    // here for "children" and "addChildren" alike.
    void ReadChildren(GameObject& g, const Json& list, const std::string& path, int depth) {
        if (!list.is_array()) {
            Error(path, "expected an array of objects");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i)
            if (auto child = ReadNode(list[i], At(path, i), depth + 1)) g.AdoptChild(std::move(child));
    }

    std::unique_ptr<GameObject> ReadObject(const Json& j, const std::string& path, int depth) {
        auto name = j.find("name");
        if (name == j.end()) Error(path, "missing \"name\"");
        auto g = GameObject::NewDetached("GameObject");
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            std::string p = At(path, key);
            if (ReadProperty(*g, key, it.value(), p, true)) continue;
            if (key == "components")
                ReadComponents(*g, it.value(), p);
            else if (key == "children")
                ReadChildren(*g, it.value(), p, depth);
            else
                Error(p, "unknown key " + Q(key) +
                             " (an object has name, tag, layer, active, static, transform, "
                             "components, children)");
        }
        return g;
    }

    // Clones the template, applies the instance's own keys to the copy and then its overrides. The
    // lookup's result is borrowed and only read, so one loaded template can serve many instances.
    std::unique_ptr<GameObject> ReadInstance(const Json& j, const std::string& path, int depth) {
        const Json& t = *j.find("template");
        std::string tp = At(path, "template");
        if (!t.is_string() || t.get<std::string>().empty()) {
            Error(tp, "expected a template path such as \"Props/Bench\"");
            return nullptr;
        }
        std::vector<std::string> lines;
        const GameObject* original = templates_ ? templates_(t.get<std::string>(), lines)
                                                : Assets::LoadTemplate(t.get<std::string>(), lines);
        // A problem inside the template file names that file and its place in it; a
        // problem with the reference itself (no such file, a path outside the asset
        // folders, a cycle, unreadable) names neither, so it is told here, at this
        // file and JSON path.
        bool told = false;
        for (auto& l : lines) {
            // Lines that come with a template that did load are passed on unchanged, and they fail
            // this file as well.
            if (original || NamesItsPlace(l)) {
                AddLine(l);
            } else {
                Error(tp, "template " + Q(t.get<std::string>()) + " did not load: " + l);
                told = true;
            }
        }
        if (!original) {
            // All lines so far, if there were any, spoke of places inside the template. This adds
            // the place in this file that asked for it.
            if (!told) Error(tp, "template " + Q(t.get<std::string>()) + " did not load");
            return nullptr;
        }
        auto g = CloneDetached(*original);
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            std::string p = At(path, key);
            if (key == "template" || key == "overrides") continue;
            if (ReadProperty(*g, key, it.value(), p, false)) continue;
            if (key == "addComponents")
                ReadComponents(*g, it.value(), p);
            else if (key == "addChildren")
                ReadChildren(*g, it.value(), p, depth);
            else
                Error(p, "unknown key " + Q(key) +
                             " (an instance has template, name, tag, layer, active, static, "
                             "transform, overrides, addComponents, addChildren)");
        }
        // Read after the loop, wherever the key stands in the block, so overrides win over the
        // instance's own keys and can also address what "addComponents" and "addChildren" have
        // just added.
        auto ov = j.find("overrides");
        if (ov != j.end()) ReadOverrides(*g, *ov, At(path, "overrides"), depth);
        return g;
    }

    // Calls itself through OverrideChildren, one level deeper for each nested "children" block,
    // and so needs a depth check of its own: these blocks do not pass through ReadNode.
    void ReadOverrides(GameObject& g, const Json& block, const std::string& path, int depth) {
        if (depth > kMaxDepth) {
            Error(path, "overrides nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return;
        }
        if (!block.is_object()) {
            Error(path, "expected an override object");
            return;
        }
        for (auto it = block.begin(); it != block.end(); ++it) {
            const std::string& key = it.key();
            std::string p = At(path, key);
            if (ReadProperty(g, key, it.value(), p, false)) continue;
            if (key == "components")
                OverrideComponents(g, it.value(), p);
            else if (key == "children")
                OverrideChildren(g, it.value(), p, depth);
            else
                Error(p, "unknown key " + Q(key) +
                             " (overrides have name, tag, layer, active, static, transform, "
                             "components, children)");
        }
    }

    // Finds existing components by type and position and queues settings for them; it does not
    // create any. A key without brackets means index 0.
    void OverrideComponents(GameObject& g, const Json& map, const std::string& path) {
        if (!map.is_object()) {
            Error(path, "expected {\"TypeName\": {settings}, ...}");
            return;
        }
        for (auto it = map.begin(); it != map.end(); ++it) {
            std::string p = At(path, it.key());
            std::string typeName = it.key();
            size_t index = 0;
            auto open = typeName.find('[');
            if (open != std::string::npos && typeName.back() == ']') {
                // For "Light[1]" the bracket is at 5 and the size is 8, so one character is taken
                // from position 6: "1". The type name is then cut to "Light".
                std::string digits = typeName.substr(open + 1, typeName.size() - open - 2);
                // Six digits at most keeps the index below a million, so std::stoul cannot throw
                // for a number out of range.
                if (!AllDigits(digits) || digits.size() > 6) {
                    Error(p, "expected TypeName or TypeName[n]");
                    continue;
                }
                index = size_t(std::stoul(digits));
                typeName = typeName.substr(0, open);
            }
            const TypeInfo* info = TypeRegistry::Find(typeName);
            if (!info || !info->IsA(Component::StaticType())) {
                Error(p, "unknown component type " + Q(typeName));
                continue;
            }
            auto comps = g.GetComponents(*info);
            if (index >= comps.size()) {
                Error(p, Q(g.Name()) + " has " + std::to_string(comps.size()) + " " + info->name +
                             (index ? " (index " + std::to_string(index) + " asked)" : ""));
                continue;
            }
            if (!it.value().is_object()) {
                Error(p, "expected an object of settings");
                continue;
            }
            pending_.push_back({comps[index], &g, &it.value(), p, false});
        }
    }

    void OverrideChildren(GameObject& g, const Json& map, const std::string& path, int depth) {
        if (!map.is_object()) {
            Error(path, "expected {\"Child/Path\": {overrides}, ...}");
            return;
        }
        for (auto it = map.begin(); it != map.end(); ++it) {
            std::string p = At(path, it.key());
            // The lookup happens at once, during the first pass, so the path must match the names
            // the children have at this moment. An empty key is treated as no match instead of
            // being passed to Find.
            Transform* t = it.key().empty() ? nullptr : g.GetTransform().Find(it.key());
            if (!t) {
                Error(p, "no child " + Q(it.key()) + " under " + Q(g.Name()));
                continue;
            }
            ReadOverrides(t->GetGameObject(), it.value(), p, depth + 1);
        }
    }

    std::string file_;
    std::vector<std::string>& errors_;
    const TemplateLookup& templates_;
    std::vector<Pending> pending_;
    std::vector<GameObject*> roots_;
    GameObject* holder_ = nullptr;
    // Holds the distinct lines in their cut form, including those past the limit that were not
    // printed.
    std::set<std::string> seen_;
    size_t shown_ = 0;
    bool failed_ = false;
};

// The parser quotes what it last read; bytes that are no UTF-8 become '?' so that
// a message about a broken file is itself clean text.
std::string CleanUtf8(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length of the sequence: 0xC3 gives 2, 0xE2 gives 3. A
        // continuation byte in lead position, or another byte that cannot start a character, gives
        // 0 and is replaced.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(s, i, n);
            i += n;
        } else {
            out += '?';
            // Skips just the one bad byte, so valid text right after it survives: 0xC3 followed by
            // "A" becomes "?A".
            ++i;
        }
    }
    return out;
}

}  // namespace

// The size note comes on top of maxBytes, so a cut result is slightly longer than the limit.
std::string Excerpt(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return std::string(text);
    // Moves back while the first byte to be dropped is a continuation byte, since cutting there
    // would split a character. For the four bytes "aaé" and a limit of 3, end goes from 3 to 2 and
    // the result is "aa... (4 bytes)".
    size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end)) + "... (" + std::to_string(text.size()) + " bytes)";
}

namespace {}  // namespace

bool ParseJson(std::string_view text, Json& out, std::string& err) {
    try {
        // The last two arguments turn on exceptions, which the handlers below rely on, and the
        // skipping of comments.
        out = Json::parse(text.begin(), text.end(), nullptr, true, true);
        return true;
    } catch (const Json::parse_error& e) {
        std::string what = e.what();
        // Keep nlohmann's description, drop its own position prefix.
        auto col = what.find("column ");
        auto sep = col == std::string::npos ? std::string::npos : what.find(": ", col);
        if (sep != std::string::npos) what = what.substr(sep + 2);
        // The parser counts bytes from 1 while LineColumn is given an offset from 0; a reported 0
        // stays 0 instead of wrapping around.
        size_t byte = e.byte > 0 ? e.byte - 1 : 0;
        err = json_text::LineColumn(text, byte) + ": " + CleanUtf8(Excerpt(what, 2 * kExcerptBytes));
    } catch (const Json::out_of_range& e) {
        // The only range error of the parser: a number beyond a double ("1e309").
        std::string token;
        const size_t start = json_text::OutOfRangeNumberStart(text, true, token);
        err = json_text::LineColumn(text, start) + ": the number " + CleanUtf8(Excerpt(token)) +
              " is too large (a number must lie within about ±1.8e308)";
    } catch (const std::exception& e) {
        err = std::string("line 1, column 1: ") + e.what();
    }
    // On failure the caller gets a null value, not whatever out held before the call.
    out = Json();
    return false;
}

bool ReadScene(std::string_view text, const std::string& fileName, std::vector<std::unique_ptr<GameObject>>& roots,
               std::vector<std::string>& errors, const TemplateLookup& templates) {
    // Cleared first and filled only at the very end, so any early return leaves it empty.
    roots.clear();
    // Declared before the reader and kept to the end of the function, because the queued settings
    // point into it.
    Json doc;
    std::string err;
    if (!ParseJson(text, doc, err)) {
        errors.push_back(fileName + ": " + err);
        return false;
    }
    Reader r(fileName, errors, templates);
    if (!doc.is_object()) {
        r.Error("", "expected {\"objects\": [...]}");
        return false;
    }
    // Unknown keys are reported without stopping, so the objects are still checked in the same
    // run.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects")
            r.Error(At("", it.key()), "unknown key " + Q(it.key()) + " (a scene has \"objects\")");
    auto objects = doc.find("objects");
    std::vector<std::unique_ptr<GameObject>> built;
    if (objects == doc.end()) {
        r.Error("/objects", "missing");
    } else if (!objects->is_array()) {
        r.Error("/objects", "expected an array of objects");
    } else {
        for (size_t i = 0; i < objects->size(); ++i)
            if (auto g = r.ReadNode((*objects)[i], At("/objects", i), 1)) built.push_back(std::move(g));
    }
    // Moving the unique_ptrs into built does not move the objects, so these raw pointers stay
    // valid. Roots that failed to build are missing here, and references to them are reported as
    // well.
    std::vector<GameObject*> raw;
    for (auto& g : built) raw.push_back(g.get());
    r.SetRoots(raw);
    // Runs even if building has already failed, so that bad settings and references show up
    // together with the structural errors.
    r.ApplyPending();
    if (r.Failed()) return false;
    roots = std::move(built);
    return true;
}

// Same two passes as ReadScene, but the document itself is the single node, so paths start
// directly at its keys, such as "/name".
std::unique_ptr<GameObject> ReadTemplate(std::string_view text, const std::string& fileName,
                                         std::vector<std::string>& errors, const TemplateLookup& templates) {
    Json doc;
    std::string err;
    if (!ParseJson(text, doc, err)) {
        errors.push_back(fileName + ": " + err);
        return nullptr;
    }
    Reader r(fileName, errors, templates);
    auto root = r.ReadNode(doc, "", 1);
    // The root is the only entry in the list, so an absolute reference inside a template begins
    // with the root's own name. Without a root nothing was queued, and ApplyPending has nothing to
    // do.
    if (root) r.SetRoots({root.get()});
    r.ApplyPending();
    if (r.Failed()) return nullptr;
    return root;
}

std::unique_ptr<GameObject> CloneDetached(const GameObject& original) { return World::CloneDetached(original); }

}  // namespace SceneFile
}  // namespace tw
