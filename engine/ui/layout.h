// Layout groups: place the active children of a UI rectangle in rows, columns or a
// grid, in child order. They run in the layout pass (Ui::RefreshLayout, before UI
// events and before drawing), outer groups before inner ones, and overwrite the
// children's anchors (top-left corner of the group) and anchored positions; grids
// also set the children's size. Children without a RectTransform are skipped.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/reflect/registry.h"
#include "engine/ui/graphic.h"

namespace tw {

class RectTransform;

// Space kept free inside the group's edges, canvas units.
struct Padding {
    TW_RECORD_TYPE(Padding)
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
};

// Settings shared by every group: padding ({left, right, top, bottom}), childAlignment
// (TextAnchor, default UpperLeft: where the block of children sits in the free space).
class LayoutGroup : public Behaviour {
    TW_TYPE(LayoutGroup, Behaviour)

public:
    Padding GetPadding() const { return padding_; }
    void SetPadding(Padding p) { padding_ = p; }
    TextAnchor ChildAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor a) { childAlignment_ = a; }
    // Positions the children now (the layout pass calls it).
    virtual void ApplyLayout() {}

protected:
    LayoutGroup() = default;
    // The active children with a RectTransform, in child order.
    std::vector<RectTransform*> LayoutChildren() const;
    // Places `child` with its top-left corner `topLeft` units right of and below the
    // group's top-left corner, at `size`; the child keeps its pivot.
    static void Place(RectTransform& child, glm::vec2 topLeft, glm::vec2 size);
    // Top-left offset of a block of `blockSize` in the padded area, per childAlignment.
    glm::vec2 BlockOrigin(glm::vec2 blockSize) const;
    glm::vec2 InnerSize() const;  // the group's size minus the padding

    Padding padding_;
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;
};

// Base of the column and the row: the children one after another along one axis at
// their own sizes, `spacing` units apart, each aligned across that axis by
// childAlignment. Settings: spacing (default 0).
class LinearLayoutGroup : public LayoutGroup {
    TW_TYPE(LinearLayoutGroup, LayoutGroup)

public:
    float Spacing() const { return spacing_; }
    void SetSpacing(float s) { spacing_ = s; }

protected:
    LinearLayoutGroup() = default;
    // Places the children along `axis` (0: left to right, 1: top to bottom).
    void LayOutAlong(int axis);

    float spacing_ = 0.0f;
};

// Stacks the children top to bottom (see LinearLayoutGroup).
class VerticalLayoutGroup : public LinearLayoutGroup {
    TW_TYPE(VerticalLayoutGroup, LinearLayoutGroup)

public:
    void ApplyLayout() override { LayOutAlong(1); }
};

// Lines the children up left to right (see LinearLayoutGroup).
class HorizontalLayoutGroup : public LinearLayoutGroup {
    TW_TYPE(HorizontalLayoutGroup, LinearLayoutGroup)

public:
    void ApplyLayout() override { LayOutAlong(0); }
};

// Fills rows left to right, top to bottom, with cells of cellSize. Settings: cellSize
// (vec2, default 100 x 100), spacing (vec2, default 0 x 0), constraintCount (int:
// columns per row; 0 = as many as fit the padded width, at least one).
class GridLayoutGroup : public LayoutGroup {
    TW_TYPE(GridLayoutGroup, LayoutGroup)

public:
    glm::vec2 CellSize() const { return cellSize_; }
    void SetCellSize(glm::vec2 s) { cellSize_ = s; }
    glm::vec2 Spacing() const { return spacing_; }
    void SetSpacing(glm::vec2 s) { spacing_ = s; }
    int ConstraintCount() const { return constraintCount_; }
    void SetConstraintCount(int columns) { constraintCount_ = columns; }
    // Columns a row holds for `childCount` children.
    int Columns(int childCount) const;
    void ApplyLayout() override;

private:
    glm::vec2 cellSize_{100.0f, 100.0f};
    glm::vec2 spacing_{0.0f, 0.0f};
    int constraintCount_ = 0;
};

}  // namespace tw
