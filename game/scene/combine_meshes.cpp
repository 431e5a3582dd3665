/*
 * Does the whole job in one pass of Combine, whose stages depend on their order. It collects the
 * usable objects, sizes a square grid of cells and copies each distinct texture into a cell; then
 * it rewrites the uvs on per-object mesh copies, and only after that merges the static objects, so
 * the merged mesh carries the atlas uvs. Cell numbers follow the first appearance of a texture
 * among the entries, and both the pixel pass and the uv pass rely on that numbering.
 */
#include "game/scene/combine_meshes.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/unload_assets.h"

namespace tw::game {

// The numbers must match the order of the enumerators in the header.
TW_REGISTER_ENUM(TextureFormat, {{"RGB24", 0}, {"RGBA32", 1}});

TW_REGISTER(CombineMeshesAndTextures) {
    t.Field("objectsToCombine", &CombineMeshesAndTextures::objectsToCombine);
    t.Field("useMipMaps", &CombineMeshesAndTextures::useMipMaps);
    t.Field("textureFormat", &CombineMeshesAndTextures::textureFormat);
    t.Op("Combine", &CombineMeshesAndTextures::Combine);
}

namespace {

// One usable object during a Combine call; the component pointers are borrowed, while the texture
// is shared.
struct Entry {
    GameObject* object;
    MeshFilter* filter;
    MeshRenderer* renderer;
    TexturePtr texture;
};

TexturePtr MainTextureOf(const GameObject& g) {
    auto* r = g.GetComponent<MeshRenderer>();
    MaterialPtr m = r ? r->SharedMaterial() : nullptr;
    return m ? m->MainTexture() : nullptr;
}

}  // namespace

int CombineMeshesAndTextures::CellsForTextures(int c) {
    if (c <= 1) return 1;
    if (c <= 4) return 2;
    if (c <= 16) return 4;
    if (c <= 64) return 8;
    return 0;
}

// Counts the textures of all listed objects, even those Combine leaves out for lacking a mesh. The
// grid can therefore be larger than needed, but never too small for the cells used.
int CombineMeshesAndTextures::GetTextureSize() const {
    std::vector<Texture2D*> seen;
    for (auto& o : objectsToCombine)
        if (GameObject* g = o.Get())
            if (TexturePtr t = MainTextureOf(*g); t && std::find(seen.begin(), seen.end(), t.get()) == seen.end())
                seen.push_back(t.get());
    return CellsForTextures(int(seen.size()));
}

void CombineMeshesAndTextures::Start() { Combine(); }

void CombineMeshesAndTextures::Combine() {
    const std::string who = "CombineMeshesAndTextures " + GetGameObject().Name() + ": ";
    if (objectsToCombine.size() < 2) return;
    std::vector<Entry> entries;
    for (auto& o : objectsToCombine) {
        GameObject* g = o.Get();
        if (!g) continue;
        auto* f = g->GetComponent<MeshFilter>();
        auto* r = g->GetComponent<MeshRenderer>();
        TexturePtr t = MainTextureOf(*g);
        if (!f || !f->SharedMesh() || !r || !t) {
            Log::Warning(who + g->Name() + " lacks a mesh, a renderer or a main texture; left out");
            continue;
        }
        entries.push_back(Entry{g, f, r, t});
    }
    if (entries.size() < 2) return;
    const int a = GetTextureSize();
    if (a == 0) {
        Log::Warning(who + "more than 64 textures; nothing is combined");
        return;
    }
    // The first texture's width sets the cell size: 256 pixels with 4 cells per side make a 1024 x
    // 1024 atlas.
    const int w = entries.front().texture->Width();
    atlas = std::make_shared<Texture2D>(w * a, w * a);
    atlas->SetName(GetGameObject().Name() + "Atlas");
    atlas->filterMode = useMipMaps ? TextureFilterMode::Trilinear : TextureFilterMode::Bilinear;
    atlas->wrapMode = TextureWrapMode::Clamp;
    std::vector<Texture2D*> cells;
    // Returns cells.size() for a texture that has no cell yet, which the loop below uses as its
    // test for a new one.
    auto cellOf = [&](Texture2D* t) { return int(std::find(cells.begin(), cells.end(), t) - cells.begin()); };
    for (const Entry& e : entries) {
        Texture2D* t = e.texture.get();
        if (cellOf(t) < int(cells.size())) continue;
        const int k = int(cells.size());
        cells.push_back(t);
        std::vector<Color> px;
        if (t->Width() == w && t->Height() == w) {
            px = t->GetPixels();
        } else {
            Log::Info(who + "texture " + t->Name() + " is " + std::to_string(t->Width()) + "x" +
                      std::to_string(t->Height()) + ", resampled to " + std::to_string(w) + "x" + std::to_string(w));
            px.reserve(size_t(w) * size_t(w));
            // The half-pixel shift samples at pixel centres: for w = 4 the positions are 0.125,
            // 0.375, 0.625 and 0.875.
            for (int y = 0; y < w; ++y)
                for (int x = 0; x < w; ++x) px.push_back(t->GetPixelBilinear((x + 0.5f) / w, (y + 0.5f) / w));
        }
        if (textureFormat == TextureFormat::RGB24)
            for (Color& c : px) c.a = 1.0f;
        // Cells fill row by row: with a = 4, k = 5 goes to column 1, row 1, starting at pixel (w,
        // w).
        atlas->SetPixels(w * (k % a), w * (k / a), w, w, px);
    }
    atlas->Apply();
    // A clone, so the first object's original material keeps its texture. Its other settings now
    // apply to each entry.
    material = entries.front().renderer->SharedMaterial()->Clone();
    material->SetMainTexture(atlas);
    for (const Entry& e : entries) {
        const int k = cellOf(e.texture.get());
        const float col = float(k % a), row = float(k / a);
        MeshPtr own = e.filter->GetMesh();  // this object's own copy
        std::vector<glm::vec2> uv = own->Uv();
        // With a = 4 and cell 5 (column 1, row 1), uv (0.5, 0.5) becomes (1.5 / 4, 1.5 / 4) =
        // (0.375, 0.375). The uvs are expected to lie between 0 and 1; beyond that they would
        // reach into other cells.
        for (glm::vec2& t : uv) t = {(col + t.x) / float(a), (row + t.y) / float(a)};
        own->SetUv(std::move(uv));
        e.renderer->SetSharedMaterial(material);
    }
    std::vector<CombineInstance> parts;
    const glm::mat4 toLocal = GetTransform().WorldToLocalMatrix();
    for (const Entry& e : entries)
        if (e.object->IsStatic())
            parts.push_back(CombineInstance{e.filter->SharedMesh(), 0,
                                            toLocal * e.object->GetTransform().LocalToWorldMatrix()});
    // A single static object gains nothing from a merge and keeps drawing itself with the atlas
    // material.
    if (parts.size() > 1) {
        MeshPtr merged = Meshes::CombineMeshes(parts, true);
        if (!merged) {
            Log::Warning(who + "the merge would exceed a mesh's vertices; the parts keep their renderers");
        } else {
            merged->SetName(GetGameObject().Name() + "Combined");
            auto* f = GetComponent<MeshFilter>();
            if (!f) f = GetGameObject().AddComponent<MeshFilter>();
            f->SetSharedMesh(merged);
            auto* r = GetComponent<MeshRenderer>();
            if (!r) r = GetGameObject().AddComponent<MeshRenderer>();
            r->SetSharedMaterials({material});
            for (const Entry& e : entries) {
                // Objects that are not static stay out of the merge, so their renderers must keep
                // drawing.
                if (!e.object->IsStatic()) continue;
                e.filter->SetSharedMesh(nullptr);
                e.renderer->SetSharedMaterials({});
                e.renderer->SetEnabled(false);
            }
        }
    }
    Resources::UnloadUnusedAssets();
}

}  // namespace tw::game
