#include "engine/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tw {

TW_REGISTER_RECORD(Padding) {
    t.Field("left", &Padding::left);
    t.Field("right", &Padding::right);
    t.Field("top", &Padding::top);
    t.Field("bottom", &Padding::bottom);
}

TW_REGISTER(LayoutGroup) {
    t.Field("padding", &LayoutGroup::padding_);
    t.Field("childAlignment", &LayoutGroup::childAlignment_);
}

TW_REGISTER(VerticalLayoutGroup) { t.Field("spacing", &VerticalLayoutGroup::spacing_); }
TW_REGISTER(HorizontalLayoutGroup) { t.Field("spacing", &HorizontalLayoutGroup::spacing_); }
TW_REGISTER(GridLayoutGroup) {
    t.Field("cellSize", &GridLayoutGroup::cellSize_);
    t.Field("spacing", &GridLayoutGroup::spacing_);
    t.Field("constraintCount", &GridLayoutGroup::constraintCount_);
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (auto& c : GetGameObject().Children())
        if (c->ActiveSelf() && !c->IsPendingDestroy())
            if (RectTransform* r = RectOf(*c)) out.push_back(r);
    return out;
}

void LayoutGroup::Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    glm::vec2 pivot = child.Pivot();
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    child.SetSizeDelta(size);
    child.SetAnchoredPosition({topLeft.x + pivot.x * size.x, -(topLeft.y + (1.0f - pivot.y) * size.y)});
}

glm::vec2 LayoutGroup::InnerSize() const {
    RectTransform* own = RectOf(GetGameObject());
    glm::vec2 size = own ? own->Size() : glm::vec2(0.0f);
    return size - glm::vec2(padding_.left + padding_.right, padding_.top + padding_.bottom);
}

glm::vec2 LayoutGroup::BlockOrigin(glm::vec2 block) const {
    glm::vec2 free = InnerSize() - block;
    glm::vec2 f = AnchorFraction(childAlignment_);
    return {padding_.left + free.x * f.x, padding_.top + free.y * (1.0f - f.y)};
}

void VerticalLayoutGroup::ApplyLayout() {
    auto children = LayoutChildren();
    if (children.empty()) return;
    std::vector<glm::vec2> sizes;
    glm::vec2 block{0.0f, spacing_ * float(children.size() - 1)};
    for (RectTransform* c : children) {
        sizes.push_back(c->Size());
        block.x = std::max(block.x, sizes.back().x);
        block.y += sizes.back().y;
    }
    glm::vec2 origin = BlockOrigin(block);
    float alignX = AnchorFraction(childAlignment_).x;
    float y = origin.y;
    for (size_t i = 0; i < children.size(); ++i) {
        Place(*children[i], {origin.x + (block.x - sizes[i].x) * alignX, y}, sizes[i]);
        y += sizes[i].y + spacing_;
    }
}

void HorizontalLayoutGroup::ApplyLayout() {
    auto children = LayoutChildren();
    if (children.empty()) return;
    std::vector<glm::vec2> sizes;
    glm::vec2 block{spacing_ * float(children.size() - 1), 0.0f};
    for (RectTransform* c : children) {
        sizes.push_back(c->Size());
        block.x += sizes.back().x;
        block.y = std::max(block.y, sizes.back().y);
    }
    glm::vec2 origin = BlockOrigin(block);
    float downY = 1.0f - AnchorFraction(childAlignment_).y;
    float x = origin.x;
    for (size_t i = 0; i < children.size(); ++i) {
        Place(*children[i], {x, origin.y + (block.y - sizes[i].y) * downY}, sizes[i]);
        x += sizes[i].x + spacing_;
    }
}

int GridLayoutGroup::Columns(int childCount) const {
    if (constraintCount_ > 0) return constraintCount_;
    float step = cellSize_.x + spacing_.x;
    if (step <= 0.0f) return std::max(1, childCount);
    float fit = std::floor((InnerSize().x + spacing_.x) / step + 1e-4f);
    return std::max(1, int(fit));
}

void GridLayoutGroup::ApplyLayout() {
    auto children = LayoutChildren();
    if (children.empty()) return;
    int n = int(children.size());
    int columns = Columns(n);
    int used = std::min(columns, n);
    int rows = (n + columns - 1) / columns;
    glm::vec2 block{float(used) * cellSize_.x + float(used - 1) * spacing_.x,
                    float(rows) * cellSize_.y + float(rows - 1) * spacing_.y};
    glm::vec2 origin = BlockOrigin(block);
    for (int i = 0; i < n; ++i) {
        glm::vec2 cell{float(i % columns), float(i / columns)};
        Place(*children[size_t(i)], origin + cell * (cellSize_ + spacing_), cellSize_);
    }
}

}  // namespace tw
