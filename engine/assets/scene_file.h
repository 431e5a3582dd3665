// Scene and template files: JSON that a designer edits, read into detached object
// trees (no lifecycle runs until the tree joins a live scene). Every problem found is a
// load error naming the file and the JSON path; the reader never crashes on any input.
//
// ------------------------------------------------------------------ file format
// Comments (// and /* */) are allowed. JSON paths in messages are JSON pointers
// ("/objects/3/components/1/speed").
//
// Scene file (assets/scenes/<Name>.json):
//   {"objects": [ <object or instance>, ... ]}          root objects in scene order
//
// Template file (assets/templates/<path>.json, or a .json below assets/resources/):
//   one <object or instance> at the top level; the template root.
//
// <object>:
//   "name":       text, required
//   "tag":        text, default "Untagged"
//   "layer":      a name from assets/layers.json or a number 0..31, default "Default"
//   "active":     own active flag, default true
//   "static":     default false
//   "transform":  {"position": [x, y, z], "rotation": [x, y, z] (Euler degrees, or
//                 [x, y, z, w] as a quaternion), "scale": [x, y, z]}; all optional.
//                 "type": "RectTransform" (any registered Transform type) replaces the
//                 plain transform, and the other keys are that type's settings.
//   "components": [{"type": "TypeName", "<setting>": value, ...}, ...] in order;
//                 settings use the registered field names of the type and its bases
//                 (a behaviour's "enabled" included).
//   "children":   [ <object or instance>, ... ] in order
//
// <instance> (a copy of a template):
//   "template":      "Props/Bench" -> assets/templates/Props/Bench.json (required)
//   "name", "tag", "layer", "active", "static", "transform": as for an object; they
//                    replace the template root's values
//   "overrides":     <override block> for the instance root, applied after the keys above
//   "addComponents": [ components as above ] appended to the instance root
//   "addChildren":   [ <object or instance>, ... ] appended to the instance root
//
// <override block>:
//   "name", "tag", "layer", "active", "static", "transform": as for an object
//   "components": {"TypeName": {settings}, "TypeName[1]": {settings}, ...}; the key is
//                 the first component that is a TypeName (base types match), [n] the n-th
//   "children":   {"Child/Grandchild": <override block>, ...}; paths by child names
//                 below the object the block applies to
//
// References in settings:
//   {"ref": "Root/Child"}                    object by path: the first segment is a root
//                                            object of this file (in a template, its root)
//   {"ref": "./Child"}, {"ref": "../Sibling"} path relative to the object holding the
//                                            setting ("." itself, ".." its parent; ".."
//                                            from a root object reaches the root list)
//   {"ref": "Root/Child", "type": "Light"}   the first component of that type there
//   null                                     no reference
// Names along a path take the first child with that name. References resolve after
// the whole file is built, so they may point forward. A template's own references
// point into each copy. Asset references are plain strings (paths) that the modules
// owning those assets resolve.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"

namespace tw {

// Finds a template root by template path ("Props/Bench"); nullptr when it does not
// load, with the template's own error lines appended to `errors`.
using TemplateLookup = std::function<const GameObject*(const std::string& path, std::vector<std::string>& errors)>;

namespace SceneFile {

// Reads a scene: the root objects in file order. False when there is any error; then
// `roots` is left empty and every error line ("<file>: <json path>: <message>") is in
// `errors`. Templates come from `templates` (default: Assets::LoadTemplate).
bool ReadScene(std::string_view text, const std::string& fileName, std::vector<std::unique_ptr<GameObject>>& roots,
               std::vector<std::string>& errors, const TemplateLookup& templates = {});

// Reads a template file: its root, or nullptr with the error lines in `errors`.
std::unique_ptr<GameObject> ReadTemplate(std::string_view text, const std::string& fileName,
                                         std::vector<std::string>& errors, const TemplateLookup& templates = {});

// Detached copy of an object tree (no scene, no lifecycle): components with their
// settings and state; references into the tree point into the copy.
std::unique_ptr<GameObject> CloneDetached(const GameObject& original);

// Parses JSON text (comments allowed); on a syntax error, or a number beyond
// what a double holds ("1e309"), returns false with "line L, column C: <what>" in
// err, at the place of the fault.
bool ParseJson(std::string_view text, Json& out, std::string& err);

// A value (a name, a path, a key) quoted in a message: whole up to maxBytes, else
// cut at a character boundary with its size noted ("abc... (52428800 bytes)"), so a
// hostile 50 MB name never becomes a 50 MB log line.
inline constexpr size_t kExcerptBytes = 200;
std::string Excerpt(std::string_view text, size_t maxBytes = kExcerptBytes);

}  // namespace SceneFile
}  // namespace tw
