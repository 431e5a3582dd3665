/*
 * Holds a material's shading settings and loads materials from JSON files through a cache. Each
 * material has its own id, and its setters raise version_, so code that keeps something derived
 * from a material can tell that it is out of date. Materials::Load turns a path into one canonical
 * name, looks it up, and otherwise reads the file into a new material through ReadJson. The main
 * texture is loaded only when first asked for. Loaded materials are shared by all who load the
 * same name; Clone gives a separate one to change.
 */
#include "engine/render/material.h"

#include <map>

#include "engine/assets/assets.h"
#include "engine/assets/scene_file.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/asset_setting.h"

namespace tw {

TW_REGISTER_ENUM(ShaderKind, {{"Unlit", 0}, {"Lit", 1}, {"TransparentLit", 2}, {"TransparentUnlit", 3}});

namespace {
// Starts at 1, so no material is given id 0.
uint64_t gNextMaterialId = 1;

std::map<std::string, MaterialPtr>& Cache() {
    static std::map<std::string, MaterialPtr> c;  // failures cached as nullptr
    return c;
}
// Exists for its side effect: initialising it at startup registers a handler that empties the
// cache when the world is reset.
const bool kResetInstalled = [] {
    World::AddResetHandler([] { Materials::ClearCache(); });
    return true;
}();

// "Fur", "materials/Fur", "materials/Fur.json" -> "materials/Fur.json".
std::string AssetFile(const std::string& path) {
    std::string p = path;
    if (p.rfind("materials/", 0) != 0) p = "materials/" + p;
    if (p.size() < 5 || p.compare(p.size() - 5, 5, ".json") != 0) p += ".json";
    return p;
}
// The cache key and Source(): the path without folder and extension.
std::string CanonicalName(const std::string& path) {
    std::string p = AssetFile(path);
    // Cuts the 10 characters of "materials/" and the 5 of ".json": "materials/Fur.json" has 18, so
    // 18 - 15 = 3 remain, "Fur". AssetFile guarantees that both are there.
    return p.substr(10, p.size() - 15);
}
}  // namespace

Material::Material() : id_(gNextMaterialId++) {}
Material::Material(ShaderKind shader) : Material() { shader_ = shader; }

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    // The copy below overwrites everything, including the fresh id, so it is saved here and put
    // back. Otherwise two materials would share an id and could be taken for one another.
    const uint64_t id = m->id_;
    *m = *this;
    m->id_ = id;
    m->version_ = 1;
    m->owner_ = {};
    return m;
}

void Material::SetShader(ShaderKind s) {
    shader_ = s;
    ++version_;
}

// An opaque shader also counts as transparent once its queue is set to the transparent range or
// above.
bool Material::IsTransparent() const {
    return shader_ == ShaderKind::TransparentLit || shader_ == ShaderKind::TransparentUnlit ||
           RenderQueue() >= kTransparentQueue;
}

void Material::SetColor(Color c) {
    color_ = c;
    ++version_;
}

TexturePtr Material::MainTexture() const {
    // Loads on first use and tries only once, so a missing file is not looked for on every call.
    // Setting a new path allows another try.
    if (!mainTexture_ && !mainTexturePath_.empty() && !mainTextureTried_) {
        mainTextureTried_ = true;
        mainTexture_ = Texture2D::Load(mainTexturePath_);
    }
    return mainTexture_;
}

void Material::SetMainTexture(TexturePtr t) {
    mainTexture_ = std::move(t);
    mainTexturePath_ = mainTexture_ ? mainTexture_->Source() : "";
    // Marks the lookup as done, so the texture given here stands, even when it is null.
    mainTextureTried_ = true;
    ++version_;
}

void Material::SetMainTexturePath(std::string path) {
    mainTexturePath_ = std::move(path);
    mainTexture_.reset();
    mainTextureTried_ = false;
    ++version_;
}

void Material::SetMainTextureScale(glm::vec2 s) {
    mainTextureScale_ = s;
    ++version_;
}

void Material::SetMainTextureOffset(glm::vec2 o) {
    mainTextureOffset_ = o;
    ++version_;
}

int Material::RenderQueue() const {
    // A stored -1 means the queue follows the shader, so changing the shader moves the material
    // too; 0 and above is an explicit choice.
    if (renderQueue_ >= 0) return renderQueue_;
    return shader_ == ShaderKind::TransparentLit || shader_ == ShaderKind::TransparentUnlit ? kTransparentQueue
                                                                                            : kOpaqueQueue;
}

void Material::SetRenderQueue(int queue) {
    renderQueue_ = queue < 0 ? -1 : queue;
    ++version_;
}

bool Material::HasProperty(const std::string& name) const {
    // The two built-in names are reported even when no main texture is set.
    return name == "_Color" || name == "_MainTex" || floats_.count(name) || colors_.count(name) ||
           textures_.count(name);
}

float Material::GetFloat(const std::string& name, float fallback) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetFloat(const std::string& name, float v) {
    floats_[name] = v;
    ++version_;
}

Color Material::GetColor(const std::string& name) const {
    if (name == "_Color") return color_;
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::White : it->second;
}

void Material::SetColor(const std::string& name, Color c) {
    // The built-in name leads to the same field as the plain setter, so both ways of access agree.
    // SetTexture does likewise for "_MainTex".
    if (name == "_Color") return SetColor(c);
    colors_[name] = c;
    ++version_;
}

TexturePtr Material::GetTexture(const std::string& name) const {
    if (name == "_MainTex") return MainTexture();
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTexture(const std::string& name, TexturePtr t) {
    if (name == "_MainTex") return SetMainTexture(std::move(t));
    textures_[name] = std::move(t);
    ++version_;
}

bool Material::ReadJson(const Json& j, const std::string& name, std::string& err) {
    auto fail = [&](const std::string& key, const std::string& what) {
        err = name + ": /" + key + ": " + what;
        return false;
    };
    if (!j.is_object()) return fail("", "a material is a JSON object");
    // All keys are read into a copy, so an error halfway leaves this material untouched. Keys
    // absent from the JSON keep their current values.
    Material m = *this;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        std::string e;
        if (key == "shader") {
            if (!FieldTraits<ShaderKind>::FromJson(v, m.shader_, nullptr, e)) return fail(key, e);
        } else if (key == "color") {
            if (!FieldTraits<Color>::FromJson(v, m.color_, nullptr, e)) return fail(key, e);
        } else if (key == "mainTexture") {
            if (!v.is_string() && !v.is_null()) return fail(key, "expected a texture asset path");
            m.mainTexturePath_ = v.is_string() ? v.get<std::string>() : "";
            // Forgets the old texture so that MainTexture loads the new path when it is next
            // needed.
            m.mainTexture_.reset();
            m.mainTextureTried_ = false;
        } else if (key == "mainTextureScale") {
            if (!FieldTraits<glm::vec2>::FromJson(v, m.mainTextureScale_, nullptr, e)) return fail(key, e);
        } else if (key == "mainTextureOffset") {
            if (!FieldTraits<glm::vec2>::FromJson(v, m.mainTextureOffset_, nullptr, e)) return fail(key, e);
        } else if (key == "renderQueue") {
            if (!FieldTraits<int>::FromJson(v, m.renderQueue_, nullptr, e)) return fail(key, e);
            if (m.renderQueue_ < 0) m.renderQueue_ = -1;
        } else if (key == "floats") {
            if (!FieldTraits<std::map<std::string, float>>::FromJson(v, m.floats_, nullptr, e)) return fail(key, e);
        } else if (key == "colors") {
            if (!FieldTraits<std::map<std::string, Color>>::FromJson(v, m.colors_, nullptr, e)) return fail(key, e);
        } else if (key == "textures") {
            if (!FieldTraits<std::map<std::string, TexturePtr>>::FromJson(v, m.textures_, nullptr, e))
                return fail(key, e);
        } else if (key == "name") {
            if (!v.is_string()) return fail(key, "expected text");
            m.name_ = v.get<std::string>();
        } else {
            return fail(key, "unknown material key");
        }
    }
    // The material keeps its identity while its contents are replaced. The fields were written
    // without the setters, so the version is raised by hand, once for the whole read.
    const uint64_t id = id_;
    const uint64_t version = version_ + 1;
    *this = std::move(m);
    id_ = id;
    version_ = version;
    return true;
}

namespace Materials {

MaterialPtr Load(const std::string& path) {
    const std::string key = CanonicalName(path);
    auto& cache = Cache();
    // A hit may be null: a load that failed is neither tried nor logged again until the cache is
    // cleared.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    MaterialPtr result;
    const std::string rel = AssetFile(path);
    if (auto file = Assets::FindFile(rel); !file) {
        Log::Error("Materials.Load: no material file '" + rel + "' along the asset search path");
    } else if (auto text = Assets::ReadFile(*file); !text) {
        Log::Error("Materials.Load: cannot read " + Assets::DisplayName(*file));
    } else {
        const std::string shown = Assets::DisplayName(*file);
        Json j;
        std::string err;
        auto m = std::make_shared<Material>();
        if (!SceneFile::ParseJson(*text, j, err)) {
            Log::Error("Materials.Load: " + shown + ": " + err);
        } else if (!m->ReadJson(j, shown, err)) {
            Log::Error("Materials.Load: " + err);
        } else {
            // A name given in the file wins over the one taken from the path.
            if (m->Name().empty()) m->SetName(key);
            // Stored without the extension, in a form that Load accepts again, so a saved
            // reference leads back to the same cache entry.
            m->SetSource("materials/" + key);
            result = m;
        }
    }
    // Reached on failure as well, which is how null gets into the cache.
    cache[key] = result;
    return result;
}

namespace {
MaterialPtr NewFallback(ShaderKind shader, const char* name) {
    auto m = std::make_shared<Material>(shader);
    m->SetName(name);
    return m;
}
}  // namespace

MaterialPtr Default() {
    // One instance shared by all callers, so a change made to it shows wherever it is used. It
    // lives outside the cache and survives ClearCache.
    static MaterialPtr m = NewFallback(ShaderKind::Lit, "Default");
    return m;
}

MaterialPtr DefaultUnlit() {
    static MaterialPtr m = NewFallback(ShaderKind::Unlit, "Default Unlit");
    return m;
}

// Materials still held elsewhere live on. The next Load of the same name reads the file again and
// returns a different object.
void ClearCache() { Cache().clear(); }

}  // namespace Materials

bool FieldTraits<MaterialPtr>::FromJson(const Json& j, MaterialPtr& v, ResolveContext*, std::string& e) {
    return renderdetail::AssetSettingFromJson(j, v, e, "expected a material asset path", "material", "does not load",
                                              [](const std::string& path) { return Materials::Load(path); });
}

Json FieldTraits<MaterialPtr>::ToJson(const MaterialPtr& v) {
    // Written as null, as the asset path when there is one, or else as the bare name.
    if (!v) return nullptr;
    return v->Source().empty() ? Json(v->Name()) : Json(v->Source());
}

}  // namespace tw
