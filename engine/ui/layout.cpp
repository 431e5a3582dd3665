/*
 * Computes where layout groups put their children. Each ApplyLayout gathers the eligible children,
 * measures the block they form, asks BlockOrigin where that block starts within the padding and
 * hands each child to Place. Offsets are measured right and down from the group's top-left corner
 * until Place converts them to upward y.
 */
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

TW_REGISTER(LinearLayoutGroup) { t.Field("spacing", &LinearLayoutGroup::spacing_); }
TW_REGISTER(VerticalLayoutGroup) {}
TW_REGISTER(HorizontalLayoutGroup) {}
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

// With both anchors on the top-left corner, the size delta is the full size and the anchored
// position is the pivot's offset from that corner. For topLeft (10, 20), size (100, 50) and a
// centred pivot it is (60, -45).
void LayoutGroup::Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size) {
    glm::vec2 pivot = child.Pivot();
    child.SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
    child.SetSizeDelta(size);
    child.SetAnchoredPosition({topLeft.x + pivot.x * size.x, -(topLeft.y + (1.0f - pivot.y) * size.y)});
}

// Can be negative when the padding exceeds the group's size.
glm::vec2 LayoutGroup::InnerSize() const {
    RectTransform* own = RectOf(GetGameObject());
    glm::vec2 size = own ? own->Size() : glm::vec2(0.0f);
    return size - glm::vec2(padding_.left + padding_.right, padding_.top + padding_.bottom);
}

glm::vec2 LayoutGroup::BlockOrigin(glm::vec2 block) const {
    // Negative when the block is larger than the inner area; a centred block then spills over both
    // sides equally.
    glm::vec2 free = InnerSize() - block;
    glm::vec2 f = AnchorFraction(childAlignment_);
    return {padding_.left + free.x * f.x, padding_.top + free.y * (1.0f - f.y)};
}

// Works in two passes, since the block's total size must be known before the first child can be
// placed. Three children 30 long with spacing 10 form a block of 110 and start at 0, 40 and 80
// from its origin.
void LinearLayoutGroup::LayOutAlong(int axis) {
    auto children = LayoutChildren();
    if (children.empty()) return;
    const int across = 1 - axis;
    std::vector<glm::vec2> sizes;
    glm::vec2 block{0.0f, 0.0f};
    // The empty check above matters here: size() is unsigned, so subtracting 1 from 0 would wrap
    // round.
    block[axis] = spacing_ * float(children.size() - 1);
    for (RectTransform* c : children) {
        // Measured before Place replaces the anchors and size delta, and reused for the placement.
        sizes.push_back(c->Size());
        block[axis] += sizes.back()[axis];
        block[across] = std::max(block[across], sizes.back()[across]);
    }
    const glm::vec2 origin = BlockOrigin(block);
    // childAlignment across the line, measured rightwards (x) or downwards (y).
    const glm::vec2 f = AnchorFraction(childAlignment_);
    const float align = across == 0 ? f.x : 1.0f - f.y;
    float along = origin[axis];
    for (size_t i = 0; i < children.size(); ++i) {
        glm::vec2 topLeft;
        topLeft[axis] = along;
        topLeft[across] = origin[across] + (block[across] - sizes[i][across]) * align;
        Place(*children[i], topLeft, sizes[i]);
        along += sizes[i][axis] + spacing_;
    }
}

int GridLayoutGroup::Columns(int childCount) const {
    if (constraintCount_ > 0) return constraintCount_;
    // A row of n cells has only n - 1 gaps, so one spacing is added to the width before dividing:
    // width 320, cells of 100 and spacing 10 give 330 / 110 = 3. The small addend keeps rounding
    // error from losing a column that fits exactly.
    float step = cellSize_.x + spacing_.x;
    // Avoids dividing by zero or a negative step; all children then share one row.
    if (step <= 0.0f) return std::max(1, childCount);
    float fit = std::floor((InnerSize().x + spacing_.x) / step + 1e-4f);
    return std::max(1, int(fit));
}

void GridLayoutGroup::ApplyLayout() {
    auto children = LayoutChildren();
    if (children.empty()) return;
    int n = int(children.size());
    int columns = Columns(n);
    // A single row that is not full is aligned by the cells it has, not by its empty columns.
    int used = std::min(columns, n);
    // Division rounded up: 7 children in 3 columns need 3 rows.
    int rows = (n + columns - 1) / columns;
    glm::vec2 block{float(used) * cellSize_.x + float(used - 1) * spacing_.x,
                    float(rows) * cellSize_.y + float(rows - 1) * spacing_.y};
    glm::vec2 origin = BlockOrigin(block);
    for (int i = 0; i < n; ++i) {
        // Integer division picks the row: with 3 columns, child 4 lands in column 1, row 1. A
        // short last row starts at the block's left edge.
        glm::vec2 cell{float(i % columns), float(i / columns)};
        Place(*children[size_t(i)], origin + cell * (cellSize_ + spacing_), cellSize_);
    }
}

}  // namespace tw
