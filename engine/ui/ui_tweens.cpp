/*
 * Builds UI tweens from getter and setter pairs. Each public function gives Blend one lambda that
 * reads the current value, one that computes the end value and one that writes a blended value;
 * Blend wraps them in a single 0..1 tween whose step callback interpolates. The component's value
 * is neither read nor changed until that callback first runs.
 */
#include "engine/ui/ui_tweens.h"

#include <memory>
#include <optional>

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace tw::UiTween {

namespace {
// A 0..1 tween on `target` that reads the start with `read` at its first step and
// writes start..end (end from `endOf(start)`) with `write`. Eases that overshoot pass through.
template <class T, class V, class Read, class EndOf, class Write>
Tween Blend(T& target, float seconds, Read read, EndOf endOf, Write write) {
    Ref<T> ref(&target);
    // The step lambda captures by value and is not mutable, so the start pair sits behind a shared
    // pointer: the lambda can fill it, and copies of the lambda share one start.
    auto start = std::make_shared<std::optional<std::pair<V, V>>>();
    return Tween::Value(Ref<Object>(&target), 0.0f, 1.0f, seconds, [=](float k) {
        T* t = ref.Get();
        if (!t) return;
        // Filled once and then kept. Reading again at each step would make MoveBy add its offset
        // to an already moved position.
        if (!*start) {
            V from = read(*t);
            *start = std::make_pair(from, endOf(from));
        }
        const auto& [from, to] = **start;
        // k is not clamped: from 0 to 10, an ease that reaches 1.1 writes 11.
        write(*t, from + (to - from) * k);
    });
}

}  // namespace

Tween MoveBy(RectTransform& rt, glm::vec2 offset, float seconds) {
    return Blend<RectTransform, glm::vec2>(
        rt, seconds, [](RectTransform& r) { return r.AnchoredPosition(); },
        [offset](glm::vec2 from) { return from + offset; },
        [](RectTransform& r, glm::vec2 v) { r.SetAnchoredPosition(v); });
}

Tween MoveTo(RectTransform& rt, glm::vec2 to, float seconds) {
    return Blend<RectTransform, glm::vec2>(
        rt, seconds, [](RectTransform& r) { return r.AnchoredPosition(); }, [to](glm::vec2) { return to; },
        [](RectTransform& r, glm::vec2 v) { r.SetAnchoredPosition(v); });
}

Tween ColorTo(Graphic& g, Color to, float seconds) {
    // Colours have no vector arithmetic of their own here: blend in vec4.
    return Blend<Graphic, glm::vec4>(
        g, seconds, [](Graphic& gr) { return gr.GetColor().ToVec4(); }, [to](glm::vec4) { return to.ToVec4(); },
        [](Graphic& gr, glm::vec4 v) { gr.SetColor(Color::FromVec4(v)); });
}

// Writes through SetAlpha, whereas ColorTo writes alpha too; running both on one graphic makes
// them compete for that channel.
Tween AlphaTo(Graphic& g, float to, float seconds) {
    return Blend<Graphic, float>(
        g, seconds, [](Graphic& gr) { return gr.GetColor().a; }, [to](float) { return to; },
        [](Graphic& gr, float a) { gr.SetAlpha(a); });
}

Tween FillTo(Image& image, float to, float seconds) {
    return Blend<Image, float>(
        image, seconds, [](Image& im) { return im.FillAmount(); }, [to](float) { return to; },
        [](Image& im, float v) { im.SetFillAmount(v); });
}

Tween GroupAlphaTo(CanvasGroup& group, float to, float seconds) {
    return Blend<CanvasGroup, float>(
        group, seconds, [](CanvasGroup& cg) { return cg.Alpha(); }, [to](float) { return to; },
        [](CanvasGroup& cg, float v) { cg.SetAlpha(v); });
}

}  // namespace tw::UiTween
