// The draw items a camera sees, in the order a backend draws them: opaque items by
// render queue then front to back (less overdraw), transparent items by queue then back
// to front (correct blending). Ties keep scene order so frames are stable.
#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace tw {

class Camera;
class GameObject;
class LineRenderer;
class Material;
class Mesh;
class MeshRenderer;
class Renderer;
class TextMesh;

struct DrawItem {
    enum class Kind { MeshPart, Line, Text };
    Kind kind = Kind::MeshPart;
    GameObject* object = nullptr;
    Renderer* renderer = nullptr;          // MeshPart and Line (nullptr for Text)
    MeshRenderer* meshRenderer = nullptr;  // MeshPart
    LineRenderer* line = nullptr;          // Line
    TextMesh* text = nullptr;              // Text
    Mesh* mesh = nullptr;                  // MeshPart
    int subMesh = 0;                       // MeshPart
    Material* material = nullptr;          // the material that draws it (model override applied)
    glm::mat4 localToWorld{1.0f};
    int queue = 2000;
    bool transparent = false;
    float distance = 0.0f;  // camera to the item's bounds centre, metres (view depth)
    int sceneOrder = 0;     // position in scene order, for stable ties
};

namespace DrawList {
// Every drawn item the camera sees: renderers that are drawn (enabled, active, not
// hidden by their model), on a layer in the camera's culling mask, with a mesh, one item
// per sub-mesh; line renderers with two or more points; enabled world text. Sorted as
// described above.
std::vector<DrawItem> Gather(const Camera& camera);
// The sort alone (exposed for backends that add their own items, such as particles).
void Sort(std::vector<DrawItem>& items);
}  // namespace DrawList

}  // namespace tw
