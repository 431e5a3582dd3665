// Materials: how a surface is shaded. A material is a resource shared by handle
// (std::shared_ptr<Material>); a renderer's SharedMaterial() is that shared object and
// GetMaterial() gives the renderer a private copy (see mesh_renderer.h).
//
// Material asset (assets/materials/<path>.json; every key optional):
//   {"shader": "Lit" | "Unlit" | "TransparentLit" | "TransparentUnlit"   (default Lit),
//    "color": [r, g, b, a] or "#RRGGBB",                                 (default white)
//    "mainTexture": "textures/fur.png" (see Texture2D::Load),
//    "mainTextureScale": [x, y], "mainTextureOffset": [x, y],
//    "renderQueue": 2000 (-1 or absent: from the shader),
//    "floats": {"_Glossiness": 0.5}, "colors": {"_EmissionColor": [1, 0, 0]},
//    "textures": {"_DetailTex": "textures/detail.png"},
//    "name": "Fur" (default: the path)}
// Any other key, or a value of the wrong kind, makes the asset fail to load.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture2d.h"

namespace tw {

enum class ShaderKind { Unlit, Lit, TransparentLit, TransparentUnlit };

// The float property the shaders read as self-illumination (see Material::GetFloat).
inline constexpr const char* kEmissionProperty = "_Emission";

// Render queues: lower draws first. Opaque geometry (front to back) below
// kTransparentQueue, blended geometry (back to front) from it on.
inline constexpr int kOpaqueQueue = 2000;
inline constexpr int kTransparentQueue = 3000;

class Material {
public:
    Material();
    explicit Material(ShaderKind shader);
    // A copy with its own Id(); the private copies renderers make use this.
    std::shared_ptr<Material> Clone() const;

    uint64_t Id() const { return id_; }            // unique, never reused
    uint64_t Version() const { return version_; }  // bumped by every setter
    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // Asset path it was loaded from ("materials/Fur"); "" for materials made in code.
    const std::string& Source() const { return source_; }
    void SetSource(std::string s) { source_ = std::move(s); }

    ShaderKind Shader() const { return shader_; }
    void SetShader(ShaderKind s);
    bool IsTransparent() const;  // the transparent shaders, or a queue at/after kTransparentQueue
    bool IsLit() const { return shader_ == ShaderKind::Lit || shader_ == ShaderKind::TransparentLit; }

    Color GetColor() const { return color_; }  // the main colour
    void SetColor(Color c);
    // The main texture: one set in code, else the one named by MainTexturePath() (loaded
    // on first use), else nullptr (sample white).
    TexturePtr MainTexture() const;
    void SetMainTexture(TexturePtr t);
    const std::string& MainTexturePath() const { return mainTexturePath_; }
    void SetMainTexturePath(std::string path);
    glm::vec2 MainTextureScale() const { return mainTextureScale_; }
    void SetMainTextureScale(glm::vec2 s);
    glm::vec2 MainTextureOffset() const { return mainTextureOffset_; }
    void SetMainTextureOffset(glm::vec2 o);

    // Draw order; -1 means "from the shader" (kOpaqueQueue or kTransparentQueue).
    int RenderQueue() const;
    void SetRenderQueue(int queue);

    // Named properties. "_Color", "_MainTex" name the main colour and texture. The float
    // "_Emission" (kEmissionProperty) is read by the shaders: 0 (or unset) shades as usual,
    // 1 draws the full colour whatever the light, values between blend (clamped to 0..1);
    // a glowing lamp shade animates it.
    bool HasProperty(const std::string& name) const;
    float GetFloat(const std::string& name, float fallback = 0.0f) const;
    void SetFloat(const std::string& name, float v);
    Color GetColor(const std::string& name) const;  // white when unset
    void SetColor(const std::string& name, Color c);
    TexturePtr GetTexture(const std::string& name) const;  // nullptr when unset
    void SetTexture(const std::string& name, TexturePtr t);
    const std::map<std::string, float>& Floats() const { return floats_; }
    const std::map<std::string, Color>& ColorProperties() const { return colors_; }
    const std::map<std::string, TexturePtr>& Textures() const { return textures_; }

    // Reads a material asset's JSON (format above); false with "<name>: <json path>:
    // <message>" in err, the material untouched.
    bool ReadJson(const Json& j, const std::string& name, std::string& err);

    // The renderer owning this private copy (null id for shared materials).
    ObjectId InstanceOwner() const { return owner_; }

private:
    friend class Renderer;
    uint64_t id_;
    uint64_t version_ = 1;
    std::string name_;
    std::string source_;
    ShaderKind shader_ = ShaderKind::Lit;
    Color color_ = Color::White;
    mutable TexturePtr mainTexture_;
    std::string mainTexturePath_;
    mutable bool mainTextureTried_ = false;
    glm::vec2 mainTextureScale_{1.0f};
    glm::vec2 mainTextureOffset_{0.0f};
    int renderQueue_ = -1;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
    std::map<std::string, TexturePtr> textures_;
    ObjectId owner_;
};

using MaterialPtr = std::shared_ptr<Material>;

namespace Materials {
// A material asset by path: "Fur" or "materials/Fur" or "materials/Fur.json" all read
// assets/materials/Fur.json. Cached by path (one shared object per asset); nullptr with
// one log line when missing or damaged.
MaterialPtr Load(const std::string& path);
// The shared fallback for renderers without a material (lit, white).
MaterialPtr Default();
// The shared fallback for lines without a material (unlit, white).
MaterialPtr DefaultUnlit();
// Forgets cached assets (World::Reset does it too); renderers keep what they hold.
void ClearCache();
}  // namespace Materials

// Scene settings that name a material asset (see Materials::Load); null or "" is none,
// a path that does not load is a load error.
template <>
struct FieldTraits<MaterialPtr> {
    static constexpr const char* kName = "material";
    static bool FromJson(const Json& j, MaterialPtr& v, ResolveContext*, std::string& e);
    static Json ToJson(const MaterialPtr& v);
    static void Remap(MaterialPtr&, const RemapFn&) {}
};

}  // namespace tw
